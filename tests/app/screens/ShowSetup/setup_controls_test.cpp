/*
 * Exercises the small controls of the setup screens: separator buttons, the sub header, the tile
 * that reveals its actions on hover, and the list that reuses and reorders such tiles. Most
 * pointer input goes through the window, so hover and press reach the widgets by the normal route.
 * RowListTest records which rows were newly built and which moves were reported. Its reorder
 * callback only records, so a drop leaves the list in the order last given to setRows().
 */
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/item_divider_toolbar.h"
#include "app/screens/ShowSetup/setup_row_list.h"
#include "app/screens/ShowSetup/setup_screens_test_support.h"
#include "app/screens/ShowSetup/show_setup_sub_header.h"
#include "app/screens/ShowSetup/small_icon_button.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace tavrel {
namespace {

using testing::drainEvents;

using Window = testing::TestWindow;

// The result is in window coordinates and holds only until the next layout or scroll, so take it
// just before use.
QPoint centreIn(QWidget *widget, QWidget *window)
{
    return widget->mapTo(window, widget->rect().center());
}

TEST(SetupIconButtons, AnEmptyCallbackDisablesTheButtonAndAClickCallsIt)
{
    Window window;
    auto *toolbar = window.add(new ItemDividerToolbar(QStringLiteral("setup.tracks")));
    window.show();
    auto *insert = window.widget()->findChild<SmallIconButton *>("setup.tracks.insertSeparator");
    auto *reorder = window.widget()->findChild<SmallIconButton *>("setup.tracks.reorderSeparators");
    ASSERT_TRUE(insert && reorder);
    EXPECT_EQ(insert->toolTip(), "Insert Separator");
    EXPECT_EQ(reorder->toolTip(), "Reorder Separators");
    EXPECT_EQ(insert->iconSize(), QSize(18, 18));

    int inserts = 0;
    int reorders = 0;
    struct Case
    {
        bool withInsert;
        bool withReorder;
    };
    // One toolbar goes through all four cases, so each apply() must also undo the one before. From
    // the second case to the third, insert loses its callback and has to become disabled again.
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << c.withInsert << c.withReorder);
        const int insertsBefore = inserts;
        const int reordersBefore = reorders;
        // The lambda is wrapped explicitly because a bare lambda and nullptr have no common type
        // for the conditional. The nullptr branch becomes an empty function.
        toolbar->apply(c.withInsert ? std::function<void()>([&] { ++inserts; }) : nullptr,
                       c.withReorder ? std::function<void()>([&] { ++reorders; }) : nullptr);
        EXPECT_EQ(insert->isEnabled(), c.withInsert);
        EXPECT_EQ(reorder->isEnabled(), c.withReorder);
        // Sent even when the button is disabled; Qt drops mouse events for disabled widgets, so
        // the counter must not move.
        QTest::mouseClick(insert, Qt::LeftButton);
        QTest::mouseClick(reorder, Qt::LeftButton);
        EXPECT_EQ(inserts - insertsBefore, c.withInsert ? 1 : 0);
        EXPECT_EQ(reorders - reordersBefore, c.withReorder ? 1 : 0);
    }
}

// An empty details string creates no label at all, so detailsLabel() can be null and callers have
// to check it.
TEST(SetupSubHeader, DetailsShowOnlyWhenGiven)
{
    Window window;
    auto *plain = window.add(new ShowSetupSubHeader(QStringLiteral("Titles"), QString()));
    auto *detailed = window.add(
        new ShowSetupSubHeader(QStringLiteral("Titles"), QStringLiteral("Shown to staff only")));
    window.show();
    EXPECT_EQ(plain->title(), "Titles");
    EXPECT_EQ(plain->detailsLabel(), nullptr);
    ASSERT_NE(detailed->detailsLabel(), nullptr);
    EXPECT_EQ(detailed->detailsLabel()->text(), "Shown to staff only");
    EXPECT_TRUE(detailed->detailsLabel()->isVisible());
}

TEST(HoverActionListTile, ActionsShowOnlyWhileThePointerIsOverTheRow)
{
    Window window;
    auto *tile = window.add(new HoverActionListTile);
    auto *other = window.add(new QWidget);
    // Gives the pointer somewhere to rest inside the window but off the tile.
    other->setMinimumHeight(100);
    tile->setTitle(QStringLiteral("Conductor"));
    auto *copy = new SmallIconButton(icons::contentCopy);
    int copies = 0;
    copy->setOnPressed([&] { ++copies; });
    tile->setActions({copy});
    int taps = 0;
    tile->setOnTap([&] { ++taps; });
    window.show();
    // The pointer may still be where an earlier test left it.
    window.moveTo(centreIn(other, window.widget()));

    EXPECT_FALSE(tile->isHovering());
    EXPECT_FALSE(copy->isVisible());
    // Without a subtitle the title stands alone on a one-line row.
    EXPECT_FALSE(tile->findChild<QLabel *>("tile.subtitle")->isVisible());
    EXPECT_EQ(tile->height(), 40);

    window.moveTo(centreIn(tile, window.widget()));
    EXPECT_TRUE(tile->isHovering());
    EXPECT_TRUE(copy->isVisible());

    // The action sits on top of the tappable row, so its click must not count as a tap on the row
    // too.
    window.click(centreIn(copy, window.widget()));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(taps, 0);
    window.click(tile->mapTo(window.widget(), QPoint(20, tile->height() / 2)));
    EXPECT_EQ(taps, 1);

    window.moveTo(centreIn(other, window.widget()));
    EXPECT_FALSE(tile->isHovering());
    EXPECT_FALSE(copy->isVisible());
}

TEST(HoverActionListTile, SubtitleMakesATwoLineRowAndGoesAgain)
{
    Window window;
    auto *tile = window.add(new HoverActionListTile);
    window.show();
    tile->setTitle(QStringLiteral("HAMLET"));
    tile->setSubtitle(QStringLiteral("Hamlet, Prince of Denmark"));
    drainEvents();
    // The lookup finds hidden children as well. The same label is checked after the subtitle is
    // cleared, so it has to be hidden and not deleted.
    auto *subtitle = tile->findChild<QLabel *>("tile.subtitle");
    EXPECT_TRUE(subtitle->isVisible());
    EXPECT_EQ(subtitle->text(), "Hamlet, Prince of Denmark");
    EXPECT_GT(tile->height(), 40);
    tile->setSubtitle(std::nullopt);
    drainEvents();
    EXPECT_FALSE(subtitle->isVisible());
    EXPECT_EQ(tile->height(), 40);
}

// A list of plain rows titled by their keys, with a drag handle each.
class RowListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list = window.add(new SetupRowList(QStringLiteral("setup.tracks")));
        list->onReorder = [this](std::int64_t from, std::int64_t to) {
            reorders.emplace_back(from, to);
        };
        window.show();
    }

    // Clearing created first makes it list only the rows built by this call. The title is set for
    // each row, but the drag handle only for new ones, since a kept widget still has its own. The
    // handle's name is the row's name plus ".drag", which drag() relies on.
    void setRows(const std::vector<std::string> &keys)
    {
        created.clear();
        list->setRows(keys, [&](HoverActionListTile &row, std::size_t index, bool isNew) {
            row.setTitle(QString::fromStdString(keys[index]));
            if (isNew) {
                created.push_back(keys[index]);
                row.setActions(
                    {list->makeDragHandle(row, row.objectName() + QStringLiteral(".drag"))});
            }
        });
        drainEvents();
    }

    // Null when no row has that key, which the tests use to see that a row has gone.
    HoverActionListTile *row(const char *key) const
    {
        return testing::shown<HoverActionListTile>(window.widget(),
                                                   QStringLiteral("setup.tracks.row.") + key);
    }

    // Presses the drag handle of the row at from and releases it over the point y of the row
    // at to.
    void drag(const char *from, const char *to, int yInTarget)
    {
        QWidget *top = window.widget();
        HoverActionListTile *source = row(from);
        // The handle is one of the row's actions and shows only on hover, so the pointer must be
        // over the row before the handle is looked up.
        window.moveTo(centreIn(source, top));
        auto *handle = testing::shown(top, source->objectName() + QStringLiteral(".drag"));
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->cursor().shape(), Qt::SizeAllCursor);
        // Press and release are sent separately, with the move between them, because a click would
        // let go on the handle itself.
        QTest::mousePress(top->windowHandle(), Qt::LeftButton, {}, centreIn(handle, top));
        drainEvents();
        EXPECT_TRUE(list->isDragging());
        HoverActionListTile *target = row(to);
        const QPoint over = target->mapTo(top, QPoint(target->width() / 2, yInTarget));
        window.moveTo(over);
        QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, {}, over);
        drainEvents();
        EXPECT_FALSE(list->isDragging());
    }

    Window window;
    SetupRowList *list = nullptr;
    std::vector<std::pair<std::int64_t, std::int64_t>> reorders;
    std::vector<std::string> created;
};

TEST_F(RowListTest, RowsWhoseKeyStaysKeepTheirWidgetInTheNewOrder)
{
    setRows({"a", "b", "c"});
    EXPECT_EQ(created, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list->objectName(), "setup.tracks.rows");
    HoverActionListTile *a = row("a");
    HoverActionListTile *c = row("c");
    ASSERT_TRUE(a && c && row("b"));

    // Here b goes, d is new, and a and c change places, so only d may be built.
    setRows({"c", "d", "a"});
    EXPECT_EQ(created, (std::vector<std::string>{"d"}));
    EXPECT_EQ(row("a"), a);
    EXPECT_EQ(row("c"), c);
    EXPECT_EQ(row("b"), nullptr);
    // Hidden children are counted too, so three means b's widget was deleted and not just hidden.
    EXPECT_EQ(window.widget()->findChildren<HoverActionListTile *>().size(), 3);
    ASSERT_EQ(list->rowCount(), 3u);
    EXPECT_EQ(list->rowAt(0), c);
    EXPECT_EQ(list->rowAt(2), a);
    // Placed one under the other in list order.
    EXPECT_EQ(c->y(), 0);
    EXPECT_EQ(list->rowAt(1)->y(), c->height());
    EXPECT_EQ(a->y(), c->height() + list->rowAt(1)->height());
}

TEST_F(RowListTest, AnApplyKeepsTheScrollPositionAndTheHoveredRow)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i)
        keys.push_back("k" + std::to_string(i));
    setRows(keys);
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // A hundred rows of 40 pixels make 4000. In a viewport 600 high the maximum is 3400 and half
    // of it 1700, so row 50, which starts at 2000, is in view and can be hovered.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    HoverActionListTile *hovered = list->rowAt(50);
    window.moveTo(centreIn(hovered, window.widget()));
    ASSERT_TRUE(hovered->isHovering());

    // The row taken out lies below the hovered one and another is added at the end, so row 50
    // keeps its index and the total height stays the same.
    keys.erase(keys.begin() + 70);
    keys.push_back("new");
    setRows(keys);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(list->rowAt(50), hovered);
    EXPECT_TRUE(hovered->isHovering());
    EXPECT_TRUE(hovered->actions().front()->isVisible());
}

// The second number is a gap in the list as it stands before the move: the target's index for its
// upper half, one more for its lower half. Dropping a on the lower half of c (index 2) gives 3,
// although a ends up at index 2 once taken out. With four rows the gaps run from 0 to 4.
TEST_F(RowListTest, DroppingARowReportsTheIndexBeforeTheRowIsTakenOut)
{
    setRows({"a", "b", "c", "d"});
    struct Case
    {
        const char *from;
        const char *to;
        bool upperHalf;
        std::pair<std::int64_t, std::int64_t> expected;
    };
    const Case cases[] = {
        {"c", "a", true, {2, 0}},  // third row to the top
        {"a", "c", false, {0, 3}}, // first row below the third
        {"b", "d", false, {1, 4}}, // to the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
        reorders.clear();
        // Four pixels inside the top or bottom edge is clearly in that half of the row.
        const int y = c.upperHalf ? 4 : row(c.to)->height() - 4;
        drag(c.from, c.to, y);
        ASSERT_EQ(reorders.size(), 1u);
        EXPECT_EQ(reorders.front(), c.expected);
    }
}

// Row b has index 1, so gaps 1 and 2 both leave it where it is. The four drops hit gaps 1, 2, 1
// and 2: the halves of b itself, the lower half of a and the upper half of c.
TEST_F(RowListTest, DroppingARowWhereItWasReportsNothing)
{
    setRows({"a", "b", "c"});
    drag("b", "b", 4);
    drag("b", "b", row("b")->height() - 4);
    // Just below the row above it and just above the row below it are its own place too.
    drag("b", "a", row("a")->height() - 4);
    drag("b", "c", 4);
    EXPECT_TRUE(reorders.empty());
}

} // namespace
} // namespace tavrel
