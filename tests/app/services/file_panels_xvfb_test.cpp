// The file panel on a real X server, where a closed panel has to hand the keys back itself:
// without a window manager nothing else does.
#include "app/services/qt_file_panels.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QFileDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace tavrel::testing {
namespace {

TEST(FilePanelsOnXTest, TheWindowIsActiveAgainOnceThePanelCloses)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QtFilePanels panels;
    panels.setParentWindow(&window);

    QFuture<std::optional<std::string>> chosen =
        panels.showSaveFileDialog({kShowFileType}, "Untitled.tavrel");
    QFileDialog *panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        panel = window.findChild<QFileDialog *>();
        return panel && panel->isVisible() && QApplication::activeWindow() == panel;
    }));
    panel->reject();
    EXPECT_TRUE(waitUntil([&] { return chosen.isFinished(); }));
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window; }))
        << "the keys stay with no window";
}

} // namespace
} // namespace tavrel::testing
