/*
 * Joins a modifier name and a fixed key letter into display text; nothing here binds a key. Only
 * the modifier depends on the platform, so redo reads "Cmd + Y" on macOS and "Ctrl + Y" elsewhere.
 */
#include "core/controls/context_menu_items.h"

namespace tavrel {

namespace {

QString withMeta(ShortcutLabel::Platform platform, const char *key)
{
    return ShortcutLabel::meta(platform) + QStringLiteral(" + ") + QLatin1String(key);
}

} // namespace

// Settled when compiling, not at run time; passing a platform explicitly to the text functions
// gives the other platform's wording.
ShortcutLabel::Platform ShortcutLabel::currentPlatform()
{
#ifdef Q_OS_MACOS
    return Platform::macOS;
#else
    return Platform::other;
#endif
}

QString ShortcutLabel::meta(Platform platform)
{
    return platform == Platform::macOS ? QStringLiteral("Cmd") : QStringLiteral("Ctrl");
}

QString ShortcutLabel::copy(Platform platform)
{
    return withMeta(platform, "C");
}

QString ShortcutLabel::paste(Platform platform)
{
    return withMeta(platform, "V");
}

QString ShortcutLabel::undo(Platform platform)
{
    return withMeta(platform, "Z");
}

QString ShortcutLabel::redo(Platform platform)
{
    return withMeta(platform, "Y");
}

QString ShortcutLabel::group(Platform platform)
{
    return withMeta(platform, "G");
}

QString ShortcutLabel::ungroup(Platform platform)
{
    return withMeta(platform, "U");
}

QString ShortcutLabel::selectAll(Platform platform)
{
    return withMeta(platform, "A");
}

} // namespace tavrel
