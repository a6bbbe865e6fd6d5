// The update check: version comparison, the reply's refusals and the two addresses against a loopback server, and the
// link validation that guards what is ever handed to the opener.
#include "editor/Update_Checker.h"
#include "platform/Link_Opener.h"
#include "processor/Constants.h"
#include "processor/PluginProcessor.h"
#include "tests/editor/Loopback_Server.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Each row gives the local version, the remote version and the status compareVersions must return;
// across the table 1 means the remote is newer and 3 means it is not, so equal, older and
// unparsable remotes all give 3.
TEST (Update_Checker, VersionComparisonTable)
{
    struct Case
    {
        const char *local, *remote;
        int expected;
    };
    const Case cases[] = {
        { "1.0.7", "1.0.8", 1 },
        { "1.0.7", "1.1.0", 1 },
        { "1.0.7", "2.0", 1 },
        { "1.0.7", "1.0.7", 3 },
        { "1.0.7", "1.0.6", 3 },
        { "1.0.7", "0.9.9", 3 },
        { "1.0.7", "1.0.10", 1 },
        { "1.0.7", "1.0", 3 },
        { "1.0.7", "1.0.7.1", 3 },
        { "1.0.7", "1.0.8beta", 1 },
        { "1.0.7", "x.y.z", 3 },
        // A part too large for an int saturates instead of wrapping to a small or negative number.
        { "1.0.7", "1.0.99999999999999999999", 1 },
        { "1.0.7", "99999999999999999999", 1 },
        { "1.0.7", "-99999999999999999999", 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LatestVersionCheckerAndUpdater::compareVersions (c.local, c.remote), c.expected)
            << c.local << " vs " << c.remote;
}

TEST (Update_Checker, ReplyParsingRefusals)
{
    // The version sits under Update_ProductName, and the download address sits under that name
    // plus "-" and the platform key, so "-linux" is taken here and the "-osx" entry is ignored.
    const auto key = Update_ProductName;
    auto ok = VersionInfo::fromReply ("{\"" + key + "\": \"1.2.0\", \"" + key + "-linux\": \"https://x.example/d\", \""
                                      + key + "-osx\": \"https://x.example/mac\"}");
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->version, "1.2.0");
    EXPECT_EQ (ok->downloadAddress, "https://x.example/d"); // this platform's key
    EXPECT_EQ (LatestVersionCheckerAndUpdater::downloadKey(), "linux");

    // 5000 unclosed brackets nest far deeper than any real reply; fromReply must hand back nullptr
    // for it, not a partial value.
    juce::String deep;
    for (int i = 0; i < 5000; ++i)
        deep << "[";
    // Every body here must give nullptr: empty or non-JSON text, a top-level array or string, an
    // object without the product key or with an empty version, the deep nesting above, and a reply
    // whose version is valid but which is padded past 70000 characters.
    const juce::String refused[]
        = { "",
            "not json",
            "[1, 2]",
            "{}",
            "{\"" + key + "\": \"\"}",
            "\"1.2.0\"",
            "{\"other\": \"1.2.0\"}",
            deep,
            "{\"" + key + "\": \"1.2.0\", \"pad\": \"" + juce::String::repeatedString ("a", 70000) + "\"}" };
    for (const auto& body : refused)
        EXPECT_EQ (VersionInfo::fromReply (body), nullptr) << body.substring (0, 40);
}

// Points the checker's static server base at the loopback server with a one-second timeout, and
// restores an empty base and the 5000 ms timeout afterwards, because these statics are
// process-wide and the next test would inherit them.
class Update_Server_Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a listening server every request would fail, and the tests expecting status 2
        // would pass for the wrong reason.
        ASSERT_TRUE (server.isListening());
        LatestVersionCheckerAndUpdater::setServerBase (server.base());
        LatestVersionCheckerAndUpdater::requestTimeoutMs = 1000;
        // NewVersion_Check holds the status the last check left; resetting it to 0 keeps a check
        // that never ran from looking like a result.
        LatestVersionCheckerAndUpdater::NewVersion_Check = 0;
    }
    void TearDown() override
    {
        LatestVersionCheckerAndUpdater::setServerBase ({});
        LatestVersionCheckerAndUpdater::requestTimeoutMs = 5000;
        LatestVersionCheckerAndUpdater::NewVersion_Check = 0;
    }
    // Builds a reply the checker accepts: the version under the product key, the address under the
    // "-linux" key, plus notes and a new-release field that parsing must tolerate.
    static juce::String reply (const juce::String& version, const juce::String& address)
    {
        return "{\"" + Update_ProductName + "\": \"" + version + "\", \"" + Update_ProductName + "-linux\": \""
               + address + "\", \"" + Update_ProductName + "-Notes\": \"notes\", \"new-release\": \"yes\"}";
    }
    // Runs the check synchronously on the singleton and reads back the stored status: 1 newer, 2
    // no usable reply from either address, 3 up to date.
    int check()
    {
        LatestVersionCheckerAndUpdater::getInstance()->checkForNewVersion_Now();
        return LatestVersionCheckerAndUpdater::NewVersion_Check.load();
    }

    Loopback_Server server;
    // Both paths are relative to server.base(); the fallback is asked only when the primary gives
    // nothing usable.
    const juce::String primary = "/download/halvern_updater", fallback = "/download/halvern_updater_sub";
};

TEST_F (Update_Server_Test, BothPathsFailGiveStatusTwo)
{
    // The primary's body names a newer 9.0.0, but it comes with status 500 and must be ignored;
    // with the fallback's 404 as well, exactly two requests reach the server.
    server.set (primary, { 500, reply ("9.0.0", "https://a.example/x") }); // a body with an error status is not used
    server.set (fallback, { 404, "" });
    EXPECT_EQ (check(), 2);
    EXPECT_EQ (server.requests(), 2);
}

TEST_F (Update_Server_Test, FallbackWithNewerVersionGivesStatusOne)
{
    // Only the fallback answers, so the version and address stored on the singleton below must
    // come from its reply.
    server.set (primary, { 503, "" });
    server.set (fallback, { 200, reply ("1.0.10", "https://dl.example/corvex.tar.gz") });
    EXPECT_EQ (check(), 1);
    auto* checker = LatestVersionCheckerAndUpdater::getInstance();
    EXPECT_EQ (checker->getLatestVersion(), "1.0.10");
    EXPECT_EQ (checker->getDownloadAddress(), "https://dl.example/corvex.tar.gz");
}

TEST_F (Update_Server_Test, RepliesThatAreNotUsable)
{
    struct Case
    {
        juce::String primaryBody, fallbackBody;
        int expected;
    };
    // Unparsable or empty replies at both addresses give 2, while a parsable 1.0.7 or 1.0.6 at the
    // primary ends the check with 3 before the fallback's empty body is read.
    const Case cases[] = {
        { "not json", "<html></html>", 2 },
        { "{}", "{\"" + Update_ProductName + "\": \"\"}", 2 },
        { reply ("1.0.7", "https://a.example"), "", 3 }, // up to date: the fallback is not asked
        { reply ("1.0.6", "https://a.example"), "", 3 },
    };
    for (const auto& c : cases)
    {
        server.set (primary, { 200, c.primaryBody });
        server.set (fallback, { 200, c.fallbackBody });
        EXPECT_EQ (check(), c.expected) << c.primaryBody;
    }
}

TEST_F (Update_Server_Test, StallingServerReturnsWithinTimeout)
{
    // The third field makes the server accept the connection and then stall, so only the timeout
    // can end each request.
    server.set (primary, { 200, {}, true });
    server.set (fallback, { 200, {}, true });
    // The 2500 ms bound is the one-second budget, up to another second before the socket notices
    // the cancel, and half a second of slack.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (check(), 2);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    // The whole check, both addresses, connecting and reading, within its one second; the library notices a cancel
    // within a second of waiting on its socket.
    EXPECT_LT (elapsed, 2500.0);
}

TEST_F (Update_Server_Test, ShellQuotingAddressIsNeverOpened)
{
    // The address carries a command substitution, quotes and a semicolon, yet the reply is valid
    // and newer, so the check gives 1 and stores it as received; only Link_Opener stands between
    // it and a spawned program.
    server.set (primary, { 200, reply ("2.0.0", "https://x.example/$(touch /tmp/pwned)';rm -rf ~;'") });
    EXPECT_EQ (check(), 1);
    juce::StringArray opened;
    // The fake spawner records any argument vector it receives, so an empty list proves openLink
    // refused the link before spawning.
    Link_Opener::setSpawner (
        [&opened] (const juce::StringArray& argv)
        {
            opened.addArray (argv);
            return true;
        });
    EXPECT_FALSE (Link_Opener::openLink (LatestVersionCheckerAndUpdater::getInstance()->getDownloadAddress()));
    EXPECT_TRUE (opened.isEmpty());
    Link_Opener::setSpawner ({});
}

TEST (Link_Opener, LinkValidationTable)
{
    struct Case
    {
        const char* url;
        bool safe, safeWithLoopback;
    };
    const Case cases[] = {
        { "https://halvern.com/download/corvex-1.0.8.tar.gz", true, true },
        { "https://dl.halvern.com:8443/a?b=c#d", true, true },
        { "https://[2001:db8::1]/x", true, true },
        { "http://halvern.com/x", false, false },
        { "http://127.0.0.1:8080/x", false, true },
        { "http://localhost/x", false, true },
        { "http://127.0.0.1.evil.example/x", false, false },
        { "http://127.0.0.1@evil.example/x", false, false },
        { "https://user@halvern.com/x", false, false },
        { "https://halvern.com/a b", false, false },
        { "https://halvern.com/a\"b", false, false },
        { "https://halvern.com/a'b", false, false },
        { "https://halvern.com/a`id`", false, false },
        { "https://halvern.com/a\\b", false, false },
        { "https://halvern.com/a\nb", false, false },
        { "https://halvern.com/a\tb", false, false },
        { "https://halvern.com/a\x7f", false, false },
        { "https://", false, false },
        { "https:///path", false, false },
        { "https://host:99999999/x", false, false },
        { "https://-bad.example/", false, false },
        { "file:///etc/passwd", false, false },
        { "javascript:alert(1)", false, false },
        { "ftp://halvern.com/x", false, false },
        { "", false, false },
        { "--help", false, false },
    };
    for (bool loopback : { false, true })
    {
        Link_Opener::setLoopbackHttpAllowed (loopback);
        for (const auto& c : cases)
            EXPECT_EQ (Link_Opener::isSafeLink (juce::String::fromUTF8 (c.url)), loopback ? c.safeWithLoopback : c.safe)
                << c.url << " loopback " << loopback;
    }
    // The switch is process-wide, so it goes back to https-only before the remaining checks and
    // later tests.
    Link_Opener::setLoopbackHttpAllowed (false);
    // Non-breaking space and other Unicode whitespace.
    EXPECT_FALSE (Link_Opener::isSafeLink (juce::String::fromUTF8 ("https://halvern.com/a\xc2\xa0"
                                                                   "b")));
    EXPECT_FALSE (Link_Opener::isSafeLink (juce::String::fromUTF8 ("https://halvern.com/a\xc2\x85"
                                                                   "b")));
}

// openLink must hand the spawner exactly two arguments, the opener program and the URL unchanged,
// so the "&" in the query reaches xdg-open as part of the link.
TEST (Link_Opener, OpenerGetsOneArgumentAndNoShell)
{
    juce::StringArray seen;
    Link_Opener::setSpawner (
        [&seen] (const juce::StringArray& argv)
        {
            seen = argv;
            return true;
        });
    EXPECT_TRUE (Link_Opener::openLink ("https://halvern.com/a?b=1&c=2"));
    EXPECT_EQ (seen, juce::StringArray ({ "xdg-open", "https://halvern.com/a?b=1&c=2" }));
    seen.clear();
    // The temporary directory is a folder, not a document, so openDocument refuses it without
    // spawning anything.
    EXPECT_FALSE (Link_Opener::openDocument (juce::File::getSpecialLocation (juce::File::tempDirectory))); // a folder
    EXPECT_TRUE (seen.isEmpty());
    Link_Opener::setSpawner ({});

    // The real spawner starts a program by argument vector: a shell-looking argument reaches it unchanged.
    const auto marker = juce::File::createTempFile ("corvex_spawn");
    // touch creating the file shows a real program was started; the loop waits up to 100 × 20 ms =
    // 2 s because the child may still be running when spawn returns.
    EXPECT_TRUE (Link_Opener::spawn ({ "touch", marker.getFullPathName() }));
    for (int i = 0; i < 100 && !marker.existsAsFile(); ++i)
        juce::Thread::sleep (20);
    EXPECT_TRUE (marker.existsAsFile());
    marker.deleteFile();
    EXPECT_FALSE (Link_Opener::spawn ({ "corvex-no-such-program-here" }));
}

// The opener's children: no descriptor of the host's reaches them, and none stays a zombie once it has ended.
TEST (Link_Opener, ChildrenInheritNoDescriptorsAndAreReaped)
{
    const auto folder = juce::File::createTempFile ("corvex_spawn_fds");
    ASSERT_TRUE (folder.createDirectory());
    const auto listing = folder.getChildFile ("fds");
    // A descriptor the host left inheritable, at a number nothing else uses.
    const int fd = ::open (folder.getChildFile ("held").getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE (fd, 0);
    // dup2 puts the descriptor at 200 without close-on-exec, since dup2 clears that flag on the
    // new descriptor, so the child inherits it unless spawn closes or marks descriptors itself.
    ASSERT_EQ (::dup2 (fd, 200), 200);
    ::close (fd);
    // The shell is only this test's way of seeing what a child holds.
    EXPECT_TRUE (Link_Opener::spawn ({ "sh", "-c", "ls /proc/$$/fd > '" + listing.getFullPathName() + "'" }));
    ::close (200);

    // Counts processes in state Z whose parent is this test; fields are read after the last ")"
    // because the command name in parentheses may contain spaces, and the leading space leaves the
    // state at index 1 and the parent pid at index 2.
    auto zombies = []
    {
        int count = 0;
        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            const auto stat = entry.getChildFile ("stat").loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
            if (fields.size() > 2 && fields[1] == "Z" && fields[2].getIntValue() == (int) getpid())
                ++count;
        }
        return count;
    };
    // Waits up to 200 × 10 ms = 2 s for the listing to be written and for no zombie to remain.
    for (int i = 0; i < 200 && (listing.getSize() == 0 || zombies() > 0); ++i)
        juce::Thread::sleep (10);
    const auto fds = juce::StringArray::fromTokens (listing.loadFileAsString(), true);
    EXPECT_FALSE (fds.isEmpty());
    // The shell's own standard descriptors still appear in the listing, which is why it must be
    // non-empty; only 200 must be absent.
    EXPECT_FALSE (fds.contains ("200")) << fds.joinIntoString (" ");
    EXPECT_EQ (zombies(), 0); // reaped without another spawn
    folder.deleteRecursively();
}

// With Update_Check off serveEditor must ask nothing; once it is on, it starts one background
// check and raises Update_Notification when the reply names a newer version.
TEST_F (Update_Server_Test, EditorStartsTheCheckOnceAndRaisesTheNotice)
{
    server.set (primary, { 200, reply ("1.1.0", "https://dl.example/c") });
    // These flags are statics shared with the processor, so each is set to a known value first and
    // cleared at the end.
    QM_Plugin_Template::Update_Notification = false;
    QM_Plugin_Template::Updater_Init2 = false;

    // Switched off: nothing is asked.
    QM_Plugin_Template::Update_Check = false;
    QM_Plugin_Template::Updater_Init = false;
    LatestVersionCheckerAndUpdater::serveEditor();
    EXPECT_FALSE (QM_Plugin_Template::Updater_Init.load());
    EXPECT_EQ (server.requests(), 0);

    QM_Plugin_Template::Update_Check = true;
    LatestVersionCheckerAndUpdater::serveEditor();
    EXPECT_TRUE (QM_Plugin_Template::Updater_Init.load());
    // The check runs off this thread, so the loop polls for up to 2 s, calling serveEditor again
    // each time.
    for (int i = 0; i < 200 && !QM_Plugin_Template::Update_Notification.load(); ++i)
    {
        juce::Thread::sleep (10);
        LatestVersionCheckerAndUpdater::serveEditor();
    }
    EXPECT_TRUE (QM_Plugin_Template::Update_Notification.load());
    // One request only: the 1.1.0 reply at the primary is usable, so the fallback is never asked.
    EXPECT_EQ (server.requests(), 1);
    LatestVersionCheckerAndUpdater::serveEditor(); // once per process
    juce::Thread::sleep (50);
    // A second check started by the call above would have reached the loopback server within these
    // 50 ms, so a count still at 1 shows none was started.
    EXPECT_EQ (server.requests(), 1);

    QM_Plugin_Template::Update_Notification = false;
    QM_Plugin_Template::Updater_Init = false;
}

TEST_F (Update_Server_Test, CancelBreaksOffAStalledRequest)
{
    server.set (primary, { 200, {}, true });
    // The stopper cancels after 150 ms while the stalled request runs under a 5000 ms timeout, so
    // a return under 3000 ms can only come from the cancel.
    Request_Cancel cancel;
    auto stopper = std::thread (
        [&cancel]
        {
            juce::Thread::sleep (150);
            cancel.cancel();
        });
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (VersionInfo::fetchLatestFromUpdateServer (server.base() + primary, 5000, &cancel), nullptr);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);
    stopper.join();
}
