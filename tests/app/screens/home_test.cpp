// The home frame: the navigation rail, the app bar and the window view, on the real store.
#include "app_window_fixture.h"

#include "app/screens/home/window_manager.h"
#include "app/store/slides/slides_actions.h"
#include "core/theme/geometry.h"

#include <QTest>
#include <QToolButton>

namespace tavrel::testing {
namespace {

// Checks the frame around the destinations by clicking the rail, changing the slides and resizing
// the window, then comparing widgets with the store. The kRail table gives the expected route,
// texts and export button for each destination, and one test walks it in order. The two size tests
// depend on a 750 ms debounce run by m_clock: they resize, let events through, stop at 749 ms to
// see the old value and add one more millisecond to see the new one.
struct RailCase
{
    const char *button;
    PrimaryRoute route;
    const char *title;
    const char *label;
    bool exportShown;
};

// The order matters. The window starts on the file manager, so the first row has to lead elsewhere
// for a new screen to be seen, and the last row returns there, which the check after the loop
// expects.
const RailCase kRail[] = {
    {"home.rail.setup", PrimaryRoute::setup, "Show Setup", "Setup", true},
    {"home.rail.editor", PrimaryRoute::editor, "Slide Editor", "Editor", true},
    {"home.rail.appSettings", PrimaryRoute::appSettings, "Settings", "Settings", false},
    {"home.rail.lumenos", PrimaryRoute::lumenos, "Lumenos", "Lumenos", false},
    {"home.rail.fileManager", PrimaryRoute::fileManager, "Show File Manager", "Save/Load", false},
};

using HomeTest = AppWindowTest;

TEST_F(HomeTest, TheRailMovesBetweenTheFiveDestinationsAndTheTitleFollows)
{
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::fileManager);
    EXPECT_EQ(textOf("home.appbar.title"), "Show File Manager");
    EXPECT_TRUE(shown("fileManager"));

    for (const RailCase &row : kRail) {
        SCOPED_TRACE(row.button);
        // Remembered before the click, to be compared with the screen found after it.
        QWidget *before = shown("home.destination")->findChild<QWidget *>();
        click(row.button);
        EXPECT_EQ(state().navState->primaryRoute, row.route);
        EXPECT_EQ(textOf("home.appbar.title"), row.title);
        // shown gives null for a button that is not on view, so one comparison covers both the
        // destinations with the export button and those without.
        EXPECT_EQ(shown("home.appbar.exportSlides") != nullptr, row.exportShown);
        EXPECT_TRUE(shown("home.appbar.help"));
        // Only the selected destination shows its label.
        for (const RailCase &other : kRail) {
            auto *button = shownAs<QToolButton>(other.button);
            ASSERT_TRUE(button);
            // The text stays set on every button; the style checked below decides whether it is
            // seen. All five are checked after each click, so a button that stays selected after
            // the user has moved on fails too.
            EXPECT_EQ(button->text(), other.label);
            EXPECT_EQ(button->isChecked(), other.route == row.route) << other.button;
            EXPECT_EQ(button->toolButtonStyle(), other.route == row.route
                                                     ? Qt::ToolButtonTextUnderIcon
                                                     : Qt::ToolButtonIconOnly)
                << other.button;
        }
        if (row.route == PrimaryRoute::editor) {
            EXPECT_TRUE(shown("editor"));
        } else if (row.route == PrimaryRoute::lumenos) {
            EXPECT_TRUE(shown("lumenos"));
        } else if (row.route == PrimaryRoute::appSettings) {
            EXPECT_TRUE(shown("settings"));
        }
        // A new screen on every visit.
        EXPECT_NE(shown("home.destination")->findChild<QWidget *>(), before);
    }
    EXPECT_TRUE(shown("fileManager"));
}

TEST_F(HomeTest, TheFrameKeepsItsFixedGeometry)
{
    EXPECT_EQ(shown("home.rail")->width(), geometry::kNavigationRailWidth);
    EXPECT_EQ(shown("home.appbar")->height(), geometry::kAppBarHeight);
    // The editor is one of the two destinations whose app bar has both buttons.
    click("home.rail.editor");
    QWidget *appBar = shown("home.appbar");
    QWidget *help = shown("home.appbar.help");
    QWidget *exportSlides = shown("home.appbar.exportSlides");
    EXPECT_EQ(help->width(), geometry::kAppBarActionWidth);
    EXPECT_EQ(exportSlides->width(), geometry::kAppBarActionWidth);
    // Flush right, export before help.
    EXPECT_EQ(help->mapTo(appBar, QPoint(help->width(), 0)).x(), appBar->width());
    EXPECT_EQ(exportSlides->mapTo(appBar, QPoint(exportSlides->width(), 0)).x(),
              help->mapTo(appBar, QPoint(0, 0)).x());
    EXPECT_EQ(help->toolTip(), "Help");
    EXPECT_EQ(exportSlides->toolTip(), "Export Slides");
}

TEST_F(HomeTest, ExportSlidesIsEnabledOnlyWhileTheShowHasSlides)
{
    click("home.rail.setup");
    EXPECT_FALSE(shown("home.appbar.exportSlides")->isEnabled());
    SlideModel slide;
    slide.uid = "slide-1";
    store().dispatch(AddNewSlide{slide});
    ASSERT_FALSE(state().slidesState->slides.empty());
    EXPECT_TRUE(eventually([&] { return shown("home.appbar.exportSlides")->isEnabled(); }));
    click("home.rail.editor");
    // Read at once, without polling: a destination opened while the show has slides must start
    // with the button enabled.
    EXPECT_TRUE(shown("home.appbar.exportSlides")->isEnabled());

    // The key is read from the store, so the delete does not assume that it equals the uid given
    // above.
    const std::string slideId = state().slidesState->slides.begin()->key;
    store().dispatch(DeleteSlide{slideId});
    EXPECT_TRUE(eventually([&] { return !shown("home.appbar.exportSlides")->isEnabled(); }));
}

TEST_F(HomeTest, TheWindowIsSetUpAndItsSizeReportedAfterTheDebounce)
{
    EXPECT_EQ(window().minimumSize(),
              QSize(WindowManager::kMinimumWidth, WindowManager::kMinimumHeight));
    EXPECT_TRUE(window().windowState() & Qt::WindowMaximized);
    const QSizeF settled = state().windowState->size;
    EXPECT_GE(settled.width(), WindowManager::kMinimumWidth);
    EXPECT_GE(settled.height(), WindowManager::kMinimumHeight);

    // Leaves the maximised state first, so that the sizes below are those of a normal window.
    window().setWindowState(Qt::WindowNoState);
    window().resize(1500, 800);
    // Two resizes in a row, of which only the last may be reported, once the window has been still
    // for 750 ms.
    window().resize(1600, 900);
    // Lets the resizes arrive before the clock moves, so that the wait counts from them.
    QCoreApplication::processEvents();
    m_clock.advance(std::chrono::milliseconds(749));
    EXPECT_NE(state().windowState->size, QSizeF(window().size()));
    m_clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(state().windowState->size, QSizeF(window().size()));
}

TEST_F(HomeTest, EverySettledWindowSizeRefitsTheSlide)
{
    // Sizes as a window manager hands them out: the maximise lands after the setup has read the
    // start window, then the user makes the window smaller and larger again.
    struct SizeCase
    {
        QSize size;
        std::int64_t zoom;
    };
    // Neighbouring rows have different zooms, which gives the check at 749 ms its meaning: in the
    // second row the zoom must not yet be 43, and one millisecond later it must be.
    const SizeCase cases[] = {{{1920, 1059}, 71}, {{1366, 720}, 43}, {{2460, 1280}, 100}};
    click("home.rail.editor");
    window().setWindowState(Qt::WindowNoState);
    for (const SizeCase &row : cases) {
        SCOPED_TRACE(row.size.width());
        window().resize(row.size);
        QCoreApplication::processEvents();
        // Each expected zoom belongs to exactly this size, so a window that was given another one
        // stops the test here.
        ASSERT_EQ(window().size(), row.size);
        m_clock.advance(std::chrono::milliseconds(749));
        EXPECT_NE(state().editorState->zoomPercent, row.zoom);
        m_clock.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(state().windowState->size, QSizeF(row.size));
        // Size and zoom are both due within the same millisecond, with no further events handled
        // in between.
        EXPECT_EQ(state().editorState->zoomPercent, row.zoom);
    }
}

} // namespace
} // namespace tavrel::testing
