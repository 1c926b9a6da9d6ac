#pragma once

#include "app/services/file_panels.h"

#include <QPointer>
#include <QStringList>

class QWidget;

namespace tavrel {

// "Tavrel Show File (*.tavrel)": the panel's name filter of a file type.
QString nameFilterOf(const FileType &fileType);

// The file panels as QFileDialogs, window-modal to the window and shown with open(), so no
// nested event loop runs while one is up.
class QtFilePanels final : public FilePanels
{
public:
    // nullptr: no window mounted; every panel then counts as cancelled at once.
    void setParentWindow(QWidget *window);

    QFuture<FileResult> showOpenFileDialog(std::vector<FileType> fileTypes,
                                           std::string confirmButtonText,
                                           std::string directoryPath = {}) override;
    QFuture<std::optional<std::string>>
    showSaveFileDialog(std::vector<FileType> fileTypes,
                       std::optional<std::string> suggestedName) override;
    QFuture<std::optional<std::string>>
    showOpenDirectoryDialog(std::string confirmButtonText,
                            std::optional<std::string> initialDirectoryPath = {}) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace tavrel
