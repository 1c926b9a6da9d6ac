// The guided tour on the real window: started by the demonstration show, walked step by step
// with the very controls its cards name, its boxes over those controls, and its end.
#include "app_window_fixture.h"

#include "app/effects/splash/splash_actions.h"
#include "app/screens/tour/tour_manager.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/editor/editor_actions.h"
#include "core/layout-canvas/layout_canvas.h"
#include "support/widget_lookup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <map>

namespace tavrel::testing {
namespace {

using namespace std::chrono_literals;

const QSize kWindowSize(1600, 900);

// Maps to the top-level window, so widgets with different parents can be compared. The right and
// bottom of a QRect are the last pixels inside it, not the edge after them.
QRect rectInWindow(const QWidget &widget)
{
    return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

// A widget counts as within itself, and a null widget as within nothing, so the result of childAt
// can be passed in unchecked.
bool isWithin(const QWidget *widget, const QWidget *ancestor)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget == ancestor)
            return true;
    }
    return false;
}

// Walks the tour by doing what the steps ask. Several helpers use ASSERT, which leaves only the
// helper and not the calling test, so walkTo looks for a recorded fatal failure before it goes on.
class TourWindowTest : public AppWindowTest
{
protected:
    virtual QSize windowSize() const { return kWindowSize; }

    void mountFirstScreen() override
    {
        AppWindowTest::mountFirstScreen();
        window().resize(windowSize());
        // The size reaches the store a while after the resize. Without this wait a test could
        // compare positions from the layout of the old size.
        ASSERT_TRUE(
            eventuallyAdvancing([&] { return state().windowState->size == QSizeF(windowSize()); }));
    }

    const TourState &tour() const { return *state().tourState; }

    // Each label of the rail stands right of its button, level with it.
    void expectRailLabelsBesideTheirButtons()
    {
        const std::pair<const char *, const char *> rows[] = {
            {"Show File Manager", "home.rail.fileManager"},
            {"Show Setup", "home.rail.setup"},
            {"Slide Editor", "home.rail.editor"},
            {"Application Settings", "home.rail.appSettings"},
            {"Manage Tavrel Lumeno devices", "home.rail.lumenos"},
        };
        const QList<QLabel *> labels = window().findChildren<QLabel *>("tour.label");
        for (const auto &[text, button] : rows) {
            SCOPED_TRACE(text);
            QLabel *label = nullptr;
            for (QLabel *each : labels)
                if (each->isVisible() && each->text() == QLatin1String(text))
                    label = each;
            ASSERT_TRUE(label);
            QWidget *control = shown(button);
            ASSERT_TRUE(control);
            const QRect mark = rectInWindow(*label);
            const QRect under = rectInWindow(*control);
            // Right of means past the button's last pixel; level means that the label's middle
            // lies within the button's height.
            EXPECT_GT(mark.left(), under.right());
            EXPECT_GE(mark.center().y(), under.top());
            EXPECT_LE(mark.center().y(), under.bottom());
        }
    }
    std::int64_t step() const { return tour().currentStepIndex; }

    // The step's text as the card shows it: a request at its end may stand in the instruction's
    // place.
    QString shownStepText() const
    {
        // A waiting step without an instruction of its own has the closing paragraph of its text
        // shown as the instruction. The two parts are joined again with the blank line that
        // separated them, so the result can be compared with the step's full text.
        QString text = textOf("tour.card.text");
        const QWidget *instruction = shown("tour.card.instruction");
        if (tour().currentStep.instruction.empty() && instruction)
            text += QStringLiteral("\n\n") + textOf("tour.card.instruction");
        return text;
    }

    // Opens the demonstration show as its splash button does and waits for the tour.
    void startDemoTour()
    {
        store().dispatch(loadDemoShowFromSplash());
        ASSERT_TRUE(eventuallyAdvancing([&] { return tour().isTouring; }));
        // A notice left from loading would push the card up from its place.
        dismissNotices();
        ASSERT_TRUE(eventually([&] { return shown("tour.card") != nullptr; }));
    }

    std::string slideId(std::size_t position) const
    {
        return state().slidesState->slides.keyAt(position);
    }

    void clickSlide(std::size_t position)
    {
        const QString name =
            QStringLiteral("editor.slideList.slide.") + QString::fromStdString(slideId(position));
        QWidget *thumbnail = shown(name);
        ASSERT_TRUE(thumbnail) << name.toStdString();
        QTest::mouseClick(thumbnail, Qt::LeftButton, {}, thumbnail->rect().center());
    }

    void choosePreset(const QString &name)
    {
        auto *dropdown = shownAs<QComboBox>("editor.presetSelector.dropdown");
        ASSERT_TRUE(dropdown);
        const int index = dropdown->findText(name);
        // findText gives -1 for an unknown name, and choosing index -1 would clear the selection
        // instead of failing.
        ASSERT_GE(index, 0);
        // What the user's choice in the open list reports.
        dropdown->setCurrentIndex(index);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so it is sent by
        // hand for listeners that wait for it.
        emit dropdown->activated(index);
    }

    // Does what the step on screen asks; Next where it asks for nothing.
    void doWhatTheStepAsks()
    {
        // Kept from before the action, as the action itself may already move the tour on.
        const std::int64_t before = step();
        // Steps 7 to 10 and 18 keep Next disabled until their request is met, so a press on Next
        // there would leave the tour standing.
        switch (before) {
        case 7:
            clickSlide(0);
            break;
        case 8:
            // The selection is dispatched instead of clicked on the canvas: the first element of
            // the first slide, which step 7 has selected.
            store().dispatch(
                SelectElements{{state().slidesState->slides.valueAt(0).elements.keyAt(0)}});
            break;
        case 9:
            clickSlide(1);
            break;
        case 10:
            choosePreset("Max Off");
            break;
        case 18:
            clickThroughBox("home.rail.lumenos");
            break;
        default:
            click("tour.card.next");
        }
        // Finishing the last step ends the tour, so its end counts as progress beside a new index.
        ASSERT_TRUE(eventually([&] { return step() != before || !tour().isTouring; }));
        drainEvents();
    }

    void walkTo(std::int64_t target)
    {
        // A failed action leaves the index where it was; without the check for fatal failures the
        // loop would repeat it forever. Only forward moves are possible, and a target already
        // passed fails the assertion below.
        while (tour().isTouring && step() < target && !::testing::Test::HasFatalFailure())
            doWhatTheStepAsks();
        ASSERT_EQ(step(), target);
    }

    std::vector<QWidget *> boxes() const
    {
        std::vector<QWidget *> shownBoxes;
        for (QWidget *box : window().findChildren<QWidget *>("tour.highlight")) {
            if (box->isVisible())
                shownBoxes.push_back(box);
        }
        return shownBoxes;
    }

    // Presses the control under the middle of the step's box, as the window finds it.
    void clickThroughBox(const QString &controlName)
    {
        const std::vector<QWidget *> shownBoxes = boxes();
        ASSERT_EQ(shownBoxes.size(), 1u);
        QWidget *control = shown(controlName);
        ASSERT_TRUE(control) << controlName.toStdString();
        const QPoint middle = rectInWindow(*control).center();
        // childAt passes over widgets that are transparent for mouse events and returns the
        // deepest one at the point, which may be a child of the control. The press goes to that
        // widget in its own coordinates, so a box that took the pointer would make this fail
        // instead of being bypassed.
        QWidget *hit = window().childAt(middle);
        ASSERT_TRUE(isWithin(hit, control))
            << "the box takes the pointer over " << controlName.toStdString();
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window(), middle));
    }
};

TEST_F(TourWindowTest, TheDemoShowStartsTheTourAfterItsDelay)
{
    store().dispatch(loadDemoShowFromSplash());
    // Loading counts as finished when the manifest names the demo show and no waiting message is
    // left; the delay is tested from there on.
    ASSERT_TRUE(eventuallyAdvancing([&] {
        return state().fileState->manifest.fileName == kDemoShowName && waitingMessage().isEmpty();
    }));
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::fileManager);
    // Four seconds on, with the pending events handled, the tour must still be waiting.
    m_clock.advance(4s);
    drainEvents();
    EXPECT_FALSE(tour().isTouring);
    EXPECT_EQ(shown("tour.card"), nullptr);

    ASSERT_TRUE(eventuallyAdvancing([&] { return tour().isTouring; }, 50ms));
    ASSERT_TRUE(eventually([&] { return shown("tour.card") != nullptr; }));
    EXPECT_EQ(textOf("tour.card.text").toStdString(), tour().currentStep.text);
    EXPECT_TRUE(textOf("tour.card.text").startsWith("Welcome to Tavrel Orvant!"));
    EXPECT_FALSE(shownAs<QAbstractButton>("tour.card.back")->isEnabled());
    EXPECT_TRUE(shownAs<QAbstractButton>("tour.card.next")->isEnabled());
    EXPECT_EQ(textOf("tour.card.dismiss"), "Dismiss");
    // Bottom right of the home page, 8 from both edges.
    const QRect card = rectInWindow(*shown("tour.card"));
    const QRect page = rectInWindow(*shown("tour"));
    EXPECT_EQ(card.right(), page.right() - 8);
    EXPECT_EQ(card.bottom(), page.bottom() - 8);
}

TEST_F(TourWindowTest, EveryStepOpensOnTheWindowWithItsBoxesOverTheControlsItNames)
{
    startDemoTour();
    // A step missing from this map must show no box at all, so a new highlight in the tour has to
    // be entered here.
    const std::map<std::int64_t, QString> boxedControls{
        {8, "editor.drawer"},      {9, "editor.drawer"},          {10, "editor.presetSelector"},
        {12, "editor.tool.trio"},  {14, "editor.presetSelector"}, {17, "home.appbar.exportSlides"},
        {18, "home.rail.lumenos"}, {20, "home.appbar.help"},
    };
    for (std::int64_t index = 0; index <= 20; ++index) {
        SCOPED_TRACE(index);
        // Keeps the loop counter and the tour together: an action that skipped or missed a step
        // stops the test here.
        ASSERT_EQ(step(), index);
        QWidget *card = shown("tour.card");
        ASSERT_TRUE(card);
        EXPECT_EQ(shownStepText().toStdString(), tour().currentStep.text);
        EXPECT_TRUE(rectInWindow(*shown("tour")).contains(rectInWindow(*card)));
        EXPECT_EQ(shownAs<QAbstractButton>("tour.card.back")->isEnabled(), index > 0);

        // What to do is in sight, never below the fold of the scrolling text.
        if (!tour().currentStep.instruction.empty()) {
            QWidget *instruction = shown("tour.card.instruction");
            ASSERT_TRUE(instruction);
            // visibleRegion leaves out what a scroll area or another ancestor clips, so equality
            // means that no line is cut off.
            EXPECT_EQ(instruction->visibleRegion().boundingRect(), instruction->rect());
            EXPECT_TRUE(rectInWindow(*card).contains(rectInWindow(*instruction)));
        }
        if (index == 2)
            expectRailLabelsBesideTheirButtons();

        const auto boxed = boxedControls.find(index);
        const std::vector<QWidget *> shownBoxes = boxes();
        if (boxed == boxedControls.end()) {
            EXPECT_TRUE(shownBoxes.empty());
        } else {
            ASSERT_EQ(shownBoxes.size(), 1u);
            QWidget *control = shown(boxed->second);
            ASSERT_TRUE(control) << boxed->second.toStdString();
            const QRect box = rectInWindow(*shownBoxes[0]);
            const QRect under = rectInWindow(*control);
            // The box may reach beyond the control but may not cut into it.
            EXPECT_TRUE(box.contains(under))
                << boxed->second.toStdString() << ": box " << box.x() << "," << box.y() << " "
                << box.width() << "x" << box.height() << ", control " << under.x() << ","
                << under.y() << " " << under.width() << "x" << under.height();
            // The pointer goes through the box to the control.
            EXPECT_TRUE(isWithin(window().childAt(rectInWindow(*control).center()), control))
                << boxed->second.toStdString();
        }
        // The last step is checked but not acted on, as its Next ends the tour, which the lines
        // after the loop examine.
        if (index == 20)
            break;
        doWhatTheStepAsks();
    }

    EXPECT_EQ(shown("tour.card.dismiss"), nullptr);
    EXPECT_EQ(textOf("tour.card.next"), "Finish");
    click("tour.card.next");
    EXPECT_FALSE(tour().isTouring);
    // Ending resets the index to 0 but leaves the page alone: the Lumenos page opened at step 18
    // is still there.
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(shown("tour.card"), nullptr);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::lumenos);
}

TEST_F(TourWindowTest, NextWaitsWithItsTipUntilTheFirstSlideIsClicked)
{
    startDemoTour();
    walkTo(7);
    auto *next = shownAs<QAbstractButton>("tour.card.next");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->toolTip(), "Select the first Slide to continue.");
    EXPECT_EQ(textOf("tour.card.instruction"), "Once you are ready to continue, select the first "
                                               "slide from the slide drawer on the left.");
    EXPECT_NE(shown("tour.label"), nullptr);

    // The second slide is a wrong answer: it must not satisfy the request for the first one.
    clickSlide(1);
    drainEvents();
    EXPECT_EQ(step(), 7);
    clickSlide(0);
    ASSERT_TRUE(eventually([&] { return step() == 8; }));
    EXPECT_EQ(state().editorState->selectedSlideId, slideId(0));
    EXPECT_TRUE(eventually(
        [&] { return textOf("tour.card.text").startsWith("The properties pane has changed"); }));
    // The new step waits for a selection of its own, so Next is disabled again straight away.
    EXPECT_FALSE(shownAs<QAbstractButton>("tour.card.next")->isEnabled());
}

TEST_F(TourWindowTest, MaxOffChosenBeforeTheTourAsksForItLetsTheTourGoOn)
{
    startDemoTour();
    walkTo(8);
    // Chosen two steps early: step 8 asks for something else, so the choice must neither advance
    // the tour nor be lost.
    choosePreset("Max Off");
    drainEvents();
    EXPECT_EQ(step(), 8);
    doWhatTheStepAsks();
    ASSERT_EQ(step(), 9);
    clickSlide(1);
    // The preset step's request is met already: the tour goes on past it, once.
    ASSERT_TRUE(eventually([&] { return step() == 11; }));
    // A second automatic move would come with the pending events, so the index is checked again
    // after them.
    drainEvents();
    EXPECT_TRUE(tour().isTouring);
    EXPECT_EQ(step(), 11);
    EXPECT_TRUE(textOf("tour.card.text").startsWith("Voila! Maximillion has been replaced"));
    EXPECT_TRUE(shownAs<QAbstractButton>("tour.card.next")->isEnabled());
    click("tour.card.next");
    EXPECT_EQ(step(), 12);
}

// A notice along the bottom of the window leaves the card's buttons in sight and under the
// pointer: the card stands above it while it shows, and goes back to its place after it.
TEST_F(TourWindowTest, ANoticeLeavesTheCardsButtonsInSightAndTheCardGoesBackAfterIt)
{
    startDemoTour();
    for (const std::int64_t target : {std::int64_t(1), std::int64_t(3)}) {
        walkTo(target);
        SCOPED_TRACE(step());
        const QRect alone = rectInWindow(*shown("tour.card"));
        store().services().notices->show(
            {NoticeKind::plainWithErrorIcon,
             "File invalid. Please ensure you selected the correct file and try again."});
        QWidget *notice = shown("notice");
        ASSERT_TRUE(notice);
        const QRect strip = rectInWindow(*notice);
        EXPECT_FALSE(rectInWindow(*shown("tour.card")).intersects(strip));
        for (const char *name : {"tour.card.dismiss", "tour.card.back", "tour.card.next"}) {
            // A button the step does not offer is passed over; those present must be what the
            // pointer hits at their middle.
            QWidget *button = shown(name);
            if (!button)
                continue;
            const QPoint middle = rectInWindow(*button).center();
            EXPECT_TRUE(isWithin(window().childAt(middle), button)) << name;
        }
        dismissNotices();
        EXPECT_EQ(rectInWindow(*shown("tour.card")), alone);
    }
    // The card has to be usable after moving, not only drawn in the right place.
    click("tour.card.next");
    EXPECT_EQ(step(), 4);
}

TEST_F(TourWindowTest, DismissEndsTheTourWhereItIs)
{
    startDemoTour();
    walkTo(3);
    EXPECT_NE(shown("tour.label"), nullptr);
    click("tour.card.dismiss");
    EXPECT_FALSE(tour().isTouring);
    // The index goes back to 0 while the setup page reached at step 3 stays open.
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::setup);
    EXPECT_EQ(shown("tour.card"), nullptr);
    EXPECT_EQ(shown("tour.label"), nullptr);
}

// The part of a widget its ancestors leave in sight, in window coordinates; of the canvas, the
// slide.
QRect inSight(const QWidget &widget)
{
    // Cut down by each ancestor in turn. A widget scrolled fully out of an ancestor's area ends as
    // a null rectangle, which intersects nothing, so it cannot count as covered.
    QRect rect = rectInWindow(widget);
    // A label may stand on the empty margin round the slide, so only contentRect counts, moved
    // from the canvas's own coordinates to the window's.
    if (const auto *canvas = qobject_cast<const LayoutCanvas *>(&widget))
        rect = canvas->contentRect().translated(rect.topLeft());
    for (const QWidget *up = widget.parentWidget(); up; up = up->parentWidget())
        rect &= rectInWindow(*up);
    return rect;
}

// What the user reads or operates on the page.
bool isPageControl(const QWidget &widget)
{
    // A label without text or picture draws nothing a user could miss, so a tour label may lie
    // over it.
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return !label->text().isEmpty() || !label->pixmap().isNull();
    const QString name = widget.objectName();
    return qobject_cast<const QAbstractButton *>(&widget) ||
           qobject_cast<const QLineEdit *>(&widget) || qobject_cast<const QComboBox *>(&widget) ||
           qobject_cast<const QAbstractItemView *>(&widget) ||
           widget.inherits("tavrel::HoverActionListTile") ||
           name.startsWith(QLatin1String("editor.slideList.slide.")) ||
           name == QLatin1String("editor.canvas");
}

// Which controls each label of steps 2 to 7 names.
const std::map<QString, std::vector<QString>> kLabelTargets{
    {"Show File Manager", {"home.rail.fileManager"}},
    {"Show Setup", {"home.rail.setup"}},
    {"Slide Editor", {"home.rail.editor"}},
    {"Application Settings", {"home.rail.appSettings"}},
    {"Manage Tavrel Lumeno devices", {"home.rail.lumenos"}},
    {"Show Setup Tab Navigation", {"setup.sidebar"}},
    {"Artist List", {"setup.artists.list"}},
    {"Manage Artist Separators",
     {"setup.artists.insertSeparator", "setup.artists.reorderSeparators"}},
    {"Manage Headshot", {"headshotPicker"}},
    {"Track List", {"setup.tracks.list"}},
    {"Manage Track Separators", {"setup.tracks.insertSeparator", "setup.tracks.reorderSeparators"}},
    {"Manage Track titles", {"setup.tracks.titles"}},
    {"Preset List", {"setup.presets.list"}},
    {"Manage Preset name, description and tag", {"setup.presets.panel"}},
    {"Combine Presets together", {"setup.presets.nesting"}},
    {"Assign Artists to Tracks", {"setup.presets.assignments"}},
    {"Imported fonts appear here", {"fontsManager.table"}},
    {"Slideshow Orientation", {"setup.orientation"}},
    {"Slide Canvas", {"editor.canvas"}},
    {"Toolbar", {"editor.toolbar"}},
    {"Preset Selector", {"editor.presetSelector"}},
    {"Slide Drawer", {"editor.slideList"}},
    {"Properties Pane", {"editor.drawer"}},
    {"View Controls",
     {"editor.grid", "editor.zoom.percent", "editor.zoom.in", "editor.zoom.out",
      "editor.zoom.fit"}},
};

// At the small laptop size and at full HD.
class TourLabelsTest : public TourWindowTest, public ::testing::WithParamInterface<QSize>
{
protected:
    QSize windowSize() const override { return GetParam(); }

    std::vector<QLabel *> shownLabels() const
    {
        std::vector<QLabel *> labels;
        for (QLabel *label : window().findChildren<QLabel *>("tour.label"))
            if (label->isVisible())
                labels.push_back(label);
        return labels;
    }

    // Where no place beside or within the target is free, the label takes the one that covers
    // least: the rail is 72 wide and the file manager's controls start 33 to its right; at the
    // small size the slide list is flanked by the rail, the tool bar and the slide, and the card
    // covers its free lower part.
    bool mayCover(const QLabel &label) const
    {
        // Relaxes one check only, that of overlap with other page controls. Even here a label must
        // stay near its target and clear of the card and the other labels.
        if (step() == 2)
            return true;
        return step() == 7 && windowSize() == QSize(1366, 720) &&
               label.text() == QLatin1String("Slide Drawer");
    }

    // Every label of the step stands beside the controls it names, inside the window, and
    // covers no other control, no other label and not the card.
    void expectLabelsBesideTheirControls()
    {
        std::size_t expected = 0;
        // An indicator is drawn either as a box or as a label; the highlighted ones are boxes and
        // leave no label to wait for.
        for (const TourIndicator &indicator : tour().currentStep.indicators)
            expected += indicator.highlight ? 0 : 1;
        // Without any label the loops below would check nothing and pass.
        ASSERT_GT(expected, 0u);
        ASSERT_TRUE(eventually([&] { return shownLabels().size() == expected; }));
        drainEvents();
        const std::vector<QLabel *> labels = shownLabels();
        QWidget *card = shown("tour.card");
        ASSERT_TRUE(card);
        const QRect page = rectInWindow(*shown("tour"));
        for (QLabel *label : labels) {
            SCOPED_TRACE(label->text().toStdString());
            const QRect mark = rectInWindow(*label);
            const auto targets = kLabelTargets.find(label->text());
            ASSERT_NE(targets, kLabelTargets.end());
            std::vector<QWidget *> controls;
            QRect target;
            for (const QString &name : targets->second) {
                QWidget *control = shown(name);
                ASSERT_TRUE(control) << name.toStdString();
                controls.push_back(control);
                // Several controls under one label are joined to one rectangle: the label for the
                // artist separators stands beside the pair of insert and reorder buttons as a
                // whole. The first union starts from a null rectangle and yields the control's
                // own.
                target |= inSight(*control);
            }
            ASSERT_FALSE(target.isEmpty());
            EXPECT_TRUE(page.contains(mark));
            // Level means an overlap in height, in line an overlap in width. One of them is needed
            // besides the distance, or a label far down but close in x would pass.
            const bool levelWith = mark.bottom() >= target.top() && mark.top() <= target.bottom();
            const bool inLine = mark.right() >= target.left() && mark.left() <= target.right();
            // Distance allowed between label and target. With the target ending at x 149 and the
            // label starting at 154 the difference is 5, well inside the limit.
            constexpr int kNear = 12;
            // Where every place beside it covers a control, a large target's own free space.
            const bool within = target.contains(mark);
            // One branch for each side: right, left, below, above. The strict comparisons demand
            // that the label is fully outside on that side, so a label that half covers its target
            // fails all of them.
            const bool beside =
                within ||
                (levelWith && mark.left() > target.right() &&
                 mark.left() - target.right() <= kNear) ||
                (levelWith && mark.right() < target.left() &&
                 target.left() - mark.right() <= kNear) ||
                (inLine && mark.top() > target.bottom() && mark.top() - target.bottom() <= kNear) ||
                (inLine && mark.bottom() < target.top() && target.top() - mark.bottom() <= kNear);
            EXPECT_TRUE(beside) << "label " << mark.x() << "," << mark.y() << " " << mark.width()
                                << "x" << mark.height() << ", target " << target.x() << ","
                                << target.y() << " " << target.width() << "x" << target.height();
            EXPECT_FALSE(mark.intersects(rectInWindow(*card)));
            for (QLabel *other : labels)
                EXPECT_TRUE(other == label || !mark.intersects(rectInWindow(*other)))
                    << "covers the label " << other->text().toStdString();
            for (QWidget *widget : shown("tour")->findChildren<QWidget *>()) {
                if (!widget->isVisible() || !isPageControl(*widget) ||
                    widget->objectName().startsWith(QLatin1String("tour.")) ||
                    isWithin(widget, card))
                    continue;
                // A widget is exempt when it holds the named control, since the label then stands
                // on their common ground, or when it is a part of that control. Inside its target
                // the second exemption ends: a label in the free part of a list must not cover the
                // list's rows.
                const bool named = std::any_of(controls.begin(), controls.end(), [&](QWidget *c) {
                    // Within its target, a label must not cover the target's parts either.
                    return isWithin(c, widget) || (!within && isWithin(widget, c));
                });
                const QRect area = inSight(*widget);
                EXPECT_TRUE(named || mayCover(*label) || !mark.intersects(area))
                    << "label at " << mark.x() << "," << mark.y() << " " << mark.width() << "x"
                    << mark.height() << " for " << target.x() << "," << target.y() << " "
                    << target.width() << "x" << target.height() << " covers "
                    << widget->metaObject()->className() << " "
                    << widget->objectName().toStdString() << " at " << area.x() << "," << area.y()
                    << " " << area.width() << "x" << area.height();
            }
        }
    }
};

TEST_P(TourLabelsTest, EveryLabelStandsBesideTheControlItNamesAndCoversNoOther)
{
    startDemoTour();
    walkTo(2);
    // Steps 2 to 7 are the ones kLabelTargets covers; step 7 is checked but not left.
    for (std::int64_t index = 2; index <= 7; ++index) {
        SCOPED_TRACE(index);
        ASSERT_EQ(step(), index);
        expectLabelsBesideTheirControls();
        if (index < 7)
            doWhatTheStepAsks();
    }
}

// While Next waits for the user, the line that says what to do is in sight in the card.
TEST_P(TourLabelsTest, WhatAWaitingStepAsksIsInSightInTheCard)
{
    startDemoTour();
    // In rising order, because walkTo only goes forward.
    for (const std::int64_t index : {7, 8, 9, 10, 18}) {
        SCOPED_TRACE(index);
        walkTo(index);
        ASSERT_FALSE(shownAs<QAbstractButton>("tour.card.next")->isEnabled());
        auto *instruction = shownAs<QLabel>("tour.card.instruction");
        ASSERT_TRUE(instruction);
        const std::string &asked = tour().currentStep.instruction;
        // A step may keep its request in the text instead of a separate instruction. The card then
        // shows that closing sentence in the same place.
        if (!asked.empty())
            EXPECT_EQ(instruction->text().toStdString(), asked);
        else
            EXPECT_EQ(instruction->text(), "Click on the Manage Lumenos tab to continue.");
        EXPECT_EQ(shownStepText().toStdString(), tour().currentStep.text);
        EXPECT_EQ(instruction->visibleRegion().boundingRect(), instruction->rect());
        EXPECT_TRUE(rectInWindow(*shown("tour.card")).contains(inSight(*instruction)));
        EXPECT_EQ(inSight(*instruction), rectInWindow(*instruction));
    }
}

// Every step's text shows whole in its card, never cut at the card's edge mid-line, and the
// card stays inside the window.
TEST_P(TourLabelsTest, EveryStepsTextShowsWholeInTheCard)
{
    startDemoTour();
    for (std::int64_t index = 0; index <= 20; ++index) {
        SCOPED_TRACE(index);
        walkTo(index);
        drainEvents();
        auto *text = shownAs<QLabel>("tour.card.text");
        ASSERT_TRUE(text);
        EXPECT_EQ(inSight(*text), rectInWindow(*text));
        // heightForWidth is the height the wrapped text needs at the label's present width; a
        // smaller height would cut its last lines even with the label itself in full view.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        EXPECT_TRUE(rectInWindow(*shown("tour")).contains(rectInWindow(*shown("tour.card"))));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TourLabelsTest,
                         ::testing::Values(QSize(1366, 720), QSize(1920, 1080)),
                         [](const ::testing::TestParamInfo<QSize> &size) {
                             // Names the runs 1366x720 and 1920x1080 instead of by index, so a
                             // failure tells the window size.
                             return std::to_string(size.param.width()) + "x" +
                                    std::to_string(size.param.height());
                         });

} // namespace
} // namespace tavrel::testing
