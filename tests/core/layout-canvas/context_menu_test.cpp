/*
 * Checks the secondary context menu against fixed numbers: its height, where it opens, its
 * shortcut labels, and how clicks, tooltips and Escape affect it. The size, placement and label
 * tests call static functions and need no window. The others share a shown 800 by 600 window and a
 * log that the entry handlers write to, so an empty log means no handler ran. A closed menu is
 * destroyed by a deferred delete, so a test sends those events itself before it expects a QPointer
 * to be null.
 */
#include "core/controls/context_menu_items.h"
#include "core/controls/overlay.h"
#include "core/controls/secondary_context_menu.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {
namespace {

// Puts the entries first and the dividers after them. The height test depends on the two counts,
// not on the order.
std::vector<ContextMenuItemBase> entries(int items, int dividers)
{
    std::vector<ContextMenuItemBase> list;
    for (int i = 0; i < items; ++i) {
        ContextMenuItem entry;
        entry.text = QString::number(i);
        list.emplace_back(std::in_place_type<ContextMenuItem>, std::move(entry));
    }
    for (int i = 0; i < dividers; ++i)
        list.emplace_back(std::in_place_type<ContextMenuItemDivider>);
    return list;
}

TEST(SecondaryContextMenu, HeightAndPlacement)
{
    EXPECT_EQ(SecondaryContextMenu::calculateHeight(entries(5, 2)), 256);
    EXPECT_EQ(SecondaryContextMenu::calculateHeight({}), 0);
    const QSize window(1000, 800);
    struct Row
    {
        QPointF click;
        QPoint topLeft;
    };
    // The expected points imply a menu 300 wide: from x 800 it would end at 1100, past 1000, so it
    // starts at 800 - 300 = 500. The last two rows end exactly on an edge, 700 + 300 = 1000 and
    // 544 + 256 = 800, and still count as fitting.
    const Row rows[] = {
        {{100, 100}, {100, 100}},
        // 100 above the bottom: opens upwards, its bottom at the click.
        {{100, 700}, {100, 444}},
        // 200 from the right edge: opens to the left.
        {{800, 100}, {500, 100}},
        {{700, 100}, {700, 100}},
        {{100, 544}, {100, 544}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.click.x() << "," << row.click.y());
        EXPECT_EQ(SecondaryContextMenu::placement(window, row.click, 256), row.topLeft);
    }
    // Too little room both ways: pinned to the edge.
    EXPECT_EQ(SecondaryContextMenu::placement(QSize(450, 200), QPointF(250, 100), 256),
              QPoint(0, 0));
    // The axes are decided separately: x is pinned to 0, while y keeps the click because 10 + 40
    // fits in 800.
    EXPECT_EQ(SecondaryContextMenu::placement(QSize(200, 800), QPointF(50, 10), 40), QPoint(0, 10));
}

// Passing the platform explicitly lets both spellings be checked on one machine.
TEST(ShortcutLabel, TextsByPlatform)
{
    using P = ShortcutLabel::Platform;
    EXPECT_EQ(ShortcutLabel::copy(P::macOS), "Cmd + C");
    EXPECT_EQ(ShortcutLabel::copy(P::other), "Ctrl + C");
    EXPECT_EQ(ShortcutLabel::paste(P::other), "Ctrl + V");
    EXPECT_EQ(ShortcutLabel::undo(P::other), "Ctrl + Z");
    EXPECT_EQ(ShortcutLabel::redo(P::macOS), "Cmd + Y");
    EXPECT_EQ(ShortcutLabel::group(P::other), "Ctrl + G");
    EXPECT_EQ(ShortcutLabel::ungroup(P::other), "Ctrl + U");
    EXPECT_EQ(ShortcutLabel::selectAll(P::other), "Ctrl + A");
    EXPECT_EQ(ShortcutLabel::meta(), "Ctrl");
}

class MenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
        // A failed wait is fatal, so the test body, which relies on real visibility, is then
        // skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    std::vector<std::string> log;
};

TEST_F(MenuTest, AnEntryRunsAfterTheMenuHasClosed)
{
    // Declared before the entries because the first handler captures it by reference; it stays
    // null until the menu has been shown.
    QPointer<SecondaryContextMenu> menu;
    std::vector<ContextMenuItemBase> items{
        ContextMenuItem{"Copy", ShortcutLabel::copy(),
                        [&] {
                            // The closed menu object still exists at this point, so visibility,
                            // not the pointer, tells the two cases apart.
                            log.push_back(menu && menu->isVisible() ? "tap while open"
                                                                    : "tap after close");
                        },
                        true, QString()},
        ContextMenuItemDivider{},
        ContextMenuItem{"Paste", ShortcutLabel::paste(), [&] { log.push_back("paste"); }, false,
                        "Nothing copied"},
    };
    menu = showSecondaryContextMenu(items, QPointF(700, 550), &window);
    ASSERT_TRUE(menu);
    // 108 high, opened up and to the left of the click.
    EXPECT_EQ(menu->geometry(), QRect(400, 442, 300, 108));

    // A disabled entry does nothing and leaves the menu open; so does a divider.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(2).center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(1).center());
    // The disabled entry does have a handler, so an empty log proves that the click was held back.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(menu->isVisible());

    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(0).center());
    EXPECT_EQ(log, std::vector<std::string>{"tap after close"});
    // No event loop runs here, so the pending delete has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menu);
}

TEST_F(MenuTest, TooltipsOnlyWhereGiven)
{
    std::vector<ContextMenuItemBase> items{
        ContextMenuItem{"Paste", ShortcutLabel::paste(), {}, false, "Nothing copied"},
        ContextMenuItem{"Copy", ShortcutLabel::copy(), {}, true, QString()},
    };
    SecondaryContextMenu *menu = showSecondaryContextMenu(items, QPointF(10, 10), &window);
    ASSERT_NE(menu, nullptr);
    // Sends the help event directly instead of waiting for the hover delay.
    auto help = [&](int index) {
        const QPoint at = menu->itemRect(index).center();
        QHelpEvent event(QEvent::ToolTip, at, menu->mapToGlobal(at));
        QApplication::sendEvent(menu, &event);
    };
    // The entry without a tooltip goes first: the tooltip text is shared by the whole application,
    // so text left by entry 0 would spoil this check.
    help(1);
    EXPECT_TRUE(QToolTip::text().isEmpty());
    help(0);
    EXPECT_EQ(QToolTip::text(), "Nothing copied");
}

TEST_F(MenuTest, APressBesideTheCardOrEscapeCloses)
{
    std::vector<ContextMenuItemBase> items{
        ContextMenuItem{"Copy", std::nullopt, [&] { log.push_back("copy"); }, true, QString()}};
    QPointer<SecondaryContextMenu> menu = showSecondaryContextMenu(items, QPointF(10, 10), &window);
    ASSERT_TRUE(menu);
    QPointer<OverlayBarrier> barrier = OverlayBarrier::of(menu);
    ASSERT_TRUE(barrier);
    EXPECT_EQ(barrier->geometry(), window.rect());
    // The card starts at (10, 10) and is 300 wide, so x 500 lies beside it, on the barrier.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_FALSE(barrier->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(menu);
    EXPECT_TRUE(log.empty());

    // The same entries open a second menu, since the first one is already destroyed.
    menu = showSecondaryContextMenu(items, QPointF(10, 10), &window);
    barrier = OverlayBarrier::of(menu);
    QTest::keyClick(barrier, Qt::Key_Escape);
    EXPECT_FALSE(barrier->isVisible());
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace tavrel
