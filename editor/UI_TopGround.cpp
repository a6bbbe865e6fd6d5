/*
 * Holds a single picture child that ignores clicks, like the layer itself, and is stretched over
 * the whole layer; paint draws nothing of its own.
 */
#include "editor/UI_TopGround.h"

#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

UI_TopGround::UI_TopGround (QM_Plugin_Template& p)
    : topFrameImage (std::make_unique<juce::ImageComponent>())
    , processor (p)
{
    setInterceptsMouseClicks (false, false);
    topFrameImage->setInterceptsMouseClicks (false, false);
    topFrameImage->setImage (Picture_Cache::get (288), juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (*topFrameImage);
}

UI_TopGround::~UI_TopGround() = default;

void UI_TopGround::resized()
{
    topFrameImage->setBounds (0, 0, getWidth(), getHeight());
}
