/*
 * Runs the help action from the tapped guide to its outcome: a copy in the docs folder and a
 * launched file URL, or else a log line with a notice, or an alert. Each test queues its tap
 * first, then dispatches the action and looks at what the scripted window and dialogs recorded.
 * The docs folder lies in the system's temp directory and outlives a test, so the fixture clears
 * it before and after each one.
 */
#include "app/store/help/help_actions.h"

#include "assets/guide_assets.h"
#include "core/logging/logging_manager.h"
#include "showfile_test_support.h"
#include "support/scripted_document_dialogs.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace tavrel::testing {
namespace {

// A file that cannot be opened reads as empty, so a missing copy shows up as a failed comparison
// with the asset's bytes.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the whole log file each time. A test that wants only its own lines has to note the length
// beforehand.
std::string logText()
{
    const QByteArray text =
        bytesOf(QString::fromStdString(LoggingManager::instance().logFile().string()));
    return text.toStdString();
}

// The help action on the scripted window: the help dialog taps the queued guides.
class HelpActionsTest : public ShowfileFlowTest
{
protected:
    // Passes the address of the fixture's own dialogs, so the taps a test queues reach the action
    // and the calls it makes can be read back.
    void extendServices(AppStoreServices &services) override
    {
        services.documentDialogs = &documents;
    }
    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        docs = QDir(QDir::tempPath()).filePath(QLatin1String(kDocsFolderName));
        // Another test may have left a copy, or something in its way.
        QFile::remove(docs);
        // The call above removes a plain file and this one a folder with its contents. Both are
        // needed, since a test may leave either under this name.
        QDir(docs).removeRecursively();
    }
    void TearDown() override
    {
        QFile::remove(docs);
        QDir(docs).removeRecursively();
        ShowfileFlowTest::TearDown();
    }
    // The tap has to be queued before the dispatch, because the help dialog takes its answer while
    // the action is being driven.
    void openGuide(const std::string &asset)
    {
        documents.queueGuideTap(asset);
        dispatchAndDrive(viewExternalDocs());
    }

    ScriptedDocumentDialogs documents;
    QString docs;
};

TEST_F(HelpActionsTest, EachGuideIsCopiedIntoTheDocsFolderAndItsFileUrlLaunched)
{
    const struct
    {
        const char *asset;
        const char *fileName;
    } guides[] = {
        {kOrvantReferenceGuideAsset, "orvant_reference_guide.pdf"},
        {kLumenoReferenceGuideAsset, "lumeno_reference_guide.pdf"},
    };
    for (const auto &guide : guides) {
        SCOPED_TRACE(guide.asset);
        // Launched URLs add up over the loop, and each pass expects exactly one.
        window.urlLauncher.opened.clear();
        openGuide(guide.asset);
        const QString copy = QDir(docs).filePath(QLatin1String(guide.fileName));
        ASSERT_EQ(window.urlLauncher.opened.size(), 1u);
        EXPECT_EQ(window.urlLauncher.opened[0], QUrl::fromLocalFile(copy));
        const QByteArray bytes = bytesOf(copy);
        EXPECT_EQ(bytes, bytesOf(assetResource(guide.asset)));
        // Two unreadable files would both read as empty and compare equal; the PDF header and end
        // mark rule that out.
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    }
    // This list is not cleared between the guides, so it holds one help dialog for each.
    EXPECT_EQ(documents.calls, (std::vector<std::string>{"help", "help"}));
}

TEST_F(HelpActionsTest, OpeningAGuideAgainReplacesAnOlderCopy)
{
    openGuide(kOrvantReferenceGuideAsset);
    const QString copy = QDir(docs).filePath(QStringLiteral("orvant_reference_guide.pdf"));
    {
        // The inner scope closes the file, so the old text is on disk before the guide is opened
        // again.
        QFile stale(copy);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("an older copy");
    }
    openGuide(kOrvantReferenceGuideAsset);
    EXPECT_EQ(bytesOf(copy), bytesOf(assetResource(kOrvantReferenceGuideAsset)));
    EXPECT_EQ(window.urlLauncher.opened.size(), 2u);
}

// Each row blocks a different step: making the folder, reading the asset, writing the copy. The
// log text tells which step gave up, while the user sees the same notice for all three.
TEST_F(HelpActionsTest, AStepThatFailsIsLoggedAndNothingIsLaunched)
{
    const struct
    {
        const char *name;
        std::string asset;
        std::function<void(const QString &docs)> arrange;
        std::string logged;
    } cases[] = {
        {"a file where the folder belongs", kOrvantReferenceGuideAsset,
         [](const QString &folder) {
             QFile blocker(folder);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         "Failed to create temp directory for Tavrel Docs at "},
        {"an asset that does not exist", "assets/docs/no_such_guide.pdf", [](const QString &) {},
         "Failed to retrieve Doc from asset bundle"},
        {"a folder where the copy belongs", kLumenoReferenceGuideAsset,
         [](const QString &folder) {
             // A folder under the copy's own name lets the docs folder be made but keeps the file
             // from being opened for writing.
             ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath("lumeno_reference_guide.pdf")));
         },
         "Unable to write Doc bytes to Target file location "},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QFile::remove(docs);
        QDir(docs).removeRecursively();
        row.arrange(docs);
        // Marks the end of the log so far, so that a message from an earlier row cannot satisfy
        // this one.
        const std::size_t logStart = logText().size();
        openGuide(row.asset);
        EXPECT_TRUE(window.urlLauncher.opened.empty());
        const std::string logged = logText().substr(logStart);
        EXPECT_NE(logged.find("[WARNING]"), std::string::npos) << logged;
        EXPECT_NE(logged.find("[GENERAL] " + row.logged), std::string::npos) << logged;
        EXPECT_EQ(window.notices.messages(),
                  std::vector<std::string>{"The reference guide could not be opened."});
        EXPECT_EQ(window.notices.shown.back().notice.kind, NoticeKind::error);
        // Emptied so that the next row again sees exactly one notice.
        window.notices.shown.clear();
    }
    EXPECT_TRUE(window.dialogs.alerts.empty());
}

// A desktop without a PDF viewer: the guide is written all the same, and the user is told where,
// once the help dialog has gone.
TEST_F(HelpActionsTest, AGuideNoViewerOpensIsNamedWhereItWasWritten)
{
    window.urlLauncher.result = false;
    // Answers the alert with its first and only button. It is queued beforehand because the alert
    // comes up while the action runs.
    window.dialogs.queueAlertAnswer(0);
    openGuide(kOrvantReferenceGuideAsset);

    const QString copy = QDir(docs).filePath(QStringLiteral("orvant_reference_guide.pdf"));
    EXPECT_EQ(bytesOf(copy), bytesOf(assetResource(kOrvantReferenceGuideAsset)));
    ASSERT_EQ(window.dialogs.alerts.size(), 1u);
    const AlertContent &alert = window.dialogs.alerts[0].content;
    EXPECT_EQ(alert.text, "No application for PDF documents could open the reference guide. It "
                          "was saved as:\n" +
                              copy.toStdString());
    EXPECT_EQ(alert.buttons, std::vector<std::string>{"Okay"});
    EXPECT_TRUE(window.notices.shown.empty());

    // A viewer that opens it: nothing to say.
    window.urlLauncher.result = true;
    openGuide(kOrvantReferenceGuideAsset);
    // Still the one alert from the first opening; the second added none.
    EXPECT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_TRUE(window.notices.shown.empty());
}

} // namespace
} // namespace tavrel::testing
