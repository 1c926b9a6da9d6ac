/*
 * Drives the settings page of the real window through object names and checks the notices,
 * dialogs, files and opened addresses that follow. Before each window test the fixture puts an
 * update manager and the log export into the app options, then clicks through to settings. Answers
 * of the save panel and the link launcher are set before the click that needs them, and results
 * that arrive later are awaited, some while the test clock is moved on. The address builder and
 * the Markdown dialog are also tested directly, without that window.
 */
#include "app_window_fixture.h"
#include "zip_entries.h"

#include "app/effects/help/help_actions.h"
#include "app/effects/updates/update_actions.h"
#include "app/effects/updates/update_notices.h"
#include "app/presentation/markdown_dialog.h"
#include "app/screens/settings/mailto_link.h"
#include "app/updates/update_manager.h"
#include "core/logging/logging_manager.h"
#include "tavrel_version.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QSysInfo>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrlQuery>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

// Reads files and ":/" resources alike. One that cannot be opened gives an empty array, which then
// fails the callers' checks on the content.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An address on 127.0.0.1 where nothing listens: the port of a server that was just closed.
QString closedLoopbackAddress()
{
    // Port 0 lets the system pick a free port. The destructor closes the server when the function
    // returns, after the port number has been read.
    QTcpServer server;
    // Without a listening server there is no port to read, so a fixed address is returned instead.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return QStringLiteral("127.0.0.1:9");
    return QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
}

// The settings destination of the real window, with the real log export and an update manager
// whose server is not there.
class SettingsScreenTest : public AppWindowTest
{
protected:
    // The options get only a raw pointer to the update manager; the fixture owns it and must keep
    // it alive as long as the app may use it.
    void extendOptions(AppContextOptions &options) override
    {
        UpdateManagerOptions updates;
        updates.serverAddress = QStringLiteral("https://%1%2")
                                    .arg(closedLoopbackAddress(), QLatin1String(kUpdateServerPath))
                                    .toStdString();
        // Both paths lie below the temporary directory, which takes them away with the fixture.
        updates.updateDirectory = fs::path(m_updates.path().toStdString()) / "update";
        updates.statusFile = fs::path(m_updates.path().toStdString()) / "update" / "status";
        m_updateManager = std::make_unique<UpdateManager>(kApplicationVersion, updates);
        options.updateManager = m_updateManager.get();
        options.exportLogs = [](const fs::path &target) {
            return LoggingManager::instance().exportLogs(target);
        };
    }
    void SetUp() override
    {
        // The base goes first, since the click needs its window.
        AppWindowTest::SetUp();
        click(QStringLiteral("home.rail.appSettings"));
    }
    void TearDown() override
    {
        // The base goes first here as well: what it takes down was given the raw pointer, so the
        // manager is released only afterwards.
        AppWindowTest::TearDown();
        m_updateManager.reset();
    }

private:
    // Declared before the manager and so destroyed after it; the folder outlives its user even if
    // TearDown did not reset the manager.
    QTemporaryDir m_updates;
    std::unique_ptr<UpdateManager> m_updateManager;
};

// Checks the order of the two notices: the one for the running check right after the click, then
// the one for the failed connection.
TEST_F(SettingsScreenTest, TheVersionCardShowsTheVersionAndChecksForUpdatesAtOnceSayingSo)
{
    EXPECT_EQ(textOf("settings.version"), QString::fromLatin1(kApplicationVersion));
    EXPECT_FALSE(QString::fromLatin1(kApplicationVersion).isEmpty());

    click(QStringLiteral("settings.checkForUpdates"));
    // No delay: the checking notice shows before the clock moves.
    EXPECT_EQ(noticeText(), QString::fromLatin1(kCheckingForUpdatesMessage));
    // Every outcome is reported, the failure too.
    EXPECT_TRUE(eventuallyAdvancing(
        [&] { return noticeText() == QString::fromLatin1(kUpdateServerUnreachableMessage); }));
}

TEST_F(SettingsScreenTest, SaveDiagnosticLogsWritesAZipHoldingTheRunLog)
{
    // Written before the export, so that the line can be looked for in the archive and shows that
    // the current log was packed.
    LoggingManager::instance().general().info("a line the support mail should see");
    // The archive names its entries by file name, so the folder is dropped from the path.
    const std::string runLog = LoggingManager::instance().logFile().filename().string();
    const fs::path target = folder() / "logs.zip";
    // The answer must be queued before the click that opens the panel.
    m_panels.queueSavePath(target.string());
    click(QStringLiteral("settings.saveLogs"));
    // The waiting message is awaited before the clock is moved, then the notice while it moves, so
    // both stages of the export are seen.
    ASSERT_TRUE(eventually([&] { return waitingMessage() == QStringLiteral("Saving log files"); }));
    ASSERT_TRUE(
        eventuallyAdvancing([&] { return noticeText() == QStringLiteral("Log files saved"); }));

    // Fatal, because the next check reads the first call.
    ASSERT_EQ(m_panels.saveCalls.size(), 1u);
    EXPECT_EQ(m_panels.saveCalls[0].suggestedName,
              std::optional<std::string>("tavrel_orvant_logs.zip"));
    const std::optional<std::map<std::string, QByteArray>> entries = zipEntries(target);
    ASSERT_TRUE(entries) << "no zip archive at " << target;
    // Fatal, because at() throws for a name that is not there.
    ASSERT_TRUE(entries->contains(runLog)) << runLog;
    EXPECT_TRUE(entries->at(runLog).contains("a line the support mail should see"));
}

TEST_F(SettingsScreenTest, CancellingTheSavePanelShowsNothing)
{
    // An empty optional stands for a panel closed without a choice.
    m_panels.queueSavePath(std::nullopt);
    click(QStringLiteral("settings.saveLogs"));
    // There is no event to wait for when nothing should happen. The loop moves the clock 20 times
    // by 500 ms, ten seconds in all, and handles events after each step so that a delayed message
    // would have appeared.
    for (int i = 0; i < 20; ++i) {
        m_clock.advance(std::chrono::milliseconds(500));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(waitingMessage(), QString());
    EXPECT_EQ(noticeText(), QString());
}

TEST_F(SettingsScreenTest, TheLegalButtonsOpenTheirDocumentsAndBackClosesThem)
{
    const struct
    {
        const char *button;
        const char *title;
        const char *resource;
    } documents[] = {
        {"settings.eula", "EULA", ":/tavrel/legal/eula_v1.md"},
        {"settings.terms", "Terms and Conditions", ":/tavrel/legal/terms_and_conditions_v1.md"},
        {"settings.privacy", "Privacy Policy", ":/tavrel/legal/privacy_policy_v1.md"},
    };
    for (const auto &row : documents) {
        SCOPED_TRACE(row.button);
        click(QString::fromLatin1(row.button));
        auto *dialog = shownAs<MarkdownDialog>(QStringLiteral("dialog.markdown"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(textOf("dialog.markdown.title"), QString::fromLatin1(row.title));
        // The source goes through the same Markdown conversion as the dialog's text, so plain text
        // is compared with plain text and the markup does not count.
        QTextDocument expected;
        expected.setMarkdown(QString::fromUtf8(bytesOf(QString::fromLatin1(row.resource))));
        // A missing resource would leave this empty, and an empty dialog would then pass as equal.
        ASSERT_FALSE(expected.toPlainText().isEmpty());
        // The text is loaded after the dialog opens, so both its visibility and its content are
        // awaited.
        EXPECT_TRUE(eventually([&] {
            return shown(QStringLiteral("dialog.markdown.document")) &&
                   dialog->document()->toPlainText() == expected.toPlainText();
        }));
        EXPECT_FALSE(shown(QStringLiteral("dialog.markdown.error")));
        click(QStringLiteral("dialog.markdown.back"));
        // The dialog must be gone before the next row clicks a button on the page below.
        EXPECT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.markdown")); }));
    }
}

TEST_F(SettingsScreenTest, TheLicencesPageNamesTheProgramAndEveryShippedComponent)
{
    click(QStringLiteral("settings.licenses"));
    ASSERT_TRUE(shown(QStringLiteral("dialog.licenses")));
    // One browser serves the whole page: a click on an entry replaces its content, so this pointer
    // is read again for every row. The first content, before any click, is the program's own.
    auto *document = shownAs<QTextBrowser>(QStringLiteral("dialog.licenses.document"));
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->toPlainText().contains(QString::fromLatin1(kApplicationVersion)));
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("All rights reserved.")));

    // The entry number is the suffix of the object name, so 1 is looked up as
    // dialog.licenses.entry1. The text is a phrase that must appear once the entry is chosen.
    const struct
    {
        int entry;
        const char *name;
        const char *text;
    } components[] = {
        {1, "Qt", "GNU Lesser General Public License version 3"},
        {2, "libzip", "3-clause BSD"},
        {3, "zlib", "Jean-loup Gailly and Mark Adler"},
        {4, "nlohmann json", "MIT"},
        {5, "OpenCV", "Apache License, Version 2.0"},
        {6, "Avahi", "GNU Lesser General Public License version 2.1"},
        {8, "Poppins", "SIL Open Font License"},
        {9, "Built-in fonts", "The Lobster Project Authors"},
    };
    for (const auto &row : components) {
        SCOPED_TRACE(row.name);
        const QString entry = QStringLiteral("dialog.licenses.entry%1").arg(row.entry);
        EXPECT_EQ(textOf(entry), QString::fromLatin1(row.name));
        click(entry);
        EXPECT_TRUE(document->toPlainText().contains(QString::fromLatin1(row.text)));
    }
    // The full texts come along where the system has them.
    if (QFile::exists(QStringLiteral("/usr/share/common-licenses/LGPL-3"))) {
        // The comparison is case-sensitive: the capitals are the heading of the full licence, not
        // the mixed-case name already found for this entry.
        click(QStringLiteral("dialog.licenses.entry1"));
        EXPECT_TRUE(
            document->toPlainText().contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
    }
    click(QStringLiteral("dialog.licenses.back"));
    EXPECT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.licenses")); }));
}

TEST_F(SettingsScreenTest, ChangeNotesOpenTheChangeLog)
{
    click(QStringLiteral("settings.changeNotes"));
    EXPECT_TRUE(eventually([&] { return shown(QStringLiteral("dialog.changeLog")) != nullptr; }));
}

TEST_F(SettingsScreenTest, TheContactLinksOpenTheSiteAndTheMailsWithTheirSubjects)
{
    click(QStringLiteral("settings.website"));
    click(QStringLiteral("settings.feedback"));
    click(QStringLiteral("settings.support"));
    // Fatal, because the three addresses are read by position, in the order of the clicks.
    ASSERT_EQ(m_urls.opened.size(), 3u);
    EXPECT_EQ(m_urls.opened[0], QUrl(QString::fromLatin1(kMakerWebsite)));
    EXPECT_EQ(
        m_urls.opened[1].toString(QUrl::FullyEncoded),
        QStringLiteral("mailto:feedback@tavrel.app?subject=Tavrel%20Orvant%20Feedback&body="));

    // Taken apart instead of compared as one string, because the body holds the system's name and
    // the program version, which differ between machines and builds.
    const QUrl support = m_urls.opened[2];
    EXPECT_EQ(support.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(support.path(), QString::fromLatin1(kSupportAddress));
    const QUrlQuery query(support);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Tavrel Orvant Support"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("\n \nOS: ") + QSysInfo::prettyProductName() +
                  QStringLiteral(" \nOrvant Version: ") + QString::fromLatin1(kApplicationVersion));
}

// The first row covers trimming and lower case with an empty body, which still leaves "&body=" in
// place. In the second, "A & B = C" becomes A%20%26%20B%20%3D%20C: a bare "&" or "=" would be read
// as part of the query's structure. Line breaks turn into %0A, while the colon stays.
TEST(MailtoUrl, LowerCasesAndTrimsTheAddressAndEncodesTheQuery)
{
    const struct
    {
        const char *address;
        const char *subject;
        const char *body;
        const char *expected;
    } rows[] = {
        {"  Support@Tavrel.APP \n", "Tavrel Orvant Support", "",
         "mailto:support@tavrel.app?subject=Tavrel%20Orvant%20Support&body="},
        {"feedback@tavrel.app", "A & B = C", "\n \nOS: Debian 12 \nOrvant Version: 1.2.3",
         "mailto:feedback@tavrel.app?subject=A%20%26%20B%20%3D%20C"
         "&body=%0A%20%0AOS:%20Debian%2012%20%0AOrvant%20Version:%201.2.3"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(mailtoUrl(QString::fromUtf8(row.address), QString::fromUtf8(row.subject),
                            QString::fromUtf8(row.body))
                      .toString(QUrl::FullyEncoded),
                  QString::fromLatin1(row.expected));
    }
    // Builds the same body as the second row above, which ties the two functions together.
    EXPECT_EQ(diagnosticsMailBody(QStringLiteral("Debian 12"), QStringLiteral("1.2.3")),
              QStringLiteral("\n \nOS: Debian 12 \nOrvant Version: 1.2.3"));
}

TEST_F(SettingsScreenTest, HelpOffersBothGuidesAtTheTopRightAndHandsTheLauncherTheCopiedPdf)
{
    const QString docs = docsFolderPath();
    // Guides left from an earlier run are removed, so a PDF found below was written by this test.
    QDir(docs).removeRecursively();
    const struct
    {
        const char *opener;
        const char *row;
        const char *fileName;
    } cases[] = {
        {"home.appbar.help", "dialog.help.orvantGuide", "orvant_reference_guide.pdf"},
        {"settings.referenceGuide", "dialog.help.lumenoGuide", "lumeno_reference_guide.pdf"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.opener);
        // Cleared for each row, so that exactly one address belongs to the click below.
        m_urls.opened.clear();
        click(QString::fromLatin1(row.opener));
        QWidget *dialog = shown(QStringLiteral("dialog.help"));
        ASSERT_TRUE(dialog);
        // The dialog's own position is relative to its parent, so it is mapped to the window
        // before it is compared with the window's size.
        const QRect box(dialog->mapTo(&window(), QPoint(0, 0)), dialog->size());
        // The gap to the right edge must be under a quarter of the width, for example under 400 in
        // a window 1600 wide. The top edge is held to a quarter of the height in the same way.
        EXPECT_LT(window().width() - box.right(), window().width() / 4) << "not at the right";
        EXPECT_LT(box.top(), window().height() / 4) << "not at the top";
        EXPECT_EQ(textOf("dialog.help.orvantGuide"), QStringLiteral("Orvant Reference Guide"));
        EXPECT_EQ(textOf("dialog.help.lumenoGuide"), QStringLiteral("Lumeno Reference Guide"));

        click(QString::fromLatin1(row.row));
        ASSERT_EQ(m_urls.opened.size(), 1u);
        const QUrl opened = m_urls.opened[0];
        ASSERT_TRUE(opened.isLocalFile()) << opened.toString().toStdString();
        EXPECT_EQ(opened.toLocalFile(), QDir(docs).filePath(QLatin1String(row.fileName)));
        // The start mark, the end mark and the minimum size together catch an empty or cut-off
        // copy; trimming allows a line break after the end mark.
        const QByteArray pdf = bytesOf(opened.toLocalFile());
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
        EXPECT_GT(pdf.size(), 2000);
        EXPECT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.help")); }));
    }
}

TEST_F(SettingsScreenTest, AGuideTheDesktopCannotOpenIsNamedWhereItWasWritten)
{
    const QString copy =
        QDir(docsFolderPath()).filePath(QStringLiteral("orvant_reference_guide.pdf"));
    // The launcher still records the address but reports that nothing could open it.
    m_urls.result = false;
    click(QStringLiteral("home.appbar.help"));
    click(QStringLiteral("dialog.help.orvantGuide"));
    // The help dialog closes first, then the alert comes up in its place.
    ASSERT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.help")); }));
    ASSERT_TRUE(eventually([&] { return shown(QStringLiteral("dialog.alert")) != nullptr; }));
    EXPECT_EQ(textOf(QStringLiteral("dialog.alert.text")),
              QStringLiteral("No application for PDF documents could open the reference guide. "
                             "It was saved as:\n") +
                  copy);
    // The failed launch must leave the copy on disk, since the alert sends the user to it.
    EXPECT_TRUE(bytesOf(copy).startsWith("%PDF-"));
    pressAlertButton(QStringLiteral("Okay"));
    EXPECT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.alert")); }));
}

TEST_F(SettingsScreenTest, AWebsiteTheDesktopCannotOpenIsNamedByItsAddress)
{
    // Set before the click, so that the launch fails and the alert takes over.
    m_urls.result = false;
    click(QStringLiteral("settings.website"));
    ASSERT_TRUE(eventually([&] { return shown(QStringLiteral("dialog.alert")) != nullptr; }));
    EXPECT_EQ(
        textOf(QStringLiteral("dialog.alert.text")),
        QStringLiteral("No application for web pages could open the link. Its address is:\n") +
            QUrl(QString::fromLatin1(kMakerWebsite)).toDisplayString());
    pressAlertButton(QStringLiteral("Okay"));
    EXPECT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.alert")); }));
}

// The links of the change log and of the licences go through the store like the settings' own:
// one that nothing opens is named by its address, over the page, which stays.
TEST_F(SettingsScreenTest, ALinkOfAPageTheDesktopCannotOpenIsNamedByItsAddress)
{
    m_urls.result = false;
    const QUrl target(QStringLiteral("https://example.org/notes"));
    struct Page
    {
        const char *opener;
        const char *page;
    };
    for (const Page &row : {Page{"settings.changeNotes", "dialog.changeLog"},
                            Page{"settings.licenses", "dialog.licenses"}}) {
        SCOPED_TRACE(row.page);
        // Each page opens the same target, so the record is emptied to show that this page's link
        // was passed on once.
        m_urls.opened.clear();
        const QString prefix = QString::fromLatin1(row.page);
        click(QString::fromLatin1(row.opener));
        ASSERT_TRUE(eventually([&] { return shown(prefix) != nullptr; }));
        auto *document = shownAs<QTextBrowser>(prefix + QStringLiteral(".document"));
        ASSERT_TRUE(document);
        // The signal is sent directly, so the test does not depend on a link in the page's text or
        // on where it is drawn.
        emit document->anchorClicked(target);

        ASSERT_TRUE(eventually([&] { return shown(QStringLiteral("dialog.alert")) != nullptr; }));
        EXPECT_EQ(m_urls.opened, std::vector<QUrl>{target});
        EXPECT_EQ(
            textOf(QStringLiteral("dialog.alert.text")),
            QStringLiteral("No application for web pages could open the link. Its address is:\n") +
                target.toDisplayString());
        pressAlertButton(QStringLiteral("Okay"));
        EXPECT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.alert")); }));
        // Only the alert was closed; the page below must still be there for its back button.
        EXPECT_TRUE(shown(prefix));
        click(prefix + QStringLiteral(".back"));
        EXPECT_TRUE(eventually([&] { return !shown(prefix); }));
    }
}

TEST_F(SettingsScreenTest, APressOutsideTheHelpDialogClosesItWithoutOpeningAGuide)
{
    click(QStringLiteral("home.appbar.help"));
    ASSERT_TRUE(shown(QStringLiteral("dialog.help")));
    // 20 pixels from the left and the bottom edge, far from the dialog at the top right.
    const QPoint outside(20, window().height() - 20);
    // Finds the widget that covers this point while the dialog is open, so the press lands where a
    // user's would.
    QWidget *barrier = window().childAt(outside);
    ASSERT_TRUE(barrier);
    // The click position is counted from the barrier's own corner, so the window point is
    // converted first.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(&window(), outside));
    EXPECT_TRUE(eventually([&] { return !shown(QStringLiteral("dialog.help")); }));
    EXPECT_TRUE(m_urls.opened.empty());
}

// The Markdown dialog on its own: a spinner while the text loads, the error text when it fails.
TEST(MarkdownDialog, ShowsASpinnerWhileLoadingAndTheErrorTextWhenLoadingFails)
{
    // The test decides when loading ends. The pointer is shared because the loader lambda keeps a
    // copy of it.
    auto pending = std::make_shared<QPromise<QString>>();
    // Started but not finished, the promise keeps the dialog in its loading state while the
    // spinner is checked.
    pending->start();
    MarkdownDialog loading(
        QStringLiteral("EULA"), [pending] { return pending->future(); },
        [](std::optional<bool>) {});
    loading.resize(800, 600);
    loading.show();
    auto *spinner = loading.findChild<QWidget *>(QStringLiteral("dialog.markdown.spinner"));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->size(), QSize(36, 36));
    // The result alone does not end the loading; finish() does.
    pending->addResult(QStringLiteral("# Hello\n\nWorld"));
    pending->finish();
    EXPECT_TRUE(QTest::qWaitFor([&] { return loading.document()->isVisible(); }));
    // The heading mark is gone and the two paragraphs have become two lines, so the text was read
    // as Markdown.
    EXPECT_EQ(loading.document()->toPlainText(), QStringLiteral("Hello\nWorld"));

    MarkdownDialog failing(
        QStringLiteral("EULA"),
        [] {
            // This future has already failed when the dialog receives it.
            return QtFuture::makeExceptionalFuture<QString>(
                std::make_exception_ptr(std::runtime_error("gone")));
        },
        [](std::optional<bool>) {});
    failing.resize(800, 600);
    failing.show();
    auto *error = failing.findChild<QLabel *>(QStringLiteral("dialog.markdown.error"));
    ASSERT_TRUE(error);
    EXPECT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }));
    // The general text is shown, not the "gone" of the exception.
    EXPECT_EQ(error->text(), QStringLiteral("An Unknown error occurred"));
    EXPECT_FALSE(failing.document()->isVisible());
}

} // namespace
} // namespace tavrel::testing
