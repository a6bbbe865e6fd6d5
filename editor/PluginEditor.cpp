#include "editor/PluginEditor.h"

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

QM_Plugin_Template_Editor::QM_Plugin_Template_Editor (QM_Plugin_Template& owner)
    : AudioProcessorEditor (owner)
    , processorRef (owner)
{
    processorRef.optionsLoaded = true;
    processorRef.uiScaleCurrent = processorRef.uiScaleSaved.load();
    processorRef.lineMicPanelRequest = true;
    processorRef.flavorAnimationStarted = false;
    processorRef.overlayPanelShown = false;
    setSize (640, 360);
}

QM_Plugin_Template_Editor::~QM_Plugin_Template_Editor()
{
    processorRef.metersActive = 0;
}

void QM_Plugin_Template_Editor::paint (juce::Graphics& g)
{
    processorRef.metersActive = 1;

    g.fillAll (QM_Color::background);
    g.setColour (QM_Color::Text_Color);
    g.setFont (QM_Font::Balo_Semi().withHeight (28.0f));
    g.drawText (Plugin_Name, getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centredBottom);
    g.setFont (QM_Font::QM_MonoSpace().withHeight (14.0f));
    g.drawText ("Version " + Plugin_Version, getLocalBounds().removeFromBottom (getHeight() / 2).reduced (8),
                juce::Justification::centredTop);
}
