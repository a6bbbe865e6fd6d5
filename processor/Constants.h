#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// Program-wide constants: names, version, extensions, folder paths, preset-load locks, colours,
// fonts, slot-property identifiers and the unit/range kinds of the parameter texts.

// Names and version
extern const juce::String Plugin_Name;
extern const juce::String Company_Name;
extern const juce::String Plugin_Version;
extern const juce::String Update_ProductName;
extern const juce::String PATCH_EXTENSION;
extern const juce::String EXPORTED_BANK_EXTENSION;
extern const juce::String FactoryPreset_FolderName;
extern const juce::String PDF_Eng_FileName;
extern const juce::String PDF_Jpn_FileName;

// Folder paths relative to the user's documents folder (the _OLD one: relative to application data)
extern const juce::String MAC_PDF_Eng;
extern const juce::String MAC_PDF_Jpn;
extern const juce::String MAC_Load_Def_FILE_PATH;
extern const juce::String MAC_PRESET_FILE_PATH;
extern const juce::String MAC_User_PRESET_FILE_PATH;
extern const juce::String MAC_User_PRESET_FILE_PATH_OLD;
extern const juce::String MAC_Factory_PRESET_FILE_PATH;

extern const juce::String Win_PDF_Eng;
extern const juce::String Win_PDF_Jpn;
extern const juce::String Win_Load_Def_FILE_PATH;
extern const juce::String Win_PRESET_FILE_PATH;
extern const juce::String Win_User_PRESET_FILE_PATH;
extern const juce::String Win_Factory_PRESET_FILE_PATH;

extern const juce::Colour PatchName_Color;
extern const juce::Colour PatchName_Color_Sub;

// Preset-load locks: LockN is the options-file key, LockN_Name the parameter ID a locked load keeps.
extern const juce::String Lock1, Lock2, Lock3, Lock4, Lock5, Lock6, Lock7, Lock8, Lock9, Lock10, Lock11, Lock12, Lock13;
extern const juce::String Lock1_Name, Lock2_Name, Lock3_Name, Lock4_Name, Lock5_Name, Lock6_Name, Lock7_Name,
    Lock8_Name, Lock9_Name, Lock10_Name, Lock11_Name, Lock12_Name, Lock13_Name;

namespace QM_Color
{
extern const juce::Colour ScrollBar_Color;
extern const juce::Colour ScrollBar_Around_Color;
extern const juce::Colour Browser_Text_Off;
extern const juce::Colour Browser_Text_On;
extern const juce::Colour Browser_Line;
extern const juce::Colour Browser_Choice;
extern const juce::Colour Browser_PartitionLine;
extern const juce::Colour Other_Back_Screen;
extern const juce::Colour ComboBox_Back_Screen;
extern const juce::Colour background;
extern const juce::Colour control_label_text;
extern const juce::Colour Text_Color;
extern const juce::Colour TextEditor_Color;
} // namespace QM_Color

// The fonts are built from embedded font data on first use: the framework's font engine is not
// running yet while static objects are constructed.
namespace QM_Font
{
const juce::Font& QM_MonoSpace();
const juce::Font& Balo();
const juce::Font& Balo_Semi();
const juce::Font& FUTU5();
} // namespace QM_Font

namespace ID
{
extern const juce::Identifier Patch_Edit_A;
extern const juce::Identifier Patch_Edit_B;
extern const juce::Identifier Undo_PatchSelect_Factory_A;
extern const juce::Identifier Undo_PatchSelect_Factory_B;
extern const juce::Identifier Undo_PatchSelect_User_A;
extern const juce::Identifier Undo_PatchSelect_User_B;
extern const juce::Identifier Undo_Factory_or_UserA;
extern const juce::Identifier Undo_Factory_or_UserB;
extern const juce::Identifier Undo_Change_AB;
extern const juce::Identifier Undo_PatchName_Factory_A;
extern const juce::Identifier Undo_PatchName_User_A;
extern const juce::Identifier Undo_PatchName_Factory_B;
extern const juce::Identifier Undo_PatchName_User_B;
} // namespace ID

namespace Text
{
struct Kind
{
    const char* unit;
    bool hasRange;
    juce::NormalisableRange<float> range;
};

extern const Kind OnOff1, _1or2, Gain, Pan2, Milliseconds, Filter, SideChain, Percent, Percent2, Percent2_w_Off,
    Peak_RMS, WetDry, Knee, Preamp;

// Value texts of the parameter layout.
juce::String Gain2 (float value, int maximumLength);
juce::String ThresholdText (float value, int maximumLength);
float ThresholdReader (const juce::String& text);
juce::String WetDryText (float value, int maximumLength);
float WetDryReader (const juce::String& text);
juce::String Percent2Text (float value, int maximumLength);
float Percent2Reader (const juce::String& text);
juce::String LineMicText (bool value, int maximumLength);
bool LineMicReader (const juce::String& text);
} // namespace Text
