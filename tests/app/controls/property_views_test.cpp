/*
 * Shows the property cards, the expanding panel and the drawer in a real window and measures where
 * they end up and how they look. Each test puts its widgets into the column that SetUp lays over
 * the window with no margins and no spacing, so a widget's y is just the sum of the visible
 * heights above it. Geometry, colours and fonts are read after settle(), because layout changes
 * are posted as events and take effect only when those run.
 */
#include "app/controls/expanding_panel.h"
#include "app/controls/properties_drawer.h"
#include "app/controls/property_group_card.h"
#include "app/controls/property_group_title.h"

#include "controls_test_support.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace tavrel {
namespace {

class PropertyViewsTest : public testing::ShownWindow
{
protected:
    void SetUp() override
    {
        column = new QVBoxLayout(&window);
        // Without these zeros the default margins and gaps of the style would be part of every
        // position the tests expect.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        ShownWindow::SetUp();
    }

    // The size is fixed so that no layout can stretch the box and its height goes unchanged into
    // the sums. It has no parent yet: the caller must hand it to a widget or a layout that takes
    // it over.
    static QWidget *box(int height)
    {
        auto *widget = new QWidget;
        widget->setFixedSize(100, height);
        return widget;
    }

    static void settle() { QCoreApplication::processEvents(); }

    QVBoxLayout *column = nullptr;
};

TEST_F(PropertyViewsTest, GroupCardTakesNoSpaceWhenHiddenAndHasNoTitleRowWithoutTitle)
{
    auto *card = new PropertyGroupCard(&window);
    QWidget *content = box(40);
    card->setChild(content);
    auto *below = box(10);
    column->addWidget(card);
    column->addWidget(below);
    column->addStretch();
    card->show();
    below->setParent(&window);
    below->show();
    settle();

    // Only as high as its content: 8 around the child, inside the card's own margin of 4.
    EXPECT_FALSE(card->titleView()->isVisible());
    // Without a title the row adds nothing: 40 + 16 + 8 = 64. The box below starts at the same 64,
    // since the column adds no gap.
    EXPECT_EQ(card->height(), 40 + 2 * 8 + 2 * 4);
    EXPECT_EQ(content->mapTo(card, QPoint(0, 0)), QPoint(4 + 8, 4 + 8));
    EXPECT_EQ(below->y(), card->height());

    card->setTitle(QStringLiteral("Position"));
    settle();
    EXPECT_TRUE(card->titleView()->isVisible());
    EXPECT_EQ(card->titleView()->text(), QStringLiteral("Position"));
    EXPECT_GT(content->mapTo(card, QPoint(0, 0)).y(), card->titleView()->geometry().bottom());
    EXPECT_EQ(card->titleView()->width(), card->width() - 2 * 4) << "centred over the card";

    // A layout skips hidden widgets, so the box below moves up to the top edge.
    card->setVisible(false);
    settle();
    EXPECT_EQ(below->y(), 0);
}

TEST_F(PropertyViewsTest, HighlightedTitleKeepsItsLookWhenTheCardMoves)
{
    auto *card = new PropertyGroupCard(&window);
    card->setTitle(QStringLiteral("Text"));
    column->addWidget(card);
    card->show();
    settle();
    PropertyGroupTitle *title = card->titleView();
    EXPECT_EQ(title->palette().color(QPalette::WindowText), theme::colors().onSurface);

    // Highlighted once shown, then moved into another container, as a panel rebuild does.
    card->setHighlightTitle(true);
    auto *holder = new QWidget(&window);
    column->addWidget(holder);
    // setParent() hides a widget, so the card has to be shown again. The new parent also makes Qt
    // work out inherited fonts and palettes afresh, which the highlighted look has to survive.
    card->setParent(holder);
    card->show();
    holder->show();
    settle();
    EXPECT_EQ(title->palette().color(QPalette::WindowText), theme::colors().secondaryText);
    EXPECT_EQ(QFontInfo(title->font()).weight(), QFont::Medium);
    EXPECT_EQ(QFontInfo(title->font()).pixelSize(), 16);

    card->setHighlightTitle(false);
    settle();
    EXPECT_EQ(title->palette().color(QPalette::WindowText), theme::colors().onSurface);
    EXPECT_EQ(QFontInfo(title->font()).weight(), QFont::Normal);
}

TEST_F(PropertyViewsTest, ExpandingPanelStartsCollapsedAndReportsEachChange)
{
    auto *panel = new ExpandingPanel(&window);
    panel->setTitle(QStringLiteral("Advanced"));
    auto *trailing = new QLabel(QStringLiteral("3 items"));
    panel->setTrailing(trailing);
    QWidget *content = box(50);
    panel->setChild(content);
    std::vector<bool> changes;
    panel->setOnExpansionChanged([&](bool expanded) { changes.push_back(expanded); });
    column->addWidget(panel);
    column->addStretch();
    panel->show();
    settle();

    const int headerHeight = panel->header()->height();
    EXPECT_FALSE(panel->isExpanded());
    EXPECT_FALSE(content->isVisible());
    EXPECT_EQ(panel->height(), headerHeight);
    EXPECT_GT(trailing->x(),
              panel->findChild<QLabel *>(QStringLiteral("expandingPanel.title"))->x());
    EXPECT_EQ(panel->header()->y(), 0);

    click(panel->header());
    settle();
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->mapTo(panel, QPoint(0, 0)).y(), headerHeight);
    // The content starts right at the header's lower edge, so of the 50 + 8 that opening adds, the
    // 8 lie below the content.
    EXPECT_EQ(panel->height(), headerHeight + 50 + 8);

    click(panel->header());
    settle();
    EXPECT_FALSE(content->isVisible());
    // One report for each click and none for the collapsed state the panel starts in.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(PropertyViewsTest, DrawerChildFillsItsHeight)
{
    auto *drawer = new PropertiesDrawer(&window);
    auto *panel = new QWidget;
    drawer->setChild(panel);
    column->addWidget(drawer);
    drawer->show();
    settle();
    EXPECT_EQ(drawer->width(), 260);
    // The width is the drawer's own, while the height comes from being the only item in the
    // column.
    EXPECT_EQ(drawer->height(), window.height());
    EXPECT_EQ(panel->geometry(), drawer->rect());
}

} // namespace
} // namespace tavrel
