#include <QGuiApplication>
#include <QKeySequence>

#include <gtest/gtest.h>

namespace {

// The binding tests in this executable mean something only where the platform's standard keys
// hold the traps: a Delete bound as QKeySequence::Delete would also take Control+D, a Redo bound
// as QKeySequence::Redo would be Control+Shift+Z.
TEST(X11KeyBindings, StandardKeysHoldTheTrapsTheBindingsAvoid)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_TRUE(QKeySequence::keyBindings(QKeySequence::Delete)
                    .contains(QKeySequence(Qt::CTRL | Qt::Key_D)));
    EXPECT_TRUE(QKeySequence::keyBindings(QKeySequence::Redo)
                    .contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_FALSE(
        QKeySequence::keyBindings(QKeySequence::Redo).contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
}

} // namespace
