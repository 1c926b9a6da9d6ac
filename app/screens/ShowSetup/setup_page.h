#pragma once

#include "app/view_models/show_setup_view_model.h"

#include <QWidget>

namespace tavrel {

// One page of the show setup frame. apply() brings every widget in line with the view model as a
// rebuild would, keeping the focus, the hover, a text being typed and the scroll position.
class SetupPage : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    virtual void apply(const ShowSetupViewModel &viewModel) = 0;
};

} // namespace tavrel
