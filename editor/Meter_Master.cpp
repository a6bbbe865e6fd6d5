#include "editor/Meter_Master.h"

#include "editor/Meter_Over.h"
#include "editor/Meter_Reading.h"
#include "processor/PluginProcessor.h"
#include "widgets/Picture_Cache.h"

#include <cmath>

namespace
{
struct Bar_Layout
{
    int picture, cap;
    float x, widthFactor;
    float capScale; // times the editor scale
    int a, b, c, d; // cap x at mid levels, cap y, and the high and low x offsets
};

constexpr Bar_Layout barLayouts[Meter_Master::numBars] = {
    { 245, 257, 99.0f, 0.9f, 1.1f, 3, -13, 1, -2 },    { 246, 258, 115.0f, 0.9f, 1.0f, 3, -13, 1, -2 },
    { 247, 259, 138.0f, 0.9f, 1.0f, 4, -13, 1, -1 },   { 248, 260, 153.0f, 0.94f, 1.1f, 3, -13, 2, -1 },
    { 265, 261, 1278.0f, 0.96f, 1.1f, 3, -13, -2, 0 }, { 266, 262, 1293.0f, 0.9f, 1.1f, 3, -13, -2, 1 },
    { 267, 263, 1317.0f, 0.9f, 1.1f, 3, -13, -2, 2 },  { 268, 264, 1333.0f, 0.9f, 1.1f, 2, -13, -3, 2 },
};

constexpr int barPictureWidth = 28, barPictureHeight = 612;
constexpr int needleFrames = 401, lampFrames = 101;
constexpr int peakBarsFirst[] = { 0, 3, 4, 7 };
constexpr int vuBars[] = { 1, 2, 5, 6 };
} // namespace

int Meter_Master::barManager (int bar)
{
    static constexpr int managers[numBars] = {
        QM_Plugin_Template::meterInputPeak, QM_Plugin_Template::meterInputRms,   QM_Plugin_Template::meterInputRms,
        QM_Plugin_Template::meterInputPeak, QM_Plugin_Template::meterOutputPeak, QM_Plugin_Template::meterOutputRms,
        QM_Plugin_Template::meterOutputRms, QM_Plugin_Template::meterOutputPeak,
    };
    return managers[juce::jlimit (0, numBars - 1, bar)];
}

int Meter_Master::barChannel (int bar)
{
    static constexpr int channels[numBars] = { 0, 0, 1, 1, 0, 0, 1, 1 };
    return channels[juce::jlimit (0, numBars - 1, bar)];
}

bool Meter_Master::isPeakBar (int bar)
{
    return bar == 0 || bar == 3 || bar == 4 || bar == 7;
}

Meter_Master::Meter_Master (QM_Plugin_Template& owner)
    : processor (owner)
{
    setInterceptsMouseClicks (false, false);

    grFace = std::make_unique<juce::ImageComponent>();
    grFace->setImagePlacement (juce::RectanglePlacement::centred);
    grNeedle = std::make_unique<Multi_ImageMeter>();
    grNeedle->minDb = -20.0f;
    grNeedle->maxDb = 0.0f;
    grNeedle->power = 1.0f;

    const int family = processor.compFamily.load();
    if (family == 0 || family == 1)
    {
        Set_Comp_Select_For_Meter_Load (family + 1);
        Set_Comp_Select_For_Meter_OK (family + 1);
    }

    for (auto& bar : bars)
    {
        bar = std::make_unique<One_ImageMeter>();
        bar->updateValue (0.0f); // -100 dB: the resting value 0.001
    }

    driveLamp = std::make_unique<Multi_ImageMeter>();
    driveLamp->minDb = -26.0f;
    driveLamp->maxDb = -2.0f;
    driveLamp->power = 1.0f;
    driveLamp->updateFrame (0.0);
    set_RED_Image();

    addAndMakeVisible (*grFace);
    addAndMakeVisible (*grNeedle);
    for (auto& bar : bars)
        addAndMakeVisible (*bar);
    addAndMakeVisible (*driveLamp);
    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (false, false);

    startTimer (16);
}

Meter_Master::~Meter_Master()
{
    stopTimer();
}

void Meter_Master::Set_Comp_Select_For_Meter_Load (const int& family)
{
    if (family == 1)
    {
        if (!faceFamily1.isValid())
        {
            faceFamily1 = Picture_Cache::get (272);
            needleFamily1 = Picture_Cache::get (273);
        }
    }
    else if (!faceFamily2.isValid())
    {
        faceFamily2 = Picture_Cache::get (276);
        needleFamily2 = Picture_Cache::get (277);
    }
}

void Meter_Master::Set_Comp_Select_For_Meter_OK (const int& family)
{
    // Showing a family whose pictures were never asked for loads them first rather than showing an empty dial.
    Set_Comp_Select_For_Meter_Load (family);
    const auto& face = family == 1 ? faceFamily1 : faceFamily2;
    const auto& needle = family == 1 ? needleFamily1 : needleFamily2;
    if (grFace->getImage() != face || grFace->getImagePlacement() != juce::RectanglePlacement::stretchToFit)
        grFace->setImage (face, juce::RectanglePlacement::stretchToFit);
    faceWidth = face.isValid() ? (int) (0.8 * face.getWidth()) : 0;
    faceHeight = face.isValid() ? (int) (0.8 * face.getHeight()) : 0;
    grNeedle->setImage (needle, needleFrames, true, false);
    updateNeedle();
    grNeedle->repaint();
    grFace->repaint();
}

void Meter_Master::set_RED_Image()
{
    const int model = processor.preampModel.load();
    if (model >= 0 && model <= 2)
        lampStrip = Picture_Cache::get (269 + model);
    driveLamp->setImage (lampStrip, lampFrames, true, false);
}

void Meter_Master::Set_Mater_Scale (const int& reference)
{
    for (int i = 0; i < numBars; ++i)
    {
        auto& bar = *bars[(size_t) i];
        if (isPeakBar (i))
        {
            bar.minDb = -48.0f;
            bar.maxDb = 1.0f;
            bar.power = 1.0f;
        }
        else
        {
            bar.minDb = (float) ((double) reference - 130.0);
            bar.maxDb = (float) ((double) reference - 16.0);
            bar.power = 13.0f;
        }
    }
}

void Meter_Master::All_setResize()
{
    const double s = (double) processor.uiScaleCurrent.load();
    const juce::Rectangle<int> gr ((int) (454.0 * s), (int) (177.5 * s), (int) (faceWidth * s),
                                   (int) (faceHeight * s + 0.5));
    grFace->setBounds (gr);
    grNeedle->setBounds (gr);

    for (int i = 0; i < numBars; ++i)
    {
        const auto& l = barLayouts[i];
        auto& bar = *bars[(size_t) i];
        bar.setBounds ((int) (l.x * s), (int) (214.0 * s), (int) (barPictureWidth * (double) l.widthFactor * s),
                       (int) (barPictureHeight * 0.8 * s));
        bar.setImage_with_Sum (Picture_Cache::get (l.picture), 3, Picture_Cache::get (l.cap), (float) (l.capScale * s),
                               l.a, l.b, l.c, l.d);
    }

    const double stripWidth = lampStrip.isValid() ? lampStrip.getWidth() : 35.0;
    const double stripHeight = lampStrip.isValid() ? lampStrip.getHeight() : 3635.0;
    driveLamp->setBounds ((int) (221.0 * s), (int) (528.0 * s), (int) (stripWidth * 0.8 * s),
                          (int) (stripHeight * 0.007920792 * s));

    const float W = (float) grNeedle->getWidth(), H = (float) grNeedle->getHeight(), sf = (float) s;
    grRepaintArea = { 13.0f * sf, 12.0f * sf, 0.4f * W,  0.47f * W,  0.87f * W,
                      0.77f * H,  2.0f * sf,  3.0f * sf, 24.0f * sf, 24.0f * sf };
}

void Meter_Master::visibilityChanged()
{
    if (!isVisible())
        return;
    const int family = processor.compFamily.load();
    if (family == 0 || family == 1)
    {
        Set_Comp_Select_For_Meter_Load (family + 1);
        Set_Comp_Select_For_Meter_OK (family + 1);
    }
}

void Meter_Master::updateNeedle()
{
    auto& manager = *processor.meterManagers[QM_Plugin_Template::meterGainReduction];
    grNeedle->updateFrame (Meter_Reading::read (manager, Meter_Reading::combined));
}

void Meter_Master::repaintClipped (juce::Component& c, juce::Rectangle<int> area)
{
    area = area.getIntersection (c.getLocalBounds());
    if (!area.isEmpty())
        c.repaint (area);
}

Meter_Master::Shown_Pixels Meter_Master::shownPixels (int i) const
{
    const auto& bar = *bars[(size_t) juce::jlimit (0, numBars - 1, i)];
    Shown_Pixels p;
    p.top = bar.litTop();
    p.cap = bar.capArea().translated (bar.getX(), bar.getY()).getIntersection (bar.getBounds());
    if (meterOverlay != nullptr)
        p.glowRise = meterOverlay->glows[(size_t) juce::jlimit (0, numBars - 1, i)]->overlayRise();
    return p;
}

void Meter_Master::repaintChange (int i, const Shown_Pixels& before, const Shown_Pixels& now)
{
    auto& bar = *bars[(size_t) i];
    ++barRepaints;
    if (before.top < 0)
    {
        // Nothing shown yet since the last layout: the whole bar.
        bar.repaint();
        if (meterOverlay != nullptr)
            repaint (meterOverlay->glows[(size_t) i]->getBounds());
        return;
    }
    // The rows between the old and the new top of the lit part, the cap where it was and where it is, and the rows
    // of the glow that its slide alters: every pixel the change can alter, and the layers above redraw there with
    // them.
    if (before.top != now.top)
    {
        const int y0 = juce::jmin (before.top, now.top), y1 = juce::jmax (before.top, now.top);
        bar.repaint (0, y0, bar.getWidth(), y1 - y0);
    }
    auto repaintMoved = [this] (juce::Rectangle<int> was, juce::Rectangle<int> is)
    {
        if (was == is)
            return;
        for (const auto& area : { was, is })
            if (!area.isEmpty())
                repaint (area);
    };
    repaintMoved (before.cap, now.cap);
    if (meterOverlay != nullptr && before.glowRise != now.glowRise)
    {
        const auto& glow = *meterOverlay->glows[(size_t) i];
        for (const auto& area : glow.overlayChange (before.glowRise, now.glowRise))
            repaint (area + glow.getPosition());
    }
}

void Meter_Master::tick()
{
    ++meterTick;
    if (processor.overlayPanelShown.load())
        return;

    auto& reduction = *processor.meterManagers[QM_Plugin_Template::meterGainReduction];
    const double g = Meter_Reading::read (reduction, Meter_Reading::combined);
    const float frameBefore = grNeedle->frame;
    grNeedle->updateFrame (g);
    const auto& r = grRepaintArea;
    // A needle that has not moved needs no pixels. One that moved is redrawn over the whole sweep of its dial: our
    // needle pivots below the dial's centre and rests at the right, so an area growing from the left with the
    // reduction would leave its old position standing; and its foot turns with it below the sweep's lower edge, so
    // the area reaches down to the dial's bottom.
    const juce::Rectangle<int> sweep ((int) r[0], (int) r[1], (int) r[4],
                                      juce::jmax ((int) r[5], grNeedle->getHeight() - (int) r[1]));
    if (grNeedle->frame != frameBefore || meterTick % 30 == 0)
        repaintClipped (*grNeedle, sweep);

    const bool skipBars = meterPhase;
    meterPhase = !meterPhase;
    if (!skipBars)
    {
        for (const auto* group : { peakBarsFirst, vuBars })
            for (int k = 0; k < 4; ++k)
            {
                const int i = group[k];
                Meter_Reading::feed (*bars[(size_t) i], *processor.meterManagers[(size_t) barManager (i)],
                                     barChannel (i), isPeakBar (i) ? Meter_Reading::peakLift : 1.0);
            }

        const float lampBefore = driveLamp->frame;
        driveLamp->updateFrame (Meter_Reading::read (*processor.driveLevel));
        // The lamp's frames differ up to its edges, beyond the glass's rectangle: a changed frame repaints it all.
        if (driveLamp->frame != lampBefore)
            driveLamp->repaint();
    }

    // The glows change what they show only in the ticks that repaint their change (below).
    if (meterOverlay != nullptr && !processor.overlayPanelShown.load())
        meterOverlay->updateGlows (!skipBars);

    // A bar is redrawn (with the frame and glow above it) only when its lit part, cap or glow moved by a whole pixel
    // since its last repaint: a level that changes below the screen's resolution costs nothing.
    if (!skipBars)
        for (const auto* group : { peakBarsFirst, vuBars })
            for (int k = 0; k < 4; ++k)
            {
                const int i = group[k];
                auto& bar = *bars[(size_t) i];
                const auto shown = shownPixels (i);
                if (bar.getLocalBounds().isEmpty() || shown == lastShown[(size_t) i])
                    continue;
                repaintChange (i, lastShown[(size_t) i], shown);
                lastShown[(size_t) i] = shown;
            }
}
