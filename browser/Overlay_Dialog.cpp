/*
 * Builds, lays out and fades an overlay made of a dimming backdrop label and an image plate
 * holding picture buttons. Layout works at a scale s, with each picture drawn at half its pixel
 * size, and buttons are placed relative to the plate's corner returned by placePlate.
 * addBackdropAndPlate routes backdrop clicks to the dialog, which then uses clickBesidePlate to
 * decide on closing and fadedOut to notice a finished closing fade.
 */
#include "browser/Overlay_Dialog.h"

#include "processor/Constants.h"

namespace Overlay_Dialog
{
void addBackdropAndPlate (juce::Component& dialog, juce::Label& backdrop, juce::ImageComponent& plate)
{
    backdrop.setColour (juce::Label::backgroundColourId, QM_Color::ComboBox_Back_Screen);
    // The dialog becomes a listener of the backdrop, so its mouse handlers see backdrop clicks
    // with eventComponent set to the backdrop.
    backdrop.addMouseListener (&dialog, false);
    dialog.addAndMakeVisible (backdrop);
    // The plate takes clicks itself but not for its children, so clicks on it never reach the
    // backdrop.
    plate.setInterceptsMouseClicks (true, false);
    dialog.addAndMakeVisible (plate);
}

void setButtonImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& over)
{
    const auto none = juce::Colours::transparentBlack;
    button.setImages (false, true, true, normal, 1.0f, none, over, 1.0f, none, over, 1.0f, none);
}

juce::Point<float> placePlate (const juce::Component& dialog, juce::ImageComponent& plate, juce::Point<int> plateSize,
                               double s)
{
    const double W = dialog.getWidth(), H = dialog.getHeight();
    const double w = plateSize.x * 0.5 * s, h = plateSize.y * 0.5 * s;
    // Example: a 600x400 picture at s = 1 on an 800x600 dialog gives w = 300, h = 200, x = (800 -
    // 300) / 2 + 1 = 251, y = (600 - 200) / 2 - 88 = 112.
    const float x = (float) ((W - w) * 0.5 + s), y = (float) ((H - h) * 0.5 - 88.0 * s);
    plate.setBounds ((int) x, (int) y, (int) w, (int) h);
    return { x, y };
}

void placeButton (juce::ImageButton& button, juce::Point<float> plateCorner, double dx, double dy,
                  juce::Point<int> size, double s)
{
    // Offsets are design pixels multiplied by s, then truncated to whole pixels.
    button.setBounds ((int) (plateCorner.x + dx * s), (int) (plateCorner.y + dy * s), (int) (size.x * 0.5 * s),
                      (int) (size.y * 0.5 * s));
}

bool clickBesidePlate (const juce::MouseEvent& e, juce::Component& dialog, const juce::Label& backdrop,
                       const juce::ImageComponent& plate)
{
    if (e.eventComponent != &backdrop || !dialog.isVisible())
        return false;
    // The plate's bounds are in the dialog's coordinates, so the click position is converted to
    // them first.
    return !plate.getBounds().contains (e.getEventRelativeTo (&dialog).getPosition());
}

bool fadedOut (const juce::Component& dialog, const juce::ComponentAnimator& animator, const juce::Label& backdrop)
{
    // An exact comparison with zero holds because fadeOut leaves the component at alpha 0.
    return !animator.isAnimating() && backdrop.getAlpha() == 0.0f && dialog.isVisible();
}

void fadeIn (juce::ComponentAnimator& animator, juce::Component& c)
{
    // An already fully shown component is left alone rather than restarting from transparent.
    if (c.isVisible() && juce::approximatelyEqual (c.getAlpha(), 1.0f))
        return;
    c.setAlpha (0.0f);
    c.setVisible (true);
    // A 70 ms fade to full alpha on the component itself, keeping its bounds.
    animator.animateComponent (&c, c.getBounds(), 1.0f, 70, false, 1.0, 1.0);
}

void fadeOut (juce::ComponentAnimator& animator, juce::Component& c)
{
    // A fade-in still running would bring the child back when it ends.
    animator.cancelAnimation (&c, false);
    // Through a proxy: the child itself is hidden at once and left at alpha 0. One that cannot be seen needs no fade.
    if (c.isShowing())
        animator.animateComponent (&c, c.getBounds(), 0.0f, 120, true, 1.0, 1.0);
    else
        c.setAlpha (0.0f);
    c.setVisible (false);
}
} // namespace Overlay_Dialog
