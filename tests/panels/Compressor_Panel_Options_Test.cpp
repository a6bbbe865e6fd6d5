// The options menu's stepped-compressor switch reaches the open compressor panel, and the options reset takes it back.
#include "browser/BrowserComponent.h"
#include "panels/KnobMaster.h"
#include "tests/editor/Editor_Fixture.h"

using Compressor_Panel_Options = Editor_Fixture;

// The toggle, the request and the reset all run on one open editor, so the same compressor panel
// must take each change in turn.
TEST_F (Compressor_Panel_Options, SteppedKnobsFollowTheOptionWhileTheEditorIsOpen)
{
    auto editor = editorAt (1.0f);
    auto& comp = *editor->browser->knobMaster->knob2Comp;
    EXPECT_NEAR (comp.thresholdKnob->slider->getInterval(), 0.1, 1e-6);

    // Both the shared flag and the editor's compStep request are set before Option_func runs, so
    // the call finds a request to handle.
    QM_Plugin_Template::Step_Comp = true;
    editor->optionRequests.compStep = true;
    editor->Option_func();
    EXPECT_EQ (comp.thresholdKnob->slider->userStep, 2.0);
    EXPECT_EQ (comp.makeupKnob->slider->userStep, 2.0);

    // A reset request alone has to clear Step_Comp and bring both user steps back to zero.
    editor->optionRequests.reset = true;
    editor->Option_func();
    EXPECT_FALSE (QM_Plugin_Template::Step_Comp.load());
    EXPECT_EQ (comp.thresholdKnob->slider->userStep, 0.0);
    EXPECT_EQ (comp.makeupKnob->slider->userStep, 0.0);
}
