/*
 * Binds a slider or a button to a processor parameter. It looks the ID up in the processor's
 * parameter state and wraps the control in the framework's attachment, through one template that
 * differs only in the attachment type.
 */
#include "widgets/Parameter_Attachment.h"

#include "processor/PluginProcessor.h"

namespace Parameter_Attachment
{
namespace
{
// No undo manager: the control's own undo step (Undo_Step) is the one an action opens.
template <typename Attachment, typename Control>
std::unique_ptr<Attachment> attach (QM_Plugin_Template& processor, const juce::String& parameterId, Control& control)
{
    auto* parameter = processor.parameterState.getParameter (parameterId);
    // An unknown ID gives no attachment, so callers must accept null and the control stays
    // unbound.
    if (parameter == nullptr)
        return nullptr;
    return std::make_unique<Attachment> (*parameter, control, nullptr);
}
} // namespace

std::unique_ptr<juce::SliderParameterAttachment> slider (QM_Plugin_Template& processor, const juce::String& parameterId,
                                                         juce::Slider& control)
{
    return attach<juce::SliderParameterAttachment> (processor, parameterId, control);
}

std::unique_ptr<juce::ButtonParameterAttachment> button (QM_Plugin_Template& processor, const juce::String& parameterId,
                                                         juce::Button& control)
{
    return attach<juce::ButtonParameterAttachment> (processor, parameterId, control);
}
} // namespace Parameter_Attachment
