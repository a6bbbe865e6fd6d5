#pragma once

// What the panel tests share: pumping the message loop, plain parameter values, a host's view of the parameters and a
// panel of one kind with its processor, headless or for the real-window tests.
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

inline void pump (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

inline float plainValue (QM_Plugin_Template& p, const char* id)
{
    auto* parameter = p.parameterState.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline void setPlain (QM_Plugin_Template& p, const char* id, float plain)
{
    auto* parameter = p.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// The folder CORVEX_SCREENSHOT_DIR names, made if missing; none when the variable is not set.
inline juce::File screenshotFolder()
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        return {};
    const juce::File out (dir);
    out.createDirectory();
    return out;
}

// Writes the picture as "<name>.png" into the folder, replacing any earlier one.
inline bool writeScreenshot (const juce::File& folder, const juce::Image& image, const juce::String& name)
{
    juce::PNGImageFormat png;
    juce::FileOutputStream stream (folder.getChildFile (name + ".png"));
    stream.setPosition (0);
    stream.truncate();
    return png.writeImageToStream (image, stream);
}

// What a host hears of the parameters: value changes and gestures per parameter index.
struct Host_View : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override { ++changes[i]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { ++begins[i]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { ++ends[i]; }
    void reset()
    {
        changes.clear();
        begins.clear();
        ends.clear();
    }
    std::map<int, int> changes, begins, ends;
};

// A panel at scale 1 in its design size, its processor heard by a host view; the knob weight is 1 before and after.
template <typename Panel>
struct Panel_Window_Fixture : ::testing::Test
{
    void SetUp() override
    {
        QM_Plugin_Template::Knob_Weight = 1.0;
        processor = std::make_unique<QM_Plugin_Template>();
        processor->uiScaleCurrent = 1.0f;
        panel = std::make_unique<Panel> (*processor);
        panel->setBounds (0, 0, 365, 702);
        processor->addListener (&host);
    }
    void TearDown() override
    {
        processor->removeListener (&host);
        panel.reset();
        processor.reset();
        QM_Plugin_Template::Knob_Weight = 1.0;
    }
    juce::RangedAudioParameter& parameter (const char* id) { return *processor->parameterState.getParameter (id); }
    int index (const char* id) { return parameter (id).getParameterIndex(); }
    float normalised (const char* id) { return parameter (id).getValue(); }
    void setNormalised (const char* id, float v) { parameter (id).setValueNotifyingHost (v); }

    std::unique_ptr<QM_Plugin_Template> processor;
    std::unique_ptr<Panel> panel;
    Host_View host;
};

// A panel made on demand at a given scale, from a clean undo history; the knob weight is 1 before and after.
template <typename Panel>
class Panel_Headless_Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QM_Plugin_Template::Knob_Weight = 1.0;
        processor = std::make_unique<QM_Plugin_Template>();
    }
    void TearDown() override
    {
        panel.reset();
        processor.reset();
        QM_Plugin_Template::Knob_Weight = 1.0;
    }
    Panel& make (float scale = 1.0f)
    {
        processor->uiScaleCurrent = scale;
        panel = std::make_unique<Panel> (*processor);
        panel->setBounds (0, 0, (int) (365 * scale), (int) (702 * scale));
        // Start from a clean history: what the tree has not taken yet is not an action.
        processor->parameterState.copyState();
        processor->undoManager.clearUndoHistory();
        processor->presetEditedMark = false;
        return *panel;
    }
    // The undo manager records a parameter once the tree takes it; copying the state makes it take it now.
    void settle()
    {
        pump();
        processor->parameterState.copyState();
    }

    std::unique_ptr<QM_Plugin_Template> processor;
    std::unique_ptr<Panel> panel;
};
