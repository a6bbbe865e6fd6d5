// The comparison slots with the factory bank installed: stepping, A/B, undo across a switch, copy, state restore.
#include "browser/BrowserComponent.h"
#include "tests/browser/Browser_Fixture.h"

namespace
{
class Slots_Test : public Browser_Fixture
{
protected:
    void SetUp() override
    {
        Browser_Fixture::SetUp();
        FileManager::Factory_Preset_Import();
        browser = std::make_unique<BrowserComponent> (*processor);
        browser->setBounds (0, 0, 1456, 832);
        repaint();
    }
    void TearDown() override
    {
        browser.reset();
        Browser_Fixture::TearDown();
    }
    // A repaint of the browser after the parameter tree caught up: reconciliation, write-back, name display.
    void repaint()
    {
        pump();
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        browser->paint (g);
        browser->paint (g);
    }
    juce::String shown() const { return browser->presetNameLabel->getText(); }
    juce::String selectedFactory (int slot) const
    {
        return browser->factoryPane (slot).getSelectedPatch().getFileNameWithoutExtension();
    }
    std::unique_ptr<BrowserComponent> browser;
};
} // namespace

TEST_F (Slots_Test, JumpPatchTable)
{
    auto& pane = browser->factoryPane (0);
    pane.loadOnSelect = false;
    const int n = pane.presetModel->getNumRows();
    struct Case
    {
        int from, step, to;
    };
    for (const auto& c : { Case { -1, 1, 0 }, Case { -1, -1, 0 }, Case { n - 1, 1, 0 }, Case { 0, -1, n - 1 },
                           Case { 5, 1, 6 }, Case { 5, -1, 4 } })
    {
        if (c.from < 0)
            pane.presetList->deselectAllRows();
        else
            pane.presetList->selectRow (c.from);
        pane.jump_Patch (c.step);
        EXPECT_EQ (pane.presetList->getSelectedRow(), c.to) << c.from << " " << c.step;
    }
    // An empty list selects and loads nothing.
    pane.searchEditor->setText ("no such preset", true);
    pump (50);
    pane.loadOnSelect = true;
    pane.jump_Patch (1);
    EXPECT_EQ (pane.presetList->getNumSelectedRows(), 0);
}

TEST_F (Slots_Test, DefaultStepsTwiceThenOneRowAtATime)
{
    EXPECT_EQ (shown(), "Default");
    browser->stepPreset (1);
    repaint();
    EXPECT_EQ (selectedFactory (0), "Acoustic British Vintage");
    EXPECT_EQ (shown(), "Acoustic British Vintage");
    browser->stepPreset (-1);
    repaint();
    EXPECT_EQ (shown(), "-Default-");

    // From "Default" the previous arrow lands on the last row.
    browser->undoAction();
    browser->undoAction();
    repaint();
    EXPECT_EQ (shown(), "Default");
    browser->stepPreset (-1);
    repaint();
    EXPECT_EQ (shown(), "Vocal Natural");
}

TEST_F (Slots_Test, StepLoadsTheParametersWithOneUndoStepEach)
{
    browser->stepPreset (1); // Acoustic British Vintage: "Preamp Select" 31
    repaint();
    const float preampSelect = value ("Preamp Select");
    EXPECT_FLOAT_EQ (preampSelect, 0.5f);
    browser->stepPreset (1); // Acoustic Natural Texture: "Preamp Select" 84
    repaint();
    EXPECT_FLOAT_EQ (value ("Preamp Select"), 0.0f);
    browser->undoAction();
    repaint();
    EXPECT_FLOAT_EQ (value ("Preamp Select"), 0.5f);
    EXPECT_EQ (shown(), "Acoustic British Vintage");
    browser->redoAction();
    repaint();
    EXPECT_FLOAT_EQ (value ("Preamp Select"), 0.0f);
    EXPECT_EQ (shown(), "Acoustic Natural Texture");
}

TEST_F (Slots_Test, AToBToAAndUndoAfterASwitchKeepsB)
{
    browser->stepPreset (1); // A: Acoustic British Vintage
    repaint();
    const float trimA = value ("Preamp");
    browser->switchSlot (1);
    repaint();
    EXPECT_EQ (browser->activeSlot, 1);
    EXPECT_EQ (shown(), "Default");
    // B gets its own preset.
    browser->stepPreset (1);
    browser->stepPreset (1);
    repaint();
    const auto nameB = shown();
    const float trimB = value ("Preamp");
    ASSERT_NE (trimA, trimB);

    browser->switchSlot (0);
    repaint();
    EXPECT_EQ (shown(), "Acoustic British Vintage");
    EXPECT_FLOAT_EQ (value ("Preamp"), trimA);

    // Undo of the switch makes B active again with B's values, and B is still there after another switch.
    browser->undoAction();
    repaint();
    EXPECT_EQ (browser->activeSlot, 1);
    EXPECT_EQ (shown(), nameB);
    EXPECT_FLOAT_EQ (value ("Preamp"), trimB);
    browser->switchSlot (0);
    repaint();
    EXPECT_FLOAT_EQ (value ("Preamp"), trimA);
    browser->switchSlot (1);
    repaint();
    EXPECT_FLOAT_EQ (value ("Preamp"), trimB);
    EXPECT_EQ (shown(), nameB);
}

TEST_F (Slots_Test, CopyGivesTheOtherSlotThisPresetWithoutLoading)
{
    browser->stepPreset (1);
    browser->stepPreset (1);
    repaint();
    const float preamp = value ("Preamp");
    browser->copySlot();
    repaint();
    EXPECT_EQ (selectedFactory (1), "Acoustic Natural Texture");
    EXPECT_FLOAT_EQ (value ("Preamp"), preamp);
    browser->switchSlot (1);
    repaint();
    EXPECT_EQ (shown(), "Acoustic Natural Texture");
    EXPECT_FLOAT_EQ (value ("Preamp"), preamp);
}

TEST_F (Slots_Test, EditMarksTheNameAndTheNextStepClearsIt)
{
    browser->stepPreset (1);
    repaint();
    processor->presetEditedMark = true;
    repaint();
    EXPECT_EQ (shown(), "*Acoustic British Vintage");
    browser->stepPreset (1);
    repaint();
    EXPECT_EQ (shown(), "Acoustic Natural Texture");
}

TEST_F (Slots_Test, StateRestoreWithBActiveGivesAThePresetOfB)
{
    browser->switchSlot (1);
    repaint();
    for (int i = 0; i < 4; ++i)
        browser->stepPreset (1);
    repaint();
    const auto nameB = shown();
    const float preamp = value ("Preamp");
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // A fresh processor and editor, as a host reopening the project.
    browser.reset();
    processor = std::make_unique<QM_Plugin_Template>();
    browser = std::make_unique<BrowserComponent> (*processor);
    processor->setStateInformation (state.getData(), (int) state.getSize());
    repaint();
    EXPECT_EQ (browser->activeSlot, 0);
    EXPECT_EQ (shown(), nameB);
    EXPECT_EQ (selectedFactory (0), nameB);
    EXPECT_FLOAT_EQ (value ("Preamp"), preamp);
    EXPECT_EQ (selectedFactory (1), "");
    // Re-selecting the restored row loaded nothing: the undo history is still empty.
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (Slots_Test, UndoWithAPaneOpenReselectsWithoutLoading)
{
    browser->stepPreset (1);
    repaint();
    browser->stepPreset (1);
    repaint();
    auto& pane = browser->factoryPane (0);
    pane.setVisible (true);
    repaint(); // an open pane keeps loadOnSelect set
    ASSERT_TRUE (pane.loadOnSelect);
    browser->undoAction();
    repaint();
    EXPECT_EQ (selectedFactory (0), "Acoustic British Vintage");
    // A second load would have recorded new steps and so dropped the redo step.
    EXPECT_TRUE (processor->undoManager.canRedo());
}
