#pragma once

#include "app/view_models/file_manager_view_model.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tavrel {

// Which show file is open, and the buttons of the file operations, on one card.
class FileManager final : public QWidget
{
    Q_OBJECT

public:
    explicit FileManager(QWidget *parent = nullptr);

    void apply(const FileManagerViewModel &viewModel);

private:
    QPushButton *addButton(const QString &objectName, const QString &text,
                           std::function<void()> FileManagerViewModel::*callback);

    FileManagerViewModel m_viewModel;
    QLabel *m_fileName;
    QLabel *m_path;
    QPushButton *m_new;
    QPushButton *m_open;
    QPushButton *m_save;
    QPushButton *m_saveAs;
    QPushButton *m_exportSlides;
};

} // namespace tavrel
