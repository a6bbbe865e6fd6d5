/*
 * Builds the label's in-place editor as a Center_TextEditor instead of a plain one, giving it the
 * label's font and colours, so typing into a knob's read-out happens in an editor that stays
 * centred on the label.
 */
#include "widgets/CustomLabel.h"

#include "widgets/Center_TextEditor.h"

namespace
{
void copyColourIfSpecified (juce::Label& label, juce::TextEditor& editor, int labelColourId, int editorColourId)
{
    // Copies only colours that the label or its look-and-feel sets, so an unset one leaves the
    // editor's own default.
    if (label.isColourSpecified (labelColourId) || label.getLookAndFeel().isColourSpecified (labelColourId))
        editor.setColour (editorColourId, label.findColour (labelColourId));
}
} // namespace

CustomLabel::~CustomLabel() = default;

juce::TextEditor* CustomLabel::createEditorComponent()
{
    // The framework label's own editor, with the centring editor in place of a plain one.
    auto* centred = new Center_TextEditor (getName());
    centred->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*centred);
    copyColourIfSpecified (*this, *centred, textWhenEditingColourId, juce::TextEditor::textColourId);
    copyColourIfSpecified (*this, *centred, backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId);
    copyColourIfSpecified (*this, *centred, outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId);
    return centred;
}
