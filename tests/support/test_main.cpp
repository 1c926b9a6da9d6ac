#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test binary gets an application object, so Qt classes that need one (event loops,
// timers, threads) work.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
