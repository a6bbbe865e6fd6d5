#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QM_Plugin_Template;

// The plug-in's window. While it shows, the processor measures levels for the meters.
class QM_Plugin_Template_Editor : public juce::AudioProcessorEditor
{
public:
    explicit QM_Plugin_Template_Editor (QM_Plugin_Template& owner);
    ~QM_Plugin_Template_Editor() override;

    void paint (juce::Graphics& g) override;

private:
    QM_Plugin_Template& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QM_Plugin_Template_Editor)
};
