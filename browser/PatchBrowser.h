#pragma once

#include "browser/FileListBoxModel.h"
#include "widgets/QM_BrowserImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QM_Plugin_Template;

// The drop-down pane in which a preset is picked: one flat list (the factory folder, or the user folder together with
// the older user folder), a search box above it that filters by name, the pane's plate, its FACTORY / USER header and
// its Save / Delete / Import / Export strip (the browser owns the hot spots over them). Picking a row loads the preset.
// The pane closes when the pointer leaves its plate, on Escape in the search box, or when the browser hides it.
class PatchBrowser : public juce::Component,
                     public FileListBoxModel::Listener,
                     public juce::TextEditor::Listener,
                     public juce::Button::Listener
{
public:
    PatchBrowser (QM_Plugin_Template& processor, bool isUser);
    ~PatchBrowser() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override { }
    void paintOverChildren (juce::Graphics&) override;
    void resized() override { } // laid out by All_setTransform

    void selectedFilesChanged (FileListBoxModel* model) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    void init();
    void All_setTransform();
    void Lock_Open (bool open);
    void scanPatches();
    // Applies a preset file to the parameters; a refused file changes nothing (lastRefusal says why).
    bool loadFromFile (const juce::File& file, bool imported);
    juce::File getSelectedPatch() const;
    void jump_Patch (int step);
    void SearchBox_PatchMemo();
    // The folders this pane lists.
    juce::Array<juce::File> folders() const;

    QM_Plugin_Template& processor;
    std::map<std::string, juce::String> presetInfo;
    std::unique_ptr<juce::ImageComponent> background, headerImage;
    std::unique_ptr<juce::ListBox> presetList;
    std::unique_ptr<FileListBoxModel> presetModel;
    std::unique_ptr<juce::TextEditor> searchEditor;
    std::unique_ptr<juce::TextButton> searchButton;
    int rememberedRow = -1;
    bool loadOnSelect = true;
    bool presetLoaded = false;
    bool paneHidden = false;
    std::unique_ptr<juce::Label> lockCover;
    int userLibrary = 0;
    bool keepSelection = false;
    bool userPresetPicked = false;
    std::unique_ptr<juce::ImageComponent> actionStrip;
    int tallLayout = 1;
    int stripShiftY = 0;
    int listHeightDelta = 0;
    QM_BrowserImage images;
    const bool isUser;
    std::unique_ptr<juce::Label> listCover, headerCover;
    juce::String lastRefusal;
    // Called after a pick in the list has loaded its preset (the browser records the pick's slot state).
    std::function<void()> onPicked;

private:
    // Set while the arrows step through the list.
    bool jumping = false;
    int shownPlate = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBrowser)
};
