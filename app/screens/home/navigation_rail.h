#pragma once

#include "app/editor_types/editor_enums.h"

#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

namespace tavrel {

// The five destinations down the left edge, 72 wide; only the selected one shows its label.
class NavigationRail final : public QWidget
{
    Q_OBJECT

public:
    explicit NavigationRail(QWidget *parent = nullptr);

    void setSelected(PrimaryRoute route);
    // Called with the route of a destination the user picked.
    void setOnSelected(std::function<void(PrimaryRoute route)> onSelected);

private:
    void restyle();

    std::vector<QToolButton *> m_buttons;
    PrimaryRoute m_selected = PrimaryRoute::fileManager;
    std::function<void(PrimaryRoute route)> m_onSelected;
};

} // namespace tavrel
