/*
 * Checks the frame around the setup pages: its keys, its sidebar, when it makes a page anew and
 * how the focus comes back to it. A factory given to the frame supplies simple probe pages, or on
 * request the real tracks page or none at all. Each test applies a view model whose callbacks
 * write to a log, sends keys or clicks through the window, and compares the log. Focus is returned
 * with a delay, so events must be drained before it is checked.
 */
#include "app/controls/property_field.h"
#include "app/screens/ShowSetup/hover_action_list_tile.h"
#include "app/screens/ShowSetup/setup_page.h"
#include "app/screens/ShowSetup/setup_screens_test_support.h"
#include "app/screens/ShowSetup/show_setup_base.h"
#include "app/screens/ShowSetup/tracks_setup_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using testing::Calls;

// A page with two text fields that give the focus back to the frame when they lose it, as
// the pages do after a commit.
class ProbePage final : public SetupPage
{
public:
    ProbePage(ShowSetupPage page, std::function<void()> onFocusReturned)
        : m_onFocusReturned(std::move(onFocusReturned))
    {
        setObjectName(QStringLiteral("probe.page.%1").arg(int(page)));
        auto *column = new QVBoxLayout(this);
        for (const char *name : {"probe.first", "probe.second"}) {
            auto *field = new QLineEdit(this);
            field->setObjectName(QString::fromLatin1(name));
            // The page watches both fields itself, so one filter catches the loss of focus in
            // either.
            field->installEventFilter(this);
            column->addWidget(field);
        }
        column->addStretch(1);
    }

    void apply(const ShowSetupViewModel &) override { ++applies; }

    int applies = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs before the field has handled the event, while the focus is still on its
        // way to another widget. That is why the frame must not take the focus inside this call.
        if (event->type() == QEvent::FocusOut && m_onFocusReturned)
            m_onFocusReturned();
        // The event is passed on, so the field still ends its own editing as usual.
        return SetupPage::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocusReturned;
};

class ShowSetupFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The frame calls this each time it needs a page, and the two flags are read at that
        // moment. A test must therefore set a flag before it applies the page concerned.
        frame = window.add(new ShowSetupBase([this](ShowSetupPage page,
                                                    std::function<void()> onFocusReturned) {
            ++pagesMade;
            // The casts give all the returns one type, without which the lambda's return type
            // could not be deduced.
            if (page == ShowSetupPage::tracks && realTracksPage)
                return static_cast<SetupPage *>(new TracksSetupPage(std::move(onFocusReturned)));
            if (page == ShowSetupPage::configuration && nullConfigurationPage)
                return static_cast<SetupPage *>(nullptr);
            return static_cast<SetupPage *>(new ProbePage(page, std::move(onFocusReturned)));
        }));
    }

    // Applies a view model of the page with one selected artist, track and preset.
    void applyPage(ShowSetupPage page)
    {
        // An artist, a track and a preset are selected on every page. A key that took its target
        // from the wrong page would then show up in the log with the wrong id instead of doing
        // nothing.
        ShowSetupViewModel vm = log.viewModel();
        vm.showSetupPage = page;
        vm.selectedActorRef = ActorRef{"a1"};
        vm.selectedTrackRef = TrackRef{"t1"};
        vm.selectedPresetId = "p1";
        testing::setTracks(vm, {testing::trackRow(testing::track("t1", "HAMLET", "Hamlet"))});
        frame->apply(vm);
        testing::drainEvents();
    }

    // This is the focus of the whole application, so it can also be null or a widget outside the
    // frame.
    QWidget *focus() const { return QApplication::focusWidget(); }

    testing::TestWindow window;
    testing::CallLog log;
    ShowSetupBase *frame = nullptr;
    int pagesMade = 0;
    bool realTracksPage = false;
    bool nullConfigurationPage = false;
};

TEST_F(ShowSetupFrameTest, TheKeysActOnTheCurrentPageWithItsSelection)
{
    applyPage(ShowSetupPage::artists);
    window.show();
    ASSERT_EQ(focus(), frame) << "the frame takes the focus when first shown";

    struct Case
    {
        ShowSetupPage page;
        Calls expected;
    };
    // The calls stand in the order of the keys below: new, duplicate, delete. On the configuration
    // page the same keys must call nothing, though selections are set there too.
    const Case cases[] = {
        {ShowSetupPage::artists, {"onAddNewActor()", "onDuplicateActor(a1)", "onRemoveActor(a1)"}},
        {ShowSetupPage::tracks, {"onAddNewTrack()", "onDuplicateTrack(t1)", "onRemoveTrack(t1)"}},
        {ShowSetupPage::presets,
         {"onAddNewPreset()", "onDuplicatePreset(p1)", "onRemovePreset(p1)"}},
        {ShowSetupPage::configuration, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.page));
        applyPage(c.page);
        window.key(Qt::Key_N, Qt::ControlModifier);
        window.key(Qt::Key_D, Qt::ControlModifier);
        window.key(Qt::Key_Delete);
        // Never Backspace, nor Delete with a modifier.
        window.key(Qt::Key_Backspace);
        window.key(Qt::Key_Delete, Qt::ShiftModifier);
        window.key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        // The comparison covers the whole log, so a call from one of the three keys that must do
        // nothing fails it as well.
        EXPECT_EQ(log.take(), c.expected);
    }
}

TEST_F(ShowSetupFrameTest, TheKeysSeeTheSelectionOfTheLatestViewModel)
{
    applyPage(ShowSetupPage::tracks);
    window.show();
    ShowSetupViewModel vm = log.viewModel();
    vm.showSetupPage = ShowSetupPage::tracks;
    vm.selectedTrackRef = TrackRef{"t2"};
    // The view model is applied directly because applyPage would put the selection back to t1. No
    // new page is made here, so the keys cannot rely on a selection read when the page was built.
    frame->apply(vm);
    window.key(Qt::Key_Delete);
    vm.selectedTrackRef = TrackRef{};
    frame->apply(vm);
    // The blank reference is passed on unchanged: the action decides it does nothing.
    window.key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(log.take(), (Calls{"onRemoveTrack(t2)", "onDuplicateTrack()"}));
}

TEST_F(ShowSetupFrameTest, AFocusedTextFieldKeepsDeleteButNotNewAndDuplicate)
{
    applyPage(ShowSetupPage::artists);
    window.show();
    auto *field = window.find<QLineEdit>("probe.first");
    ASSERT_NE(field, nullptr);
    // The click puts the focus in the field, so the keys reach the field before the frame.
    window.click(field);
    ASSERT_EQ(focus(), field);
    window.type(QStringLiteral("Ophelia"));
    window.key(Qt::Key_Home);
    window.key(Qt::Key_Delete);
    window.key(Qt::Key_Backspace);
    // Home puts the cursor before the O, Delete takes that letter, and Backspace finds nothing to
    // its left. Had the frame taken Delete, the text would be whole and the log would hold a
    // removal.
    EXPECT_EQ(field->text(), "phelia");
    EXPECT_EQ(log.take(), Calls{});

    window.key(Qt::Key_N, Qt::ControlModifier);
    window.key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(log.take(), (Calls{"onAddNewActor()", "onDuplicateActor(a1)"}));
    // The shortcuts went past the field without changing its text.
    EXPECT_EQ(field->text(), "phelia");
}

TEST_F(ShowSetupFrameTest, FocusComesBackOneTurnLaterUnlessAnotherFieldTookIt)
{
    applyPage(ShowSetupPage::artists);
    window.show();
    auto *first = window.find<QLineEdit>("probe.first");
    auto *second = window.find<QLineEdit>("probe.second");
    ASSERT_TRUE(first && second);

    // A click from one field into the other: the second keeps the focus.
    window.click(first);
    window.click(second);
    ASSERT_EQ(focus(), second);
    // Losing the focus in the first field has asked for a return to the frame. When that request
    // is carried out, it must see that the second field has the focus and leave it there.
    testing::drainEvents();
    EXPECT_EQ(focus(), second);

    // A click on something that takes no focus: back to the frame, but not at once.
    second->clearFocus();
    EXPECT_NE(focus(), frame);
    testing::drainEvents();
    EXPECT_EQ(focus(), frame);
    // With the focus back on the frame, Delete removes the artist instead of editing text.
    window.key(Qt::Key_Delete);
    EXPECT_EQ(log.take(), Calls{"onRemoveActor(a1)"});
}

TEST_F(ShowSetupFrameTest, AFocusReturnerOutlivingTheFrameDoesNothing)
{
    applyPage(ShowSetupPage::artists);
    window.show();
    // The copy is taken while the frame lives and called after it is gone, as a page's late commit
    // could do. It must notice that its frame no longer exists; reaching into it would crash.
    const std::function<void()> returner = frame->focusReturner();
    delete frame;
    returner();
    testing::drainEvents();
    SUCCEED();
}

TEST_F(ShowSetupFrameTest, ThePageWidgetIsMadeAnewOnlyWhenThePageChanges)
{
    applyPage(ShowSetupPage::artists);
    window.show();
    // A QPointer turns null when its object is destroyed, so the test can see the old page go
    // without touching freed memory.
    QPointer<SetupPage> artists = frame->page();
    ASSERT_TRUE(artists);
    applyPage(ShowSetupPage::artists);
    EXPECT_EQ(frame->page(), artists.data());
    // One apply came with the new page and one with the repeat, both on the same widget. The cast
    // holds because the factory makes probe pages here.
    EXPECT_EQ(static_cast<ProbePage *>(artists.data())->applies, 2);
    EXPECT_EQ(pagesMade, 1);

    applyPage(ShowSetupPage::presets);
    EXPECT_EQ(pagesMade, 2);
    EXPECT_TRUE(artists.isNull()) << "the old page is gone once the event loop has run";
    applyPage(ShowSetupPage::artists);
    // Going back to artists makes a third page: earlier ones are not kept for later use.
    EXPECT_EQ(pagesMade, 3);
    EXPECT_NE(frame->page(), nullptr);

    // Null from the factory must leave the frame without a page, and a key pressed then must
    // neither crash nor call anything.
    nullConfigurationPage = true;
    applyPage(ShowSetupPage::configuration);
    EXPECT_EQ(frame->page(), nullptr);
    window.key(Qt::Key_Delete);
    EXPECT_EQ(log.take(), Calls{});
}

TEST_F(ShowSetupFrameTest, TheSidebarShowsTheCurrentPageAndReportsEveryClick)
{
    applyPage(ShowSetupPage::tracks);
    window.show();
    struct Entry
    {
        const char *name;
        const char *label;
        ShowSetupPage page;
    };
    const Entry entries[] = {
        {"setup.sidebar.artists", "Artists", ShowSetupPage::artists},
        {"setup.sidebar.tracks", "Tracks", ShowSetupPage::tracks},
        {"setup.sidebar.presets", "Cast Changes", ShowSetupPage::presets},
        {"setup.sidebar.configuration", "Show Configuration", ShowSetupPage::configuration},
    };
    for (const Entry &entry : entries) {
        SCOPED_TRACE(entry.name);
        auto *tile = window.find<HoverActionListTile>(entry.name);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->title(), entry.label);
        // The clicks are only logged and no new view model follows, so tracks stays the selected
        // tile through all four rounds.
        EXPECT_EQ(tile->isSelected(), entry.page == ShowSetupPage::tracks);
        window.click(tile);
        // The current page too: the page change is dispatched all the same.
        EXPECT_EQ(log.take(),
                  Calls{"onShowSetupPageChanged(" + std::to_string(int(entry.page)) + ")"});
    }
    EXPECT_EQ(window.find("setup.sidebar")->width(), 264);
}

TEST_F(ShowSetupFrameTest, DeleteRemovesTheTrackRightAfterATitleIsCommitted)
{
    // This must come before applyPage, since the factory reads it when the page is made.
    realTracksPage = true;
    applyPage(ShowSetupPage::tracks);
    window.show();
    auto *title = window.find<PropertyField>("setup.tracks.title");
    ASSERT_NE(title, nullptr);
    window.click(title->input());
    ASSERT_EQ(focus(), title->input());
    // The text is added to "Hamlet", so the click must have put the cursor behind the last letter;
    // the log below expects "Hamlet I".
    window.type(QStringLiteral(" I"));
    // Tab leaves the field for a widget that types nothing: the commit hands the focus back.
    window.key(Qt::Key_Tab);
    testing::drainEvents();
    EXPECT_EQ(focus(), frame);
    window.key(Qt::Key_Delete);
    // The commit comes first and the removal second, both from the keyboard. If the focus had
    // stayed on a control in the page, Delete might not have reached the frame.
    EXPECT_EQ(log.take(), (Calls{"onTrackTitleChanged(Hamlet I)", "onRemoveTrack(t1)"}));
}

TEST_F(ShowSetupFrameTest, SameAsInternalLeavesTheFocusWithTheFrame)
{
    realTracksPage = true;
    applyPage(ShowSetupPage::tracks);
    window.show();
    auto *same = window.find<QAbstractButton>("setup.tracks.sameAsInternal");
    ASSERT_NE(same, nullptr);
    // The page starts on its first button, inside the frame.
    QWidget *held = focus();
    // The starting focus must not be the button under test, or the click would not show that the
    // focus moved.
    ASSERT_TRUE(held == frame || frame->isAncestorOf(held));
    ASSERT_NE(held, same);
    window.click(same);
    // The store now holds equal titles, which turns the button off.
    ShowSetupViewModel vm = log.viewModel();
    vm.showSetupPage = ShowSetupPage::tracks;
    vm.selectedTrackRef = TrackRef{"t1"};
    testing::setTracks(vm, {testing::trackRow(testing::track("t1", "HAMLET", "HAMLET"))});
    frame->apply(vm);
    testing::drainEvents();
    // A disabled widget cannot keep the focus. Without the hand-back it could land on another
    // control of the page, and the Delete below relies on it being with the frame.
    ASSERT_FALSE(same->isEnabled());
    EXPECT_EQ(focus(), frame);
    window.key(Qt::Key_Delete);
    EXPECT_EQ(log.take(), (Calls{"onTrackTitleChanged(HAMLET)", "onRemoveTrack(t1)"}));
}

} // namespace
} // namespace tavrel
