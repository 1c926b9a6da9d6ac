/*
 * Asks for files and folders with window-modal panels that open without blocking and answer
 * through a future. The show methods set up a panel with makePanel() and hand it to runPanel()
 * with a function that reads the choice. That function also stores the chosen folder in
 * m_lastFolder, which startFolder() considers first for the next panel. With no parent window, no
 * panel is made and a finished default result is returned.
 */
#include "app/services/qt_file_panels.h"

#include "app/services/outcome_promise.h"
#include "app/services/services_log.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <functional>
#include <memory>

namespace tavrel {

namespace {

QStringList nameFiltersOf(const std::vector<FileType> &fileTypes)
{
    QStringList filters;
    for (const FileType &fileType : fileTypes)
        filters.push_back(nameFilterOf(fileType));
    return filters;
}

QFileDialog *makePanel(QWidget *window, QFileDialog::AcceptMode acceptMode,
                       QFileDialog::FileMode fileMode)
{
    auto *panel = new QFileDialog(window);
    panel->setWindowModality(Qt::WindowModal);
    panel->setAcceptMode(acceptMode);
    panel->setFileMode(fileMode);
    return panel;
}

// Shows the panel and finishes the future with what `read` makes of it when it closes (or with
// `cancelled` when it goes away with its window).
template <class R>
QFuture<R> runPanel(QFileDialog *panel, R cancelled,
                    std::function<R(const QFileDialog &panel)> read)
{
    // The handler below holds this, so when the window destroys an unanswered panel, the last copy
    // goes and the future finishes with cancelled.
    auto outcome = std::make_shared<OutcomePromise<R>>(cancelled);
    // The signal comes for accept and reject alike. An accepted panel with no files counts as
    // cancelled, which keeps firstSelected() from calling front() on an empty list.
    QObject::connect(panel, &QDialog::finished, panel,
                     [outcome, panel, cancelled, read = std::move(read)](int code) {
                         runGuarded("Reading the file panel's choice failed", [&] {
                             if (code == QDialog::Accepted && !panel->selectedFiles().isEmpty())
                                 outcome->finish(read(*panel));
                             else
                                 outcome->finish(cancelled);
                         });
                         // The keys go back to the window the panel belonged to, also
                         // where no window manager hands them back.
                         if (QWidget *window = panel->parentWidget())
                             window->activateWindow();
                         // Not deleted at once, as the panel is still sending the signal that runs
                         // this handler.
                         panel->deleteLater();
                     });
    panel->open();
    return outcome->future();
}

std::string firstSelected(const QFileDialog &panel)
{
    return panel.selectedFiles().front().toStdString();
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Whether the folder is `outer` or lies inside it.
bool isWithin(const QString &folder, const QString &outer)
{
    if (outer.isEmpty())
        return false;
    // Canonical paths resolve links and dots, so a link that leads into the outer folder is
    // recognised. A path that does not exist gives an empty string, hence the test of root.
    const QString inner = QFileInfo(folder).canonicalFilePath();
    const QString root = QFileInfo(outer).canonicalFilePath();
    // The added slash makes whole names match: with root /opt/app, /opt/app/data is inside but
    // /opt/app2 is not.
    return !root.isEmpty() && (inner == root || inner.startsWith(root + '/'));
}

// The folder a file panel's choice lies in.
QString folderOf(const std::string &file)
{
    // For /shows/a.txt this is /shows. Given a folder path it would return the parent.
    return QFileInfo(QString::fromStdString(file)).absolutePath();
}

} // namespace

QString nameFilterOf(const FileType &fileType)
{
    // A group labelled Images with png and jpg becomes "Images (*.png *.jpg)", the form in which
    // QFileDialog reads its filters.
    const FileType group = fileType.toXTypeGroup();
    QStringList patterns;
    for (const std::string &extension : group.extensions)
        patterns.push_back("*." + QString::fromStdString(extension));
    return QString::fromStdString(group.label) + " (" + patterns.join(' ') + ")";
}

void QtFilePanels::setParentWindow(QWidget *window)
{
    m_window = window;
}

void QtFilePanels::setShowFile(std::function<std::string()> showFile)
{
    // Kept as a function, so startFolder() gets the show file of that moment and not of this one.
    m_showFile = std::move(showFile);
}

void QtFilePanels::setProgramFolder(QString folder)
{
    m_programFolder = std::move(folder);
}

// The last folder used comes first, then the show file's, each if it still exists and lies outside
// the program folder. The home folder is the last resort and is not checked.
QString QtFilePanels::startFolder() const
{
    const auto offered = [this](const QString &folder) {
        return isFolder(folder) && !isWithin(folder, m_programFolder);
    };
    if (offered(*m_lastFolder))
        return *m_lastFolder;
    const std::string showFile = m_showFile ? m_showFile() : std::string();
    const QString showFolder = showFile.empty() ? QString() : folderOf(showFile);
    return offered(showFolder) ? showFolder : QDir::homePath();
}

QFuture<FileResult> QtFilePanels::showOpenFileDialog(std::vector<FileType> fileTypes,
                                                     std::string confirmButtonText,
                                                     std::string directoryPath)
{
    if (!m_window)
        return finishedFuture<FileResult>();
    QFileDialog *panel = makePanel(m_window, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
    panel->setNameFilters(nameFiltersOf(fileTypes));
    panel->setLabelText(QFileDialog::Accept, QString::fromStdString(confirmButtonText));
    // A folder named by the caller is used as given, without the checks of startFolder().
    panel->setDirectory(directoryPath.empty() ? startFolder()
                                              : QString::fromStdString(directoryPath));
    return runPanel<FileResult>(panel, FileResult{},
                                [last = m_lastFolder](const QFileDialog &chosen) {
                                    const std::string path = firstSelected(chosen);
                                    *last = folderOf(path);
                                    return FileResult{true, path, path};
                                });
}

QFuture<std::optional<std::string>>
QtFilePanels::showSaveFileDialog(std::vector<FileType> fileTypes,
                                 std::optional<std::string> suggestedName)
{
    if (!m_window)
        return finishedFuture<std::optional<std::string>>();
    QFileDialog *panel = makePanel(m_window, QFileDialog::AcceptSave, QFileDialog::AnyFile);
    panel->setNameFilters(nameFiltersOf(fileTypes));
    // A name typed without extension gets the type's, before the panel asks whether to replace
    // an existing file: its question then names the file that the caller will write.
    if (!fileTypes.empty()) {
        // The first type decides: with extensions txt and md, "notes" becomes "notes.txt".
        const FileType group = fileTypes.front().toXTypeGroup();
        if (!group.extensions.empty())
            panel->setDefaultSuffix(QString::fromStdString(group.extensions.front()));
    }
    panel->setDirectory(startFolder());
    // The name is set after the directory so that it is placed in that folder.
    panel->selectFile(QString::fromStdString(suggestedName.value_or("File")));
    return runPanel<std::optional<std::string>>(
        panel, std::nullopt,
        [last = m_lastFolder](const QFileDialog &chosen) -> std::optional<std::string> {
            const std::string path = firstSelected(chosen);
            *last = folderOf(path);
            return path;
        });
}

QFuture<std::optional<std::string>>
QtFilePanels::showOpenDirectoryDialog(std::string confirmButtonText,
                                      std::optional<std::string> initialDirectoryPath)
{
    if (!m_window)
        return finishedFuture<std::optional<std::string>>();
    QFileDialog *panel = makePanel(m_window, QFileDialog::AcceptOpen, QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QString::fromStdString(confirmButtonText));
    // An empty path counts as none given.
    const bool given = initialDirectoryPath && !initialDirectoryPath->empty();
    panel->setDirectory(given ? QString::fromStdString(*initialDirectoryPath) : startFolder());
    return runPanel<std::optional<std::string>>(
        panel, std::nullopt,
        [last = m_lastFolder](const QFileDialog &chosen) -> std::optional<std::string> {
            // The chosen folder itself is remembered, not its parent, so the next panel can open
            // inside it.
            const std::string folder = firstSelected(chosen);
            *last = QString::fromStdString(folder);
            return folder;
        });
}

} // namespace tavrel
