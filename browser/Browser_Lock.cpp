/*
 * Shows and toggles the seven preset-load locks kept in the processor's presetLoadLocks flags. The
 * constructor builds the buttons without a listener. All_setTransform registers this component on
 * each button, redraws each plate from its flag, and lays the buttons out in a column scaled by
 * uiScaleCurrent. A click flips the matching flag, redraws that plate and raises locksChanged.
 */
#include "browser/Browser_Lock.h"

#include "processor/PluginProcessor.h"

Browser_Lock::Browser_Lock (QM_Plugin_Template& p)
    : processor (p)
{
    for (auto& b : lockButtons)
    {
        b = std::make_unique<On_Off_Push_Image_Button> (1);
        // Clicking a plate never takes keyboard focus away from other controls.
        b->button->setWantsKeyboardFocus (false);
        b->button->setMouseClickGrabsKeyboardFocus (false);
    }
}

Browser_Lock::~Browser_Lock()
{
    for (auto& b : lockButtons)
        b->button->removeListener (this);
}

const juce::Image& Browser_Lock::onPlate (int i) const
{
    // On-plates are the odd pictures, image7 plus two per index: index 2 gives image11. The index
    // must be 0 to 6; nothing checks it.
    const juce::Image* on[numToggles]
        = { &lockImages.image7,  &lockImages.image9,  &lockImages.image11, &lockImages.image13,
            &lockImages.image15, &lockImages.image17, &lockImages.image19 };
    return *on[i];
}

const juce::Image& Browser_Lock::offPlate (int i) const
{
    // Each off-plate is the picture just after its on-plate: index 2 gives image12.
    const juce::Image* off[numToggles]
        = { &lockImages.image8,  &lockImages.image10, &lockImages.image12, &lockImages.image14,
            &lockImages.image16, &lockImages.image18, &lockImages.image20 };
    return *off[i];
}

void Browser_Lock::showPlate (int i)
{
    // The image comes from the processor's flag, not the button's own toggle, so a plate cannot
    // drift from the lock.
    const bool on = processor.presetLoadLocks[(size_t) i].load();
    auto& inner = *lockButtons[(size_t) i]->button;
    inner.setImage (on ? onPlate (i) : offPlate (i), 1, false, true);
    // The toggle follows the flag, so a screen reader and a test read the same state the plate shows.
    inner.setToggleState (on, juce::dontSendNotification);
    inner.repaint();
}

void Browser_Lock::buttonClicked (juce::Button* b)
{
    for (int i = 0; i < numToggles; ++i)
    {
        // Only the button whose inner button was clicked changes its lock.
        if (b != lockButtons[(size_t) i]->button.get())
            continue;
        auto& lock = processor.presetLoadLocks[(size_t) i];
        lock = !lock.load();
        showPlate (i);
        locksChanged = true;
    }
}

void Browser_Lock::All_setTransform()
{
    const float s = processor.uiScaleCurrent.load();
    for (int i = 0; i < numToggles; ++i)
    {
        showPlate (i);
        auto& inner = *lockButtons[(size_t) i]->button;
        // Removing before adding keeps a single registration however often layout runs.
        inner.removeListener (this);
        inner.addListener (this);
        const auto& plate = offPlate (i);
        // Size is half the plate plus padding, scaled: a 100×40 plate at scale 1.5 gives
        // (116×0.5×1.5, 42×0.5×1.5) = 87×31. Invalid pictures fall back to 8s×s.
        const float w = plate.isValid() ? ((float) plate.getWidth() + 16.0f) * 0.5f * s : 8.0f * s;
        const float h = plate.isValid() ? ((float) plate.getHeight() + 2.0f) * 0.5f * s : s;
        // Rows are 28 units apart from y 61: index 3 at scale 1 sits at (18, 145).
        lockButtons[(size_t) i]->setBounds ((int) (18.0f * s), (int) ((61.0f + 28.0f * (float) i) * s), (int) w,
                                            (int) h);
    }
}

void Browser_Lock::Add_Component()
{
    // Buttons already on this panel are left where they are.
    for (auto& b : lockButtons)
        if (b->getParentComponent() != this)
            addAndMakeVisible (*b);
}

void Browser_Lock::Remove_Component()
{
    for (auto& b : lockButtons)
        removeChildComponent (b.get());
}
