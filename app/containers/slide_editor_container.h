#pragma once

#include "app/containers/connector.h"
#include "app/view_models/slide_editor_view_model.h"

#include <QWidget>

#include <functional>

namespace tavrel {

class SlideEditor;
class SlideImageSource;
class Store;

// The view model of the slide editor. returnFocus gives the keyboard focus back to the editor
// after a dialog an action opened has closed.
SlideEditorViewModel buildSlideEditorViewModel(const AppState &state,
                                               Connector<SlideEditorViewModel> &connector,
                                               std::function<void()> returnFocus);

// The slide editor bound to the store. Pictures come from images (none: no pictures drawn).
class SlideEditorContainer final : public QWidget
{
    Q_OBJECT

public:
    explicit SlideEditorContainer(Store &store, const SlideImageSource *images = nullptr,
                                  QWidget *parent = nullptr);
    ~SlideEditorContainer() override;

    SlideEditor *editor() const { return m_editor; }

private:
    SlideEditor *m_editor;
    Connector<SlideEditorViewModel> m_connector;
};

} // namespace tavrel
