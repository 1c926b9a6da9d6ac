/*
 * Declares the widget that joins a file manager screen to the store, with its view model builder
 * as a free function.
 */
#pragma once

#include "app/containers/connector.h"
#include "app/view_models/file_manager_view_model.h"

#include <QWidget>

namespace tavrel {

class FileManager;
class Store;

FileManagerViewModel buildFileManagerViewModel(const AppState &state,
                                               Connector<FileManagerViewModel> &connector);

// The file manager screen bound to the store.
class FileManagerContainer final : public QWidget
{
    Q_OBJECT

public:
    explicit FileManagerContainer(Store &store, QWidget *parent = nullptr);
    ~FileManagerContainer() override;

private:
    // Declared before the connector, whose apply function uses it; the parent widget deletes it.
    FileManager *m_screen;
    Connector<FileManagerViewModel> m_connector;
};

} // namespace tavrel
