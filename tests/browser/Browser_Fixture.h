#pragma once

#include "browser/FileManager.h"
#include "platform/Support_Paths.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// A processor whose support folders live in a temporary folder, removed afterwards.
class Browser_Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("corvex_browser");
        root.createDirectory();
        SupportPaths::setOverride ({ root.getChildFile ("Documents"), root.getChildFile ("config") });
        processor = std::make_unique<QM_Plugin_Template>();
    }

    void TearDown() override
    {
        processor.reset();
        SupportPaths::setOverride ({});
        root.deleteRecursively();
    }

    // Lets the parameter tree catch up with parameter changes (the framework flushes them on a timer).
    static void pump (int ms = 700) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    float value (const char* id) const { return processor->parameterState.getParameter (id)->getValue(); }
    void set (const char* id, float v) { processor->parameterState.getParameter (id)->setValueNotifyingHost (v); }

    juce::File root;
    std::unique_ptr<QM_Plugin_Template> processor;
};
