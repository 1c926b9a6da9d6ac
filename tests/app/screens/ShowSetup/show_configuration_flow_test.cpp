/*
 * Drives the setup screen and a real store together through clicks, to show when a change of slide
 * orientation reaches the state. The fixture builds the store on scripted services and turns it to
 * the configuration page; a test then adds slides if it wants them and opens the screen. Clicks go
 * in through the window, and the results are read back from the store's state, from the recorded
 * dialog calls and from the buttons.
 */
#include "app/containers/show_setup_container.h"
#include "app/effects/app_store.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/slides/slides_actions.h"
#include "setup_screens_test_support.h"
#include "support/element_fixtures.h"
#include "support/fake_clock.h"
#include "support/scripted_services.h"
#include "support/scripted_slide_dialogs.h"
#include "support/wait_until.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace tavrel::testing {
namespace {

// The setup screen on the real store, opened on the configuration page; the window's dialogs
// are scripted.
class ShowConfigurationFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppStoreServices services;
        // The services take pointers to fixture members, so those members must outlive the store.
        // They are declared before m_app and TearDown drops the store first.
        services.clock = &clock;
        scripted.install(services);
        services.slideDialogs = &slideDialogs;
        m_app = makeAppStore(std::move(services));
        store().dispatch(SetShowSetupPage{ShowSetupPage::configuration});
    }
    void TearDown() override
    {
        // The screen holds a reference to the store, so it goes first. In a test that never opened
        // it this deletes null, which does nothing.
        delete m_screen;
        m_app.store.reset();
    }

    Store &store() { return *m_app.store; }
    const AppState &state() { return *m_app.store->state(); }

    void addSlideWith(double x)
    {
        SlideModel slide;
        slide.uid = "s1";
        LayoutElementModel e;
        e.uid = ElementRef::fromString("far");
        e.xPos = x;
        e.yPos = 100;
        e.width = 200;
        e.child = ShapeElementModel{};
        slide.elements = mapOf({e});
        store().dispatch(AddNewSlide{slide});
    }
    void open()
    {
        m_screen = window.add(new ShowSetupContainer(store()), 1);
        window.show();
    }
    void click(const char *name)
    {
        auto *target = window.find(QString("setup.orientation.") + name);
        ASSERT_NE(target, nullptr) << name;
        window.click(target);
        // The state may change only when the store's tasks have finished, so a check made straight
        // after the click could still see the old value. A failed ASSERT here leaves only this
        // helper; the test itself goes on.
        ASSERT_TRUE(waitUntil([this] { return store().tasks().pendingCount() == 0; }));
        drainEvents();
    }
    bool updateEnabled() const
    {
        return window.find<QPushButton>("setup.orientation.update")->isEnabled();
    }
    double farX()
    {
        return state().slidesState->slides.at("s1").elements.at(ElementRef::fromString("far")).xPos;
    }

    FakeClock clock;
    ScriptedServices scripted{clock};
    ScriptedSlideDialogs slideDialogs;
    TestWindow window;

private:
    AppStore m_app;
    QWidget *m_screen = nullptr;
};

TEST_F(ShowConfigurationFlowTest, EmptySlidesTurnAtTheClick)
{
    open();
    click("portrait");
    EXPECT_EQ(state().showState->slideOrientation, SlideOrientation::portrait);
    EXPECT_TRUE(slideDialogs.calls.empty());
    EXPECT_TRUE(window.find<QRadioButton>("setup.orientation.portrait")->isChecked());
}

TEST_F(ShowConfigurationFlowTest, AStagedChoiceIsAppliedOnceTheQuestionIsAnsweredYes)
{
    addSlideWith(1500);
    open();
    click("portrait");
    EXPECT_EQ(state().showState->slideOrientation, SlideOrientation::landscape);
    EXPECT_TRUE(slideDialogs.calls.empty());

    // The answer must be queued before the click that raises the question. A no leaves
    // orientation, element and staged choice as they were, so Update stays enabled for another
    // try.
    slideDialogs.queueAnswer(false);
    click("update");
    EXPECT_EQ(slideDialogs.calls.size(), 1u);
    EXPECT_EQ(state().showState->slideOrientation, SlideOrientation::landscape);
    EXPECT_EQ(farX(), 1500);
    EXPECT_TRUE(updateEnabled());

    slideDialogs.queueAnswer(true);
    click("update");
    EXPECT_EQ(slideDialogs.calls.size(), 2u);
    EXPECT_EQ(state().showState->slideOrientation, SlideOrientation::portrait);
    // The element is 200 wide, so at 880 its right edge lies at 1080; at 1500 it would have
    // reached 1700.
    EXPECT_EQ(farX(), 880);
    EXPECT_FALSE(updateEnabled());
    EXPECT_TRUE(window.find<QRadioButton>("setup.orientation.portrait")->isChecked());
}

} // namespace
} // namespace tavrel::testing
