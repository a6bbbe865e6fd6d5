// Escape and the "Analog Flavor" panel: the panel keeps the key from the moment it opens until its closing fade has
// ended.
#include "editor/AF_Anime.h"
#include "panels/KnobMaster.h"
#include "tests/editor/Editor_Fixture.h"

using Flavor_Opener_Test = Editor_Fixture;

TEST_F (Flavor_Opener_Test, EscapeIsTheFlavourPanelsUntilItsCloseHasEnded)
{
    auto editor = editorAt (1.0f);
    auto& km = *editor->browser->knobMaster;
    auto& panel = *km.flavorPanel;
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    EXPECT_FALSE (km.keyPressed (escape, &km));

    km.openFlavorPanel();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    ASSERT_TRUE (panel.isVisible());
    EXPECT_TRUE (km.keyPressed (escape, &km));
    EXPECT_FALSE (panel.panelOpen);
    ASSERT_TRUE (panel.animator.isAnimating());
    // Mid-fade the key is still the panel's, and the panel stays closing.
    EXPECT_TRUE (km.keyPressed (escape, &km));
    EXPECT_FALSE (panel.panelOpen);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    panel.createComponentSnapshot (panel.getLocalBounds()); // the paint after the last motion hides the panel
    ASSERT_FALSE (panel.isVisible());
    EXPECT_FALSE (km.keyPressed (escape, &km));
}
