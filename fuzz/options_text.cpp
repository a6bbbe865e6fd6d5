// The options file's text: the bounded reader with the file's limits, then every key read as the editor reads it.
#include "editor/Options_File.h"
#include "processor/Json_Reader.h"
#include "processor/Number_Text.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Uses the same byte and nesting limits as the options file.
    const auto read = Json_Reader::parse (data, size, (size_t) Options_File::maxBytes, Options_File::maxNesting);
    // Only a non-array object goes on to the key reads.
    if (!read.ok() || read.value.getDynamicObject() == nullptr || read.value.isArray())
        return 0;
    static const char* const keys[]
        = { "Option_Resize_Scale", "Option_Slider_Weight", "Option_Meter_Scale", "Option_Material_Click",
            "Option_Anime_OnOff",  "Option_Step1_OnOff",   "Option_Step2_OnOff", "Option_Update_Check_OnOff",
            "Option_Change_Meter", "No_Tri_Load",          "No_Pre_Load",        "No_The_Load",
            "No_Mix_Load",         "No_Ovs_Load",          "No_Afv_Load",        "No_Mas_Load",
            "Lock_Check" };
    // volatile keeps the conversions from being optimised away.
    volatile double sink = 0;
    for (const auto* key : keys)
    {
        const auto v = read.value.getProperty (juce::Identifier (key), juce::var());
        // Each value goes through both conversions; a missing key arrives as a void var.
        sink = sink + Number_Text::of (v) + ((bool) v ? 1.0 : 0.0);
    }
    return 0;
}
