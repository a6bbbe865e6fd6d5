/*
 * Draws the editor's bottom picture layer from four stacked image children that never take clicks:
 * backdrop, Line/Mic plate, unaged face and aged face, from back to front. The constructor applies
 * everything once. After that, Image_Load swaps the face pair when a reload was requested or the
 * models changed, Line_Mic_SetUP re-picks the plate, and each paint serves the processor's
 * Condition request. Pictures come from Picture_Cache on first use and stay in per-slot arrays, so
 * later switches reuse them. The faces' on-screen size is faceWidth and faceHeight times the UI
 * scale, applied only in resized.
 */
#include "editor/UI_BG_and_Panel.h"

#include "editor/Layer_Image_Cache.h"

#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

namespace
{
constexpr int lineMicResources[4] = { 235, 236, 237, 238 }; // mono LINE, stereo LINE, mono MIC, stereo MIC

// Reads a parameter's current value by its ID; getRawParameterValue gives null for an unknown ID,
// and then the fallback is returned.
float parameterValue (QM_Plugin_Template& p, const char* id, float fallback)
{
    if (auto* v = p.parameterState.getRawParameterValue (id))
        return v->load();
    return fallback;
}
} // namespace

UI_BG_and_Panel::UI_BG_and_Panel (QM_Plugin_Template& p)
    : backdropImage (std::make_unique<juce::ImageComponent>())
    , lineMicPlate (std::make_unique<juce::ImageComponent>())
    , newPanelFace (std::make_unique<juce::ImageComponent>())
    , agedPanelFace (std::make_unique<juce::ImageComponent>())
    , processor (p)
{
    setInterceptsMouseClicks (false, false);
    backdropImage->setImage (Picture_Cache::get (287), juce::RectanglePlacement::stretchToFit);
    for (auto* c : { backdropImage.get(), lineMicPlate.get(), newPanelFace.get(), agedPanelFace.get() })
    {
        c->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*c);
    }
    processor.lineMicRepaint = false;
    Line_Mic_SetUP();
    applyConditionAlpha();
    // Raising the reload request right before Image_Load makes the first call apply the faces and
    // consume the request.
    processor.backgroundImageReload = true;
    Image_Load();
}

UI_BG_and_Panel::~UI_BG_and_Panel() = default;

std::pair<int, int> UI_BG_and_Panel::facePair (int compFamily, int eqModel)
{
    if (compFamily < 0 || compFamily > 1 || eqModel < 0 || eqModel > 2)
        return { -1, -1 };
    // Faces sit in consecutive pairs: family 1, model 2 gives 98 + 2 * (3 + 2) = 108, so {108,
    // 109}; the six pairs cover the 12 slots of facePictures.
    const int unaged = 98 + 2 * (3 * compFamily + eqModel);
    return { unaged, unaged + 1 };
}

int UI_BG_and_Panel::lineMicPicture (bool stereo, bool mic)
{
    // The index is mic * 2 + stereo, so a stereo input with the switch on MIC picks entry 3.
    return lineMicResources[(mic ? 2 : 0) + (stereo ? 1 : 0)];
}

float UI_BG_and_Panel::conditionAlpha() const
{
    // A missing parameter counts as 100, which is fully opaque; Condition 40 gives 0.4, and values
    // outside 0 to 100 are clamped.
    return juce::jlimit (0.0f, 1.0f, parameterValue (processor, "Condition", 100.0f) * 0.01f);
}

bool UI_BG_and_Panel::mainInputIsStereo() const
{
    // The input counts as stereo only when the main input bus exists and has exactly two channels;
    // anything else uses the mono plate.
    return processor.getBusCount (true) > 0 && processor.getChannelCountOfBus (true, 0) == 2;
}

void UI_BG_and_Panel::Image_Load()
{
    const int family = (int) parameterValue (processor, "Comp Select", 0.0f);
    const int eq = (int) parameterValue (processor, "EQ Select", 0.0f);
    const auto pair = facePair (family, eq);
    // Out-of-range models leave the faces untouched. The exchange below is not reached, so any
    // pending reload request stays raised.
    if (pair.first < 0)
        return;

    // The slot is the unaged picture's offset, for example 10 for 108; the aged picture sits at
    // slot + 1.
    const auto slot = (size_t) (pair.first - 98);
    if (!facePictures[slot].isValid())
    {
        facePictures[slot] = Picture_Cache::get (pair.first);
        facePictures[slot + 1] = Picture_Cache::get (pair.second);
    }

    // A model change seen in the parameters applies even when no audio block has raised the request yet.
    const bool requested = processor.backgroundImageReload.exchange (false);
    if (!requested && family == shownFamily && eq == shownEq)
        return;

    const auto& unaged = facePictures[slot];
    // Only the sizes are stored here; the faces take them at the next resized.
    faceWidth = unaged.isValid() ? unaged.getWidth() : 0;
    faceHeight = unaged.isValid() ? unaged.getHeight() : 0;
    newPanelFace->setImage (unaged, juce::RectanglePlacement::stretchToFit);
    agedPanelFace->setImage (facePictures[slot + 1], juce::RectanglePlacement::stretchToFit);
    shownFamily = family;
    shownEq = eq;
}

void UI_BG_and_Panel::Line_Mic_SetUP()
{
    const float s = processor.uiScaleCurrent.load();
    const bool mic = parameterValue (processor, "LINE MIC", 0.0f) >= 0.5f;
    const int resource = lineMicPicture (mainInputIsStereo(), mic);
    // The four plate resources map onto slots 0 to 3 by their offset from the first one.
    auto& picture = lineMicPictures[(size_t) (resource - 235)];
    if (!picture.isValid())
        picture = Picture_Cache::get (resource);
    lineMicPlate->setImage (picture, juce::RectanglePlacement::stretchToFit);
    const double w = picture.isValid() ? picture.getWidth() : 0;
    const double h = picture.isValid() ? picture.getHeight() : 0;
    // The plate is drawn at 80 % of its scaled size: width 200 at scale 1.5 gives 240 pixels.
    lineMicPlate->setBounds (0, 0, (int) (0.8 * (double) s * w), (int) (0.8 * (double) s * h));
}

bool UI_BG_and_Panel::applyConditionAlpha()
{
    // Compared as the framework stores it (8 bits), so an unchanged value never repaints.
    const float alpha = conditionAlpha();
    // Example: 0.401 and 0.4 both round to 102, so they count as unchanged.
    if (juce::roundToInt (agedPanelFace->getAlpha() * 255.0f) == juce::roundToInt (alpha * 255.0f))
        return false;
    agedPanelFace->setAlpha (alpha);
    agedPanelFace->repaint();
    return true;
}

void UI_BG_and_Panel::setFaceCaching (bool cached)
{
    Layer_Image_Cache::setFor (*newPanelFace, cached);
    Layer_Image_Cache::setFor (*agedPanelFace, cached);
}

void UI_BG_and_Panel::paint (juce::Graphics&)
{
    servePaintRequests();
}

void UI_BG_and_Panel::servePaintRequests()
{
    // The exchange consumes the request so each one is served once; the companion flag is cleared
    // along with it.
    if (processor.conditionUiFlags[1].exchange (false))
    {
        processor.conditionUiFlags[0] = false;
        applyConditionAlpha();
        // Caching is switched back on only if it was enabled for this layer.
        if (imageCachingSet)
            setFaceCaching (true);
    }
}

void UI_BG_and_Panel::resized()
{
    const float s = processor.uiScaleCurrent.load();
    backdropImage->setBounds (getLocalBounds());
    // The faces are placed at the origin at their picture size times the UI scale; they are not
    // stretched to the component.
    const auto fw = (int) ((float) faceWidth * s), fh = (int) ((float) faceHeight * s);
    newPanelFace->setBounds (0, 0, fw, fh);
    agedPanelFace->setBounds (0, 0, fw, fh);
    Line_Mic_SetUP();
}

void UI_BG_and_Panel::visibilityChanged()
{
    // Becoming visible makes the next Image_Load reapply the faces even when the models are
    // unchanged.
    if (isVisible())
        processor.backgroundImageReload = true;
}
