#include "app/controls/property_field.h"
#include "app/presentation/subtitles.h"
#include "core/controls/secondary_context_menu.h"
#include "core/theme/theme.h"
#include "support/whole_text.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavrel::testing {
namespace {

// The panel in the artist details' 372-high box, with a button that can take the focus, fed
// the way the connector does: every callback that changes the fields applies the panel again.
class SubtitlesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    void SetUp() override
    {
        window.setFixedSize(500, 480);
        auto *column = new QVBoxLayout(&window);
        panel = new Subtitles(&window);
        panel->setFixedHeight(372);
        column->addWidget(panel);
        elsewhere = new QPushButton("Elsewhere", &window);
        column->addWidget(elsewhere);
        window.show();
        window.activateWindow();
        // Focus decides when a field reports its text, and it works reliably only in an active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void addFields(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Numbers continue from the current size: addFields(1) on an empty list makes field-1,
            // and addFields(8) after it makes field-2 to field-9.
            const int n = int(viewModel.fields.size()) + 1;
            viewModel.fields.push_back(
                {"field-" + std::to_string(n), "Subtitle " + std::to_string(n)});
        }
    }

    // Copies the stored data and attaches the callbacks to the copy, so viewModel itself never
    // holds any. The add callback grows the data and applies it again, which means the panel must
    // cope with apply() being called from within its own click. The other callbacks just record
    // their arguments.
    SubtitlesViewModel makeViewModel()
    {
        SubtitlesViewModel model = viewModel;
        model.onAddField = [this] {
            ++adds;
            addFields(1);
            applyNow();
        };
        model.onRenameField = [this](const std::string &uid) { renamed.push_back(uid); };
        model.onDeleteField = [this](const std::string &uid) { deleted.push_back(uid); };
        model.onFieldValueChanged = [this](const std::string &uid, const std::string &text) {
            changes.emplace_back(uid, text);
        };
        return model;
    }

    void applyNow()
    {
        panel->apply(makeViewModel());
        drainEvents();
    }

    PropertyField *field(const std::string &uid) const
    {
        return shown<PropertyField>(panel, QString::fromStdString("setup.subtitles.field." + uid));
    }

    QToolButton *menuButton(const std::string &uid) const
    {
        return shown<QToolButton>(panel, QString::fromStdString("setup.subtitles.menu." + uid));
    }

    // Presses near the left edge at mid height. It drains events afterwards, so focus changes and
    // callbacks have happened when it returns.
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
        drainEvents();
    }

    // Opens the row's menu and picks the entry shown with that text.
    void chooseFromMenu(const std::string &uid, const QString &entry)
    {
        QToolButton *button = menuButton(uid);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        drainEvents();
        auto *menu = window.findChild<SecondaryContextMenu *>();
        ASSERT_NE(menu, nullptr);
        // The menu is picked by position: "Rename" is the first entry, and any other text selects
        // the second.
        const int index = entry == "Rename" ? 0 : 1;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(index).center());
        drainEvents();
        EXPECT_EQ(window.findChild<SecondaryContextMenu *>(), nullptr) << "the menu closes";
    }

    QWidget window;
    Subtitles *panel = nullptr;
    QPushButton *elsewhere = nullptr;
    SubtitlesViewModel viewModel;
    int adds = 0;
    std::vector<std::string> renamed;
    std::vector<std::string> deleted;
    std::vector<std::pair<std::string, std::string>> changes;
};

TEST_F(SubtitlesTest, TheHelpShowsWholeInANarrowPaneAboveTheFields)
{
    addFields(1);
    for (const int width : {500, 300, 220}) {
        SCOPED_TRACE(width);
        window.setFixedWidth(width);
        applyNow();
        auto *help = shown<QLabel>(panel, "setup.subtitles.help");
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(showsWholeText(help));
        QWidget *header = shown<QWidget>(panel, "setup.subtitles.header");
        ASSERT_NE(header, nullptr);
        // geometry() is relative to the label's parent, so this comparison relies on the help
        // label being a direct child of the header.
        EXPECT_TRUE(header->rect().contains(help->geometry()));
        ASSERT_NE(field("field-1"), nullptr);
        // The top of the first row must not lie above the header's bottom edge, even when the help
        // wraps over more lines.
        EXPECT_GE(field("field-1")->mapTo(panel, QPoint(0, 0)).y(),
                  header->mapTo(panel, QPoint(0, header->height())).y());
    }
}

TEST_F(SubtitlesTest, WithoutFieldsShowsOnlyTheHeaderAndAddScrollsToTheNewRow)
{
    applyNow();
    EXPECT_EQ(shown<QLabel>(panel, "setup.subtitles.title")->text(), "Additional Titles");
    EXPECT_EQ(shown<QLabel>(panel, "setup.subtitles.help")->text(),
              "Add extra text fields as needed. eg: Pronouns, Honors.");
    // With no fields the list is not shown at all, rather than shown empty.
    EXPECT_EQ(shown<QScrollArea>(panel, "setup.subtitles.list"), nullptr);
    EXPECT_TRUE(panel->findChildren<QWidget *>(QRegularExpression("^setup\\.subtitles\\.field\\."))
                    .isEmpty());

    click(shown<QToolButton>(panel, "setup.subtitles.add"));
    EXPECT_EQ(adds, 1);
    ASSERT_NE(field("field-1"), nullptr);
    EXPECT_EQ(field("field-1")->findChild<QLabel *>("propertyField.label")->text(), "Subtitle 1");
    // The first add's scroll runs on; let it end before the list grows.
    auto *scroll = panel->findChild<QPropertyAnimation *>();
    ASSERT_NE(scroll, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(scroll->state(), QAbstractAnimation::Stopped, 2000);

    // With more rows than the box holds, the add scrolls, over a while, to the end.
    addFields(8);
    // Growing the list through apply() does not scroll; the bar still stands at 0, so the movement
    // below comes from the add button.
    applyNow();
    QScrollBar *bar = panel->list()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    click(shown<QToolButton>(panel, "setup.subtitles.add"));
    EXPECT_EQ(adds, 2);
    ASSERT_NE(field("field-10"), nullptr);
    EXPECT_LT(bar->value(), bar->maximum()) << "animated, not a jump";
    // One field, eight more and this add make ten rows. The scroll aims at ten row extents but
    // cannot pass the bar's maximum, so the smaller of the two is expected.
    QTRY_COMPARE_WITH_TIMEOUT(
        bar->value(),
        10 * Subtitles::kRowExtent > bar->maximum() ? bar->maximum() : 10 * Subtitles::kRowExtent,
        2000);
    EXPECT_GT(bar->maximum(), 0);
}

TEST_F(SubtitlesTest, RowsShowTheArtistsValuesAndReportAnEditOnLeavingTheField)
{
    addFields(2);
    viewModel.fieldValues.insert("field-2", "they/them");
    applyNow();
    ASSERT_NE(field("field-1"), nullptr);
    EXPECT_EQ(field("field-1")->text(), "") << "never filled";
    EXPECT_EQ(field("field-2")->text(), "they/them");

    click(field("field-1")->input());
    QTest::keyClicks(QApplication::focusWidget(), "Sir");
    EXPECT_TRUE(changes.empty()) << "typing reports nothing";
    // Moving the focus to another widget is what ends the edit and triggers the single report.
    click(elsewhere);
    using Change = std::pair<std::string, std::string>;
    EXPECT_EQ(changes, std::vector<Change>{Change("field-1", "Sir")});

    // Passing through reports the text as it stands.
    click(field("field-2")->input());
    click(elsewhere);
    EXPECT_EQ(changes.back(), Change("field-2", "they/them"));
}

TEST_F(SubtitlesTest, ApplyKeepsTheRowsTheFocusTheTypingAndTheScroll)
{
    addFields(8);
    applyNow();
    QScrollBar *bar = panel->list()->verticalScrollBar();
    // Makes sure that 40 is a reachable position; otherwise setValue would clamp it and the later
    // check would fail for the wrong reason.
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    PropertyField *third = field("field-3");
    click(third->input());
    QTest::keyClicks(QApplication::focusWidget(), "typed");

    // Another field's value and a rename arrive while the user types.
    viewModel.fieldValues.insert("field-5", "Dame");
    // Index 6 is field-7, a row that is neither being typed in nor given a value.
    viewModel.fields[6].fieldName = "Honours";
    applyNow();
    // The pointers are compared: the same widget must still be there, since a rebuilt row would
    // lose the cursor and the text not yet reported.
    EXPECT_EQ(field("field-3"), third);
    EXPECT_EQ(QApplication::focusWidget(), third->input());
    EXPECT_EQ(third->text(), "typed");
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(field("field-5")->text(), "Dame");
    EXPECT_EQ(field("field-7")->findChild<QLabel *>("propertyField.label")->text(), "Honours");

    // A deleted field's row goes; the others keep their widgets, in the new order.
    PropertyField *first = field("field-1");
    // Removes field-2, then swaps the first two that remain, which puts field-3 ahead of field-1.
    viewModel.fields.erase(viewModel.fields.begin() + 1);
    std::swap(viewModel.fields[0], viewModel.fields[1]);
    applyNow();
    EXPECT_EQ(field("field-2"), nullptr);
    EXPECT_EQ(field("field-1"), first);
    EXPECT_EQ(field("field-3"), third);
    EXPECT_LT(field("field-3")->mapTo(panel, QPoint()).y(), first->mapTo(panel, QPoint()).y());
}

TEST_F(SubtitlesTest, MenuRenameAndDeleteReportTheirRowsField)
{
    addFields(3);
    applyNow();
    chooseFromMenu("field-2", "Rename");
    EXPECT_EQ(renamed, std::vector<std::string>{"field-2"});
    EXPECT_TRUE(deleted.empty());
    // The delete callback only records the uid, so the rows stay as they were and one call can be
    // told from the other.
    chooseFromMenu("field-3", "Delete");
    EXPECT_EQ(deleted, std::vector<std::string>{"field-3"});
    EXPECT_EQ(renamed.size(), 1u);
}

TEST_F(SubtitlesTest, AbsentCallbacksDisableTheirControls)
{
    addFields(1);
    SubtitlesViewModel bare = viewModel;
    // This model has no callbacks, so the add button and the field are disabled. Applying a
    // complete model afterwards must enable the same controls again.
    panel->apply(bare);
    EXPECT_FALSE(shown<QToolButton>(panel, "setup.subtitles.add")->isEnabled());
    EXPECT_FALSE(field("field-1")->isEnabled());
    applyNow();
    EXPECT_TRUE(shown<QToolButton>(panel, "setup.subtitles.add")->isEnabled());
    EXPECT_TRUE(field("field-1")->isEnabled());
}

} // namespace
} // namespace tavrel::testing
