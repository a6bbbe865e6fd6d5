#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The cached picture of a static layer (backdrop, panel faces, top frame, dial face). Like the framework's own
// buffering it renders the component once into an image at the device's pixel size and redraws it only when
// invalidated; but it copies that image through the clip's rectangles instead of clipping the whole layer-sized
// image to them, so the meters repainting a few thin strips of a full-editor layer cost only those strips. A whole
// layer of pictures cached this way is one copy per repainted pixel instead of one blend per picture.
class Layer_Image_Cache : public juce::CachedComponentImage
{
public:
    explicit Layer_Image_Cache (juce::Component& owner);

    // Switches this cache on or off for a component (off: the component paints itself again).
    static void setFor (juce::Component& component, bool cached);
    static bool isCached (const juce::Component& component);

    // Work the owner's paint does on every paint (serving a request flag, say): run before each paint of the cached
    // picture too, since the owner's own paint then runs only when the picture is rebuilt.
    std::function<void()> onPaint;

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;
};
