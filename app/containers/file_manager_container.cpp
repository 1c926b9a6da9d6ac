/*
 * Binds the file manager screen to the store. The build function turns a state into a view model
 * whose callbacks dispatch file actions, and the connector passes each new view model to the
 * screen. A click therefore changes the store first, and the screen follows from the state that
 * results.
 */
#include "app/containers/file_manager_container.h"

#include "app/effects/export/slide_export_actions.h"
#include "app/effects/file/showfile_actions.h"
#include "app/screens/file_manager/file_manager.h"

#include <QVBoxLayout>

namespace tavrel {

FileManagerViewModel buildFileManagerViewModel(const AppState &state,
                                               Connector<FileManagerViewModel> &connector)
{
    FileManagerViewModel viewModel;
    viewModel.manifest = state.fileState->manifest;
    viewModel.currentFilePath = state.fileState->currentFilePath;
    viewModel.onNew = connector.dispatcher([] { return createNewShowfile(); });
    viewModel.onOpen = connector.dispatcher([] { return openShowfile(); });
    viewModel.onSave = connector.dispatcher([] { return saveShowfileAction(); });
    viewModel.onSaveAs = connector.dispatcher([] { return saveShowfileAsAction(); });
    // Stays an empty function while the show has no slides. The view model is rebuilt for each new
    // state, so adding the first slide sets it.
    if (!state.slidesState->slides.empty())
        viewModel.onExportSlides = connector.dispatcher([] { return exportSlidesToImages(); });
    return viewModel;
}

FileManagerContainer::FileManagerContainer(Store &store, QWidget *parent)
    : QWidget(parent), m_screen(new FileManager(this)),
      m_connector(
          store, "FileManagerContainer",
          [this](const AppState &state) { return buildFileManagerViewModel(state, m_connector); },
          [this](const FileManagerViewModel &viewModel) { m_screen->apply(viewModel); })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    // The connector stores its functions without applying them, so the screen gets its first
    // content here.
    m_connector.refresh();
}

FileManagerContainer::~FileManagerContainer() = default;

} // namespace tavrel
