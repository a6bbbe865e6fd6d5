/*
 * Runs the save dialog: it builds the overlay on first use, opens and closes it with fades, turns
 * typed names into file names, writes presets and exports them to a chosen file. An opening goes
 * open, then Image_Load, getPatchName and Scan_Visible, then a fade-in; the 30 ms timer hides the
 * component once a fade-out ends and hands focus to the name field. Save, close and a click beside
 * the plate all fade out and set closedNotice, and the browser reads that flag. Export runs
 * through an async chooser, then exportChosen, sometimes an overwrite question, then exportTo,
 * with SafePointers guarding each async answer.
 */
#include "browser/SaveSection.h"

#include "browser/FileManager.h"
#include "browser/Overlay_Dialog.h"
#include "browser/Preset_File.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

namespace
{
// Neither property lets the button take keyboard focus, so clicking Save or Cancel leaves the
// focus where it was.
std::unique_ptr<juce::ImageButton> imageButton()
{
    auto b = std::make_unique<juce::ImageButton>();
    b->setWantsKeyboardFocus (false);
    b->setMouseClickGrabsKeyboardFocus (false);
    return b;
}

// Counts C0 controls, DEL and the C1 range, the line and paragraph separators, and U+FEFF as
// control characters.
bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

// Walks whole code points, not bytes, and keeps every other character in order: "A\tB" becomes
// "AB".
juce::String withoutControls (const juce::String& text)
{
    juce::String kept;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (!isControl (c))
            kept += juce::String::charToString (c);
    }
    return kept;
}

// The one message that both save and exportTo leave in lastRefusal when a name is refused.
const char* const refusedName = "This name cannot be used for a preset.";
} // namespace

// The children are only created here; Image_Load adds them and wires them up on its first call.
// Only the bank model gets a listener, so a change of bank selection is what rescans the folder
// list.
SaveSection::SaveSection (QM_Plugin_Template& p, Listener* l)
    : listener (l)
    , processor (p)
{
    nameEditor = std::make_unique<juce::TextEditor> ("Patch Name");
    nameEditor->setMultiLine (false);
    nameEditor->setInputRestrictions (maxNameLength);
    bankNameEditor = std::make_unique<juce::TextEditor> ("Add Bank");
    folderNameEditor = std::make_unique<juce::TextEditor> ("Add Folder");
    bankModel = std::make_unique<FileListBoxModel>();
    folderModel = std::make_unique<FileListBoxModel>();
    bankModel->listener = this;
    bankList = std::make_unique<juce::ListBox> ("banks", bankModel.get());
    folderList = std::make_unique<juce::ListBox> ("folders", folderModel.get());
    cancelButton = imageButton();
    saveButton = imageButton();
    plateImage = std::make_unique<juce::ImageComponent>();
    backdrop = std::make_unique<juce::Label>();
    // Keeps the overlay above its sibling components in the browser.
    setAlwaysOnTop (true);
}

SaveSection::~SaveSection()
{
    // Cancelling first stops any running fade from touching children while they are torn down.
    animator.cancelAllAnimations (false);
    // A hide during destruction would not reach visibilityChanged, so the processor's overlay flag
    // is cleared here.
    if (isVisible())
        processor.overlayPanelShown = false;
    // nameEditor is declared before editorLook and so outlives it; every editor must drop the look
    // before editorLook is destroyed.
    for (auto* editor : { nameEditor.get(), bankNameEditor.get(), folderNameEditor.get() })
        editor->setLookAndFeel (nullptr);
    bankModel->listener = nullptr;
    bankList->setModel (nullptr);
    folderList->setModel (nullptr);
}

juce::Array<juce::Component*> SaveSection::fadingChildren() const
{
    return { backdrop.get(), plateImage.get(), cancelButton.get(), saveButton.get(), nameEditor.get() };
}

// Example: "a/b:c?" becomes "a-b;c!", and "..cfg" becomes "__cfg".
juce::String SaveSection::cleanName (const juce::String& typed)
{
    // Characters the file systems reserve become look-alikes; a backslash is a separator somewhere.
    static const char* const swaps[][2] = { { "/", "-" }, { ":", ";" }, { "*", "#" }, { "?", "!" }, { "\"", "'" },
                                            { "<", "(" }, { ">", ")" }, { "|", "-" }, { "\\", "-" } };
    auto name = typed.replace (juce::String::charToString ((juce::juce_wchar) 0xA5), "%");
    for (const auto& swap : swaps)
        name = name.replace (swap[0], swap[1]);

    auto kept = withoutControls (name);
    // A name of only spaces or control characters gives an empty result, which fileForName takes
    // as a refusal.
    if (kept.trim().isEmpty())
        return {};

    // A leading dot would hide the file (and "." or ".." name folders); a leading tilde names the home folder.
    int lead = 0;
    // Each leading dot or tilde becomes one underscore, so the length stays the same: "~.x" gives
    // "__x".
    while (lead < kept.length() && (kept[lead] == '.' || kept[lead] == '~'))
        ++lead;
    if (lead > 0)
        kept = juce::String::repeatedString ("_", lead) + kept.substring (lead);

    // The character cap comes first, then the byte cap: 100 three-byte characters (300 bytes) are
    // cut to 66 (198 bytes).
    if (kept.length() > maxNameLength)
        kept = kept.substring (0, maxNameLength);
    while (kept.getNumBytesAsUTF8() > (size_t) maxNameBytes)
        kept = kept.dropLastCharacters (1);
    return kept;
}

juce::File SaveSection::fileForName (const juce::File& folder, const juce::String& typed, const juce::String& extension)
{
    const auto name = cleanName (typed);
    // An empty folder path is refused too, so a missing library folder never yields a path
    // relative to the working directory.
    if (name.isEmpty() || folder.getFullPathName().isEmpty())
        return {};
    // An empty extension makes a plain folder name, which is how banks and folders are created.
    const auto file = folder.getChildFile (extension.isEmpty() ? name : name + "." + extension);
    // Any name that getChildFile would resolve outside the folder is refused.
    if (file.getParentDirectory() != folder)
        return {};
    return file;
}

void SaveSection::Image_Load()
{
    if (!imagesLoaded)
    {
        Overlay_Dialog::addBackdropAndPlate (*this, *backdrop, *plateImage);
        rescanFolders();
        nameEditor->addListener (this);
        nameEditor->setLookAndFeel (&editorLook);
        nameEditor->setJustification (juce::Justification::centredLeft);
        // No top indent: the name sits in the middle of its field.
        nameEditor->setIndents (6, 0);
        addAndMakeVisible (*nameEditor);
        for (auto* editor : { bankNameEditor.get(), folderNameEditor.get() })
        {
            editor->addListener (this);
            editor->setLookAndFeel (&editorLook);
            editor->setFont (QM_Font::QM_MonoSpace().withPointHeight (12.0f));
        }
        bankNameEditor->setTextToShowWhenEmpty ("New Bank", QM_Color::Browser_Text_Off);
        folderNameEditor->setTextToShowWhenEmpty ("New Folder", QM_Color::Browser_Text_Off);
        for (auto* b : { cancelButton.get(), saveButton.get() })
        {
            b->addListener (this);
            addAndMakeVisible (*b);
        }

        // The library folders: the bank "Preset" with the factory and the user folder, the user folder selected.
        bankNameEditor->setText ("Preset", false);
        folderNameEditor->setText (FactoryPreset_FolderName, false);
        createNewBank();
        createNewFolder();
        folderNameEditor->setText ("UserPreset", false);
        createNewFolder();

        const auto plate = Picture_Cache::get (58);
        const auto saveNormal = Picture_Cache::get (56), saveOver = Picture_Cache::get (57);
        const auto cancelNormal = Picture_Cache::get (51), cancelOver = Picture_Cache::get (52);
        // The picture sizes, not fixed numbers, set the sizes of the plate and buttons in the
        // layout.
        plateSize = { plate.getWidth(), plate.getHeight() };
        saveButtonSize = { saveNormal.getWidth(), saveNormal.getHeight() };
        cancelButtonSize = { cancelNormal.getWidth(), cancelNormal.getHeight() };
        plateImage->setImage (plate, juce::RectanglePlacement::stretchToFit);
        Overlay_Dialog::setButtonImages (*saveButton, saveNormal, saveOver);
        Overlay_Dialog::setButtonImages (*cancelButton, cancelNormal, cancelOver);
        imagesLoaded = true;
    }

    // Everything is scaled from the plate's corner. At s = 1.5 the name field sits at corner +
    // (130.5, 66), truncated to int, is 375 × 36 and uses a 24-point font.
    const double s = processor.uiScaleCurrent.load();
    const auto corner = Overlay_Dialog::placePlate (*this, *plateImage, plateSize, s);
    const float x = corner.x, y = corner.y;
    nameEditor->setFont (QM_Font::QM_MonoSpace().withPointHeight ((float) (16.0 * s)));
    nameEditor->setBounds ((int) (x + 87.0 * s), (int) (y + 44.0 * s), (int) (250.0 * s), (int) (24.0 * s));
    Overlay_Dialog::placeButton (*cancelButton, corner, 41.0, 87.0, cancelButtonSize, s);
    Overlay_Dialog::placeButton (*saveButton, corner, 235.0, 87.0, saveButtonSize, s);
}

void SaveSection::resized()
{
    // The backdrop always covers the whole component, which dims the browser and catches clicks
    // beside the plate.
    backdrop->setBounds (getLocalBounds());
    // A relayout of the editor while the dialog shows keeps the plate where it belongs.
    if (imagesLoaded && isVisible())
        Image_Load();
}

void SaveSection::getPatchName (const juce::String& shownName)
{
    // "*Bass" suggests "Bass". removeCharacters drops every asterisk, so "*A*B" gives "AB".
    if (shownName == "Default" || shownName == "*Default")
        suggestedName = {};
    else if (shownName.startsWithChar ('*'))
        suggestedName = shownName.removeCharacters ("*");
    else
        suggestedName = shownName;
}

void SaveSection::Scan_Visible()
{
    // Row 0 is chosen only when nothing is selected, so an earlier choice survives a reopening.
    if (bankList->getNumSelectedRows() == 0)
        bankList->selectRow (0);
    if (folderList->getNumSelectedRows() == 0)
        folderList->selectRow (0);
    nameEditor->setText (suggestedName, true);
    // While the field is not yet showing, the timer's focusRequest grabs focus for it on a later
    // tick.
    if (nameEditor->isShowing())
        nameEditor->grabKeyboardFocus();
    rescanFolders();
}

void SaveSection::open (const juce::String& shownName)
{
    // The flag is set before the layout and the show, so the processor already sees the overlay
    // while the dialog builds.
    processor.overlayPanelShown = true;
    Image_Load();
    // The timer runs from the start, so a focus request raised by setVisible is served on the next
    // tick.
    startTimer (30);
    setVisible (true);
    getPatchName (shownName);
    Scan_Visible();
    opening = true;
    triggerAnimation();
}

void SaveSection::close()
{
    // Closing a hidden dialog does nothing, not even set closedNotice.
    if (!isVisible())
        return;
    opening = false;
    triggerAnimation();
    closedNotice = true;
}

void SaveSection::triggerAnimation()
{
    const bool still = QM_Plugin_Template::Def_Anime_Off.load();
    if (!opening)
    {
        // With animations off the dialog hides at once. Otherwise it only fades, and timerCallback
        // hides it when the backdrop has faded out.
        if (still)
        {
            if (isVisible())
            {
                setVisible (false);
                stopTimer();
            }
        }
        else
            for (auto* c : fadingChildren())
                Overlay_Dialog::fadeOut (animator, *c);
        // Setting the text drops the field's undo history too.
        nameEditor->setText ({}, false);
        return;
    }
    if (!still)
        for (auto* c : fadingChildren())
            Overlay_Dialog::fadeIn (animator, *c);
}

void SaveSection::timerCallback()
{
    // Polls the fade-out every tick and hides the component and stops the timer once the backdrop
    // is gone.
    if (Overlay_Dialog::fadedOut (*this, animator, *backdrop))
    {
        setVisible (false);
        stopTimer();
    }
    if (focusRequest)
    {
        if (nameEditor->isShowing())
            nameEditor->grabKeyboardFocus();
        focusRequest = false;
    }
}

void SaveSection::visibilityChanged()
{
    // Every way of hiding (the timer, the instant hide, the host) passes through here, so
    // closedNotice and the overlay flag never go stale.
    if (isVisible())
        focusRequest = true;
    else
    {
        closedNotice = true;
        processor.overlayPanelShown = false;
    }
}

void SaveSection::mouseUp (const juce::MouseEvent& e)
{
    // Only a click on the dimmed area beside the plate closes the dialog; clicks on the plate do
    // nothing.
    if (Overlay_Dialog::clickBesidePlate (e, *this, *backdrop, *plateImage))
        close();
}

void SaveSection::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Return saves only from the name field; Return in the bank and folder editors is ignored
    // here.
    if (&editor == nameEditor.get())
        save();
}

void SaveSection::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (isVisible())
        close();
}

void SaveSection::selectedFilesChanged (FileListBoxModel* model)
{
    // The folder list follows the bank: each new bank selection lists that bank's folders.
    if (model == bankModel.get())
        rescanFolders();
}

void SaveSection::buttonClicked (juce::Button* b)
{
    if (b == saveButton.get())
    {
        // An empty field ignores the Save click, as save itself would refuse it without a reason.
        if (nameEditor->getText().isNotEmpty())
            save();
    }
    else if (b == cancelButton.get())
        close();
}

bool SaveSection::save()
{
    // Cleared first, so a reason left by an earlier attempt never outlives a new one.
    lastRefusal.clear();
    // A selected folder row is required, but the file goes into LoadSave::userFolder().
    if (folderList->getNumSelectedRows() == 0)
    {
        lastRefusal = "There is no preset folder to save into.";
        return false;
    }
    const auto typed = nameEditor->getText();
    // An empty field refuses without setting lastRefusal.
    if (typed.isEmpty())
        return false;
    const auto folder = LoadSave::userFolder();
    const auto file = fileForName (folder, typed, PATCH_EXTENSION);
    if (file == juce::File())
    {
        lastRefusal = refusedName;
        return false;
    }
    // The preset is stored under the cleaned name, the same one that names the file.
    if (!Preset_File::write (file, processor, cleanName (typed)))
    {
        // The dialog and the typed name stay, so the user can try again or pick another name.
        lastRefusal = "The preset could not be written to " + folder.getFullPathName() + ".";
        return false;
    }
    // On success the flags are set, the dialog fades out and the listener learns the file before
    // closedNotice is set.
    savedFlag = true;
    opening = false;
    triggerAnimation();
    if (listener != nullptr)
        listener->fileSaved (file);
    closedNotice = true;
    return true;
}

juce::File SaveSection::exportFileFor (const juce::File& chosen)
{
    const auto suffix = "." + PATCH_EXTENSION;
    // Control characters are dropped from the name, as from a name typed for saving.
    const auto name = withoutControls (chosen.getFileName());
    // Traces: "Mix.txt" becomes "Mix.<ext>"; "Mix 1.5" becomes "Mix 1.5.<ext>"; "Mix" becomes
    // "Mix.<ext>"; "Bass.<EXT>" in any case stays. A chosen ".<ext>" leaves an empty stem and is
    // refused.
    const auto stem = name.endsWithIgnoreCase (suffix) ? name.dropLastCharacters (suffix.length()) : name;
    if (stem.trim().isEmpty())
        return {};
    // The chosen file is kept unless dropping control characters changed its name; otherwise a
    // sibling with the new name is used.
    const auto named = name == chosen.getFileName() ? chosen : chosen.getSiblingFile (name);
    if (name.endsWithIgnoreCase (suffix))
        return named;
    const auto extension = named.getFileExtension(); // with its dot, or empty
    // A lone dot or an all-digit suffix is part of the name, not an extension.
    const bool realExtension = extension.length() > 1 && !extension.substring (1).containsOnly ("0123456789");
    if (realExtension)
        return named.withFileExtension (PATCH_EXTENSION);
    return named.getSiblingFile (name + suffix);
}

juce::File SaveSection::exportTo (const juce::File& chosen, bool replaceConfirmed)
{
    lastRefusal.clear();
    // An empty or folder choice returns empty without setting lastRefusal.
    if (chosen.getFullPathName().isEmpty() || chosen.isDirectory())
        return {};
    const auto file = exportFileFor (chosen);
    if (file == juce::File())
    {
        lastRefusal = refusedName;
        return {};
    }
    if (file.isDirectory())
    {
        lastRefusal = "A folder named " + file.getFileName() + " is in the way.";
        return {};
    }
    // The chooser has already confirmed replacing the chosen file, so only a different existing
    // target needs replaceConfirmed.
    if (file != chosen && file.exists() && !replaceConfirmed)
    {
        lastRefusal = "A file named " + file.getFileName() + " already exists.";
        return {};
    }
    // A failed write returns empty and leaves lastRefusal cleared.
    if (!Preset_File::write (file, processor, file.getFileNameWithoutExtension()))
        return {};
    return file;
}

void SaveSection::exportChosen (const juce::File& chosen)
{
    const auto file = exportFileFor (chosen);
    // No question is needed when the target is the chosen file or no file exists under the new
    // name.
    if (file == chosen || !file.existsAsFile())
    {
        exportTo (chosen);
        return;
    }
    // The chooser asked about the name typed; the name written is another file that exists: ask as it would.
    juce::Component::SafePointer<SaveSection> safe (this);
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("File already exists")
                             .withMessage ("There's already a file called: " + file.getFullPathName()
                                           + "\n\nAre you sure you want to overwrite it?")
                             .withButton ("Overwrite")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    // Result 1 is the first button, Overwrite. The SafePointer drops the answer when the dialog
    // was deleted meanwhile.
    juce::AlertWindow::showAsync (options,
                                  [safe, chosen] (int result)
                                  {
                                      if (safe != nullptr && result == 1)
                                          safe->exportTo (chosen, true);
                                  });
}

void SaveSection::exportToFile()
{
    // The chooser is a member so it stays alive until its async callback has run; a new export
    // replaces it.
    exportChooser = std::make_unique<juce::FileChooser> ("Export Preset", juce::File(), "*." + PATCH_EXTENSION);
    juce::Component::SafePointer<SaveSection> safe (this);
    exportChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                    | juce::FileBrowserComponent::warnAboutOverwriting,
                                [safe] (const juce::FileChooser& chooser)
                                {
                                    if (safe == nullptr)
                                        return;
                                    const auto file = chooser.getResult();
                                    if (file != juce::File())
                                        safe->exportChosen (file);
                                });
}

void SaveSection::rescanFolders()
{
    // The folder list is rescanned only for a valid bank row; otherwise it keeps its earlier
    // contents.
    bankModel->rescanFiles ({ LoadSave::getBankDirectory() }, {}, false, {});
    bankList->updateContent();
    const int bankRow = bankList->getSelectedRow (0);
    if (juce::isPositiveAndBelow (bankRow, bankModel->files.size()))
    {
        folderModel->rescanFiles ({ bankModel->files[bankRow] }, {}, false, {});
        folderList->updateContent();
    }
}

void SaveSection::createNewBank()
{
    if (bankNameEditor->isEmpty())
        return;
    const auto bankDirectory = LoadSave::getBankDirectory();
    const auto bank = fileForName (bankDirectory, bankNameEditor->getText(), {});
    // An existing bank is not created again, only selected.
    if (bank != juce::File() && !bank.isDirectory())
        bank.createDirectory();
    bankNameEditor->clear();
    rescanFolders();
    // The row is looked up after the rescan so it includes the new directory; a refused name
    // leaves no bank selected.
    const int row = bank == juce::File() ? -1 : bankModel->indexOf (bank);
    if (row >= 0)
        bankList->selectRow (row);
    else
        bankList->deselectAllRows();
}

void SaveSection::createNewFolder()
{
    const int bankRow = bankList->getSelectedRow (0);
    // Without a selected bank the typed folder name stays in its field and nothing is created.
    if (folderNameEditor->isEmpty() || !juce::isPositiveAndBelow (bankRow, bankModel->files.size()))
        return;
    const auto bank = bankModel->files[bankRow];
    const auto folder = fileForName (bank, folderNameEditor->getText(), {});
    if (folder != juce::File() && !folder.isDirectory())
        folder.createDirectory();
    folderNameEditor->clear();
    rescanFolders();
    // As for banks: the new or existing folder is selected, a refused name deselects every row.
    const int row = folder == juce::File() ? -1 : folderModel->indexOf (folder);
    if (row >= 0)
        folderList->selectRow (row);
    else
        folderList->deselectAllRows();
}
