/*
 * Defines the constants the header declares. Parameter kinds pair a unit with an optional
 * normalisable range. The relative support-folder paths are built from the names, and the lock
 * keys are paired with the parameter names they keep. The fonts are made from embedded data when
 * first asked for, and the text and reader pairs turn parameter values into display text and back.
 * Within this one translation unit the definitions initialise in order, so any value read by a
 * later initialiser must stay above it.
 */
#include "processor/Constants.h"

#include "resources/Resource.h"

// Kinds first, then names, paths, colours, locks, fonts, identifiers: each value only uses ones above it.
namespace Text
{
namespace
{
// NormalisableRange snaps values to interval steps, and a skew below 1 gives more of the control's
// travel to the low end. Filter's 0.25 over 20 to 20000 Hz is an example.
Kind ranged (const char* unit, float start, float end, float interval, float skew)
{
    return { unit, true, juce::NormalisableRange<float> (start, end, interval, skew) };
}
// hasRange false marks that the default-constructed range carries no limits for this kind.
Kind unranged (const char* unit)
{
    return { unit, false, {} };
}
} // namespace

const Kind OnOff1 = ranged ("", 0.0f, 1.0f, 1.0f, 1.0f);
const Kind _1or2 = ranged ("", 0.0f, 1.0f, 1.0f, 1.0f);
// Gain runs from 0 to 2 in steps of 0.01 under the unit "dB". Its skew of 0.9 gives the lower
// values slightly more travel.
const Kind Gain = ranged ("dB", 0.0f, 2.0f, 0.01f, 0.9f);
const Kind Pan2 = unranged ("\xc2\xb0");
const Kind Milliseconds = unranged ("ms");
const Kind Filter = ranged ("Hz", 20.0f, 20000.0f, 1.0f, 0.25f);
const Kind SideChain = ranged ("Hz", 20.0f, 20000.0f, 1.0f, 0.25f);
const Kind Percent = ranged ("%", 0.0f, 1.0f, 0.01f, 1.0f);
const Kind Percent2 = ranged ("%", 0.0f, 1.0f, 0.01f, 1.0f);
const Kind Percent2_w_Off = ranged ("%", 0.0f, 1.0f, 0.01f, 1.0f);
const Kind Peak_RMS = ranged ("%", 0.0f, 1.0f, 0.01f, 1.0f);
const Kind WetDry = ranged ("%", 0.0f, 1.0f, 0.01f, 1.0f);
const Kind Knee = ranged ("%", 0.0f, 1.0f, 0.01f, 1.0f);
const Kind Preamp = ranged ("dddB", 0.0f, 1.0f, 0.01f, 1.0f);
} // namespace Text

const juce::String Plugin_Name = "Corvex Channel";
const juce::String Company_Name = "Halvern";
// The version macro is not defined in this file, so the build has to supply it.
const juce::String Plugin_Version = CORVEX_VERSION;
const juce::String Update_ProductName = "corvex1";
const juce::String PATCH_EXTENSION = "Corvex_Preset";
const juce::String EXPORTED_BANK_EXTENSION = "crvx";
const juce::String FactoryPreset_FolderName = "FactoryPreset_v1_0";
const juce::String PDF_Eng_FileName = "Corvex_User_Guide.pdf";
const juce::String PDF_Jpn_FileName = "Corvex_User_Guide_Japanese.pdf";

namespace
{
// Its initialiser reads Company_Name and Plugin_Name, so those two must stay defined above it.
// Every path below must likewise stay below basePath.
const juce::String basePath = Company_Name + "/" + Plugin_Name;
}

const juce::String MAC_PDF_Eng = basePath + "/Documentation/" + PDF_Eng_FileName;
const juce::String MAC_PDF_Jpn = basePath + "/Documentation/" + PDF_Jpn_FileName;
const juce::String MAC_Load_Def_FILE_PATH = basePath + "/Preference";
const juce::String MAC_PRESET_FILE_PATH = basePath + "/Asset";
const juce::String MAC_User_PRESET_FILE_PATH = basePath + "/Asset/Preset/UserPreset";
// This path puts "Audio/Presets/" before basePath and has no Asset level, unlike the current
// user-preset path.
const juce::String MAC_User_PRESET_FILE_PATH_OLD = "Audio/Presets/" + basePath + "/Preset/UserPreset";
// The result is basePath, then "/Asset/Preset/", then the factory folder name.
const juce::String MAC_Factory_PRESET_FILE_PATH = basePath + "/Asset/Preset" + "/" + FactoryPreset_FolderName;

// The Windows documentation and preference paths copy the macOS ones. The Windows preset paths
// leave out the Asset level, so Win_PRESET_FILE_PATH is basePath itself.
const juce::String Win_PDF_Eng = MAC_PDF_Eng;
const juce::String Win_PDF_Jpn = MAC_PDF_Jpn;
const juce::String Win_Load_Def_FILE_PATH = MAC_Load_Def_FILE_PATH;
const juce::String Win_PRESET_FILE_PATH = basePath;
const juce::String Win_User_PRESET_FILE_PATH = basePath + "/Preset/UserPreset";
const juce::String Win_Factory_PRESET_FILE_PATH = basePath + "/Preset" + "/" + FactoryPreset_FolderName;

const juce::Colour PatchName_Color (0x6BFED9C5);
const juce::Colour PatchName_Color_Sub (0x0DFED9C5);

// Each LockN is matched by its number with LockN_Name. Entries 8 to 13 use their own number as
// both key and name.
const juce::String Lock1 = "No_Tri_Load", Lock2 = "No_Pre_Load", Lock3 = "No_The_Load", Lock4 = "No_Mix_Load",
                   Lock5 = "No_Ovs_Load", Lock6 = "No_Afv_Load", Lock7 = "No_Mas_Load", Lock8 = "8", Lock9 = "9",
                   Lock10 = "10", Lock11 = "11", Lock12 = "12", Lock13 = "13";
const juce::String Lock1_Name = "Trim", Lock2_Name = "Preamp", Lock3_Name = "Threshold", Lock4_Name = "Comp Mix",
                   Lock5_Name = "OverSampling", Lock6_Name = "Analog Flavor", Lock7_Name = "MasterGain",
                   Lock8_Name = "8", Lock9_Name = "9", Lock10_Name = "10", Lock11_Name = "11", Lock12_Name = "12",
                   Lock13_Name = "13";

namespace QM_Color
{
const juce::Colour ScrollBar_Color (0xFF555555);
const juce::Colour ScrollBar_Around_Color (0xFF555555);
const juce::Colour Browser_Text_Off (0xFFB0B0B0);
const juce::Colour Browser_Text_On (0xCC0ADFFF);
const juce::Colour Browser_Line (0x33444444);
const juce::Colour Browser_Choice (0xB2444444);
const juce::Colour Browser_PartitionLine (0x66000000);
const juce::Colour Other_Back_Screen (0xCC1A1A1A);
const juce::Colour ComboBox_Back_Screen (0xEB0B1214);
const juce::Colour background (0xFF181818);
const juce::Colour control_label_text (0xFFBBBBBB);
const juce::Colour Text_Color (0xFFC0C0C0);
const juce::Colour TextEditor_Color (0xFFE8AC2A);
} // namespace QM_Color

namespace QM_Font
{
namespace
{
// Falls back to a height-14 default font when the resource is invalid or its bytes yield no
// typeface, so each accessor below always returns a Font.
juce::Font fontFromResource (int number)
{
    const auto data = corvex::resource (number);
    if (!data.isValid())
        return juce::Font (14.0f);
    // The typeface is built from the font bytes in memory. It is checked because the call can
    // return null.
    auto typeface = juce::Typeface::createSystemTypefaceFor (data.data, data.size);
    return typeface != nullptr ? juce::Font (typeface) : juce::Font (14.0f);
}
} // namespace

const juce::Font& QM_MonoSpace()
{
    // The function-local static is built on the first call only, with thread-safe initialisation
    // under C++11. Every later call returns the same object.
    static const juce::Font font = fontFromResource (corvex::ResourceNumber::fontMono);
    return font;
}

// Balo and Balo_Semi share the same font data, each in a typeface of its own.
const juce::Font& Balo()
{
    static const juce::Font font = fontFromResource (corvex::ResourceNumber::fontLabel);
    return font;
}

const juce::Font& Balo_Semi()
{
    static const juce::Font font = fontFromResource (corvex::ResourceNumber::fontLabel);
    return font;
}

const juce::Font& FUTU5()
{
    static const juce::Font font = fontFromResource (corvex::ResourceNumber::fontValue);
    return font;
}
} // namespace QM_Font

namespace ID
{
// Each identifier's string equals its variable name, so renaming a string changes the property
// name that every lookup through it uses.
const juce::Identifier Patch_Edit_A ("Patch_Edit_A");
const juce::Identifier Patch_Edit_B ("Patch_Edit_B");
const juce::Identifier Undo_PatchSelect_Factory_A ("Undo_PatchSelect_Factory_A");
const juce::Identifier Undo_PatchSelect_Factory_B ("Undo_PatchSelect_Factory_B");
const juce::Identifier Undo_PatchSelect_User_A ("Undo_PatchSelect_User_A");
const juce::Identifier Undo_PatchSelect_User_B ("Undo_PatchSelect_User_B");
const juce::Identifier Undo_Factory_or_UserA ("Undo_Factory_or_UserA");
const juce::Identifier Undo_Factory_or_UserB ("Undo_Factory_or_UserB");
const juce::Identifier Undo_Change_AB ("Undo_Change_AB");
const juce::Identifier Undo_PatchName_Factory_A ("Undo_PatchName_Factory_A");
const juce::Identifier Undo_PatchName_User_A ("Undo_PatchName_User_A");
const juce::Identifier Undo_PatchName_Factory_B ("Undo_PatchName_Factory_B");
const juce::Identifier Undo_PatchName_User_B ("Undo_PatchName_User_B");
} // namespace ID

namespace Text
{
// Any value within 0.01 of zero on either side prints as "0dB", so -0.004 shows "0dB". Other
// values print at the default double formatting, so 1.5 shows "1.5dB". The length argument is
// unused here and in the text functions below.
juce::String Gain2 (float value, int)
{
    const auto v = static_cast<double> (value);
    if (v <= -0.01 || v >= 0.01)
        return juce::String (v) + "dB";
    return "0dB";
}

// The value always has one decimal place, so -12.34 gives "-12.3dB".
juce::String ThresholdText (float value, int)
{
    return juce::String (static_cast<double> (value), 1) + "dB";
}

// Drops the last two characters, taken to be the unit, and reads the rest, so "-12.3dB" gives
// -12.3. Text shorter than three characters gives 0, so "5" alone reads as 0.
float ThresholdReader (const juce::String& text)
{
    if (text.length() < 3)
        return 0.0f;
    return text.dropLastCharacters (2).getFloatValue();
}

// Exactly 0 prints "Dry" and exactly 100 prints "Wet". Values strictly between get one decimal and
// the WetDry unit, so 37.5 gives "37.5%". Anything outside 0 to 100, or NaN, gives an empty
// string.
juce::String WetDryText (float value, int)
{
    const auto v = static_cast<double> (value);
    if (v == 0.0)
        return "Dry";
    if (v == 100.0)
        return "Wet";
    if (v > 0.0 && v < 100.0)
        return juce::String (v, 1) + WetDry.unit;
    return {};
}

// Only the leading number is read, so "37.5%" gives 37.5, while "Dry" and "Wet" both give 0.
float WetDryReader (const juce::String& text)
{
    return text.getFloatValue();
}

// The raw value is printed with the unit after it and no scaling, so 0.25 shows as "0.25%".
juce::String Percent2Text (float value, int)
{
    return juce::String (static_cast<double> (value)) + Percent2.unit;
}

float Percent2Reader (const juce::String& text)
{
    return text.getFloatValue();
}

juce::String LineMicText (bool value, int)
{
    return value ? "MIC" : "LINE";
}

// The match is case-sensitive: only the exact text "MIC" gives true, and "mic", "LINE" or anything
// else gives false.
bool LineMicReader (const juce::String& text)
{
    if (text == "LINE")
        return false;
    return text == "MIC";
}
} // namespace Text
