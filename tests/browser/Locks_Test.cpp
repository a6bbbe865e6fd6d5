// Preset-load locks: what a lock keeps when a preset loads, the lock column's plates and their flags, and where the
// flags live (the options file, never the host's state).
#include "browser/BrowserComponent.h"
#include "browser/Preset_File.h"
#include "editor/Options_File.h"
#include "processor/Constants.h"
#include "tests/browser/Browser_Fixture.h"
#include "tests/editor/Editor_Fixture.h"

namespace
{
class Locks_Test : public Browser_Fixture
{
protected:
    // A preset that moves every parameter to the other end of its range from where setAll put them.
    juce::File everythingPreset (float value, const juce::String& extraKeys = {})
    {
        juce::String settings;
        for (auto* p : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                settings << "\"" << withId->paramID << "\": " << juce::String (value, 1) << ",\n";
        const auto file = root.getChildFile ("everything." + PATCH_EXTENSION);
        file.replaceWithText ("{ \"Info\": \"Preset Nameeverything\", \"settings\": {\n" + settings + extraKeys
                              + "\"end\": 0 } }");
        return file;
    }
    void setAll (float v)
    {
        for (auto* p : processor->getParameters())
            if (dynamic_cast<juce::AudioProcessorParameterWithID*> (p) != nullptr)
                p->setValueNotifyingHost (v);
    }
    void clearLocks()
    {
        for (auto& lock : processor->presetLoadLocks)
            lock = false;
    }
    // Names of the parameters whose value differs from v.
    juce::StringArray changedFrom (float v) const
    {
        juce::StringArray changed;
        for (auto* p : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                if (std::abs (p->getValue() - v) > 1e-6f)
                    changed.add (withId->paramID);
        return changed;
    }
    juce::StringArray allIds() const
    {
        juce::StringArray ids;
        for (auto* p : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                ids.add (withId->paramID);
        return ids;
    }
};
} // namespace

TEST_F (Locks_Test, EachLockKeepsItsControlAndEverythingElseLoads)
{
    PatchBrowser pane (*processor, false);
    // Each lock against a preset that changes everything, also carrying the keys a file might try to slip past a
    // lock with ("no1" .. "no13").
    juce::String sneaky;
    for (int i = 1; i <= 13; ++i)
        sneaky << "\"no" << i << "\": 1.0,\n";
    const auto preset = everythingPreset (1.0f, sneaky);
    const juce::String guarded[]
        = { "Trim", "Preamp", "Threshold", "Comp Mix", "OverSampling", "Analog Flavor", "MasterGain" };
    const auto ids = allIds();
    for (int lock = 0; lock < 13; ++lock)
    {
        setAll (0.0f);
        clearLocks();
        processor->presetLoadLocks[(size_t) lock] = true;
        ASSERT_TRUE (pane.loadFromFile (preset, false));
        juce::StringArray expected (ids);
        if (lock < 7)
            expected.removeString (guarded[lock]);
        EXPECT_EQ (changedFrom (0.0f), expected) << "lock " << lock + 1;
    }
    // Turning the lock off again lets the preset through.
    clearLocks();
    setAll (0.0f);
    ASSERT_TRUE (pane.loadFromFile (preset, false));
    EXPECT_EQ (changedFrom (0.0f), ids);
    // All seven at once: only the unguarded controls move, and the file is unchanged by loading.
    const auto bytes = preset.loadFileAsString();
    setAll (0.0f);
    for (int i = 0; i < 7; ++i)
        processor->presetLoadLocks[(size_t) i] = true;
    ASSERT_TRUE (pane.loadFromFile (preset, false));
    juce::StringArray expected (ids);
    for (const auto& g : guarded)
        expected.removeString (g);
    EXPECT_EQ (changedFrom (0.0f), expected);
    EXPECT_EQ (preset.loadFileAsString(), bytes);
}

TEST_F (Locks_Test, PlatesToggleTheFlagsWhichTheOptionsFileKeeps)
{
    BrowserComponent browser (*processor);
    browser.setBounds (0, 0, 1456, 832);
    auto& locks = browser.locks();
    locks.setBounds (870, 153, 150, 350);
    locks.All_setTransform();
    // Rows at 61 + 28 (i - 1), each plate (w + 16) / 2 by (h + 2) / 2 at scale 1.
    const int widths[7] = { 78, 91, 111, 73, 101, 97, 87 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (locks.lockButtons[(size_t) i]->getBounds(), juce::Rectangle<int> (18, 61 + 28 * i, widths[i], 17));

    // Clicks on plates 2 and 5 (the inner toggles), then the column opener.
    for (int i : { 1, 4 })
        locks.lockButtons[(size_t) i]->button->triggerClick();
    pump (100);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (processor->presetLoadLocks[(size_t) i].load(), i == 1 || i == 4) << i;
    EXPECT_TRUE (locks.locksChanged);
    EXPECT_TRUE (locks.lockButtons[1]->button->getToggleState());
    EXPECT_TRUE (locks.lockButtons[1]->button->currentImage.isValid());
    browser.lockOpener->setAlpha (1.0f);
    browser.buttonClicked (browser.lockOpener->button.get());
    EXPECT_TRUE (processor->lockCheck.load());
    EXPECT_TRUE (browser.lockOpenerClicked);

    // Through the options file into the next session (another processor, as after a host restart).
    const auto text = Options_File::toText (*processor, "1.0", "0");
    for (auto key :
         { "\"No_Pre_Load\": true", "\"No_Ovs_Load\": true", "\"No_Tri_Load\": false", "\"Lock_Check\": true" })
        EXPECT_TRUE (text.contains (key)) << key;
    QM_Plugin_Template next;
    EXPECT_EQ (Options_File::applyText (next, text), Options_File::Read_Result::loaded);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (next.presetLoadLocks[(size_t) i].load(), i == 1 || i == 4) << i;
    EXPECT_TRUE (next.lockCheck.load());

    // A second click turns a lock off again.
    locks.lockButtons[4]->button->triggerClick();
    pump (100);
    EXPECT_FALSE (processor->presetLoadLocks[4].load());
    EXPECT_FALSE (locks.lockButtons[4]->button->getToggleState());
}

TEST_F (Locks_Test, LocksAreNotPartOfTheHostState)
{
    processor->presetLoadLocks[2] = true;
    processor->presetLoadLocks[6] = true;
    processor->lockCheck = true;
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    const auto text = xml->toString();
    for (auto key : { "No_The_Load", "No_Mas_Load", "Lock_Check", "lockCheck", "presetLoadLocks" })
        EXPECT_FALSE (text.contains (key)) << key;

    // Restoring a state in another instance leaves its locks alone, and so does a restore in this one.
    QM_Plugin_Template other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    for (auto& lock : other.presetLoadLocks)
        EXPECT_FALSE (lock.load());
    EXPECT_FALSE (other.lockCheck.load());
    juce::MemoryBlock otherState;
    other.getStateInformation (otherState);
    processor->setStateInformation (otherState.getData(), (int) otherState.getSize());
    EXPECT_TRUE (processor->presetLoadLocks[2].load());
    EXPECT_TRUE (processor->presetLoadLocks[6].load());
    EXPECT_TRUE (processor->lockCheck.load());
}

TEST_F (Locks_Test, OpeningThePanesWithALockEngagedShowsTheColumn)
{
    FileManager::Factory_Preset_Import();
    BrowserComponent browser (*processor);
    browser.setBounds (0, 0, 1456, 832);
    processor->presetLoadLocks[0] = true;
    processor->lockCheck = false;
    browser.buttonClicked (browser.browserButton.get());
    EXPECT_TRUE (processor->lockCheck.load());
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    browser.paint (g);
    EXPECT_EQ (browser.lockPanel->getParentComponent(), &browser);
    for (auto& b : browser.locks().lockButtons)
        EXPECT_EQ (b->getParentComponent(), browser.lockPanel.get());
    EXPECT_TRUE (browser.locks().lockButtons[0]->button->getToggleState());

    // Closing the column takes the plates away; closing the panes takes the column away.
    browser.lockOpener->setAlpha (1.0f);
    browser.buttonClicked (browser.lockOpener->button.get());
    EXPECT_FALSE (processor->lockCheck.load());
    EXPECT_EQ (browser.lockPanel->getParentComponent(), nullptr);
    EXPECT_EQ (browser.locks().lockButtons[0]->getParentComponent(), nullptr);
    browser.lockOpener->setAlpha (1.0f);
    browser.buttonClicked (browser.lockOpener->button.get());
    EXPECT_EQ (browser.lockPanel->getParentComponent(), &browser);
    browser.buttonClicked (browser.browserButton.get());
    browser.paint (g);
    EXPECT_EQ (browser.lockPanel->getParentComponent(), nullptr);
}

namespace
{
using Locks_Editor_Test = Editor_Fixture;
}

TEST_F (Locks_Editor_Test, ALockClickMarksTheOptionsFileForWriting)
{
    auto editor = editorAt (1.0f);
    auto& browser = *editor->browser;
    processor->lockCheck = true;
    browser.buttonClicked (browser.browserButton.get()); // the panes open with the lock column
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    browser.paint (g);
    auto& locks = browser.locks();
    ASSERT_TRUE (locks.lockButtons[2]->isVisible() && locks.getParentComponent() == &browser);
    editor->optionRequests.locksChanged = false;
    locks.buttonClicked (locks.lockButtons[2]->button.get());
    EXPECT_TRUE (processor->presetLoadLocks[2].load());
    browser.paint (g); // the browser's repaint hands the change to the editor
    EXPECT_TRUE (editor->optionRequests.locksChanged);
    editor->optionsDirty = false;
    editor->Option_func();
    EXPECT_FALSE (editor->optionRequests.locksChanged);
    EXPECT_TRUE (editor->optionsDirty);
}
