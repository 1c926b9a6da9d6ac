/*
 * Checks the slide properties panel twice over: alone, and on a running store. In the first
 * fixture a test applies a view model, clicks or types, and compares the text lines the callbacks
 * wrote to a log; nothing applies a new state in answer, so the panel keeps showing what it was
 * last given. In the second the callbacks dispatch slide actions and a subscription applies the
 * changed state, which closes the loop through store and storage. There a test has to wait for
 * pending tasks and posted events before it looks at the panel.
 */
#include "app/screens/editor/properties/slide_properties.h"

#include "app/controls/color/color_select_dialog.h"
#include "app/controls/color/color_selector.h"
#include "app/controls/property_field.h"
#include "app/effects/editor/tool_slide_actions.h"
#include "app/screens/editor/properties/slide_background_properties.h"
#include "app/services/dialog_host.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/replay_actions.h"
#include "app/store/slides/slides_actions.h"
#include "core/theme/theme.h"
#include "editor_widgets_test_support.h"
#include "support/scripted_services.h"
#include "support/shown_tool_tip.h"
#include "tests/app/effects/showfile_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sstream>

namespace tavrel::testing {
namespace {

// Has no default case, so a compiler that warns about unhandled enumerators can point at a
// property added later; a value outside the cases comes back as "?".
const char *nameOf(SlideProperty property)
{
    switch (property) {
    case SlideProperty::name:
        return "name";
    case SlideProperty::backgroundColor:
        return "backgroundColor";
    case SlideProperty::backgroundFile:
        return "backgroundFile";
    case SlideProperty::usePreviousBackground:
        return "usePreviousBackground";
    case SlideProperty::holdTime:
        return "holdTime";
    }
    return "?";
}

// Asks for each type in turn and writes the first that matches. Strings are put in quotes so that
// a text value can be told from a path or a flag; colours are bare lower-case hex, so 0xFF2C6699
// becomes ff2c6699.
std::string describe(const ElementPropertyValue &value)
{
    std::ostringstream out;
    if (const auto *text = value.as<std::string>())
        out << '"' << *text << '"';
    else if (const auto *file = value.as<FilePropertyValue>())
        out << file->path.string();
    else if (const auto *color = value.as<ColorPropertyValue>())
        out << std::hex << color->argb;
    else if (const auto *flag = value.as<bool>())
        out << (*flag ? "true" : "false");
    else
        out << "?";
    return out.str();
}

TEST(FormatHoldTime, OneDecimalPlaceWithHalvesRoundedUp)
{
    // 2.25 and 2.75 are exact in binary and so true halves: 2.25 gives 2.3, where rounding halves
    // to even would give 2.2. 0.15 and 0.35 are stored a little below the decimals written here,
    // so they are not halves and go down to 0.1 and 0.3. 99.96 carries into a third digit before
    // the point.
    const struct
    {
        double seconds;
        const char *shown;
    } rows[] = {{5, "5.0"},    {0, "0.0"},    {2.25, "2.3"},   {2.75, "2.8"},   {7.5, "7.5"},
                {0.15, "0.1"}, {0.35, "0.3"}, {12.34, "12.3"}, {99.96, "100.0"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(formatHoldTime(row.seconds), QString::fromLatin1(row.shown));
    }
}

// The panel in a themed window with a dialog host; the callbacks are recorded.
class SlidePropertiesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    void SetUp() override
    {
        panel = frame.add(new SlideProperties(&panels));
        // The width is also the limit that the label of a long picture name is checked against.
        panel->setFixedSize(260, 700);
        host = new DialogHost(frame.widget());
        frame.show();
    }

    // Takes the view model by value, fills in the four callbacks and hands it back, so values and
    // callbacks reach the panel in one apply.
    SlidePropertiesViewModel withCallbacks(SlidePropertiesViewModel params)
    {
        params.onPropertyChanged = [this](SlideProperty property, const ElementPropertyValue &v) {
            log.add(std::string(nameOf(property)) + " " + describe(v));
        };
        params.onDeleteSlide = [this] { log.add("delete"); };
        params.onDuplicateSlide = [this] { log.add("duplicate"); };
        params.onClearBackgroundImage = [this] { log.add("clear"); };
        return params;
    }
    // A slide at index, with a background picture when fileName is not empty.
    SlidePropertiesViewModel slideAt(std::int64_t index, std::string fileName = "curtain",
                                     bool usePrevious = false)
    {
        // The slide lives only until this function returns, so the view model must not hold on to
        // the pointer it is built from.
        SlideModel slide;
        slide.uid = "s";
        slide.index = index;
        slide.name = "Overture";
        slide.backgroundColor = 0xFF336699;
        slide.backgroundFileName = std::move(fileName);
        slide.usePreviousBackground = usePrevious;
        slide.holdTime = 5;
        return withCallbacks(slidePropertiesValues(&slide));
    }

    // The name carries its own leading dot: ".delete" finds drawer.slide.delete. A null result
    // means there is no such part now, which the tests use to check that a part is gone.
    template <class W = QWidget> W *part(const char *name)
    {
        return frame.find<W>(QStringLiteral("drawer.slide") + name);
    }
    QWidget *background(const char *name)
    {
        // The joined array is a temporary that lives to the end of this full expression, so its
        // data stays valid during the lookup.
        return part(QByteArray(".background").append(name).constData());
    }
    // The click moves the focus, and the keys go to whatever holds it after that. Control+A
    // selects the old text so that the typed text replaces it. The value is reported when the
    // field is left, so a caller has to click elsewhere before reading the log.
    void typeInto(PropertyField *field, const QString &text)
    {
        frame.click(field->input());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    WidgetWindow frame{QSize(1100, 760)};
    ScriptedFilePanels panels;
    SlideProperties *panel = nullptr;
    DialogHost *host = nullptr;
    CallLog log;
};

TEST_F(SlidePropertiesTest, SameAsPreviousNeedsAnEarlierSlideAndGreysThePictureAndColour)
{
    const struct
    {
        const char *name;
        std::int64_t index;
        bool usePrevious;
        bool checkable;
        bool pictureEnabled;
    } rows[] = {
        {"first slide", 0, false, false, true},
        {"later slide", 3, false, true, true},
        {"later slide, borrowing", 3, true, true, false},
    };
    // One panel goes through all the rows, so a row also checks that the state of the row before
    // it is undone.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        panel->apply(slideAt(row.index, "curtain", row.usePrevious));
        auto *box = static_cast<QCheckBox *>(background(".usePrevious"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->isChecked(), row.usePrevious);
        EXPECT_EQ(box->isEnabled(), row.checkable);
        EXPECT_EQ(background(".usePreviousLabel")->isEnabled(), row.checkable);
        for (const char *name : {".fileName", ".choose", ".clear", ".color", ".colorLabel"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(background(name));
            EXPECT_EQ(background(name)->isEnabled(), row.pictureEnabled);
        }
    }

    panel->apply(slideAt(0));
    // The pointer is used again after the next apply, so this relies on the panel keeping one
    // check box across applies.
    auto *box = static_cast<QCheckBox *>(background(".usePrevious"));
    frame.click(box);
    EXPECT_EQ(log.take(), Calls{}) << "the first slide has nothing to borrow";
    // A tick reports the new flag and leaves the box to the slide's state.
    panel->apply(slideAt(3));
    frame.click(box);
    EXPECT_EQ(log.take(), Calls{"usePreviousBackground true"});
    EXPECT_FALSE(box->isChecked());

    // A borrowing slide's swatch opens nothing.
    panel->apply(slideAt(3, "curtain", true));
    frame.click(background(".color"));
    EXPECT_EQ(host->cardCount(), 0);
}

TEST_F(SlidePropertiesTest, ThePictureNameAndClearShowOnlyWithAPicture)
{
    panel->apply(slideAt(1, ""));
    EXPECT_FALSE(background(".fileName"));
    EXPECT_FALSE(background(".clear"));
    ASSERT_TRUE(background(".choose"));

    panel->apply(slideAt(1, "a rather long picture name that the drawer cannot hold"));
    // Lets pending layout work run, so the label has its final width before its text and width are
    // read.
    drainEvents();
    auto *name = static_cast<QLabel *>(background(".fileName"));
    ASSERT_TRUE(name);
    // U+2026 is the single ellipsis character, not three points.
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_LE(name->width(), 260);
    frame.click(background(".clear"));
    EXPECT_EQ(log.take(), Calls{"clear"});

    // A name that looks like markup is shown as written, in the label and its tool tip.
    panel->apply(slideAt(1, "<b>curtain</b>"));
    name = static_cast<QLabel *>(background(".fileName"));
    ASSERT_TRUE(name);
    // Qt tool tips take text that looks like markup as rich text, so an unescaped name would
    // appear as a bold word without its tags. The check is therefore on the text as shown, not on
    // the raw property.
    EXPECT_EQ(testing::shownToolTip(name->toolTip()).toStdString(), "<b>curtain</b>");
}

TEST_F(SlidePropertiesTest, ChooseAsksForAnImageFileAndReportsOnlyAChosenOne)
{
    panel->apply(slideAt(1));
    // An answer has to be queued before the click that asks for it; nullopt stands for a cancelled
    // panel.
    panels.queueOpenFile(std::nullopt);
    frame.click(background(".choose"));
    ASSERT_EQ(panels.openCalls.size(), 1u);
    EXPECT_EQ(panels.openCalls[0].confirmButtonText, "Choose");
    ASSERT_EQ(panels.openCalls[0].fileTypes.size(), 1u);
    EXPECT_EQ(panels.openCalls[0].fileTypes[0].label, "Image File");
    EXPECT_EQ(panels.openCalls[0].fileTypes[0].extensions,
              (std::vector<std::string>{"jpg", "jpeg", "png", "bmp", "webp"}));
    EXPECT_TRUE(log.take().empty()) << "a cancelled panel changes nothing";

    panels.queueOpenFile("/shows/pictures/curtain.png");
    frame.click(background(".choose"));
    EXPECT_EQ(log.take(), Calls{"backgroundFile /shows/pictures/curtain.png"});
}

TEST_F(SlidePropertiesTest, TheBackgroundColourDialogHasNoAlphaControl)
{
    panel->apply(slideAt(1));
    frame.click(background(".color"));
    auto *dialog = frame.find<ColorSelectDialog>(QStringLiteral("dialog.colorSelect"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->color(), 0xFF336699u);
    EXPECT_FALSE(frame.find(QStringLiteral("colorPicker.alpha")));
    EXPECT_TRUE(frame.find(QStringLiteral("colorPicker.hue")));
    frame.click(frame.find(QStringLiteral("manualRgba.red"))->findChild<QLineEdit *>());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    // 300 is above the 255 a channel can hold, and the expected red is 300 - 256 = 44, or 2c: the
    // value wraps and is not clamped to ff. Green, blue and alpha keep the 66, 99 and ff the
    // dialog opened with.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("300"));
    frame.click(frame.find(QStringLiteral("dialog.colorSelect.choose")));
    EXPECT_EQ(log.take(), Calls{"backgroundColor ff2c6699"});
}

TEST_F(SlidePropertiesTest, NameAndHoldTimeReportTheirTextWhenLeft)
{
    panel->apply(slideAt(1));
    EXPECT_EQ(panel->nameField()->text(), "Overture");
    EXPECT_EQ(panel->holdTimeField()->text(), "5.0");

    typeInto(panel->nameField(), QStringLiteral("Finale"));
    // Clicking into the hold time field takes the focus from the name, which reports the name. Of
    // the keys typed here 4, the first point and 5 are kept; a, the second point and b are
    // dropped.
    typeInto(panel->holdTimeField(), QStringLiteral("4a.5.b"));
    EXPECT_EQ(panel->holdTimeField()->text(), "4.5") << "letters and a second point are refused";
    // This click leaves the hold time field, so its report comes before the duplicate line. The
    // hold time is passed on as text, hence the quotes round 4.5.
    frame.click(part(".duplicate"));
    frame.click(part(".delete"));
    EXPECT_EQ(log.take(), (Calls{"name \"Finale\"", "holdTime \"4.5\"", "duplicate", "delete"}));
}

TEST_F(SlidePropertiesTest, WithoutASlideTheFieldsAreEmptyAndAPassThroughReportsNothing)
{
    panel->apply(withCallbacks(slidePropertiesValues(nullptr)));
    EXPECT_EQ(panel->nameField()->text(), "");
    EXPECT_EQ(panel->holdTimeField()->text(), "");
    EXPECT_FALSE(background(".fileName"));
    EXPECT_FALSE(background(".usePrevious")->isEnabled());
    // Without a slide the swatch falls back to opaque white.
    EXPECT_EQ(static_cast<ColorSelector *>(background(".color"))->color(), 0xFFFFFFFFu);

    frame.click(panel->nameField()->input());
    frame.click(panel->holdTimeField()->input());
    // The third click is needed to leave the hold time field too; after two, only the name field
    // would have been left.
    frame.click(panel->nameField()->input());
    EXPECT_TRUE(log.take().empty());
}

// The panel on the real store and storage, wired as the editor screen wires it: a changed state
// applies new parameters, and the callbacks dispatch the slide actions.
class SlidePropertiesStoreTest : public ShowfileFlowTest
{
protected:
    static void SetUpTestSuite() { theme::applyTheme(*qApp); }

    void SetUp() override
    {
        ShowfileFlowTest::SetUp();
        panel = frame.add(new SlideProperties(&window.filePanels));
        panel->setFixedSize(260, 700);
        new DialogHost(frame.widget());
        frame.show();
        // Subscribed before the slides are added, so the changes made below already reach the
        // panel.
        m_subscription = store().subscribe([this](const AppStatePtr &) { applyState(); });
        for (const char *uid : {"s1", "s2"}) {
            SlideModel slide;
            slide.uid = uid;
            // The index is the number of slides already in the state, which puts s2 right after
            // s1. Selecting s2 matters, because the first slide cannot tick the box for the
            // previous background.
            slide.index = std::int64_t(state().slidesState->slides.size());
            slide.backgroundColor = 0xFFFFFFFF;
            store().dispatch(AddNewSlide{slide});
        }
        store().dispatch(SelectSlide{"s2"});
        deliverPostedEvents();
    }

    // Rebuilds the whole view model from the current state. Only property changes and clearing get
    // callbacks; duplicate and delete get none, so tests on this fixture leave those buttons
    // alone.
    void applyState()
    {
        const std::string &selected = state().editorState->selectedSlideId;
        SlidePropertiesViewModel params =
            slidePropertiesValues(state().slidesState->slides.find(selected));
        params.onPropertyChanged = [this](SlideProperty property,
                                          const ElementPropertyValue &value) {
            // The selected id is read when the callback runs, not captured, so the change goes to
            // the slide selected at that moment.
            store().dispatch(
                updateSlideProperty(state().editorState->selectedSlideId, property, value));
        };
        params.onClearBackgroundImage = [this] {
            store().dispatch(clearBackgroundImage(state().editorState->selectedSlideId));
        };
        panel->apply(std::move(params));
    }

    QWidget *background(const char *name)
    {
        return frame.find(QStringLiteral("drawer.slide.background") + name);
    }
    // Events come first, so that a click can start its tasks; then the wait until none is pending;
    // then the posted events, so that the panel shows the result. A failed wait returns from this
    // helper only, and the test goes on with its next line.
    void settle()
    {
        drainEvents();
        ASSERT_TRUE(drive([this] { return store().tasks().pendingCount() == 0; }));
        deliverPostedEvents();
    }
    const SlideModel &selected()
    {
        return state().slidesState->slides.at(state().editorState->selectedSlideId);
    }

    WidgetWindow frame{QSize(900, 760)};
    SlideProperties *panel = nullptr;

private:
    Subscription m_subscription;
};

TEST_F(SlidePropertiesStoreTest, AChosenPictureIsStoredAndSameAsPreviousKeepsItsFile)
{
    const fs::path source = scratch() / "curtain.png";
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(QString::fromStdString(source.string()), "PNG"));
    window.filePanels.queueOpenFile(source.string());

    frame.click(background(".choose"));
    settle();
    // Copied, because ticking the box clears the slide's reference and the undo below must bring
    // back this very one.
    const ImageRef ref = selected().backgroundRef;
    // The source is a PNG, yet the show keeps it as a .jpg named by the reference's uid.
    const fs::path stored = storage().activeShowPaths().backgrounds / (ref.uid + ".jpg");
    EXPECT_EQ(ref.ext, ".jpg");
    EXPECT_TRUE(fs::exists(stored)) << stored;
    ASSERT_TRUE(background(".fileName"));
    EXPECT_EQ(static_cast<QLabel *>(background(".fileName"))->text(), "curtain");
    EXPECT_TRUE(background(".clear"));

    frame.click(background(".usePrevious"));
    settle();
    EXPECT_TRUE(selected().usePreviousBackground);
    EXPECT_EQ(selected().backgroundRef, ImageRef{});
    EXPECT_FALSE(background(".fileName"));
    EXPECT_FALSE(background(".choose")->isEnabled());
    // Storage work has to finish before the check, or a deletion still waiting its turn would go
    // unnoticed.
    drainStorage();
    EXPECT_TRUE(fs::exists(stored)) << "the picture stays in the show";

    // One undo brings back the reference and unticks the box, so the tick counts as a single step
    // in the history. The restored reference is of use only because the file stayed.
    store().dispatch(Undo{});
    deliverPostedEvents();
    EXPECT_EQ(selected().backgroundRef, ref);
    EXPECT_FALSE(static_cast<QCheckBox *>(background(".usePrevious"))->isChecked());
    ASSERT_TRUE(background(".fileName"));

    frame.click(background(".clear"));
    settle();
    EXPECT_EQ(selected().backgroundRef, ImageRef{});
    EXPECT_FALSE(background(".fileName"));
    EXPECT_FALSE(background(".clear"));
}

} // namespace
} // namespace tavrel::testing
