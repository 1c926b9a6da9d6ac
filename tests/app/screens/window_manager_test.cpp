// The window view on a window of its own: what it does when the window reads as 0 by 0.
#include "app/screens/home/window_manager.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace tavrel::testing {
namespace {

class BareWindow final : public WindowControl
{
public:
    QWidget &windowWidget() override { return widget; }
    void setCloseHandler(CloseHandler handler) override { closeHandler = std::move(handler); }

    QWidget widget;
    CloseHandler closeHandler;
};

TEST(WindowManager, AZeroSizeSkipsTheSetupWithAWarningButLaterSizesAreReported)
{
    FakeClock clock;
    BareWindow window;
    window.widget.resize(0, 0);
    std::vector<QSizeF> settled;
    std::vector<QSizeF> changed;
    WindowManager::Callbacks callbacks;
    callbacks.onWindowSizeSettled = [&](const QSizeF &size) { settled.push_back(size); };
    callbacks.onWindowSizeChanged = [&](const QSizeF &size) { changed.push_back(size); };

    ::testing::internal::CaptureStdout();
    {
        WindowManager manager(window, clock, callbacks);
        EXPECT_TRUE(window.closeHandler);
        QCoreApplication::processEvents();
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("0 by 0"), std::string::npos) << output;
        EXPECT_TRUE(settled.empty());
        EXPECT_EQ(window.widget.minimumSize(), QSize(0, 0));
        EXPECT_FALSE(window.widget.windowState() & Qt::WindowMaximized);

        // The last size is still the zero size, so the first real one is reported.
        window.widget.resize(800, 600);
        QCoreApplication::sendPostedEvents();
        window.widget.show();
        QCoreApplication::processEvents();
        clock.advance(WindowSizeDebounce::kDelay);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back(), QSizeF(800, 600));
    }
    // Gone with the home screen: the close button closes again.
    EXPECT_FALSE(window.closeHandler);
}

} // namespace
} // namespace tavrel::testing
