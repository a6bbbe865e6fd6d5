/*
 * Keeps the editor's options in a JSON file: UI scale, knob weight, meter reference, click,
 * animation, step and update switches, the meter change flag and seven preset-load locks. Reading
 * looks in the documents subfolder if it exists and otherwise in app data, while writing always
 * goes to documents. Parsed text passes through apply, which checks each field's range and falls
 * back per field; a value that is not an object resets every option.
 */
#include "editor/Options_File.h"
#include "processor/Number_Text.h"

#include "processor/Constants.h"
#include "processor/Json_Reader.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
// Index i pairs with presetLoadLocks[i] in both apply and toText, so the order must not change.
const char* const lockKeys[7]
    = { "No_Tri_Load", "No_Pre_Load", "No_The_Load", "No_Mix_Load", "No_Ovs_Load", "No_Afv_Load", "No_Mas_Load" };

// Only a JSON object counts; an array is rejected.
bool isObject (const juce::var& v)
{
    return v.getDynamicObject() != nullptr && !v.isArray();
}
} // namespace

juce::File Options_File::fileIn (const juce::File& folder)
{
    return folder.getChildFile ("Def.Corvex_Channel_Setup");
}

// A missing documents folder falls back to app data; either file may still be absent, which read
// reports as missing.
juce::File Options_File::fileForReading (const SupportPaths& paths)
{
    const auto documentsFolder = paths.documents.getChildFile (MAC_Load_Def_FILE_PATH);
    if (documentsFolder.isDirectory())
        return fileIn (documentsFolder);
    return fileIn (paths.appData.getChildFile (MAC_Load_Def_FILE_PATH));
}

// write creates this folder, so after a first successful write later reads use documents as well.
juce::File Options_File::fileForWriting (const SupportPaths& paths)
{
    return fileIn (paths.documents.getChildFile (MAC_Load_Def_FILE_PATH));
}

Options_File::Read_Result Options_File::read (QM_Plugin_Template& processor, const SupportPaths& paths)
{
    // Reads at most maxBytes; an absent file is told apart from every other read failure.
    const auto bytes = Json_Reader::readFile (fileForReading (paths), maxBytes);
    if (bytes.outcome == Json_Reader::Outcome::missing)
        return Read_Result::missing;
    if (bytes.outcome != Json_Reader::Outcome::ok)
        return Read_Result::unparsable;
    return apply (processor,
                  Json_Reader::parse (bytes.data.getData(), bytes.data.getSize(), (size_t) maxBytes, maxNesting));
}

void Options_File::setDefaults (QM_Plugin_Template& p)
{
    p.uiScaleSaved = p.uiScaleDefault.load();
    QM_Plugin_Template::Knob_Weight = 1.0;
    QM_Plugin_Template::Meter_Scale_Change = 0.0f;
    QM_Plugin_Template::Material_SingleClick = false;
    QM_Plugin_Template::Def_Anime_Off = false;
    QM_Plugin_Template::Step_Preamp = false;
    QM_Plugin_Template::Step_Comp = false;
    QM_Plugin_Template::Update_Check = true;
    p.changeMeter = false;
    p.lockCheck = false;
    for (int i = 0; i < 7; ++i)
        p.presetLoadLocks[(size_t) i] = false;
}

Options_File::Read_Result Options_File::applyText (QM_Plugin_Template& p, const juce::String& text)
{
    return apply (p, Json_Reader::parse (text, (size_t) maxBytes, maxNesting));
}

Options_File::Read_Result Options_File::apply (QM_Plugin_Template& p, const Json_Reader::Result& read)
{
    // Anything but one complete JSON value (junk after it included) changes nothing.
    if (!read.ok())
        return Read_Result::unparsable;
    const auto& parsed = read.value;

    // Set before the object check, so a parsed non-object counts as loaded (with defaults), but
    // unparsable text does not.
    p.optionsLoaded = true;

    if (!isObject (parsed))
    {
        setDefaults (p);
        return Read_Result::notObject;
    }

    // An absent key yields a void var.
    auto get = [&parsed] (const char* key) { return parsed.getProperty (juce::Identifier (key), juce::var()); };

    const double scale = Number_Text::of (get ("Option_Resize_Scale"));
    const double weight = Number_Text::of (get ("Option_Slider_Weight"));
    const double meter = Number_Text::of (get ("Option_Meter_Scale"));

    // Out-of-range values take defaults: scale 6.0 becomes uiScaleDefault, weight 0.3 becomes 1.0,
    // meter -25 becomes 0. A NaN fails every comparison and also takes the default.
    p.uiScaleSaved = (0.3 <= scale && scale <= 5.0) ? (float) scale : p.uiScaleDefault.load();
    QM_Plugin_Template::Knob_Weight = (0.4 <= weight && weight <= 2.2) ? weight : 1.0;
    QM_Plugin_Template::Meter_Scale_Change = (std::abs (meter) <= 20.0) ? (float) meter : 0.0f;

    // A void var converts to false, so an absent switch turns off.
    QM_Plugin_Template::Material_SingleClick = (bool) get ("Option_Material_Click");
    QM_Plugin_Template::Def_Anime_Off = (bool) get ("Option_Anime_OnOff");
    QM_Plugin_Template::Step_Preamp = (bool) get ("Option_Step1_OnOff");
    QM_Plugin_Template::Step_Comp = (bool) get ("Option_Step2_OnOff");
    const auto update = get ("Option_Update_Check_OnOff");
    // Unlike the other switches, an absent update check stays on.
    QM_Plugin_Template::Update_Check = update.isVoid() ? true : (bool) update;
    p.changeMeter = (bool) get ("Option_Change_Meter");
    for (int i = 0; i < 7; ++i)
        p.presetLoadLocks[(size_t) i] = (bool) get (lockKeys[i]);
    p.lockCheck = (bool) get ("Lock_Check");
    return Read_Result::loaded;
}

juce::String Options_File::toText (const QM_Plugin_Template& p, const juce::String& weightText,
                                   const juce::String& meterText)
{
    // Weight and meter are written as the caller's texts, not as numbers; apply reads them back
    // through Number_Text.
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("Option_Resize_Scale", (double) p.uiScaleSaved.load());
    object->setProperty ("Option_Slider_Weight", weightText);
    object->setProperty ("Option_Meter_Scale", meterText);
    object->setProperty ("Option_Material_Click", QM_Plugin_Template::Material_SingleClick.load());
    object->setProperty ("Option_Anime_OnOff", QM_Plugin_Template::Def_Anime_Off.load());
    object->setProperty ("Option_Step1_OnOff", QM_Plugin_Template::Step_Preamp.load());
    object->setProperty ("Option_Step2_OnOff", QM_Plugin_Template::Step_Comp.load());
    object->setProperty ("Option_Update_Check_OnOff", QM_Plugin_Template::Update_Check.load());
    object->setProperty ("Option_Change_Meter", p.changeMeter.load());
    for (int i = 0; i < 7; ++i)
        object->setProperty (lockKeys[i], p.presetLoadLocks[(size_t) i].load());
    object->setProperty ("Lock_Check", p.lockCheck.load());
    // The framework's writer: two-space indentation, CR LF line ends, at most 15 decimals.
    return juce::JSON::toString (juce::var (object.release()), false, 15);
}

bool Options_File::write (const QM_Plugin_Template& p, const SupportPaths& paths, const juce::String& weightText,
                          const juce::String& meterText)
{
    const auto file = fileForWriting (paths);
    // Fails without writing if the parent folder cannot be created.
    if (!file.getParentDirectory().createDirectory().wasOk())
        return false;
    // Writes without a byte-order mark, with CR LF line ends, and returns whether the replace
    // succeeded.
    return file.replaceWithText (toText (p, weightText, meterText), false, false, "\r\n");
}
