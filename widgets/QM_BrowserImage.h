#pragma once

#include <juce_graphics/juce_graphics.h>

// The pictures of the preset browser, the lock panel and the options menu.
// Member k is picture resources[k]; handles come from the picture cache, so every bank shares one decoded copy and a
// picture is decoded only when it is first drawn. A picture that cannot be read leaves its member null.
class QM_BrowserImage
{
public:
    QM_BrowserImage();

    static constexpr int numImages = 41;
    // Resource number of each member, in member order.
    static const int resources[numImages];

    juce::Image image0;
    juce::Image image1;
    juce::Image image2;
    juce::Image image3;
    juce::Image image4;
    juce::Image image5;
    juce::Image image6;
    juce::Image image7;
    juce::Image image8;
    juce::Image image9;
    juce::Image image10;
    juce::Image image11;
    juce::Image image12;
    juce::Image image13;
    juce::Image image14;
    juce::Image image15;
    juce::Image image16;
    juce::Image image17;
    juce::Image image18;
    juce::Image image19;
    juce::Image image20;
    juce::Image image21;
    juce::Image image22;
    juce::Image image23;
    juce::Image image24;
    juce::Image image25;
    juce::Image image26;
    juce::Image image27;
    juce::Image image28;
    juce::Image image29;
    juce::Image image30;
    juce::Image image31;
    juce::Image image32;
    juce::Image image33;
    juce::Image image34;
    juce::Image image35;
    juce::Image image36;
    juce::Image image37;
    juce::Image image38;
    juce::Image image39;
    juce::Image image40;
};
