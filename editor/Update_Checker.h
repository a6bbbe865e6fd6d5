#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

class QM_Plugin_Template;

// Lets another thread break off a request that is connecting or reading.
class Request_Cancel
{
public:
    // For good (shutting down).
    void cancel();
    // Until the next rearm (a check's time is up).
    void interrupt();
    void rearm();
    bool isCancelled() const { return cancelled.load() || interrupted.load(); }
    bool isShuttingDown() const { return cancelled.load(); }
    // The request in progress registers its stream here for the time it runs.
    void attach (juce::WebInputStream* stream);

private:
    void cancelActive();

    juce::CriticalSection lock;
    juce::WebInputStream* active = nullptr;
    std::atomic<bool> cancelled { false }, interrupted { false };
};

// The update server's reply, parsed.
class VersionInfo
{
public:
    // One GET of the address and the parse of its JSON reply; null when the request fails, the status is not 2xx,
    // the body is larger than maxReplyBytes, nests too deeply, is not a JSON object or names no version. The stream
    // gives up after timeoutMs without connection or data, and when it is cancelled.
    static std::unique_ptr<VersionInfo> fetchLatestFromUpdateServer (const juce::String& url, int timeoutMs,
                                                                     Request_Cancel* cancel = nullptr);
    // The parse of a reply body (same refusals as above).
    static std::unique_ptr<VersionInfo> fromReply (const juce::String& body);
    // The same from the reply's bytes, with the keys to read: the product's version key and the download key.
    static std::unique_ptr<VersionInfo> fromReply (const void* data, size_t size, const juce::String& productKey,
                                                   const juce::String& platformKey);
    // The server's version text as it may be shown: printable ASCII only, at most maxVersionLength characters.
    static juce::String printableVersion (const juce::String& text);

    static constexpr int maxReplyBytes = 64 * 1024;
    static constexpr int maxNesting = 32;
    static constexpr int maxVersionLength = 24;

    juce::String version, notes, downloadAddress, newRelease;
};

// Asks the maker's update server, once per process, whether a newer version exists. A process-wide object with a
// worker thread ("VersionChecker"); the options menu can also check at once on the message thread. Results are read
// on the message thread without waiting.
class LatestVersionCheckerAndUpdater : private juce::Thread, private juce::DeletedAtShutdown
{
public:
    ~LatestVersionCheckerAndUpdater() override;

    static LatestVersionCheckerAndUpdater* getInstance();

    // One complete check on the calling thread: sets NewVersion_Check and, for a newer version, the two strings.
    // Checks never overlap: a second one waits for the first.
    void checkForNewVersion_Now();
    // Starts the worker thread unless it runs.
    void startChecking();
    bool isChecking() const { return isThreadRunning(); }

    juce::String getLatestVersion() const;
    juce::String getDownloadAddress() const;

    // The editor's per-paint service: starts the check once per process (when the switch is on and at most one
    // plug-in window shows), then turns the result into the notice flags.
    static void serveEditor();

    // 1 when remote is newer than local: the first three dotted parts compared as numbers (leading digits, or 0;
    // a missing part is 0; a number too large saturates); 3 otherwise.
    static int compareVersions (const juce::String& local, const juce::String& remote);

    // The server's base address (the build's setting unless replaced; empty means never check) and the two request
    // addresses derived from it.
    static juce::String serverBase();
    static void setServerBase (const juce::String& base);
    static juce::String primaryAddress();
    static juce::String fallbackAddress();
    // The reply key of this platform's download address.
    static juce::String downloadKey();
    // The time one check may take in all, connecting and reading, both addresses; tests shorten it.
    static std::atomic<int> requestTimeoutMs;

    // 0 no check finished, 1 a newer version exists, 2 no usable reply, 3 no newer version.
    static std::atomic<int> NewVersion_Check;

private:
    LatestVersionCheckerAndUpdater();
    void run() override;

    static std::atomic<LatestVersionCheckerAndUpdater*> singletonHolder;

    juce::CriticalSection checkLock;
    Request_Cancel cancelRequest;
    mutable juce::CriticalSection resultLock;
    juce::String latestVersion, downloadAddress;

    JUCE_DECLARE_NON_COPYABLE (LatestVersionCheckerAndUpdater)
};
