/*
 * Builds editors through Editor_Fixture, which uses temporary support folders and a fixed 1920 ×
 * 1055 display, at chosen scales. It checks exact child bounds, the panel faces that Picture_Cache
 * supplies for the parameters, and behaviour on opening. It also covers undo for a model click,
 * the order in which Escape closes overlays, the lock opener, the resize text and notice, and the
 * options reset. Where the editor reacts to timers or paint, the tests run the message loop or
 * take a component snapshot to let that work happen.
 */
#include "tests/editor/Editor_Fixture.h"

#include "widgets/Picture_Cache.h"

using Editor_Layout_Test = Editor_Fixture;
using R = juce::Rectangle<int>;

// Bounds are compared exactly at four scales, so any rounding change in the layout shows. The
// fields do not all scale linearly: at 1.5 the name label's x is 949 while the browser button's is
// 948, though both are 632 at 1.0.
TEST_F (Editor_Layout_Test, BoundsAtFourScales)
{
    const struct
    {
        float s;
        R opener, namePlate, prev, menu, nameLabel, browserButton, lockOpener, compPanel;
    } cases[] = {
        { 0.5f,
          { 547, 161, 74, 22 },
          { 282, 29, 159, 36 },
          { 296, 38, 18, 18 },
          { 603, 35, 19, 20 },
          { 316, 42, 93, 10 },
          { 316, 38, 92, 16 },
          { 414, 166, 15, 17 },
          { 185, 60, 182, 351 } },
        { 0.75f,
          { 821, 242, 111, 33 },
          { 423, 43, 239, 54 },
          { 443, 57, 27, 27 },
          { 905, 53, 28, 30 },
          { 474, 63, 140, 15 },
          { 474, 57, 138, 24 },
          { 621, 249, 22, 25 },
          { 277, 90, 273, 526 } },
        { 1.0f,
          { 1095, 323, 149, 45 },
          { 564, 58, 318, 72 },
          { 591, 76, 36, 36 },
          { 1206, 71, 38, 40 },
          { 632, 84, 187, 20 },
          { 632, 77, 184, 32 },
          { 828, 333, 29, 34 },
          { 370, 120, 365, 702 } },
        { 1.5f,
          { 1643, 485, 223, 67 },
          { 846, 86, 478, 108 },
          { 887, 113, 54, 54 },
          { 1809, 106, 57, 60 },
          { 949, 126, 280, 30 },
          { 948, 115, 276, 48 },
          { 1242, 499, 43, 50 },
          { 555, 180, 547, 1053 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.s);
        auto editor = editorAt (c.s);
        auto& b = *editor->browser;
        auto& k = *b.knobMaster;
        // The editor is the base 1456 × 832 times the scale, truncated. For example, 0.75 gives
        // 1092 × 624.
        EXPECT_EQ (editor->getBounds().getWidth(), (int) (1456.0f * c.s));
        EXPECT_EQ (editor->getBounds().getHeight(), (int) (832.0f * c.s));
        EXPECT_EQ (k.flavorOpener->getBounds(), c.opener);
        EXPECT_EQ (k.presetNamePlate->getBounds(), c.namePlate);
        // The arrow face shares the name plate's bounds exactly.
        EXPECT_EQ (k.presetArrowFace->getBounds(), c.namePlate);
        EXPECT_EQ (k.prevPresetButton->getBounds(), c.prev);
        EXPECT_EQ (k.menuButton->getBounds(), c.menu);
        EXPECT_EQ (b.presetNameLabel->getBounds(), c.nameLabel);
        EXPECT_EQ (b.browserButton->getBounds(), c.browserButton);
        EXPECT_EQ (b.lockOpener->getBounds(), c.lockOpener);
        EXPECT_EQ (k.knob2Comp->getBounds(), c.compPanel);
        // Each of the four layers covers the whole editor.
        for (auto* layer : { (juce::Component*) editor->bgLayer.get(), (juce::Component*) editor->topLayer.get(),
                             (juce::Component*) editor->meterMaster.get(), (juce::Component*) editor->browser.get() })
            EXPECT_EQ (layer->getBounds(), editor->getLocalBounds());
    }
}

TEST_F (Editor_Layout_Test, FacesAndPlatesAtHalfScale)
{
    auto editor = editorAt (0.5f);
    EXPECT_EQ (editor->bgLayer->newPanelFace->getBounds(), R (0, 0, 636, 376));
    EXPECT_EQ (editor->bgLayer->agedPanelFace->getBounds(), R (0, 0, 636, 376));
    EXPECT_EQ (editor->bgLayer->lineMicPlate->getBounds(), R (0, 0, 34, 333));
}

TEST_F (Editor_Layout_Test, FacesFollowModelParametersAndCondition)
{
    auto editor = editorAt (1.0f);
    auto& bg = *editor->bgLayer;
    // With default parameters the new face shows picture 98.
    EXPECT_EQ (bg.newPanelFace->getImage(), Picture_Cache::get (98));

    // Sets a parameter by its plain value, converting it to the 0..1 range the host call takes.
    auto set = [this] (const char* id, float plain)
    {
        auto* p = processor->parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set ("Comp Select", 1.0f);
    set ("EQ Select", 2.0f);
    bg.Image_Load(); // no audio block ran: the parameters alone switch the faces
    EXPECT_EQ (bg.newPanelFace->getImage(), Picture_Cache::get (108));
    EXPECT_EQ (bg.agedPanelFace->getImage(), Picture_Cache::get (109));

    // Condition 0, 50 and 100 give aged-face alpha 0, 0.5 and 1. The tolerance of 1/255 allows for
    // one step of alpha quantisation.
    for (auto [condition, alpha] : { std::pair { 0.0f, 0.0f }, { 50.0f, 0.5f }, { 100.0f, 1.0f } })
    {
        set ("Condition", condition);
        bg.applyConditionAlpha();
        EXPECT_NEAR (bg.agedPanelFace->getAlpha(), alpha, 1.0 / 255.0);
    }

    // The plate follows the bus and "LINE MIC": stereo LINE by default, MIC after the switch.
    EXPECT_EQ (bg.lineMicPlate->getImage(), Picture_Cache::get (236));
    set ("LINE MIC", 1.0f);
    bg.Line_Mic_SetUP();
    EXPECT_EQ (bg.lineMicPlate->getImage(), Picture_Cache::get (238));
    // These static lookups are checked directly; the pair for (2, 0) has no face and reports -1.
    EXPECT_EQ (UI_BG_and_Panel::lineMicPicture (false, true), 237);
    EXPECT_EQ (UI_BG_and_Panel::facePair (2, 0).first, -1);
}

// Opening and painting must leave the parameter tree text identical, add no undo step and leave
// the edited mark clear.
TEST_F (Editor_Layout_Test, OpeningChangesNoParameterAndArmsNothing)
{
    processor->undoManager.clearUndoHistory();
    processor->presetEditedMark = false;
    auto before = processor->parameterState.copyState().createXml()->toString();
    auto editor = editorAt (1.0f);
    auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (processor->parameterState.copyState().createXml()->toString(), before);
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_FALSE (processor->presetEditedMark.load());
    // The paint raises metersActive to 1, and destroying the editor brings it back to 0.
    EXPECT_EQ (processor->metersActive.load(), 1);
    editor.reset();
    EXPECT_EQ (processor->metersActive.load(), 0);
}

TEST_F (Editor_Layout_Test, ModelClickIsOneUndoStep)
{
    auto editor = editorAt (1.0f);
    auto& comp = *editor->browser->knobMaster->knob2Comp;
    processor->undoManager.clearUndoHistory();
    const int setUps = comp.getSetUpCount();
    // Selecting the model already shown reruns the set-up without recording an undo transaction.
    comp.selectModel (0); // the model shown: no transaction, the set-up runs
    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_EQ (comp.getSetUpCount(), setUps + 1);

    comp.selectModel (1);
    EXPECT_EQ (comp.getShownModel(), 1);
    // The wait lets the tree pick up the value; the undo step then carries the description AAA.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (700); // the tree takes parameter values on a timer
    EXPECT_EQ ((int) processor->parameterState.getRawParameterValue ("Comp Select")->load(), 1);
    EXPECT_EQ (processor->undoManager.getUndoDescription(), "AAA");
    // Undo must bring the shown model back to 0.
    processor->undoManager.undo();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (comp.getShownModel(), 0); // undo re-skins through the hidden slider
}

TEST_F (Editor_Layout_Test, EscapeClosesTopMostFirst)
{
    auto editor = editorAt (1.0f);
    auto& b = *editor->browser;
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    // Escape with nothing open is not consumed, so the host can handle it.
    EXPECT_FALSE (editor->keyPressed (escape)); // nothing open: not consumed

    b.knobMaster->openFlavorPanel();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400); // opened
    b.ownPane().setVisible (true);
    b.buttonClicked (b.knobMaster->menuButton.get());
    EXPECT_TRUE (b.menuSection->isVisible());
    EXPECT_TRUE (processor->overlayPanelShown.load());

    // Each Escape closes only the topmost overlay: first the menu, then the pane, then the flavor
    // panel.
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (b.menu().isOpen()); // fading out; its timer hides it
    EXPECT_TRUE (b.anyPaneVisible());
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (b.anyPaneVisible());
    EXPECT_TRUE (b.knobMaster->isFlavorPanelOpen());
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (b.knobMaster->isFlavorPanelOpen());
    // Escape is still consumed while the flavor panel fades out; only after the last paint hides
    // it does Escape go unconsumed again.
    EXPECT_TRUE (editor->keyPressed (escape)); // still fading out: the key is the panel's until it has gone
    auto& flavor = *b.knobMaster->flavorPanel;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);
    flavor.createComponentSnapshot (flavor.getLocalBounds()); // the paint after the last motion hides it
    ASSERT_FALSE (flavor.isVisible());
    EXPECT_FALSE (editor->keyPressed (escape));
    // Other keys are not consumed by the browser.
    EXPECT_FALSE (b.keyPressed (juce::KeyPress ('a'), nullptr));
}

TEST_F (Editor_Layout_Test, LockOpenerIgnoresClicksDuringFadeIn)
{
    auto editor = editorAt (1.0f);
    auto& b = *editor->browser;
    // At alpha 0.4 the opener is treated as fading in: the click is recorded but does not set
    // lockCheck. At alpha 1 it does.
    b.lockOpener->setAlpha (0.4f);
    b.buttonClicked (b.lockOpener->button.get());
    EXPECT_FALSE (processor->lockCheck.load());
    EXPECT_TRUE (b.lockOpenerClicked);
    b.lockOpener->setAlpha (1.0f);
    b.buttonClicked (b.lockOpener->button.get());
    EXPECT_TRUE (processor->lockCheck.load());

    // The click marks the options file for writing at the next paint.
    editor->Option_func();
    EXPECT_TRUE (editor->optionsDirty);
    EXPECT_FALSE (b.lockOpenerClicked);
}

TEST_F (Editor_Layout_Test, ResizeCoverTextAndNoticeOnce)
{
    auto editor = editorAt (1.1f);
    processor->uiScaleDefault = 1.0f;
    processor->uiScaleCurrent = 1.1f;
    // With a current scale of 1.1 and a default of 1.0 the text reads 110%.
    EXPECT_EQ (editor->browser->resizeCoverText(), "Resize : 110%");

    auto& k = *editor->browser->knobMaster;
    EXPECT_FALSE (k.updateNotice->isVisible());
    QM_Plugin_Template::Update_Notification = true;
    // The snapshot's paint shows the notice. A second paint must leave the child count the same,
    // so the notice button is added only once.
    auto snapshot = k.createComponentSnapshot (k.getLocalBounds());
    EXPECT_TRUE (k.updateNotice->isVisible());
    EXPECT_EQ (k.noticeMenuButton->getParentComponent(), &k);
    const int children = k.getNumChildComponents();
    snapshot = k.createComponentSnapshot (k.getLocalBounds());
    EXPECT_EQ (k.getNumChildComponents(), children); // shown once, never added again
}

TEST_F (Editor_Layout_Test, OptionsResetRestoresDefaultScaleOnce)
{
    auto editor = editorAt (1.3f);
    processor->uiScaleDefault = 0.74054f;
    QM_Plugin_Template::Step_Preamp = true;
    editor->optionRequests.reset = true;
    editor->Option_func();
    // The reset takes the default scale from classify for the fixture's 1920 × 1055 display, not
    // the 0.74054 set on the processor. That makes the width 1078, and the reset also clears
    // Step_Preamp.
    EXPECT_EQ (processor->uiScaleCurrent.load(), Display_Class::classify (1920, 1055).defaultScale);
    EXPECT_EQ (editor->getWidth(), 1078);
    EXPECT_FALSE (QM_Plugin_Template::Step_Preamp.load());
    EXPECT_TRUE (editor->optionsDirty);

    processor->uiScaleCurrent = 1.2f;
    editor->optionRequests.reset = true;
    editor->Option_func();
    // A second reset request leaves the current scale of 1.2 unchanged.
    EXPECT_EQ (processor->uiScaleCurrent.load(), 1.2f); // the second reset leaves the scale alone
}
