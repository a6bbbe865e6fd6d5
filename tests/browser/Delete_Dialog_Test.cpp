// The delete dialog: it asks about the preset picked in a user pane, deletes only that user preset, rescans, and
// leaves the meters running on every way out.
#include "tests/browser/Save_Delete_Fixture.h"
#include "tests/widgets/Pointer_Fake.h"

using Delete_Dialog_Test = Save_Delete_Fixture;

TEST_F (Delete_Dialog_Test, AsksDeletesTheSelectedUserPresetAndRescans)
{
    auto& dialog = browser->deleteDialog();
    // Nothing picked in a user pane: the hot spot does nothing.
    browser->buttonClicked (browser->browserButton.get());
    browser->buttonClicked (browser->paneDeleteButton.get());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (processor->overlayPanelShown.load());
    browser->buttonClicked (browser->browserButton.get()); // closed again

    pickUserRow (1);
    auto& pane = browser->userPane (0);
    const auto target = pane.getSelectedPatch();
    ASSERT_EQ (target.getFileNameWithoutExtension(), "Lead Vox");
    const int rows = pane.presetModel->getNumRows();
    browser->buttonClicked (browser->paneDeleteButton.get());
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.targetFile, target);
    EXPECT_EQ (dialog.nameLabel->getText(), "Lead Vox");
    EXPECT_TRUE (processor->overlayPanelShown.load());
    EXPECT_TRUE (browser->popupOpen);
    EXPECT_TRUE (target.existsAsFile()); // asking deletes nothing

    dialog.buttonClicked (dialog.deleteButton.get());
    EXPECT_FALSE (target.existsAsFile());
    EXPECT_EQ (pane.presetModel->getNumRows(), rows - 1);
    EXPECT_EQ (pane.presetModel->indexOf (target), -1);
    EXPECT_EQ (pane.presetList->getNumSelectedRows(), 0);
    EXPECT_TRUE (pane.searchEditor->isVisible());
    EXPECT_FALSE (pane.userPresetPicked);
    EXPECT_EQ (dialog.targetFile, juce::File());
    pump (300);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (processor->overlayPanelShown.load());
    repaint();
    EXPECT_FALSE (browser->popupOpen);
    EXPECT_EQ (juce::StringArray ("Bass Warm." + PATCH_EXTENSION, "Snare Crack." + PATCH_EXTENSION), userFileNames());
}

TEST_F (Delete_Dialog_Test, EveryWayOutLeavesTheFileAndTheMetersRunning)
{
    pickUserRow (0);
    const auto target = browser->userPane (0).getSelectedPatch();
    auto& dialog = browser->deleteDialog();
    for (int way = 0; way < 4; ++way)
    {
        ASSERT_TRUE (browser->openDeleteDialog()) << way;
        if (way == 0)
            dialog.buttonClicked (dialog.cancelButton.get());
        else if (way == 1)
            EXPECT_TRUE (browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), browser.get()));
        else if (way == 2)
        {
            dialog.mouseUp (mouseEventOn (*dialog.backdrop, {}, 1, dialog.plateImage->getBounds().getCentre().toFloat()));
            EXPECT_TRUE (dialog.opening); // a release on the plate keeps it
            dialog.mouseUp (mouseEventOn (*dialog.backdrop));
        }
        else
            browser.reset(); // the editor closes with the dialog up
        if (browser != nullptr)
        {
            EXPECT_FALSE (dialog.opening) << way;
            pump (300);
            EXPECT_FALSE (dialog.isVisible()) << way;
        }
        EXPECT_FALSE (processor->overlayPanelShown.load()) << way;
        EXPECT_TRUE (target.existsAsFile()) << way;
    }
}

TEST_F (Delete_Dialog_Test, NeverAStaleOrAFactoryTarget)
{
    auto& dialog = browser->deleteDialog();
    pickUserRow (2);
    ASSERT_TRUE (browser->openDeleteDialog());
    dialog.close();
    pump (300);

    // The pick is gone (a search cleared it) while the pane still says a user preset was picked: no dialog, and
    // certainly not one about the earlier file.
    auto& pane = browser->userPane (0);
    pane.presetList->deselectAllRows();
    ASSERT_TRUE (pane.userPresetPicked);
    EXPECT_FALSE (browser->openDeleteDialog());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (processor->overlayPanelShown.load());

    // Factory presets: the factory panes' lists do not answer the delete key, and no factory file is ever a target.
    EXPECT_EQ (browser->factoryPane (0).presetModel->deleteDialog, nullptr);
    EXPECT_EQ (browser->factoryPane (1).presetModel->deleteDialog, nullptr);
    EXPECT_EQ (browser->userPane (1).presetModel->deleteDialog, &dialog);
    const auto factory = LoadSave::factoryDefault();
    ASSERT_TRUE (factory.existsAsFile());
    EXPECT_FALSE (DeleteSection::isUserPreset (factory));
    EXPECT_FALSE (dialog.prepare (factory));
    dialog.targetFile = factory; // even a target set behind its back
    dialog.setVisible (true);
    dialog.buttonClicked (dialog.deleteButton.get());
    EXPECT_TRUE (factory.existsAsFile());
    // A user preset another program removed meanwhile: the lists are rescanned all the same.
    const auto gone = writeUserPreset ("Gone Soon");
    browser->userPane (0).scanPatches();
    dialog.targetFile = gone;
    gone.deleteFile();
    dialog.setVisible (true);
    dialog.buttonClicked (dialog.deleteButton.get());
    EXPECT_EQ (browser->userPane (0).presetModel->indexOf (gone), -1);
}

TEST_F (Delete_Dialog_Test, TheDeleteKeyInAUserListAsksToo)
{
    pickUserRow (0);
    auto& pane = browser->userPane (0);
    const auto target = pane.getSelectedPatch();
    pane.presetModel->deleteKeyPressed (0);
    repaint();
    auto& dialog = browser->deleteDialog();
    ASSERT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.targetFile, target);
    EXPECT_FALSE (pane.presetModel->deleteKeyRequested);
    dialog.buttonClicked (dialog.deleteButton.get());
    EXPECT_FALSE (target.existsAsFile());

    // Layout at scale 1 in a browser of 1456 x 832.
    const juce::Rectangle<int> plate ((int) ((1456 - 420) * 0.5 + 1), (int) ((832 - 133) * 0.5 - 88), 420, 133);
    EXPECT_EQ (dialog.plateImage->getBounds(), plate);
    EXPECT_EQ (dialog.nameLabel->getBounds(),
               juce::Rectangle<int> (250, 24).withPosition (plate.getPosition() + juce::Point<int> (86, 44)));
    EXPECT_EQ (dialog.deleteButton->getBounds(),
               juce::Rectangle<int> (145, 45).withPosition (plate.getPosition() + juce::Point<int> (235, 87)));
}
