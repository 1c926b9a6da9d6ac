// The keys while a text element is open for typing: they edit the text, never the slide, and
// only Escape finishes it. Run offscreen and under Xvfb, where the desktop's key bindings apply.
#include "open_text_fixture.h"

#include "support/widget_lookup.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace tavrel::testing {
namespace {

// SetUp here adds window activation to the base fixture. The tests need it because keys go to
// whichever widget holds the focus, and openText() waits for that focus too.
class OpenTextKeysTest : public OpenTextTest
{
protected:
    void SetUp() override
    {
        // An ASSERT in the base SetUp returns only from that function, so its failure is asked for
        // here before the window is touched.
        OpenTextTest::SetUp();
        if (HasFatalFailure())
            return;
        // Under Xvfb the keys reach only an active window.
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
};

TEST_F(OpenTextKeysTest, EnterAndShiftEnterBreakTheLineAndLeaveTheTextOpen)
{
    openEditor();
    addSlide();
    struct Row
    {
        const char *id;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Row rows[] = {
        {"return", Qt::Key_Return, Qt::NoModifier},
        {"shiftReturn", Qt::Key_Return, Qt::ShiftModifier},
        {"keypadEnter", Qt::Key_Enter, Qt::KeypadModifier},
    };
    // The boxes are 250 high and start at 50, 350 and 650. None overlaps another, so the double
    // click on a middle, for the first at y 175, meets its own element.
    double y = 50;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        const LayoutElementModel words = textElement(row.id, QRectF(300, y, 600, 250), "Hello");
        y += 300;
        addElementToSlide(words);
        OpenTextField *field = openText(words);
        ASSERT_TRUE(field);

        // The break goes in where opening left the caret. "Hello\nworld" at the end therefore also
        // shows that the caret started behind the old text.
        press(row.key, row.modifiers);
        QTest::keyClicks(field, "world");

        EXPECT_EQ(editorState().openElementId, words.uid);
        EXPECT_EQ(QApplication::focusWidget(), field);
        // Typing stays in the field and the store keeps the old text until Escape closes the
        // element.
        EXPECT_EQ(storedText(row.id), "Hello");
        press(Qt::Key_Escape);
        EXPECT_TRUE(editorState().openElementId.isEmpty());
        // Stored with the line break the slide and the show file know.
        EXPECT_EQ(storedText(row.id), "Hello\nworld");
        // openText() accepts any focused OpenTextField, so the old field must have lost the focus
        // before the next row opens its own.
        ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
    }
}

TEST_F(OpenTextKeysTest, TheCanvasShortcutsEditTheTextInsteadOfTheSlide)
{
    openEditor();
    addSlide();
    addElementToSlide(textElement("other", QRectF(1200, 600, 400, 200), "Other"));
    const LayoutElementModel words = textElement("words", QRectF(300, 300, 600, 200), "Hello");
    addElementToSlide(words);
    OpenTextField *field = openText(words);
    ASSERT_TRUE(field);
    // Taken once the text is open, so the changes from adding and opening are already in them and
    // a later difference comes from a key.
    const SlidesStatePtr slides = state().slidesState;
    const ElementRefSet selection = editorState().selectedElementIds;
    const auto copied = state().copyBuffer;

    struct Step
    {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // A null string leaves the text unchecked for that step; an empty one would be compared.
        QString text;
    };
    // The steps build on each other. End drops the selection, so paste appends and gives
    // "HelloHello"; over the selection it would give "Hello" again. Backspace then takes the last
    // "o", and Delete after Home takes the "H".
    const Step steps[] = {
        {"select all", Qt::Key_A, Qt::ControlModifier, QStringLiteral("Hello")},
        {"copy", Qt::Key_C, Qt::ControlModifier, QStringLiteral("Hello")},
        {"end", Qt::Key_End, Qt::NoModifier, QStringLiteral("Hello")},
        {"paste", Qt::Key_V, Qt::ControlModifier, QStringLiteral("HelloHello")},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("HelloHell")},
        {"home", Qt::Key_Home, Qt::NoModifier, QStringLiteral("HelloHell")},
        {"delete", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("elloHell")},
        {"group", Qt::Key_G, Qt::ControlModifier, QStringLiteral("elloHell")},
        {"ungroup", Qt::Key_U, Qt::ControlModifier, QStringLiteral("elloHell")},
        {"undo", Qt::Key_Z, Qt::ControlModifier, QString()},
        {"redo", Qt::Key_Y, Qt::ControlModifier, QString()},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        press(step.key, step.modifiers);
        // Lets queued work run first, so a late change to the slide is caught under the key that
        // caused it.
        drainEvents();
        if (!step.text.isNull()) {
            EXPECT_EQ(field->text(), step.text);
        }
        EXPECT_EQ(state().slidesState, slides);
        EXPECT_EQ(editorState().selectedElementIds, selection);
        EXPECT_EQ(state().copyBuffer, copied);
        EXPECT_EQ(editorState().openElementId, words.uid);
        // Fatal, because without the focus the remaining keys would no longer test the field.
        ASSERT_EQ(QApplication::focusWidget(), field);
    }
    // Copy filled the system clipboard, while the copy buffer in the store stayed as it was.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello"));

    // Undo and redo leave the final text open, so it is read from the field before Escape ends the
    // editing.
    const std::string typed = field->text().toStdString();
    press(Qt::Key_Escape);
    EXPECT_EQ(storedText("words"), typed);
    EXPECT_EQ(storedText("other"), "Other");
    EXPECT_TRUE(editorState().openElementId.isEmpty());
}

TEST_F(OpenTextKeysTest, AfterEscapeTheCanvasShortcutsActAgainEvenWhenNothingWasTyped)
{
    openEditor();
    addSlide();
    addElementToSlide(textElement("other", QRectF(1200, 600, 400, 200), "Other"));
    const LayoutElementModel words = textElement("words", QRectF(300, 300, 600, 200), "Hello");
    addElementToSlide(words);
    ASSERT_TRUE(openText(words));

    press(Qt::Key_Escape);
    ASSERT_TRUE(editorState().openElementId.isEmpty());
    drainEvents();

    // The selected text goes, the other stays.
    viewModel().onSelectionChanged(ElementRefSet{words.uid});
    // The same key removed one character while the text was open; now it removes the whole
    // element.
    press(Qt::Key_Delete);
    EXPECT_FALSE(selectedSlide()->elements.contains(words.uid));
    EXPECT_TRUE(selectedSlide()->elements.contains(ElementRef::fromSingle("other")));
}

} // namespace
} // namespace tavrel::testing
