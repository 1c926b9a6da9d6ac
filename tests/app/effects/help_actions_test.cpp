/*
 * Drives the help dialog's guide action and the external link action on a scripted window, then
 * checks the files written, the URLs launched, the log, the notices and the alerts. A guide test
 * queues a tap, dispatches the action, and expects the asset to be copied into the docs folder
 * before the copy's file URL is launched. That folder follows from XDG_RUNTIME_DIR and
 * XDG_CACHE_HOME, so the fixture sets both before it asks for the path. The window's recorded
 * launches, alerts and notices add up within a test, so loops clear those they count again.
 */
#include "app/effects/help/help_actions.h"

#include "assets/guide_assets.h"
#include "core/logging/logging_manager.h"
#include "showfile_test_support.h"
#include "support/scoped_environment.h"
#include "support/scripted_document_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace tavrel::testing {
namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the whole log file afresh on each call, so a caller can note its size first and later cut
// off what was there before.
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
    // Only the address is handed over: the fixture keeps the dialogs and reads their recorded
    // calls afterwards.
    void extendServices(AppStoreServices &services) override
    {
        services.documentDialogs = &documents;
    }
    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        // The guide's folder lies in scratch folders, never in the user's own.
        ASSERT_TRUE(scratch.isValid());
        noRuntime.emplace("XDG_RUNTIME_DIR", nullptr);
        cache.emplace("XDG_CACHE_HOME", QFile::encodeName(scratch.path()));
        // Must come after both variables are set, since the path is worked out from the
        // environment of the moment.
        docs = docsFolderPath();
        ASSERT_TRUE(docs.startsWith(scratch.path())) << docs.toStdString();
        // Only the parent is made; the docs folder itself is left for the action to create.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(docs).path()));
        // Another test may have left a copy, or something in its way.
        QFile::remove(docs);
        // The two removals complement each other: QFile::remove takes away a plain file or a link,
        // removeRecursively a real folder with its contents.
        QDir(docs).removeRecursively();
    }
    void TearDown() override
    {
        QFile::remove(docs);
        QDir(docs).removeRecursively();
        // The variables are given up in the reverse order of SetUp, after the removals and before
        // the base class winds down.
        cache.reset();
        noRuntime.reset();
        ShowfileFlowTest::TearDown();
    }
    // The tap has to be queued before the dispatch, because the dialog is answered while the
    // action is being driven.
    void openGuide(const std::string &asset)
    {
        documents.queueGuideTap(asset);
        dispatchAndDrive(viewExternalDocs());
    }

    ScriptedDocumentDialogs documents;
    QTemporaryDir scratch;
    // Optional, so that the override starts inside SetUp and ends inside TearDown instead of
    // lasting as long as the fixture object.
    std::optional<ScopedEnvironment> noRuntime;
    std::optional<ScopedEnvironment> cache;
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
        // Without this the second guide would find two launches and entry 0 would still be the
        // first guide's.
        window.urlLauncher.opened.clear();
        openGuide(guide.asset);
        const QString copy = QDir(docs).filePath(QLatin1String(guide.fileName));
        ASSERT_EQ(window.urlLauncher.opened.size(), 1u);
        EXPECT_EQ(window.urlLauncher.opened[0], QUrl::fromLocalFile(copy));
        const QByteArray bytes = bytesOf(copy);
        EXPECT_EQ(bytes, bytesOf(assetResource(guide.asset)));
        // The comparison above would also hold for two empty arrays; the header and the end marker
        // prove that a real document was read.
        EXPECT_TRUE(bytes.startsWith("%PDF-"));
        // Trimmed because a PDF may have a line break after its end marker.
        EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    }
    EXPECT_EQ(documents.calls, (std::vector<std::string>{"help", "help"}));
}

TEST_F(HelpActionsTest, OpeningAGuideAgainReplacesAnOlderCopy)
{
    // The first opening creates the folder, so the stale file below has somewhere to go.
    openGuide(kOrvantReferenceGuideAsset);
    const QString copy = QDir(docs).filePath(QStringLiteral("orvant_reference_guide.pdf"));
    {
        // The inner scope closes the file, which flushes the old text to disk before the guide is
        // opened again.
        QFile stale(copy);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("an older copy");
    }
    openGuide(kOrvantReferenceGuideAsset);
    EXPECT_EQ(bytesOf(copy), bytesOf(assetResource(kOrvantReferenceGuideAsset)));
    // The launches are not cleared in between: one from each opening makes two.
    EXPECT_EQ(window.urlLauncher.opened.size(), 2u);
}

TEST_F(HelpActionsTest, AStepThatFailsIsLoggedAndNothingIsLaunched)
{
    // Each row breaks a different step: creating the folder, reading the asset, writing the copy.
    // The expected log text tells which step gave up.
    const struct
    {
        const char *name;
        std::string asset;
        std::function<void(const QString &docs)> arrange;
        // Only the start of the message: two of the rows end where a path would follow, and the
        // search below accepts whatever comes after.
        std::string logged;
    } cases[] = {
        {"a file where the folder belongs", kOrvantReferenceGuideAsset,
         [](const QString &folder) {
             // Opening for writing creates an empty file under the folder's own name, so no folder
             // can be made there.
             QFile blocker(folder);
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         },
         "Failed to create temp directory for Tavrel Docs at "},
        {"an asset that does not exist", "assets/docs/no_such_guide.pdf", [](const QString &) {},
         "Failed to retrieve Doc from asset bundle"},
        {"a folder where the copy belongs", kLumenoReferenceGuideAsset,
         [](const QString &folder) {
             // This makes the docs folder too, so the folder step passes and the failure moves on
             // to the write, which cannot open a directory.
             ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath("lumeno_reference_guide.pdf")));
         },
         "Unable to write Doc bytes to Target file location "},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Clears what the row before left; the blocking file of the first row would otherwise stop
        // the later rows at the folder step.
        QFile::remove(docs);
        QDir(docs).removeRecursively();
        row.arrange(docs);
        // Marks the end of the log so far. With 500 bytes already there, substr(500) below yields
        // only what this row logged, so an earlier row's warning cannot satisfy the check.
        const std::size_t logStart = logText().size();
        openGuide(row.asset);
        EXPECT_TRUE(window.urlLauncher.opened.empty());
        const std::string logged = logText().substr(logStart);
        EXPECT_NE(logged.find("[WARNING]"), std::string::npos) << logged;
        EXPECT_NE(logged.find("[GENERAL] " + row.logged), std::string::npos) << logged;
        EXPECT_EQ(window.notices.messages(),
                  std::vector<std::string>{"The reference guide could not be opened."});
        EXPECT_EQ(window.notices.shown.back().notice.kind, NoticeKind::error);
        // The next row expects exactly one message.
        window.notices.shown.clear();
    }
    // These failures are told by a notice alone, without an alert to answer.
    EXPECT_TRUE(window.dialogs.alerts.empty());
}

// A desktop without a PDF viewer: the guide is written all the same, and the user is told where,
// once the help dialog has gone.
TEST_F(HelpActionsTest, AGuideNoViewerOpensIsNamedWhereItWasWritten)
{
    window.urlLauncher.result = false;
    // Answer 0 picks the alert's first and only button, "Okay".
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
    // Still the one alert from the first opening; no answer is queued for a second.
    EXPECT_EQ(window.dialogs.alerts.size(), 1u);
    EXPECT_TRUE(window.notices.shown.empty());
}

// A desktop without a browser or mail program: the link is named in the guide's words, the mail
// link by its address alone; a link the desktop takes says nothing.
TEST_F(HelpActionsTest, ALinkNoApplicationOpensIsNamedByItsAddress)
{
    const struct
    {
        const char *url;
        bool opens;
        // No value means that the desktop takes the link and no alert may appear.
        std::optional<std::string> alert;
    } rows[] = {
        {"https://lumeno.example/info?from=orvant", false,
         "No application for web pages could open the link. Its address is:\n"
         "https://lumeno.example/info?from=orvant"},
        {"mailto:support@tavrel.app?subject=Help&body=OS", false,
         "No application for e-mail could open the link. Its address is:\nsupport@tavrel.app"},
        {"https://lumeno.example/info", true, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.url);
        window.dialogs.alerts.clear();
        window.urlLauncher.opened.clear();
        window.urlLauncher.result = row.opens;
        // Queued only where an alert is due, so that no unused answer is left for a later row.
        if (row.alert)
            window.dialogs.queueAlertAnswer(0);
        dispatchAndDrive(openExternalUrl(QUrl(QString::fromLatin1(row.url))));
        // The launcher gets the URL whole, the mail link's subject and body included; only the
        // alert's text is shortened.
        EXPECT_EQ(window.urlLauncher.opened, std::vector<QUrl>{QUrl(QString::fromLatin1(row.url))});
        if (!row.alert) {
            EXPECT_TRUE(window.dialogs.alerts.empty());
            continue;
        }
        ASSERT_EQ(window.dialogs.alerts.size(), 1u);
        EXPECT_EQ(window.dialogs.alerts[0].content.text, *row.alert);
        EXPECT_EQ(window.dialogs.alerts[0].content.buttons, std::vector<std::string>{"Okay"});
    }
    EXPECT_TRUE(window.notices.shown.empty());
}

// The shared temporary folder is anyone's: a docs folder planted there first must not receive the
// guide that is then opened. The guide goes to a folder of the user's own, closed to others, and
// one there that is not the user's is refused.
TEST_F(HelpActionsTest, TheGuideIsWrittenOnlyIntoAFolderOfTheUsersOwn)
{
    const QString planted = QDir(QDir::tempPath()).filePath(QLatin1String(kDocsFolderName));
    ASSERT_TRUE(QDir().mkpath(planted));
    ::chmod(QFile::encodeName(planted).constData(), 0777);
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Kept in a named variable because the table below stores a bare pointer into it, which must
    // stay valid through the loop.
    const QByteArray runtimePath = QFile::encodeName(runtime.path());
    const struct
    {
        const char *name;
        const char *runtimeFolder;
    } rows[] = {{"a runtime folder", runtimePath.constData()}, {"no runtime folder", nullptr}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Lasts for one pass of the loop and takes the place of the fixture's own setting for this
        // variable.
        const ScopedEnvironment environment("XDG_RUNTIME_DIR", row.runtimeFolder);
        window.urlLauncher.opened.clear();
        openGuide(kOrvantReferenceGuideAsset);
        ASSERT_EQ(window.urlLauncher.opened.size(), 1u);
        const QFileInfo copy(window.urlLauncher.opened[0].toLocalFile());
        // The path is asked for again instead of taken from docs, which was worked out in SetUp
        // under another environment.
        EXPECT_EQ(copy.absolutePath(), docsFolderPath());
        EXPECT_TRUE(bytesOf(copy.filePath()).startsWith("%PDF-"));
        struct stat info
        {
        };
        // lstat looks at the entry itself, so a link to a folder would fail the directory check
        // below instead of passing as its target.
        ASSERT_EQ(::lstat(QFile::encodeName(copy.absolutePath()).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_uid, ::getuid());
        // The mask keeps the group and other bits: mode 0700 leaves 0, while 0755 would leave 055
        // and fail.
        EXPECT_EQ(info.st_mode & 077, 0u) << "others can reach the folder";
        if (row.runtimeFolder) {
            EXPECT_TRUE(copy.absolutePath().startsWith(runtime.path()));
        }
        EXPECT_TRUE(QDir(planted).isEmpty()) << "the guide went into the shared folder";
        // Must run while this row's environment still holds, or the path would name a different
        // folder.
        QDir(docsFolderPath()).removeRecursively();
    }

    // Put in the user's own place by someone else: a link to another folder, or (when this test
    // may hand a folder to another user) a folder of another user.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString docsHere = docsFolderPath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(docsHere).absolutePath()));
    const struct
    {
        const char *name;
        // Returns false when the obstacle cannot be set up here, and the row is then skipped.
        std::function<bool()> plant;
        // The folder where a guide would turn up if the obstacle were followed: the link's target,
        // or the foreign folder itself.
        QString watched;
    } foreign[] = {
        {"a link", [&] { return QFile::link(elsewhere.path(), docsHere); }, elsewhere.path()},
        {"another user's folder",
         [&] {
             // The checks run left to right, so without root rights nothing is created. As the
             // test then runs as user 0, the id given to chown is another user's.
             return ::getuid() == 0 && QDir().mkpath(docsHere) &&
                    ::chown(QFile::encodeName(docsHere).constData(), 65534, 65534) == 0;
         },
         docsHere},
    };
    for (const auto &row : foreign) {
        SCOPED_TRACE(row.name);
        // The link has to go first: this unlinks it and leaves its target alone, so the recursive
        // removal never starts from a link.
        QFile::remove(docsHere);
        QDir(docsHere).removeRecursively();
        if (!row.plant())
            continue;
        window.urlLauncher.opened.clear();
        window.notices.shown.clear();
        openGuide(kOrvantReferenceGuideAsset);
        EXPECT_TRUE(window.urlLauncher.opened.empty());
        // A refusal has to come before the write; a guide left here would mean the obstacle was
        // used.
        EXPECT_TRUE(QDir(row.watched).isEmpty());
        EXPECT_EQ(window.notices.messages(),
                  std::vector<std::string>{"The reference guide could not be opened."});
    }
    QFile::remove(docsHere);
    QDir(docsHere).removeRecursively();
    QDir(planted).removeRecursively();
}

} // namespace
} // namespace tavrel::testing
