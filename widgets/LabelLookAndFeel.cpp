/*
 * Only sets the label and text-editor colours of the read-out look, in the constructor. Components
 * using this look get them through the usual LookAndFeel colour lookup.
 */
#include "widgets/LabelLookAndFeel.h"

#include "processor/Constants.h"

LabelLookAndFeel::LabelLookAndFeel()
{
    const juce::Colour transparent (0x00000000), grey (0xFF808080), white (0xFFFFFFFF);
    setColour (juce::Label::textColourId, QM_Color::Text_Color);
    setColour (juce::Label::backgroundColourId, transparent);
    setColour (juce::Label::backgroundWhenEditingColourId, transparent);
    setColour (juce::Label::outlineColourId, transparent);
    setColour (juce::Label::textWhenEditingColourId, QM_Color::TextEditor_Color);
    setColour (juce::Label::outlineWhenEditingColourId, transparent);
    // A transparent highlight keeps selected text from showing a selection box while it is being
    // typed.
    setColour (juce::TextEditor::highlightColourId, transparent);
    setColour (juce::TextEditor::highlightedTextColourId, QM_Color::TextEditor_Color);
    setColour (juce::TextEditor::focusedOutlineColourId, grey);
    setColour (juce::TextEditor::backgroundColourId, white);
    setColour (juce::TextEditor::textColourId, white);
    setColour (juce::TextEditor::shadowColourId, white);
    setColour (juce::CaretComponent::caretColourId, grey);
}

LabelLookAndFeel::~LabelLookAndFeel() = default;
