#include "widgets/Center_TextEditor.h"

Center_TextEditor::Center_TextEditor (const juce::String& name)
    : juce::TextEditor (name, 0)
{
    addComponentListener (this);
    addListener (this);
}

Center_TextEditor::~Center_TextEditor()
{
    removeListener (this);
    removeComponentListener (this);
}

void Center_TextEditor::textEditorTextChanged (juce::TextEditor&)
{
    recentre();
}

void Center_TextEditor::componentMovedOrResized (juce::Component&, bool, bool)
{
    recentre();
}

bool Center_TextEditor::keyPressed (const juce::KeyPress&, juce::Component*)
{
    recentre();
    return false;
}

void Center_TextEditor::recentre()
{
    // Each move lays the text out again, and the text holder follows the editor's width, so one move can call for
    // another. The outer call loops until the bounds settle; the calls the moves cause on the way return at once.
    if (recentring)
        return;
    const juce::ScopedValueSetter<bool> guard (recentring, true);
    for (int pass = 0; pass < 1000; ++pass)
    {
        int parentW = 0, parentH = 0;
        if (auto* parent = getParentComponent())
        {
            parentW = parent->getWidth();
            parentH = parent->getHeight();
        }
        else
        {
            const auto& displays = juce::Desktop::getInstance().getDisplays();
            if (displays.displays.isEmpty())
                return;
            const auto area = getParentMonitorArea();
            parentW = area.getWidth();
            parentH = area.getHeight();
        }
        const double holderW = getTextWidth(), holderH = getTextHeight();
        const juce::Rectangle<int> target ((int) (((double) parentW - holderW) * 0.5 - 1.5),
                                           (int) (((double) parentH - holderH) * 0.5 - 0.5), (int) (holderW + 3.0),
                                           (int) holderH);
        if (target == getBounds())
            return;
        setBounds (target);
    }
}
