// The preset browser in the editor, in a real window, driven by real pointer and key events through the X server:
// opening a pane, searching, picking a preset, stepping, A/B, copy, undo and redo, each checked against what a host
// hears of the parameters. Runs only with CORVEX_REAL_EVENTS=1 under xvfb-run (CTest: browser_real_window).
#include "browser/BrowserComponent.h"
#include "browser/FileManager.h"
#include "browser/Preset_File.h"
#include "tests/editor/Editor_Fixture.h"
#include "tests/widgets/Real_Window.h"
#include "widgets/Picture_Cache.h"

#include <map>

namespace
{
// The parameter values as a host knows them: every value it was told, starting from what it read at load time.
struct Host_View : juce::AudioProcessorListener
{
    explicit Host_View (juce::AudioProcessor& p)
    {
        for (auto* parameter : p.getParameters())
            values[parameter->getParameterIndex()] = parameter->getValue();
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        values[index] = value;
        ++changes;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { }
    std::map<int, float> values;
    int changes = 0;
};

using Values = std::map<juce::String, float>;

class Panes_Real_Window : public Editor_Fixture
{
protected:
    // The values the host holds, and the parameters' own, by parameter ID.
    Values hostValues (bool own = false) const
    {
        Values v;
        for (auto* parameter : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                v[withId->paramID] = own ? parameter->getValue() : host->values[parameter->getParameterIndex()];
        return v;
    }

    // The settings of a factory preset.
    static Values presetValues (const juce::String& name)
    {
        const auto read = Preset_File::read (LoadSave::factoryFolder().getChildFile (name + ".Corvex_Preset"));
        EXPECT_TRUE (read.ok) << name << ": " << read.refusal;
        Values v;
        for (const auto& [id, value] : read.settings)
            v[id] = value;
        return v;
    }

    // Every value in `expected` is what the host holds (and what the parameter holds).
    void expectHostHas (const Values& expected, const juce::String& what)
    {
        const auto seen = hostValues(), own = hostValues (true);
        for (const auto& [id, value] : expected)
        {
            if (seen.count (id) == 0)
                continue; // members that name no parameter
            EXPECT_NEAR (seen.at (id), value, 1.0e-6) << what << ": " << id;
            EXPECT_NEAR (own.at (id), value, 1.0e-6) << what << ": " << id;
        }
    }

    juce::String shownName() const { return editor->browser->presetNameLabel->getText(); }

    void click (Real_Window& w, juce::Component& c)
    {
        w.moveTo (c);
        w.click();
        Real_Window::pump (80);
    }

    void clickRow (Real_Window& w, PatchBrowser& pane, int row)
    {
        pane.presetList->scrollToEnsureRowIsOnscreen (row);
        Real_Window::pump (40);
        const auto bounds = pane.presetList->getRowPosition (row, true);
        w.moveTo (*pane.presetList, bounds.getCentre());
        w.click();
        Real_Window::pump (80);
    }

    int rowOf (PatchBrowser& pane, const juce::String& name) const
    {
        for (int i = 0; i < pane.presetModel->files.size(); ++i)
            if (pane.presetModel->files[i].getFileNameWithoutExtension() == name)
                return i;
        return -1;
    }

    std::unique_ptr<QM_Plugin_Template_Editor> editor;
    std::unique_ptr<Host_View> host;
};
} // namespace

TEST_F (Panes_Real_Window, OpenSearchPickStepSwitchCopyUndoRedo)
{
    CORVEX_REAL_WINDOW (w);
    FileManager::Factory_Preset_Import();
    // Two user presets, one of them with settings no factory preset has.
    LoadSave::userFolder().createDirectory();
    Preset_File::write (LoadSave::userFolder().getChildFile ("Bus Glue.Corvex_Preset"), *processor, "Bus Glue");
    for (auto [id, value] : { std::pair { "Trim", 0.8f }, { "Threshold", 0.25f }, { "MasterGain", 0.35f } })
        processor->parameterState.getParameter (id)->setValueNotifyingHost (value);
    Preset_File::write (LoadSave::userFolder().getChildFile ("Quiet Vocal.Corvex_Preset"), *processor, "Quiet Vocal");
    Values userPreset;
    for (const auto& [id, value] : Preset_File::currentSettings (*processor))
        userPreset[id] = value;
    for (auto* parameter : processor->getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    editor = editorAt (1.0f);
    w.show (*editor);
    ASSERT_TRUE (Real_Window::pumpUntil ([this] { return editor->browser->paintedOnce != 0; }));
    processor->undoManager.clearUndoHistory();
    host = std::make_unique<Host_View> (*processor);
    processor->addListener (host.get());
    // Also on a failed assertion: the window lets go of the editor before the fixture ends the processor.
    const juce::ScopeGuard cleanup { [&]
                                     {
                                         processor->removeListener (host.get());
                                         w.clear();
                                         editor.reset();
                                     } };
    auto& b = *editor->browser;
    auto& km = *b.knobMaster;
    const auto startValues = hostValues();

    // Opening: a click on the preset name opens slot A's factory pane with every factory preset.
    click (w, *b.browserButton);
    auto& paneA = b.factoryPane (0);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return paneA.isVisible() && paneA.getAlpha() == 1.0f; }));
    EXPECT_EQ (paneA.presetModel->getNumRows(), 72);
    EXPECT_FALSE (b.userPane (0).isVisible());

    // Picking by click loads the preset: the host is told every value.
    clickRow (w, paneA, rowOf (paneA, "Bass DI"));
    expectHostHas (presetValues ("Bass DI"), "picked Bass DI");
    Real_Window::pump (100);
    EXPECT_EQ (shownName(), "Bass DI");

    // Searching: the magnifier stands for the search box while a preset is picked; typing filters the list.
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return paneA.searchButton->isVisible(); }));
    click (w, *paneA.searchButton);
    ASSERT_TRUE (paneA.searchEditor->hasKeyboardFocus (true));
    w.type ("kick");
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return paneA.presetModel->getNumRows() == 3; }))
        << paneA.presetModel->getNumRows();
    EXPECT_EQ (paneA.searchEditor->getText(), "kick");
    clickRow (w, paneA, 1);
    expectHostHas (presetValues ("Drum1 Kick EDM"), "picked Drum1 Kick EDM from the search");

    // Escape in the search box closes the pane; the next opening lists everything again.
    w.tap ("Escape");
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return !b.anyPaneVisible(); }));
    Real_Window::pump (100);
    EXPECT_EQ (shownName(), "Drum1 Kick EDM");
    click (w, *b.browserButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return paneA.isVisible(); }));
    EXPECT_EQ (paneA.presetModel->getNumRows(), 72);
    EXPECT_EQ (paneA.getSelectedPatch().getFileNameWithoutExtension(), "Drum1 Kick EDM");
    click (w, *b.browserButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return !b.anyPaneVisible(); }));

    // Stepping with the arrows loads the neighbours.
    click (w, *km.nextPresetButton);
    expectHostHas (presetValues ("Drum1 Kick Modern"), "next");
    click (w, *km.prevPresetButton);
    expectHostHas (presetValues ("Drum1 Kick EDM"), "previous");
    Real_Window::pump (100);
    EXPECT_EQ (shownName(), "Drum1 Kick EDM");
    const auto slotA = hostValues();

    // A/B: slot B still holds the starting values; a preset there leaves A alone.
    click (w, *km.slotBButton);
    EXPECT_EQ (b.activeSlot, 1);
    expectHostHas (startValues, "switched to B");
    // From "Default" the first step skips the "-Default-" row.
    click (w, *km.nextPresetButton);
    expectHostHas (presetValues ("Acoustic British Vintage"), "first step in B");
    click (w, *km.nextPresetButton);
    Real_Window::pump (100);
    const auto nameB = shownName();
    EXPECT_EQ (nameB, "Acoustic Natural Texture");
    expectHostHas (presetValues (nameB), "stepped in B");
    const auto slotB = hostValues();
    click (w, *km.slotAButton);
    EXPECT_EQ (b.activeSlot, 0);
    expectHostHas (slotA, "back to A");
    Real_Window::pump (100);
    EXPECT_EQ (shownName(), "Drum1 Kick EDM");

    // Undo takes the switch back (B active with its preset), redo makes A active again.
    ASSERT_TRUE (km.undoButton->isEnabled());
    click (w, *km.undoButton);
    EXPECT_EQ (b.activeSlot, 1);
    expectHostHas (slotB, "undo of the switch to A");
    Real_Window::pump (100);
    EXPECT_EQ (shownName(), nameB);
    ASSERT_TRUE (km.redoButton->isEnabled());
    click (w, *km.redoButton);
    EXPECT_EQ (b.activeSlot, 0);
    expectHostHas (slotA, "redo of the switch to A");

    // Undo of a step inside a slot gives the previous preset back.
    click (w, *km.nextPresetButton);
    expectHostHas (presetValues ("Drum1 Kick Modern"), "next again");
    click (w, *km.undoButton);
    expectHostHas (slotA, "undo of the step");
    click (w, *km.redoButton);
    expectHostHas (presetValues ("Drum1 Kick Modern"), "redo of the step");

    // Copy gives B this slot's preset; switching to B then loads it without loading anything else.
    const auto copied = hostValues();
    click (w, *km.copyButton);
    expectHostHas (copied, "copy changes nothing here");
    click (w, *km.slotBButton);
    EXPECT_EQ (b.activeSlot, 1);
    expectHostHas (copied, "B after the copy");
    Real_Window::pump (100);
    EXPECT_EQ (shownName(), "Drum1 Kick Modern");

    // Slot B's panes: the factory pane opens with B's row picked, the USER tab shows the user presets, and a click
    // there loads one.
    click (w, *b.browserButton);
    auto& factoryB = b.factoryPane (1);
    // The pane takes clicks once its fade-in and every other animation has ended.
    ASSERT_TRUE (Real_Window::pumpUntil (
        [&]
        {
            return factoryB.isVisible() && factoryB.getAlpha() == 1.0f
                   && !juce::Desktop::getInstance().getAnimator().isAnimating();
        }));
    EXPECT_EQ (factoryB.getSelectedPatch().getFileNameWithoutExtension(), "Drum1 Kick Modern");
    auto& userB = b.userPane (1);
    const auto userShown = [&] { return userB.isVisible() && !factoryB.isVisible(); };
    click (w, *b.userTabButton);
    // On a heavily loaded virtual display the server can drop a synthesized click; one more is what a user does.
    if (!Real_Window::pumpUntil (userShown, 1000))
        click (w, *b.userTabButton);
    ASSERT_TRUE (Real_Window::pumpUntil (userShown));
    ASSERT_EQ (userB.presetModel->getNumRows(), 2);
    clickRow (w, userB, rowOf (userB, "Quiet Vocal"));
    expectHostHas (userPreset, "picked the user preset in B");
    w.tap ("Escape");
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return !b.anyPaneVisible(); }));
    Real_Window::pump (100);
    EXPECT_EQ (shownName(), "Quiet Vocal");
    // A keeps its own preset.
    click (w, *km.slotAButton);
    expectHostHas (presetValues ("Drum1 Kick Modern"), "A after B's user preset");
}

// On a display the framework fades a pane in through a stand-in and hides the pane itself until the fade ends: the
// browser must treat it as open all that time.
TEST_F (Panes_Real_Window, APaneFadingInCountsAsOpen)
{
    CORVEX_REAL_WINDOW (w);
    FileManager::Factory_Preset_Import();
    editor = editorAt (1.0f);
    w.show (*editor);
    ASSERT_TRUE (Real_Window::pumpUntil ([this] { return editor->browser->paintedOnce != 0; }));
    const juce::ScopeGuard cleanup { [&]
                                     {
                                         w.clear();
                                         editor.reset();
                                     } };
    auto& b = *editor->browser;
    auto& paneA = b.factoryPane (0);
    b.paneFadeMs = 400.0;
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);

    // A repaint during the fade keeps the pane's controls.
    b.buttonClicked (b.browserButton.get());
    ASSERT_FALSE (paneA.isVisible()); // behind its stand-in
    EXPECT_TRUE (b.anyPaneVisible());
    b.paint (g);
    EXPECT_EQ (b.factoryTabButton->getParentComponent(), &b);
    EXPECT_EQ (b.lockOpener->getParentComponent(), &b);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return paneA.isVisible() && paneA.getAlpha() == 1.0f; }));
    EXPECT_EQ (b.factoryTabButton->getParentComponent(), &b);

    // Closed and opened again, a second click during the fade closes the pane for good.
    b.buttonClicked (b.browserButton.get());
    ASSERT_FALSE (b.anyPaneVisible());
    b.buttonClicked (b.browserButton.get());
    ASSERT_TRUE (b.anyPaneVisible());
    b.buttonClicked (b.browserButton.get());
    EXPECT_FALSE (b.anyPaneVisible());
    Real_Window::pump (600);
    EXPECT_FALSE (paneA.isVisible());
    EXPECT_FALSE (b.anyPaneVisible());
}

// Slot A, slot B, undo and redo show their pressed faces while held, and give them back when the pointer leaves with
// the button still down or when the click is done. With CORVEX_SCREENSHOT_DIR set, the held slot B is written there.
TEST_F (Panes_Real_Window, PressedFacesShowWhileHeld)
{
    CORVEX_REAL_WINDOW (w);
    FileManager::Factory_Preset_Import();
    editor = editorAt (1.0f);
    w.show (*editor);
    ASSERT_TRUE (Real_Window::pumpUntil ([this] { return editor->browser->paintedOnce != 0; }));
    const juce::ScopeGuard cleanup { [&]
                                     {
                                         w.release();
                                         w.clear();
                                         editor.reset();
                                     } };
    auto& b = *editor->browser;
    auto& km = *b.knobMaster;
    auto shows
        = [] (juce::ImageComponent& face, int picture) { return face.getImage() == Picture_Cache::get (picture); };
    auto away = [&] { w.moveTo (*b.presetNameLabel); };
    auto pressOn = [&] (juce::Component& c)
    {
        w.moveTo (c);
        Real_Window::pump (60);
        w.press();
    };

    // Slots, with A active: held A, held B (leaving with the button down takes the face back), then a click on B.
    processor->undoManager.clearUndoHistory();
    pressOn (*km.slotAButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.slotFace, 175); }));
    away();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.slotFace, 173); }));
    w.release();
    pressOn (*km.slotBButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.slotFace, 174); }));
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {}); dir.isNotEmpty())
    {
        Real_Window::pump (200);
        const juce::File out (dir);
        out.createDirectory();
        juce::FileOutputStream stream (out.getChildFile ("browser_slot_B_held.png"));
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (w.grab(), stream));
    }
    w.release();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.activeSlot == 1 && shows (*km.slotFace, 177); }));
    // With B active, held A and held B show the other pair of pressed faces.
    pressOn (*km.slotAButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.slotFace, 176); }));
    away();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.slotFace, 177); }));
    w.release();
    pressOn (*km.slotBButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.slotFace, 172); }));
    w.release();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.slotFace, 177); }));

    // Undo and redo: the switch to B can be undone, nothing redone.
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 191); }));
    pressOn (*km.redoButton); // nothing to redo: no pressed face
    Real_Window::pump (120);
    EXPECT_TRUE (shows (*km.undoRedoFace, 191));
    away();
    w.release();
    pressOn (*km.undoButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 194); }));
    away();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 191); }));
    w.release();
    w.moveTo (*km.undoButton);
    Real_Window::pump (60);
    w.click(); // back to A: now only redo is possible
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.activeSlot == 0 && shows (*km.undoRedoFace, 189); }));
    pressOn (*km.redoButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 190); }));
    w.release();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.activeSlot == 1 && shows (*km.undoRedoFace, 191); }));
    // Both possible: held undo and held redo show the pictures for that pair.
    w.moveTo (*km.slotAButton);
    Real_Window::pump (60);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return b.activeSlot == 0; }));
    w.moveTo (*km.undoButton);
    Real_Window::pump (60);
    w.click();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 192); }));
    w.press();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 195); }));
    away();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 192); }));
    w.release();
    pressOn (*km.redoButton);
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 193); }));
    away();
    ASSERT_TRUE (Real_Window::pumpUntil ([&] { return shows (*km.undoRedoFace, 192); }));
    w.release();
}
