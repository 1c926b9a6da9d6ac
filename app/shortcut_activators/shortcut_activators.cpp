/*
 * Describes keys as triggers, each a key with its modifiers, and offers them in two ways: as
 * sequences for Qt shortcuts, or through accepts() for widgets that read key events. The
 * ShortcutActivators functions each build one activator on the first call and return a reference
 * to it, so callers share it for the rest of the run.
 */
#include "app/shortcut_activators/shortcut_activators.h"

#include <QKeyEvent>

namespace tavrel {

namespace {

// Qt also reports the keypad and group switch flags as modifiers; masking them off lets Delete on
// the keypad, which arrives with KeypadModifier, match a trigger without modifiers.
constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier;

} // namespace

bool noModifiersDown(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & kModifierKeys) == Qt::NoModifier;
}

ShortcutActivator::ShortcutActivator(QList<QKeyCombination> triggers, AutoRepeat autoRepeat)
    : m_triggers(std::move(triggers)), m_autoRepeat(autoRepeat)
{}

QList<QKeySequence> ShortcutActivator::sequences() const
{
    QList<QKeySequence> result;
    // One sequence per trigger, since several keys in a single QKeySequence would mean keys
    // pressed one after another, not alternatives.
    for (const QKeyCombination trigger : m_triggers)
        result.append(QKeySequence(trigger));
    return result;
}

bool ShortcutActivator::accepts(const QKeyEvent &event) const
{
    // Qt also sends ShortcutOverride as a QKeyEvent, ahead of the press itself; taking it here
    // could act twice on one key.
    if (event.type() != QEvent::KeyPress)
        return false;
    if (event.isAutoRepeat() && !autoRepeats())
        return false;
    const Qt::KeyboardModifiers held = event.modifiers() & kModifierKeys;
    for (const QKeyCombination trigger : m_triggers) {
        // Equality, not a bit test: with Control and Shift held, N matches newDocument() but not
        // newObject(), whose trigger has Control alone.
        if (trigger.key() == Qt::Key(event.key()) && trigger.keyboardModifiers() == held)
            return true;
    }
    return false;
}

// Leaves the auto-repeat at its default, so a combo built here fires again while its keys are
// held.
ShortcutActivator platformAwareCombo(Qt::Key key, bool withShift)
{
    const Qt::KeyboardModifiers modifiers =
        withShift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    return ShortcutActivator({QKeyCombination(modifiers, key)});
}

// A QKeyCombination made from a key alone carries no modifiers, so accepts() turns Escape down as
// soon as one of the four is held.
EscapeActivator::EscapeActivator()
    : ShortcutActivator({QKeyCombination(Qt::Key_Escape)}, AutoRepeat::ignored)
{}

DeleteActivator::DeleteActivator()
    : ShortcutActivator({QKeyCombination(Qt::Key_Backspace), QKeyCombination(Qt::Key_Delete)},
                        AutoRepeat::ignored)
{}

DeleteOnlyActivator::DeleteOnlyActivator()
    : ShortcutActivator({QKeyCombination(Qt::Key_Delete)}, AutoRepeat::ignored)
{}

const ShortcutActivator &ShortcutActivators::selectAll()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_A);
    return activator;
}

const ShortcutActivator &ShortcutActivators::copy()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_C);
    return activator;
}

const ShortcutActivator &ShortcutActivators::paste()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_V);
    return activator;
}

const ShortcutActivator &ShortcutActivators::undo()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_Z);
    return activator;
}

const ShortcutActivator &ShortcutActivators::redo()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_Y);
    return activator;
}

const ShortcutActivator &ShortcutActivators::group()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_G);
    return activator;
}

const ShortcutActivator &ShortcutActivators::ungroup()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_U);
    return activator;
}

const ShortcutActivator &ShortcutActivators::duplicate()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_D);
    return activator;
}

const ShortcutActivator &ShortcutActivators::newObject()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_N);
    return activator;
}

const ShortcutActivator &ShortcutActivators::newDocument()
{
    // Shares N with newObject(); only the Shift added by the true argument keeps the two apart.
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_N, true);
    return activator;
}

const ShortcutActivator &ShortcutActivators::openDocument()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_O);
    return activator;
}

const ShortcutActivator &ShortcutActivators::saveDocument()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_S);
    return activator;
}

const ShortcutActivator &ShortcutActivators::saveDocumentAs()
{
    static const ShortcutActivator activator = platformAwareCombo(Qt::Key_S, true);
    return activator;
}

const ShortcutActivator &ShortcutActivators::deleteKeys()
{
    // The static keeps its derived type and is returned through a base reference, so nothing is
    // sliced or copied.
    static const DeleteActivator activator;
    return activator;
}

const ShortcutActivator &ShortcutActivators::deleteOnly()
{
    static const DeleteOnlyActivator activator;
    return activator;
}

const ShortcutActivator &ShortcutActivators::escape()
{
    static const EscapeActivator activator;
    return activator;
}

} // namespace tavrel
