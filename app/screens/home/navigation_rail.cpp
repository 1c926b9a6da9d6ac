/*
 * Builds one button per entry of kDestinations and shows which route is selected. A click only
 * reports its route through m_onSelected; the selection moves when the owner answers with
 * setSelected(). The look of the buttons comes from restyle(), which derives it from m_selected
 * alone.
 */
#include "app/screens/home/navigation_rail.h"

#include "app/screens/home/destinations.h"
#include "app/shortcut_activators/shortcut_owner.h"
#include "core/theme/geometry.h"
#include "core/theme/theme.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace tavrel {

NavigationRail::NavigationRail(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("home.rail"));
    setFixedWidth(geometry::kNavigationRailWidth);
    auto *column = new QVBoxLayout(this);
    // Fixed places: the tour's box around an entry is placed by them.
    column->setContentsMargins(0, geometry::kRailTopPadding, 0, 8);
    column->setSpacing(geometry::kRailEntrySpacing);
    for (const Destination &destination : kDestinations) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("home.rail.") + QLatin1String(destination.key));
        button->setText(QString::fromUtf8(destination.railLabel));
        // An unselected entry shows only its icon, so the tooltip is where its name can be read.
        button->setToolTip(QString::fromUtf8(destination.railLabel));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIconSize(QSize(24, 24));
        button->setFixedWidth(geometry::kNavigationRailWidth);
        button->setFixedHeight(geometry::kRailEntryHeight);
        button->setFocusPolicy(Qt::TabFocus);
        refuseHandedFocus(button);
        // The rail is 72 wide: the small body style keeps "Save/Load" whole.
        theme::setTextStyle(button, theme::TextStyle::bodySmall);
        const PrimaryRoute route = destination.route;
        // A checkable button has already toggled itself when clicked arrives. restyle() puts the
        // check mark back on m_selected, where it stays until setSelected() brings the new route.
        connect(button, &QToolButton::clicked, this, [this, route] {
            // The check mark follows the state, not the click.
            restyle();
            if (m_onSelected)
                m_onSelected(route);
        });
        column->addWidget(button);
        m_buttons.push_back(button);
    }
    column->addStretch();
    // Needed for the first look: m_selected starts as fileManager, and setSelected() with that
    // same route would return early without styling anything.
    restyle();
}

void NavigationRail::setSelected(PrimaryRoute route)
{
    if (route == m_selected)
        return;
    m_selected = route;
    restyle();
}

void NavigationRail::setOnSelected(std::function<void(PrimaryRoute route)> onSelected)
{
    m_onSelected = std::move(onSelected);
}

void NavigationRail::restyle()
{
    // Button i belongs to kDestinations[i], because the constructor fills m_buttons in table
    // order. Adding or reordering buttons elsewhere would break this pairing.
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons[i];
        const bool selected = kDestinations[i].route == m_selected;
        button->setChecked(selected);
        button->setToolButtonStyle(selected ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
        // The colour is drawn into the icon, so a change of selection needs a new icon.
        const QColor color =
            selected ? palette().color(QPalette::Highlight) : palette().color(QPalette::ButtonText);
        button->setIcon(iconOf(kDestinations[i].icon, color));
    }
}

} // namespace tavrel
