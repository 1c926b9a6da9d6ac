#pragma once

#include "app/services/file_panels.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tavrel {

// "Tavrel Show File (*.tavrel)": the panel's name filter of a file type.
QString nameFilterOf(const FileType &fileType);

// The file panels as QFileDialogs, window-modal to the window and shown with open(), so no
// nested event loop runs while one is up. A panel not given a start folder starts where the last
// choice of any panel was made, else in the open show's folder, else in the home folder: never in
// the process's working folder, which says nothing to the user.
class QtFilePanels final : public FilePanels
{
public:
    // nullptr: no window mounted; every panel then counts as cancelled at once.
    void setParentWindow(QWidget *window);
    // The open show's file, "" when it has none.
    void setShowFile(std::function<std::string()> showFile);

    QFuture<FileResult> showOpenFileDialog(std::vector<FileType> fileTypes,
                                           std::string confirmButtonText,
                                           std::string directoryPath = {}) override;
    QFuture<std::optional<std::string>>
    showSaveFileDialog(std::vector<FileType> fileTypes,
                       std::optional<std::string> suggestedName) override;
    QFuture<std::optional<std::string>>
    showOpenDirectoryDialog(std::string confirmButtonText,
                            std::optional<std::string> initialDirectoryPath = {}) override;

    // The program's own folder (a recovered show's file still lies in its backups): a panel never
    // starts there, the user's show would be saved among the program's files.
    void setProgramFolder(QString folder);

private:
    // The start folder of a panel that was given none.
    QString startFolder() const;

    QPointer<QWidget> m_window;
    std::function<std::string()> m_showFile;
    QString m_programFolder;
    // Shared with the panels' completions, which may outlive a call.
    std::shared_ptr<QString> m_lastFolder = std::make_shared<QString>();
};

} // namespace tavrel
