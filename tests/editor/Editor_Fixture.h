#pragma once

#include "editor/PluginEditor.h"
#include "platform/Display_Provider.h"
#include "platform/Support_Paths.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <memory>

// A processor with its support folders in a temporary folder and a chosen display work area, restored afterwards.
class Editor_Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::createTempFile ("corvex_editor");
        root.createDirectory();
        paths = { root.getChildFile ("Documents"), root.getChildFile ("config") };
        SupportPaths::setOverride (paths);
        setDisplay (1920, 1055);
        processor = std::make_unique<QM_Plugin_Template>();
        resetStatics();
    }

    void TearDown() override
    {
        processor.reset();
        SupportPaths::setOverride ({});
        Display_Provider::setOverride (nullptr);
        root.deleteRecursively();
        resetStatics();
    }

    static void resetStatics()
    {
        QM_Plugin_Template::Knob_Weight = 1.0;
        QM_Plugin_Template::Meter_Scale_Change = 0.0f;
        QM_Plugin_Template::Material_SingleClick = false;
        QM_Plugin_Template::Def_Anime_Off = false;
        QM_Plugin_Template::Step_Preamp = false;
        QM_Plugin_Template::Step_Comp = false;
        QM_Plugin_Template::Update_Check = true;
        QM_Plugin_Template::Update_Notification = false;
    }

    static void setDisplay (int w, int h)
    {
        Display_Provider::setOverride (std::make_shared<Fixed_Display_Provider> (juce::Rectangle<int> (0, 0, w, h)));
    }

    // An editor at scale s, laid out (the start timer's work done by hand).
    std::unique_ptr<QM_Plugin_Template_Editor> editorAt (float s)
    {
        optionsFile().deleteFile(); // a file an earlier paint wrote would override the scale
        processor->optionsLoaded = true;
        processor->uiScaleSaved = s;
        auto e = std::make_unique<QM_Plugin_Template_Editor> (*processor);
        return e;
    }

    juce::File optionsFile() const
    {
        return paths.documents.getChildFile ("Halvern/Corvex Channel/Preference/Def.Corvex_Channel_Setup");
    }

    juce::File root;
    SupportPaths paths;
    std::unique_ptr<QM_Plugin_Template> processor;
};
