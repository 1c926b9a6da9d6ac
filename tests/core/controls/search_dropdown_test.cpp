/*
 * Drives a SearchDropdown in a shown window with simulated mouse and key events, and checks its
 * filter and placement functions directly, without a window. The items from cast() feed both kinds
 * of test, so row numbers are indexes into that list. In the fixture, open() clicks the field and
 * hands back the panel content, while type() and key() send to the widget that has focus at that
 * moment. The change callback stores the value in chosen and notes whether the panel was still
 * open then. A closed panel is deleted later through the event loop, so tests that look at the
 * deletion flush those events first.
 */
#include "core/controls/overlay.h"
#include "core/controls/search_dropdown.h"
#include "support/shown_tool_tip.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tavrel {
namespace {

// The name is both the text that is searched and the text that is shown. The closing true makes
// the row one that Enter or a click can choose.
SearchDropdownItem option(const QString &name, const QString &id)
{
    return {name, searchDropdownTextView(name), id, true};
}

// The search text is left empty, so typing "ensemble" finds nothing although the title reads
// "Ensemble". The closing false keeps Enter and clicks from choosing the row.
SearchDropdownItem heading(const QString &title, const QString &id)
{
    return {QString(), searchDropdownTextView(title, SearchDropdownTextStyle::heading), id, false};
}

// The order matters to the tests: the heading sits at index 2, which puts Carla at 3 and Dmitri at
// 4.
std::vector<SearchDropdownItem> cast()
{
    return {option("Alice Archer", "a"), option("Bob Bryant", "b"), heading("Ensemble", "div"),
            option("Carla Reyes", "c"), option("Dmitri Roberts", "d")};
}

TEST(SearchDropdownFilter, MatchesAnywhereIgnoringCaseAndDropsHeadingsOnceTyped)
{
    const std::vector<SearchDropdownItem> items = cast();
    struct Row
    {
        QString text;
        // Indexes into the whole item list, not positions in the filtered result.
        std::vector<int> expected;
    };
    // An empty text keeps the heading at index 2, and one letter is enough to drop it: "r" occurs
    // in all four names, giving 0, 1, 3, 4. "REY" matches "Reyes" despite the case.
    const Row rows[] = {
        {"", {0, 1, 2, 3, 4}}, {"r", {0, 1, 3, 4}}, {"REY", {3}},
        {"rob", {4}},          {"ensemble", {}},    {"zz", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(SearchDropdownContent::filterItems(row.text, items), row.expected);
    }
}

// In the last case both rules overshoot: 200 - 300 and 100 - 200 are negative, so x and y become 0
// and the height is 250 - 16 = 234.
TEST(SearchDropdownPlacement, FollowsTheFieldAndStaysInsideTheWindow)
{
    const QSize window(1366, 768);
    struct Row
    {
        const char *name;
        QPoint field;
        QRect panel;
    };
    // The panel is 400 wide and ends 16 above the window's bottom, so y = 100 gives 768 - 16 - 100
    // = 652. A field at x = 1216 has 150 to its right and moves to 1216 - 300 = 916; at 1006 it
    // has 360, and the panel goes to 1366 - 400 = 966. A field at y = 700 has 68 below it, so the
    // panel starts at 500 and is 252 high.
    const Row rows[] = {
        {"room on both sides", {100, 100}, {100, 100, 400, 652}},
        {"under 300 to the right: 300 further left", {1216, 100}, {916, 100, 400, 652}},
        {"300 to 400 to the right: pulled in to the edge", {1006, 100}, {966, 100, 400, 652}},
        {"under 200 below: 200 higher", {100, 700}, {100, 500, 400, 252}},
        {"under 200 below, room to the right", {250, 600}, {250, 400, 400, 352}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SearchDropdown::panelGeometry(row.field, window), row.panel);
    }
    // A window narrower than the panel pins it to the left edge; too little height pins it to
    // the top.
    EXPECT_EQ(SearchDropdown::panelGeometry(QPoint(200, 100), QSize(350, 250)),
              QRect(0, 0, 400, 234));
}

class SearchDropdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1366, 768);
        dropdown = new SearchDropdown(&window);
        dropdown->setObjectName("dropdown");
        // The field is 150 wide and has ample room to the right and below, so the panel is
        // expected to open with its corner exactly at (40, 40).
        dropdown->setGeometry(40, 40, 150, SearchDropdown::kHeight);
        dropdown->setItemsBuilder([] { return cast(); });
        // Reads *selected each time it is called, so a test can point it at another id before
        // opening. An id that no item has gives nullopt, meaning no choice.
        dropdown->setSelectedItemBuilder([this]() -> std::optional<SearchDropdownItem> {
            for (const SearchDropdownItem &item : cast()) {
                if (item.value == *selected)
                    return item;
            }
            return std::nullopt;
        });
        // The open state is taken inside the callback, because after the click or key has been
        // handled the panel would be closed either way and the order could no longer be seen.
        dropdown->setOnChanged([this](const QVariant &value) {
            chosen.push_back(value.toString());
            openWhenChosen = dropdown->isOpen();
        });
        window.show();
        window.activateWindow();
        // The key helpers rely on QApplication::focusWidget(), which is null while no window of
        // the application is active. A failed assertion here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Returns null when the click opened nothing, as with a disabled dropdown, so callers assert
    // on the result before using it.
    SearchDropdownContent *open()
    {
        QTest::mouseClick(dropdown, Qt::LeftButton);
        return dropdown->content();
    }

    // The focus widget is looked up once per call, so all characters of the text go to the same
    // widget.
    void type(const QString &text) { QTest::keyClicks(QApplication::focusWidget(), text); }

    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

    // Translates indexes through cast(), so it fits only tests that keep the fixture's own items
    // builder. A heading would come out as an empty string.
    QStringList shownNames(const SearchDropdownContent *content) const
    {
        const std::vector<SearchDropdownItem> items = cast();
        QStringList names;
        for (int index : content->filteredItems())
            names << items[static_cast<std::size_t>(index)].searchText;
        return names;
    }

    QWidget window;
    SearchDropdown *dropdown = nullptr;
    // Shared with the builder set in SetUp; "b" makes Bob Bryant the chosen item unless a test
    // changes it.
    std::shared_ptr<QString> selected = std::make_shared<QString>("b");
    QStringList chosen;
    // Starts as false, so it tells something only once chosen has an entry.
    bool openWhenChosen = false;
};

TEST_F(SearchDropdownTest, OpensWithEveryOptionAndTheChosenNameSelectedThenTypingFilters)
{
    SearchDropdownContent *content = open();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->filteredItems().size(), 5u);
    // 400 wide, though the field is 150, and 768 - 16 - 40 = 712 high.
    EXPECT_EQ(content->geometry(), QRect(40, 40, 400, 768 - 16 - 40));
    QLineEdit *field = content->searchField();
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text(), "Bob Bryant");
    EXPECT_EQ(field->selectedText(), "Bob Bryant");
    EXPECT_EQ(content->highlightedValue(), QVariant("b"));

    // One letter replaces the pre-filled name; the chosen item stays marked while it matches.
    type("y");
    EXPECT_EQ(field->text(), "y");
    EXPECT_EQ(shownNames(content), QStringList({"Bob Bryant", "Carla Reyes"}));
    EXPECT_EQ(content->highlightedValue(), QVariant("b"));
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(SearchDropdownTest, TypingPartOfANameAndEnterChoosesItAfterClosing)
{
    // QPointer turns null when the object is deleted, which the last check of this test depends
    // on.
    QPointer<SearchDropdownContent> content = open();
    ASSERT_TRUE(content);
    // Bob is marked, but the only match wins.
    type("rEy");
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{"c"});
    EXPECT_FALSE(openWhenChosen);
    EXPECT_FALSE(dropdown->isOpen());
    // Closing leaves the panel waiting for deferred deletion. A null receiver delivers the pending
    // deletions of all objects at once, without running the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(content);
}

TEST_F(SearchDropdownTest, ArrowsWalkTheFilteredOptionsAndEnterSkipsHeadings)
{
    SearchDropdownContent *content = open();
    ASSERT_NE(content, nullptr);
    // The filter drops Bob: nothing is marked.
    type("r");
    type("e");
    EXPECT_EQ(shownNames(content), QStringList({"Carla Reyes"}));
    // Two backspaces empty the field before "a" is typed. Bob, whom "re" had filtered out, is
    // marked again as soon as a filter lets him through.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type("a");
    EXPECT_EQ(shownNames(content), QStringList({"Alice Archer", "Bob Bryant", "Carla Reyes"}));
    EXPECT_EQ(content->highlightedValue(), QVariant("b"));

    key(Qt::Key_Backspace);
    type("c");
    EXPECT_EQ(shownNames(content), QStringList({"Alice Archer", "Carla Reyes"}));
    EXPECT_EQ(content->highlightedValue(), std::nullopt);
    // With nothing marked, Up lands on the first filtered row. The second Down below stays on
    // Carla, as the arrows do not wrap at the end.
    key(Qt::Key_Up);
    EXPECT_EQ(content->highlightedValue(), QVariant("a"));
    key(Qt::Key_Down);
    EXPECT_EQ(content->highlightedValue(), QVariant("c"));
    key(Qt::Key_Down);
    EXPECT_EQ(content->highlightedValue(), QVariant("c"));

    // Back to the whole list, Bob is marked again; the arrows cross the heading, which Enter does
    // not choose.
    key(Qt::Key_Backspace);
    EXPECT_EQ(content->filteredItems().size(), 5u);
    // Starts from Bob at index 1: Up goes to 0, then two Downs reach the heading at 2.
    key(Qt::Key_Up);
    EXPECT_EQ(content->highlightedValue(), QVariant("a"));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(content->highlightedValue(), QVariant("div"));
    key(Qt::Key_Return);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(dropdown->isOpen());

    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(chosen, QStringList{"c"});
}

TEST_F(SearchDropdownTest, TheMarkedRowIsScrolledIntoView)
{
    // The ids are the row numbers as text, so highlightedValue() can be read as a row index.
    // shownNames() does not fit this list.
    dropdown->setItemsBuilder([] {
        std::vector<SearchDropdownItem> many;
        for (int i = 0; i < 60; ++i)
            many.push_back(option(QString("Artist %1").arg(i), QString::number(i)));
        return many;
    });
    *selected = "none";
    SearchDropdownContent *content = open();
    ASSERT_NE(content, nullptr);
    const QWidget *list = content->findChild<QWidget *>("searchDropdown.list");
    ASSERT_NE(list, nullptr);
    // Forty presses reach row 40, not 39: with nothing marked, the first Down goes to row 1, as if
    // row 0 had been the start.
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(content->highlightedValue(), QVariant("40"));
    // rowRect() is in the content's coordinates, so the list's rectangle is mapped there too.
    // contains() then asks for the whole row, not just a part, to be in view.
    const QRect listRect(list->mapTo(content, QPoint(0, 0)), list->size());
    EXPECT_TRUE(listRect.contains(content->rowRect(40))) << content->rowRect(40).y();
    // The list itself does not move, so listRect stays usable, while rowRect() is asked again
    // because scrolling shifts the rows.
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(content->highlightedValue(), QVariant("0"));
    EXPECT_TRUE(listRect.contains(content->rowRect(0)));
}

TEST_F(SearchDropdownTest, EnterWithoutMatchesKeepsThePanelAndEscapeClosesWithoutAChoice)
{
    SearchDropdownContent *content = open();
    ASSERT_NE(content, nullptr);
    type("zz");
    EXPECT_TRUE(content->filteredItems().empty());
    // With an empty result there is no row to choose, so Enter must leave the panel open and the
    // focus in the field, ready for a correction.
    key(Qt::Key_Return);
    EXPECT_TRUE(dropdown->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), content->searchField());

    key(Qt::Key_Escape);
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(SearchDropdownTest, ClicksChooseSelectableRowsAndAClickBesideThePanelCloses)
{
    SearchDropdownContent *content = open();
    ASSERT_NE(content, nullptr);
    // Finds the widget under the middle of the row and maps the point into it, since mouseClick
    // expects the receiver's own coordinates. A failed assertion leaves just the lambda, not the
    // test.
    auto clickRow = [&](int row) {
        QWidget *list = content->childAt(content->rowRect(row).center());
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list, Qt::LeftButton, {},
                          list->mapFrom(content, content->rowRect(row).center()));
    };
    clickRow(2);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(dropdown->isOpen());
    // The sheet's own margin, above the search field, is part of the panel.
    const QWidget *sheet = content->findChild<QWidget *>("searchDropdown.sheet");
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(content, Qt::LeftButton, {}, sheet->geometry().topLeft() + QPoint(3, 3));
    EXPECT_TRUE(dropdown->isOpen());
    clickRow(4);
    EXPECT_EQ(chosen, QStringList{"d"});
    EXPECT_FALSE(openWhenChosen);

    // Deletes the first panel before a second one is opened, so that the two do not exist side by
    // side.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    content = open();
    ASSERT_NE(content, nullptr);
    QPointer<OverlayBarrier> barrier = OverlayBarrier::of(content);
    ASSERT_TRUE(barrier);
    // x = 1000 is far to the right of the panel, which spans 40 to 439, and y = 20 is above its
    // top at 40.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(1000, 20));
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(chosen, QStringList{"d"});
}

TEST_F(SearchDropdownTest, AHeaderCanChooseAndADisabledFieldDoesNotOpen)
{
    // The callback is copied into the click handler, so it lives as long as the connection. The
    // value "CUT" belongs to no list item, so a header can offer choices that the list lacks.
    dropdown->setHeaderBuilder([](QWidget *parent, SearchDropdownChoose choose) {
        auto *button = new QPushButton("Track Cut", parent);
        button->setObjectName("header.cut");
        QObject::connect(button, &QPushButton::clicked, button, [choose] { choose("CUT"); });
        return button;
    });
    SearchDropdownContent *content = open();
    ASSERT_NE(content, nullptr);
    auto *button = content->findChild<QPushButton *>("header.cut");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(chosen, QStringList{"CUT"});
    EXPECT_FALSE(openWhenChosen);

    dropdown->setEnabled(false);
    // Also shows that content() no longer returns the panel closed above, although its deferred
    // deletion has not been flushed here.
    EXPECT_EQ(open(), nullptr);
    EXPECT_FALSE(dropdown->isOpen());
}

TEST_F(SearchDropdownTest, AChosenNameReadsAsWrittenInTheTooltipThoughItLooksLikeMarkup)
{
    // Qt renders a tooltip that looks like rich text as markup, which would swallow the tags. The
    // last name has none and must come through unchanged as well.
    for (const QString &name : {QString("<b>Bob</b> Bryant"), QString("<img src=\"ann.png\"> Ann"),
                                QString("Bob Bryant")}) {
        SCOPED_TRACE(name.toStdString());
        // The name is captured by value because the dropdown keeps the builder beyond this
        // statement.
        dropdown->setSelectedItemBuilder(
            [name] { return std::optional<SearchDropdownItem>(option(name, "b")); });
        EXPECT_EQ(testing::shownToolTip(dropdown->toolTip()).toStdString(), name.toStdString());
    }
}

TEST_F(SearchDropdownTest, TheArrowShowsOnlyWhenEnabledAndNoChoiceShowsTheHint)
{
    // A point 12 pixels in from the right edge of the 150 wide field, at half its height, where
    // the arrow is painted. It indexes the grabbed image directly, which assumes a device pixel
    // ratio of 1.
    const QPoint arrow(150 - 12, SearchDropdown::kHeight / 2);
    const QColor grey(Qt::gray);
    EXPECT_EQ(dropdown->grab().toImage().pixelColor(arrow), grey);
    dropdown->setEnabled(false);
    EXPECT_NE(dropdown->grab().toImage().pixelColor(arrow), grey);

    EXPECT_TRUE(dropdown->selectedItem().has_value());
    // A name cut with an ellipsis in the narrow field reads whole in the tooltip.
    EXPECT_EQ(dropdown->toolTip(), "Bob Bryant");
    *selected = "gone";
    // The same lookup as in SetUp, set again now that *selected names an id no item has. It
    // returns nullopt, which empties the tooltip.
    dropdown->setSelectedItemBuilder([this]() -> std::optional<SearchDropdownItem> {
        for (const SearchDropdownItem &item : cast()) {
            if (item.value == *selected)
                return item;
        }
        return std::nullopt;
    });
    EXPECT_FALSE(dropdown->selectedItem().has_value());
    EXPECT_EQ(dropdown->toolTip(), "");
    // Opening without a choice: an empty search field, nothing marked.
    dropdown->setEnabled(true);
    SearchDropdownContent *content = open();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->searchField()->text(), "");
    EXPECT_EQ(content->highlightedValue(), std::nullopt);
}

TEST_F(SearchDropdownTest, ADropdownAtTheRightEdgeKeepsItsPanelInsideTheWindow)
{
    // The field starts at 1006 with 360 to its right, less than the panel's 400, so the panel
    // moves left to 966.
    dropdown->setGeometry(1366 - 360, 300, 360, SearchDropdown::kHeight);
    SearchDropdownContent *content = open();
    ASSERT_NE(content, nullptr);
    // QRect::right() is x + width - 1, here 966 + 400 - 1 = 1365, hence the - 1 on the window's
    // side.
    EXPECT_LE(content->geometry().right(), window.width() - 1);
    EXPECT_EQ(content->geometry(), QRect(1366 - 400, 300, 400, 768 - 16 - 300));
}

TEST_F(SearchDropdownTest, DestroyingTheDropdownRemovesItsPanel)
{
    ASSERT_NE(open(), nullptr);
    // Fetched while the dropdown still exists, since content() cannot be asked after the delete.
    QPointer<OverlayBarrier> barrier = OverlayBarrier::of(dropdown->content());
    ASSERT_TRUE(barrier);
    delete dropdown;
    dropdown = nullptr;
    // Right after the delete the barrier may be gone already or merely hidden and waiting for its
    // deletion; both pass. After the flush below it has to be gone.
    EXPECT_FALSE(barrier && barrier->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(barrier);
}

} // namespace
} // namespace tavrel
