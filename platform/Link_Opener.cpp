#include "platform/Link_Opener.h"

#include <mutex>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace
{
std::mutex spawnerLock;
Link_Opener::Spawner spawnerOverride;
std::atomic<bool> loopbackHttpAllowed { false };

bool isLoopbackHost (const juce::String& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// The host part of "scheme://host[:port][/...]": empty when malformed.
juce::String hostOf (const juce::String& afterScheme)
{
    const auto authority = afterScheme.upToFirstOccurrenceOf ("/", false, false)
                               .upToFirstOccurrenceOf ("?", false, false)
                               .upToFirstOccurrenceOf ("#", false, false);
    if (authority.containsChar ('@'))
        return {}; // user information in a link is refused: it disguises the real host
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false);
    const auto host = authority.upToFirstOccurrenceOf (":", false, false);
    const auto port = authority.fromFirstOccurrenceOf (":", false, false);
    if (authority.containsChar (':') && (port.isEmpty() || !port.containsOnly ("0123456789") || port.length() > 5))
        return {};
    return host;
}
} // namespace

bool Link_Opener::isSafeLink (const juce::String& url)
{
    if (url.isEmpty() || url.length() > 2048)
        return false;
    for (auto p = url.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>'
            || c >= 0x80)
            return false;
    }
    juce::String rest;
    bool http = false;
    if (url.startsWith ("https://"))
        rest = url.substring (8);
    else if (url.startsWith ("http://"))
    {
        rest = url.substring (7);
        http = true;
    }
    else
        return false;

    const auto host = hostOf (rest);
    if (host.isEmpty())
        return false;
    if (http)
        return loopbackHttpAllowed.load() && isLoopbackHost (host);
    if (host.startsWithChar ('['))
        return host.length() > 2;
    return host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
           && !host.startsWithChar ('.') && !host.startsWithChar ('-');
}

juce::StringArray Link_Opener::openerCommand (const juce::String& argument)
{
#if JUCE_MAC
    return { "open", argument };
#else
    return { "xdg-open", argument };
#endif
}

bool Link_Opener::openLink (const juce::String& url)
{
    if (!isSafeLink (url))
        return false;
    return spawn (openerCommand (url));
}

bool Link_Opener::openDocument (const juce::File& file)
{
    if (!file.existsAsFile())
        return false;
    return spawn (openerCommand (file.getFullPathName()));
}

bool Link_Opener::spawn (const juce::StringArray& argv)
{
    if (argv.isEmpty())
        return false;
    {
        std::lock_guard<std::mutex> lock (spawnerLock);
        if (spawnerOverride)
            return spawnerOverride (argv);
    }
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Children of earlier calls that have ended are collected here; the opener usually returns at once.
    static std::mutex childrenLock;
    static std::vector<pid_t> children;
    std::lock_guard<std::mutex> lock (childrenLock);
    for (auto it = children.begin(); it != children.end();)
        it = waitpid (*it, nullptr, WNOHANG) != 0 ? children.erase (it) : it + 1;

    std::vector<std::string> storage;
    for (const auto& a : argv)
        storage.push_back (a.toStdString());
    std::vector<char*> pointers;
    for (auto& s : storage)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);

    pid_t pid = 0;
    if (posix_spawnp (&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    children.push_back (pid);
    return true;
#else
    return false;
#endif
}

void Link_Opener::setSpawner (Spawner replacement)
{
    std::lock_guard<std::mutex> lock (spawnerLock);
    spawnerOverride = std::move (replacement);
}

void Link_Opener::setLoopbackHttpAllowed (bool allowed)
{
    loopbackHttpAllowed = allowed;
}
