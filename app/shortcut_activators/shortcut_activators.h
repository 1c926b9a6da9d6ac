#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>

class QKeyEvent;

namespace tavrel {

enum class AutoRepeat {
    fires,
    ignored,
};

// Neither Alt, Control, Meta nor Shift is held (the keypad flag is not a modifier).
bool noModifiersDown(Qt::KeyboardModifiers modifiers);

// One or more keys, each with the exact set of modifiers it needs: Control+N does not fire for
// Control+Shift+N, nor the reverse. Keys are explicit sequences, never a
// QKeySequence::StandardKey (on X11 desktops its Delete also binds Control+D and its Redo is
// Control+Shift+Z).
class ShortcutActivator
{
public:
    explicit ShortcutActivator(QList<QKeyCombination> triggers,
                               AutoRepeat autoRepeat = AutoRepeat::fires);

    const QList<QKeyCombination> &triggers() const { return m_triggers; }
    QList<QKeySequence> sequences() const;
    bool autoRepeats() const { return m_autoRepeat == AutoRepeat::fires; }

    // For widgets that read their keys themselves: a key press (never a release) of one of the
    // keys with exactly its modifiers, and not an auto-repeat when the activator ignores those.
    bool accepts(const QKeyEvent &event) const;

private:
    QList<QKeyCombination> m_triggers;
    AutoRepeat m_autoRepeat;
};

// A single key with Control (Command on macOS, where Qt maps Control onto it), plus Shift when
// withShift is set.
ShortcutActivator platformAwareCombo(Qt::Key key, bool withShift = false);

// Escape, without any modifier, no auto-repeat.
class EscapeActivator final : public ShortcutActivator
{
public:
    EscapeActivator();
};

// Backspace or Delete, without any modifier, no auto-repeat: Shift+Delete does not delete.
class DeleteActivator final : public ShortcutActivator
{
public:
    DeleteActivator();
};

// Delete alone, without any modifier, no auto-repeat (Backspace stays with the text fields).
class DeleteOnlyActivator final : public ShortcutActivator
{
public:
    DeleteOnlyActivator();
};

// Every key of the application, each made once on first use.
class ShortcutActivators final
{
public:
    static const ShortcutActivator &selectAll();
    static const ShortcutActivator &copy();
    static const ShortcutActivator &paste();
    static const ShortcutActivator &undo();
    // Control+Y, not Control+Shift+Z.
    static const ShortcutActivator &redo();
    static const ShortcutActivator &group();
    static const ShortcutActivator &ungroup();
    static const ShortcutActivator &duplicate();
    static const ShortcutActivator &newObject();
    static const ShortcutActivator &newDocument();
    static const ShortcutActivator &openDocument();
    static const ShortcutActivator &saveDocument();
    static const ShortcutActivator &saveDocumentAs();
    // Backspace or Delete ("delete" is taken by the language).
    static const ShortcutActivator &deleteKeys();
    static const ShortcutActivator &deleteOnly();
    static const ShortcutActivator &escape();

    ShortcutActivators() = delete;
};

} // namespace tavrel
