// The host's state blob as untrusted input: a deterministic mutation loop over real blobs and XML-shaped fragments.
// A refused blob changes nothing (the state saves to the same bytes as before it), whichever slot is live and whatever
// presets the slots name. Every accepted restore must leave a state that saves and restores again to the same bytes,
// with every parameter in range.
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
void expectParametersInRange (QM_Plugin_Template& p, int iteration)
{
    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();
        ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << "iteration " << iteration;
    }
}

// Every parameter value and slot property, as text: what a save and a second restore must keep.
std::vector<juce::String> snapshot (QM_Plugin_Template& p)
{
    std::vector<juce::String> values;
    for (auto* parameter : p.getParameters())
        values.push_back (juce::String (parameter->getValue(), 7));
    const auto& tree = p.parameterState.state;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        values.push_back (tree.getPropertyName (i).toString() + "="
                          + tree.getProperty (tree.getPropertyName (i)).toString());
    return values;
}

// What the user may have set in the A/B slots when the host hands over a blob: a refused blob must keep each of these
// as it is. Slot A live with slot B empty is what every accepted restore leaves, so the others are set again before
// each blob.
struct Slot_Setup
{
    int live;
    bool userA, userB;
    int rowA, rowB;
    const char* nameA;
    const char* nameB;
    bool editedA, editedB;
};
const Slot_Setup slotSetups[] = {
    { 0, false, false, -1, -1, "Default", "Default", false, false },
    { 1, false, false, 3, 7, "Bright Keys", "Warm Vocal", false, true },
    { 0, true, false, 1, 5, "My Bass", "Drum Bus", true, false },
    { 1, true, true, 0, 2, "Take 1", "Take 2", true, true },
};

void setSlots (QM_Plugin_Template& p, const Slot_Setup& s)
{
    auto& tree = p.parameterState.state;
    tree.setProperty (ID::Undo_Change_AB, s.live, nullptr);
    tree.setProperty (ID::Undo_Factory_or_UserA, s.userA, nullptr);
    tree.setProperty (ID::Undo_Factory_or_UserB, s.userB, nullptr);
    tree.setProperty (ID::Undo_PatchSelect_Factory_A, s.userA ? -1 : s.rowA, nullptr);
    tree.setProperty (ID::Undo_PatchSelect_User_A, s.userA ? s.rowA : -1, nullptr);
    tree.setProperty (ID::Undo_PatchSelect_Factory_B, s.userB ? -1 : s.rowB, nullptr);
    tree.setProperty (ID::Undo_PatchSelect_User_B, s.userB ? s.rowB : -1, nullptr);
    tree.setProperty (s.userA ? ID::Undo_PatchName_User_A : ID::Undo_PatchName_Factory_A, s.nameA, nullptr);
    tree.setProperty (s.userB ? ID::Undo_PatchName_User_B : ID::Undo_PatchName_Factory_B, s.nameB, nullptr);
    tree.setProperty (ID::Patch_Edit_A, s.editedA, nullptr);
    tree.setProperty (ID::Patch_Edit_B, s.editedB, nullptr);
}

// The blob for a given XML text, framed as the framework frames it.
juce::MemoryBlock blobFor (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    const auto* utf8 = xml.toRawUTF8();
    out.writeInt ((int) std::strlen (utf8) + 1);
    out.write (utf8, std::strlen (utf8) + 1);
    return block;
}
} // namespace

TEST (State_Mutation, MutatedBlobsRestoreSaveAndRestoreAgain)
{
    QM_Plugin_Template source;
    juce::Random random (2029); // fixed: a failure is reproducible
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());
    juce::MemoryBlock valid;
    source.getStateInformation (valid);

    const juce::String fragments[] = {
        "<PARAM id=\"Trim\" value=\"nan\"/>",
        "<PARAM id=\"Trim\" value=\"1e999999\"/>",
        "<PARAM id=\"Trim\" value=\"" + juce::String::repeatedString ("9", 400) + "\"/>",
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>",
        "&a;&a;&#0;&#x110000;",
        "<![CDATA[",
        juce::String::repeatedString ("<a>", 5000),
        "Undo_PatchName_User_A=\"\x01\x02\"",
        "\xff\xfe",
        "'\"'",
    };

    QM_Plugin_Template target;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0; // a slow sanitizer build stops early
    int iteration = 0, refused = 0, accepted = 0;
    for (; iteration < 3000 && juce::Time::getMillisecondCounterHiRes() < deadline; ++iteration)
    {
        juce::MemoryBlock blob (valid);
        auto* bytes = static_cast<char*> (blob.getData());
        switch (random.nextInt (6))
        {
        case 0: // flip bytes anywhere, the header included
            for (int n = random.nextInt (8) + 1; --n >= 0;)
                bytes[random.nextInt ((int) blob.getSize())] ^= (char) (1 << random.nextInt (8));
            break;
        case 1: // cut short
            blob.setSize ((size_t) random.nextInt ((int) blob.getSize()));
            break;
        case 2: // a fragment inside the text, the header's length kept
        {
            const auto& fragment = fragments[random.nextInt ((int) std::size (fragments))];
            const auto at = (size_t) (8 + random.nextInt ((int) blob.getSize() - 9));
            blob.insert (fragment.toRawUTF8(), std::strlen (fragment.toRawUTF8()), at);
            break;
        }
        case 3: // a lying length
        {
            const auto length = random.nextBool() ? 0xffffffffu : (juce::uint32) random.nextInt (64);
            for (int b = 0; b < 4; ++b)
                bytes[4 + b] = (char) ((length >> (8 * b)) & 0xff);
            break;
        }
        case 4: // a whole text of fragments
        {
            juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Corvex_Param>");
            for (int n = random.nextInt (6) + 1; --n >= 0;)
                xml << fragments[random.nextInt ((int) std::size (fragments))];
            blob = blobFor (xml + "</Corvex_Param>");
            break;
        }
        default: // random bytes after the magic
            for (size_t i = 8; i < blob.getSize(); i += (size_t) random.nextInt (32) + 1)
                bytes[i] = (char) random.nextInt (256);
            break;
        }

        const auto& setup = slotSetups[iteration % (int) std::size (slotSetups)];
        setSlots (target, setup);
        juce::MemoryBlock before;
        target.getStateInformation (before);
        target.stateRestored = false;
        target.restoredUserListA = false;
        target.restoredUserListB = false;
        target.setStateInformation (blob.getData(), (int) blob.getSize());
        expectParametersInRange (target, iteration);
        juce::MemoryBlock saved;
        target.getStateInformation (saved);
        if (!target.stateRestored.exchange (false))
        {
            ++refused;
            ASSERT_EQ (saved, before) << "a refused blob changed the state, iteration " << iteration << ", slot "
                                      << (setup.live == 0 ? "A" : "B") << " live";
            ASSERT_FALSE (target.restoredUserListA || target.restoredUserListB) << "iteration " << iteration;
            continue;
        }
        ++accepted;
        const auto restored = snapshot (target);
        target.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_TRUE (target.stateRestored.exchange (false)) << "its own save refused, iteration " << iteration;
        expectParametersInRange (target, iteration);
        ASSERT_EQ (snapshot (target), restored) << "iteration " << iteration;
        juce::MemoryBlock savedAgain;
        target.getStateInformation (savedAgain);
        ASSERT_EQ (savedAgain, saved) << "iteration " << iteration;
    }
    EXPECT_GT (iteration, 100);
    // Both outcomes are exercised, or the loop checks only one of its promises.
    EXPECT_GT (refused, 10);
    EXPECT_GT (accepted, 10);
}
