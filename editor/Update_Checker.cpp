/*
 * Runs at most one update check per process in the background and publishes its outcome without
 * blocking the editor. serveEditor, called on each editor paint, creates the singleton and starts
 * its worker thread once. The worker's run calls checkForNewVersion_Now, which tries the primary
 * address and then the fallback under one time budget. Check_Watchdog enforces that budget by
 * interrupting the shared Request_Cancel, which aborts whichever WebInputStream is attached. The
 * outcome lands in NewVersion_Check, with the version and download address kept under resultLock,
 * and serveEditor later turns it into the processor's notice flags.
 */
#include "editor/Update_Checker.h"

#include "processor/Constants.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#ifndef CORVEX_UPDATE_SERVER
// Without a build setting the base is empty, so both request addresses are empty and serveEditor
// never starts a check.
#define CORVEX_UPDATE_SERVER ""
#endif

std::atomic<int> LatestVersionCheckerAndUpdater::NewVersion_Check { 0 };
std::atomic<int> LatestVersionCheckerAndUpdater::requestTimeoutMs { 5000 };
std::atomic<LatestVersionCheckerAndUpdater*> LatestVersionCheckerAndUpdater::singletonHolder { nullptr };

namespace
{
// Guards the base address, because setServerBase may change it while the worker reads it.
juce::CriticalSection baseLock;
juce::String& baseAddress()
{
    static juce::String base { CORVEX_UPDATE_SERVER };
    return base;
}

// Leading digits as a number, like atoi but saturating instead of overflowing; no digits give 0.
int leadingNumber (const juce::String& part)
{
    // Examples: " 12rc" gives 12, "-3" gives -3, and "+" or "" gives 0.
    auto p = part.trimStart().getCharPointer();
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    long long value = 0;
    for (; !p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
    {
        value = value * 10 + (*p - '0');
        // The check runs after each digit, so the long long never exceeds INT_MAX * 10 + 9 and
        // cannot overflow; "99999999999" returns INT_MAX.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return (int) (negative ? -value : value);
}
} // namespace

std::unique_ptr<VersionInfo> VersionInfo::fromReply (const juce::String& body)
{
    const auto* utf8 = body.toRawUTF8();
    return fromReply (utf8, std::strlen (utf8), Update_ProductName, LatestVersionCheckerAndUpdater::downloadKey());
}

void Request_Cancel::cancel()
{
    // cancelled stays set for good, while an interrupt is undone by rearm; both abort the attached
    // stream at once.
    cancelled = true;
    cancelActive();
}

void Request_Cancel::interrupt()
{
    interrupted = true;
    cancelActive();
}

void Request_Cancel::rearm()
{
    interrupted = false;
}

void Request_Cancel::cancelActive()
{
    const juce::ScopedLock l (lock);
    if (active != nullptr)
        active->cancel();
}

void Request_Cancel::attach (juce::WebInputStream* stream)
{
    // This takes the same lock as cancelActive, so a cancel never reaches a stream that is being
    // detached. A stream attached after a cancel is aborted straight away.
    const juce::ScopedLock l (lock);
    active = stream;
    if (stream != nullptr && isCancelled())
        stream->cancel();
}

namespace
{
// Breaks off the request in progress when a check's time is up, however slowly the server answers: the library's
// own limits apply per connection and per stall, not to a whole check.
class Check_Watchdog
{
public:
    // The thread is the last member, so every field that watch reads is initialised before it
    // starts; moving it up would start watch on unset members.
    Check_Watchdog (Request_Cancel& requestToStop, int budgetMs)
        : target (requestToStop)
        , deadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (budgetMs))
        , thread ([this] { watch(); })
    {
    }
    // done is set under the mutex before the notify, so watch either sees it in its predicate or
    // is woken; join then waits for watch to end.
    ~Check_Watchdog()
    {
        {
            std::lock_guard<std::mutex> l (mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
    int remainingMs() const
    {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        return (int) juce::jmax ((long long) 0, (long long) left.count());
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> l (mutex);
        // wait_until returns false only when the deadline passed with done still false, and that
        // is the only case that interrupts.
        if (!wake.wait_until (l, deadline, [this] { return done; }))
            target.interrupt();
    }

    Request_Cancel& target;
    const std::chrono::steady_clock::time_point deadline;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};
} // namespace

std::unique_ptr<VersionInfo> VersionInfo::fetchLatestFromUpdateServer (const juce::String& url, int timeoutMs,
                                                                       Request_Cancel* cancel)
{
    auto shouldExit = [cancel] { return cancel != nullptr && cancel->isCancelled(); };
    // An empty address (no server base) or an earlier cancel gives null without touching the
    // network.
    if (url.isEmpty() || shouldExit())
        return nullptr;
    juce::WebInputStream stream (juce::URL (url), false);
    stream.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (5);
    // The stream is reachable for a cancel while this request runs.
    struct Attachment
    {
        Attachment (Request_Cancel* handle, juce::WebInputStream* s)
            : c (handle)
        {
            if (c != nullptr)
                c->attach (s);
        }
        ~Attachment()
        {
            if (c != nullptr)
                c->attach (nullptr);
        }
        Request_Cancel* c;
    } attachment (cancel, &stream);
    if (!stream.connect (nullptr) || shouldExit())
        return nullptr;
    const int status = stream.getStatusCode();
    if (status < 200 || status > 299)
        return nullptr;

    juce::MemoryOutputStream body;
    char buffer[4096];
    // Reading has its own limit of four times the connection timeout: 2500 ms gives 10000 ms, and
    // a timeout of 0 still gives 4 ms.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (timeoutMs, 1) * 4;
    while (!stream.isExhausted())
    {
        if (shouldExit() || juce::Time::getMillisecondCounter() > deadline)
            return nullptr;
        const int n = stream.read (buffer, (int) sizeof (buffer));
        if (n < 0 || stream.isError())
            return nullptr;
        if (n == 0)
            break;
        body.write (buffer, (size_t) n);
        // The size is checked after each chunk, so a reply over 65536 bytes is refused after at
        // most one extra 4096-byte read.
        if (body.getDataSize() > (size_t) maxReplyBytes)
            return nullptr;
    }
    if (stream.isError())
        return nullptr;
    return fromReply (body.getData(), body.getDataSize(), Update_ProductName,
                      LatestVersionCheckerAndUpdater::downloadKey());
}

LatestVersionCheckerAndUpdater::LatestVersionCheckerAndUpdater()
    : juce::Thread ("VersionChecker")
{
}

LatestVersionCheckerAndUpdater::~LatestVersionCheckerAndUpdater()
{
    // The exit signal and the cancel come before stopThread, so a request stuck connecting or
    // reading ends within the wait. The singleton pointer is cleared only if it still points here.
    signalThreadShouldExit();
    cancelRequest.cancel();
    stopThread (6000);
    auto* self = this;
    singletonHolder.compare_exchange_strong (self, nullptr);
}

LatestVersionCheckerAndUpdater* LatestVersionCheckerAndUpdater::getInstance()
{
    // Created on the message thread only; the pointer is published for the readers.
    JUCE_ASSERT_MESSAGE_THREAD
    if (auto* existing = singletonHolder.load())
        return existing;
    auto* created = new LatestVersionCheckerAndUpdater();
    LatestVersionCheckerAndUpdater* expected = nullptr;
    // If another instance was published first, the new one is deleted and the existing one is
    // returned.
    if (!singletonHolder.compare_exchange_strong (expected, created))
    {
        delete created;
        return expected;
    }
    return created;
}

juce::String LatestVersionCheckerAndUpdater::serverBase()
{
    const juce::ScopedLock lock (baseLock);
    return baseAddress();
}

void LatestVersionCheckerAndUpdater::setServerBase (const juce::String& base)
{
    const juce::ScopedLock lock (baseLock);
    baseAddress() = base;
}

juce::String LatestVersionCheckerAndUpdater::primaryAddress()
{
    const auto base = serverBase();
    // Trailing slashes are trimmed first, so a base ending in one or more "/" still yields a
    // single separator.
    return base.isEmpty() ? juce::String() : base.trimCharactersAtEnd ("/") + "/download/halvern_updater";
}

juce::String LatestVersionCheckerAndUpdater::fallbackAddress()
{
    const auto base = serverBase();
    return base.isEmpty() ? juce::String() : base.trimCharactersAtEnd ("/") + "/download/halvern_updater_sub";
}

juce::String LatestVersionCheckerAndUpdater::downloadKey()
{
#if JUCE_MAC
    return "osx";
#elif JUCE_WINDOWS
    return "win";
#else
    return "linux";
#endif
}

int LatestVersionCheckerAndUpdater::compareVersions (const juce::String& local, const juce::String& remote)
{
    juce::StringArray a, b;
    a.addTokens (local, ".", "");
    b.addTokens (remote, ".", "");
    auto part = [] (const juce::StringArray& parts, int i) { return i < parts.size() ? leadingNumber (parts[i]) : 0; };
    // The part compared is the first of the first two that differs, else the third. "1.4.2"
    // against "1.10" compares 4 with 10 and gives 1. "2.0.0" against "1.9.9" compares 2 with 1 and
    // gives 3. Equal versions give 3.
    int i = 2;
    if (part (a, 0) != part (b, 0))
        i = 0;
    else if (part (a, 1) != part (b, 1))
        i = 1;
    return part (a, i) < part (b, i) ? 1 : 3;
}

void LatestVersionCheckerAndUpdater::checkForNewVersion_Now()
{
    // Serialises checks from the worker and from the message thread.
    const juce::ScopedLock check (checkLock);
    const auto budget = juce::jmax (1, requestTimeoutMs.load());
    std::unique_ptr<VersionInfo> info;
    {
        // Clears an interrupt left by the previous check's watchdog; a shutdown cancel stays in
        // force.
        cancelRequest.rearm();
        // The watchdog lives in this block, so its thread has ended before the result is used.
        const Check_Watchdog watchdog (cancelRequest, budget);
        // The primary address may use half the time when it does not connect; the fallback gets what is left.
        info = VersionInfo::fetchLatestFromUpdateServer (primaryAddress(), juce::jmax (1, budget / 2), &cancelRequest);
        // isCancelled also covers an interrupt, so once the budget runs out during the primary
        // request the fallback is not tried.
        if (info == nullptr && !cancelRequest.isCancelled() && watchdog.remainingMs() > 0)
            info = VersionInfo::fetchLatestFromUpdateServer (fallbackAddress(), watchdog.remainingMs(), &cancelRequest);
    }
    if (cancelRequest.isShuttingDown())
        return; // shutting down: no result
    // A check that failed or timed out on both addresses reports 2.
    if (info == nullptr)
    {
        NewVersion_Check.store (2, std::memory_order_release);
        return;
    }
    if (compareVersions (Plugin_Version, info->version) == 1)
    {
        {
            // The strings are written before the release store of 1, so a reader whose acquire
            // load sees 1 also finds them set.
            const juce::ScopedLock lock (resultLock);
            latestVersion = info->version;
            downloadAddress = info->downloadAddress;
        }
        NewVersion_Check.store (1, std::memory_order_release);
    }
    else
        NewVersion_Check.store (3, std::memory_order_release);
}

void LatestVersionCheckerAndUpdater::startChecking()
{
    // run makes one check and returns, so a later call would start another; serveEditor calls this
    // at most once per process.
    if (!isThreadRunning())
        startThread();
}

void LatestVersionCheckerAndUpdater::run()
{
    checkForNewVersion_Now();
}

juce::String LatestVersionCheckerAndUpdater::getLatestVersion() const
{
    const juce::ScopedLock lock (resultLock);
    return latestVersion;
}

juce::String LatestVersionCheckerAndUpdater::getDownloadAddress() const
{
    const juce::ScopedLock lock (resultLock);
    return downloadAddress;
}

void LatestVersionCheckerAndUpdater::serveEditor()
{
    if (QM_Plugin_Template::Update_Check.load() && !QM_Plugin_Template::Updater_Init.load())
    {
        // A check starts only when the desktop shows at most one top-level component and a server
        // base is set. Updater_Init is set either way, so this decision is made once per process.
        if (juce::Desktop::getInstance().getNumComponents() <= 1 && serverBase().isNotEmpty())
            getInstance()->startChecking();
        QM_Plugin_Template::Updater_Init = true;
    }
    // Once either notice flag is set the status is no longer read; status 0 leaves both flags
    // unset and is polled again at the next paint.
    if (QM_Plugin_Template::Update_Notification.load() || QM_Plugin_Template::Updater_Init2.load())
        return;
    const int status = NewVersion_Check.load (std::memory_order_acquire);
    if (status == 1)
        QM_Plugin_Template::Update_Notification = true;
    else if (status == 2 || status == 3)
        QM_Plugin_Template::Updater_Init2 = true;
}
