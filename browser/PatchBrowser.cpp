/*
 * Drives the preset pane. The constructor creates the children, init wires listeners and adds
 * them, All_setTransform lays them out at fixed design coordinates, and Lock_Open swaps the plate
 * picture. scanPatches refills the list from folders(), filtered by the search text, and keeps the
 * selection without loading it. selectedFilesChanged loads a newly selected preset under the
 * processor's state lock, with loadOnSelect and jumping deciding whether a load happens and
 * whether it opens its own undo step. The search editor and an invisible button over it trade
 * places during painting, and rememberedRow restores the selection when a search ends.
 */
#include "browser/PatchBrowser.h"

#include "browser/FileManager.h"
#include "browser/Preset_File.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "processor/Undo_Step.h"
#include "widgets/Picture_Cache.h"

namespace
{
// Covers are invisible hit areas: mouseEnter keeps the pane open while the pointer is over one of
// them.
std::unique_ptr<juce::Label> cover()
{
    auto l = std::make_unique<juce::Label>();
    l->setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
    l->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    l->setEditable (false);
    return l;
}
} // namespace

PatchBrowser::PatchBrowser (QM_Plugin_Template& p, bool user)
    : processor (p)
    , isUser (user)
{
    background = std::make_unique<juce::ImageComponent>();
    headerImage = std::make_unique<juce::ImageComponent>();
    presetModel = std::make_unique<FileListBoxModel>();
    // A raw back-pointer, cleared in the destructor.
    presetModel->listener = this;
    presetList = std::make_unique<juce::ListBox> ("patches", presetModel.get());
    presetList->setMultipleSelectionEnabled (false);
    searchEditor = std::make_unique<juce::TextEditor> ("Search");
    searchEditor->setTextToShowWhenEmpty ("Search", QM_Color::Browser_Text_Off.withAlpha (0.6f));
    searchButton = std::make_unique<juce::TextButton>();
    lockCover = cover();
    actionStrip = std::make_unique<juce::ImageComponent>();
    listCover = cover();
    headerCover = cover();
    // folders() reads userLibrary, not isUser.
    userLibrary = isUser ? 1 : 0;
    // Chooses the closed plate and records shownPlate before init adds the background.
    Lock_Open (false);
}

PatchBrowser::~PatchBrowser()
{
    // presetModel is declared after presetList, so it is destroyed first; detaching the model
    // stops the list from calling into it afterwards.
    presetModel->listener = nullptr;
    presetList->setModel (nullptr);
}

void PatchBrowser::init()
{
    // init may run again, so children are added only once and listeners are removed before being
    // added to avoid a second registration.
    if (background->getParentComponent() != this)
        addAndMakeVisible (*background);
    presetList->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    searchEditor->removeListener (this);
    searchEditor->addListener (this);
    searchEditor->setFont (QM_Font::QM_MonoSpace().withPointHeight (12.0f));
    // The button is fully transparent; All_setTransform lays it exactly over the editor so it
    // catches clicks on the magnifier drawn there.
    searchButton->setAlpha (0.0f);
    searchButton->setWantsKeyboardFocus (false);
    searchButton->removeListener (this);
    searchButton->addListener (this);
    scanPatches();
    // A user pane that has already had a pick keeps the picked strip.
    actionStrip->setImage (userPresetPicked ? images.image3 : images.image2, juce::RectanglePlacement::stretchToFit);
    headerImage->setImage (isUser ? images.image1 : images.image0, juce::RectanglePlacement::stretchToFit);
    for (auto* c : { (juce::Component*) actionStrip.get(), (juce::Component*) headerImage.get() })
        c->setInterceptsMouseClicks (false, false);
    for (auto* c : { (juce::Component*) listCover.get(), (juce::Component*) headerCover.get(),
                     (juce::Component*) lockCover.get(), (juce::Component*) presetList.get(),
                     (juce::Component*) searchEditor.get(), (juce::Component*) searchButton.get(),
                     (juce::Component*) actionStrip.get(), (juce::Component*) headerImage.get() })
        if (c->getParentComponent() != this)
            addAndMakeVisible (*c);
    searchEditor->setVisible (true);
    searchButton->setVisible (false);
}

void PatchBrowser::All_setTransform()
{
    const bool tall = tallLayout == 1;
    listCover->setBounds (560, 1, 325, tall ? 450 : 388);
    headerCover->setBounds (539, -47, 360, 55);
    // While the open plate (36 or 40) is shown, the wide cover set by Lock_Open is left in place.
    if (shownPlate != 36 && shownPlate != 40)
        lockCover->setBounds (870, 1, 10, 10);
    const int rowHeight = tall ? 21 : 20;
    presetList->setRowHeight (rowHeight);
    presetList->getVerticalScrollBar().setSingleStepSize (1.0 / 16.0);
    presetList->updateContent();
    searchEditor->setBounds (595, 31, 257, 20);
    const int searchHeight = searchEditor->getHeight();
    // The list sits 2 px below the editor: with a 20 px editor, y = 31 + 20 + 2 = 53 and the tall
    // height is 377 - 20 = 357.
    presetList->setBounds (586, 31 + searchHeight + 2, 281,
                           tall ? 377 - searchHeight : 391 + listHeightDelta - searchHeight);
    actionStrip->setBounds (581, 416 + stripShiftY, images.image2.getWidth() / 2, images.image2.getHeight() / 2);
    if (images.image0.isValid())
        headerImage->setBounds (presetList->getX() + 40, 5, (int) (images.image0.getWidth() * 0.5 + 3),
                                (int) (images.image0.getHeight() * 0.5 + 3));
    else
        headerImage->setBounds (presetList->getX() + 40, 5, 3, 3);
    searchButton->setBounds (searchEditor->getBounds());
}

void PatchBrowser::Lock_Open (bool open)
{
    const bool tall = tallLayout == 1;
    // Open picks 36 (tall) or 40, closed picks 35 (tall) or 39.
    const int plate = open ? (tall ? 36 : 40) : (tall ? 35 : 39);
    const auto image = Picture_Cache::get (plate);
    // The picture is replaced only when the plate changes; the bounds are reset every time.
    if (plate != shownPlate)
    {
        background->setImage (image, juce::RectanglePlacement::stretchToFit);
        shownPlate = plate;
    }
    background->setBounds (551, -8, image.getWidth() / 2, image.getHeight() / 2);
    // Open widens the cover to 170 x 450 px beside the list, so the pointer can cross that area
    // without closing the pane.
    lockCover->setBounds (open ? juce::Rectangle<int> (870, 1, 170, 450) : juce::Rectangle<int> (870, 1, 10, 10));
}

juce::Array<juce::File> PatchBrowser::folders() const
{
    // The user pane lists the older folder first, then the current one.
    if (userLibrary != 0)
        return { LoadSave::oldUserFolder(), LoadSave::userFolder() };
    return { LoadSave::factoryFolder() };
}

void PatchBrowser::scanPatches()
{
    // The selection is captured before the list is refilled and restored after it.
    const auto remembered = getSelectedFolders (presetList.get(), presetModel.get());
    const bool wasLoading = loadOnSelect;
    // Re-selecting the same file after a rescan is no pick: nothing loads.
    loadOnSelect = false;
    presetList->deselectAllRows();
    presetModel->rescanFiles (folders(), searchEditor->getText(), true, PATCH_EXTENSION);
    presetList->updateContent();
    setSelectedRows (presetList.get(), presetModel.get(), remembered);
    // The previous flag is restored rather than set to true, so a caller that had loading off
    // keeps it off.
    loadOnSelect = wasLoading;
}

bool PatchBrowser::loadFromFile (const juce::File& file, bool imported)
{
    const auto result = Preset_File::read (file);
    if (!result.ok)
    {
        lastRefusal = result.refusal;
        return false;
    }
    lastRefusal.clear();
    // Parameters held by engaged preset-load locks are not changed.
    Preset_File::apply (processor, result.settings, processor.presetLoadLocks);
    presetInfo["patch_name"] = file.getFileNameWithoutExtension();
    presetInfo["folder_name"] = file.getParentDirectory().getFileName();
    // false for loads from the list; the flag records the caller's imported argument.
    presetLoaded = imported;
    return true;
}

juce::File PatchBrowser::getSelectedPatch() const
{
    const int row = presetList->getSelectedRow (0);
    // No selection or a stale row gives a default File.
    return juce::isPositiveAndBelow (row, presetModel->files.size()) ? presetModel->files[row] : juce::File();
}

void PatchBrowser::jump_Patch (int step)
{
    const int n = presetModel->getNumRows();
    if (n <= 0)
        return;
    const int selected = presetList->getSelectedRow (0);
    // Wraps both ways: with n = 5, row 4 stepping +1 gives (5 + 1 + 4) % 5 = 0, and row 0 stepping
    // -1 gives 4; the outer + n keeps the result non-negative for larger negative steps. With no
    // selection the first row is taken.
    const int row = selected >= 0 ? ((n + step + selected) % n + n) % n : 0;
    // jumping is true only while selectRow runs, so a load it triggers counts as an arrow step
    // rather than a pick.
    const juce::ScopedValueSetter<bool> stepping (jumping, true);
    presetList->selectRow (row, false, true);
}

void PatchBrowser::SearchBox_PatchMemo()
{
    const int last = presetList->getLastRowSelected();
    // A row that is actually selected and differs from the remembered one replaces it.
    if (last >= 0 && presetList->isRowSelected (last) && last != rememberedRow)
        rememberedRow = last;
    // Re-selects the remembered row, deselecting any others, or clears the list when none is
    // remembered.
    if (rememberedRow >= 0)
        presetList->selectRow (rememberedRow, false, true);
    else
        presetList->deselectAllRows();
}

void PatchBrowser::selectedFilesChanged (FileListBoxModel* model)
{
    // Ignores other models and the empty selection that rescans and searches produce.
    if (model != presetModel.get() || presetList->getNumSelectedRows() == 0)
        return;
    // Once any row is picked, the user pane shows the picked strip; nothing here switches it back.
    if (isUser)
    {
        actionStrip->setImage (images.image3, juce::RectanglePlacement::stretchToFit);
        userPresetPicked = true;
    }
    // With loading off, only the strip changes.
    if (!loadOnSelect)
        return;
    // A pick in the list is an undo step of its own; a load by the arrows belongs to the arrow's step.
    const bool pick = !jumping;
    // The pick's step, the preset's parameters and the slot it names change under one hold of the state lock.
    const juce::ScopedLock treeLock (processor.stateLock);
    if (pick)
        Undo_Step::begin (processor);
    // onPicked still runs when the file is refused and nothing was applied.
    loadFromFile (getSelectedPatch(), false);
    if (pick && onPicked)
        onPicked();
}

void PatchBrowser::textEditorTextChanged (juce::TextEditor&)
{
    // Every edit of the search text refills the list.
    scanPatches();
}

void PatchBrowser::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    if (isVisible())
        setVisible (false);
}

void PatchBrowser::buttonClicked (juce::Button* b)
{
    // Only the invisible search button is handled.
    if (b != searchButton.get())
        return;
    searchEditor->setVisible (true);
    searchButton->setVisible (false);
    if (searchEditor->isShowing())
        searchEditor->grabKeyboardFocus();
    // Clearing the selection stops paintOverChildren from swapping the button back while the
    // search is open.
    rememberedRow = presetList->getSelectedRow (0);
    presetList->deselectAllRows();
}

void PatchBrowser::mouseEnter (const juce::MouseEvent& e)
{
    // Only entries into the pane itself count, not into its children.
    if (e.eventComponent != this)
        return;
    for (auto* c : { listCover.get(), headerCover.get(), lockCover.get() })
        if (c->isMouseOver())
            return;
    // Clearing with notification also refills the list through textEditorTextChanged.
    searchEditor->setText ({}, true);
    setVisible (false);
    if (!keepSelection)
    {
        // Back to the row picked before the search, without loading it again.
        loadOnSelect = false;
        SearchBox_PatchMemo();
    }
    // keepSelection holds for one closing only.
    keepSelection = false;
}

void PatchBrowser::visibilityChanged()
{
    // The search is cleared both on showing and on hiding.
    searchEditor->setText ({}, true);
    if (isVisible())
    {
        if (searchEditor->isShowing())
            searchEditor->grabKeyboardFocus();
        presetList->updateContent();
    }
    else
        paneHidden = true;
}

void PatchBrowser::paintOverChildren (juce::Graphics& g)
{
    // The swap happens only with a row selected and no search text.
    if (presetList->getNumSelectedRows() == 0 || searchEditor->getText().isNotEmpty())
        return;
    searchEditor->setVisible (false);
    searchButton->setVisible (true);
    const auto& magnifier = images.image4;
    if (magnifier.isValid())
        g.drawImage (magnifier,
                     juce::Rectangle<float> ((float) searchEditor->getX(), (float) searchEditor->getY() + 5.0f,
                                             (float) (int) (magnifier.getWidth() * 0.5 + 1),
                                             (float) (int) (magnifier.getHeight() * 0.5 + 1)));
    const int last = presetList->getLastRowSelected();
    // Clears a selection whose last-selected row is no longer actually selected.
    if (!(last >= 0 && presetList->isRowSelected (last)))
        presetList->deselectAllRows();
}
