#pragma once

#include "core/theme/geometry.h"

#include <QWidget>

class QAbstractScrollArea;

namespace tavrel {

// The width of the scroll bar of a drawer panel too long for the window: the cards are no wider
// than the drawer less this, so the bar stands beside them and covers none of their fields.
inline constexpr int kDrawerScrollBarWidth = 8;
void useDrawerScrollBar(QAbstractScrollArea *area);

// The right-hand column that hosts the properties panels: its width fixed, the theme's
// background colour, and one child filling its whole height.
class PropertiesDrawer final : public QWidget
{
public:
    explicit PropertiesDrawer(QWidget *parent = nullptr,
                              int width = geometry::kPropertiesDrawerWidth);

    // Takes the child; the one shown before is deleted later (it may be running a signal).
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child = nullptr;
};

} // namespace tavrel
