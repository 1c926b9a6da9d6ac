#pragma once

#include "app/editor_types/editor_enums.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;

namespace tavrel {

class HoverActionListTile;

// The page list of the show setup frame: "Artists", "Tracks", "Cast Changes" and "Show
// Configuration". The current page's entry is selected with its icon in the primary colour.
// Entries are "setup.sidebar.<page>".
class ShowSetupSidebar final : public QWidget
{
    Q_OBJECT

public:
    explicit ShowSetupSidebar(QWidget *parent = nullptr);

    // A click on an entry calls onPageChanged with its page, also on the current page.
    void apply(ShowSetupPage currentPage, std::function<void(ShowSetupPage page)> onPageChanged);

private:
    struct Entry
    {
        HoverActionListTile *tile = nullptr;
        QLabel *icon = nullptr;
    };

    std::array<Entry, 4> m_entries;
    std::optional<ShowSetupPage> m_currentPage;
    std::function<void(ShowSetupPage page)> m_onPageChanged;
};

} // namespace tavrel
