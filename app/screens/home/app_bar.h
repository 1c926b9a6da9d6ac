#pragma once

#include "app/editor_types/editor_enums.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace tavrel {

// The bar above the rail and the destination: the destination's title, and its action buttons
// flush right.
class AppBar final : public QWidget
{
    Q_OBJECT

public:
    explicit AppBar(QWidget *parent = nullptr);

    // The export action shows on the setup and editor routes only, disabled without onExport.
    void apply(PrimaryRoute route, std::function<void()> onExportSlides,
               std::function<void()> onHelp);

private:
    QLabel *m_title;
    QToolButton *m_exportSlides;
    QToolButton *m_help;
    std::function<void()> m_onExportSlides;
    std::function<void()> m_onHelp;
};

} // namespace tavrel
