// The read-out label, its centring editor and its colours.
#include "processor/Constants.h"
#include "widgets/Center_TextEditor.h"
#include "widgets/CustomLabel.h"
#include "widgets/LabelLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// lookAndFeel is declared before label, so it is destroyed after it; the destructor also detaches
// it from the label first.
struct Label_Fixture
{
    LabelLookAndFeel lookAndFeel;
    juce::Component parent;
    CustomLabel label { {}, "12.5dB" };

    // By default an 80 by 22 label at (60, 40) in a 200 by 100 parent. It is not editable by
    // click, so open() calls showEditor directly.
    Label_Fixture (int width = 80, int height = 22)
    {
        label.setLookAndFeel (&lookAndFeel);
        label.setFont (QM_Font::FUTU5().withPointHeight (12.6f));
        label.setJustificationType (juce::Justification::centred);
        label.setEditable (false, false, false);
        parent.setSize (200, 100);
        parent.addAndMakeVisible (label);
        label.setBounds (60, 40, width, height);
    }
    ~Label_Fixture() { label.setLookAndFeel (nullptr); }

    // Relies on the label creating a Center_TextEditor; any other editor type is recorded as a
    // test failure.
    Center_TextEditor& open()
    {
        label.showEditor();
        auto* editor = dynamic_cast<Center_TextEditor*> (label.getCurrentTextEditor());
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    // Where the re-centring puts an editor of the holder's current size.
    static juce::Rectangle<int> centred (const juce::Component& on, const juce::TextEditor& e)
    {
        // For an 80 by 22 holder and text 30 wide and 15 high: x = (80 - 30) * 0.5 - 1.5 = 23.5,
        // truncated to 23; y = (22 - 15) * 0.5 - 0.5 = 3; width 33; height 15. The int casts
        // truncate toward zero, so a negative -2.5 becomes -2.
        const double w = e.getTextWidth(), h = e.getTextHeight();
        return { (int) (((double) on.getWidth() - w) * 0.5 - 1.5), (int) (((double) on.getHeight() - h) * 0.5 - 0.5),
                 (int) (w + 3.0), (int) h };
    }
};
} // namespace

// Each look-and-feel colour id against its expected colour; on a mismatch the id is printed in
// hex.
TEST (LabelLookAndFeel, ColourTable)
{
    LabelLookAndFeel lf;
    const juce::Colour transparent (0x00000000), grey (0xFF808080), white (0xFFFFFFFF);
    const struct
    {
        int id;
        juce::Colour colour;
    } cases[] = {
        { juce::Label::textColourId, QM_Color::Text_Color },
        { juce::Label::backgroundColourId, transparent },
        { juce::Label::backgroundWhenEditingColourId, transparent },
        { juce::Label::outlineColourId, transparent },
        { juce::Label::textWhenEditingColourId, QM_Color::TextEditor_Color },
        { juce::Label::outlineWhenEditingColourId, transparent },
        { juce::TextEditor::highlightColourId, transparent },
        { juce::TextEditor::highlightedTextColourId, QM_Color::TextEditor_Color },
        { juce::TextEditor::focusedOutlineColourId, grey },
        { juce::TextEditor::backgroundColourId, white },
        { juce::TextEditor::textColourId, white },
        { juce::TextEditor::shadowColourId, white },
        { juce::CaretComponent::caretColourId, grey },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lf.findColour (c.id), c.colour) << std::hex << c.id;
}

// The opened editor takes the entry colours from the look-and-feel, with transparent background
// and outline. It keeps the label's text and font height and sits where centred() puts it.
TEST (CustomLabel, EditorIsCentringAndDrawsEntryColoursWithoutBackgroundOrOutline)
{
    Label_Fixture f;
    auto& editor = f.open();
    EXPECT_EQ (editor.findColour (juce::TextEditor::textColourId), QM_Color::TextEditor_Color);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), juce::Colour (0x00000000));
    EXPECT_EQ (editor.getText(), "12.5dB");
    EXPECT_EQ (editor.getFont().getHeightInPoints(), f.label.getFont().getHeightInPoints());
    EXPECT_EQ (editor.getBounds(), Label_Fixture::centred (f.label, editor));
    // The read-out itself: the read-out colour.
    EXPECT_EQ (f.label.findColour (juce::Label::textColourId), QM_Color::Text_Color);
}

TEST (Center_TextEditor, StaysCentredWhileTheTextGrowsAndShrinks)
{
    // On a parent of its own: a label would close an editor that has no keyboard focus at its first change.
    juce::Component parent;
    parent.setSize (80, 40); // taller than a line: centred with the half-pixel upward offset
    Center_TextEditor editor ("entry");
    editor.setFont (QM_Font::FUTU5().withPointHeight (12.6f));
    parent.addAndMakeVisible (editor);
    editor.setBounds (parent.getLocalBounds()); // as the label sizes its editor
    EXPECT_EQ (editor.getBounds(), Label_Fixture::centred (parent, editor));
    // These texts run from empty to wider than the parent and back, checking the centring after
    // each change.
    for (const char* text : { "", "1", "12.5", "-12.50dB", "a much longer entry than the label", "3" })
    {
        editor.setText (text, true); // the editor hears of its change through the message loop
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        const auto bounds = editor.getBounds();
        EXPECT_EQ (bounds, Label_Fixture::centred (parent, editor)) << text;
        // The editor is exactly one text line tall, whatever the parent's height.
        EXPECT_EQ (bounds.getHeight(), editor.getTextHeight()) << text;
        // Centred: equal room on both sides, to the truncation.
        EXPECT_LE (std::abs ((parent.getWidth() - bounds.getRight()) - bounds.getX()), 4) << text;
    }
    editor.setText ("a much longer entry than the label", true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_LT (editor.getX(), 0); // wider than the label: beyond both sides
    EXPECT_GT (editor.getRight(), parent.getWidth());
    // With the 40 pixel parent, the vertical position follows the same formula as centred().
    EXPECT_EQ (editor.getY(), (int) ((40.0 - editor.getTextHeight()) * 0.5 - 0.5));
}

TEST (Center_TextEditor, KeysThatDoNotChangeTheTextLeaveTheGeometryAndAreNotConsumed)
{
    Label_Fixture f;
    auto& editor = f.open();
    const auto before = editor.getBounds();
    // The left arrow moves the caret without changing the text; false means the editor passes the
    // key on.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::leftKey), &editor));
    EXPECT_EQ (editor.getBounds(), before);
}

TEST (Center_TextEditor, SettlesAndLeavesAParentlessEditorWithoutADisplayAlone)
{
    Label_Fixture f;
    auto& editor = f.open();
    const auto settled = editor.getBounds();
    // Re-centring an editor that is already centred changes nothing.
    editor.recentre();
    EXPECT_EQ (editor.getBounds(), settled);

    Center_TextEditor loose ("loose");
    loose.setBounds (5, 6, 70, 20);
    loose.setText ("12.5", true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // The parentless editor's bounds are checked only when the framework finds no display;
    // otherwise the test does not assert them.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        EXPECT_EQ (loose.getBounds(), juce::Rectangle<int> (5, 6, 70, 20));
    }
}
