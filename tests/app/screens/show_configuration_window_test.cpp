// The show configuration page on the real window: real font loading, the window's own dialog
// cards and storage; only the file panels and the clock are scripted.
#include "app_window_fixture.h"

#include "app/store/slides/slides_actions.h"
#include "core/elements/simple_element_models.h"
#include "support/element_fixtures.h"
#include "support/widget_lookup.h"

#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The tests drive the page by clicking widgets found by object name, then poll for the outcome,
// since dialogs and rows may need further turns of the event loop to appear. Results are read from
// the widgets and from the store.
class ShowConfigurationWindowTest : public AppWindowTest
{
protected:
    // Returns once the font table is shown, so the lines that follow can use fontTable(). A failed
    // assertion leaves this helper only; the calling test runs on.
    void openConfigurationPage()
    {
        click("home.rail.setup");
        QWidget *entry = shown("setup.sidebar.configuration");
        ASSERT_TRUE(entry);
        QTest::mouseClick(entry, Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return shown("fontsManager.table") != nullptr; }));
    }

    QTableWidget *fontTable() const { return shownAs<QTableWidget>("fontsManager.table"); }

    // A TrueType font of the system under the name the user picks.
    fs::path pickedFont(const std::string &name)
    {
        // The table names a font after its file, Stage.ttf reading "Stage", so the copy's name
        // decides the row. Overwriting lets one test pick the same name twice.
        const fs::path file = folder() / name;
        fs::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", file,
                      fs::copy_options::overwrite_existing);
        return file;
    }

    void importFont(const fs::path &file)
    {
        // Queued before the click, so that the panel finds its answer when it opens.
        m_panels.queueOpenFile(file.string());
        click("fontsManager.import");
    }

    // Yields false while the table is missing or does not hold exactly one row, so it can be
    // polled during an import. The format is the text of column 1; the load status is read from
    // the tooltip of column 2.
    bool firstRowReads(const QString &format, const QString &loaded) const
    {
        QTableWidget *table = fontTable();
        return table && table->rowCount() == 1 && table->item(0, 1) &&
               table->item(0, 1)->text() == format && table->item(0, 2)->toolTip() == loaded;
    }

    void saveAs(const fs::path &file)
    {
        click("home.rail.fileManager");
        m_panels.queueSavePath(file.string());
        click("fileManager.saveAs");
        // The notice marks the end of the save. It is dismissed so that a later wait on
        // noticeText() starts without it.
        ASSERT_TRUE(eventuallyAdvancing([&] { return noticeText() == "Show Saved"; }));
        dismissNotices();
    }

    // Stores slide "s1" with shape "far", the keys shapeX() looks up. At x = 1500 the 200 wide
    // shape ends at 1700, past the 1080 of a portrait slide, so turning has to move it to 880.
    void addSlideWithShapeAt(double x)
    {
        SlideModel slide;
        slide.uid = "s1";
        LayoutElementModel shape;
        shape.uid = ElementRef::fromString("far");
        shape.xPos = x;
        shape.yPos = 100;
        shape.width = 200;
        shape.height = 100;
        shape.child = ShapeElementModel{};
        slide.elements = mapOf({shape});
        store().dispatch(AddNewSlide{slide});
    }
    // Needs addSlideWithShapeAt() to have run. It reads the stored position, not that of a widget.
    double shapeX() const
    {
        return state().slidesState->slides.at("s1").elements.at(ElementRef::fromString("far")).xPos;
    }
};

TEST_F(ShowConfigurationWindowTest, AnImportedFontLoadsRefusesASecondImportAndReloadsWithTheShow)
{
    openConfigurationPage();
    importFont(pickedFont("Stage.ttf"));
    ASSERT_TRUE(
        eventuallyAdvancing([&] { return firstRowReads("TrueType Font", "Loaded Succesfully"); }));
    EXPECT_EQ(fontTable()->item(0, 0)->text(), "Stage");

    // The same name again: the refusal must name the font and, as the row count below shows, add
    // no second row.
    importFont(pickedFont("Stage.ttf"));
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("dialog.fontImportError") != nullptr; }));
    EXPECT_EQ(textOf("dialog.fontImportError.message"),
              "Stage has already been previously imported.");
    click("dialog.fontImportError.affirmative");
    ASSERT_TRUE(eventually([&] { return shown("dialog.fontImportError") == nullptr; }));
    EXPECT_EQ(fontTable()->rowCount(), 1);

    const fs::path show = folder() / "Fonts.tavrel";
    saveAs(show);
    click("home.rail.fileManager");
    m_panels.queueOpenFile(show.string());
    click("fileManager.open");
    // The load waits for this answer; Yes leads on to the font dialog and then to the notice.
    ASSERT_TRUE(eventually([&] { return shown("dialog.alert") != nullptr; }));
    pressAlertButton("Yes");
    // Awaited before the notice, because the dialog is gone by the time the load is reported.
    ASSERT_TRUE(eventuallyAdvancing([&] { return shown("dialog.loadingFonts") != nullptr; }));
    ASSERT_TRUE(eventuallyAdvancing([&] { return noticeText() == "Show File Loaded"; }));
    dismissNotices();
    EXPECT_EQ(shown("dialog.loadingFonts"), nullptr);

    // Opened again to read the table as it stands after the load. Exactly one row means that the
    // font was not listed twice.
    openConfigurationPage();
    EXPECT_TRUE(firstRowReads("TrueType Font", "Loaded Succesfully"));
}

TEST_F(ShowConfigurationWindowTest, CancellingTheImportPanelShowsNothing)
{
    openConfigurationPage();
    // No answer queued: the panel is cancelled.
    click("fontsManager.import");
    drainEvents();
    // 20 turns of 100 ms move the clock by 2 seconds, time for a delayed error or notice to turn
    // up.
    for (int turn = 0; turn < 20; ++turn) {
        m_clock.advance(milliseconds(100));
        drainEvents();
    }
    // Shows that the click did open a panel; without this the checks for nothing below would also
    // pass if the button were dead.
    EXPECT_EQ(m_panels.openCalls.size(), 1u);
    EXPECT_EQ(shown("dialog.fontImportError"), nullptr);
    EXPECT_EQ(noticeText(), "");
    EXPECT_EQ(fontTable()->rowCount(), 0);
}

TEST_F(ShowConfigurationWindowTest, TurningToPortraitAsksFirstWhenSlidesHoldElements)
{
    addSlideWithShapeAt(1500);
    openConfigurationPage();
    click("setup.orientation.portrait");
    click("setup.orientation.update");
    ASSERT_TRUE(eventually([&] { return shown("dialog.reorientateSlides") != nullptr; }));
    click("dialog.reorientateSlides.buttons.negative");
    ASSERT_TRUE(eventually([&] { return shown("dialog.reorientateSlides") == nullptr; }));
    // Declining must leave both halves of the change undone: the show's orientation and the
    // position of the shape.
    EXPECT_EQ(state().showState->slideOrientation, SlideOrientation::landscape);
    EXPECT_EQ(shapeX(), 1500);

    // Portrait is not picked again: the choice outlives the declined question.
    click("setup.orientation.update");
    ASSERT_TRUE(eventually([&] { return shown("dialog.reorientateSlides") != nullptr; }));
    click("dialog.reorientateSlides.buttons.affirmative");
    ASSERT_TRUE(eventually(
        [&] { return state().showState->slideOrientation == SlideOrientation::portrait; }));
    // Pulled in so that its right edge meets the portrait slide's.
    EXPECT_EQ(shapeX(), 1080 - 200);
    EXPECT_TRUE(shownAs<QRadioButton>("setup.orientation.portrait")->isChecked());
}

TEST_F(ShowConfigurationWindowTest, EmptySlidesTurnAtOnceWithoutAQuestion)
{
    SlideModel slide;
    slide.uid = "s1";
    store().dispatch(AddNewSlide{slide});
    openConfigurationPage();
    // No click on the update button here, unlike in the test above: with no elements to move,
    // picking portrait is enough.
    click("setup.orientation.portrait");
    ASSERT_TRUE(eventually(
        [&] { return state().showState->slideOrientation == SlideOrientation::portrait; }));
    EXPECT_EQ(shown("dialog.reorientateSlides"), nullptr);
}

} // namespace
} // namespace tavrel::testing
