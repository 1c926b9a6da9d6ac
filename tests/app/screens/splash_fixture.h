/*
 * Mounts the real window on the splash screen and hands it start-up steps that read and count in
 * the fixture's own members. The backup flags are read while mountFirstScreen runs, so a derived
 * fixture sets them before it calls the base version; the other inputs are read when the start-up
 * calls the step. The steps keep a pointer to the fixture, which therefore has to outlive their
 * last call. Tests then press the window's controls and compare the counters.
 */
#pragma once

#include "app_window_fixture.h"
#include "show_files.h"

#include "app/containers/splash_screen_container.h"
#include "app/effects/backup/auto_backup.h"
#include "core/storage/storage.h"
#include "support/broken_show_files.h"

#include <QCheckBox>
#include <QTest>

#include <string>
#include <vector>

namespace tavrel::testing {

// The window on the splash screen, with the start-up's services outside the store (agreement
// flag, launch file, update status) scripted.
class SplashTest : public AppWindowTest
{
protected:
    void mountFirstScreen() override
    {
        if (m_withBackup) {
            writeShowFile(storage().getBackupFile());
            if (m_brokenBackup) {
                // The replacement reads one file and writes another, so the sound backup is first
                // copied aside and then the backup path is overwritten.
                const std::filesystem::path good = folder() / "good-backup.tavrel";
                std::filesystem::copy_file(storage().getBackupFile(), good);
                writeWithEntryReplaced(good, storage().getBackupFile(), "slidedata.json",
                                       "{\"slides\": [");
            }
            context().autoBackup().setUnsavedChangesStatus(true);
        }
        SplashStartup startup;
        startup.isOnboarded = [this] { return QtFuture::makeReadyFuture(m_onboarded); };
        startup.setOnboardedFlag = [this] {
            ++m_flagWrites;
            return QtFuture::makeReadyFuture();
        };
        startup.activationFilePath = [this] {
            // Thrown from the call itself, before any future exists, so the start-up has to catch
            // more than a failed future.
            if (m_activationFails)
                throw std::runtime_error("the activation channel broke");
            return QtFuture::makeReadyFuture(m_launchFile);
        };
        startup.openStartupFile = [this](Store &, const std::string &path) {
            m_openedAtStart.push_back(path);
        };
        startup.didJustUpdate = [this] { return QtFuture::makeReadyFuture(m_justUpdated); };
        startup.onJustUpdated = [this](Store &) { ++m_justUpdatedCalls; };
        startup.quit = [this] { ++m_quits; };
        context().showSplash(std::move(startup));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }

    bool buttonsShown() const { return shown("splash.newShow") != nullptr; }
    bool homeShown() const { return shown("home.destination") != nullptr; }

    void agreeToEveryPage()
    {
        // Next stays disabled until the page's box is ticked, and a click on it brings the
        // following page with a fresh tick.
        for (int page = 0; page < 3; ++page) {
            ASSERT_FALSE(shownAs<QAbstractButton>("dialog.onboarding.next")->isEnabled());
            QTest::mouseClick(shownAs<QCheckBox>("dialog.onboarding.tick"), Qt::LeftButton);
            click("dialog.onboarding.next");
        }
    }

    bool m_withBackup = false;
    // A backup whose manifest validates but whose slides cannot be read.
    bool m_brokenBackup = false;
    bool m_onboarded = true;
    bool m_justUpdated = false;
    bool m_activationFails = false;
    QString m_launchFile;
    int m_flagWrites = 0;
    int m_quits = 0;
    int m_justUpdatedCalls = 0;
    std::vector<std::string> m_openedAtStart;
};

// The first run: the agreement comes after the pause.
class FirstRunSplashTest : public SplashTest
{
protected:
    void mountFirstScreen() override
    {
        m_onboarded = false;
        SplashTest::mountFirstScreen();
    }
};

} // namespace tavrel::testing
