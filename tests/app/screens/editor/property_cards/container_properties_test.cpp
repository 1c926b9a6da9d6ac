/*
 * These tests drive the container card through its view model: params go in with apply, and user
 * actions come out through the callbacks stored in those params. The fixture's callbacks only log
 * a line for each report, so a test can compare the exact sequence and see that the card keeps
 * showing what it was last given. One test feeds reports back into the card instead, which closes
 * the loop as an editor would. Expectations must be read after apply, because labels, enabled
 * states and the order of the rows all depend on the current axis and wrap values.
 */
#include "app/screens/editor/properties/container_properties.h"
#include "app/screens/editor/properties/container_selectors.h"
#include "core/theme/contrast.h"

#include "property_cards_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

namespace tavrel {
namespace {

// Used for trace messages only; the mixed state has no Axis value and is named by the callers.
const char *name(Axis axis)
{
    return axis == Axis::horizontal ? "horizontal" : "vertical";
}

class ContainerPropertiesTest : public testing::CardTest
{
protected:
    // Each test gets its own card, so no params or logged reports carry over from another test.
    void SetUp() override
    {
        card = new ContainerProperties;
        showCard(card);
    }

    // The stored alignments are chosen to be recognisable: spaceBetween is entry 4 of the main
    // axis list, end is entry 2 of the cross list, spaceAround is entry 5 of the run list and
    // bottomOrRightHeavy is entry 1 of the loading list. None of them is the first entry, so a
    // dropdown that fell back to index 0 would be noticed. Passing nullopt for wrap or axis stands
    // for a selection whose containers disagree.
    ContainerPropertiesViewModel params(std::optional<bool> wrap = false,
                                        std::optional<Axis> axis = Axis::horizontal)
    {
        ContainerPropertiesViewModel p;
        p.canEditItems = true;
        p.wrapEnabled = wrap;
        p.axis = axis;
        p.mainAxisAlignment = MainAxisAlignment::spaceBetween;
        p.crossAxisAlignment = CrossAxisAlignment::end;
        p.runAlignment = RunAlignment::spaceAround;
        p.runLoading = ContainerRunLoading::bottomOrRightHeavy;
        // The callbacks log and change nothing, so after a report the card still holds the old
        // params until a test applies new ones.
        p.onMainAxisAlignmentChanged = [this](MainAxisAlignment v) {
            calls.push_back("main " + toString(v));
        };
        p.onCrossAxisAlignmentChanged = [this](CrossAxisAlignment v) {
            calls.push_back("cross " + toString(v));
        };
        p.onAxisChanged = [this](Axis v) { calls.push_back("axis " + toString(v)); };
        p.onRunAlignmentChanged = [this](RunAlignment v) { calls.push_back("run " + toString(v)); };
        p.onRunLoadingChanged = [this](ContainerRunLoading v) {
            calls.push_back("loading " + toString(v));
        };
        p.onWrapChanged = [this](bool v) { calls.push_back(v ? "wrap true" : "wrap false"); };
        p.onEditItems = [this] { calls.push_back("edit"); };
        p.onAddItems = [this] { calls.push_back("add"); };
        p.onFinishAddingItems = [this] { calls.push_back("finish"); };
        return p;
    }

    // A null result is meaningful: the tests use it to show that a control is not on display.
    template <class W = QWidget> W *find(const char *suffix) const
    {
        return testing::shown<W>(card,
                                 QStringLiteral("containerProperties.") + QLatin1String(suffix));
    }
    QComboBox *mainAxis() const { return card->mainAxisSelector(); }
    QComboBox *crossAxis() const { return card->crossAxisSelector(); }
    QComboBox *runAlignment() const { return card->runAlignmentSelector(); }
    QComboBox *runLoading() const { return card->runLoadingSelector(); }
    // Takes the full object name, unlike find, because some labels belong to the alignment
    // shuffler and carry its prefix.
    QLabel *label(const char *objectName) const
    {
        return testing::shown<QLabel>(card, QLatin1String(objectName));
    }

    ContainerProperties *card = nullptr;
};

TEST_F(ContainerPropertiesTest, WrappingDecidesWhichSpacingsApply)
{
    struct Row
    {
        const char *what;
        std::optional<bool> wrap;
        Axis axis;
        Qt::CheckState box;
        bool crossEnabled;
        QString crossShown;
        bool overflowEnabled;
    };
    // The stored cross alignment is end in every row. It shows as Bottom or Right while wrapping
    // is off, but a disabled cross dropdown shows the centre entry instead, Middle or Center by
    // axis. A mixed wrap value enables and disables the same dropdowns as wrapping on; only the
    // box differs.
    const Row rows[] = {
        {"off", false, Axis::horizontal, Qt::Unchecked, true, "Bottom", false},
        {"on", true, Axis::horizontal, Qt::Checked, false, "Middle", true},
        {"on, vertical", true, Axis::vertical, Qt::Checked, false, "Center", true},
        {"mixed", std::nullopt, Axis::horizontal, Qt::PartiallyChecked, false, "Middle", true},
        {"off, vertical", false, Axis::vertical, Qt::Unchecked, true, "Right", false},
    };
    // All rows run on one card, so each also checks the move from the previous state, such as the
    // cross dropdown being enabled again after the mixed row.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        card->apply(params(row.wrap, row.axis));
        EXPECT_EQ(card->wrapBox()->checkState(), row.box);
        EXPECT_EQ(crossAxis()->isEnabled(), row.crossEnabled);
        EXPECT_EQ(crossAxis()->currentText(), row.crossShown);
        EXPECT_EQ(runAlignment()->isEnabled(), row.overflowEnabled);
        EXPECT_EQ(runLoading()->isEnabled(), row.overflowEnabled);
        EXPECT_TRUE(mainAxis()->isEnabled());
        // The tooltip is expected in every row, even while the dropdown is enabled.
        EXPECT_EQ(crossAxis()->toolTip(),
                  QStringLiteral("Option disabled when 'Wrap Overflow' is enabled."));
        // The overflowed rows keep showing their stored values while disabled.
        EXPECT_EQ(runAlignment()->currentText(), QStringLiteral("Space Around"));
    }
}

TEST_F(ContainerPropertiesTest, AClickOnTheWrapBoxTurnsWrappingOnOnlyFromEmpty)
{
    struct Row
    {
        std::optional<bool> wrap;
        const char *reported;
        Qt::CheckState shownAfter;
    };
    // From the mixed state a click reports false. The usual cycle of a tristate QCheckBox would go
    // from partially checked to checked, so the card has to decide the reported value itself.
    const Row rows[] = {
        {false, "wrap true", Qt::Unchecked},
        {true, "wrap false", Qt::Checked},
        {std::nullopt, "wrap false", Qt::PartiallyChecked},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reported);
        card->apply(params(row.wrap));
        click(card->wrapBox());
        // Exactly one report is expected per click; a second one caused by resetting the box would
        // make the lists differ.
        EXPECT_EQ(take(), (testing::Calls{row.reported}));
        // Until the state comes back, the box shows what the params say.
        EXPECT_EQ(card->wrapBox()->checkState(), row.shownAfter);
    }
    auto *text = label("containerProperties.wrapLabel");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Wrap Overflow"));
}

TEST_F(ContainerPropertiesTest, EntriesAndLabelsFollowTheAxis)
{
    struct Row
    {
        std::optional<Axis> axis;
        QStringList main;
        QStringList cross;
        QStringList run;
        QStringList loading;
        QString loadingLabel;
    };
    const QStringList spaces{"Space Evenly", "Space Between", "Space Around"};
    // The main and cross lists swap their position names with the axis, and the run list follows
    // the direction opposite to the main one. A mixed axis uses the horizontal wording throughout.
    const Row rows[] = {
        {Axis::horizontal,
         QStringList{"Left", "Center", "Right"} + spaces,
         {"Top", "Middle", "Bottom", "Fill"},
         QStringList{"Top", "Middle", "Bottom"} + spaces,
         {"Top Heavy", "Bottom Heavy"},
         "Row Loading"},
        {Axis::vertical,
         QStringList{"Top", "Middle", "Bottom"} + spaces,
         {"Left", "Center", "Right", "Fill"},
         QStringList{"Left", "Center", "Right"} + spaces,
         {"Left Heavy", "Right Heavy"},
         "Column Loading"},
        {std::nullopt,
         QStringList{"Left", "Center", "Right"} + spaces,
         {"Top", "Middle", "Bottom", "Fill"},
         QStringList{"Top", "Middle", "Bottom"} + spaces,
         {"Top Heavy", "Bottom Heavy"},
         "Row Loading"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.axis ? name(*row.axis) : "mixed");
        card->apply(params(false, row.axis));
        EXPECT_EQ(entriesOf(mainAxis()), row.main);
        EXPECT_EQ(entriesOf(crossAxis()), row.cross);
        EXPECT_EQ(entriesOf(runAlignment()), row.run);
        EXPECT_EQ(entriesOf(runLoading()), row.loading);
        EXPECT_EQ(label("containerProperties.runLoadingLabel")->text(), row.loadingLabel);
        // Unlike the loading label above, this text is the same for both axes.
        EXPECT_EQ(label("containerProperties.runAlignmentLabel")->text(),
                  QStringLiteral("Overflowed Row Spacing"));
        // The stored values stay chosen when only the labels change.
        EXPECT_EQ(mainAxis()->currentIndex(), 4);
        // Index 1 is Bottom Heavy or Right Heavy depending on the axis: the value stays put while
        // its text changes.
        EXPECT_EQ(runLoading()->currentIndex(), 1);
        // The width is fixed, so longer or shorter entry texts do not move the layout when the
        // axis changes.
        for (QComboBox *box : {mainAxis(), crossAxis(), runAlignment(), runLoading()})
            EXPECT_EQ(box->width(), 164);
    }
}

TEST_F(ContainerPropertiesTest, HorizontalSpacingAlwaysComesFirst)
{
    // Going back to horizontal at the end checks that the rows swap in both directions, not just
    // away from the initial order.
    for (const Axis axis : {Axis::horizontal, Axis::vertical, Axis::horizontal}) {
        SCOPED_TRACE(name(axis));
        card->apply(params(false, axis));
        // Qt applies layout changes through posted events, so positions read before these are
        // handled could still be those of the previous axis.
        testing::drainEvents();
        // The main axis dropdown controls horizontal spacing only when the axis is horizontal. For
        // a vertical axis the cross dropdown does, so it has to move to the top.
        QWidget *first =
            axis == Axis::horizontal ? static_cast<QWidget *>(mainAxis()) : crossAxis();
        QWidget *second =
            axis == Axis::horizontal ? static_cast<QWidget *>(crossAxis()) : mainAxis();
        QLabel *horizontal = label("alignmentSelectorShuffler.horizontalLabel");
        QLabel *vertical = label("alignmentSelectorShuffler.verticalLabel");
        ASSERT_NE(horizontal, nullptr);
        ASSERT_NE(vertical, nullptr);
        EXPECT_EQ(horizontal->text(), QStringLiteral("Horizontal Spacing"));
        EXPECT_EQ(vertical->text(), QStringLiteral("Vertical Spacing"));
        // Positions are mapped to the card because y values of widgets with different parents
        // cannot be compared directly.
        const auto top = [this](QWidget *w) { return w->mapTo(card, QPoint(0, 0)).y(); };
        // Each label sits below its dropdown, so the order from the top is dropdown, horizontal
        // label, dropdown, vertical label.
        EXPECT_LT(top(first), top(horizontal));
        EXPECT_LT(top(horizontal), top(second));
        EXPECT_LT(top(second), top(vertical));
    }
}

// As in the editor: the report changes the state, and the new params arrive from inside the
// callback.
TEST_F(ContainerPropertiesTest, ReportsComeBackAsNewParamsFromInsideTheCallback)
{
    // The lambdas capture p by reference, so it has to outlive every click below. Copies of it
    // carry the callbacks along, which keeps the card reporting after each apply.
    ContainerPropertiesViewModel p = params(false, Axis::horizontal);
    p.onWrapChanged = [&](bool wrap) {
        ContainerPropertiesViewModel next = p;
        next.wrapEnabled = wrap;
        // This apply replaces the card's params while a callback that came from them is still
        // running, so the card must cope with its state changing before the call returns.
        card->apply(next);
    };
    p.onAxisChanged = [&](Axis axis) {
        // Starting from the card's current params keeps earlier changes. A copy of p would bring
        // back the axis and alignment it was first given.
        ContainerPropertiesViewModel next = card->params();
        next.axis = axis;
        card->apply(next);
    };
    p.onMainAxisAlignmentChanged = [&](MainAxisAlignment value) {
        ContainerPropertiesViewModel next = card->params();
        next.mainAxisAlignment = value;
        card->apply(next);
    };
    card->apply(p);

    click(card->wrapBox());
    EXPECT_EQ(card->wrapBox()->checkState(), Qt::Checked);
    EXPECT_FALSE(crossAxis()->isEnabled());
    click(card->wrapBox());
    EXPECT_EQ(card->wrapBox()->checkState(), Qt::Unchecked) << "ticked goes to off";

    // The new axis must reach the dropdown within the click itself; the choice below then picks
    // from the vertical entries, where index 2 is Bottom and stands for end.
    click(find("vertical"));
    EXPECT_EQ(entriesOf(mainAxis()).first(), QStringLiteral("Top"));
    ASSERT_TRUE(choose(mainAxis(), 2));
    EXPECT_EQ(card->params().mainAxisAlignment, MainAxisAlignment::end);
    EXPECT_EQ(mainAxis()->currentText(), QStringLiteral("Bottom"));
}

TEST_F(ContainerPropertiesTest, AxisTogglesShowTheCommonAxisAndReportAPress)
{
    auto *horizontal = find<QToolButton>("horizontal");
    auto *vertical = find<QToolButton>("vertical");
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(horizontal->size(), QSize(28, 28));

    // With nullopt both comparisons are false, so neither toggle is pressed for a mixed selection.
    const std::optional<Axis> axes[] = {Axis::horizontal, Axis::vertical, std::nullopt};
    for (const std::optional<Axis> &axis : axes) {
        SCOPED_TRACE(axis ? name(*axis) : "mixed");
        card->apply(params(false, axis));
        EXPECT_EQ(horizontal->isChecked(), axis == Axis::horizontal);
        EXPECT_EQ(vertical->isChecked(), axis == Axis::vertical);
    }
    // The pressed toggle shows it: its frame stands out from the one of the toggle that is off.
    card->apply(params(false, Axis::horizontal));
    // The rendered window is sampled at the left edge of each toggle, halfway down its 28 pixels,
    // where the frame is drawn. Widget positions are used directly as image pixels, which matches
    // at a device pixel ratio of 1.
    const QImage shown = window.grab().toImage();
    const QPoint edge(0, 14);
    const QColor on = shown.pixelColor(horizontal->mapTo(&window, edge));
    const QColor off = shown.pixelColor(vertical->mapTo(&window, edge));
    EXPECT_GE(theme::contrastRatio(on, off), theme::kControlContrast)
        << on.name().toStdString() << " against " << off.name().toStdString();

    card->apply(params(false, Axis::horizontal));
    click(vertical);
    click(horizontal);
    // The second click lands on the toggle that is already on, since no new params followed the
    // first, and it is still reported.
    EXPECT_EQ(take(), (testing::Calls{"axis Axis.vertical", "axis Axis.horizontal"}));
    EXPECT_TRUE(horizontal->isChecked()) << "a press does not flip what the params show";
    EXPECT_FALSE(vertical->isChecked());
}

TEST_F(ContainerPropertiesTest, AddItemsModeSwapsAddForFinish)
{
    ContainerPropertiesViewModel p = params();
    card->apply(p);
    auto *add = find<QPushButton>("addItems");
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isEnabled());
    // Finish is absent outside the adding mode, not merely disabled.
    EXPECT_EQ(find("finish"), nullptr);
    click(add);
    EXPECT_EQ(take(), (testing::Calls{"add"}));

    p.isContainerizing = true;
    card->apply(p);
    // The pointer fetched before apply is used again here, so the card has to keep the same button
    // across updates.
    EXPECT_FALSE(add->isEnabled());
    auto *finish = find<QPushButton>("finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_GT(finish->geometry().left(), add->geometry().right()) << "at the right";
    // The click on the disabled button must leave no trace: the log below holds the finish report
    // alone.
    click(add);
    click(finish);
    EXPECT_EQ(take(), (testing::Calls{"finish"}));

    p.isContainerizing = false;
    card->apply(p);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(find("finish"), nullptr);
}

TEST_F(ContainerPropertiesTest, EditItemsOnlyForOneContainerWithItems)
{
    ContainerPropertiesViewModel p = params();
    card->apply(p);
    auto *edit = find<QPushButton>("editItems");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEnabled());
    click(edit);
    EXPECT_EQ(take(), (testing::Calls{"edit"}));

    // The callback is still set, so the flag alone is enough to disable the button.
    p.canEditItems = false;
    card->apply(p);
    EXPECT_FALSE(edit->isEnabled());
    click(edit);
    EXPECT_TRUE(take().empty());
}

TEST_F(ContainerPropertiesTest, ChoicesReportTheirValuesAndDisabledDropdownsNothing)
{
    card->apply(params(false, Axis::vertical));
    // The reported value depends on the index and not on the label: entry 0 reads Top on this axis
    // and reports start, while entry 3 of the cross list reads Fill and reports stretch.
    ASSERT_TRUE(choose(mainAxis(), 0));
    ASSERT_TRUE(choose(crossAxis(), 3));
    EXPECT_EQ(take(),
              (testing::Calls{"main MainAxisAlignment.start", "cross CrossAxisAlignment.stretch"}));

    // Wrapping on: the overflowed rows are set, the cross axis no longer.
    card->apply(params(true, Axis::horizontal));
    ASSERT_TRUE(choose(runAlignment(), 1));
    ASSERT_TRUE(choose(runLoading(), 0));
    // A disabled dropdown must not even open its list, and the log below confirms that it reports
    // nothing.
    click(crossAxis());
    EXPECT_FALSE(crossAxis()->view()->isVisible());
    EXPECT_EQ(take(), (testing::Calls{"run RunAlignment.center",
                                      "loading ContainerRunLoading.topOrLeftHeavy"}));
}

TEST_F(ContainerPropertiesTest, TheWheelOverADropdownChangesNothing)
{
    // Wrapping is on so that both overflow dropdowns are enabled; the cross dropdown is disabled
    // in this state and is left out of the loop.
    card->apply(params(true, Axis::horizontal));
    for (QComboBox *box : {mainAxis(), runAlignment(), runLoading()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        const int before = box->currentIndex();
        const QPoint at = box->rect().center();
        // Both directions are needed because a dropdown on its last entry could only move up. The
        // run dropdown starts at 5 of 0 to 5 and the loading one at 1 of 0 to 1, so only the
        // positive delta could shift them.
        for (const int delta : {-120, 120}) {
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        EXPECT_EQ(box->currentIndex(), before);
    }
    // The main dropdown starts at entry 4 and could step to 5 and back, leaving the index
    // unchanged. The empty log covers that case.
    EXPECT_TRUE(take().empty());
}

TEST_F(ContainerPropertiesTest, ControlsWithoutCallbackAreDisabled)
{
    // A default view model has no callbacks, and a control that could not report anything must not
    // accept input.
    card->apply(ContainerPropertiesViewModel{});
    for (const char *control : {"addItems", "editItems", "horizontal", "vertical", "wrap"}) {
        SCOPED_TRACE(control);
        // The controls stay visible while disabled; this also guards the dereference that follows.
        ASSERT_NE(find(control), nullptr);
        EXPECT_FALSE(find(control)->isEnabled());
    }
    for (QComboBox *box : {mainAxis(), crossAxis(), runAlignment(), runLoading()})
        EXPECT_FALSE(box->isEnabled());
}

} // namespace
} // namespace tavrel
