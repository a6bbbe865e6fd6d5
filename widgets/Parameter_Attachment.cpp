#include "widgets/Parameter_Attachment.h"

#include "processor/PluginProcessor.h"

namespace Parameter_Attachment
{
std::unique_ptr<juce::SliderParameterAttachment> slider (QM_Plugin_Template& processor, const juce::String& parameterId,
                                                         juce::Slider& control)
{
    auto* parameter = processor.parameterState.getParameter (parameterId);
    if (parameter == nullptr)
        return nullptr;
    return std::make_unique<juce::SliderParameterAttachment> (*parameter, control, nullptr);
}

std::unique_ptr<juce::ButtonParameterAttachment> button (QM_Plugin_Template& processor, const juce::String& parameterId,
                                                         juce::Button& control)
{
    auto* parameter = processor.parameterState.getParameter (parameterId);
    if (parameter == nullptr)
        return nullptr;
    return std::make_unique<juce::ButtonParameterAttachment> (*parameter, control, nullptr);
}
} // namespace Parameter_Attachment
