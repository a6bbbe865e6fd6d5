/*
 * The stereo or mono channel processor. Construction fills the parameter tree with the A/B slot
 * properties, creates the meters and DSP objects, adjusts some of them for a measurement host,
 * adds a gain-reduction meter parameter, and listens to the listened parameters. A host state blob
 * passes through several gates before the XML parser sees it: header, length, UTF-8 and plain-text
 * shape. A fresh tree is then rebuilt from it, with every value range-checked and the slots
 * normalised, and every parameter is flagged for the audio thread. The A/B switch swaps normalised
 * parameter values with an XML snapshot.
 */
#include "processor/PluginProcessor.h"
#include "processor/Number_Text.h"

#include "dsp/drive/Cx_Preamp.h"
#include "dsp/drive/Cx_Spice.h"
#include "dsp/dynamics/Cx_2254_Comp.h"
#include "dsp/dynamics/Def_Comp_Component.h"
#include "dsp/filters/Cx_EQ_Analog_Flavor.h"
#include "dsp/filters/Cx_EQ_Filter.h"
#include "dsp/filters/Cx_EQ_Mid_PEQ.h"
#include "dsp/filters/Cx_EQ_Shelf_1_Low.h"
#include "dsp/filters/Cx_EQ_Shelf_2_Hi.h"
#include "dsp/filters/Halfband_Oversampler_2x.h"
#include "dsp/flavor/AnalogNoise.h"
#include "dsp/flavor/Analog_Flavor.h"
#include "dsp/stereo/Cx_Imager.h"
#include "dsp/util/CrossFade.h"
#include "dsp/util/SimpleDelay.h"
#include "editor/PluginEditor.h"
#include "processor/Constants.h"
#include "processor/Host_Detection.h"
#include "processor/ParameterLayout.h"
#include "processor/PlugD_Host.h"

#include <cstring>

// Class-wide statics, so all instances in the process share these settings.
std::atomic<double> QM_Plugin_Template::Knob_Weight { 1.0 };
std::atomic<bool> QM_Plugin_Template::Update_Check { true };
std::atomic<float> QM_Plugin_Template::Meter_Scale_Change { 0.0f };
std::atomic<bool> QM_Plugin_Template::Material_SingleClick { false };
std::atomic<bool> QM_Plugin_Template::Def_Anime_Off { false };
std::atomic<bool> QM_Plugin_Template::Step_Preamp { false };
std::atomic<bool> QM_Plugin_Template::Step_Comp { false };
std::atomic<bool> QM_Plugin_Template::Update_Notification { false };
std::atomic<bool> QM_Plugin_Template::Updater_Init { false };
std::atomic<bool> QM_Plugin_Template::Updater_Init2 { false };

namespace
{
// Slot properties in construction order, with their starting values.
struct SlotDefault
{
    // Points at one of the ID identifiers, so each entry names a property of the state tree.
    const juce::Identifier* id;
    // Selects both the starting value and the rule sanitiseSlotValue applies on restore.
    enum Kind
    {
        index,
        flag,
        name
    } kind;
};

// The constructor writes these in this order, and applyRestoredTree rebuilds exactly this set; a
// property missing from the list is neither initialised nor restored.
const SlotDefault slotProperties[] = {
    { &ID::Undo_PatchSelect_Factory_A, SlotDefault::index },
    { &ID::Undo_PatchSelect_Factory_B, SlotDefault::index },
    { &ID::Undo_PatchSelect_User_A, SlotDefault::index },
    { &ID::Undo_PatchSelect_User_B, SlotDefault::index },
    { &ID::Undo_Factory_or_UserA, SlotDefault::flag },
    { &ID::Undo_Factory_or_UserB, SlotDefault::flag },
    { &ID::Undo_Change_AB, SlotDefault::flag },
    { &ID::Undo_PatchName_Factory_A, SlotDefault::name },
    { &ID::Undo_PatchName_User_A, SlotDefault::name },
    { &ID::Undo_PatchName_Factory_B, SlotDefault::name },
    { &ID::Undo_PatchName_User_B, SlotDefault::name },
    { &ID::Patch_Edit_A, SlotDefault::flag },
    { &ID::Patch_Edit_B, SlotDefault::flag },
};

juce::var slotStartValue (SlotDefault::Kind kind)
{
    switch (kind)
    {
    case SlotDefault::index:
        // Index slots start at -1 and flags start at 0.
        return -1;
    case SlotDefault::flag:
        return 0;
    case SlotDefault::name:
        break;
    }
    // Name slots fall out of the switch to "Default".
    return "Default";
}

// A restored slot property, range-checked; anything unreadable takes the starting value.
juce::var sanitiseSlotValue (SlotDefault::Kind kind, const juce::var& stored)
{
    // A property missing from the restored tree reads as void and takes its starting value.
    if (stored.isVoid())
        return slotStartValue (kind);

    const auto text = stored.toString().trim();
    switch (kind)
    {
    case SlotDefault::index:
    {
        // The text may hold only digits and a minus sign at the front, with at most 7 characters,
        // so getIntValue cannot overflow. "1-2" and "--3" are refused because their last minus is
        // not at position 0.
        if (text.isEmpty() || !(text.containsOnly ("-0123456789")) || text.lastIndexOfChar ('-') > 0
            || text.length() > 7)
            return -1;
        const auto value = text.getIntValue();
        // Anything below -1 is lifted to it, so "-5" becomes -1 and "3" stays 3.
        return value < -1 ? -1 : value;
    }
    case SlotDefault::flag:
    {
        // Stored booleans, "true" and "false" (in any case) map to 1 or 0 before any digit test.
        if (stored.isBool())
            return static_cast<bool> (stored) ? 1 : 0;
        if (text.equalsIgnoreCase ("true"))
            return 1;
        if (text.equalsIgnoreCase ("false"))
            return 0;
        // Other words such as "yes" read as 0. Digit text is read as a 64-bit value, so "2"
        // becomes 1 and "0" becomes 0.
        if (text.isEmpty() || !text.containsOnly ("-0123456789"))
            return 0;
        return text.getLargeIntValue() != 0 ? 1 : 0;
    }
    case SlotDefault::name:
        break;
    }

    // Preset names: printable text of bounded length.
    juce::String name;
    // Control characters and DEL are dropped, and at most 256 characters are kept, so "A\tB"
    // becomes "AB".
    for (auto c : stored.toString())
        if (c >= 0x20 && c != 0x7f && name.length() < 256)
            name += juce::String::charToString (c);
    // A name that is empty after filtering falls back to the starting name.
    return name.isEmpty() ? juce::var ("Default") : juce::var (name);
}

// Reads a stored parameter value; false when it is not a finite number.
bool readStoredNumber (const juce::var& stored, double& value)
{
    // Native numbers, booleans included, convert directly; a boolean reads as 0 or 1.
    if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
        value = static_cast<double> (stored);
    else
    {
        const auto text = stored.toString().trim();
        // The text must hold at least one digit and nothing beyond sign, point, digits and
        // exponent letters. "abc" is therefore refused instead of reading as 0 through the lenient
        // number reader.
        if (text.isEmpty() || !text.containsOnly ("+-.0123456789eE") || !text.containsAnyOf ("0123456789"))
            return false;
        // Number_Text::read also refuses oversized exponents and non-finite results.
        const auto read = Number_Text::read (text);
        if (!read)
            return false;
        value = *read;
    }
    // This catches infinite or NaN values that arrived as native doubles.
    return std::isfinite (value);
}

// Whether an XML text has the plain shape the state is written in, so that the framework's (recursive)
// parser can take it: no DTD, comment or CDATA section (a DTD can define entities that expand without
// end), only the predefined and numeric entities, no '<' inside a tag and no '>' outside one or inside a
// quoted value (so every tag ends where it seems to), and at most maxDepth levels of nesting.
// Anything else is refused before the parser sees it.
bool isPlainStateText (const juce::String& text, int maxDepth)
{
    // The pointer is taken by value and sits just after the '&'. It accepts one of the five
    // predefined names, or '#' followed by 1 to 8 decimal digits, or '#x' followed by 1 to 8 hex
    // digits, with ';' at the end. "&#x41;" passes; "&#;", "&foo;" and a text that ends early
    // fail.
    const auto isEntityAt = [] (juce::String::CharPointerType p)
    {
        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (name),
                                                       static_cast<int> (std::strlen (name)))
                == 0)
                return true;
        if (*p != '#')
            return false;
        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        if (hex)
            ++p;
        int digits = 0;
        // At the end of the text the terminator is not a digit, so an unterminated reference is
        // refused rather than read past.
        for (; *p != ';'; ++p, ++digits)
            if (digits >= 8
                || !(hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0
                         : juce::CharacterFunctions::isDigit (*p)))
                return false;
        return digits > 0;
    };

    int depth = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '&')
        {
            // The caller's pointer is not advanced, so the entity's letters are scanned next as
            // plain text, which is harmless because they hold no markup characters.
            if (!isEntityAt (p))
                return false;
            continue;
        }
        // A '>' outside a tag is refused, so every tag ends where its '<' suggests.
        if (c == '>')
            return false;
        if (c != '<')
            continue;

        // A tag, up to the first '>' outside its quoted values.
        const auto kind = *p;
        // This single test refuses DTDs, comments and CDATA sections alike.
        if (kind == '!')
            return false;
        // quote holds the open quote character or 0. previous holds the last character before the
        // closing '>', which tells self-closing tags and processing instructions apart.
        juce::juce_wchar quote = 0, previous = 0;
        for (;;)
        {
            if (p.isEmpty())
                return false;
            const auto t = p.getAndAdvance();
            // A '<' anywhere inside a tag, even inside quotes, is refused, and so is a stray '&'.
            if (t == '<' || (t == '&' && !isEntityAt (p)))
                return false;
            if (quote != 0)
            {
                // A '>' inside a quoted value is refused, so the first unquoted '>' always closes
                // the tag.
                if (t == '>')
                    return false;
                if (t == quote)
                    quote = 0;
            }
            else if (t == '"' || t == '\'')
                quote = t;
            else if (t == '>')
                break;
            previous = t;
        }

        if (kind == '?')
        {
            // A processing instruction must end with "?>", as in a leading XML declaration; it
            // does not change the depth.
            if (previous != '?')
                return false;
        }
        else if (kind == '/')
        {
            // A closing tag lowers the depth; more closings than openings are refused.
            if (--depth < 0)
                return false;
        }
        else if (previous != '/' && ++depth > maxDepth)
            return false;
    }
    return true;
}
} // namespace

QM_Plugin_Template::QM_Plugin_Template()
    : AudioProcessor (BusesProperties()
                          .withInput ("Main In", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Main Out", juce::AudioChannelSet::stereo(), true))
    , parameterState (*this, &undoManager, juce::Identifier ("Corvex_Param"), getParameterLayout())
{
    // Ties the cached raw-value array to the ID table, so a parameter added to one and not the
    // other fails to compile.
    static_assert (ParamID::all.size() == std::tuple_size_v<decltype (rawValues)>);
    // Caches the tree state's raw value pointers in host order, so they can be indexed by
    // ParameterIndex.
    for (size_t index = 0; index < rawValues.size(); ++index)
        rawValues[index] = parameterState.getRawParameterValue (ParamID::all[index]);
    // Must be set before the two compressors below, which take it at construction.
    wrapperKind = wrapperKindFor (wrapperType);
    cpuKind = 0;
    cpuKind = Intel_or_AppleSilicon_Rosetta_or_Native_Check();

    // Every slot property exists in the state tree before the editor or a restore reads it.
    for (const auto& slot : slotProperties)
        setSlotProperty (*slot.id, slotStartValue (slot.kind));

    meterManagers[meterInputPeak] = std::make_unique<QM_Meter_Manager> (5);
    meterManagers[meterInputRms] = std::make_unique<QM_Meter_Manager> (20);
    meterManagers[meterOutputPeak] = std::make_unique<QM_Meter_Manager> (5);
    meterManagers[meterOutputRms] = std::make_unique<QM_Meter_Manager> (20);
    meterManagers[meterGainReduction] = std::make_unique<QM_Meter_Manager> (5, true);
    driveLevel = std::make_unique<Drive_Level_Meter>();

    oversampler = std::make_unique<Halfband_Oversampler_2x>();

    analogFlavor = std::make_unique<Analog_Flavor>();
    flavourShelf = std::make_unique<Cx_EQ_Analog_Flavor>();
    flavourShelf->updateParam_AF_Shelf (0, 0, true);
    preamp = std::make_unique<Cx_Preamp>();
    spice = std::make_unique<Cx_Spice>();
    imager = std::make_unique<Cx_Imager>();
    eqFilter = std::make_unique<Cx_EQ_Filter>();
    eqLowShelf = std::make_unique<Cx_EQ_Shelf_1_Low>();
    eqHighShelf = std::make_unique<Cx_EQ_Shelf_2_Hi>();
    eqMidPeak = std::make_unique<Cx_EQ_Mid_PEQ>();
    flavourComp = std::make_unique<Def_Comp_Component> (wrapperKind.load());
    channelComp = std::make_unique<Cx_2254_Comp> (wrapperKind.load());
    powerOnDelay = std::make_unique<SimpleDelay>();
    powerOffDelay = std::make_unique<SimpleDelay>();
    analogNoise = std::make_unique<AnalogNoise>();
    routingCrossFade = std::make_unique<CrossFade>();
    modelCrossFade = std::make_unique<CrossFade>();

    // Runs after the preamp, compressor and EQ objects exist, because applyHostDetection writes
    // into them.
    hostDetector = std::make_unique<PlugD_Host>();
    applyHostDetection (*hostDetector);

    // Added outside the tree-state layout, so applyRestoredTree skips it. It ranges from 0 to 1
    // and is marked as a gain-reduction meter for the host.
    auto reduction = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "reduction", 0 }, "Gain Reduction", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f,
        juce::String(), juce::AudioProcessorParameter::compressorLimiterGainReductionMeter);
    reductionParameter = reduction.get();
    addParameter (reduction.release());

    // Only listened parameters get a listener; watched ones are read by the audio thread at every
    // block. The destructor removes this same set.
    for (const auto index : Parameter_Table::listenedParameters)
        parameterState.addParameterListener (ParamID::all[static_cast<size_t> (index)], this);

    // After the swap, abSnapshot holds the values present before it. A parameter whose attribute
    // the snapshot lacks keeps its value.
    toggleAB();
    constructed = true;
    // Serves the audio thread's oversampling requests.
    startTimer (15);
}

QM_Plugin_Template::~QM_Plugin_Template()
{
    // Stopped first so that no timer callback runs while members are destroyed.
    stopTimer();
    for (const auto index : Parameter_Table::listenedParameters)
        parameterState.removeParameterListener (ParamID::all[static_cast<size_t> (index)], this);
}

void QM_Plugin_Template::applyHostDetection (const PlugD_Host& host)
{
    // Other hosts leave every DSP object at its normal settings. A measurement host switches the
    // preamp, the compressor and the three EQ sections to the measurement settings assigned below.
    if (!host.isMeasurementHost())
        return;
    measurementMode = true;
    measurementValue = 0.5;
    preamp->skewScale = 0.08;
    preamp->measurementOffsets = true;
    channelComp->measurementOn = true;
    channelComp->measurementSetting = 8.0;
    eqLowShelf->measurementOn = true;
    eqLowShelf->measurementSetting = -0.14;
    eqHighShelf->measurementOn = true;
    eqMidPeak->measurementOn = true;
}

const juce::String QM_Plugin_Template::getName() const
{
    return "Corvex Channel";
}

juce::AudioProcessorEditor* QM_Plugin_Template::createEditor()
{
    return std::make_unique<QM_Plugin_Template_Editor> (*this).release();
}

bool QM_Plugin_Template::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Mono or stereo only, with input matching output, so mono in with stereo out is refused.
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
// Saved state

void QM_Plugin_Template::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes the parameters into the tree first, so a change made just now is saved. Under the state lock,
    // so that an editor action on the message thread is saved whole or not at all.
    const juce::ScopedLock treeLock (stateLock);
    // createXml may return null, in which case destData is left untouched.
    const auto xml = parameterState.copyState().createXml();
    if (xml != nullptr)
        copyXmlToBinary (*xml, destData);
}

void QM_Plugin_Template::setStateInformation (const void* data, int sizeInBytes)
{
    std::unique_ptr<juce::XmlElement> xml;
    // At least 9 bytes are needed: an 8-byte header plus at least one text byte. Larger blobs than
    // maxStateBytes are never examined.
    if (data != nullptr && sizeInBytes >= 9 && sizeInBytes <= maxStateBytes)
    {
        const auto* bytes = static_cast<const uint8_t*> (data);
        const auto magic = juce::ByteOrder::littleEndianInt (bytes);
        // The second header word is a signed text length; zero or negative lengths are refused.
        const auto stored = static_cast<int32_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
        if (magic == 0x21324356 && stored > 0)
        {
            // The length is capped at the bytes actually present, so a stored 1000 with a 108-byte
            // blob reads only 100.
            const auto available = juce::jmin (static_cast<size_t> (stored), static_cast<size_t> (sizeInBytes - 8));
            const auto* textStart = reinterpret_cast<const char*> (bytes + 8);
            // The text ends at its first NUL inside that span, or at the span's end if none
            // appears.
            const auto length = static_cast<size_t> (std::find (textStart, textStart + available, '\0') - textStart);
            // Text that is not UTF-8 is refused rather than converted.
            if (juce::CharPointer_UTF8::isValidString (textStart, static_cast<int> (length)))
            {
                const auto text = juce::String::fromUTF8 (textStart, static_cast<int> (length));
                // Depth 8 bounds the recursion of the framework's parser.
                if (text.isNotEmpty() && isPlainStateText (text, 8))
                    xml = juce::parseXML (text);
            }
        }
    }

    const juce::ScopedLock treeLock (stateLock);
    // The root tag must name the state tree's type, compared without regard to case.
    const bool restored
        = xml != nullptr && xml->getTagName().equalsIgnoreCase (parameterState.state.getType().toString());
    if (restored)
    {
        applyRestoredTree (juce::ValueTree::fromXml (*xml));

        // Restored into a prepared instance before anything was heard (a host loading a session): the
        // message thread prepares again, under the callback lock, so that the oversampling, the response and
        // every ramp are in place and the first block already plays as saved.
        if (prepared && !heardSincePrepare && juce::MessageManager::existsAndIsCurrentThread())
            prepareToPlay (preparedSampleRate, preparedBlockSize);
    }

    // Every parameter is applied again by the audio thread at its next block (or by the next preparation). A refused
    // blob leaves the tree as it was, the A/B slots included: bad data from the host never rewrites what the user set.
    applyAllPending = true;
    // Raised last, so that the browser never reads the tree before its slots are rewritten.
    if (restored)
        stateRestored = true;
}

void QM_Plugin_Template::applyRestoredTree (const juce::ValueTree& restored)
{
    // A fresh tree of the state's type: only the slot properties and one PARAM child per tree
    // parameter are carried over, so any other property or child in the blob is dropped.
    juce::ValueTree clean (parameterState.state.getType());

    for (const auto& slot : slotProperties)
        clean.setProperty (*slot.id, sanitiseSlotValue (slot.kind, restored.getProperty (*slot.id)), nullptr);

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // Skips parameters the tree state does not own, such as the gain-reduction meter.
        if (ranged == nullptr || parameterState.getParameter (ranged->paramID) != ranged)
            continue;

        const auto& range = ranged->getNormalisableRange();
        // A missing child or an unreadable value leaves the parameter at its default.
        double value = range.convertFrom0to1 (ranged->getDefaultValue());
        const auto child = restored.getChildWithProperty ("id", ranged->paramID);
        double stored = 0.0;
        if (child.isValid() && readStoredNumber (child.getProperty ("value"), stored))
        {
            // The value is clamped to the range. Choices are rounded to an index, so "Ratio" 2.6
            // becomes 3 ("4:1") and 9 becomes 4. Booleans become 0 or 1, so 0.3 reads as on.
            value = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), stored);
            if (dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr)
                value = std::round (value);
            else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
                value = value != 0.0 ? 1.0 : 0.0;
        }

        // The same PARAM child shape, with id and value, that the tree state itself writes.
        juce::ValueTree paramChild ("PARAM");
        paramChild.setProperty ("id", ranged->paramID, nullptr);
        paramChild.setProperty ("value", value, nullptr);
        clean.appendChild (paramChild, nullptr);
    }

    // The restored tree is whole before it becomes the state tree: its slots are tidied first, and replaceState
    // swaps it in and clears the undo history under the tree state's lock.
    makeSlotALive (clean);
    parameterState.replaceState (clean);
}

void QM_Plugin_Template::setSlotProperty (const juce::Identifier& id, const juce::var& value)
{
    // No undo manager is passed, so slot writes never enter the undo history.
    parameterState.state.setProperty (id, value, nullptr);
}

void QM_Plugin_Template::makeSlotALive (juce::ValueTree& tree)
{
    const auto set
        = [&tree] (const juce::Identifier& id, const juce::var& value) { tree.setProperty (id, value, nullptr); };
    const auto isFalse = [&tree] (const juce::Identifier& id)
    {
        const auto& v = tree.getProperty (id);
        // Absent means not false. The comparison is by value, so the integer 0 that
        // sanitiseSlotValue writes counts as false.
        return !v.isVoid() && v == juce::var (false);
    };

    // When the AB flag is false, A's selection stays, and only A's index in the list not chosen
    // for A is cleared.
    if (isFalse (ID::Undo_Change_AB))
    {
        if (isFalse (ID::Undo_Factory_or_UserA))
        {
            set (ID::Undo_Factory_or_UserB, false);
            set (ID::Undo_PatchSelect_User_A, -1);
        }
        else
        {
            set (ID::Undo_Factory_or_UserB, true);
            set (ID::Undo_PatchSelect_Factory_A, -1);
            restoredUserListA = true;
        }
    }
    else
    {
        // Otherwise B's selection and name, from whichever list B's flag names, are copied into A,
        // A's other list index is cleared, and the AB flag is reset.
        if (isFalse (ID::Undo_Factory_or_UserB))
        {
            set (ID::Undo_Factory_or_UserA, false);
            set (ID::Undo_PatchSelect_Factory_A, tree.getProperty (ID::Undo_PatchSelect_Factory_B));
            set (ID::Undo_PatchSelect_User_A, -1);
            set (ID::Undo_PatchName_Factory_A, tree.getProperty (ID::Undo_PatchName_Factory_B));
        }
        else
        {
            set (ID::Undo_Factory_or_UserA, true);
            set (ID::Undo_PatchSelect_User_A, tree.getProperty (ID::Undo_PatchSelect_User_B));
            set (ID::Undo_PatchSelect_Factory_A, -1);
            set (ID::Undo_PatchName_User_A, tree.getProperty (ID::Undo_PatchName_User_B));
            restoredUserListB = true;
        }
        set (ID::Undo_Change_AB, 0);
    }

    // Whichever branch ran, the B slots return to their starting values and both edit marks are
    // cleared.
    set (ID::Undo_PatchSelect_Factory_B, -1);
    set (ID::Undo_PatchSelect_User_B, -1);
    set (ID::Undo_PatchName_Factory_B, "Default");
    set (ID::Undo_PatchName_User_B, "Default");
    set (ID::Patch_Edit_A, false);
    set (ID::Patch_Edit_B, false);
}

//==============================================================================
// A/B snapshot

void QM_Plugin_Template::saveStateToXml (const juce::AudioProcessor& processor, juce::XmlElement& element)
{
    // Cleared first, so no attribute from an earlier snapshot survives.
    element.removeAllAttributes();
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            element.setAttribute (withId->paramID, static_cast<double> (parameter->getValue()));
}

void QM_Plugin_Template::loadStateFromXml (const juce::XmlElement& element, juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr)
            continue;
        auto value = static_cast<double> (parameter->getValue());
        // A missing or non-finite attribute keeps the current value; others are clamped into 0 to
        // 1.
        if (element.hasAttribute (withId->paramID))
        {
            const auto stored = element.getDoubleAttribute (withId->paramID);
            if (std::isfinite (stored))
                value = juce::jlimit (0.0, 1.0, stored);
        }
        // Every parameter is set and reported to the host, changed or not.
        parameter->setValueNotifyingHost (static_cast<float> (value));
    }
}

void QM_Plugin_Template::toggleAB()
{
    // The current values are captured before loading, so nothing is lost: with Trim at 0.5 and the
    // snapshot at 0.2, Trim becomes 0.2 and the snapshot then holds 0.5.
    juce::XmlElement temp ("Temp");
    saveStateToXml (*this, temp);
    loadStateFromXml (abSnapshot, *this);
    abSnapshot = temp;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A new instance per call, owned by the caller.
    return new QM_Plugin_Template();
}
