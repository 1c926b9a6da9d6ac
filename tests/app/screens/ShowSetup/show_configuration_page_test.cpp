/*
 * Checks the configuration page alone, with a hand-built view model in place of a store. Clicks on
 * the radios and on Cancel and Update end up as lines in a call log, while storeHolds plays the
 * store's part by applying the view model again. The difference between the two shows which
 * choices take effect at once, which are only staged, and what becomes of a staged one when the
 * store moves. Layout and the drawn icon are measured on the real widgets.
 */
#include "app/screens/ShowSetup/presentation_orientation.h"
#include "app/screens/ShowSetup/show_configuration_page.h"
#include "app/screens/ShowSetup/show_setup_sub_header.h"
#include "setup_screens_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace tavrel::testing {
namespace {

// The names serve twice: as the last part of the radios' object names and as the argument in the
// log. Changing one here breaks both the lookups and the expected calls. The question mark is
// reached only by a value outside the three.
std::string nameOf(SlideOrientation orientation)
{
    switch (orientation) {
    case SlideOrientation::landscape:
        return "landscape";
    case SlideOrientation::portrait:
        return "portrait";
    case SlideOrientation::portraitInverted:
        return "portraitInverted";
    }
    return "?";
}

// Stands where the fonts table goes; counts the view models it is given.
class FontsStandIn final : public SetupPage
{
public:
    FontsStandIn()
    {
        setObjectName("standIn.fonts");
        // A fixed height lets the layout test work out where the next header must start.
        setFixedSize(500, 240);
    }
    // The view model itself is ignored; the count alone shows that the page hands its view model
    // on.
    void apply(const ShowSetupViewModel &) override { ++applies; }
    int applies = 0;
};

// The configuration page on a hand-built view model whose orientation callbacks record their
// calls; a change the store would make is a new view model applied.
class ShowConfigurationPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fonts = new FontsStandIn;
        page = window.add(new ShowConfigurationPage(fonts), 1);
        // The callbacks only write to the log and leave vm alone, so a click never changes the
        // orientation by itself. The page sees them first when storeHolds applies vm, which is why
        // each fixture test starts with that call.
        vm.onSlideOrientationChanged = [this](SlideOrientation o) {
            log.add("changed(" + nameOf(o) + ")");
        };
        vm.onSlideOrientationConfirmed = [this](SlideOrientation o) {
            log.add("confirmed(" + nameOf(o) + ")");
        };
        window.show();
    }

    // The store's orientation, and whether slides hold elements.
    void storeHolds(SlideOrientation current, bool withElements)
    {
        // Both values are set on the one vm, so the callbacks from SetUp stay in place from one
        // apply to the next.
        vm.slideOrientation = current;
        vm.slideSizeChangeRequiresConfirmation = withElements;
        page->apply(vm);
        drainEvents();
    }

    QRadioButton *radio(SlideOrientation o) const
    {
        return window.find<QRadioButton>(QString::fromStdString("setup.orientation." + nameOf(o)));
    }
    QPushButton *button(const char *name) const
    {
        return window.find<QPushButton>(QString("setup.orientation.") + name);
    }
    // The orientation the radios show; landscape's name with a mark when none or several do.
    std::string checked() const
    {
        // Names are joined in the fixed order of the loop: landscape and portrait both checked
        // would give "landscape+portrait", and none checked gives an empty text. Either fails a
        // comparison with a single name, so each use also checks that exactly one radio is on.
        std::string result;
        for (SlideOrientation o : {SlideOrientation::landscape, SlideOrientation::portrait,
                                   SlideOrientation::portraitInverted}) {
            if (radio(o)->isChecked())
                result += (result.empty() ? "" : "+") + nameOf(o);
        }
        return result;
    }
    SlideOrientation iconShows() const
    {
        return window.find<OrientationIcon>("setup.orientation.icon")->orientation();
    }
    // Cancel and Update, as "enabled"/"disabled", or "hidden" when the row is not shown.
    std::string commitButtons() const
    {
        // A missing button counts as a hidden row, so a test can tell "not offered" from "offered
        // but disabled". The first word is Cancel's, the second Update's.
        QPushButton *cancel = button("cancel");
        QPushButton *update = button("update");
        if (!cancel || !update)
            return "hidden";
        return std::string(cancel->isEnabled() ? "enabled" : "disabled") + "/" +
               (update->isEnabled() ? "enabled" : "disabled");
    }

    TestWindow window;
    // Plain pointers into the window's widgets; the fixture does not delete them.
    FontsStandIn *fonts = nullptr;
    ShowConfigurationPage *page = nullptr;
    ShowSetupViewModel vm;
    CallLog log;
};

TEST_F(ShowConfigurationPageTest, TheFontsSitBetweenTheirHeaderAndThePresentationSize)
{
    storeHolds(SlideOrientation::landscape, false);
    auto *fontsHeader = window.find<ShowSetupSubHeader>("setup.configuration.fontsHeader");
    auto *sizeHeader = window.find<ShowSetupSubHeader>("setup.configuration.sizeHeader");
    ASSERT_NE(fontsHeader, nullptr);
    ASSERT_NE(sizeHeader, nullptr);
    EXPECT_EQ(fontsHeader->title(), "Custom Fonts");
    ASSERT_NE(fontsHeader->detailsLabel(), nullptr);
    EXPECT_EQ(fontsHeader->detailsLabel()->text(),
              "Manage custom fonts. Only .ttf and .otf files are supported.");
    EXPECT_EQ(sizeHeader->title(), "Presentation Size");
    EXPECT_EQ(sizeHeader->detailsLabel(), nullptr);
    // One apply on the page must reach the fonts page exactly once.
    EXPECT_EQ(fonts->applies, 1);

    // Positions are mapped to the window because the widgets may have different parents, and their
    // own y values could then not be compared.
    const auto top = [&](const QWidget *w) { return w->mapTo(window.widget(), QPoint()).y(); };
    EXPECT_EQ(top(fontsHeader), 16);
    EXPECT_EQ(fonts->mapTo(window.widget(), QPoint()).x(), 8);
    EXPECT_GE(top(fonts), top(fontsHeader) + fontsHeader->height());
    EXPECT_EQ(top(sizeHeader), top(fonts) + fonts->height() + 32);
    EXPECT_GT(top(window.find("setup.orientation")), top(sizeHeader));
    for (const auto &[o, label] :
         {std::pair{SlideOrientation::landscape, "Landscape"},
          std::pair{SlideOrientation::portrait, "Portrait"},
          std::pair{SlideOrientation::portraitInverted, "Portrait Inverted"}}) {
        QLabel *text = window.find<QLabel>(
            QString::fromStdString("setup.orientation." + nameOf(o) + ".label"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), label);
    }
}

TEST(ShowConfigurationPageAlone, WithoutAFontsManagerShowsTheOrientation)
{
    // This test needs its own window, since the fixture always puts a fonts page in.
    TestWindow window;
    auto *page = window.add(new ShowConfigurationPage(nullptr), 1);
    window.show();
    ShowSetupViewModel vm;
    vm.slideOrientation = SlideOrientation::portrait;
    page->apply(vm);
    drainEvents();
    ASSERT_NE(window.find<QRadioButton>("setup.orientation.portrait"), nullptr);
    EXPECT_TRUE(window.find<QRadioButton>("setup.orientation.portrait")->isChecked());
    // No callback: nothing to call, so the radios are off.
    EXPECT_FALSE(window.find<QRadioButton>("setup.orientation.landscape")->isEnabled());
}

TEST_F(ShowConfigurationPageTest, WithEmptySlidesAChoiceTakesEffectAtOnce)
{
    storeHolds(SlideOrientation::landscape, false);
    EXPECT_EQ(commitButtons(), "hidden");
    window.click(radio(SlideOrientation::portrait));
    // Reading the log also empties it, so each check sees only the calls made since the one
    // before.
    EXPECT_EQ(log.take(), Calls{"changed(portrait)"});
    // Until the store holds it, the radios show the store's orientation.
    EXPECT_EQ(checked(), "landscape");
    // Only now does the radio move: the second apply stands for the store having accepted the
    // change.
    storeHolds(SlideOrientation::portrait, false);
    EXPECT_EQ(checked(), "portrait");
    EXPECT_EQ(iconShows(), SlideOrientation::portrait);
    window.click(radio(SlideOrientation::portraitInverted));
    EXPECT_EQ(log.take(), Calls{"changed(portraitInverted)"});
}

TEST_F(ShowConfigurationPageTest, WithElementsAChoiceIsStagedUntilCancelOrUpdate)
{
    storeHolds(SlideOrientation::landscape, true);
    EXPECT_EQ(commitButtons(), "disabled/disabled");
    // The right edge of Update, its x plus its width, must lie 576 from the left edge of the
    // widget that holds the row.
    EXPECT_EQ(button("update")->mapTo(window.widget(), QPoint()).x() + button("update")->width(),
              button("update")->parentWidget()->mapTo(window.widget(), QPoint()).x() + 576);

    window.click(radio(SlideOrientation::portrait));
    // The click is kept inside the page: radios and icon show the new choice, yet no callback has
    // run.
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(checked(), "portrait");
    EXPECT_EQ(iconShows(), SlideOrientation::portrait);
    EXPECT_EQ(commitButtons(), "enabled/enabled");

    // Cancel also stays inside the page. It goes back to the orientation last applied, so the
    // store never learns of the choice.
    window.click(button("cancel"));
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(checked(), "landscape");
    EXPECT_EQ(iconShows(), SlideOrientation::landscape);
    EXPECT_EQ(commitButtons(), "disabled/disabled");

    // Choosing the current one again while another is staged drops the staged one.
    window.click(radio(SlideOrientation::portraitInverted));
    window.click(radio(SlideOrientation::landscape));
    EXPECT_EQ(checked(), "landscape");
    EXPECT_EQ(commitButtons(), "disabled/disabled");
    EXPECT_TRUE(log.take().empty());
}

TEST_F(ShowConfigurationPageTest, UpdateAsksForTheStagedChoiceAndKeepsItUntilTheStoreHoldsIt)
{
    storeHolds(SlideOrientation::landscape, true);
    window.click(radio(SlideOrientation::portraitInverted));
    window.click(button("update"));
    // With elements on the slides, the choice goes out through the confirmed callback and not
    // through the changed one.
    EXPECT_EQ(log.take(), Calls{"confirmed(portraitInverted)"});
    // Declined: the store is unchanged and the choice is still on offer.
    storeHolds(SlideOrientation::landscape, true);
    EXPECT_EQ(checked(), "portraitInverted");
    EXPECT_EQ(commitButtons(), "enabled/enabled");
    // A second Update sends the same choice again, so declining once does not use it up.
    window.click(button("update"));
    EXPECT_EQ(log.take(), Calls{"confirmed(portraitInverted)"});
    // Accepted: the store now holds it.
    storeHolds(SlideOrientation::portraitInverted, true);
    // The staged choice and the store's orientation are now equal, so nothing is left to commit
    // and both buttons go off.
    EXPECT_EQ(checked(), "portraitInverted");
    EXPECT_EQ(commitButtons(), "disabled/disabled");
}

TEST_F(ShowConfigurationPageTest, AChoiceTheStoreHasOvertakenIsDropped)
{
    struct Case
    {
        const char *what;
        bool stage; // portrait staged before the store changes
        SlideOrientation storeTurnsTo;
    };
    // The first case stages portrait while the store goes from landscape to portraitInverted: the
    // page must end on portraitInverted, not on portrait. The other two make sure the page follows
    // the store when nothing was staged.
    for (const Case &c : {Case{"a staged choice", true, SlideOrientation::portraitInverted},
                          Case{"nothing staged", false, SlideOrientation::portrait},
                          Case{"nothing staged", false, SlideOrientation::portraitInverted}}) {
        SCOPED_TRACE(std::string(c.what) + " -> " + nameOf(c.storeTurnsTo));
        storeHolds(SlideOrientation::landscape, true);
        // The page is shared by the cases, so anything still staged from the one before is cleared
        // first. With nothing staged the button is disabled and the click has no effect.
        window.click(button("cancel"));
        if (c.stage)
            window.click(radio(SlideOrientation::portrait));
        storeHolds(c.storeTurnsTo, true);
        EXPECT_EQ(checked(), nameOf(c.storeTurnsTo));
        EXPECT_EQ(iconShows(), c.storeTurnsTo);
        EXPECT_EQ(commitButtons(), "disabled/disabled");
        // A forgotten choice would show here: if portrait were still staged, Update would send it.
        window.click(button("update"));
        EXPECT_TRUE(log.take().empty());
    }
}

TEST_F(ShowConfigurationPageTest, TheIconStandsUprightForBothPortraitOrientations)
{
    auto *icon = window.find<OrientationIcon>("setup.orientation.icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(100, 100));
    for (const auto &[o, upright] : {std::pair{SlideOrientation::landscape, false},
                                     std::pair{SlideOrientation::portrait, true},
                                     std::pair{SlideOrientation::portraitInverted, true}}) {
        SCOPED_TRACE(nameOf(o));
        storeHolds(o, false);
        const QImage image = icon->grab().toImage();
        // The point in the middle of the top row, at y 1, lies outside the frame in either
        // position, so it gives the background colour. At x 3 only the lying frame has its border;
        // at x 23 only the standing one does, which is 54 wide in an icon of 100. The probes
        // assume one image pixel for each widget pixel.
        const QRgb background = image.pixel(50, 1);
        // The left border lies 2 in for a lying frame (96 wide), 23 in for a standing one.
        EXPECT_EQ(image.pixel(3, 50) != background, !upright);
        EXPECT_EQ(image.pixel(23, 50) != background, upright);
    }
}

} // namespace
} // namespace tavrel::testing
