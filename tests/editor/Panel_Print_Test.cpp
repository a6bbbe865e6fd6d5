// What is printed on the panels (knob names, scale labels and marks, section captions) stays in sight: no control,
// neighbouring picture or value read-out is drawn over it, for every compressor and equaliser model.
#include "tests/editor/Editor_Fixture.h"
#include "widgets/Knob_QM_Mod.h"

#include <algorithm>

namespace
{
// Printed ink: the bright cream of the panel lettering, fully opaque.
bool printed (juce::Colour c)
{
    return c.getAlpha() == 255 && c.getRed() > 185 && c.getGreen() > 170 && c.getBlue() > 120
           && c.getRed() >= c.getBlue() + 25;
}

// Shows every value read-out and lists the knobs' round areas (editor coordinates): a read-out over a knob may hide
// the knob's own marks there, which hovering the knob does anyway.
void showReadOuts (juce::Component& c, juce::Component& editor,
                   std::vector<std::pair<juce::Point<float>, float>>& knobs)
{
    if (auto* knob = dynamic_cast<Knob_QM_Mod*> (&c))
    {
        // The knob turns at the centre of its film-strip frame; its printed ring reaches a little beyond its body.
        const auto& strip = knob->stripImage;
        const float fw = (float) strip.getWidth(),
                    fh = (float) strip.getHeight() / (float) juce::jmax (1, knob->frameCount);
        const float k = knob->imageScale;
        const auto centre = editor.getLocalPoint (knob, juce::Point<float> (fw * 0.5f * k, fh * 0.5f * k));
        knobs.push_back ({ centre, (juce::jmin (fw, fh) * 0.35f + 9.0f) * k });
        for (juce::Component* part :
             { (juce::Component*) knob->labelBackground.get(), (juce::Component*) knob->valueLabel.get() })
        {
            part->setAlpha (1.0f);
            knob->addAndMakeVisible (part);
        }
    }
    for (auto* child : c.getChildren())
        showReadOuts (*child, editor, knobs);
}

// Printed pixels of `picture` (as laid out in the editor) that the whole editor no longer shows: something lies over
// them. Marks under a knob's own shadow darken a little, so a pixel counts only when it lost most of its light.
std::vector<juce::Point<int>> coveredPrint (juce::Component& editor, const juce::Image& shown, juce::Component& picture)
{
    std::vector<juce::Point<int>> covered;
    for (auto* c = &picture; c != &editor; c = c->getParentComponent())
        if (c == nullptr || !c->isVisible())
            return covered;
    const auto alone = picture.createComponentSnapshot (picture.getLocalBounds());
    const auto origin = editor.getLocalPoint (&picture, juce::Point<int>());
    for (int y = 0; y < alone.getHeight(); ++y)
        for (int x = 0; x < alone.getWidth(); ++x)
        {
            const auto own = alone.getPixelAt (x, y);
            if (!printed (own))
                continue;
            const auto at = origin + juce::Point<int> (x, y);
            if (!shown.getBounds().contains (at))
                continue;
            if (shown.getPixelAt (at.x, at.y).getPerceivedBrightness() < own.getPerceivedBrightness() * 0.6f)
                covered.push_back (at);
        }
    return covered;
}
} // namespace

using Panel_Print = Editor_Fixture;

TEST_F (Panel_Print, StaysInSightForEveryModelAndWithReadOutsShown)
{
    auto set = [this] (const char* id, float plain)
    {
        auto* p = processor->parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    for (int comp = 0; comp < 2; ++comp)
        for (int eq = 0; eq < 3; ++eq)
            for (bool readOuts : { false, true })
            {
                set ("Comp Select", (float) comp);
                set ("EQ Select", (float) eq);
                auto editor = editorAt (1.0f);
                editor->createComponentSnapshot (editor->getLocalBounds()); // first paint serves the requests
                std::vector<std::pair<juce::Point<float>, float>> knobs;
                if (readOuts)
                    showReadOuts (*editor, *editor, knobs);
                const auto shown = editor->createComponentSnapshot (editor->getLocalBounds());

                auto& km = *editor->browser->knobMaster;
                auto& pre = *km.knob1Pre;
                auto& cmp = *km.knob2Comp;
                auto& eqp = *km.knob3Eq;
                auto& mas = *km.knob4Mas;
                std::vector<std::pair<const char*, juce::Component*>> pictures {
                    { "preamp plate", pre.panelPlate.get() },
                    { "trim scale", pre.trimBackground.get() },
                    { "preamp badge", pre.preampBadge.get() },
                    { "compressor plate", cmp.panelPlate.get() },
                    { "threshold scale", cmp.thresholdBackground.get() },
                    { "ratio scale", cmp.ratioBackground.get() },
                    { "recovery scale", cmp.recoveryBackground.get() },
                    { "makeup scale", cmp.makeupBackground.get() },
                    { "mix scale", cmp.mixBackground.get() },
                    { "equaliser plate", eqp.panelPlate.get() },
                    { "master plate", mas.panelPlate.get() },
                    { "condition scale", mas.conditionBackground.get() },
                    { "master gain scale", mas.masterGainBackground.get() },
                };
                const char* bands[] = { "hi freq", "mid freq", "low freq", "high pass", "low pass" };
                for (size_t b = 0; b < eqp.bandBackgrounds.size(); ++b)
                    pictures.push_back ({ bands[b], eqp.bandBackgrounds[b].get() });
                const char* gains[] = { "hi gain", "mid gain", "low gain" };
                for (size_t g = 0; g < eqp.gainBackgrounds.size(); ++g)
                    pictures.push_back ({ gains[g], eqp.gainBackgrounds[g].get() });

                for (auto [name, picture] : pictures)
                {
                    auto covered = coveredPrint (*editor, shown, *picture);
                    // The line/mic face is laid over the preamp plate's top on purpose (it carries its own title).
                    if (picture == pre.panelPlate.get())
                    {
                        const auto face = editor->getLocalArea (&pre, pre.lineMicFace->getBounds());
                        covered.erase (std::remove_if (covered.begin(), covered.end(),
                                                       [&] (juce::Point<int> q) { return face.contains (q); }),
                                       covered.end());
                    }
                    covered.erase (std::remove_if (covered.begin(), covered.end(),
                                                   [&] (juce::Point<int> q)
                                                   {
                                                       return std::any_of (
                                                           knobs.begin(), knobs.end(),
                                                           [q] (const auto& k) {
                                                               return k.first.getDistanceFrom (q.toFloat()) < k.second;
                                                           });
                                                   }),
                                   covered.end());
                    EXPECT_TRUE (covered.empty()) << name << " (compressor " << comp << ", equaliser " << eq
                                                  << (readOuts ? ", read-outs shown" : "") << "): " << covered.size()
                                                  << " printed pixels covered, first at " << covered.front().toString();
                }
            }
}
