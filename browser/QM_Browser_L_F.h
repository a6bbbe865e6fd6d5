#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The preset browser's own looks where the framework's defaults would show: a thin, thumb-only scroll bar for the
// preset lists, see-through search boxes, boxed dark editors for the save dialog and fully transparent preset-name
// labels. Owners detach them (setLookAndFeel (nullptr)) before they go.

// The preset lists: no track and no buttons, only a rounded thumb; the scroll bar's thickness is its own, not the
// editor's scale.
class QM_Browser_LookAndFeel : public juce::LookAndFeel_V3
{
public:
    int scrollbarWidth = 8;
    float thumbHoverContrast = 0.2f;

    void drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    int getDefaultScrollbarWidth() override { return scrollbarWidth; }
};

// The panes' search boxes: text and caret only, no box.
class QM_Browser_Search_Color : public juce::LookAndFeel_V4
{
public:
    QM_Browser_Search_Color();
};

// The preset-name labels: nothing but their text, whose colour each label sets itself.
class QM_Browser_Label_Color : public juce::LookAndFeel_V4
{
public:
    QM_Browser_Label_Color();
};

// The save dialog's editors: a dark box with a grey outline, focused or not.
class QM_Browser_Editor_Color : public juce::LookAndFeel_V4
{
public:
    QM_Browser_Editor_Color();
};
