/*
 * Browser look-and-feel. drawScrollbar paints only a pill-shaped thumb with an outline whose
 * contrast rises under the pointer or while pressed; the track is never filled. The three
 * constructors set colours for the search box, an edit box and labels, and the two editor variants
 * share one colour set that differs only in background and outline.
 */
#include "browser/QM_Browser_L_F.h"

#include "processor/Constants.h"

void QM_Browser_LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                            bool isMouseOver, bool isMouseDown)
{
    juce::Path thumb;
    // With a zero thumb size nothing is drawn at all.
    if (thumbSize > 0)
    {
        if (isScrollbarVertical)
        {
            // A corner radius of half the width makes round ends: width 8 gives radius 4.
            const float corner = (float) width * 0.5f;
            thumb.addRoundedRectangle ((float) x, (float) thumbStartPosition, (float) width, (float) thumbSize, corner,
                                       corner, true, true, true, true);
        }
        else
        {
            const float corner = (float) height * 0.5f;
            thumb.addRoundedRectangle ((float) thumbStartPosition, (float) y, (float) thumbSize, (float) height, corner,
                                       corner, true, true, true, true);
        }
    }
    if (thumb.isEmpty())
        return;
    g.setColour (QM_Color::ScrollBar_Color);
    g.fillPath (thumb);
    // Hover or press uses thumbHoverContrast; otherwise 0.1.
    const float contrast = (isMouseOver || isMouseDown) ? thumbHoverContrast : 0.1f;
    g.setColour (QM_Color::ScrollBar_Around_Color.contrasting (contrast));
    // A 1 px outline around the filled thumb.
    g.strokePath (thumb, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

namespace
{
void setEditorColours (juce::LookAndFeel& lf, juce::Colour background, juce::Colour outline)
{
    lf.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xE6888888));
    lf.setColour (juce::TextEditor::textColourId, QM_Color::Browser_Text_On);
    lf.setColour (juce::TextEditor::highlightedTextColourId, QM_Color::Browser_Text_On);
    lf.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x80888888));
    lf.setColour (juce::TextEditor::backgroundColourId, background);
    lf.setColour (juce::TextEditor::outlineColourId, outline);
    lf.setColour (juce::TextEditor::focusedOutlineColourId, outline);
}
} // namespace

QM_Browser_Search_Color::QM_Browser_Search_Color()
{
    // The search box draws no background or outline of its own.
    setEditorColours (*this, juce::Colours::transparentBlack, juce::Colours::transparentBlack);
}

QM_Browser_Editor_Color::QM_Browser_Editor_Color()
{
    setEditorColours (*this, juce::Colour (0xFF323232), juce::Colour (0xFF666666));
}

QM_Browser_Label_Color::QM_Browser_Label_Color()
{
    // The background, outlines and editing text of labels are transparent; the normal text colour
    // is left untouched.
    for (auto id :
         { juce::Label::backgroundColourId, juce::Label::backgroundWhenEditingColourId, juce::Label::outlineColourId,
           juce::Label::textWhenEditingColourId, juce::Label::outlineWhenEditingColourId })
        setColour (id, juce::Colours::transparentBlack);
}
