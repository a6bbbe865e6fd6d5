// The "Analog Flavor" panel: geometry, tile clicks through the parameter, the static grid, closing, and the tubes.
#include "tests/editor/Editor_Fixture.h"

#include "tests/common/Processor_Test_Access.h"
#include "widgets/Picture_Cache.h"

namespace
{
// Runs the message loop on this thread for the given time, so queued updates, animation steps and
// timers can fire.
void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

class Flavor_Panel_Test : public Editor_Fixture
{
protected:
    // getValue is normalised; convertFrom0to1 maps it back to the choice index, so the fourth
    // flavour reads 3.0.
    float flavorIndex() const
    {
        auto* p = processor->parameterState.getParameter ("Analog Flavor");
        return p->convertFrom0to1 (p->getValue());
    }
};

TEST_F (Flavor_Panel_Test, GeometryAtScaleOne)
{
    auto editor = editorAt (1.0f);
    auto& panel = *editor->browser->knobMaster->flavorPanel;
    EXPECT_EQ (panel.getBounds(), editor->getLocalBounds());

    // Before the pictures are known the tiles take the initial half sizes.
    panel.Set_Anime_OnOff();
    // Set_Anime_OnOff before Image_Load leaves every tile at the initial 35 by 91.
    EXPECT_EQ (panel.flavorTiles[0]->getWidth(), 35);
    EXPECT_EQ (panel.flavorTiles[0]->getHeight(), 91);

    panel.Image_Load();
    // After Image_Load all tiles sit stacked at the collapse point, which is the middle cell of
    // the lower row, and each keeps its own target in a grid of two rows of three.
    EXPECT_EQ (panel.collapsePoint, juce::Point<int> (1106, 352));
    const juce::Point<int> targets[]
        = { { 970, 216 }, { 1106, 216 }, { 1241, 216 }, { 970, 352 }, { 1106, 352 }, { 1241, 352 } };
    // targets and grid below hold six points each, so these loops rely on numFlavors being at most
    // six.
    for (int k = 0; k < AF_Anime::numFlavors; ++k)
    {
        EXPECT_EQ (panel.flavorTiles[(size_t) k]->getBounds(), juce::Rectangle<int> (1106, 352, 133, 124)) << k;
        EXPECT_EQ (panel.tileTargets[(size_t) k], juce::Rectangle<int> (targets[k].x, targets[k].y, 133, 124)) << k;
    }
    // Button 3 sits inside target cell 3 at (970, 352), inset by 5 px across and 4 px down.
    EXPECT_EQ (panel.flavorButtons[3]->getBounds(), juce::Rectangle<int> (975, 356, 122, 113));
    EXPECT_EQ (panel.flavorBackdrop->getBounds(), juce::Rectangle<int> (948, 178, 445, 313));
    EXPECT_EQ (panel.flavorGlow->getBounds(), juce::Rectangle<int> (1091, 296, 160, 102));
    EXPECT_EQ (panel.tubeMeter->getBounds(), juce::Rectangle<int> (1210, 180, 180, 310));
    EXPECT_EQ (panel.tubeMeter->tubeMeters[0]->getBounds(), juce::Rectangle<int> (4, 0, 123, 489));
}

TEST_F (Flavor_Panel_Test, TileClicksGoThroughTheParameter)
{
    auto editor = editorAt (1.0f);
    auto& km = *editor->browser->knobMaster;
    auto& panel = *km.flavorPanel;
    km.openFlavorPanel();
    // The panel opens with id 1 selected, the first tile, which matches parameter index 0 checked
    // below.
    ASSERT_EQ (panel.selectedFlavorId, 1);

    // The selected tile: no parameter change and no undo step, but the click is marked.
    const int transactionsBefore = processor->undoManager.getNumActionsInCurrentTransaction();
    panel.flavorButtons[0]->triggerClick();
    pump (50);
    EXPECT_TRUE (panel.flavorClicked);
    EXPECT_FALSE (panel.flavorApplied);
    EXPECT_EQ (flavorIndex(), 0.0f);
    // Clicking the tile that is already selected must add no action to the current undo
    // transaction.
    EXPECT_EQ (processor->undoManager.getNumActionsInCurrentTransaction(), transactionsBefore);

    // "Console1": combo id 4, parameter index 3, applied by the processor at its next block.
    panel.flavorButtons[3]->triggerClick();
    pump (50);
    // Combo ids run one above the parameter index: tile 3 gives id 4 and index 3.
    EXPECT_EQ (panel.flavorCombo.getSelectedId(), 4);
    EXPECT_EQ (panel.selectedFlavorId, 4);
    EXPECT_EQ (flavorIndex(), 3.0f);
    EXPECT_TRUE (panel.flavorApplied);
    // flavorApplied stays set until the container paints, and a 10 by 10 snapshot is enough to run
    // that paint.
    km.createComponentSnapshot ({ 0, 0, 10, 10 }); // the container's paint hands the edit over
    EXPECT_FALSE (panel.flavorApplied);
    EXPECT_TRUE (processor->presetEditedMark.load());
    EXPECT_EQ (km.flavorFaceId, 4);

    // The choice reaches the processor only inside processBlock, so the processor is prepared and
    // one silent block is run before the value is read through Processor_Test_Access.
    processor->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_EQ (Processor_Test_Access (*processor).analogFlavorChoice.load(), 3);
    processor->releaseResources();
}

TEST_F (Flavor_Panel_Test, AnimationsOffShowsStaticGridAndEscapeCloses)
{
    // The flag is set before the editor and panel exist, so opening lays the tiles straight onto
    // the grid without running the animator.
    QM_Plugin_Template::Def_Anime_Off = true;
    auto editor = editorAt (1.0f);
    auto& km = *editor->browser->knobMaster;
    auto& panel = *km.flavorPanel;
    km.openFlavorPanel();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (processor->flavorAnimationStarted.load());
    EXPECT_FALSE (panel.animator.isAnimating());
    // The static grid sits a few pixels off the animated targets, e.g. tile 0 at (968, 212)
    // against (970, 216).
    const juce::Point<int> grid[]
        = { { 968, 212 }, { 1105, 212 }, { 1240, 212 }, { 968, 349 }, { 1105, 349 }, { 1240, 349 } };
    for (int k = 0; k < AF_Anime::numFlavors; ++k)
    {
        const auto& tile = *panel.flavorTiles[(size_t) k];
        EXPECT_EQ (tile.getPosition(), grid[k]) << k;
        EXPECT_EQ (tile.getAlpha(), 1.0f);
        EXPECT_TRUE (tile.isVisible());
    }
    EXPECT_TRUE (panel.tubeMeter->isTimerRunning());
    // Tiles take their pictures only when painted, so the snapshot must come before the image
    // checks.
    panel.createComponentSnapshot (panel.getLocalBounds()); // tiles get their pictures
    EXPECT_EQ (panel.flavorTiles[0]->getImage(), Picture_Cache::get (140)); // selected "None"
    EXPECT_EQ (panel.flavorTiles[1]->getImage(), Picture_Cache::get (144));

    // The flag is raised first so the test can see Escape clear it.
    processor->overlayPanelShown = true;
    EXPECT_TRUE (km.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &km));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (processor->flavorAnimationStarted.load());
    EXPECT_FALSE (processor->overlayPanelShown.load());
    EXPECT_FALSE (panel.tubeMeter->isTimerRunning());
    // Escape with the panel closed is left to others.
    EXPECT_FALSE (km.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &km));
}

TEST_F (Flavor_Panel_Test, AnimatedOpenFliesToTargetsAndCloseHides)
{
    auto editor = editorAt (1.0f);
    auto& km = *editor->browser->knobMaster;
    auto& panel = *km.flavorPanel;
    km.openFlavorPanel();
    EXPECT_TRUE (panel.animator.isAnimating());
    // The wait runs past the flight, so each tile must end exactly on its target.
    pump (400);
    for (int k = 0; k < AF_Anime::numFlavors; ++k)
    {
        EXPECT_EQ (panel.flavorTiles[(size_t) k]->getBounds(), panel.tileTargets[(size_t) k]) << k;
        EXPECT_TRUE (panel.flavorTiles[(size_t) k]->isVisible());
    }
    EXPECT_EQ (panel.flavorBackdrop->getAlpha(), 1.0f);

    // Closing clears the started flag at once, but the panel stays visible until a paint after the
    // last motion.
    km.closeFlavorPanel();
    EXPECT_FALSE (processor->flavorAnimationStarted.load());
    pump (400);
    panel.createComponentSnapshot (panel.getLocalBounds()); // the paint after the last motion hides the panel
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (Flavor_Panel_Test, SilentOutputLeavesTubesAtRest)
{
    auto editor = editorAt (1.0f);
    auto& meter = *editor->browser->knobMaster->flavorPanel->tubeMeter;
    meter.setVisible (true);
    // Calling the callback directly reads the meters once; with no signal, every tube rests at
    // 0.001.
    meter.timerCallback();
    for (auto& tube : meter.tubeMeters)
        EXPECT_EQ (tube->value, 0.001);
    processor->meterManagers[QM_Plugin_Template::meterOutputPeak]->displayLevel[0] = 1.0;
    processor->meterManagers[QM_Plugin_Template::meterOutputRms]->displayLevel[0] = 1.0;
    meter.timerCallback();
    // Full-scale peak and RMS drive the first tube to 48.6 / 49, about 0.99184.
    EXPECT_NEAR (meter.tubeMeters[0]->value, 48.6 / 49.0, 1e-4);
    EXPECT_EQ (meter.tubeMeters[1]->value, 0.997); // VU tube window ends at -10 dB
}
