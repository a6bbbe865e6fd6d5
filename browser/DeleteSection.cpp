/*
 * Confirms and performs deletion of one user preset. prepare checks the picked file, stores it as
 * the target, lays the dialog out, starts a 30 ms timer and shows the component. Image_Load builds
 * the children and loads the pictures once, then re-lays them at the current scale on every call.
 * Delete re-checks, deletes and tells the listeners; Delete, Cancel and a click beside the plate
 * all call close. close fades the children out, or hides at once when animations are off, and the
 * timer hides the dialog when the fade is done. Every hide raises closedNotice and clears the
 * processor's overlay flag.
 */
#include "browser/DeleteSection.h"

#include "browser/FileManager.h"
#include "browser/Overlay_Dialog.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

DeleteSection::DeleteSection (QM_Plugin_Template& p)
    : processor (p)
{
    // The children are created here but only added and wired up by the first Image_Load.
    cancelButton = std::make_unique<juce::ImageButton>();
    deleteButton = std::make_unique<juce::ImageButton>();
    nameLabel = std::make_unique<juce::Label> ("Patch Name", juce::String());
    plateImage = std::make_unique<juce::ImageComponent>();
    plateImage->setImagePlacement (juce::RectanglePlacement::centred);
    backdrop = std::make_unique<juce::Label>();
    setAlwaysOnTop (true);
}

DeleteSection::~DeleteSection()
{
    // A dialog destroyed while showing clears the processor's overlay flag itself, as hiding
    // would.
    animator.cancelAllAnimations (false);
    if (isVisible())
        processor.overlayPanelShown = false;
}

juce::Array<juce::Component*> DeleteSection::fadingChildren() const
{
    return { backdrop.get(), plateImage.get(), cancelButton.get(), deleteButton.get(), nameLabel.get() };
}

bool DeleteSection::isUserPreset (const juce::File& file)
{
    // An empty path or a missing file is never a user preset.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return false;
    if (!file.getFileName().endsWithIgnoreCase ("." + PATCH_EXTENSION))
        return false;
    const auto parent = file.getParentDirectory();
    // Only a file directly in one of the two folders qualifies: one in a sub-folder of the user
    // folder is refused.
    return parent == LoadSave::userFolder() || parent == LoadSave::oldUserFolder();
}

void DeleteSection::Image_Load()
{
    if (!imagesLoaded)
    {
        Overlay_Dialog::addBackdropAndPlate (*this, *backdrop, *plateImage);
        nameLabel->setColour (juce::Label::textColourId, QM_Color::Browser_Text_On);
        nameLabel->setJustificationType (juce::Justification::centred);
        nameLabel->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*nameLabel);
        for (auto* b : { cancelButton.get(), deleteButton.get() })
        {
            b->addListener (this);
            b->setWantsKeyboardFocus (false);
            b->setMouseClickGrabsKeyboardFocus (false);
            addAndMakeVisible (*b);
        }
        const auto plate = Picture_Cache::get (55);
        const auto deleteNormal = Picture_Cache::get (53), deleteOver = Picture_Cache::get (54);
        const auto cancelNormal = Picture_Cache::get (51), cancelOver = Picture_Cache::get (52);
        // The sizes are taken once from the pictures, replacing the 30×100 defaults, and every
        // later layout reuses them.
        plateSize = { plate.getWidth(), plate.getHeight() };
        cancelButtonSize = { cancelNormal.getWidth(), cancelNormal.getHeight() };
        deleteButtonSize = { deleteNormal.getWidth(), deleteNormal.getHeight() };
        plateImage->setImage (plate, juce::RectanglePlacement::stretchToFit);
        Overlay_Dialog::setButtonImages (*cancelButton, cancelNormal, cancelOver);
        Overlay_Dialog::setButtonImages (*deleteButton, deleteNormal, deleteOver);
        imagesLoaded = true;
    }

    const double s = processor.uiScaleCurrent.load();
    const auto corner = Overlay_Dialog::placePlate (*this, *plateImage, plateSize, s);
    const float x = corner.x, y = corner.y;
    const auto font = QM_Font::QM_MonoSpace().withPointHeight ((float) (16.0 * s));
    // The font is set again only after the scale changes, so a plain relayout does not repaint the
    // label.
    if (nameLabel->getFont() != font)
    {
        nameLabel->setFont (font);
        nameLabel->repaint();
    }
    // Offsets are relative to the plate's corner and scaled: at scale 2 the label sits 172, 88
    // from it and is 500×48.
    nameLabel->setBounds ((int) (x + 86.0 * s), (int) (y + 44.0 * s), (int) (250.0 * s), (int) (24.0 * s));
    Overlay_Dialog::placeButton (*cancelButton, corner, 41.0, 87.0, cancelButtonSize, s);
    Overlay_Dialog::placeButton (*deleteButton, corner, 235.0, 87.0, deleteButtonSize, s);
}

void DeleteSection::resized()
{
    backdrop->setBounds (getLocalBounds());
    // Before the first build, or while hidden, only the backdrop follows the size; prepare lays
    // out the rest.
    if (imagesLoaded && isVisible())
        Image_Load();
}

void DeleteSection::paint (juce::Graphics&)
{
    // The label follows targetFile on every paint, so it shows nothing once a delete clears the
    // target.
    nameLabel->setText (targetFile.getFileNameWithoutExtension(), juce::dontSendNotification);
}

bool DeleteSection::prepare (const juce::File& picked)
{
    // A refused file leaves the target and visibility as they were.
    if (!isUserPreset (picked))
        return false;
    targetFile = picked;
    nameLabel->setText (targetFile.getFileNameWithoutExtension(), juce::dontSendNotification);
    Image_Load();
    startTimer (30);
    setVisible (true);
    return true;
}

void DeleteSection::close()
{
    // A dialog that is already hidden raises no closedNotice.
    if (!isVisible())
        return;
    opening = false;
    triggerAnimation();
    // The notice is raised at once, even while the fade is still running.
    closedNotice = true;
}

void DeleteSection::buttonClicked (juce::Button* b)
{
    if (b == deleteButton.get())
    {
        // A copy is kept so the listeners still receive the file after the target is cleared.
        const auto target = targetFile;
        // Checked again at the click: the file may have gone, or never have been a user preset.
        if (isUserPreset (target))
            target.deleteFile();
        targetFile = juce::File();
        // Listeners are told whether or not the file was actually removed.
        for (auto* l : listeners)
            l->fileDeleted (target);
    }
    if (b == deleteButton.get() || b == cancelButton.get())
        close();
}

void DeleteSection::mouseUp (const juce::MouseEvent& e)
{
    if (Overlay_Dialog::clickBesidePlate (e, *this, *backdrop, *plateImage))
        close();
}

void DeleteSection::triggerAnimation()
{
    // With animations off, closing hides the dialog at once and opening does nothing more, since
    // prepare already showed it.
    if (QM_Plugin_Template::Def_Anime_Off.load())
    {
        if (!opening && isVisible())
        {
            setVisible (false);
            stopTimer();
        }
        return;
    }
    for (auto* c : fadingChildren())
    {
        if (opening)
            Overlay_Dialog::fadeIn (animator, *c);
        else
            Overlay_Dialog::fadeOut (animator, *c);
    }
}

void DeleteSection::timerCallback()
{
    // Checked every 30 ms; the backdrop's fade decides when the whole dialog is hidden.
    if (Overlay_Dialog::fadedOut (*this, animator, *backdrop))
    {
        setVisible (false);
        stopTimer();
    }
}

void DeleteSection::visibilityChanged()
{
    // Any way of hiding, whether the timer, animations off or a parent, raises closedNotice and
    // frees the processor's overlay flag.
    if (!isVisible())
    {
        closedNotice = true;
        processor.overlayPanelShown = false;
    }
}
