#pragma once

#include "app/shortcut_activators/intents.h"
#include "app/shortcut_activators/shortcut_activators.h"

#include <QObject>

#include <array>
#include <functional>
#include <vector>

class QShortcut;
class QWidget;

namespace tavrel {

// Binds activators to intents and intents to actions on an owner widget, in one shortcut
// context: Qt::WindowShortcut for the document shortcuts, Qt::WidgetWithChildrenShortcut for a
// screen's (active while the focus is inside the owner). An intent without an action declines
// its keys, so they reach an outer area or the focused widget. Two enabled shortcuts with one
// key in one context are ambiguous to Qt and neither fires: map each key once.
class ShortcutArea final : public QObject
{
public:
    ShortcutArea(QWidget *owner, Qt::ShortcutContext context);

    void map(const ShortcutActivator &activator, Intent intent);
    // An empty action removes the intent's action.
    void setAction(Intent intent, std::function<void()> action);
    // Off: none of the area's keys fire.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    QWidget *owner() const { return m_owner; }

private:
    struct Binding
    {
        QShortcut *shortcut;
        std::size_t intent;
    };

    void trigger(std::size_t intent);
    void updateShortcuts();

    QWidget *m_owner;
    Qt::ShortcutContext m_context;
    bool m_enabled = true;
    std::vector<Binding> m_bindings;
    std::array<std::function<void()>, std::variant_size_v<Intent>> m_actions;
};

} // namespace tavrel
