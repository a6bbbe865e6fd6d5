// The processor's parameters, value texts, constants, saved state and A/B snapshot.
#include "platform/Support_Paths.h"
#include "processor/Constants.h"
#include "processor/Host_Detection.h"
#include "processor/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "tests/common/Processor_Test_Access.h"
#include "tests/processor/ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The parameter with an ID; an unknown ID fails the test and gives a stand-in, never a null reference.
juce::RangedAudioParameter& param (QM_Plugin_Template& p, const juce::String& id)
{
    // A hit is returned as the concrete parameter object, so callers can cast it to its choice or
    // float type as the layout and text tests below do.
    if (auto* parameter = p.parameterState.getParameter (id))
        return *parameter;
    ADD_FAILURE() << "no parameter \"" << id << "\"";
    // One static parameter answers every failed lookup, so anything written to it is seen by the
    // next unknown ID; the failure is already recorded, so the test still fails.
    static juce::AudioParameterFloat standIn (juce::ParameterID { "unknown", 1 }, "unknown", 0.0f, 1.0f, 0.0f);
    return standIn;
}

float rawValue (QM_Plugin_Template& p, const juce::String& id)
{
    // The atomic holds the value in the parameter's own units (Trim 3.5, a choice as its index),
    // not its 0 to 1 form; an unknown ID yields null.
    auto* value = p.parameterState.getRawParameterValue (id);
    if (value == nullptr)
    {
        ADD_FAILURE() << "no parameter \"" << id << "\"";
        // 0 keeps the caller running; the failure is already on record.
        return 0.0f;
    }
    return value->load();
}

void setRaw (QM_Plugin_Template& p, const juce::String& id, float value)
{
    // Values are given in plain units, as the defaults table below lists them, and handed to the
    // shared helper.
    test_utils::setParameter (p, id, value);
}

juce::MemoryBlock blobFromText (const juce::String& xmlText)
{
    // Builds a state blob in the layout BlobLayout checks on real output: a four-byte magic, a
    // four-byte length, then the text with its terminating null.
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    // A placeholder for the length, overwritten once the full size is known.
    out.writeInt (0);
    out.writeString (xmlText);
    // The stream writes into the external block; flush trims the block to what was written, so
    // getSize below counts only header, text and null.
    out.flush();
    // The length leaves out the eight header bytes and the null: a 50-byte text gives a 59-byte
    // block and a stored length of 50.
    const auto size = static_cast<uint32_t> (block.getSize() - 9);
    // Overwrites bytes four to seven, the placeholder, with that length.
    block.copyFrom (&size, 4, 4);
    return block;
}

std::vector<float> allValues (QM_Plugin_Template& p)
{
    // Normalised 0 to 1 values in the processor's parameter order, the gain-reduction parameter
    // included, so two calls compare element by element.
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace

TEST (Parameters, LayoutOrderKindsAndDefaults)
{
    QM_Plugin_Template p;
    const auto& parameters = p.getParameters();
    // The parameters listed in ParamID::all come first and in that order, each named by its ID and
    // with no unit label; index 31 follows them.
    ASSERT_EQ (parameters.size(), 32);
    for (int i = 0; i < ParamID::count; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, juce::String (ParamID::all[static_cast<size_t> (i)]));
        EXPECT_EQ (withId->getName (100), juce::String (ParamID::all[static_cast<size_t> (i)]));
        EXPECT_EQ (withId->getLabel(), juce::String());
    }
    // The last parameter is the gain-reduction meter the host reads; it starts at 0 and is the
    // same object the processor writes through.
    auto* reduction = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[31]);
    EXPECT_EQ (reduction->paramID, "reduction");
    EXPECT_EQ (reduction->getName (100), "Gain Reduction");
    EXPECT_EQ (reduction->getCategory(), juce::AudioProcessorParameter::compressorLimiterGainReductionMeter);
    EXPECT_EQ (reduction->getValue(), 0.0f);
    EXPECT_EQ (Processor_Test_Access (p).reductionParameter, reduction);

    // Defaults in plain units; choice parameters give their index, so Low Pass 5 is its "OFF"
    // entry checked below.
    const std::pair<const char*, float> defaults[] = {
        { "Preamp Select", 0 }, { "Trim", 0 },        { "Preamp", 10 },       { "LINE MIC", 0 },
        { "Preamp Enable", 1 }, { "Comp Select", 0 }, { "Threshold", 10 },    { "Ratio", 2 },
        { "Recovery", 1 },      { "Gain Makeup", 0 }, { "Comp Mix", 100 },    { "Nuance Slam", 0 },
        { "Comp Enable", 1 },   { "EQ Select", 0 },   { "Hi Freq", 2 },       { "Hi Gain", 0 },
        { "Mid Freq", 2 },      { "Mid Gain", 0 },    { "Mid HiQ", 1 },       { "Low Freq", 4 },
        { "Low Gain", 0 },      { "High Pass", 0 },   { "Low Pass", 5 },      { "EQ Enable", 1 },
        { "OverSampling", 0 },  { "Routing", 1 },     { "Analog Flavor", 0 }, { "Condition", 50 },
        { "MasterGain", 0 },    { "Power", 1 },       { "Analog Noise", 1 },
    };
    for (const auto& [id, value] : defaults)
        EXPECT_FLOAT_EQ (rawValue (p, id), value) << id;

    auto& lowPass = dynamic_cast<juce::AudioParameterChoice&> (param (p, "Low Pass"));
    EXPECT_EQ (lowPass.choices[0], "6kHz");
    EXPECT_EQ (lowPass.choices[5], "OFF");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param (p, "EQ Select")).choices[2], "MOD");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param (p, "Preamp Select")).choices[2], "Mod");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param (p, "Analog Noise")).choices.size(), 3);
}

TEST (Parameters, ValueTexts)
{
    struct Case
    {
        juce::String text;
        juce::String expected;
    };
    // Gain2 shows 0.005, 0.01 and -0.01 all as "0dB" while 0.02 keeps its decimals; WetDryText
    // names the ends "Dry" and "Wet" and gives nothing past 100.
    const Case cases[] = {
        { Text::Gain2 (0.005f, 10), "0dB" },           { Text::Gain2 (0.02f, 10), "0.02dB" },
        { Text::Gain2 (-0.01f, 10), "0dB" },           { Text::Gain2 (0.01f, 10), "0dB" },
        { Text::Gain2 (-20.0f, 10), "-20dB" },         { Text::Gain2 (-3.5f, 10), "-3.5dB" },
        { Text::Gain2 (12.0f, 10), "12dB" },           { Text::ThresholdText (-20.0f, 10), "-20.0dB" },
        { Text::ThresholdText (10.0f, 10), "10.0dB" }, { Text::ThresholdText (-12.5f, 10), "-12.5dB" },
        { Text::WetDryText (0.0f, 10), "Dry" },        { Text::WetDryText (0.1f, 10), "0.1%" },
        { Text::WetDryText (99.9f, 10), "99.9%" },     { Text::WetDryText (100.0f, 10), "Wet" },
        { Text::WetDryText (50.0f, 10), "50.0%" },     { Text::WetDryText (101.0f, 10), "" },
        { Text::Percent2Text (50.0f, 10), "50%" },     { Text::Percent2Text (33.3f, 10), "33.3%" },
        { Text::LineMicText (true, 10), "MIC" },       { Text::LineMicText (false, 10), "LINE" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);

    // ThresholdReader only reads a number followed by "dB": a bare "-12" or a bare "dB" both read
    // as 0.
    const std::pair<juce::String, float> thresholdReads[]
        = { { "-20.0dB", -20.0f }, { "dB", 0.0f }, { "-12", 0.0f }, { "-12.5dB", -12.5f }, { "", 0.0f } };
    for (const auto& [text, value] : thresholdReads)
        EXPECT_FLOAT_EQ (Text::ThresholdReader (text), value) << text;
    // "Wet" reads as 0, not 100; only a number with "%" gives a percentage.
    EXPECT_FLOAT_EQ (Text::WetDryReader ("Dry"), 0.0f);
    EXPECT_FLOAT_EQ (Text::WetDryReader ("Wet"), 0.0f);
    EXPECT_FLOAT_EQ (Text::WetDryReader ("42.5%"), 42.5f);
    EXPECT_FLOAT_EQ (Text::Percent2Reader ("50%"), 50.0f);
    // The reader matches "MIC" with its case, so lower-case "mic" counts as LINE.
    EXPECT_FALSE (Text::LineMicReader ("mic"));
    EXPECT_TRUE (Text::LineMicReader ("MIC"));
    EXPECT_FALSE (Text::LineMicReader ("LINE"));

    // Through the host-facing parameter objects as well.
    QM_Plugin_Template p;
    EXPECT_EQ (param (p, "Threshold").getCurrentValueAsText(), "10.0dB");
    EXPECT_EQ (param (p, "Comp Mix").getCurrentValueAsText(), "Wet");
    EXPECT_EQ (param (p, "Condition").getCurrentValueAsText(), "50%");
    EXPECT_EQ (param (p, "LINE MIC").getCurrentValueAsText(), "LINE");
    // Ratio is held as an index: the default 2 shows "3:1" and "6:1" reads back as 4.
    EXPECT_EQ (param (p, "Ratio").getCurrentValueAsText(), "3:1");
    EXPECT_EQ (param (p, "Preamp").getCurrentValueAsText(), "10dB");
    EXPECT_FLOAT_EQ (param (p, "LINE MIC").getValueForText ("MIC"), 1.0f);
    EXPECT_FLOAT_EQ (param (p, "Ratio").convertFrom0to1 (param (p, "Ratio").getValueForText ("6:1")), 4.0f);
}

TEST (Constants, PathsLocksColoursFonts)
{
    EXPECT_EQ (MAC_Factory_PRESET_FILE_PATH, "Halvern/Corvex Channel/Asset/Preset/FactoryPreset_v1_0");
    EXPECT_EQ (MAC_User_PRESET_FILE_PATH_OLD, "Audio/Presets/Halvern/Corvex Channel/Preset/UserPreset");
    EXPECT_FALSE (MAC_User_PRESET_FILE_PATH_OLD.contains ("Asset"));
    EXPECT_EQ (MAC_PDF_Jpn, "Halvern/Corvex Channel/Documentation/Corvex_User_Guide_Japanese.pdf");
    // Every path is checked to be relative, with no leading or trailing slash and no empty segment
    // between separators.
    for (const auto* path : { &MAC_PDF_Eng, &MAC_PDF_Jpn, &MAC_Load_Def_FILE_PATH, &MAC_PRESET_FILE_PATH,
                              &MAC_User_PRESET_FILE_PATH, &MAC_User_PRESET_FILE_PATH_OLD, &MAC_Factory_PRESET_FILE_PATH,
                              &Win_PRESET_FILE_PATH, &Win_Factory_PRESET_FILE_PATH })
    {
        EXPECT_FALSE (path->endsWith ("/")) << *path;
        EXPECT_FALSE (path->startsWith ("/")) << *path;
        EXPECT_FALSE (path->contains ("//")) << *path;
    }

    // The six placeholder lock names are the numbers 8 to 13, and none of them may equal a
    // parameter ID.
    const juce::String* placeholderNames[]
        = { &Lock8_Name, &Lock9_Name, &Lock10_Name, &Lock11_Name, &Lock12_Name, &Lock13_Name };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (*placeholderNames[i], juce::String (i + 8));
        for (const auto* id : ParamID::all)
            EXPECT_NE (*placeholderNames[i], juce::String (id));
    }
    EXPECT_EQ (Lock5, "No_Ovs_Load");
    EXPECT_EQ (Lock5_Name, "OverSampling");
    // The two patch-name colours share their RGB and differ only in alpha.
    EXPECT_EQ (PatchName_Color.getARGB() & 0x00FFFFFF, PatchName_Color_Sub.getARGB() & 0x00FFFFFF);
    EXPECT_EQ (PatchName_Color.getAlpha(), 0x6B);
    EXPECT_EQ (PatchName_Color_Sub.getAlpha(), 0x0D);

    // Two font objects over the same embedded data, each with a typeface of its own.
    EXPECT_NE (&QM_Font::Balo(), &QM_Font::Balo_Semi());
    // Both fonts report the same typeface name yet hold different typeface objects.
    EXPECT_EQ (QM_Font::Balo().getTypefaceName(), QM_Font::Balo_Semi().getTypefaceName());
    EXPECT_NE (QM_Font::Balo().getTypefacePtr().get(), QM_Font::Balo_Semi().getTypefacePtr().get());
    EXPECT_TRUE (QM_Font::QM_MonoSpace().getTypefacePtr() != nullptr);
    EXPECT_GT (QM_Font::FUTU5().getStringWidthFloat ("-12.5dB"), 0.0f);
}

TEST (Processor, HostFacingBasics)
{
    QM_Plugin_Template p;
    EXPECT_EQ (p.getName(), "Corvex Channel");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
    // A fresh processor starts with applyAllPending set and wrapperKind 0, the value
    // wrapperKindFor gives an undefined wrapper.
    EXPECT_TRUE (p.applyAllPending.load());
    EXPECT_EQ (p.wrapperKind.load(), 0);

    using Set = juce::AudioChannelSet;
    // Only matching mono or stereo in and out is accepted; mixed widths, a disabled input and
    // surround or quad layouts are refused.
    const struct
    {
        Set in, out;
        bool accepted;
    } layouts[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
    };
    for (const auto& l : layouts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (l.in);
        layout.outputBuses.add (l.out);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), l.accepted)
            << l.in.getDescription() << " -> " << l.out.getDescription();
    }
}

TEST (Processor, WrapperAndCpuKinds)
{
    using P = juce::AudioProcessor;
    // AudioUnit maps to 4 and an undefined wrapper to 0; VST3, LV2 and standalone must each map to
    // some kind other than 0, 1, 3 and 4.
    EXPECT_EQ (wrapperKindFor (P::wrapperType_AudioUnit), 4);
    EXPECT_EQ (wrapperKindFor (P::wrapperType_Undefined), 0);
    for (auto type : { P::wrapperType_VST3, P::wrapperType_LV2, P::wrapperType_Standalone })
    {
        EXPECT_NE (wrapperKindFor (type), 1);
        EXPECT_NE (wrapperKindFor (type), 3);
        EXPECT_NE (wrapperKindFor (type), 0);
        EXPECT_NE (wrapperKindFor (type), 4);
    }
    // The brand match ignores case: both spellings give 2, while an Intel brand gives 0.
    EXPECT_EQ (cpuKindFromBrand ("Apple M2 Pro"), 2);
    EXPECT_EQ (cpuKindFromBrand ("apple m1"), 2);
    EXPECT_EQ (cpuKindFromBrand ("Intel(R) Core(TM) i7"), 0);
    EXPECT_EQ (cpuKindFromBrand (""), 0);
    // On this machine there is no translation layer; the brand decides.
    const auto kind = Intel_or_AppleSilicon_Rosetta_or_Native_Check();
    EXPECT_TRUE (kind == 0 || kind == 2);
}

TEST (State, SlotPropertiesStartValues)
{
    QM_Plugin_Template p;
    // The slot properties live on the parameter state's own tree, so they travel with every saved
    // state.
    const auto& s = p.parameterState.state;
    EXPECT_EQ (s.getType().toString(), "Corvex_Param");
    // Slot selections start at -1, the factory-or-user flags and the A/B switch at 0, names at
    // "Default" and edit flags at 0.
    const std::pair<const juce::Identifier*, juce::var> expected[] = {
        { &ID::Undo_PatchSelect_Factory_A, -1 },
        { &ID::Undo_PatchSelect_Factory_B, -1 },
        { &ID::Undo_PatchSelect_User_A, -1 },
        { &ID::Undo_PatchSelect_User_B, -1 },
        { &ID::Undo_Factory_or_UserA, 0 },
        { &ID::Undo_Factory_or_UserB, 0 },
        { &ID::Undo_Change_AB, 0 },
        { &ID::Undo_PatchName_Factory_A, "Default" },
        { &ID::Undo_PatchName_User_A, "Default" },
        { &ID::Undo_PatchName_Factory_B, "Default" },
        { &ID::Undo_PatchName_User_B, "Default" },
        { &ID::Patch_Edit_A, 0 },
        { &ID::Patch_Edit_B, 0 },
    };
    for (const auto& [id, value] : expected)
    {
        ASSERT_TRUE (s.hasProperty (*id)) << id->toString();
        EXPECT_EQ (s.getProperty (*id), value) << id->toString();
    }

    // The first saved state carries them.
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    // Tree properties are written as attributes of the root element, so the slot values can be
    // read straight from the XML.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("Undo_PatchName_User_B"), "Default");
    EXPECT_EQ (xml->getIntAttribute ("Undo_PatchSelect_Factory_A"), -1);
}

TEST (State, BlobLayout)
{
    QM_Plugin_Template p;
    setRaw (p, "Trim", 3.5f); // saved right after the change
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());
    ASSERT_GT (blob.getSize(), 9u);
    // The magic is read little-endian; the next four bytes hold the text length, which equals the
    // blob size minus the eight header bytes and the final null.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (bytes[0], 'V');
    EXPECT_EQ (bytes[3], '!');
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), blob.getSize() - 9);
    // The text ends with a null that the stored length leaves out.
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (bytes + 8)));
    // The XML is written on one line, declaration and root separated by a space, with each
    // parameter as id and value attributes.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Corvex_Param"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("id=\"Trim\" value=\"3.5\""));
}

TEST (State, RoundTripIncludingSlotProperties)
{
    QM_Plugin_Template source;
    setRaw (source, "Threshold", -12.3f);
    setRaw (source, "Ratio", 4.0f);
    setRaw (source, "LINE MIC", 1.0f);
    setRaw (source, "Analog Noise", 2.0f);
    source.parameterState.state.setProperty (ID::Undo_Factory_or_UserA, 1, nullptr);
    source.parameterState.state.setProperty (ID::Undo_PatchSelect_User_A, 7, nullptr);
    // The name mixes XML special characters with a non-ASCII UTF-8 character, so both escaping and
    // encoding must survive the round trip.
    const auto name = juce::String (juce::CharPointer_UTF8 ("Bob's <Vocal> & \"Mix\" \xc3\xa9"));
    source.parameterState.state.setProperty (ID::Undo_PatchName_User_A, name, nullptr);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    QM_Plugin_Template target;
    // Cleared here so the check below shows that setStateInformation sets it again.
    target.applyAllPending = false;
    target.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_NEAR (rawValue (target, "Threshold"), -12.3f, 1e-4f);
    EXPECT_EQ (rawValue (target, "Ratio"), 4.0f);
    EXPECT_EQ (rawValue (target, "LINE MIC"), 1.0f);
    EXPECT_EQ (rawValue (target, "Analog Noise"), 2.0f);
    // A restore marks itself restored and sets applyAllPending; here, where slot A's
    // factory-or-user flag is 1, restoredUserListA is set too.
    EXPECT_TRUE (target.stateRestored.load());
    EXPECT_TRUE (target.applyAllPending.load());
    EXPECT_TRUE (target.restoredUserListA.load());
    const auto& s = target.parameterState.state;
    EXPECT_EQ (s.getProperty (ID::Undo_PatchSelect_User_A), juce::var (7));
    EXPECT_EQ (s.getProperty (ID::Undo_PatchName_User_A).toString(), name);
    // After the restore slot B's factory-or-user flag also reads true, though the source set only
    // slot A's, while slot A's factory selection keeps its start value.
    EXPECT_EQ (s.getProperty (ID::Undo_Factory_or_UserB), juce::var (true));
    EXPECT_EQ (s.getProperty (ID::Undo_PatchSelect_Factory_A), juce::var (-1));
    // The restore leaves no step in the undo history.
    EXPECT_FALSE (target.undoManager.canUndo());
}

TEST (State, RestoreWhileSlotBWasLive)
{
    QM_Plugin_Template source;
    auto& s = source.parameterState.state;
    // Slot B is live and holds an edited factory preset at selection 12.
    s.setProperty (ID::Undo_Change_AB, 1, nullptr);
    s.setProperty (ID::Undo_Factory_or_UserB, 0, nullptr);
    s.setProperty (ID::Undo_PatchSelect_Factory_B, 12, nullptr);
    s.setProperty (ID::Undo_PatchName_Factory_B, "Warm Bass", nullptr);
    s.setProperty (ID::Patch_Edit_B, 1, nullptr);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    QM_Plugin_Template target;
    target.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    const auto& t = target.parameterState.state;
    // On restore the live slot B's selection and name move into slot A, slot A becomes the live
    // one, and slot B's entries return to their start values; neither user list is marked
    // restored.
    EXPECT_EQ (t.getProperty (ID::Undo_Change_AB), juce::var (0));
    EXPECT_EQ (t.getProperty (ID::Undo_Factory_or_UserA), juce::var (false));
    EXPECT_EQ (t.getProperty (ID::Undo_PatchSelect_Factory_A), juce::var (12));
    EXPECT_EQ (t.getProperty (ID::Undo_PatchName_Factory_A).toString(), "Warm Bass");
    EXPECT_EQ (t.getProperty (ID::Undo_PatchSelect_User_A), juce::var (-1));
    EXPECT_EQ (t.getProperty (ID::Undo_PatchSelect_Factory_B), juce::var (-1));
    EXPECT_EQ (t.getProperty (ID::Undo_PatchName_Factory_B).toString(), "Default");
    EXPECT_EQ (t.getProperty (ID::Patch_Edit_B), juce::var (false));
    EXPECT_FALSE (target.restoredUserListA.load());
    EXPECT_FALSE (target.restoredUserListB.load());
}

TEST (State, HostileBlobsChangeNothingTheyMustNot)
{
    const juce::String goodHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    juce::String deep = "<Corvex_Param>";
    for (int i = 0; i < 5000; ++i)
        deep << "<a>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        bool restored;
    };
    std::vector<Case> cases;
    // Every case expects stateRestored to stay false and the parameters and whole tree to stay as
    // they were.
    cases.push_back ({ "empty", {}, false });
    // Eight zero bytes: a header with a wrong magic and no text at all.
    cases.push_back ({ "eight bytes", juce::MemoryBlock (8, true), false });
    {
        auto wrongMagic = blobFromText (goodHead + "<Corvex_Param/>");
        // Only the first byte changes, so the magic no longer matches while the rest is a valid
        // empty state.
        static_cast<char*> (wrongMagic.getData())[0] = 'X';
        cases.push_back ({ "wrong magic", wrongMagic, false });
    }
    {
        auto zeroLength = blobFromText (goodHead + "<Corvex_Param/>");
        const uint32_t zero = 0;
        // A zero length field in front of valid text.
        zeroLength.copyFrom (&zero, 4, 4);
        cases.push_back ({ "zero length", zeroLength, false });
    }
    // Well-formed XML whose root is not the state's tag.
    cases.push_back (
        { "wrong tag", blobFromText (goodHead + "<Other><PARAM id=\"Trim\" value=\"5\"/></Other>"), false });
    cases.push_back ({ "unparsable", blobFromText ("<Corvex_Param <<< "), false });
    // 5000 nested elements that are never closed.
    cases.push_back ({ "deep nesting", blobFromText (deep), false });
    {
        // Nesting hidden from a naive count behind "/>" inside attribute values.
        const auto hidden = "<Corvex_Param>" + juce::String::repeatedString ("<a x=\"/>\">", 90000);
        // 90000 nested elements, each with "/>" inside an attribute value.
        cases.push_back ({ "nesting hidden in values", blobFromText (hidden), false });
    }
    // A document type definition declaring an entity that refers to itself twice.
    cases.push_back ({ "document type definition",
                       blobFromText ("<!DOCTYPE Corvex_Param [<!ENTITY a \"&a;&a;\">]><Corvex_Param x=\"&a;\"/>"),
                       false });
    {
        auto truncated = blobFromText (goodHead + "<Corvex_Param><PARAM id=\"Trim\" value=\"5\"/></Corvex_Param>");
        // Cutting 20 bytes removes the closing tag and leaves the stored length pointing past the
        // end.
        truncated.setSize (truncated.getSize() - 20);
        cases.push_back ({ "truncated", truncated, false });
    }

    for (auto& c : cases)
    {
        QM_Plugin_Template p;
        // Values away from their defaults, so a reset to defaults would show in the checks.
        setRaw (p, "Trim", 2.0f);
        setRaw (p, "Ratio", 1.0f);
        // Slot B live with a factory preset, slot A holding a user preset, both edited.
        auto& tree = p.parameterState.state;
        tree.setProperty (ID::Undo_Change_AB, 1, nullptr);
        tree.setProperty (ID::Undo_Factory_or_UserA, true, nullptr);
        tree.setProperty (ID::Undo_PatchSelect_User_A, 2, nullptr);
        tree.setProperty (ID::Undo_PatchName_User_A, "Mine", nullptr);
        tree.setProperty (ID::Undo_PatchSelect_Factory_B, 4, nullptr);
        tree.setProperty (ID::Undo_PatchName_Factory_B, "Warm Vocal", nullptr);
        tree.setProperty (ID::Patch_Edit_A, true, nullptr);
        tree.setProperty (ID::Patch_Edit_B, true, nullptr);
        // A deep copy, so later changes to the live tree cannot reach the reference.
        const auto before = tree.createCopy();
        p.setStateInformation (c.blob.getData(), static_cast<int> (c.blob.getSize()));
        EXPECT_EQ (p.stateRestored.load(), c.restored) << c.what;
        EXPECT_FLOAT_EQ (rawValue (p, "Trim"), 2.0f) << c.what;
        EXPECT_FLOAT_EQ (rawValue (p, "Ratio"), 1.0f) << c.what;
        // The slots stay as the user left them, and the tree as a whole is unchanged.
        EXPECT_TRUE (p.parameterState.state.isEquivalentTo (before)) << c.what;
        EXPECT_FALSE (p.restoredUserListA.load() || p.restoredUserListB.load()) << c.what;
    }
}

TEST (State, HostileValuesAreClampedOrDefaulted)
{
    // The root tag is lower case, and each attribute and value is out of range, not a number, or
    // empty; the blob must still restore.
    const juce::String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <corvex_param Undo_Change_AB=\"zz\" "
                             "Undo_PatchSelect_User_B=\"1e99\" Undo_PatchName_Factory_A=\"\">"
                             "<PARAM id=\"Trim\" value=\"nan\"/>"
                             "<PARAM id=\"Preamp\" value=\"inf\"/>"
                             "<PARAM id=\"Threshold\" value=\"-1e30\"/>"
                             "<PARAM id=\"Ratio\" value=\"77\"/>"
                             "<PARAM id=\"Analog Noise\" value=\"-3\"/>"
                             "<PARAM id=\"Low Pass\" value=\"2.6\"/>"
                             "<PARAM id=\"LINE MIC\" value=\"0.3\"/>"
                             "<PARAM id=\"MasterGain\" value=\"banana\"/>"
                             "</corvex_param>";
    QM_Plugin_Template p;
    setRaw (p, "Condition", 80.0f); // absent from the blob: takes its default
    const auto blob = blobFromText (xml);
    p.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    ASSERT_TRUE (p.stateRestored.load());
    // Non-numbers and non-finite values take the default (Trim 0, Preamp 10, MasterGain 0); finite
    // values out of range are clamped (Threshold to -20, Ratio to 4, Analog Noise to 0); Low Pass
    // 2.6 rounds to choice 3 and LINE MIC 0.3 reads as on.
    EXPECT_FLOAT_EQ (rawValue (p, "Trim"), 0.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "Preamp"), 10.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "Threshold"), -20.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "Ratio"), 4.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "Analog Noise"), 0.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "Low Pass"), 3.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "LINE MIC"), 1.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "MasterGain"), 0.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "Condition"), 50.0f);
    for (auto* parameter : p.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
    const auto& s = p.parameterState.state;
    // The tree takes the canonical tag whatever case the blob used.
    EXPECT_EQ (s.getType().toString(), "Corvex_Param");
    // An empty name becomes "Default" and an unreadable A/B switch becomes 0.
    EXPECT_EQ (s.getProperty (ID::Undo_PatchName_Factory_A).toString(), "Default");
    EXPECT_EQ (s.getProperty (ID::Undo_Change_AB), juce::var (0));
}

TEST (AB, FirstSwapHoldsDefaultsAndTwoSwapsAreIdentity)
{
    QM_Plugin_Template p;
    // The snapshot holds one attribute per parameter, 32 counting the reduction meter, each at
    // that parameter's normalised default.
    EXPECT_EQ (p.abSnapshot.getTagName(), "Temp");
    EXPECT_EQ (p.abSnapshot.getNumAttributes(), 32);
    EXPECT_TRUE (p.abSnapshot.hasAttribute ("reduction"));
    for (auto* parameter : p.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        EXPECT_NEAR (p.abSnapshot.getDoubleAttribute (withId->paramID), parameter->getDefaultValue(), 1e-6)
            << withId->paramID;
    }

    setRaw (p, "Trim", -4.2f);
    setRaw (p, "EQ Select", 2.0f);
    setRaw (p, "Comp Mix", 37.5f);
    const auto before = allValues (p);
    // The snapshot's single-line text is kept to show that two swaps leave it as it was.
    const auto snapshotBefore = p.abSnapshot.toString (juce::XmlElement::TextFormat().singleLine());

    // toggleAB swaps the live values with the snapshot: the first swap brings in the defaults it
    // was built from, and the edited values take their place in the snapshot.
    p.toggleAB();
    EXPECT_FLOAT_EQ (rawValue (p, "Trim"), 0.0f);
    EXPECT_FLOAT_EQ (rawValue (p, "EQ Select"), 0.0f);
    p.toggleAB();
    const auto after = allValues (p);
    ASSERT_EQ (before.size(), after.size());
    // The values pass through the snapshot's attributes and back, so they are compared within
    // 1e-6.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR (before[i], after[i], 1e-6f);
    EXPECT_EQ (p.abSnapshot.toString (juce::XmlElement::TextFormat().singleLine()), snapshotBefore);
}

TEST (AB, SaveStateToXmlReplacesAttributes)
{
    QM_Plugin_Template p;
    juce::XmlElement e ("X");
    e.setAttribute ("stale", 1);
    e.addChildElement (new juce::XmlElement ("kept"));
    // saveStateToXml drops every existing attribute before writing the 32 parameter values, but
    // leaves child elements in place.
    QM_Plugin_Template::saveStateToXml (p, e);
    EXPECT_FALSE (e.hasAttribute ("stale"));
    EXPECT_EQ (e.getNumAttributes(), 32);
    EXPECT_NE (e.getChildByName ("kept"), nullptr);
}

// The drive stage measures its levels for the meters, which keeps it off its one-pass forms: it must be back on them
// once the editor has closed, as it was before the editor opened.
TEST (Editor, DriveMeasuresOnlyWhileTheMetersRun)
{
    // The editor reads and writes files under the support paths, so they are pointed into a
    // temporary location and reset at the end.
    const auto folder = juce::File::createTempFile ("corvex_paths");
    SupportPaths::setOverride ({ folder.getChildFile ("Documents"), folder.getChildFile ("config") });
    auto p = test_utils::makePrepared (48000.0, 512);
    Processor_Test_Access access (*p);
    juce::AudioBuffer<float> input (2, 2048);
    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.3f * std::sin (0.05f * (float) i));
    // True when the preamp's first stage has either its peak or its RMS measuring on.
    const auto measuring = [&] { return access.preamp->stage1.peakOn || access.preamp->stage1.rmsOn; };

    // A block is rendered before each check, so the flags seen are those of a processed block in
    // each phase.
    test_utils::render (*p, input, 512);
    EXPECT_FALSE (measuring()) << "before the editor opens";
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p->createEditor());
        ASSERT_NE (editor, nullptr);
        editor->createComponentSnapshot (editor->getLocalBounds()); // a paint starts the meters
        test_utils::render (*p, input, 512);
        EXPECT_TRUE (access.preamp->stage1.peakOn && access.preamp->stage1.rmsOn) << "while the meters run";
    }
    // The block after the editor is destroyed must find both measurements off again.
    test_utils::render (*p, input, 512);
    EXPECT_FALSE (measuring()) << "after the editor closed";
    SupportPaths::setOverride ({});
    folder.deleteRecursively();
}

TEST (Editor, PaintAndCloseDriveMetersActive)
{
    // The editor reads and writes its options file: keep it in a temporary folder.
    const auto folder = juce::File::createTempFile ("corvex_paths");
    SupportPaths::setOverride ({ folder.getChildFile ("Documents"), folder.getChildFile ("config") });
    QM_Plugin_Template p;
    // metersActive stays 0 when the editor is created and turns 1 only once it paints.
    EXPECT_EQ (p.metersActive.load(), 0);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (p.metersActive.load(), 0);
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_EQ (p.metersActive.load(), 1);
        EXPECT_TRUE (image.isValid());
    }
    // Destroying the editor sets it back to 0.
    EXPECT_EQ (p.metersActive.load(), 0);
    // The default support paths come back and the temporary folder is removed, so later tests
    // touch no leftover files.
    SupportPaths::setOverride ({});
    folder.deleteRecursively();
}
