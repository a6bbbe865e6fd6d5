#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Opens web links and documents in the user's applications by spawning the system opener (xdg-open on Linux, open on
// macOS) with an argument vector; nothing passes through a shell. Only well-formed https links are opened (and
// loopback http links once a test has allowed them).
class Link_Opener
{
public:
    // Starts a program with the given arguments (argv[0] is looked up on PATH); true when it was started.
    using Spawner = std::function<bool (const juce::StringArray& argv)>;

    // True for an absolute https URL with a host, in plain ASCII (non-ASCII must come percent-encoded), without
    // quotes, backslashes, angle brackets, whitespace or control characters; with
    // loopback http allowed, also http://127.0.0.1, http://localhost and http://[::1] URLs.
    static bool isSafeLink (const juce::String& url);
    // Validates the link and hands it to the opener; false when refused or when the opener could not be started.
    static bool openLink (const juce::String& url);
    // Hands an existing file (not a folder) to the opener; false otherwise.
    static bool openDocument (const juce::File& file);

    // The argument vector the opener is started with for one argument.
    static juce::StringArray openerCommand (const juce::String& argument);
    // Starts a program through posix_spawnp (no shell); children are reaped without waiting.
    static bool spawn (const juce::StringArray& argv);

    // Tests: replace the spawner (an empty one restores the real one), and allow loopback http links.
    static void setSpawner (Spawner replacement);
    static void setLoopbackHttpAllowed (bool allowed);
};
