// The LV2 description of the built bundle, read as an LV2 host reads it: every scale point lies in its parameter's
// range and carries the text the plug-in itself (and so the VST3) gives at that value, the gain-reduction meter is
// read-only, and the maker's links lead somewhere. Runs on the bundle named by CORVEX_LV2_BUNDLE (CTest:
// lv2_description); skipped without it.
#include "platform/Support_Paths.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace
{
struct Scale_Point
{
    juce::String label;
    double value = 0.0;
};

// A parsed block: iri is the trimmed line above the head, minimum and maximum read 0 when absent,
// and points keep file order.
struct Lv2_Parameter
{
    juce::String iri, label;
    double minimum = 0.0, maximum = 0.0;
    std::vector<Scale_Point> points;
};

// The parameter blocks of JUCE's description ("plug:<iri>\n\ta lv2:Parameter ;" ... " .").
std::vector<Lv2_Parameter> parameterBlocks (const juce::String& ttl)
{
    std::vector<Lv2_Parameter> result;
    const juce::String head = "\ta lv2:Parameter ;\n";
    for (int at = ttl.indexOf (head); at >= 0; at = ttl.indexOf (at + head.length(), head))
    {
        // Skipping the newline at at - 1 lets lastIndexOfChar find the one before the subject
        // line; with none, -1 + 1 gives 0.
        const int start = ttl.substring (0, at - 1).lastIndexOfChar ('\n') + 1; // the line before
        const int end = ttl.indexOf (at, " .\n");
        const auto block = ttl.substring (at, end);
        Lv2_Parameter p;
        p.iri = ttl.substring (start, at).trim();
        // The block's first rdfs:label is taken as the parameter's own, so it must come before
        // every scale point's label.
        p.label
            = block.fromFirstOccurrenceOf ("rdfs:label \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        p.minimum = block.fromFirstOccurrenceOf ("lv2:minimum ", false, false).getDoubleValue();
        p.maximum = block.fromFirstOccurrenceOf ("lv2:maximum ", false, false).getDoubleValue();
        auto rest = block.fromFirstOccurrenceOf ("lv2:scalePoint", false, false);
        while (rest.contains ("rdfs:label \""))
        {
            Scale_Point point;
            rest = rest.fromFirstOccurrenceOf ("rdfs:label \"", false, false);
            point.label = rest.upToFirstOccurrenceOf ("\"", false, false);
            // Each point's value is the first rdf:value after its label, so the label must come
            // first.
            point.value = rest.fromFirstOccurrenceOf ("rdf:value ", false, false).getDoubleValue();
            p.points.push_back (point);
        }
        result.push_back (p);
    }
    return result;
}

// The items of a "patch:writable" or "patch:readable" list.
juce::StringArray patchList (const juce::String& ttl, const juce::String& kind)
{
    // The list runs from "\tpatch:<kind>" to the first " ;"; without that key it is empty.
    const auto list
        = ttl.fromFirstOccurrenceOf ("\tpatch:" + kind, false, false).upToFirstOccurrenceOf (" ;", false, false);
    juce::StringArray items;
    // Trimming and dropping empties absorbs the line breaks and tabs between the comma-separated
    // items.
    items.addTokens (list, ",", {});
    items.trim();
    items.removeEmptyStrings();
    return items;
}

class Lv2_Description : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bundle = juce::File (juce::SystemStats::getEnvironmentVariable ("CORVEX_LV2_BUNDLE", {}));
        // An empty path means the variable is unset; the test is then skipped, not failed.
        if (bundle.getFullPathName().isEmpty())
            GTEST_SKIP() << "set CORVEX_LV2_BUNDLE to the built LV2 bundle";
        ttl = bundle.getChildFile ("dsp.ttl").loadFileAsString();
        ASSERT_TRUE (ttl.isNotEmpty()) << bundle.getFullPathName();
        // createTempFile only names a unique path; the folder made from it holds the Documents and
        // config folders handed to SupportPaths before the processor is built.
        home = juce::File::createTempFile ("corvex_lv2");
        home.createDirectory();
        SupportPaths::setOverride ({ home.getChildFile ("Documents"), home.getChildFile ("config") });
        processor = std::make_unique<QM_Plugin_Template>();
    }

    void TearDown() override
    {
        // The processor goes first, while the override still points at the temporary folder.
        processor.reset();
        SupportPaths::setOverride ({});
        if (home.exists())
            home.deleteRecursively();
    }

    // The first ranged parameter with this display name, in processor order, or nullptr.
    juce::RangedAudioParameter* parameterNamed (const juce::String& name) const
    {
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->name == name)
                return ranged;
        return nullptr;
    }

    juce::File bundle, home;
    juce::String ttl;
    std::unique_ptr<QM_Plugin_Template> processor;
};
} // namespace

TEST_F (Lv2_Description, ScalePointsLieInTheirRangeWithThePluginsOwnTexts)
{
    const auto blocks = parameterBlocks (ttl);
    // One block per parameter, so a missing block or one too many fails here.
    ASSERT_EQ (blocks.size(), (size_t) processor->getParameters().size());
    int checked = 0;
    for (const auto& block : blocks)
    {
        auto* parameter = parameterNamed (block.label);
        ASSERT_NE (parameter, nullptr) << block.label;
        const auto& range = parameter->getNormalisableRange();
        // The bounds are compared in real units, not normalised ones.
        EXPECT_DOUBLE_EQ (block.minimum, range.start) << block.label;
        EXPECT_DOUBLE_EQ (block.maximum, range.end) << block.label;
        // Only discrete parameters with 2 to 999 steps must list one point per step.
        if (parameter->isDiscrete() && parameter->getNumSteps() >= 2 && parameter->getNumSteps() < 1000)
        {
            EXPECT_EQ (block.points.size(), (size_t) parameter->getNumSteps()) << block.label;
        }
        for (const auto& point : block.points)
        {
            EXPECT_GE (point.value, block.minimum) << block.label << " " << point.label;
            EXPECT_LE (point.value, block.maximum) << block.label << " " << point.label;
            // The point's label must equal the parameter's own text at that value, which is
            // normalised first.
            const auto text = parameter->getText (parameter->convertTo0to1 ((float) point.value), 1024);
            EXPECT_EQ (point.label, text) << block.label << " at " << point.value;
            ++checked;
        }
    }
    // Over 60 points in all, so a parse that finds none cannot pass.
    EXPECT_GT (checked, 60);

    // The two cases LV2 hosts showed wrongly: the defaults of "Ratio" and "Analog Noise".
    std::map<juce::String, juce::String> atDefault;
    for (const auto& block : blocks)
    {
        auto* p = parameterNamed (block.label);
        for (const auto& point : block.points)
            if (point.value == p->convertFrom0to1 (p->getDefaultValue()))
                atDefault[block.label] = point.label;
    }
    // operator[] yields an empty string where no point sits at the default, so that case fails
    // too.
    EXPECT_EQ (atDefault["Ratio"], "3:1");
    EXPECT_EQ (atDefault["Analog Noise"], "Enable Mute");
}

TEST_F (Lv2_Description, GainReductionIsReadOnlyAndTheOthersAreWritable)
{
    // Every parameter must be readable and all but Gain Reduction writable; finding no Gain
    // Reduction block fails at the end.
    const auto writable = patchList (ttl, "writable");
    const auto readable = patchList (ttl, "readable");
    juce::String reductionIri;
    for (const auto& block : parameterBlocks (ttl))
    {
        if (block.label == "Gain Reduction")
            reductionIri = block.iri;
        else
            EXPECT_TRUE (writable.contains (block.iri)) << block.label;
        EXPECT_TRUE (readable.contains (block.iri)) << block.label;
    }
    ASSERT_TRUE (reductionIri.isNotEmpty());
    EXPECT_FALSE (writable.contains (reductionIri));
}

TEST_F (Lv2_Description, TheMakersLinksAreReal)
{
    const auto uri = juce::SystemStats::getEnvironmentVariable ("CORVEX_LV2_URI", "https://halvern.com/");
    const auto site = uri.upToFirstOccurrenceOf ("//", true, false)
                      + uri.fromFirstOccurrenceOf ("//", false, false).upToFirstOccurrenceOf ("/", false, false);
    const auto maker
        = ttl.fromFirstOccurrenceOf ("doap:maintainer [", false, false).upToFirstOccurrenceOf ("]", false, false);
    EXPECT_TRUE (maker.contains ("foaf:homepage <" + site + "/> ;")
                 || maker.contains ("foaf:homepage <" + site + "> ;"))
        << maker;
    // No empty IRI "<>" may appear in the maintainer block or as any mailbox.
    EXPECT_FALSE (maker.contains ("<>")) << maker;
    EXPECT_FALSE (ttl.contains ("foaf:mbox <>"));

    // As an LV2 host lists it.
    const auto lv2info = juce::File ("/usr/bin/lv2info");
    // Without lv2info, the checks above are the whole test.
    if (!lv2info.existsAsFile())
        return;
    juce::ChildProcess info;
    // LV2_PATH names the bundle's parent folder so that lv2info finds the built bundle by this
    // URI.
    const auto command
        = "env LV2_PATH=" + bundle.getParentDirectory().getFullPathName() + " " + lv2info.getFullPathName() + " " + uri;
    ASSERT_TRUE (info.start (command));
    juce::StringArray lines;
    lines.addLines (info.readAllProcessOutput());
    lines.trim();
    juce::String homepage, mail;
    for (const auto& line : lines)
    {
        if (line.startsWith ("Author Homepage:"))
            homepage = line.fromFirstOccurrenceOf (":", false, false).trim();
        if (line.startsWith ("Author Email:"))
            mail = line.fromFirstOccurrenceOf (":", false, false).trim();
    }
    EXPECT_EQ (homepage, site) << lines.joinIntoString ("\n");
    EXPECT_EQ (mail, "") << lines.joinIntoString ("\n");
}
