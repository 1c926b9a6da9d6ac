/*
 * Shows the current destination's title on the left and icon buttons for export and help on the
 * right. The constructor wires both buttons once to callbacks held in members, which are empty at
 * first. apply() then swaps the callbacks, title and button states whenever the route or the
 * actions change.
 */
#include "app/screens/home/app_bar.h"

#include "app/screens/home/destinations.h"
#include "app/shortcut_activators/shortcut_owner.h"
#include "core/theme/geometry.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tavrel {

namespace {

QToolButton *makeAction(QWidget *parent, const QString &objectName, const QString &toolTip,
                        IconGlyph icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    // The button has an icon but no text, so assistive tools need the name set here.
    button->setAccessibleName(toolTip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setIcon(iconOf(icon, theme::colors().onSurface));
    button->setFixedSize(geometry::kAppBarActionWidth, geometry::kAppBarHeight);
    // By Tab only: a click leaves the keys where they were.
    button->setFocusPolicy(Qt::TabFocus);
    refuseHandedFocus(button);
    return button;
}

} // namespace

AppBar::AppBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("home.appbar"));
    setFixedHeight(geometry::kAppBarHeight);
    setAutoFillBackground(true);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("home.appbar.title"));
    m_title->setTextFormat(Qt::PlainText);
    m_exportSlides = makeAction(this, QStringLiteral("home.appbar.exportSlides"),
                                QStringLiteral("Export Slides"), icons::permMedia);
    m_help =
        makeAction(this, QStringLiteral("home.appbar.help"), QStringLiteral("Help"), icons::help);
    connect(m_exportSlides, &QToolButton::clicked, this, [this] {
        // Runs a copy, since the callback may lead back to apply(), which would replace the stored
        // function in the middle of its own call.
        const std::function<void()> run = m_onExportSlides;
        if (run)
            run();
    });
    connect(m_help, &QToolButton::clicked, this, [this] {
        const std::function<void()> run = m_onHelp;
        if (run)
            run();
    });

    auto *row = new QHBoxLayout(this);
    // Only the left side has a margin, so the last button touches the right edge.
    row->setContentsMargins(16, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_title);
    row->addStretch();
    row->addWidget(m_exportSlides);
    row->addWidget(m_help);
}

// The enabled states below test the members, because the parameters have been moved from by then.
// The route indexes the destination table directly, so it must be one of the listed values. On
// appSettings, for instance, the export button is hidden even with a callback set, while help
// stays visible on every route.
void AppBar::apply(PrimaryRoute route, std::function<void()> onExportSlides,
                   std::function<void()> onHelp)
{
    m_onExportSlides = std::move(onExportSlides);
    m_onHelp = std::move(onHelp);
    m_title->setText(QString::fromUtf8(destinationOf(route).appBarTitle));
    m_exportSlides->setVisible(route == PrimaryRoute::setup || route == PrimaryRoute::editor);
    m_exportSlides->setEnabled(bool(m_onExportSlides));
    m_help->setEnabled(bool(m_onHelp));
}

} // namespace tavrel
