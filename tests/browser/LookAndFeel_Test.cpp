// The browser's looks: the preset lists' thumb-only scroll bar, its thickness at every scale, and the colours of the
// search boxes, the save dialog's editors and the preset-name labels.
#include "browser/FileManager.h"
#include "browser/QM_Browser_L_F.h"
#include "processor/Constants.h"
#include "tests/editor/Editor_Fixture.h"

#include "browser/BrowserComponent.h"

namespace
{
using LookAndFeel_Test = Editor_Fixture;

juce::Image drawBar (QM_Browser_LookAndFeel& lf, bool vertical, int start, int size, bool over)
{
    // The image starts fully transparent, 5 pixels thick and 100 long in the chosen direction, so
    // any pixel with non-zero alpha was drawn by drawScrollbar. Start and size are the thumb's
    // start and length in pixels along the bar. The final false passes "mouse not down", so only
    // the hover flag varies between calls.
    juce::Image image (juce::Image::ARGB, vertical ? 5 : 100, vertical ? 100 : 5, true);
    juce::Graphics g (image);
    juce::ScrollBar bar (vertical);
    lf.drawScrollbar (g, bar, 0, 0, image.getWidth(), image.getHeight(), vertical, start, size, over, false);
    return image;
}

// Scans every pixel and returns false at the first one with non-zero alpha. True means the
// look-and-feel drew nothing at all, not even a track.
bool allClear (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST_F (LookAndFeel_Test, ScrollBarIsAThumbOnly)
{
    QM_Browser_LookAndFeel lf;
    // getDefaultScrollbarWidth reads the public scrollbarWidth field: 8 until it is assigned, then
    // whatever value is stored (5 here).
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 8);
    lf.scrollbarWidth = 5;
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 5);

    // No thumb (the content fits): nothing at all, no track.
    EXPECT_TRUE (allClear (drawBar (lf, true, 0, 0, false)));
    // A negative thumb size draws nothing, like a size of zero, and the hover flag does not change
    // that.
    EXPECT_TRUE (allClear (drawBar (lf, false, 10, -3, true)));

    // The thumb runs from 20 to 60 along the 100-pixel bar, so y 40 lies inside it. Y 5 and y 80
    // lie outside, where a track would show if one were drawn. Column 2 is the middle of the
    // 5-pixel width, clear of the outline.
    const auto bar = drawBar (lf, true, 20, 40, false);
    EXPECT_EQ (bar.getPixelAt (2, 40), QM_Color::ScrollBar_Color); // inside the thumb
    EXPECT_EQ (bar.getPixelAt (2, 5).getAlpha(), 0); // above it: no track
    EXPECT_EQ (bar.getPixelAt (2, 80).getAlpha(), 0); // below it
    // The horizontal thumb spans x 30 to 50, so x 40 lies inside it and x 70 lies past its end.
    const auto horizontal = drawBar (lf, false, 30, 20, false);
    EXPECT_EQ (horizontal.getPixelAt (40, 2), QM_Color::ScrollBar_Color);
    EXPECT_EQ (horizontal.getPixelAt (70, 2).getAlpha(), 0);

    // The outline is lighter than the fill, lighter still under the pointer.
    const auto hovered = drawBar (lf, true, 20, 40, true);
    // Column 0 is the thumb's outer edge, where the outline lands, sampled at the same middle row
    // in the plain and the hovered image.
    const auto edge = bar.getPixelAt (0, 40), hoverEdge = hovered.getPixelAt (0, 40);
    EXPECT_GT (edge.getPerceivedBrightness(), QM_Color::ScrollBar_Color.getPerceivedBrightness());
    EXPECT_GT (hoverEdge.getPerceivedBrightness(), edge.getPerceivedBrightness());
}

TEST_F (LookAndFeel_Test, ListScrollBarIsFivePixelsAtEveryScale)
{
    FileManager::Factory_Preset_Import(); // 72 rows: the list scrolls
    // The scales lie both below and above 1, so the list bar is shown to stay exactly 5 pixels
    // rather than scaling with the editor.
    for (float s : { 0.6f, 1.0f, 1.35f, 2.0f })
    {
        auto editor = editorAt (s);
        auto& browser = *editor->browser;
        for (auto& pane : browser.panes)
        {
            // Rescanning and then updating the list fills each pane's model, so the viewport is
            // measured with real rows in place.
            pane->scanPatches();
            pane->presetList->updateContent();
            auto* viewport = pane->presetList->getViewport();
            ASSERT_NE (viewport, nullptr);
            EXPECT_EQ (viewport->getScrollBarThickness(), 5) << s;
            // Every pane's list must share the browser's single listLookAndFeel, the object whose
            // width the viewport reports.
            EXPECT_EQ (&pane->presetList->getLookAndFeel(), &browser.listLookAndFeel);
        }
        auto& factory = browser.factoryPane (0);
        // resized lays the list out again, so the vertical bar's visibility and width reflect the
        // imported rows before they are read.
        factory.presetList->resized();
        EXPECT_TRUE (factory.presetList->getVerticalScrollBar().isVisible()) << s;
        EXPECT_EQ (factory.presetList->getVerticalScrollBar().getWidth(), 5) << s;
    }
}

TEST_F (LookAndFeel_Test, ColoursOfTheSearchBoxesEditorsAndLabels)
{
    // Each colour type is built alone, outside any component, so findColour returns only what that
    // type sets or inherits.
    QM_Browser_Search_Color search;
    QM_Browser_Editor_Color editor;
    QM_Browser_Label_Color label;
    // One colour ID with the ARGB value expected from the search look and from the editor look.
    struct Row
    {
        int id;
        juce::uint32 search, editor;
    };
    // Both looks take their text and highlighted-text colours from the shared Browser_Text_On
    // value.
    const juce::uint32 on = QM_Color::Browser_Text_On.getARGB();
    for (const auto& r : { Row { juce::TextEditor::backgroundColourId, 0x00000000, 0xFF323232 },
                           Row { juce::TextEditor::textColourId, on, on },
                           Row { juce::TextEditor::highlightColourId, 0x80888888, 0x80888888 },
                           Row { juce::TextEditor::highlightedTextColourId, on, on },
                           Row { juce::CaretComponent::caretColourId, 0xE6888888, 0xE6888888 },
                           Row { juce::TextEditor::outlineColourId, 0x00000000, 0xFF666666 },
                           Row { juce::TextEditor::focusedOutlineColourId, 0x00000000, 0xFF666666 } })
    {
        // std::hex prints a failing colour ID in hexadecimal, the form in which JUCE declares
        // these IDs.
        EXPECT_EQ (search.findColour (r.id).getARGB(), r.search) << std::hex << r.id;
        EXPECT_EQ (editor.findColour (r.id).getARGB(), r.editor) << std::hex << r.id;
    }
    // The text shadow stays the base class's.
    EXPECT_EQ (search.findColour (juce::TextEditor::shadowColourId),
               juce::LookAndFeel_V4().findColour (juce::TextEditor::shadowColourId));
    // Every label background, outline and editing colour is transparent zero. Only textColourId is
    // left to the base class.
    for (int id :
         { juce::Label::backgroundColourId, juce::Label::backgroundWhenEditingColourId, juce::Label::outlineColourId,
           juce::Label::textWhenEditingColourId, juce::Label::outlineWhenEditingColourId })
        EXPECT_EQ (label.findColour (id).getARGB(), 0u) << std::hex << id;
    EXPECT_EQ (label.findColour (juce::Label::textColourId),
               juce::LookAndFeel_V4().findColour (juce::Label::textColourId));

    // Who wears which, in the browser.
    auto e = editorAt (1.0f);
    auto& b = *e->browser;
    // The name label and its shadow share one labelLookAndFeel, while the label's text colour is
    // set on the label itself.
    EXPECT_EQ (&b.presetNameLabel->getLookAndFeel(), &b.labelLookAndFeel);
    EXPECT_EQ (&b.presetNameShadow->getLookAndFeel(), &b.labelLookAndFeel);
    EXPECT_EQ (b.presetNameLabel->findColour (juce::Label::textColourId), PatchName_Color);
    for (auto& pane : b.panes)
        EXPECT_EQ (&pane->searchEditor->getLookAndFeel(), &b.searchLookAndFeel);
    auto& dialog = b.saveDialog();
    dialog.Image_Load();
    for (auto* ed : { dialog.nameEditor.get(), dialog.bankNameEditor.get(), dialog.folderNameEditor.get() })
        EXPECT_EQ (&ed->getLookAndFeel(), &dialog.editorLook);

    // A search box draws no box: rendered over black, the empty box stays black.
    auto& box = *b.factoryPane (0).searchEditor;
    // The shot matches the box's size and is filled black first. Passing false to
    // paintEntireComponent keeps the box's own alpha.
    juce::Image shot (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
    {
        juce::Graphics g (shot);
        g.fillAll (juce::Colours::black);
        box.paintEntireComponent (g, false);
    }
    // One pixel near the top-left corner, where an outline would fall, and one at the right-hand
    // middle must both stay black, so neither a background nor an outline was drawn.
    EXPECT_EQ (shot.getPixelAt (1, 1), juce::Colours::black);
    EXPECT_EQ (shot.getPixelAt (box.getWidth() - 2, box.getHeight() / 2), juce::Colours::black);
}
