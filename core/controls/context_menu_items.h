#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace tavrel {

// One entry of a context menu.
struct ContextMenuItem
{
    QString text;
    // Shown at the trailing end; none for no shortcut.
    std::optional<QString> shortcutLabel;
    // Runs after the menu has closed.
    std::function<void()> onTap;
    // A disabled entry is greyed and ignores taps.
    bool enabled = true;
    // "" for none.
    QString tooltip;
};

// A separator line between entries.
struct ContextMenuItemDivider
{
};

using ContextMenuItemBase = std::variant<ContextMenuItem, ContextMenuItemDivider>;

// The texts that show an entry's keyboard shortcut: "Cmd" on macOS, "Ctrl" elsewhere, then the
// key ("Ctrl + C").
struct ShortcutLabel
{
    enum class Platform { macOS, other };
    static Platform currentPlatform();

    static QString meta(Platform platform = currentPlatform());
    static QString copy(Platform platform = currentPlatform());
    static QString paste(Platform platform = currentPlatform());
    static QString undo(Platform platform = currentPlatform());
    static QString redo(Platform platform = currentPlatform());
    static QString group(Platform platform = currentPlatform());
    static QString ungroup(Platform platform = currentPlatform());
    static QString selectAll(Platform platform = currentPlatform());
};

} // namespace tavrel
