#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class QM_Plugin_Template;

// The bottom picture layer: the backdrop, the Line/Mic plate at the left edge, and the front faces of the four
// section panels, unaged beneath and aged on top with an opacity of Condition / 100. The faces follow
// "Comp Select" and "EQ Select", the plate follows the input bus and "LINE MIC": the parameters, not the audio
// thread's mirrors, so the picture is right even while the host runs no blocks.
class UI_BG_and_Panel : public juce::Component
{
public:
    explicit UI_BG_and_Panel (QM_Plugin_Template& processor);
    ~UI_BG_and_Panel() override;

    // Applies the face pair of the selected models when a reload was requested or the models changed.
    void Image_Load();
    // Picks, applies and sizes the Line/Mic plate.
    void Line_Mic_SetUP();
    // Sets the aged face's opacity from "Condition"; true when it changed.
    bool applyConditionAlpha();
    // Switches image caching of the two faces on or off (off while "Condition" moves).
    void setFaceCaching (bool cached);

    // The end of a "Condition" drag caches the faces again; run on every paint of this layer.
    void servePaintRequests();

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    // Face pair for (compressor family, equaliser model): unaged and aged resource numbers; {-1, -1} when out of range.
    static std::pair<int, int> facePair (int compFamily, int eqModel);
    // Line/Mic plate resource for the input kind and switch.
    static int lineMicPicture (bool stereo, bool mic);

    bool imageCachingSet = false;
    int faceWidth = 100, faceHeight = 100;
    int shownFamily = -1, shownEq = -1;

    std::unique_ptr<juce::ImageComponent> backdropImage, lineMicPlate, newPanelFace, agedPanelFace;

private:
    float conditionAlpha() const;
    bool mainInputIsStereo() const;

    QM_Plugin_Template& processor;
    std::array<juce::Image, 4> lineMicPictures;
    std::array<juce::Image, 12> facePictures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UI_BG_and_Panel)
};
