/*
 * Checks when a PropertyField reports its text, what it shows afterwards and how it is laid out.
 * The tests click and type in a shown window; the callbacks append to a list for each field, so
 * both the text and the number of reports can be compared. Leaving the field or pressing Return
 * reports, Escape restores, and setValue brings in the value the owner holds. The order of these
 * calls matters in most tests, since the field treats a value set while the user types differently
 * from the text typed over it.
 */
#include "app/controls/focus_return.h"
#include "app/controls/property_field.h"

#include "controls_test_support.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace tavrel {
namespace {

// Two fields and a button, so that the focus can leave a field for another field or for something
// that takes no text.
class PropertyFieldTest : public testing::ShownWindow
{
protected:
    void SetUp() override
    {
        // The layout must be on the window before addField runs, which reaches it through
        // window.layout().
        auto *column = new QVBoxLayout(&window);
        width = addField(widthCommits);
        height = addField(heightCommits);
        button = new QPushButton(QStringLiteral("Apply"), &window);
        column->addWidget(button);
        column->addStretch();
        // Shows the window once its children exist, so they become visible with it and have their
        // places before the first click.
        ShownWindow::SetUp();
    }

    // The callback appends through a reference to the list passed in, so give each field its own
    // list to tell their reports apart.
    PropertyField *addField(QStringList &commits)
    {
        auto *field = new PropertyField(&window);
        field->setOnChanged([&commits](const QString &text) { commits.append(text); });
        window.layout()->addWidget(field);
        return field;
    }

    PropertyField *width = nullptr;
    PropertyField *height = nullptr;
    QPushButton *button = nullptr;
    QStringList widthCommits;
    QStringList heightCommits;
};

TEST_F(PropertyFieldTest, CommitsTheTypedTextOnceWhenTheFocusLeaves)
{
    width->setValue(QStringLiteral("100"));
    click(width->input());
    ASSERT_EQ(focused(), width->input());
    // The click leaves the cursor near where it hit. End makes the typed 5 land behind 100, giving
    // "1005".
    press(Qt::Key_End);
    type(QStringLiteral("5"));
    EXPECT_TRUE(widthCommits.isEmpty()) << "typing reports nothing";

    click(height->input());
    EXPECT_EQ(widthCommits, QStringList{QStringLiteral("1005")});
    EXPECT_TRUE(heightCommits.isEmpty()) << "gaining the focus reports nothing";
}

TEST_F(PropertyFieldTest, ReturnCommitsOnceAndEscapeRestoresWithoutCommitting)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        // The rounds share one field, so both the list and the value are put back before the next
        // key is tried.
        widthCommits.clear();
        width->setValue(QStringLiteral("100"));
        click(width->input());
        ASSERT_EQ(focused(), width->input());
        press(Qt::Key_End);
        type(QStringLiteral("5"));
        press(key);
        EXPECT_NE(focused(), width->input()) << "the key gives the focus back";
        if (key == Qt::Key_Escape) {
            EXPECT_TRUE(widthCommits.isEmpty());
            EXPECT_EQ(width->input()->text(), QStringLiteral("100"));
        } else {
            EXPECT_EQ(widthCommits, QStringList{QStringLiteral("1005")});
        }
        click(height->input());
        // One report for Return and Enter, none for Escape. Leaving the field would report too if
        // the key had not already finished the edit.
        EXPECT_LE(widthCommits.size(), 1) << "leaving afterwards reports nothing more";
    }
}

TEST_F(PropertyFieldTest, EveryPassThroughReportsTheUnchangedText)
{
    width->setValue(QStringLiteral("100"));
    click(width->input());
    click(button);
    EXPECT_EQ(widthCommits, QStringList{QStringLiteral("100")});
    // A second visit reports the same text again: the field does not compare it with the value it
    // was given, so whoever receives it must cope with repeats.
    click(width->input());
    click(height->input());
    EXPECT_EQ(widthCommits, (QStringList{QStringLiteral("100"), QStringLiteral("100")}));
}

TEST_F(PropertyFieldTest, MixedValuePlaceholderIsNeverCommitted)
{
    // No value stands for a selection whose elements differ. The field is then empty, and that
    // emptiness must not be reported as if the user had cleared it.
    width->setValue(std::nullopt);
    width->setInputFilters({digitsOnlyFilter()});
    EXPECT_EQ(width->text(), QString());

    click(width->input());
    click(height->input());
    EXPECT_TRUE(widthCommits.isEmpty()) << "a pass-through";

    // A refused key changes nothing, so there is still nothing of the user's to report.
    click(width->input());
    type(QStringLiteral("x"));
    click(height->input());
    EXPECT_TRUE(widthCommits.isEmpty());

    click(width->input());
    type(QStringLiteral("24"));
    click(height->input());
    EXPECT_EQ(widthCommits, QStringList{QStringLiteral("24")});

    // The store refused it and the value is still mixed: passing through again reports nothing.
    click(width->input());
    click(height->input());
    // The callback set no value, so the field still holds none. The 24 typed earlier must not
    // count as an edit of this visit.
    EXPECT_EQ(widthCommits.size(), 1);
}

TEST_F(PropertyFieldTest, TextIsReplacedOnlyWhenTheValueChanges)
{
    width->setValue(QStringLiteral("100"));
    width->setValue(QStringLiteral("120"));
    EXPECT_EQ(width->text(), QStringLiteral("120")) << "a change while unfocused shows";

    click(width->input());
    press(Qt::Key_End);
    type(QStringLiteral("7"));
    // Every state change applies the same value again while the user types.
    width->setValue(QStringLiteral("120"));
    // The new value is compared with the last one set, not with the text on show: 120 equals 120,
    // so the typed 7 stays.
    EXPECT_EQ(width->text(), QStringLiteral("1207"));
    click(height->input());
    EXPECT_EQ(widthCommits, QStringList{QStringLiteral("1207")});

    // The store took 1207; applying it replaces the text with the same text.
    width->setValue(QStringLiteral("1207"));
    EXPECT_EQ(width->text(), QStringLiteral("1207"));
    width->setValue(std::nullopt);
    EXPECT_EQ(width->text(), QString()) << "none shows an empty field";
}

TEST_F(PropertyFieldTest, AfterACommitTheFieldShowsTheValueTheStoreKept)
{
    // A store that snaps to a grid of 5, as positions do: 12 stays at 10, 13 lands on 15.
    width->setOnChanged([&](const QString &text) {
        widthCommits.append(text);
        // Sets the value from inside the report, as a store does when it answers at once. 12 / 5
        // is 2.4, which rounds to 2 and gives 10; 13 / 5 is 2.6, which rounds to 3 and gives 15.
        // With 12 the value does not change at all, and the field must drop the typed text even
        // so.
        width->setValue(QString::number(std::lround(text.toDouble() / 5.0) * 5));
    });
    width->setValue(QStringLiteral("10"));
    for (const auto &[typed, kept] : {std::pair{"12", "10"}, std::pair{"13", "15"}}) {
        SCOPED_TRACE(typed);
        click(width->input());
        press(Qt::Key_End);
        // Two presses clear the field, because it shows a two-digit "10" at the start of both
        // rounds.
        press(Qt::Key_Backspace);
        press(Qt::Key_Backspace);
        type(QString::fromLatin1(typed));
        click(height->input());
        EXPECT_EQ(widthCommits.last(), QString::fromLatin1(typed));
        EXPECT_EQ(width->text(), QString::fromLatin1(kept));
    }
}

TEST_F(PropertyFieldTest, InputFiltersShapeEveryEdit)
{
    struct Case
    {
        const char *name;
        InputFilters filters;
        const char *value;
        const char *typed;
        const char *shown;
    };
    // Keys are judged one by one: in "1.5.2" the second point is refused and the 2 after it still
    // arrives, giving "1.52". The row with "2.0" shows that filters act on edits and leave a value
    // set by the program alone.
    const Case cases[] = {
        {"digits only", {digitsOnlyFilter()}, "", "1a2.3-4", "1234"},
        {"digits only leaves a set value alone", {digitsOnlyFilter()}, "2.0", "", "2.0"},
        {"one decimal point", {oneDecimalPointFilter()}, "", "1.5.2", "1.52"},
        {"one decimal point, no sign", {oneDecimalPointFilter()}, "", "-3.25", "3.25"},
        {"no filter", {}, "", "-1.5e", "-1.5e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Going through no value first makes the next setValue a change even when two rows have
        // the same value, so text typed in the row before is replaced.
        width->setValue(std::nullopt);
        width->setValue(QString::fromLatin1(c.value));
        width->setInputFilters(c.filters);
        click(width->input());
        press(Qt::Key_End);
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(width->text(), QString::fromLatin1(c.shown));
        // Leaves the field, so that the next row sets its value while it is not being edited.
        click(height->input());
    }
}

TEST_F(PropertyFieldTest, RefusedSecondPointKeepsTheCursorWhereItWas)
{
    width->setValue(QStringLiteral("1.5"));
    width->setInputFilters({oneDecimalPointFilter()});
    click(width->input());
    // Home and Right put the cursor behind the 1. If the refused point moved it to the end, the 2
    // would give "1.52" instead of "12.5".
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    type(QStringLiteral("."));
    EXPECT_EQ(width->text(), QStringLiteral("1.5"));
    type(QStringLiteral("2"));
    EXPECT_EQ(width->text(), QStringLiteral("12.5"));
}

TEST_F(PropertyFieldTest, FocusReturnsToTheOwnerUnlessAnotherFieldTookIt)
{
    auto *owner = new QWidget(&window);
    owner->setObjectName(QStringLiteral("owner"));
    owner->setFocusPolicy(Qt::ClickFocus);
    owner->setFixedSize(50, 20);
    window.layout()->addWidget(owner);
    // The window is already visible, and a child added after that stays hidden until it is shown.
    owner->show();
    // Takes the place of the fixture's callback, so the report has to be recorded here again.
    width->setOnChanged([&](const QString &text) {
        widthCommits.append(text);
        returnFocusAfterCommit(owner);
    });
    width->setValue(QStringLiteral("10"));

    // Width to Height: Height keeps the focus.
    click(width->input());
    click(height->input());
    ASSERT_EQ(widthCommits.size(), 1);
    // The focus would be handed back in a later turn of the event loop. Running two turns gives it
    // the chance to happen, so that the check below can tell it did not.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(focused(), height->input());

    // Width to a button: the shortcuts' owner gets the focus back, one turn later.
    click(width->input());
    click(button);
    ASSERT_EQ(widthCommits.size(), 2);
    EXPECT_EQ(focused(), button) << "not while the click is being handled";
    QTRY_COMPARE_WITH_TIMEOUT(focused(), owner, 1000);
}

TEST_F(PropertyFieldTest, ErrorOfTheCallbackStaysInsideTheField)
{
    // Static because a Qt message handler is a plain function pointer, which a lambda that
    // captures cannot become. It outlives the test, hence the clear().
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages.append(text); });
    // The report runs inside Qt's event handling, which an exception must not pass through. The
    // field has to catch it and log its text.
    width->setOnChanged([](const QString &) { throw std::runtime_error("no such element"); });
    width->setValue(QStringLiteral("1"));
    click(width->input());
    click(height->input());
    // Restored before the checks, so that later messages go where they did before.
    qInstallMessageHandler(previous);
    EXPECT_EQ(focused(), height->input());
    // Filters by text because the handler also records whatever else was logged meanwhile.
    EXPECT_EQ(messages.filter(QStringLiteral("no such element")).size(), 1);
}

TEST_F(PropertyFieldTest, FieldDeletedWhileFocusedReportsNothing)
{
    width->setValue(QStringLiteral("3"));
    click(width->input());
    type(QStringLiteral("4"));
    // The field is focused and holds an unreported edit, the case in which losing the focus could
    // still run the callback. Deleting it also takes it out of the window, which will not delete
    // it again.
    delete width;
    width = nullptr;
    EXPECT_TRUE(widthCommits.isEmpty());
    click(height->input());
    EXPECT_TRUE(widthCommits.isEmpty());
}

TEST_F(PropertyFieldTest, WithoutACallbackTheFieldIsDisabled)
{
    // An empty function counts as no callback: there is nobody to take an edit, so the input
    // refuses the focus as well.
    width->setOnChanged({});
    EXPECT_FALSE(width->input()->isEnabled());
    click(width->input());
    EXPECT_NE(focused(), width->input());
}

TEST_F(PropertyFieldTest, NarrowFieldsShowTheirWholeValueAndLabel)
{
    // The rotation field: 56 wide with "°"; the line weight field: 64 wide, labelled.
    click(button);
    width->setFixedWidth(56);
    width->setSuffix(QStringLiteral("°"));
    width->setValue(QStringLiteral("180"));
    height->setFixedWidth(64);
    height->setLabel(QStringLiteral("Line Weight"));
    // Lets the pending layout work run, so that the sizes below are the final ones.
    QCoreApplication::processEvents();

    const QFontMetricsF metrics(width->input()->font());
    // The 4 is the line edit's own margin, two pixels on either side of the text.
    EXPECT_GE(width->input()->width(),
              std::ceil(metrics.horizontalAdvance(QStringLiteral("180")) + 4))
        << "the whole of 180 fits beside the degree sign";
    EXPECT_EQ(width->input()->cursorPosition(), 0);

    // A longer value, set or committed, shows from its start while the field is not focused.
    width->setValue(QStringLiteral("1234567"));
    // A line edit scrolls to keep its cursor in view, so a cursor at 0 means the start of a long
    // value is showing. Setting text leaves it at the end unless the field moves it back.
    EXPECT_EQ(width->input()->cursorPosition(), 0);
    click(width->input());
    QTest::keyClick(width->input(), Qt::Key_End);
    QTest::keyClicks(width->input(), "89");
    click(button);
    EXPECT_EQ(widthCommits, QStringList{QStringLiteral("123456789")});
    EXPECT_EQ(width->input()->cursorPosition(), 0);

    auto *label = height->findChild<QLabel *>(QStringLiteral("propertyField.label"));
    ASSERT_TRUE(label);
    EXPECT_LE(label->width(), 64);
    // Taller than one line means the text has wrapped.
    EXPECT_GT(label->height(), QFontMetricsF(label->font()).lineSpacing())
        << "the label goes on two lines rather than losing its ends";

    // Placed at the left of a column by its size hint, as the shape card places it.
    auto *aligned = new PropertyField(&window);
    aligned->setFixedWidth(64);
    aligned->setLabel(QStringLiteral("Line Weight"));
    // With an alignment the layout gives the field the size it asks for, not the full width of the
    // column, so a size hint that forgot the wrapped label would cut it off.
    static_cast<QBoxLayout *>(window.layout())->insertWidget(0, aligned, 0, Qt::AlignLeft);
    QCoreApplication::processEvents();
    auto *alignedLabel = aligned->findChild<QLabel *>(QStringLiteral("propertyField.label"));
    ASSERT_TRUE(alignedLabel);
    EXPECT_EQ(alignedLabel->height(), alignedLabel->heightForWidth(64));
    EXPECT_GT(alignedLabel->height(), QFontMetricsF(alignedLabel->font()).lineSpacing());
    // The box is 28 high and the label comes below it, so the field must be as high as both.
    EXPECT_EQ(aligned->height(), 28 + alignedLabel->height()) << "both lines show";
}

TEST_F(PropertyFieldTest, BoxAndLabelGeometry)
{
    width->setFixedWidth(120);
    width->setSuffix(QStringLiteral("secs"));
    QCoreApplication::processEvents();
    auto *box = width->findChild<QWidget *>(QStringLiteral("propertyField.box"));
    auto *label = width->findChild<QLabel *>(QStringLiteral("propertyField.label"));
    auto *suffix = width->findChild<QLabel *>(QStringLiteral("propertyField.suffix"));
    ASSERT_TRUE(box && label && suffix);
    EXPECT_EQ(width->input()->objectName(), QStringLiteral("propertyField.input"));

    // No label: the field is the box alone.
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(box->height(), 28);
    EXPECT_EQ(width->height(), 28);
    // The line edit keeps two pixels beside its text: the text starts 12 from the side.
    EXPECT_EQ(width->input()->x(), 10);
    // QRect::right() is the last column inside the rectangle, hence the extra 1: in a box 120
    // wide, a suffix ending at column 109 leaves 120 - 109 - 1 = 10.
    EXPECT_EQ(box->width() - suffix->geometry().right() - 1, 10) << "the suffix at the end";
    EXPECT_GT(suffix->x(), width->input()->x());
    EXPECT_EQ(width->input()->font().pixelSize(), 14);
    EXPECT_TRUE(width->input()->alignment() & Qt::AlignLeft);

    // The outline shows all round, the input covering none of it and drawing no background
    // over the window's.
    click(height->input());
    const QImage image = box->grab().toImage();
    const int middle = image.width() / 2;
    const QColor outline = theme::colors().outline;
    const QColor background = theme::colors().background;
    const double alpha = outline.alphaF();
    // The outline may be translucent, so its colour is blended with the background by its alpha. A
    // brightness of 200 at alpha 0.5 over 40 would give 120.
    const int expected = qRound(outline.value() * alpha + background.value() * (1 - alpha));
    // The middle of the top edge, of the bottom edge (row 27 of 28) and of the left edge, away
    // from the corners.
    for (const QPoint edge : {QPoint(middle, 0), QPoint(middle, 27), QPoint(0, 14)}) {
        SCOPED_TRACE(edge.y());
        const QColor color = image.pixelColor(edge);
        EXPECT_NEAR(color.value(), expected, 8) << color.name().toStdString();
    }
    // The field is empty, so no text covers its centre and the window's background must show
    // there.
    EXPECT_EQ(image.pixelColor(middle, 14), theme::colors().background);

    width->setLabel(QStringLiteral("Hold Time"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->y(), 28);
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(label->width(), 120);
    // Setting a label makes the field grow by the label's height while the box keeps its own.
    EXPECT_EQ(width->height(), 28 + label->height());

    // An empty text takes the label away again, as if none had been set.
    width->setLabel(QString());
    QCoreApplication::processEvents();
    EXPECT_FALSE(label->isVisible());
}

} // namespace
} // namespace tavrel
