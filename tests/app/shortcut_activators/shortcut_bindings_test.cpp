/*
 * Drives real key events through a window whose content carries document shortcuts and two screens
 * with shortcut areas of their own, and records which bindings fire. Every callback appends a name
 * to one shared list, so a test clicks a widget to focus it, clears the list, presses a key and
 * compares. The window must be active first, since keys go to the focused widget. The tests cover
 * which binding wins where, held keys, missing actions, disabled areas and callbacks that throw.
 */
#include "app/shortcut_activators/global_shortcuts.h"
#include "app/shortcut_activators/shortcut_area.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using Fired = std::vector<std::string>;

// The home view's content: a text field, and two screens that own their shortcuts as the show
// setup and the slide editor do; a field of the window outside the content, as a dialog's is.
class ShortcutBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *column = new QVBoxLayout(&window);
        auto *content = new QWidget;
        auto *inner = new QVBoxLayout(content);
        field = new QLineEdit(content);
        inner->addWidget(field);
        setup = addScreen(inner, "setup");
        editor = addScreen(inner, "editor");
        // The shortcut layer wraps the content with the field and both screens in it. The outside
        // field is added to the window beside the layer, so its keys don't pass through the layer.
        global = new GlobalShortcuts(content, documentCallbacks(), &window);
        column->addWidget(global);
        outside = new QLineEdit(&window);
        column->addWidget(outside);

        // The areas sit on the screens themselves and act while the screen or one of its children
        // has the focus; that keeps the same key free for another meaning on the other screen.
        setupArea = new ShortcutArea(setup, Qt::WidgetWithChildrenShortcut);
        bind(*setupArea, ShortcutActivators::newObject(), NewObjectIntent{}, "setup.newObject");
        bind(*setupArea, ShortcutActivators::duplicate(), DuplicateIntent{}, "setup.duplicate");
        // The setup binds Delete alone, while the editor's deleteKeys below also takes Backspace.
        bind(*setupArea, ShortcutActivators::deleteOnly(), DeleteIntent{}, "setup.delete");

        editorArea = new ShortcutArea(editor, Qt::WidgetWithChildrenShortcut);
        bind(*editorArea, ShortcutActivators::deleteKeys(), DeleteIntent{}, "editor.delete");
        bind(*editorArea, ShortcutActivators::undo(), UndoIntent{}, "editor.undo");
        bind(*editorArea, ShortcutActivators::redo(), RedoIntent{}, "editor.redo");
        bind(*editorArea, ShortcutActivators::escape(), EscapeIntent{}, "editor.escape");
        bind(*editorArea, ShortcutActivators::selectAll(), SelectAllIntent{}, "editor.selectAll");

        window.resize(400, 300);
        window.show();
        window.activateWindow();
        // Without an active window there is no focus widget, and press would have nothing to send
        // its key to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    DocumentShortcutCallbacks documentCallbacks()
    {
        return {
            .onSave = [this] { fired.push_back("save"); },
            .onSaveAs = [this] { fired.push_back("saveAs"); },
            .onOpen = [this] { fired.push_back("open"); },
            .onNew = [this] { fired.push_back("new"); },
        };
    }

    static QWidget *addScreen(QVBoxLayout *layout, const char *name)
    {
        auto *screen = new QWidget;
        screen->setObjectName(QString::fromLatin1(name));
        // A plain QWidget takes no focus by default; the tests rely on a click to give it.
        screen->setFocusPolicy(Qt::ClickFocus);
        // A widget without content could shrink to nothing in the layout, leaving no area to
        // click.
        screen->setFixedSize(200, 40);
        layout->addWidget(screen);
        return screen;
    }

    // Mapping turns a key into an intent and the action says what the intent does. The two are
    // separate, so a test can later remove an action and leave the key mapped.
    void bind(ShortcutArea &area, const ShortcutActivator &activator, Intent intent,
              std::string name)
    {
        area.map(activator, intent);
        // The name is copied into the action, as the parameter is gone when the key is pressed.
        area.setAction(intent, [this, name] { fired.push_back(name); });
    }

    static void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The key goes to whatever has the focus now, so a click on the wanted widget has to come
        // first.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // Straight from the window system, as a held key's repeats and releases arrive.
    void send(QEvent::Type type, Qt::Key key, bool autoRepeat)
    {
        // QTest's key helpers can't mark a press as a repeat, hence this call. It addresses the
        // window, which passes the key to its focused widget.
        qt_handleKeyEvent(window.windowHandle(), type, key, Qt::NoModifier, QString(), autoRepeat);
    }

    QWidget window;
    QLineEdit *field = nullptr;
    QLineEdit *outside = nullptr;
    QWidget *setup = nullptr;
    QWidget *editor = nullptr;
    GlobalShortcuts *global = nullptr;
    ShortcutArea *setupArea = nullptr;
    ShortcutArea *editorArea = nullptr;
    Fired fired;
};

TEST_F(ShortcutBindingsTest, EachKeyFiresExactlyItsBindingWhereItActs)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case
    {
        const char *where;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The whole list is compared, so a binding that fires twice, or a second one that fires
        // for the same key, fails the row as well. An empty list means that nothing may fire.
        Fired expected;
    };
    // The same key changes meaning with the focus. Control+N fires nothing in the field and
    // setup.newObject on the setup screen, while Control+Shift+N reaches the document's new from
    // both.
    const Case cases[] = {
        // The document shortcuts from a focused text field.
        {"field", Qt::Key_S, ctrl, {"save"}},
        {"field", Qt::Key_S, ctrlShift, {"saveAs"}},
        {"field", Qt::Key_O, ctrl, {"open"}},
        {"field", Qt::Key_N, ctrlShift, {"new"}},
        {"field", Qt::Key_N, ctrl, {}},
        {"field", Qt::Key_O, ctrlShift, {}},
        // A field outside the content (a dialog's) takes no document shortcut.
        {"outside", Qt::Key_S, ctrl, {}},
        // The setup screen.
        {"setup", Qt::Key_N, ctrl, {"setup.newObject"}},
        {"setup", Qt::Key_N, ctrlShift, {"new"}},
        {"setup", Qt::Key_D, ctrl, {"setup.duplicate"}},
        {"setup", Qt::Key_Delete, {}, {"setup.delete"}},
        {"setup", Qt::Key_Backspace, {}, {}},
        {"setup", Qt::Key_Delete, Qt::ShiftModifier, {}},
        {"setup", Qt::Key_Delete, Qt::AltModifier, {}},
        {"setup", Qt::Key_S, ctrl, {"save"}},
        // The editor.
        {"editor", Qt::Key_Delete, {}, {"editor.delete"}},
        {"editor", Qt::Key_Backspace, {}, {"editor.delete"}},
        {"editor", Qt::Key_Backspace, Qt::ShiftModifier, {}},
        {"editor", Qt::Key_Delete, Qt::AltModifier, {}},
        {"editor", Qt::Key_D, ctrl, {}},
        {"editor", Qt::Key_Z, ctrl, {"editor.undo"}},
        {"editor", Qt::Key_Y, ctrl, {"editor.redo"}},
        {"editor", Qt::Key_Z, ctrlShift, {}},
        {"editor", Qt::Key_Escape, {}, {"editor.escape"}},
        {"editor", Qt::Key_Escape, Qt::ShiftModifier, {}},
        {"editor", Qt::Key_A, ctrl, {"editor.selectAll"}},
        {"editor", Qt::Key_O, ctrl, {"open"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " +
                     QKeySequence(c.modifiers | c.key).toString().toStdString());
        // A place other than field, outside or setup selects the editor.
        QWidget *target = std::string(c.where) == "field"     ? field
                          : std::string(c.where) == "outside" ? outside
                          : std::string(c.where) == "setup"   ? setup
                                                              : editor;
        click(target);
        // If the click had not moved the focus, the row would test the widget of the row before.
        ASSERT_EQ(QApplication::focusWidget(), target);
        // Cleared after the click, so that only the key press counts.
        fired.clear();
        press(c.key, c.modifiers);
        EXPECT_EQ(fired, c.expected);
    }
}

TEST_F(ShortcutBindingsTest, HeldDeleteAndEscapeFireOnceAndReleasesNever)
{
    // The editor has actions for all three keys, so the single firing expected for each comes from
    // its first press.
    click(editor);
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        fired.clear();
        send(QEvent::KeyPress, key, false);
        // Two repeats stand for a key held down; a binding that accepted them would bring the
        // count to three.
        send(QEvent::KeyPress, key, true);
        send(QEvent::KeyPress, key, true);
        send(QEvent::KeyRelease, key, false);
        send(QEvent::KeyRelease, key, false);
        EXPECT_EQ(fired.size(), 1u);
    }
}

TEST_F(ShortcutBindingsTest, IntentWithoutActionLeavesTheKeyToTheFocusedWidget)
{
    // The editor's text field owns its keys: with the delete action gone, Backspace edits.
    auto *text = new QLineEdit(editor);
    text->setText(QStringLiteral("abc"));
    text->show();
    // An empty function takes the action away, but the key stays mapped to the intent. The area
    // must then let the key through instead of swallowing it.
    editorArea->setAction(DeleteIntent{}, {});
    editorArea->setAction(SelectAllIntent{}, {});
    click(text);
    // The cursor goes to the end first, so Backspace removes the c and leaves ab.
    press(Qt::Key_End);
    press(Qt::Key_Backspace);
    EXPECT_EQ(text->text(), QStringLiteral("ab"));
    EXPECT_TRUE(fired.empty());

    // An area that is off fires nothing, the document shortcuts still do.
    click(editor);
    // Escape still has its action from SetUp, so only the switched-off area can keep it silent.
    // Control+S belongs to the layer around the content and is not affected.
    editorArea->setEnabled(false);
    press(Qt::Key_Escape);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fired, Fired{"save"});
}

TEST_F(ShortcutBindingsTest, ErrorOfAShortcutIsLoggedAndGoesNoFurther)
{
    // The handler is a plain function pointer, so its lambda can't capture; a static list is
    // reachable without that. It outlives the test and is therefore cleared on entry.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages.append(text); });
    // Starting from the usual callbacks keeps onOpen recording, which the second key press depends
    // on.
    DocumentShortcutCallbacks callbacks = documentCallbacks();
    callbacks.onSave = [] { throw std::runtime_error("disk gone"); };
    global->setCallbacks(std::move(callbacks));
    click(field);
    press(Qt::Key_S, Qt::ControlModifier);
    // A second shortcut after the throwing one shows that the error did not stop later keys.
    press(Qt::Key_O, Qt::ControlModifier);
    // The previous handler goes back before the checks, so their own output is not collected.
    qInstallMessageHandler(previous);
    // Other messages may arrive in between; only those with the error's text count, and there must
    // be exactly one.
    EXPECT_EQ(messages.filter(QStringLiteral("disk gone")).size(), 1);
    EXPECT_EQ(fired, Fired{"open"});
}

TEST_F(ShortcutBindingsTest, TheShortcutLayerNeverTakesTheFocus)
{
    EXPECT_EQ(global->focusPolicy(), Qt::NoFocus);
    // A layer that took the focus on a click would draw it away from the screen or field whose
    // keys are bound.
    click(global);
    EXPECT_NE(QApplication::focusWidget(), global);
}

} // namespace
} // namespace tavrel
