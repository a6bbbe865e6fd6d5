// The options menu, headless: every switch writes its static and, through the editor's next paint, the options file;
// "Analog Noise" follows its parameter both ways; reset; the update status texts; the close paths; and the menu's
// screenshot written into the build tree.
#include "editor/AF_Anime.h"
#include "editor/For_Anime_Meter.h"
#include "editor/Menu_Section.h"
#include "editor/Update_Checker.h"
#include "tests/editor/Editor_Fixture.h"
#include "tests/widgets/Pointer_Fake.h"
#include "widgets/Picture_Cache.h"

namespace
{
void pump (int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}
} // namespace

class Menu_Section_Test : public Editor_Fixture
{
protected:
    void SetUp() override
    {
        Editor_Fixture::SetUp();
        QM_Plugin_Template::Def_Anime_Off = true; // no fades: the states show at once
        QM_Plugin_Template::Updater_Init = false;
        QM_Plugin_Template::Updater_Init2 = false;
        LatestVersionCheckerAndUpdater::NewVersion_Check = 0;
        editor = editorAt (1.0f);
        editor->optionsSettleMs = 0; // write at the first paint after the change
        menu = &editor->browser->menu();
        editor->browser->menu().open();
    }
    void TearDown() override
    {
        editor.reset();
        QM_Plugin_Template::Updater_Init = false;
        QM_Plugin_Template::Updater_Init2 = false;
        LatestVersionCheckerAndUpdater::NewVersion_Check = 0;
        Editor_Fixture::TearDown();
    }
    // The editor's paint serves the requests and writes the file.
    juce::var paintAndReadFile()
    {
        editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.5f);
        return juce::JSON::parse (optionsFile().loadFileAsString());
    }
    float noiseValue() const { return processor->parameterState.getParameter ("Analog Noise")->getValue(); }

    std::unique_ptr<QM_Plugin_Template_Editor> editor;
    Menu_Section* menu = nullptr;
};

TEST_F (Menu_Section_Test, EveryToggleWritesItsStaticAndTheOptionsFile)
{
    struct Case
    {
        juce::Button* button;
        std::atomic<bool>* option;
        const char* key;
    };
    const Case cases[] = {
        { menu->clickModeToggle->button.get(), &QM_Plugin_Template::Material_SingleClick, "Option_Material_Click" },
        { menu->animationToggle->button.get(), &QM_Plugin_Template::Def_Anime_Off, "Option_Anime_OnOff" },
        { menu->preampStepToggle->button.get(), &QM_Plugin_Template::Step_Preamp, "Option_Step1_OnOff" },
        { menu->compStepToggle->button.get(), &QM_Plugin_Template::Step_Comp, "Option_Step2_OnOff" },
        { menu->updateCheckToggle->button.get(), &QM_Plugin_Template::Update_Check, "Option_Update_Check_OnOff" },
    };
    for (const auto& c : cases)
        for (int round = 0; round < 2; ++round)
        {
            const bool before = c.option->load();
            const auto face = dynamic_cast<On_Off_Push_Image_Button_E*> (c.button)->currentImage;
            c.button->triggerClick();
            pump();
            EXPECT_EQ (c.option->load(), !before) << c.key;
            EXPECT_NE (dynamic_cast<On_Off_Push_Image_Button_E*> (c.button)->currentImage, face) << c.key;
            const auto file = paintAndReadFile();
            EXPECT_EQ ((bool) file.getProperty (c.key, before), !before) << c.key;
        }
}

TEST_F (Menu_Section_Test, KnobWeightAndNoiseSegments)
{
    menu->knobWeightKnob->slider->setValue (1.6, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (QM_Plugin_Template::Knob_Weight.load(), 1.6);
    EXPECT_EQ (paintAndReadFile().getProperty ("Option_Slider_Weight", {}).toString(), "1.6");
    // 1.0 stands at the middle of the sweep.
    menu->knobWeightKnob->slider->setValue (1.0, juce::sendNotificationSync);
    EXPECT_NEAR (menu->knobWeightKnob->slider->angle, 0.0, 1e-4);

    const juce::Image faces[] = { Picture_Cache::get (91), Picture_Cache::get (92), Picture_Cache::get (93) };
    for (int k : { 0, 2, 1 })
    {
        menu->noiseButtons[(size_t) k]->triggerClick();
        pump();
        EXPECT_FLOAT_EQ (noiseValue(), (float) k / 2.0f);
        EXPECT_EQ (menu->noisePicture->button->currentImage.getWidth(), faces[k].getWidth());
        EXPECT_EQ (menu->noiseIndex(), k);
    }
    // The host (or a preset, or undo) changes the parameter: the menu's picture follows.
    processor->parameterState.getParameter ("Analog Noise")->setValueNotifyingHost (0.0f);
    pump();
    EXPECT_EQ (menu->noiseIndex(), 0);
}

TEST_F (Menu_Section_Test, AStoredKnobWeightIsKeptUntilTheKnobMovesUnlessAboveTheRange)
{
    struct Case
    {
        double stored, kept, shown;
    };
    for (const auto& c : { Case { 0.5, 0.5, 0.8 }, Case { 2.1, 2.0, 2.0 }, Case { 1.3, 1.3, 1.3 } })
    {
        SCOPED_TRACE (c.stored);
        editor.reset();
        QM_Plugin_Template::Knob_Weight = c.stored;
        editor = editorAt (1.0f);
        editor->optionsSettleMs = 0;
        menu = &editor->browser->menu();
        pump(); // the knob's change notification
        EXPECT_DOUBLE_EQ (QM_Plugin_Template::Knob_Weight.load(), c.kept);
        EXPECT_DOUBLE_EQ (menu->knobWeightKnob->slider->getValue(), c.shown);
        // The file holds what the knob shows; the process keeps the stored value until the file is read again.
        EXPECT_DOUBLE_EQ ((double) paintAndReadFile().getProperty ("Option_Slider_Weight", {}), c.shown);
        EXPECT_DOUBLE_EQ (QM_Plugin_Template::Knob_Weight.load(), c.kept);
    }
    // Moving the knob takes its value.
    menu->knobWeightKnob->slider->setValue (0.9, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (QM_Plugin_Template::Knob_Weight.load(), 0.9);
}

TEST_F (Menu_Section_Test, SmallKnobsResetOnAModifierClickOnlyAndTurnInsideTheirBox)
{
    Pointer_Fake pointer;
    struct Case
    {
        Knob_QM_Simple_Single* knob;
        double turned, reset;
    };
    for (const auto& c :
         { Case { menu->knobWeightKnob.get(), 1.6, 1.0 }, Case { menu->meterScaleKnob.get(), -4.0, 0.0 } })
    {
        auto& slider = *c.knob->slider;
        EXPECT_TRUE (c.knob->isVisible());
        // The picture turns at 0.55 of its size inside a box of 0.6 of it (58 and 53 pixels at scale 1).
        EXPECT_EQ (c.knob->getWidth(), 58);
        EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 53, 53));
        EXPECT_EQ (slider.getMouseDragSensitivity(), 270);

        // A double click, which must not reset, comes through the window's peer: Menu_Window_Test.cpp.
        slider.setValue (c.turned, juce::sendNotificationSync);
        c.knob->mouseDown (mouseEventOn (slider, juce::ModifierKeys::altModifier));
        c.knob->mouseUp (mouseEventOn (slider, juce::ModifierKeys::altModifier));
        pump();
        EXPECT_DOUBLE_EQ (slider.getValue(), c.reset);
    }
    // Every press frees the pointer for an unbounded drag and every release puts it back.
    EXPECT_EQ (pointer.unboundedDrags, 2);
    EXPECT_EQ (pointer.restoredTo.size(), 2u);
    EXPECT_DOUBLE_EQ (QM_Plugin_Template::Knob_Weight.load(), 1.0);
    EXPECT_FLOAT_EQ (QM_Plugin_Template::Meter_Scale_Change.load(), 0.0f);

    // The drag extent follows the processor's scale and the knob weight: trunc(270 x 1.5 x 1.2).
    editor.reset();
    processor->widgetScale = 1.5f;
    QM_Plugin_Template::Knob_Weight = 1.2;
    editor = editorAt (1.0f);
    EXPECT_EQ (editor->browser->menu().knobWeightKnob->slider->getMouseDragSensitivity(), 486);
    EXPECT_EQ (editor->browser->menu().meterScaleKnob->slider->getMouseDragSensitivity(), 486);
}

TEST_F (Menu_Section_Test, MeterReferenceKnobMovesTheMetersAndTheFileHoldsItsValue)
{
    menu->meterScaleKnob->slider->setValue (-4.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (QM_Plugin_Template::Meter_Scale_Change.load(), -4.0f);
    EXPECT_EQ (menu->meterScaleValue->getText(), "-4 dB");
    EXPECT_DOUBLE_EQ ((double) paintAndReadFile().getProperty ("Option_Meter_Scale", {}), -4.0);
    // The VU bars' window follows the new reference.
    EXPECT_FLOAT_EQ (editor->meterMaster->bars[1]->minDb, -134.0f);

    // A stored reference off the knob's steps, or outside them, is taken as the nearest step when the editor opens:
    // the knob, its text, every meter and the file written back all hold that one value from the start.
    for (const auto& [stored, used] :
         { std::pair { "-3", -2.0 }, { "1", 2.0 }, { "5", 2.0 }, { "7", 2.0 }, { "-20", -8.0 } })
    {
        SCOPED_TRACE (stored);
        editor.reset();
        ASSERT_TRUE (optionsFile().replaceWithText (
            juce::String (R"({"Option_Resize_Scale": 1.0, "Option_Meter_Scale": ")") + stored + "\"}"));
        editor = std::make_unique<QM_Plugin_Template_Editor> (*processor);
        editor->optionsSettleMs = 0;
        menu = &editor->browser->menu();
        for (const char* when : { "opened", "after its first events" })
        {
            EXPECT_DOUBLE_EQ (menu->meterScaleKnob->slider->getValue(), used) << when;
            EXPECT_EQ (menu->meterScaleValue->getText(), Menu_Section::meterReferenceText (used)) << when;
            EXPECT_FLOAT_EQ (QM_Plugin_Template::Meter_Scale_Change.load(), (float) used) << when;
            EXPECT_FLOAT_EQ (editor->meterMaster->bars[1]->minDb, (float) used - 130.0f) << when;
            EXPECT_FLOAT_EQ (editor->meterOver->glows[1]->minDb, (float) used - 150.0f) << when;
            const auto& tubes = *editor->browser->knobMaster->flavorPanel->tubeMeter;
            EXPECT_FLOAT_EQ (tubes.tubeMeters[For_Anime_Meter::tubeB]->minDb, (float) used - 130.0f) << when;
            pump();
        }
        EXPECT_DOUBLE_EQ ((double) paintAndReadFile().getProperty ("Option_Meter_Scale", {}), used);
    }
}

TEST_F (Menu_Section_Test, ResetRestoresDefaultsButKeepsTheUpdateSwitch)
{
    QM_Plugin_Template::Material_SingleClick = true;
    QM_Plugin_Template::Step_Preamp = true;
    QM_Plugin_Template::Step_Comp = true;
    QM_Plugin_Template::Update_Check = false;
    menu->knobWeightKnob->slider->setValue (1.8, juce::sendNotificationSync);
    menu->noiseButtons[2]->triggerClick();
    pump();
    menu->resetButton->button->triggerClick();
    pump();
    EXPECT_FALSE (QM_Plugin_Template::Material_SingleClick.load());
    EXPECT_FALSE (QM_Plugin_Template::Def_Anime_Off.load());
    EXPECT_FALSE (QM_Plugin_Template::Step_Preamp.load());
    EXPECT_FALSE (QM_Plugin_Template::Step_Comp.load());
    EXPECT_FALSE (QM_Plugin_Template::Update_Check.load());
    EXPECT_EQ (menu->noiseIndex(), 1);
    EXPECT_FLOAT_EQ (noiseValue(), 0.5f);
    const auto file = paintAndReadFile();
    EXPECT_DOUBLE_EQ (QM_Plugin_Template::Knob_Weight.load(), 1.0);
    EXPECT_DOUBLE_EQ (menu->knobWeightKnob->slider->getValue(), 1.0);
    EXPECT_EQ (file.getProperty ("Option_Slider_Weight", {}).toString(), "1");
    EXPECT_FALSE ((bool) file.getProperty ("Option_Step1_OnOff", true));
    EXPECT_FALSE ((bool) file.getProperty ("Option_Update_Check_OnOff", true));
}

TEST_F (Menu_Section_Test, UpdateStatusTexts)
{
    struct Case
    {
        int status;
        const char* text;
        juce::uint32 colour;
    };
    const Case cases[] = { { 0, "No Check", 0xFF808080 },
                           { 2, "No Internet Connect", 0xFFFFA500 },
                           { 3, "No New Update", 0xFF808080 } };
    QM_Plugin_Template::Updater_Init = true;
    for (const auto& c : cases)
    {
        LatestVersionCheckerAndUpdater::NewVersion_Check = c.status;
        menu->pollUpdateStatus();
        EXPECT_EQ (menu->updateStatusLabel->getText(), c.text);
        EXPECT_EQ (menu->updateStatusLabel->findColour (juce::Label::textColourId).getARGB(), c.colour);
        EXPECT_FALSE (menu->downloadButton->isVisible());
    }
    // Status 1 with no usable address: the version shows once per opening, without a link to open.
    LatestVersionCheckerAndUpdater::NewVersion_Check = 1;
    menu->pollUpdateStatus();
    EXPECT_TRUE (menu->updateStatusLabel->getText().startsWith ("v "));
    EXPECT_TRUE (menu->downloadUrl.isEmpty());
    EXPECT_TRUE (QM_Plugin_Template::Update_Notification.load());
    menu->updateStatusLabel->setText ("latched", juce::dontSendNotification);
    menu->pollUpdateStatus();
    EXPECT_EQ (menu->updateStatusLabel->getText(), "latched");
    // The panel container shows its notice at its next paint.
    editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.5f);
    EXPECT_TRUE (editor->browser->knobMaster->updateNotice->isVisible());
}

TEST_F (Menu_Section_Test, ClosesOnBackdropAndEscapeAndWithAnimations)
{
    ASSERT_TRUE (menu->isVisible());
    ASSERT_TRUE (editor->browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), editor.get()));
    EXPECT_FALSE (menu->isVisible());

    // With animations, the close fades and the menu's own timer hides it even when the owner stopped that timer.
    QM_Plugin_Template::Def_Anime_Off = false;
    menu->open();
    pump (150);
    menu->stopTimer();
    menu->close();
    for (int i = 0; i < 40 && menu->isVisible(); ++i)
        pump (20);
    EXPECT_FALSE (menu->isVisible());
    EXPECT_FALSE (processor->overlayPanelShown.load());
}

TEST_F (Menu_Section_Test, YearNoticeTable)
{
    for (const auto& [year, picture] :
         { std::pair { 2021, 25 }, { 2022, 25 }, { 2026, 29 }, { 2029, 32 }, { 2030, 25 } })
        EXPECT_EQ (Menu_Section::yearNoticePicture (year), picture) << year;
}

TEST_F (Menu_Section_Test, Screenshot)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("CORVEX_SCREENSHOT_DIR", {});
    if (dir.isEmpty())
        GTEST_SKIP() << "set CORVEX_SCREENSHOT_DIR to write the screenshots";
    QM_Plugin_Template::Updater_Init = true;
    LatestVersionCheckerAndUpdater::NewVersion_Check = 3;
    menu->pollUpdateStatus();
    const auto shot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto out = juce::File (dir).getChildFile ("options_menu.png");
    out.getParentDirectory().createDirectory();
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat().writeImageToStream (shot, stream);
    EXPECT_TRUE (stream.openedOk());
}
