/*
 * Drives the file panels through their real widgets: a call on the panels object returns a
 * QFuture, the test finds the QFileDialog that comes up under the window, inspects or fills it,
 * accepts or rejects it, and then reads the future. The lookup takes the first QFileDialog it
 * finds under the window, so a finished panel has to be gone before the next one is opened. That
 * is why the tests wait for its deletion or drain events between panels.
 */
#include "app/services/qt_file_panels.h"
#include "core/async/background_work.h"
#include "services_test_support.h"
#include "support/scoped_environment.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

namespace tavrel::testing {
namespace {

TEST(FileTypeTest, TypeGroupsDropLeadingDotsAndMakeNameFilters)
{
    struct Case
    {
        FileType type;
        std::vector<std::string> extensions;
        QString nameFilter;
    };
    // The last row mixes both spellings: ".png" and "jpg" come out as "png" and "jpg", in the
    // order given.
    const std::vector<Case> cases{
        {kZipArchiveType, {"zip"}, "Zip Archive (*.zip)"},
        {kShowFileType, {"tavrel"}, "Tavrel Show File (*.tavrel)"},
        {kFontFileType, {"ttf", "otf"}, "Font File (*.ttf *.otf)"},
        {{"Mixed", {".png", "jpg"}}, {"png", "jpg"}, "Mixed (*.png *.jpg)"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.type.label);
        const FileType group = row.type.toXTypeGroup();
        EXPECT_EQ(group.label, row.type.label);
        EXPECT_EQ(group.extensions, row.extensions);
        // The filter is built from the type itself, not from the converted group, so the dot has
        // to be dropped on this path as well: ".png" gives "*.png", not "*..png".
        EXPECT_EQ(nameFilterOf(row.type), row.nameFilter);
    }
}

class FilePanelsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // This makes a panel a child of the window, which openPanel relies on to find it.
        panels.setParentWindow(&window);
    }

    // The panel the call opened, once it is up.
    QFileDialog *openPanel()
    {
        // Looked up again on each poll. After a timeout it is null or a panel that never became
        // visible, so callers check it before going on.
        QFileDialog *panel = nullptr;
        EXPECT_TRUE(eventually([&] {
            panel = window.findChild<QFileDialog *>();
            return panel && panel->isVisible();
        }));
        return panel;
    }

    template <class T> T resultOf(QFuture<T> future)
    {
        // The wait runs the event loop, which the panel needs to deliver its answer on this same
        // thread.
        EXPECT_TRUE(eventually([&] { return future.isFinished(); }));
        return waitForResult(future);
    }

    QtFilePanels panels;
};

TEST_F(FilePanelsTest, SavePanelSuggestsANameAndCancelGivesNone)
{
    struct Case
    {
        std::optional<std::string> suggested;
        QString shown;
    };
    // Without a suggestion the field reads "File"; a given name goes in as it is, its space
    // included. In both cases the field shows no extension.
    for (const Case &row : {Case{std::nullopt, "File"}, Case{"Spring Gala", "Spring Gala"}}) {
        SCOPED_TRACE(row.shown.toStdString());
        QFuture<std::optional<std::string>> chosen =
            panels.showSaveFileDialog({kShowFileType}, row.suggested);
        // A QPointer turns null when the panel is deleted, so the last check of the round can
        // watch for that without a dangling pointer.
        QPointer<QFileDialog> panel = openPanel();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(panel->nameFilters(), QStringList{"Tavrel Show File (*.tavrel)"});
        // This is the object name Qt gives the name field of its own widget dialog; a native
        // dialog would have no such child.
        const auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), row.shown);
        // The name as the panel gives it back, and asks about when it exists: with the
        // show-file extension.
        EXPECT_EQ(panel->defaultSuffix(), "tavrel");
        ASSERT_FALSE(panel->selectedFiles().isEmpty());
        EXPECT_EQ(QFileInfo(panel->selectedFiles().front()).fileName(), row.shown + ".tavrel");
        // Opening the panel settles nothing: the future waits for the user's answer.
        EXPECT_FALSE(chosen.isFinished());

        panel->reject();
        EXPECT_EQ(resultOf(chosen), std::nullopt);
        // Without this wait the next round could find the old panel.
        EXPECT_TRUE(eventually([&] { return panel.isNull(); }));
    }
}

// A panel given no start folder opens where the user last chose something, in any of the panels;
// before that, or when that folder is gone, in the open show's folder; else in the home folder.
// Never in the working folder the program was started from.
TEST_F(FilePanelsTest, APanelGivenNoFolderStartsAtTheLastChoiceElseTheShowsFolderElseHome)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath("home");
    const QString shows = root.filePath("shows");
    const QString photos = root.filePath("photos");
    for (const QString &folder : {home, shows, photos})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString photo = photos + "/face.jpg";
    QFile(photo).open(QIODevice::WriteOnly);
    // On Unix Qt takes the home folder from HOME, so the last fallback lands inside the temporary
    // folder.
    const ScopedEnvironment homeFolder("HOME", home.toUtf8());
    std::string showFile;
    // The callback reads showFile by reference, so each later assignment changes the open show
    // without registering again.
    panels.setShowFile([&] { return showFile; });

    // None of these calls names a folder. Their futures are dropped, since only the folder the
    // panel opens in is checked.
    const std::vector<std::pair<const char *, std::function<void()>>> kinds{
        {"open", [&] { panels.showOpenFileDialog({kShowFileType}, "Open"); }},
        {"save", [&] { panels.showSaveFileDialog({kShowFileType}, "Gala"); }},
        {"folder", [&] { panels.showOpenDirectoryDialog("Choose"); }},
    };
    // The panels are rejected, which also shows that a cancelled panel is not a choice: if it
    // were, home would be remembered by the first check and the one for the show's folder would
    // fail.
    const auto expectStartsIn = [&](const QString &folder) {
        for (const auto &[kind, show] : kinds) {
            SCOPED_TRACE(kind);
            show();
            QPointer<QFileDialog> panel = openPanel();
            ASSERT_TRUE(panel);
            // Both sides are made canonical because the temporary folder may be reached through a
            // symbolic link.
            EXPECT_EQ(QFileInfo(panel->directory().path()).canonicalFilePath().toStdString(),
                      QFileInfo(folder).canonicalFilePath().toStdString());
            panel->reject();
            ASSERT_TRUE(eventually([&] { return panel.isNull(); }));
        }
    };
    {
        SCOPED_TRACE("no show file, nothing chosen");
        expectStartsIn(home);
    }
    // No gala.tavrel is written, only its folder exists: the start folder comes from the path
    // alone.
    showFile = (shows + "/gala.tavrel").toStdString();
    {
        SCOPED_TRACE("the show's folder");
        expectStartsIn(shows);
    }
    const QString program = root.filePath("program");
    ASSERT_TRUE(QDir().mkpath(program + "/backup"));
    panels.setProgramFolder(program);
    // The backup folder does exist, so it is its place under the program folder that rules it out,
    // not a missing folder.
    showFile = (program + "/backup/backup.tavrel").toStdString();
    {
        SCOPED_TRACE("a recovered show, its file still among the program's backups");
        expectStartsIn(home);
    }
    // Set back to an ordinary show, so that there is a folder to fall back to once the last choice
    // is removed.
    showFile = (shows + "/gala.tavrel").toStdString();
    QFuture<FileResult> picked = panels.showOpenFileDialog({{"Image File", {"jpg"}}}, "Select");
    QFileDialog *panel = openPanel();
    ASSERT_TRUE(panel);
    panel->setDirectory(photos);
    panel->selectFile(photo);
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(resultOf(picked).result);
    drainEvents();
    {
        SCOPED_TRACE("the last choice");
        // The choice was made in an open panel, yet it holds for the save and folder panels too
        // and goes before the show's folder, which is still set.
        expectStartsIn(photos);
    }
    ASSERT_TRUE(QDir(photos).removeRecursively());
    {
        SCOPED_TRACE("the last choice gone");
        expectStartsIn(shows);
    }
}

TEST_F(FilePanelsTest, OpenPanelGivesTheChosenFileOrACancelledResult)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString showFile = folder.filePath("gala.tavrel");
    // The panel is in ExistingFile mode, so the file has to be on the disk before it can be
    // chosen.
    QFile file(showFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QFuture<FileResult> opened =
        panels.showOpenFileDialog({kShowFileType}, "Open", folder.path().toStdString());
    QFileDialog *panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Open");
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(QFileInfo(panel->directory().path()).canonicalFilePath(),
              QFileInfo(folder.path()).canonicalFilePath());
    panel->selectFile(showFile);
    // What the panel's confirm button does (QFileDialog::accept is not public).
    QMetaObject::invokeMethod(panel, "accept");
    const FileResult chosen = resultOf(opened);
    EXPECT_TRUE(chosen.result);
    ASSERT_TRUE(chosen.path);
    EXPECT_EQ(QFileInfo(QString::fromStdString(*chosen.path)).canonicalFilePath(),
              QFileInfo(showFile).canonicalFilePath());
    // Both fields carry the same path.
    EXPECT_EQ(chosen.file, chosen.path);
    drainEvents();

    QFuture<FileResult> cancelled = panels.showOpenFileDialog({kShowFileType}, "Open");
    panel = openPanel();
    ASSERT_TRUE(panel);
    panel->reject();
    const FileResult none = resultOf(cancelled);
    // A cancel still finishes the future: the flag is false and both optionals are empty.
    EXPECT_FALSE(none.result);
    EXPECT_EQ(none.path, std::nullopt);
    EXPECT_EQ(none.file, std::nullopt);
    drainEvents();

    // The folder panel answers with a bare optional instead of a FileResult, so its cancel is
    // nullopt.
    QFuture<std::optional<std::string>> directory =
        panels.showOpenDirectoryDialog("Choose", folder.path().toStdString());
    panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Choose");
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    panel->reject();
    EXPECT_EQ(resultOf(directory), std::nullopt);
}

} // namespace
} // namespace tavrel::testing
