#pragma once

#include "browser/BrowserComponent.h"
#include "browser/Preset_File.h"
#include "processor/Constants.h"
#include "tests/browser/Browser_Fixture.h"

// A browser with the factory bank installed and a few user presets, its dialogs laid over it as the editor lays them.
class Save_Delete_Fixture : public Browser_Fixture
{
protected:
    void SetUp() override
    {
        Browser_Fixture::SetUp();
        FileManager::Factory_Preset_Import();
        LoadSave::userFolder().createDirectory();
        for (auto name : { "Bass Warm", "Lead Vox", "Snare Crack" })
            writeUserPreset (name);
        browser = std::make_unique<BrowserComponent> (*processor);
        browser->setBounds (0, 0, 1456, 832);
        browser->setVisible (true);
        for (auto* dialog : { browser->saveSection.get(), browser->deleteSection.get() })
            dialog->setBounds (browser->getLocalBounds());
        repaint();
    }
    void TearDown() override
    {
        browser.reset();
        Browser_Fixture::TearDown();
    }

    juce::File writeUserPreset (const juce::String& name)
    {
        const auto file = LoadSave::userFolder().getChildFile (name + "." + PATCH_EXTENSION);
        Preset_File::write (file, *processor, name);
        return file;
    }

    // One repaint of the browser after the parameter tree caught up: the per-repaint reconciliation.
    void repaint (int ms = 50)
    {
        pump (ms);
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        browser->paint (g);
    }

    // Opens slot A's user pane with the given row picked (the preset loads, as a click would).
    void pickUserRow (int row)
    {
        browser->buttonClicked (browser->browserButton.get());
        browser->buttonClicked (browser->userTabButton.get());
        auto& pane = browser->userPane (0);
        pane.loadOnSelect = true;
        pane.presetList->selectRow (row);
        repaint();
        repaint(); // the name display follows at the repaint after the one that saw the pick
    }

    juce::StringArray userFileNames() const
    {
        juce::StringArray names;
        for (const auto& f : LoadSave::userFolder().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (true);
        return names;
    }

    std::unique_ptr<BrowserComponent> browser;
};
