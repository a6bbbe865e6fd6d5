// Widget gallery: the widgets on real pictures, driven by fake levels, rendered to a screenshot.
// Runs only when CORVEX_GALLERY_OUT names the screenshot to write (see the README).
#include "widgets/Multi_ImageMeter.h"
#include "widgets/Multi_Image_Knob.h"
#include "widgets/On_Off_Push_Image_Button.h"
#include "widgets/One_ImageMeter.h"
#include "widgets/Picture_Cache.h"
#include "widgets/Single_Image_Knob2.h"

#include <gtest/gtest.h>

namespace
{
class Gallery : public juce::Component
{
public:
    Gallery()
    {
        setSize (1180, 700);
        const struct
        {
            int strip, frames, background, x, y;
            double fraction;
        } knobs[]
            = { { 358, 121, 351, 20, 20, 0.55 }, { 379, 121, 326, 230, 20, 0.8 },  { 387, 121, 334, 400, 20, 0.2 },
                { 366, 5, 312, 20, 240, 0.5 },   { 375, 7, 322, 230, 240, 0.67 },  { 399, 121, 347, 430, 240, 0.5 },
                { 364, 121, 309, 20, 470, 0.3 }, { 368, 121, 314, 170, 470, 0.9 }, { 398, 81, 346, 330, 470, 0.1 } };
        for (const auto& k : knobs)
        {
            auto background = Picture_Cache::get (k.background);
            backgrounds.push_back ({ background, { k.x, k.y, background.getWidth(), background.getHeight() } });
            auto knob = std::make_unique<Multi_Image_Knob> (0, true);
            knob->setRange (0.0, 1.0);
            knob->setImage (Picture_Cache::get (k.strip), k.frames, false);
            knob->setValue (k.fraction, juce::dontSendNotification);
            const auto frameW = knob->frameWidth, frameH = knob->frameHeight;
            knob->setBounds (k.x, k.y, frameW, frameH);
            knob->drawWidth = frameW;
            knob->drawHeight = frameH;
            knob->Update();
            addAndMakeVisible (*knob);
            filmKnobs.push_back (std::move (knob));
        }
        small.knobImage = Picture_Cache::get (0);
        small.setRange (0.8, 2.0);
        small.startDegrees = -135.0;
        small.skewed = true;
        small.setValue (1.4, juce::dontSendNotification);
        small.update_Knob_Rad (270.0);
        small.setBounds (500, 480, 96, 96);
        addAndMakeVisible (small);

        grFace = Picture_Cache::get (272);
        grMeter.minDb = -20.0f;
        grMeter.maxDb = 0.0f;
        grMeter.setImage (Picture_Cache::get (273), 401, true, false);
        grMeter.setBounds (640, 20, 240, 124);
        addAndMakeVisible (grMeter);
        lampMeter.minDb = -26.0f;
        lampMeter.maxDb = -2.0f;
        lampMeter.setImage (Picture_Cache::get (269), 101, true, false);
        lampMeter.setBounds (900, 60, 35, 36);
        addAndMakeVisible (lampMeter);

        for (int i = 0; i < 4; ++i)
        {
            auto bar = std::make_unique<One_ImageMeter>();
            bar->setBounds (960 + 34 * i, 20, 28, 612);
            bar->setImage_with_Sum (Picture_Cache::get (245 + i), 3, Picture_Cache::get (257 + i), 1.0f, 5, -15, 0, 0);
            addAndMakeVisible (*bar);
            bars.push_back (std::move (bar));
        }

        const struct
        {
            int on, off, press, x, y;
            bool state;
        } buttons[] = { { 129, 128, 130, 640, 180, true }, { 132, 131, 133, 790, 180, false },
                        { 111, 110, 112, 640, 300, true }, { 136, 135, 135, 780, 300, true },
                        { 290, 289, 289, 640, 450, true }, { 292, 291, 291, 640, 590, false } };
        for (const auto& b : buttons)
        {
            auto button = std::make_unique<On_Off_Push_Image_Button> (1);
            button->onImage = Picture_Cache::get (b.on);
            button->offImage = Picture_Cache::get (b.off);
            button->pressImage = Picture_Cache::get (b.press);
            button->button->setToggleState (b.state, juce::dontSendNotification);
            button->button->setImage (button->onImage, button->offImage, button->pressImage, true);
            button->setBounds (b.x, b.y, button->onImage.getWidth(), button->onImage.getHeight());
            addAndMakeVisible (*button);
            pushButtons.push_back (std::move (button));
        }
        drive (0);
    }

    // Fake programme levels: a slow swell per bar, the compressor working on the peaks.
    void drive (int tick)
    {
        for (size_t i = 0; i < bars.size(); ++i)
            bars[i]->updateValue ((float) (0.35 + 0.3 * std::sin (tick * 0.21 + (double) i * 0.9)));
        grMeter.updateFrame (std::pow (10.0, -7.0 / 20.0));
        lampMeter.updateFrame (std::pow (10.0, -9.0 / 20.0));
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1b1c1f));
        for (const auto& [image, area] : backgrounds)
            g.drawImageAt (image, area.getX(), area.getY());
        g.drawImageAt (grFace, 640, 20);
    }

    std::vector<std::pair<juce::Image, juce::Rectangle<int>>> backgrounds;
    std::vector<std::unique_ptr<Multi_Image_Knob>> filmKnobs;
    Single_Image_Knob2 small { true };
    juce::Image grFace;
    Multi_ImageMeter grMeter, lampMeter;
    std::vector<std::unique_ptr<One_ImageMeter>> bars;
    std::vector<std::unique_ptr<On_Off_Push_Image_Button>> pushButtons;
};
} // namespace

TEST (Widget_Gallery, WritesAScreenshotWhenAsked)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("CORVEX_GALLERY_OUT", {});
    if (target.isEmpty())
        GTEST_SKIP() << "set CORVEX_GALLERY_OUT to write the gallery";
    Gallery gallery;
    for (int tick = 0; tick < 30; ++tick)
        gallery.drive (tick);
    const auto shot = gallery.createComponentSnapshot (gallery.getLocalBounds());
    juce::File file (target);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
}
