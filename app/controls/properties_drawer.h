#pragma once

#include "core/theme/geometry.h"

#include <QWidget>

namespace tavrel {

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
