// The splash screen on the real window and store: the start-up it runs, its start buttons and
// the recovery card. The services outside the store (agreement flag, launch file, update status)
// are scripted through the start-up steps.
#include "show_files.h"
#include "splash_fixture.h"

#include "app/containers/splash_screen_container.h"
#include "app/effects/backup/auto_backup.h"
#include "app/effects/file/showfile_actions.h"
#include "app/screens/splash/relative_time.h"
#include "app/screens/splash/splash_screen.h"
#include "core/storage/storage.h"
#include "support/broken_show_files.h"
#include "support/wait_until.h"
#include "support/widget_lookup.h"

#include <QAbstractButton>
#include <QApplication>

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(TimeAgo, EachSpanHasItsPhraseWithCountsRounded)
{
    // The pairs sit on both sides of each change of phrase: 89 s is still a minute, 90 s is 1.5
    // minutes and rounds to 2. Longer spans have thresholds too: 47 h stays "a day ago" though it
    // is nearly two, and 364 days give 364 / 30 = 12.1, so 12 months. 1000 days are 1000 / 365 =
    // 2.7 years and round to 3. A negative span counts as a moment ago.
    const std::vector<std::pair<std::chrono::seconds, std::string>> cases{
        {-5s, "a moment ago"},
        {44s, "a moment ago"},
        {45s, "a minute ago"},
        {89s, "a minute ago"},
        {90s, "2 minutes ago"},
        {44min + 20s, "44 minutes ago"},
        {45min, "about an hour ago"},
        {89min, "about an hour ago"},
        {90min, "2 hours ago"},
        {23h + 40min, "24 hours ago"},
        {24h, "a day ago"},
        {47h, "a day ago"},
        {48h, "2 days ago"},
        {29 * 24h, "29 days ago"},
        {30 * 24h, "about a month ago"},
        {59 * 24h, "about a month ago"},
        {60 * 24h, "2 months ago"},
        {364 * 24h, "12 months ago"},
        {365 * 24h, "about a year ago"},
        {729 * 24h, "about a year ago"},
        {730 * 24h, "2 years ago"},
        {1000 * 24h, "3 years ago"},
    };
    for (const auto &[elapsed, phrase] : cases)
        EXPECT_EQ(timeAgo(elapsed), phrase) << elapsed.count();
}

TEST(UnsavedShowFinding, NamedAndUntitledBackupsReadDifferently)
{
    EXPECT_EQ(unsavedShowFinding("Gala", "5 minutes ago"),
              "An unsaved showfile called \"Gala\" was found from 5 minutes ago.");
    EXPECT_EQ(unsavedShowFinding("", "a day ago"),
              "An unsaved, untitled showfile was found from a day ago");
}

// The splash's warm-up starts on this signal: registering fonts before the first frame would make
// that frame's text wait for the font database to be built again.
TEST(SplashScreenFirstFrame, IsAnnouncedOnceAndOnlyAfterTheScreenHasPainted)
{
    SplashScreen screen{SplashScreenViewModel{}};
    // Connected before show, so an announcement made during the very first paint is counted too.
    QSignalSpy announced(&screen, &SplashScreen::firstFrameShown);
    screen.resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.count(), 0);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // The signal may have come while waiting for exposure; wait alone would then hold out for a
    // second one and fail.
    ASSERT_TRUE(announced.count() == 1 || announced.wait(5000));
    // repaint paints at once and update queues a paint for the next event pass, so both ways of
    // painting again are tried.
    screen.repaint();
    screen.update();
    QCoreApplication::processEvents();
    EXPECT_EQ(announced.count(), 1);
}

TEST_F(SplashTest, TheProgressBarGivesWayToTheStartButtonsAfterThePause)
{
    EXPECT_NE(shown("splash.throbber"), nullptr);
    EXPECT_EQ(textOf("splash.title"), "Tavrel");
    EXPECT_EQ(textOf("splash.subtitle"), "Orvant");
    // Handling the pending events leaves the clock where it is, so the pause cannot have ended
    // yet.
    drainEvents();
    EXPECT_FALSE(buttonsShown());
    ASSERT_TRUE(eventuallyAdvancing([&] { return buttonsShown(); }));
    EXPECT_EQ(shown("splash.throbber"), nullptr);
    EXPECT_EQ(textOf("splash.openShow"), "Open Show");
    EXPECT_EQ(textOf("splash.openDemoShow"), "Open Demo Show");
    EXPECT_EQ(textOf("splash.manageLumenos"), "Manage Lumenos");
    // Set after the first frame, so they are there once the buttons show.
    EXPECT_FALSE(shownAs<QAbstractButton>("splash.openDemoShow")->icon().isNull());
    EXPECT_FALSE(shownAs<QAbstractButton>("splash.manageLumenos")->icon().isNull());
    EXPECT_EQ(shown("splash.recovery"), nullptr);
    EXPECT_EQ(shown("dialog.onboarding"), nullptr);
    EXPECT_EQ(m_justUpdatedCalls, 0);
}

TEST_F(SplashTest, ALaunchFileIsOpenedAndTheStartButtonsNeverShow)
{
    // Set before the steps run: they start on the next turn of the event loop.
    m_launchFile = QStringLiteral("/shows/Gala.tavrel");
    ASSERT_TRUE(eventuallyAdvancing([&] { return !m_openedAtStart.empty(); }));
    EXPECT_EQ(m_openedAtStart, std::vector<std::string>{"/shows/Gala.tavrel"});
    // A last round of events gives wrongly scheduled buttons the chance to appear before their
    // absence is checked.
    drainEvents();
    EXPECT_FALSE(buttonsShown());
    EXPECT_NE(shown("splash.throbber"), nullptr);
}

TEST_F(FirstRunSplashTest, TheAgreementComesAfterThePauseAndDecliningQuitsWithoutTheFlag)
{
    // The pause has begun once its timer runs.
    ASSERT_TRUE(eventually([&] { return m_clock.activeTimerCount() > 0; }));
    // One millisecond short of the delay the agreement must still be absent; the advancing wait
    // below then crosses the limit.
    m_clock.advance(std::chrono::milliseconds(SplashScreenContainer::kAgreementDelayMilliseconds) -
                    1ms);
    drainEvents();
    EXPECT_EQ(shown("dialog.onboarding"), nullptr);
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("dialog.onboarding") != nullptr; }));
    // Neither Escape nor a press outside closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    drainEvents();
    ASSERT_NE(shown("dialog.onboarding"), nullptr);

    // The back arrow asks first; only "Close" declines.
    click("dialog.onboarding.back");
    // Cancel must lead back to the agreement, which the second press on the back arrow proves, as
    // it needs the dialog still open.
    ASSERT_TRUE(eventually([&] { return shown("dialog.declineAgreement") != nullptr; }));
    click("dialog.declineAgreement.cancel");
    drainEvents();
    EXPECT_EQ(m_quits, 0);
    click("dialog.onboarding.back");
    ASSERT_TRUE(eventually([&] { return shown("dialog.declineAgreement") != nullptr; }));
    click("dialog.declineAgreement.close");
    ASSERT_TRUE(eventually([&] { return m_quits == 1; }));
    // Declining must leave no trace of consent: a written flag would skip the agreement at the
    // next start.
    EXPECT_EQ(m_flagWrites, 0);
    EXPECT_FALSE(buttonsShown());
}

TEST_F(FirstRunSplashTest, AgreeingToTheThreePagesWritesTheFlagAndShowsTheButtons)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("dialog.onboarding") != nullptr; }));
    agreeToEveryPage();
    ASSERT_TRUE(eventually([&] { return buttonsShown(); }));
    // One write for the whole agreement, not one for each of its three pages.
    EXPECT_EQ(m_flagWrites, 1);
    EXPECT_EQ(m_quits, 0);
    EXPECT_EQ(shown("dialog.onboarding"), nullptr);
}

class JustUpdatedSplashTest : public SplashTest
{
protected:
    void mountFirstScreen() override
    {
        m_justUpdated = true;
        SplashTest::mountFirstScreen();
    }
};

TEST_F(JustUpdatedSplashTest, TheFirstStartAfterAnUpdateReportsIt)
{
    // Waited for without moving the clock, so the report does not depend on the splash pause.
    ASSERT_TRUE(eventually([&] { return m_justUpdatedCalls == 1; }));
}

TEST_F(SplashTest, NewShowLeavesForTheHomeScreenAndOpenCancelledStays)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return buttonsShown(); }));
    // An empty answer from the open panel stands for the user cancelling it.
    m_panels.queueOpenFile(std::nullopt);
    click("splash.openShow");
    // The panel call is awaited first; checking at once could pass before the click had any
    // effect.
    ASSERT_TRUE(eventually([&] { return m_panels.openCalls.size() == 1; }));
    drainEvents();
    EXPECT_TRUE(buttonsShown());
    EXPECT_FALSE(homeShown());

    click("splash.newShow");
    ASSERT_TRUE(eventuallyAdvancing([&] { return homeShown(); }));
    EXPECT_EQ(shown("splash"), nullptr);
    EXPECT_EQ(window().splashContainer(), nullptr);
}

TEST_F(SplashTest, AShowWhoseSlidesCannotBeReadIsRefusedAndTheButtonsStay)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return buttonsShown(); }));
    const fs::path good = folder() / "Good.tavrel";
    writeShowFile(good);
    const fs::path broken = folder() / "Broken.tavrel";
    // The list and the object are left unclosed, so the entry exists in the file but cannot be
    // parsed as JSON.
    writeWithEntryReplaced(good, broken, "slidedata.json", "{\"slides\": [");
    m_panels.queueOpenFile(broken.string());
    click("splash.openShow");
    ASSERT_TRUE(eventuallyAdvancing(
        [&] { return noticeText() == QLatin1String(kInvalidShowfileMessage); }));
    EXPECT_TRUE(buttonsShown());
    EXPECT_FALSE(homeShown());
    // A refused file leaves the state as it was: no path to save to and no half-read slides.
    EXPECT_EQ(state().fileState->currentFilePath, "");
    EXPECT_TRUE(state().slidesState->slides.empty());
}

TEST_F(SplashTest, ManageLumenosOpensTheDevicesDestination)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return buttonsShown(); }));
    click("splash.manageLumenos");
    ASSERT_TRUE(eventuallyAdvancing([&] { return homeShown(); }));
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::lumenos);
}

TEST_F(SplashTest, ReturnAndEnterPressTheStartButtonTheFocusIsOn)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return buttonsShown(); }));
    activateForKeys();
    // Sends at most eight Tab presses and stops on the named widget. With nothing focused the key
    // goes to the window, which starts the focus chain. The closing check makes a button that
    // cannot be reached a failed assertion instead of an endless loop.
    const auto tabTo = [&](const QString &name) {
        for (int i = 0; i < 8 && !focusInside(name); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &window(), Qt::Key_Tab);
        }
        return focusInside(name);
    };

    m_panels.queueOpenFile(std::nullopt);
    ASSERT_TRUE(tabTo("splash.openShow"));
    press(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return m_panels.openCalls.size() == 1; }));
    drainEvents();
    EXPECT_TRUE(buttonsShown());

    ASSERT_TRUE(tabTo("splash.manageLumenos"));
    // Enter on the number pad is a key code of its own, apart from Return, so both are tried.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(eventuallyAdvancing([&] { return homeShown(); }));
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::lumenos);
    // Still one call: the second key reached the button with the focus and did not press Open Show
    // again.
    EXPECT_EQ(m_panels.openCalls.size(), 1u);
}

class FailingSplashTest : public SplashTest
{
protected:
    void mountFirstScreen() override
    {
        m_activationFails = true;
        SplashTest::mountFirstScreen();
    }
};

TEST_F(FailingSplashTest, AFailedStepShowsWhyAndAWayToQuitInsteadOfSpinning)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("splash.failure") != nullptr; }));
    // The text of the thrown exception has to reach the user, so its message is looked for inside
    // the shown one.
    EXPECT_TRUE(textOf("splash.failure.message").contains("the activation channel broke"));
    EXPECT_EQ(shown("splash.throbber"), nullptr);
    EXPECT_FALSE(buttonsShown());
    click("splash.quit");
    // Checked without waiting, so the quit step has to run within the click.
    EXPECT_EQ(m_quits, 1);
}

class RecoverySplashTest : public SplashTest
{
protected:
    void mountFirstScreen() override
    {
        m_withBackup = true;
        SplashTest::mountFirstScreen();
    }
};

TEST_F(RecoverySplashTest, AnUnsavedBackupIsOfferedUnderTheButtonsAndRecoveredIntoTheHomeScreen)
{
    ASSERT_TRUE(eventuallyAdvancing([&] { return buttonsShown() && shown("splash.recovery"); }));
    // The offered name is the backup's file name without its extension. The fixture wrote the file
    // moments before, under the 45 s limit, so its age reads "a moment ago".
    const std::string backupName = storage().getBackupFile().stem().string();
    EXPECT_EQ(textOf("splash.recovery.finding"),
              QString::fromStdString("An unsaved showfile called \"" + backupName +
                                     "\" was found from a moment ago."));
    EXPECT_EQ(textOf("splash.recovery.question"), "Would you like to recover this file?");
    EXPECT_TRUE(buttonsShown());

    const fs::path saved = folder() / "Recovered.tavrel";
    // The answer of the save panel is queued before the click, since the panel is asked during the
    // recovery itself.
    m_panels.queueSavePath(saved.string());
    click("splash.recover");
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("dialog.alert") != nullptr; }));
    pressAlertButton("Select");
    ASSERT_TRUE(eventuallyAdvancing([&] { return homeShown(); }));
    // The home screen can show before the file has been written, so its presence on disk is
    // awaited separately.
    ASSERT_TRUE(eventuallyAdvancing([&] { return fs::exists(saved); }));
    EXPECT_EQ(state().fileState->currentFilePath, saved.string());
}

class BrokenBackupSplashTest : public SplashTest
{
protected:
    void mountFirstScreen() override
    {
        m_withBackup = true;
        // Without m_withBackup this flag has no effect, as the fixture reads it inside that
        // branch.
        m_brokenBackup = true;
        SplashTest::mountFirstScreen();
    }
};

// Nothing was recovered: no "recovered" question, no save panel, and the start screen stays.
TEST_F(BrokenBackupSplashTest, ABackupWhoseSlidesCannotBeReadIsRefusedAndTheStartScreenStays)
{
    // The card is offered although the slides are damaged: the fault comes to light when the
    // recovery reads them.
    ASSERT_TRUE(eventuallyAdvancing([&] { return buttonsShown() && shown("splash.recovery"); }));
    click("splash.recover");
    ASSERT_TRUE(eventuallyAdvancing(
        [&] { return noticeText() == QLatin1String(kInvalidShowfileMessage); }));
    EXPECT_EQ(shown("dialog.alert"), nullptr);
    EXPECT_TRUE(m_panels.saveCalls.empty());
    EXPECT_TRUE(buttonsShown());
    EXPECT_FALSE(homeShown());
    EXPECT_EQ(state().fileState->currentFilePath, "");
}

} // namespace
} // namespace tavrel::testing
