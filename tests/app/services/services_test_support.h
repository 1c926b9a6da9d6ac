#pragma once

#include "app/services/dialog_host.h"
#include "support/fake_clock.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace tavrel::testing {

using namespace std::chrono_literals;

// Runs what is queued on the event loop now (watcher callouts, deferred deletes) without waiting
// for anything else.
inline void drainEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

template <class Predicate> bool eventually(Predicate predicate, int timeoutMs = 5000)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

// The visible child of root with that object name, or null.
template <class W = QWidget> W *shown(const QWidget *root, const QString &name)
{
    for (W *widget : root->findChildren<W *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The log file's text (LoggingManager is set up for the whole test program).
std::string logText();

// A shown window of fixed size with a dialog host, on a fake clock.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.setFixedSize(800, 600);
        host = new DialogHost(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    FakeClock clock;
    DialogHost *host = nullptr;
};

} // namespace tavrel::testing
