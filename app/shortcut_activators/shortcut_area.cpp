#include "app/shortcut_activators/shortcut_area.h"

#include "app/shortcut_activators/shortcut_owner.h"

#include "core/logging/log_fallback.h"

#include <QShortcut>
#include <QWidget>

#include <exception>
#include <string>

namespace tavrel {

namespace {

// An exception must not cross the Qt event loop.
void runGuarded(const std::function<void()> &action)
{
    try {
        action();
    } catch (...) {
        logSevere("Unhandled error in a keyboard shortcut", std::current_exception());
    }
}

} // namespace

ShortcutArea::ShortcutArea(QWidget *owner, Qt::ShortcutContext context)
    : QObject(owner), m_owner(owner), m_context(context)
{
    // A screen's keys act while the focus is inside their owner: that is where it goes back.
    if (context == Qt::WidgetWithChildrenShortcut)
        registerScreenShortcutOwner(owner);
}

void ShortcutArea::map(const ShortcutActivator &activator, Intent intent)
{
    const std::size_t index = intent.index();
    for (const QKeySequence &keys : activator.sequences()) {
        auto *shortcut = new QShortcut(keys, m_owner);
        shortcut->setContext(m_context);
        shortcut->setAutoRepeat(activator.autoRepeats());
        QObject::connect(shortcut, &QShortcut::activated, this, [this, index] { trigger(index); });
        m_bindings.push_back({shortcut, index});
    }
    updateShortcuts();
}

void ShortcutArea::setAction(Intent intent, std::function<void()> action)
{
    m_actions[intent.index()] = std::move(action);
    updateShortcuts();
}

void ShortcutArea::setEnabled(bool enabled)
{
    m_enabled = enabled;
    updateShortcuts();
}

void ShortcutArea::updateShortcuts()
{
    for (const Binding &binding : m_bindings)
        binding.shortcut->setEnabled(m_enabled && bool(m_actions[binding.intent]));
}

void ShortcutArea::trigger(std::size_t intent)
{
    // A copy: the action may replace itself.
    const std::function<void()> action = m_actions[intent];
    if (action)
        runGuarded(action);
}

} // namespace tavrel
