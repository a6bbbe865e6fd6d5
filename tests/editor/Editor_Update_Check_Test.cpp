// The automatic update check as the editor runs it, against a loopback server: its own paint starts the check once
// per process, a check switched on later starts at the next paint, more editors never start a second one, and
// several plug-in windows already open at the first paint start none.
#include "editor/Update_Checker.h"
#include "processor/Constants.h"
#include "tests/editor/Editor_Fixture.h"
#include "tests/editor/Loopback_Server.h"

namespace
{
void pump (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void paint (juce::Component& editor)
{
    editor.createComponentSnapshot (editor.getLocalBounds(), true, 0.25f);
}
} // namespace

class Editor_Update_Check_Test : public Editor_Fixture
{
protected:
    void SetUp() override
    {
        Editor_Fixture::SetUp();
        ASSERT_TRUE (server.isListening());
        // A newer version without a download address: the checker keeps no address for later tests to find.
        server.set ("/download/halvern_updater", { 200, "{\"" + Update_ProductName + "\": \"9.0.0\"}" });
        LatestVersionCheckerAndUpdater::setServerBase (server.base());
        LatestVersionCheckerAndUpdater::requestTimeoutMs = 1000;
        resetCheck();
    }
    void TearDown() override
    {
        waitForChecker();
        LatestVersionCheckerAndUpdater::setServerBase ({});
        LatestVersionCheckerAndUpdater::requestTimeoutMs = 5000;
        resetCheck();
        Editor_Fixture::TearDown();
    }
    static void resetCheck()
    {
        QM_Plugin_Template::Updater_Init = false;
        QM_Plugin_Template::Updater_Init2 = false;
        QM_Plugin_Template::Update_Notification = false;
        LatestVersionCheckerAndUpdater::NewVersion_Check = 0;
    }
    static void waitForChecker()
    {
        for (int i = 0; i < 300 && LatestVersionCheckerAndUpdater::getInstance()->isChecking(); ++i)
            juce::Thread::sleep (10);
    }
    // Paints the editors until the notice is up (at most three seconds).
    static void paintUntilNotice (std::initializer_list<juce::Component*> editors)
    {
        for (int i = 0; i < 300 && !QM_Plugin_Template::Update_Notification.load(); ++i)
        {
            for (auto* e : editors)
                paint (*e);
            juce::Thread::sleep (10);
        }
    }

    Loopback_Server server;
};

TEST_F (Editor_Update_Check_Test, PaintStartsTheCheckOnceAndSwitchingItOnLaterStartsItAtTheNextPaint)
{
    QM_Plugin_Template::Update_Check = false;
    auto editor = editorAt (0.5f);
    for (int i = 0; i < 3; ++i)
        paint (*editor);
    juce::Thread::sleep (100);
    EXPECT_EQ (server.requests(), 0);
    EXPECT_FALSE (QM_Plugin_Template::Updater_Init.load());

    // Switched on in the options menu: the next paint starts it, and the notice follows the reply.
    editor->browser->menu().updateCheckToggle->button->triggerClick();
    pump();
    ASSERT_TRUE (QM_Plugin_Template::Update_Check.load());
    paint (*editor);
    EXPECT_TRUE (QM_Plugin_Template::Updater_Init.load());
    paintUntilNotice ({ editor.get() });
    EXPECT_TRUE (QM_Plugin_Template::Update_Notification.load());
    EXPECT_EQ (LatestVersionCheckerAndUpdater::NewVersion_Check.load(), 1);
    EXPECT_EQ (server.requests(), 1);

    // Once per process: a new editor paints without asking again.
    editor.reset();
    editor = editorAt (0.5f);
    for (int i = 0; i < 5; ++i)
        paint (*editor);
    juce::Thread::sleep (100);
    EXPECT_EQ (server.requests(), 1);
}

TEST_F (Editor_Update_Check_Test, TwoEditorsPaintingMakeOneCheck)
{
    server.set ("/download/halvern_updater", { 200, "{\"" + Update_ProductName + "\": \"" + Plugin_Version + "\"}" });
    auto first = editorAt (0.5f);
    QM_Plugin_Template second;
    auto other = std::make_unique<QM_Plugin_Template_Editor> (second);
    for (int i = 0; i < 300 && !QM_Plugin_Template::Updater_Init2.load(); ++i)
    {
        paint (*first);
        paint (*other);
        juce::Thread::sleep (10);
    }
    // Up to date: the polling ends without a notice.
    EXPECT_TRUE (QM_Plugin_Template::Updater_Init2.load());
    EXPECT_FALSE (QM_Plugin_Template::Update_Notification.load());
    EXPECT_EQ (server.requests(), 1);
    other.reset();
}

// Runs with the real-window tests: it needs top-level windows on a display.
using Editor_Window_Test_Update_Check = Editor_Update_Check_Test;

TEST_F (Editor_Window_Test_Update_Check, SeveralWindowsOpenAtTheFirstPaintStartNoCheck)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";
    auto first = editorAt (0.5f);
    QM_Plugin_Template second;
    auto other = std::make_unique<QM_Plugin_Template_Editor> (second);
    for (auto* e : { first.get(), other.get() })
    {
        e->addToDesktop (0);
        e->setVisible (true);
    }
    pump (300);
    paint (*first);
    paint (*other);
    juce::Thread::sleep (200);
    EXPECT_TRUE (QM_Plugin_Template::Updater_Init.load());
    EXPECT_EQ (server.requests(), 0);
    other.reset();
}
