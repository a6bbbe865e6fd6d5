/*
 * Opens links and files by spawning the system opener directly, after isSafeLink has checked the
 * link's scheme, characters and host. On POSIX systems the child gets /dev/null as input and no
 * descriptor above 2, and a reaper thread collects it when it ends. A test spawner, guarded by a
 * mutex, and an atomic flag for loopback http replace or widen this behaviour.
 */
#include "platform/Link_Opener.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Passed to posix_spawnp so the opener inherits the host's environment.
extern char** environ;
#endif

namespace
{
// Guards spawnerOverride, since setSpawner and spawn may run on different threads.
std::mutex spawnerLock;
Link_Opener::Spawner spawnerOverride;
std::atomic<bool> loopbackHttpAllowed { false };

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
// Collects the children the opener started as soon as they end, so none stays a zombie in the host's process. Only
// our own children are waited for, by their ids. The thread runs while children are pending and is joined when the
// library is unloaded (children still running then are left to the system).
class Child_Reaper
{
public:
    ~Child_Reaper()
    {
        // The thread is moved out under the lock and joined after it is released, because reap
        // needs the same mutex to see stopping and finish.
        std::thread finished;
        {
            std::lock_guard<std::mutex> l (mutex);
            stopping = true;
            finished = std::move (thread);
        }
        wake.notify_all();
        if (finished.joinable())
            finished.join();
    }

    void add (pid_t pid)
    {
        std::lock_guard<std::mutex> l (mutex);
        children.push_back (pid);
        if (!running && !stopping)
        {
            // A round whose thread has set running to false has still to be joined before the
            // thread object can be reused.
            if (thread.joinable())
                thread.join(); // an earlier round that has already ended
            running = true;
            thread = std::thread ([this] { reap(); });
        }
    }

private:
    void reap()
    {
        std::unique_lock<std::mutex> l (mutex);
        while (!stopping && !children.empty())
        {
            for (auto it = children.begin(); it != children.end();)
                it = waitpid (*it, nullptr, WNOHANG) != 0 ? children.erase (it) : it + 1;
            if (!children.empty())
                wake.wait_for (l, std::chrono::milliseconds (50));
        }
        // Cleared under the lock, so an add that follows sees it and starts a new round.
        running = false;
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<pid_t> children;
    std::thread thread;
    bool running = false, stopping = false;
};

Child_Reaper& reaper()
{
    // Built on first use and destroyed at unload, which is when its destructor joins the thread.
    static Child_Reaper instance;
    return instance;
}
#endif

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
    // A bracketed host is returned with its brackets, and any port after it is not checked:
    // "[::1]:80" gives "[::1]".
    if (authority.startsWithChar ('['))
        return authority.upToFirstOccurrenceOf ("]", true, false);
    const auto host = authority.upToFirstOccurrenceOf (":", false, false);
    const auto port = authority.fromFirstOccurrenceOf (":", false, false);
    // "example.org:8443" gives "example.org"; "example.org:" and "example.org:123456" give an
    // empty host.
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
        // c <= 0x20 takes in space and every control character; c >= 0x80 refuses any non-ASCII
        // character.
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
    // http is refused unless the loopback flag is set and the host is one of the three loopback
    // names.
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
    // existsAsFile is false for folders and missing paths.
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
    // The strings must outlive the pointers into them, which posix_spawnp reads as a
    // null-terminated array.
    std::vector<std::string> storage;
    for (const auto& a : argv)
        storage.push_back (a.toStdString());
    std::vector<char*> pointers;
    for (auto& s : storage)
        pointers.push_back (s.data());
    pointers.push_back (nullptr);

    // The child gets no descriptor of the host's but the standard three, and reads nothing from the host's input.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return false;
    bool ready = posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0) == 0;
#if JUCE_LINUX
    ready = ready && posix_spawn_file_actions_addclosefrom_np (&actions, 3) == 0;
#else
    // Closes only descriptors that are open, up to the smaller of the system limit and 65536.
    for (int fd = 3, last = (int) juce::jmin (sysconf (_SC_OPEN_MAX), 65536L); ready && fd < last; ++fd)
        if (fcntl (fd, F_GETFD) != -1)
            ready = posix_spawn_file_actions_addclose (&actions, fd) == 0;
#endif
    pid_t pid = 0;
    const bool started = ready && posix_spawnp (&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0;
    // Destroyed on both the success and the failure path.
    posix_spawn_file_actions_destroy (&actions);
    if (!started)
        return false;
    reaper().add (pid);
    return true;
#else
    // Other platforms have no spawner here and always report failure.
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
