/*
 * Drives the slide export dialogs through their widgets, with mouse and keys, and compares what
 * they show with what they return. The options dialog is opened from remembered settings and a
 * list of slides; its quality, overwrite, clear and per-slide choices travel back in the future's
 * result, or nullopt on cancel. The progress panel works differently: it returns a handle through
 * which the test changes the slide name and closes it. Events are drained after the helpers'
 * input, so that the widgets have settled before they are read. Widgets are found by object name
 * under the host.
 */
#include "app/controls/expanding_panel.h"
#include "app/controls/lumeno_link_button.h"
#include "app/presentation/qt_slide_export_dialogs.h"
#include "app/presentation/slide_export_dialog_cards.h"
#include "core/theme/contrast.h"
#include "core/theme/theme.h"
#include "setup_dialogs_test_support.h"
#include "support/painted_contrast.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QSlider>

namespace tavrel::testing {
namespace {

const QString kPre = QStringLiteral("dialog.slideExportPre");

SlideModel slide(const std::string &uid, std::int64_t index, const std::string &name)
{
    SlideModel model;
    model.uid = uid;
    model.index = index;
    model.name = name;
    return model;
}

std::vector<SlideModel> threeSlides()
{
    // The third slide has no name, so its row must fall back to a title made from its index: index
    // 2 reads "Slide 3".
    return {slide("a", 0, "Intro"), slide("b", 1, "Finale"), slide("c", 2, "")};
}

class SlideExportDialogsTest : public SetupDialogsTest
{
protected:
    // As the program draws them: the focus ring is the theme's.
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    void SetUp() override
    {
        SetupDialogsTest::SetUp();
        exportDialogs.setHost(host);
    }

    // Returns with the dialog still open. The events are drained first so that a test can look up
    // the card's parts at once; the future stays unfinished until the test presses a button.
    QFuture<std::optional<SlideExportPreDialogResult>>
    open(const LastOrvantExportSettingsModel &settings = {},
         std::vector<SlideModel> slides = threeSlides())
    {
        auto future =
            exportDialogs.showSlideExportPreDialog("/home/stage/exports", settings, slides);
        drainEvents();
        return future;
    }

    // Looks up a visible part by the suffix that follows the dialog's prefix, so ".title" means
    // "dialog.slideExportPre.title".
    template <class W = QWidget> W *part(const QString &suffix) const
    {
        return shown<W>(host, kPre + suffix);
    }
    QCheckBox *box(const QString &name) const { return shown<QCheckBox>(host, name); }
    void clickBox(const QString &name)
    {
        QCheckBox *target = box(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        // Presses near the left end at mid height, where the tick indicator sits, since the
        // widget's centre may lie well to the right of it.
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
        drainEvents();
    }
    void expandSlides()
    {
        auto *panel = part<ExpandingPanel>(".includedSlides");
        ASSERT_NE(panel, nullptr);
        QTest::mouseClick(panel->header(), Qt::LeftButton);
        drainEvents();
    }
    // Gives an empty string when the label is missing or hidden as well as when it has no text. A
    // test that expects "" therefore checks that the user sees no count, not how the count is
    // removed.
    QString excludedText() const
    {
        auto *label = host->findChild<QLabel *>(kPre + ".excluded");
        return label && label->isVisible() ? label->text() : QString();
    }

    QtSlideExportDialogs exportDialogs;
};

TEST_F(SlideExportDialogsTest, OpensWithTheLastSettingsAndExportsThem)
{
    LastOrvantExportSettingsModel settings;
    settings.compressionRatio = 70;
    settings.overwriteExisting = false;
    settings.interpolationType = ImageInterpolationType::nearest;
    // "deleted-slide" matches none of the three slides. It must not raise the visible count, yet
    // it has to come back in the result so that the remembered exclusion is not lost.
    settings.disabledSlideIds = {"b", "deleted-slide"};
    auto future = open(settings);

    EXPECT_EQ(part<QLabel>(".title")->text(), "Export Slides");
    EXPECT_EQ(part<QLabel>(".destination")->text(), "/home/stage/exports");
    EXPECT_EQ(part<QLabel>(".quality.value")->text(), "70%");
    EXPECT_EQ(part<QSlider>(".quality.slider")->toolTip(), "70%");
    EXPECT_FALSE(box(kPre + ".overwrite")->isChecked());
    EXPECT_TRUE(box(kPre + ".overwrite")->isEnabled());
    EXPECT_FALSE(box(kPre + ".clearExisting")->isChecked());
    // The deleted slide counts for nothing.
    EXPECT_EQ(excludedText(), "1 excluded");
    QPushButton *exportButton = button(kPre + ".buttons.affirmative");
    EXPECT_EQ(exportButton->text(), "Export");
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_EQ(exportButton->toolTip(), "");
    EXPECT_EQ(button(kPre + ".buttons.negative")->text(), "Cancel");

    // Not dismissed by a press beside it.
    clickOutside();
    EXPECT_FALSE(future.isFinished());
    click(kPre + ".buttons.affirmative");
    const auto result = outcomeOf(future);
    ASSERT_TRUE(result);
    SlideExportPreDialogResult expected;
    expected.overwriteExisting = false;
    expected.compressionRatio = 70;
    expected.interpolationType = ImageInterpolationType::nearest;
    // Of a, b and c, the remembered exclusion removes b, which leaves a and c in their original
    // order.
    expected.slideIds = {"a", "c"};
    expected.disabledSlideIds = {"b", "deleted-slide"};
    // The comparison covers the whole result, so clearExisting must also still have its default
    // value.
    EXPECT_EQ(*result, expected);
    EXPECT_EQ(host->cardCount(), 0);
}

// The keys start on the first control, and its ring shows where they are: Tab moving them on
// changes what it paints at 3:1.
TEST_F(SlideExportDialogsTest, TheFirstControlStartsWithTheFocusAndShowsItsRing)
{
    auto future = open();
    QWidget *first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), kPre + ".quality.slider");
    // The picture is taken before Tab moves the focus, because the check compares the same widget
    // with and without its ring.
    const QImage focused = first->grab().toImage();
    QTest::keyClick(first, Qt::Key_Tab);
    drainEvents();
    // If the focus had not moved, the two pictures would show the same state and the contrast
    // check would say nothing about the ring.
    ASSERT_NE(QApplication::focusWidget(), first);
    EXPECT_GE(strongestChange(focused, first->grab().toImage(), focused.rect()),
              theme::kControlContrast);
    click(kPre + ".buttons.negative");
    EXPECT_EQ(outcomeOf(future), std::nullopt);
}

TEST_F(SlideExportDialogsTest, ARememberedQualityIsClampedAndSnappedToTheSlider)
{
    const struct
    {
        std::int64_t remembered;
        int shown;
    } cases[] = {{90, 90}, {100, 100}, {10, 10},  {55, 60},  {54, 50},
                 {5, 10},  {0, 10},    {-20, 10}, {250, 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.remembered);
        LastOrvantExportSettingsModel settings;
        settings.compressionRatio = c.remembered;
        auto future = open(settings);
        EXPECT_EQ(part<QLabel>(".quality.value")->text(), QString::number(c.shown) + "%");
        // The slider counts in tens: position 7 stands for 70%.
        EXPECT_EQ(part<QSlider>(".quality.slider")->value() * 10, c.shown);
        click(kPre + ".buttons.affirmative");
        const auto result = outcomeOf(future);
        ASSERT_TRUE(result);
        // The result carries the corrected quality, not the remembered one, so 250 is returned as
        // 100.
        EXPECT_EQ(result->compressionRatio, c.shown);
    }
}

TEST_F(SlideExportDialogsTest, TheSliderStopsOnTheTenQualities)
{
    auto future = open();
    auto *slider = part<QSlider>(".quality.slider");
    std::vector<int> offered;
    slider->triggerAction(QAbstractSlider::SliderToMinimum);
    // Going from 10 to 100 takes nine steps. The loop makes twelve, so the last readings repeat
    // 100 and show that the slider stops there.
    for (int i = 0; i < 12; ++i) {
        // The label is read before the step, so the minimum is recorded too; chopped(1) drops the
        // percent sign.
        offered.push_back(part<QLabel>(".quality.value")->text().chopped(1).toInt());
        slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    // std::unique merges neighbouring repeats only. The extra readings of 100 collapse into one,
    // while a quality that came back later in the sequence would remain and fail the comparison.
    offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
    EXPECT_EQ(offered, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

    // The loop left the slider at 100, so a result of 90 shows that a page step moves by one
    // quality, just as a single step does.
    slider->triggerAction(QAbstractSlider::SliderPageStepSub);
    click(kPre + ".buttons.affirmative");
    EXPECT_EQ(outcomeOf(future)->compressionRatio, 90);
}

TEST_F(SlideExportDialogsTest, ClearingShowsOverwriteTickedAndDisabledButKeepsItsValue)
{
    LastOrvantExportSettingsModel settings;
    settings.overwriteExisting = false;
    auto future = open(settings);
    clickBox(kPre + ".clearExisting");
    // The tick is for display: it shows that clearing the folder implies overwriting, while the
    // stored choice stays false.
    EXPECT_TRUE(box(kPre + ".overwrite")->isChecked());
    EXPECT_FALSE(box(kPre + ".overwrite")->isEnabled());

    clickBox(kPre + ".clearExisting");
    EXPECT_FALSE(box(kPre + ".overwrite")->isChecked());
    EXPECT_TRUE(box(kPre + ".overwrite")->isEnabled());
    // Two presses return the box to unticked, which shows that it takes input again and still
    // leaves false as the value to be kept through the next clearing.
    clickBox(kPre + ".overwrite");
    clickBox(kPre + ".overwrite");
    clickBox(kPre + ".clearExisting");

    click(kPre + ".buttons.affirmative");
    const auto result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->clearExisting);
    // The box shows a tick at this moment, but the result reports the user's own choice, so the
    // next dialog can start from it.
    EXPECT_FALSE(result->overwriteExisting);
}

TEST_F(SlideExportDialogsTest, TheSlideChecklistIncludesAndExcludesSlides)
{
    auto future = open();
    // The section has to be opened first, because the rows are looked up as visible widgets.
    expandSlides();
    const QString row = QStringLiteral("slideEnableSelector.slide.");
    EXPECT_EQ(shown<QLabel>(host, row + "a.title")->text(), "Intro");
    EXPECT_EQ(shown<QLabel>(host, row + "c.title")->text(), "Slide 3");
    EXPECT_EQ(box("slideEnableSelector.all")->checkState(), Qt::Checked);
    EXPECT_EQ(excludedText(), "");

    clickBox(row + "b");
    EXPECT_FALSE(box(row + "b")->isChecked());
    EXPECT_EQ(box("slideEnableSelector.all")->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(excludedText(), "1 excluded");

    // From partly ticked, "All" includes every slide; from ticked it excludes every one.
    clickBox("slideEnableSelector.all");
    EXPECT_EQ(box("slideEnableSelector.all")->checkState(), Qt::Checked);
    EXPECT_EQ(excludedText(), "");
    clickBox("slideEnableSelector.all");
    EXPECT_EQ(box("slideEnableSelector.all")->checkState(), Qt::Unchecked);
    EXPECT_EQ(excludedText(), "3 excluded");
    // Nothing is left to export now, so the button is disabled and its tooltip gives the reason.
    QPushButton *exportButton = button(kPre + ".buttons.affirmative");
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_EQ(exportButton->toolTip(), "No slides selected for export");

    // One ticked slide is enough to enable the export again; a and b stay excluded and are
    // returned as disabled.
    clickBox(row + "c");
    EXPECT_TRUE(exportButton->isEnabled());
    click(kPre + ".buttons.affirmative");
    const auto result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->slideIds, std::vector<std::string>{"c"});
    EXPECT_EQ(result->disabledSlideIds, (OrderedSet<std::string>{"a", "b"}));
}

// Without a mouse: Tab reaches the section's header, which shows its ring, Space opens it, and
// the slides' boxes follow it.
TEST_F(SlideExportDialogsTest, TheKeysAloneOpenTheIncludedSlidesAndExcludeOne)
{
    auto future = open();
    QAbstractButton *header = part<ExpandingPanel>(".includedSlides")->header();
    // Taken while the header is without focus, as the baseline for its ring.
    const QImage before = header->grab().toImage();
    const auto pressTab = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        drainEvents();
    };
    // The limit of eight makes an unreachable header fail at the check below instead of looping
    // forever.
    for (int i = 0; i < 8 && QApplication::focusWidget() != header; ++i)
        pressTab();
    ASSERT_EQ(QApplication::focusWidget(), header);
    EXPECT_GE(strongestChange(before, header->grab().toImage(), before.rect()),
              theme::kControlContrast);

    QTest::keyClick(header, Qt::Key_Space);
    drainEvents();
    EXPECT_TRUE(part<ExpandingPanel>(".includedSlides")->isExpanded());
    // The boxes must come directly after the header in the tab order: first "All", then the first
    // slide.
    pressTab();
    EXPECT_EQ(QApplication::focusWidget(), box("slideEnableSelector.all"));
    pressTab();
    EXPECT_EQ(QApplication::focusWidget(), box("slideEnableSelector.slide.a"));
    // Space unticks slide a, which is why b and c alone are exported at the end.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    drainEvents();
    EXPECT_EQ(excludedText(), "1 excluded");

    click(kPre + ".buttons.affirmative");
    const auto result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->slideIds, (std::vector<std::string>{"b", "c"}));
}

TEST_F(SlideExportDialogsTest, AClickOnAnOptionsTextTogglesItsBoxUnlessTheBoxIsDisabled)
{
    LastOrvantExportSettingsModel settings;
    settings.overwriteExisting = false;
    auto future = open(settings);
    expandSlides();
    // Presses the middle of the label beside a box, so the toggle has to come from the text and
    // not from the box itself. A failed ASSERT in here leaves the lambda, not the test.
    const auto clickText = [&](const QString &name) {
        auto *text = shown<QLabel>(host, name + ".title");
        ASSERT_NE(text, nullptr) << name.toStdString();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 2, text->height() / 2));
        drainEvents();
    };
    const QString row = QStringLiteral("slideEnableSelector.slide.");

    clickText(kPre + ".overwrite");
    EXPECT_TRUE(box(kPre + ".overwrite")->isChecked());
    clickText(row + "b");
    EXPECT_FALSE(box(row + "b")->isChecked());
    EXPECT_EQ(excludedText(), "1 excluded");
    // With b excluded "All" is partly ticked, so this press includes every slide again and the
    // result lists all three.
    clickText("slideEnableSelector.all");
    EXPECT_EQ(box("slideEnableSelector.all")->checkState(), Qt::Checked);
    clickText(kPre + ".clearExisting");
    EXPECT_TRUE(box(kPre + ".clearExisting")->isChecked());
    // Overwriting is implied while the folder is cleared: its text does nothing then.
    clickText(kPre + ".overwrite");
    EXPECT_TRUE(box(kPre + ".overwrite")->isChecked());
    EXPECT_FALSE(box(kPre + ".overwrite")->isEnabled());

    click(kPre + ".buttons.affirmative");
    const auto result = outcomeOf(future);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->clearExisting);
    // This true comes from the first press on the overwrite text. The later press, made while the
    // box was disabled, must not have turned it back to false.
    EXPECT_TRUE(result->overwriteExisting);
    EXPECT_EQ(result->slideIds, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SlideExportDialogsTest, AShowWithoutSlidesCannotBeExportedAndCancelGivesNothing)
{
    // With an empty list there is nothing to exclude, so no count is shown and "All" reads as
    // ticked, yet the export stays disabled.
    auto future = open({}, {});
    QPushButton *exportButton = button(kPre + ".buttons.affirmative");
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_EQ(exportButton->toolTip(), "No slides selected for export");
    EXPECT_EQ(excludedText(), "");
    // Uses findChild because the section has not been expanded here, so the box need not be
    // visible.
    EXPECT_EQ(host->findChild<QCheckBox *>("slideEnableSelector.all")->checkState(), Qt::Checked);
    click(kPre + ".buttons.negative");
    EXPECT_EQ(outcomeOf(future), std::nullopt);
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(SlideExportDialogsTest, FindOutMoreOpensTheLumenoPageAndStaysInTheDialog)
{
    std::vector<QUrl> opened;
    // The launcher is set before the dialog opens. The link depends on it: the next test opens
    // without one and finds the link disabled.
    exportDialogs.setOnOpenUrl([&](const QUrl &url) { opened.push_back(url); });
    auto future = open();
    click(QStringLiteral("lumenoSpiel.findOutMore"));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QString::fromLatin1(kLumenoInfoUrl))});
    // Following the link is not an answer: the future stays open and the card remains on the host.
    EXPECT_FALSE(future.isFinished());
    EXPECT_EQ(host->cardCount(), 1);
}

TEST_F(SlideExportDialogsTest, FindOutMoreIsDisabledWithoutALauncher)
{
    open();
    auto *link = shown<QPushButton>(host, QStringLiteral("lumenoSpiel.findOutMore"));
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isEnabled());
}

TEST_F(SlideExportDialogsTest, TheProgressPanelCoversTheWindowAndKeepsTurning)
{
    std::unique_ptr<SlideExportProgress> progress = exportDialogs.openSlideExportDialog("Intro");
    drainEvents();
    ASSERT_NE(progress, nullptr);
    QWidget *panel = shown(host, "dialog.slideExport");
    ASSERT_NE(panel, nullptr);
    // The panel fills the host entirely, unlike the options card, which leaves room for a press
    // beside it.
    EXPECT_EQ(panel->geometry(), host->rect());
    EXPECT_EQ(shown<QLabel>(panel, "dialog.slideExport.title")->text(), "Exporting Slides..");
    EXPECT_EQ(shown<QLabel>(panel, "dialog.slideExport.slideName")->text(), "Intro");
    // The handle updates the label of the panel that is already open; no second panel is created,
    // so the pointer from above stays usable.
    progress->showSlide("Finale");
    EXPECT_EQ(shown<QLabel>(panel, "dialog.slideExport.slideName")->text(), "Finale");

    auto *indicator = panel->findChild<CircularProgressIndicator *>("dialog.slideExport.indicator");
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->size(), QSize(48, 48));
    const int angle = indicator->angle();
    // Any change from the first reading proves that the indicator turns. The check waits for one,
    // as the angle moves with time and not with a call.
    EXPECT_TRUE(waitUntil([&] { return indicator->angle() != angle; }));

    clickOutside();
    // A press does not dismiss the panel; it stays until its owner calls close() on the handle.
    EXPECT_TRUE(progress->isOpen());
    progress->close();
    drainEvents();
    EXPECT_FALSE(progress->isOpen());
    EXPECT_EQ(host->cardCount(), 0);
}

// A name longer than the panel is wide ends in an ellipsis clear of the panel's edges, and
// follows the panel's width; a short one shows whole.
TEST_F(SlideExportDialogsTest, TheProgressPanelCutsALongSlideNameWithAnEllipsis)
{
    // The 200 unbroken letters make the name too long for both window sizes used here, while the
    // words in front must survive the cut.
    const std::string longName = "Curtain call with the whole company " + std::string(200, 'w');
    std::unique_ptr<SlideExportProgress> progress = exportDialogs.openSlideExportDialog(longName);
    drainEvents();
    QWidget *panel = shown(host, "dialog.slideExport");
    ASSERT_NE(panel, nullptr);
    auto *name = shown<QLabel>(panel, "dialog.slideExport.slideName");
    ASSERT_NE(name, nullptr);
    // Run once for each window size. The drawn width must leave 48 pixels free on both sides, so a
    // panel 700 wide allows at most 604 for the text.
    const auto expectCutWithin = [&] {
        EXPECT_TRUE(name->text().startsWith("Curtain call with the whole company"));
        EXPECT_TRUE(name->text().endsWith(QChar(0x2026)));
        const int drawn = name->fontMetrics().horizontalAdvance(name->text());
        EXPECT_LE(drawn, panel->width() - 2 * 48);
        EXPECT_GE(name->geometry().left(), 0);
        EXPECT_LE(name->geometry().right(), panel->width() - 1);
    };
    expectCutWithin();
    // Kept for comparison: after the window changes size the name must be cut shorter than this.
    const QString wide = name->text();
    window.setFixedSize(700, 500);
    drainEvents();
    expectCutWithin();
    EXPECT_LT(name->text().size(), wide.size());

    // A short name must appear whole even though the label was showing a cut one before.
    progress->showSlide("Finale");
    EXPECT_EQ(name->text(), "Finale");
    progress->close();
    drainEvents();
}

} // namespace
} // namespace tavrel::testing
