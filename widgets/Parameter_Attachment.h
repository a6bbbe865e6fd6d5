#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class QM_Plugin_Template;

// A control bound to a parameter of the processor, as the framework's attachments bind it but without its undo
// manager: every user action opens its own undo step through Undo_Step::begin, which holds the processor's state lock,
// while an attachment would open one without it (a race with a host saving or restoring on its own thread). None
// when the processor has no parameter of that ID.
namespace Parameter_Attachment
{
std::unique_ptr<juce::SliderParameterAttachment> slider (QM_Plugin_Template& processor, const juce::String& parameterId,
                                                         juce::Slider& slider);
std::unique_ptr<juce::ButtonParameterAttachment> button (QM_Plugin_Template& processor, const juce::String& parameterId,
                                                         juce::Button& button);
} // namespace Parameter_Attachment
