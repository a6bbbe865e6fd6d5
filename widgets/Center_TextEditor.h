#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The typed-entry editor of a value read-out: keeps itself centred on its label while the text grows or shrinks.
class Center_TextEditor : public juce::TextEditor,
                          public juce::ComponentListener,
                          public juce::TextEditor::Listener,
                          public juce::KeyListener
{
public:
    explicit Center_TextEditor (const juce::String& name);
    ~Center_TextEditor() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    // Re-centres and leaves the key to others.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::TextEditor::keyPressed;

    // Centres the editor on its parent (on the monitor around it when it has no parent). Skipped when there is nothing
    // to centre on: no parent and no display.
    void recentre();

private:
    bool recentring = false;
};
