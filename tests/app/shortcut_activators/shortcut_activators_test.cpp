/*
 * Checks which key events each shortcut activator accepts, from a table of single events and
 * expected answers. The events are built by hand and handed straight to accepts, so no widget,
 * focus or event loop has a part in the result. Each row varies one thing, such as an extra
 * modifier, a repeat or a release, against a combination that is accepted elsewhere in the table.
 */
#include "app/shortcut_activators/shortcut_activators.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// Exact modifiers keep neighbouring shortcuts apart. Control+N and Control+Shift+N share a key, so
// each activator must refuse the other's combination or one press could fire both.
TEST(ShortcutActivators, AcceptOnlyAKeyPressWithExactlyTheirModifiers)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case
    {
        const char *name;
        const ShortcutActivator &activator;
        // A release carries the same key and modifiers as its press; accepting it too would fire a
        // shortcut twice for one keystroke.
        QEvent::Type type;
        int key;
        // The keypad flag is the exception to the exact match: Delete with KeypadModifier is
        // accepted, while Shift, Alt or Meta with a delete key is refused.
        Qt::KeyboardModifiers modifiers;
        // Repeats are judged by each activator: save accepts them while Control+S is held, but
        // delete and escape take just the first press.
        bool autoRepeat;
        bool accepted;
    };
    // Near misses stand beside the hits: redo takes Control+Y and refuses Control+Shift+Z, and
    // deleteOnly refuses the Backspace that deleteKeys accepts. A new activator needs both kinds
    // of row, as a hit alone would also pass with one that accepts too much.
    const Case cases[] = {
        {"new object", ShortcutActivators::newObject(), QEvent::KeyPress, Qt::Key_N, ctrl, false,
         true},
        {"new object, not with shift", ShortcutActivators::newObject(), QEvent::KeyPress, Qt::Key_N,
         ctrlShift, false, false},
        {"new document", ShortcutActivators::newDocument(), QEvent::KeyPress, Qt::Key_N, ctrlShift,
         false, true},
        {"new document, not without shift", ShortcutActivators::newDocument(), QEvent::KeyPress,
         Qt::Key_N, ctrl, false, false},
        {"save, not with alt", ShortcutActivators::saveDocument(), QEvent::KeyPress, Qt::Key_S,
         ctrl | Qt::AltModifier, false, false},
        {"save repeats", ShortcutActivators::saveDocument(), QEvent::KeyPress, Qt::Key_S, ctrl,
         true, true},
        {"redo is Y", ShortcutActivators::redo(), QEvent::KeyPress, Qt::Key_Y, ctrl, false, true},
        {"redo is not shift Z", ShortcutActivators::redo(), QEvent::KeyPress, Qt::Key_Z, ctrlShift,
         false, false},
        {"delete",
         ShortcutActivators::deleteKeys(),
         QEvent::KeyPress,
         Qt::Key_Delete,
         {},
         false,
         true},
        {"backspace",
         ShortcutActivators::deleteKeys(),
         QEvent::KeyPress,
         Qt::Key_Backspace,
         {},
         false,
         true},
        {"shift delete", ShortcutActivators::deleteKeys(), QEvent::KeyPress, Qt::Key_Delete,
         Qt::ShiftModifier, false, false},
        {"alt delete", ShortcutActivators::deleteKeys(), QEvent::KeyPress, Qt::Key_Delete,
         Qt::AltModifier, false, false},
        {"meta backspace", ShortcutActivators::deleteKeys(), QEvent::KeyPress, Qt::Key_Backspace,
         Qt::MetaModifier, false, false},
        {"keypad delete", ShortcutActivators::deleteKeys(), QEvent::KeyPress, Qt::Key_Delete,
         Qt::KeypadModifier, false, true},
        {"delete released",
         ShortcutActivators::deleteKeys(),
         QEvent::KeyRelease,
         Qt::Key_Delete,
         {},
         false,
         false},
        {"delete repeated",
         ShortcutActivators::deleteKeys(),
         QEvent::KeyPress,
         Qt::Key_Delete,
         {},
         true,
         false},
        {"delete only takes no backspace",
         ShortcutActivators::deleteOnly(),
         QEvent::KeyPress,
         Qt::Key_Backspace,
         {},
         false,
         false},
        {"delete only",
         ShortcutActivators::deleteOnly(),
         QEvent::KeyPress,
         Qt::Key_Delete,
         {},
         false,
         true},
        {"escape", ShortcutActivators::escape(), QEvent::KeyPress, Qt::Key_Escape, {}, false, true},
        {"shift escape", ShortcutActivators::escape(), QEvent::KeyPress, Qt::Key_Escape,
         Qt::ShiftModifier, false, false},
        {"escape repeated",
         ShortcutActivators::escape(),
         QEvent::KeyPress,
         Qt::Key_Escape,
         {},
         true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The text stays empty, so an activator has to decide by key code and not by the typed
        // character.
        const QKeyEvent event(c.type, c.key, c.modifiers, QString(), c.autoRepeat);
        EXPECT_EQ(c.activator.accepts(event), c.accepted);
    }
}

} // namespace
} // namespace tavrel
