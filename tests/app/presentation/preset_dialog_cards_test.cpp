/*
 * Exercises the preset dialogs (create, delete, combine) and the colour tag widgets. The dialog
 * tests open a card on the shared host, work it by object name and read the returned future. For
 * the combine dialog, the fixture's helpers find the numbered rows afresh on each call, because
 * the rows change as presets are added and removed. The selector tests put the widget in a plain
 * window and record what it reports, since a click does not change its selection by itself.
 */
#include "app/presentation/qt_preset_dialogs.h"
#include "core/controls/color_tag.h"
#include "core/controls/color_tag_selector.h"
#include "setup_dialogs_test_support.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QToolButton>

#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

// A tag of -1 means that the preset has no colour tag; other values index
// PresetModel::colorTags().
PresetModel preset(const std::string &uid, const std::string &name, std::int64_t tag = -1)
{
    PresetModel model;
    model.uid = uid;
    model.name = name;
    model.colorTagIndex = tag;
    return model;
}

// Keeps the order and any repeats, because the order of a combination is part of what the tests
// compare.
std::vector<std::string> uidsOf(const std::vector<PresetModel> &presets)
{
    std::vector<std::string> uids;
    for (const PresetModel &model : presets)
        uids.push_back(model.uid);
    return uids;
}

class PresetDialogsTest : public SetupDialogsTest
{
protected:
    void SetUp() override
    {
        SetupDialogsTest::SetUp();
        presetDialogs.setHost(host);
    }

    // Gives null when the row has no selector on show, so a test that expects a row should check
    // the row count first.
    QComboBox *selector(int row) const
    {
        return shown<QComboBox>(host, QString("presetNesting.row.%1.selector").arg(row));
    }

    // A missing label gives a null string, which equals "" in a comparison and does not crash the
    // test.
    QString rowLabel(int row) const
    {
        auto *label = shown<QLabel>(host, QString("presetNesting.row.%1.label").arg(row));
        return label ? label->text() : QString();
    }

    static QStringList optionsOf(const QComboBox *combo)
    {
        QStringList names;
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        return names;
    }

    // Opens the drop-down with a click and picks the entry, as the user would.
    void choose(int row, const QString &name)
    {
        QComboBox *combo = selector(row);
        // A fatal check in a helper ends only the helper. The calling test carries on, so its next
        // row check fails as well.
        ASSERT_NE(combo, nullptr);
        // findText gives -1 for a name the row does not offer, and the check below then prints
        // that name.
        const int index = combo->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView *list = combo->view();
        // The list may open with a delay, so this polls for up to two seconds before sending keys.
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 2000);
        // The keys of the open list: a click right after opening is taken as the opening one.
        QTest::keyClick(list, Qt::Key_Home);
        // Starting from Home makes the steps independent of the current entry. For "Charlie" among
        // Alpha, Bravo and Charlie the index is 2, so two Downs reach it and Return picks it.
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        drainEvents();
    }

    void clickRemove(int row)
    {
        auto *remove = shown<QToolButton>(host, QString("presetNesting.row.%1.remove").arg(row));
        ASSERT_NE(remove, nullptr);
        QTest::mouseClick(remove, Qt::LeftButton);
        drainEvents();
    }

    // Counts up from row 0 and stops at the first number not shown, so it relies on the rows being
    // numbered without gaps. The empty row for adding counts too: one combined preset with others
    // left gives 2.
    int rowCount() const
    {
        int count = 0;
        while (shown(host, QString("presetNesting.row.%1").arg(count)))
            ++count;
        return count;
    }

    QtPresetDialogs presetDialogs;
    // Two presets with a tag and one without, so that both kinds of entry can be checked in one
    // list.
    const PresetModel a = preset("A", "Alpha", 2);
    const PresetModel b = preset("B", "Bravo");
    const PresetModel c = preset("C", "Charlie", 5);
};

TEST_F(PresetDialogsTest, CreateShowsItsTextsAndReturnsTheTypedName)
{
    QFuture<std::optional<AddNewPresetDialogResult>> future =
        presetDialogs.showAddNewPresetDialog();
    QWidget *card = shown(host, "dialog.addNewPreset");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 500);
    EXPECT_EQ(card->height(), 256);
    EXPECT_EQ(shown<QLabel>(card, "dialog.addNewPreset.title")->text(), "Create new preset");
    EXPECT_EQ(shown<QLineEdit>(card, "dialog.addNewPreset.name")->placeholderText(), "Name");
    EXPECT_EQ(focusedName(), "dialog.addNewPreset.name");
    EXPECT_EQ(button("dialog.addNewPreset.affirmative")->text(), "Create");
    EXPECT_EQ(button("dialog.addNewPreset.negative")->text(), "Cancel");

    type("Understudy night");
    click("dialog.addNewPreset.affirmative");
    const std::optional<AddNewPresetDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Understudy night");
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(PresetDialogsTest, CreateAndEnterCloseWithTheNameEvenWhenEmpty)
{
    struct Case
    {
        const char *name;
        QString typed;
        bool byEnter;
    };
    // Neither way of closing validates or trims: an empty name comes back empty, and three blanks
    // come back as three blanks.
    for (const Case &row : {Case{"create, empty", "", false}, Case{"enter, empty", "", true},
                            Case{"enter, blanks kept", "   ", true}}) {
        SCOPED_TRACE(row.name);
        QFuture<std::optional<AddNewPresetDialogResult>> future =
            presetDialogs.showAddNewPresetDialog();
        type(row.typed);
        if (row.byEnter)
            pressEnter();
        else
            click("dialog.addNewPreset.affirmative");
        const std::optional<AddNewPresetDialogResult> result = outcomeOf(future);
        ASSERT_TRUE(result);
        EXPECT_EQ(QString::fromStdString(result->name), row.typed);
        EXPECT_EQ(host->cardCount(), 0);
    }
}

// Both ways of leaving give an empty optional, so the typed name is lost. The combine dialog
// differs: its Cancel returns a result.
TEST_F(PresetDialogsTest, CreateCancelledOrDismissedGivesNoResult)
{
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel);
        QFuture<std::optional<AddNewPresetDialogResult>> future =
            presetDialogs.showAddNewPresetDialog();
        type("Matinee");
        if (byCancel)
            click("dialog.addNewPreset.negative");
        else
            clickOutside();
        EXPECT_EQ(outcomeOf(future), std::nullopt);
        EXPECT_EQ(host->cardCount(), 0);
    }
}

TEST_F(PresetDialogsTest, DeleteAsksByNameAndAnswersPerButton)
{
    struct Case
    {
        const char *name;
        QString button; // "" presses outside
        // Three outcomes: true for Delete, false for Cancel, empty when nothing was answered.
        std::optional<bool> answer;
    };
    for (const Case &row :
         {Case{"delete", "dialog.deletePreset.delete", true},
          Case{"cancel", "dialog.deletePreset.cancel", false}, Case{"outside", "", std::nullopt}}) {
        SCOPED_TRACE(row.name);
        QFuture<std::optional<bool>> future = presetDialogs.showDeletePresetDialog("Matinee");
        ASSERT_NE(shown(host, "dialog.deletePreset"), nullptr);
        EXPECT_EQ(shown<QLabel>(host, "dialog.deletePreset.title")->text(), "Delete Matinee");
        EXPECT_EQ(shown<QLabel>(host, "dialog.deletePreset.content")->text(), "Are you sure?");
        EXPECT_EQ(button("dialog.deletePreset.cancel")->text(), "Cancel");
        EXPECT_EQ(button("dialog.deletePreset.delete")->text(), "Delete");
        if (row.button.isEmpty())
            clickOutside();
        else
            click(row.button);
        EXPECT_EQ(outcomeOf(future), row.answer);
        EXPECT_EQ(host->cardCount(), 0);
    }
}

// The dialog is given the name for its title, the current combination and all presets. With only
// Bravo combined there is one filled row and one empty row for adding.
TEST_F(PresetDialogsTest, CombineShowsTheRowsOfTheCurrentCombination)
{
    QFuture<std::optional<CombinePresetsDialogResult>> future =
        presetDialogs.showCombinePresetsDialog("Alpha", {b}, {a, b, c});
    QWidget *card = shown(host, "dialog.combinePresets");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), 575);
    EXPECT_EQ(card->height(), 250);
    EXPECT_EQ(shown<QLabel>(card, "dialog.combinePresets.title")->text(), "Combine Alpha with..");
    EXPECT_EQ(button("dialog.combinePresets.goToSettings")->text(), "Go to Preset Setup");
    EXPECT_EQ(button("dialog.combinePresets.affirmative")->text(), "Combine");
    EXPECT_EQ(button("dialog.combinePresets.negative")->text(), "Cancel");
    // "Go to Preset Setup" sits at the left, the closing buttons at the right.
    EXPECT_LT(button("dialog.combinePresets.goToSettings")->mapTo(card, QPoint()).x(),
              button("dialog.combinePresets.negative")->mapTo(card, QPoint()).x());

    // The dialog gives no base: every preset is offered, the base included.
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(rowLabel(0), "Display combined with..");
    // A filled row offers all the presets, its own included.
    EXPECT_EQ(optionsOf(selector(0)), (QStringList{"Alpha", "Bravo", "Charlie"}));
    EXPECT_EQ(selector(0)->currentText(), "Bravo");
    EXPECT_TRUE(shown<QToolButton>(host, "presetNesting.row.0.remove")->isEnabled());
    EXPECT_EQ(rowLabel(1), "Then with..");
    // The adding row leaves out what is combined already, so Bravo is missing here.
    EXPECT_EQ(optionsOf(selector(1)), (QStringList{"Alpha", "Charlie"}));
    // QComboBox shows its placeholder only while no entry is current, so the index has to be -1
    // for "Select" to appear.
    EXPECT_EQ(selector(1)->currentIndex(), -1);
    EXPECT_EQ(selector(1)->placeholderText(), "Select");
    // The adding row holds no preset yet, so there is nothing to remove.
    EXPECT_FALSE(shown<QToolButton>(host, "presetNesting.row.1.remove")->isEnabled());
    // A preset's tag shows in its entry; one without a tag gets no coloured dot.
    const QImage tagged = selector(0)->itemIcon(0).pixmap(12, 12).toImage();
    // Samples the middle of the icon, away from the smoothed edge of the dot. Entry 0 is Alpha,
    // whose tag is 2.
    EXPECT_EQ(tagged.pixelColor(tagged.width() / 2, tagged.height() / 2).rgba(),
              QColor::fromRgba(PresetModel::colorTags()[2].toColor()).rgba());
    const QImage untagged = selector(0)->itemIcon(1).pixmap(12, 12).toImage();
    // Entry 1 is Bravo, without a tag: its icon is transparent in the middle.
    EXPECT_EQ(untagged.pixelColor(untagged.width() / 2, untagged.height() / 2).alpha(), 0);

    click("dialog.combinePresets.negative");
    const std::optional<CombinePresetsDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    // Cancel is a result of its own type with an empty list, not an empty optional. That is kept
    // for a press outside.
    EXPECT_EQ(result->type, CombinePresetsDialogResultType::cancel);
    EXPECT_TRUE(result->presets.empty());
}

TEST_F(PresetDialogsTest, CombineCommitsTheEditedList)
{
    QFuture<std::optional<CombinePresetsDialogResult>> future =
        presetDialogs.showCombinePresetsDialog("Alpha", {b}, {a, b, c});
    // Choosing in a row that holds a preset appends, also a preset combined already.
    choose(0, "Charlie");
    // The list went from [B] to [B, C]. Alpha is still free, so an adding row follows: 2 + 1 rows.
    ASSERT_EQ(rowCount(), 3);
    EXPECT_EQ(selector(0)->currentText(), "Bravo");
    EXPECT_EQ(selector(1)->currentText(), "Charlie");
    EXPECT_EQ(optionsOf(selector(2)), QStringList{"Alpha"});
    choose(1, "Bravo");
    // Row 1 held Charlie and stays as it is; Bravo goes to the end. The list is now [B, C, B] plus
    // the adding row.
    ASSERT_EQ(rowCount(), 4);
    EXPECT_EQ(selector(2)->currentText(), "Bravo");
    // Removing takes the first occurrence away.
    clickRemove(2);
    // [B, C, B] has become [C, B], again with an adding row for Alpha.
    ASSERT_EQ(rowCount(), 3);
    EXPECT_EQ(selector(0)->currentText(), "Charlie");
    EXPECT_EQ(selector(1)->currentText(), "Bravo");
    // Once every preset is combined no adding row follows.
    choose(2, "Alpha");
    // [C, B, A] uses all three presets, so the count stays at 3: the adding row has turned into
    // Alpha's.
    EXPECT_EQ(rowCount(), 3);
    EXPECT_FALSE(future.isFinished());

    click("dialog.combinePresets.affirmative");
    const std::optional<CombinePresetsDialogResult> result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->type, CombinePresetsDialogResultType::commit);
    // The result follows the order of the rows, not the order in which the presets were passed in.
    EXPECT_EQ(uidsOf(result->presets), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(PresetDialogsTest, CombineClosesPerButtonWithoutAnEdit)
{
    struct Case
    {
        const char *name;
        QString button; // "" presses outside
        // Empty for a press outside, where no result is expected at all.
        std::optional<CombinePresetsDialogResultType> type;
        std::vector<std::string> presets;
    };
    // Only Combine hands back the list, here unchanged as B and C. Cancel and the way to the
    // settings return their type with no presets, so a caller must not read an empty list from
    // them as a cleared combination.
    for (const Case &row : {Case{"combine",
                                 "dialog.combinePresets.affirmative",
                                 CombinePresetsDialogResultType::commit,
                                 {"B", "C"}},
                            Case{"cancel",
                                 "dialog.combinePresets.negative",
                                 CombinePresetsDialogResultType::cancel,
                                 {}},
                            Case{"go to settings",
                                 "dialog.combinePresets.goToSettings",
                                 CombinePresetsDialogResultType::goToSettings,
                                 {}},
                            Case{"outside", "", std::nullopt, {}}}) {
        SCOPED_TRACE(row.name);
        QFuture<std::optional<CombinePresetsDialogResult>> future =
            presetDialogs.showCombinePresetsDialog("Alpha", {b, c}, {a, b, c});
        if (row.button.isEmpty())
            clickOutside();
        else
            click(row.button);
        const std::optional<CombinePresetsDialogResult> result = outcomeOf(future);
        // Fatal, because the expected type is dereferenced below whenever there is a result.
        ASSERT_EQ(result.has_value(), row.type.has_value());
        if (result) {
            EXPECT_EQ(result->type, *row.type);
            EXPECT_EQ(uidsOf(result->presets), row.presets);
        }
        EXPECT_EQ(host->cardCount(), 0);
    }
}

TEST_F(PresetDialogsTest, CombineWithASinglePresetShowsTheFallback)
{
    // Alpha is the only preset there is, so it has nothing to combine with and a text takes the
    // place of the rows.
    QFuture<std::optional<CombinePresetsDialogResult>> future =
        presetDialogs.showCombinePresetsDialog("Alpha", {}, {a});
    auto *fallback = shown<QLabel>(host, "presetNesting.fallback");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->text(), "Create more then one Preset to enable Preset Combinations.");
    EXPECT_EQ(rowCount(), 0);
    clickOutside();
    EXPECT_EQ(outcomeOf(future), std::nullopt);
}

class ColorTagSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setFixedSize(700, 200);
        selector = new ColorTagSelector(ColorTagSelectorLabelPosition::bottom, &window);
        selector->setGeometry(0, 0, 700, 200);
        // Only records the index. It does not call setSelectedIndex, so a change of selection
        // would have to come from the widget itself.
        selector->setOnChanged([this](int index) { reported.push_back(index); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    ColorTagSelector *selector = nullptr;
    std::vector<int> reported;
};

// Clear reports -1 even though -1 is selected already, so the selector does not suppress a report
// that changes nothing.
TEST_F(ColorTagSelectorTest, ReportsTheClickedTagAndClearEvenWithNoneSelected)
{
    selector->setSelectedIndex(-1);
    QTest::mouseClick(shown<QToolButton>(selector, "colorTagSelector.clear"), Qt::LeftButton);
    QTest::mouseClick(selector->chit(0), Qt::LeftButton);
    QTest::mouseClick(selector->chit(12), Qt::LeftButton);
    EXPECT_EQ(reported, (std::vector<int>{-1, 0, 12}));
    // The chits run from 0 to 12; an index past the last gives null.
    EXPECT_EQ(selector->chit(13), nullptr);
    // A chit shows its tag's colour in its dot.
    for (const int index : {0, 7, 12}) {
        SCOPED_TRACE(index);
        const QImage image = selector->chit(index)->grab().toImage();
        // Samples the middle column at a height that lies within the dot. Comparing rgb() leaves
        // the alpha out.
        EXPECT_EQ(image.pixelColor(image.width() / 2, 16).rgb(),
                  QColor::fromRgba(PresetModel::colorTags()[std::size_t(index)].toColor()).rgb());
    }
    // Clicking reports only: the selection follows the state it is given.
    EXPECT_EQ(selector->selectedIndex(), -1);
}

TEST_F(ColorTagSelectorTest, TheSelectedChitShowsItsBarAndTheLabelIsUnderTheColours)
{
    selector->setSelectedIndex(3);
    // The bar fades, so its opacity is polled. Waiting for the full 1.0 before selecting another
    // chit makes the later 0.0 prove that the bar faded out, and not that it had never appeared.
    QTRY_COMPARE_WITH_TIMEOUT(selector->chit(3)->indicatorOpacity(), 1.0, 2000);
    selector->setSelectedIndex(5);
    QTRY_COMPARE_WITH_TIMEOUT(selector->chit(3)->indicatorOpacity(), 0.0, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(selector->chit(5)->indicatorOpacity(), 1.0, 2000);
    // Goes through all thirteen chits, so a selection left behind on chit 3 would be caught.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(selector->chit(i)->isSelected(), i == 5) << i;

    auto *label = shown<QLabel>(selector, "colorTagSelector.label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Color Tag");
    // Both positions are mapped into the selector, because the label and the chit may have
    // different parents. The chit's y plus its height less 1 is its last pixel row: a chit at y 0
    // and 40 high ends at 39, so the label has to start at 40 or lower.
    EXPECT_GT(label->mapTo(selector, QPoint()).y(),
              selector->chit(0)->mapTo(selector, QPoint()).y() + selector->chit(0)->height() - 1);
}

TEST_F(ColorTagSelectorTest, WithoutACallbackItIsDisabled)
{
    // Replaces the recording callback with an empty one. As with the dialog buttons, a control
    // that has nobody to report to is disabled.
    selector->setOnChanged({});
    EXPECT_FALSE(selector->isEnabled());
    QTest::mouseClick(selector->chit(1), Qt::LeftButton);
    // Also shows that the callback from the set-up has been dropped and is no longer called.
    EXPECT_TRUE(reported.empty());
}

TEST(ColorTagTest, PaintsAFilledDotOfItsSize)
{
    ColorTag tag(QColor(200, 30, 40));
    EXPECT_EQ(tag.size(), QSize(12, 12));
    const QImage image = tag.grab().toImage();
    EXPECT_EQ(image.pixelColor(6, 6).rgb(), QColor(200, 30, 40).rgb());
    // The dot fills a 12 by 12 square, so its radius is at most 6. The middle of the corner pixel
    // is about 7.8 from the centre, so it stays transparent.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

} // namespace
} // namespace tavrel::testing
