#pragma once

#include "browser/FileListBoxModel.h"
#include "browser/QM_Browser_L_F.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QM_Plugin_Template;

// The save dialog: an overlay over the whole browser that dims it, with a plate carrying the title, a one-line name
// field and the Cancel and Save buttons. Save writes the current settings as a user preset under the typed name
// (made safe first) and tells the browser. A save that fails leaves the dialog and the typed name as they are.
// The same object exports the current settings to a file the user chooses.
class SaveSection : public juce::Component,
                    public juce::TextEditor::Listener,
                    public FileListBoxModel::Listener,
                    public juce::Button::Listener,
                    public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void fileSaved (juce::File file) = 0;
    };

    SaveSection (QM_Plugin_Template& processor, Listener* listener);
    ~SaveSection() override;

    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override { }
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void selectedFilesChanged (FileListBoxModel* model) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override { }
    void timerCallback() override;

    // First call: builds the children, makes sure the library folders exist and loads the pictures. Every call: lays
    // the dialog out at the current scale.
    void Image_Load();
    // The name suggested at opening: the shown preset's name without its edited mark; nothing for "Default".
    void getPatchName (const juce::String& shownName);
    // Prepares an opening: folder rows selected, the suggested name in the field, the field focused.
    void Scan_Visible();
    // Shows (opening true) or hides (opening false), fading unless the animations are off.
    void triggerAnimation();
    // The whole opening as the browser performs it.
    void open (const juce::String& shownName);
    // Closes without saving.
    void close();

    // Writes the current settings under the typed name into the user folder. True when a file was written; on any
    // refusal or failure nothing else changes (the reason is in lastRefusal).
    bool save();
    // Asks for a file (asynchronously) and exports the current settings to it.
    void exportToFile();
    // Exports the current settings to the chosen file; the file written is returned (empty when nothing was). The
    // chooser asked about replacing the chosen file only: when the extension makes it another file that exists, it is
    // replaced only when replaceConfirmed (the user said so), otherwise nothing is written (see lastRefusal).
    juce::File exportTo (const juce::File& chosen, bool replaceConfirmed = false);
    // The file an export to the chosen one writes: control characters dropped from the name, the preset extension
    // kept, a real extension (".txt") replaced, and a name ending in a number ("Mix 1.5") keeps that number. Empty
    // when no name is left.
    static juce::File exportFileFor (const juce::File& chosen);
    // The chooser's answer: exports, first asking before another existing file than the chosen one is replaced.
    void exportChosen (const juce::File& chosen);

    void rescanFolders();
    void createNewBank();
    void createNewFolder();

    // A typed name made safe for a file name: the characters file systems reserve are swapped for look-alikes, path
    // separators and control characters neutralised, a leading dot or tilde made harmless, the length capped, and
    // other letters (any script) kept. Empty when nothing usable is left.
    static juce::String cleanName (const juce::String& typed);
    // The file a typed name becomes inside the folder: the cleaned name plus "." and the extension (appended, never
    // replacing a part of the name), or an empty file when the name is refused or would leave the folder.
    static juce::File fileForName (const juce::File& folder, const juce::String& typed, const juce::String& extension);

    static constexpr int maxNameLength = 100;
    static constexpr int maxNameBytes = 200;

    bool imagesLoaded = false;
    bool opening = false;
    std::unique_ptr<juce::TextEditor> nameEditor;
    // Set when a save wrote its file; the browser reads and clears it.
    bool savedFlag = false;
    bool focusRequest = false;
    // Set whenever the dialog closes; the browser reads and clears it.
    bool closedNotice = false;
    juce::String suggestedName;
    QM_Browser_Editor_Color editorLook;
    std::unique_ptr<juce::TextEditor> bankNameEditor, folderNameEditor;
    std::unique_ptr<juce::ListBox> bankList, folderList;
    std::unique_ptr<FileListBoxModel> bankModel, folderModel;
    std::unique_ptr<juce::ImageButton> cancelButton, saveButton;
    Listener* listener = nullptr;
    std::unique_ptr<juce::ImageComponent> plateImage;
    std::unique_ptr<juce::Label> backdrop;
    juce::ComponentAnimator animator;
    juce::Point<int> plateSize { 30, 100 }, saveButtonSize { 30, 100 }, cancelButtonSize { 30, 100 };
    juce::String lastRefusal;

    // The five children that fade, bottom to top.
    juce::Array<juce::Component*> fadingChildren() const;

private:
    QM_Plugin_Template& processor;
    std::unique_ptr<juce::FileChooser> exportChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveSection)
};
