#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QM_Plugin_Template;

// The delete confirmation: an overlay over the whole browser that dims it, with a plate naming the preset and the
// Cancel and Delete buttons. Only a user preset is ever its target: the file picked in a user pane when the dialog
// opened, inside one of the user folders.
class DeleteSection : public juce::Component, public juce::Button::Listener, public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void fileDeleted (juce::File file) = 0;
    };

    explicit DeleteSection (QM_Plugin_Template& processor);
    ~DeleteSection() override;

    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override { }
    void timerCallback() override;

    // First call: builds the children and loads the pictures. Every call: lays the dialog out at the current scale.
    void Image_Load();
    // Shows (opening true) or hides (opening false), fading unless the animations are off.
    void triggerAnimation();
    // Prepares an opening for a picked preset: true when it is a user preset that exists, which then becomes the
    // target; otherwise nothing changes.
    bool prepare (const juce::File& picked);
    // Closes without deleting.
    void close();

    // Whether a file may be deleted from here: an existing preset file directly inside a user folder.
    static bool isUserPreset (const juce::File& file);

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeFirstMatchingValue (l); }

    bool imagesLoaded = false;
    bool opening = false;
    // Set whenever the dialog closes or is hidden; the browser reads and clears it.
    bool closedNotice = false;
    juce::File targetFile;
    std::unique_ptr<juce::ImageButton> cancelButton, deleteButton;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::ImageComponent> plateImage;
    std::unique_ptr<juce::Label> backdrop;
    juce::ComponentAnimator animator;
    juce::Point<int> plateSize { 30, 100 }, deleteButtonSize { 30, 100 }, cancelButtonSize { 30, 100 };

    // The five children that fade, bottom to top.
    juce::Array<juce::Component*> fadingChildren() const;

private:
    QM_Plugin_Template& processor;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeleteSection)
};
