/*
 * Builds the column of page entries once and afterwards moves the highlight between them. The
 * constructor makes one tile for each row of a fixed table and stores it under the same index, so
 * the table and the tiles stay parallel. A click does not move the highlight by itself: it calls
 * the stored callback, and the selection follows when apply is called with the new page.
 */
#include "app/screens/ShowSetup/show_setup_sidebar.h"

#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/vertical_rule.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrel {

namespace {

constexpr int kWidth = 264;
constexpr int kSidebarIconSize = 24;
// Qt counts alpha from 0 to 255, so 200 draws an unselected icon at about 78 per cent opacity.
constexpr int kUnselectedIconAlpha = 200;

struct PageEntry
{
    ShowSetupPage page;
    const char *key;
    const char *label;
    IconGlyph icon;
};

// The order here is the order on screen, and the index ties a row to its place in m_entries. That
// array has its own size of 4, so a page added here needs it raised as well.
constexpr std::array<PageEntry, 4> kPages = {{
    {ShowSetupPage::artists, "artists", "Artists", icons::theaterComedy},
    {ShowSetupPage::tracks, "tracks", "Tracks", icons::tram},
    {ShowSetupPage::presets, "presets", "Cast Changes", icons::stickyNote2},
    {ShowSetupPage::configuration, "configuration", "Show Configuration", icons::displaySettings},
}};

QPixmap entryIcon(IconGlyph glyph, bool selected)
{
    QColor color = theme::colors().onSurface;
    if (selected)
        color = theme::colors().primary;
    else
        color.setAlpha(kUnselectedIconAlpha);
    return iconPixmap(glyph, color, kSidebarIconSize);
}

} // namespace

ShowSetupSidebar::ShowSetupSidebar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("setup.sidebar"));
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme::colors().surface);
    setPalette(palette);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(0);
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        const PageEntry &page = kPages[i];
        auto *tile = new HoverActionListTile(this);
        tile->setObjectName(QStringLiteral("setup.sidebar.") + QLatin1String(page.key));
        tile->setTitle(QString::fromUtf8(page.label));
        auto *icon = new QLabel;
        icon->setFixedSize(kSidebarIconSize, kSidebarIconSize);
        icon->setPixmap(entryIcon(page.icon, false));
        tile->setLeading(icon);
        const ShowSetupPage target = page.page;
        tile->setOnTap([this, target] {
            // Runs a copy, because the callback may lead to apply, which replaces m_onPageChanged
            // during the call.
            const auto onPageChanged = m_onPageChanged;
            if (onPageChanged)
                onPageChanged(target);
        });
        column->addWidget(tile);
        m_entries[i] = {tile, icon};
    }
    column->addStretch(1);
    row->addLayout(column, 1);

    row->addWidget(new VerticalRule(this));
}

void ShowSetupSidebar::apply(ShowSetupPage currentPage,
                             std::function<void(ShowSetupPage page)> onPageChanged)
{
    // Stored before the early return, so that a call with an unchanged page still brings in its
    // new callback.
    m_onPageChanged = std::move(onPageChanged);
    // m_currentPage starts empty and equals no page, so the first call goes on and selects its
    // entry.
    if (m_currentPage == currentPage)
        return;
    m_currentPage = currentPage;
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        const bool selected = kPages[i].page == currentPage;
        // Going from artists to tracks redraws two icons; the other two entries are skipped here.
        if (m_entries[i].tile->isSelected() == selected)
            continue;
        m_entries[i].tile->setSelected(selected);
        m_entries[i].icon->setPixmap(entryIcon(kPages[i].icon, selected));
    }
}

} // namespace tavrel
