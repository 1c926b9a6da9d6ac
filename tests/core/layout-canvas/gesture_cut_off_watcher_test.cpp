/*
 * Checks that a watcher reports when a mouse press is cut off before its release: by a popup,
 * deactivation, hiding or destruction of the widget, or a move that arrives with no button held.
 * Each test starts the watch as a press would, triggers events synchronously and compares the
 * reports gathered by the fixture. A report also ends the watch, so a further one needs a new
 * start(). The last test covers lifetimes, where the widget or the watcher goes away during the
 * watch.
 */
#include "core/controls/gesture_cut_off_watcher.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavrel {
namespace {

// The buttons argument is the set still held during the move; NoButton imitates a release that
// went to someone else.
void sendMove(QWidget *to, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), to->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &move);
}

// Uses popup(), which returns at once, where exec() would block the test until the menu closed.
void openPopup(QMenu &menu, QWidget *near)
{
    menu.addAction("Copy");
    menu.popup(near->mapToGlobal(QPoint(5, 5)));
}

// Delivers the event alone; the state that Qt itself records for the application does not change.
void sendApplicationState(Qt::ApplicationState state)
{
    QApplicationStateChangeEvent change(state);
    QApplication::sendEvent(qApp, &change);
}

class GestureCutOffWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        // An extra level between window and widget, so that a test can hide a parent of the widget
        // while the window stays shown.
        area = new QWidget(window.get());
        area->setGeometry(0, 0, 250, 200);
        widget = new QWidget(area);
        widget->setGeometry(0, 0, 200, 200);
        inner = new QWidget(widget);
        inner->setGeometry(0, 0, 50, 50);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        watcher = std::make_unique<GestureCutOffWatcher>(
            widget, [this](GestureCutOff kind) { reports.push_back(kind); });
    }
    void TearDown() override
    {
        // The watcher goes before the widgets, because destroying a watched widget counts as a
        // cut-off and would be reported.
        watcher.reset();
        window.reset();
    }

    std::unique_ptr<QWidget> window;
    QWidget *area = nullptr;
    QWidget *widget = nullptr;
    QWidget *inner = nullptr;
    std::unique_ptr<GestureCutOffWatcher> watcher;
    std::vector<GestureCutOff> reports;
};

TEST_F(GestureCutOffWatcherTest, EachCutOffIsReportedOnceAndEndsTheWatch)
{
    // Declared before the cases, whose lambdas hold it by reference.
    QWidget other;
    struct Case
    {
        const char *name;
        std::function<void()> cut;
        GestureCutOff report;
    };
    const std::vector<Case> cases{
        {"a popup opens",
         [&] {
             QMenu menu;
             openPopup(menu, widget);
             menu.close();
         },
         GestureCutOff::popup},
        {"the application goes inactive", [] { sendApplicationState(Qt::ApplicationInactive); },
         GestureCutOff::deactivated},
        {"another window becomes active",
         [&] {
             other.show();
             QApplication::setActiveWindow(&other);
             QCoreApplication::processEvents();
         },
         GestureCutOff::deactivated},
        {"the widget is hidden", [&] { widget->hide(); }, GestureCutOff::hidden},
        {"a parent hides the widget", [&] { area->hide(); }, GestureCutOff::hidden},
        {"a move without buttons", [&] { sendMove(widget, Qt::NoButton); },
         GestureCutOff::lostRelease},
        {"a move without buttons inside", [&] { sendMove(inner, Qt::NoButton); },
         GestureCutOff::lostRelease},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave something hidden or another window active. Everything is restored
        // before start(), so that the restoring itself cannot be taken for a cut-off.
        window->show();
        area->show();
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        reports.clear();
        watcher->start();
        ASSERT_TRUE(watcher->isWatching());
        c.cut();
        EXPECT_EQ(reports, std::vector<GestureCutOff>{c.report});
        EXPECT_FALSE(watcher->isWatching());
        // The same again after the cut-off: the press is over, nothing more is reported.
        c.cut();
        EXPECT_EQ(reports.size(), 1u);
    }
}

TEST_F(GestureCutOffWatcherTest, OnlyAHeldPressIsWatched)
{
    // Nothing is reported before the press, after its release, or for what leaves it whole.
    auto everything = [&] {
        QMenu menu;
        openPopup(menu, widget);
        menu.close();
        sendApplicationState(Qt::ApplicationInactive);
        sendApplicationState(Qt::ApplicationActive);
        sendMove(widget, Qt::NoButton);
    };
    everything();
    watcher->start();
    // Starts are not counted: after two of them a single stop() ends the watch.
    watcher->start();
    watcher->stop();
    everything();
    EXPECT_TRUE(reports.empty());

    watcher->start();
    sendMove(widget, Qt::LeftButton);
    sendApplicationState(Qt::ApplicationActive);
    QWidget plainWindow;
    plainWindow.show();
    // A sibling lies outside the watched widget, so neither hiding it nor a buttonless move over
    // it ends the press.
    QWidget sibling(window.get());
    sibling.show();
    sibling.hide();
    sendMove(&sibling, Qt::NoButton);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(watcher->isWatching());
    // Stopped before the local windows are destroyed at the end of the scope.
    watcher->stop();
}

TEST_F(GestureCutOffWatcherTest, DestroyingTheWidgetDuringAPressIsSafe)
{
    // A watched widget destroyed mid-press ends the watch with one report.
    watcher->start();
    delete widget;
    // Cleared because the fixture would otherwise keep a dangling pointer.
    widget = nullptr;
    EXPECT_EQ(reports, std::vector<GestureCutOff>{GestureCutOff::hidden});
    EXPECT_FALSE(watcher->isWatching());
    QMenu menu;
    openPopup(menu, window.get());
    menu.close();
    EXPECT_EQ(reports.size(), 1u);
    // A watcher of a widget that is gone does not start.
    watcher->start();
    EXPECT_FALSE(watcher->isWatching());

    // A widget that holds its own watcher and is destroyed mid-press reports nothing to it.
    struct Holder : QWidget
    {
        explicit Holder(QWidget *parent, std::vector<GestureCutOff> &into)
            : QWidget(parent), log(into),
              watcher(this, [this](GestureCutOff kind) { log.push_back(kind); })
        {}
        std::vector<GestureCutOff> &log;
        GestureCutOffWatcher watcher;
    };
    std::vector<GestureCutOff> held;
    auto *holder = new Holder(window.get(), held);
    holder->show();
    holder->watcher.start();
    delete holder;
    QMenu second;
    openPopup(second, window.get());
    second.close();
    EXPECT_TRUE(held.empty());

    // A handler may delete the watcher that reports to it.
    auto *self = new QWidget(window.get());
    self->show();
    // Declared apart from the assignment because the handler captures the variable by reference
    // and reads it when it runs.
    GestureCutOffWatcher *owned = nullptr;
    owned = new GestureCutOffWatcher(self, [&](GestureCutOff kind) {
        reports.push_back(kind);
        // Deleting comes last, since the handler belongs to the watcher it destroys.
        delete owned;
    });
    owned->start();
    sendMove(self, Qt::NoButton);
    EXPECT_EQ(reports.back(), GestureCutOff::lostRelease);
    sendMove(self, Qt::NoButton);
    // Two in total: the destroyed widget from the start of the test and this lost release. The
    // second move adds none.
    EXPECT_EQ(reports.size(), 2u);
}

} // namespace
} // namespace tavrel
