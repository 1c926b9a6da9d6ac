#pragma once

#include "app/services/dialog_host.h"
#include "support/fake_clock.h"
#include "support/widget_lookup.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace tavrel::testing {

using namespace std::chrono_literals;

template <class Predicate> bool eventually(Predicate predicate, int timeoutMs = 5000)
{
    return QTest::qWaitFor(predicate, timeoutMs);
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
