// The open-file channel between the runner and the program, inside one process.
#include "app/startup/activation_manager.h"
#include "app/startup/method_channel.h"
#include "app/startup/open_file_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QThread>
#include <QVariantList>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using namespace std::chrono_literals;

// Turns the calling thread's event loop until the future has finished, because an answer that is
// delivered through that loop could not arrive while the thread sat blocked in result(). There is
// no time limit of its own, so a call that may stay unanswered needs one in the code under test.
template <class T> T resultOf(QFuture<T> future)
{
    // An exception stored in the future also counts as finished and is thrown again by result().
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return future.result();
}

// Gives queued deliveries their turns without waiting for a particular one, so it also serves
// checks that nothing arrived. Several rounds leave room for a delivery that queues another.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Puts a runner and a manager at the two ends of one channel and collects in m_received what the
// manager's handler is given. A test starts before the launch file has been asked for;
// getActivationFilePath() moves the runner on to pushing.
class OpenFileChannelTest : public ::testing::Test
{
protected:
    OpenFileChannelTest()
        : m_channel(kOpenFileChannelName), m_runner(m_channel), m_manager({}, m_channel)
    {
        m_manager.setHandler([this](const std::string &path) { m_received.push_back(path); });
    }

    // Declared first, because members are built in this order and both ends are constructed with
    // the channel; it is also destroyed after them.
    MethodChannel m_channel;
    OpenFileRunner m_runner;
    ActivationManager m_manager;
    std::vector<std::string> m_received;
};

TEST_F(OpenFileChannelTest, TheLastLaunchFileWaitsUntilTheProgramAsksThenFilesArePushed)
{
    // True means that the path was accepted, not delivered: the second path replaces the first,
    // and neither reaches the handler yet.
    EXPECT_TRUE(m_runner.openFile("/shows/first.tavrel"));
    EXPECT_TRUE(m_runner.openFile("/shows/second.tavrel"));
    settle();
    EXPECT_TRUE(m_received.empty());

    EXPECT_EQ(resultOf(m_manager.getActivationFilePath()), "/shows/second.tavrel");
    EXPECT_TRUE(m_runner.passedInitialFilePath());

    // Delivered on a later turn, never inside the runner's call.
    EXPECT_TRUE(m_runner.openFile("/shows/third.tavrel"));
    EXPECT_TRUE(m_received.empty());
    settle();
    EXPECT_EQ(m_received, std::vector<std::string>{"/shows/third.tavrel"});
    // The buffer is kept: asking again gives the launch file again.
    EXPECT_EQ(resultOf(m_manager.getActivationFilePath()), "/shows/second.tavrel");
}

TEST_F(OpenFileChannelTest, OnlyPathsWithTheExtensionInItsOwnCaseAreAccepted)
{
    const struct
    {
        const char *path;
        bool accepted;
    } cases[] = {
        {"/shows/Show.tavrel", true},
        {"/shows/Show.TAVREL", false},
        {"/shows/Show.Tavrel", false},
        {"/shows/notes.txt", false},
        // Anywhere in the path, as the desktop may hand over any file.
        {"/shows.tavrel/notes.txt", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_runner.openFile(c.path), c.accepted);
    }
    // Of the two accepted paths the later one is the answer. Asking also starts the pushing, so
    // the refused path that follows would show up in m_received if it got through.
    EXPECT_EQ(resultOf(m_manager.getActivationFilePath()), "/shows.tavrel/notes.txt");
    EXPECT_FALSE(m_runner.openFile("/shows/Later.TAVREL"));
    settle();
    EXPECT_TRUE(m_received.empty());
}

TEST_F(OpenFileChannelTest, OfOneLaunchTheLastShowFileArgumentIsOpened)
{
    const struct
    {
        QStringList arguments;
        const char *opened; // "" for none
    } cases[] = {
        {{"/a.tavrel", "/b.tavrel"}, "/b.tavrel"},
        {{"/a.tavrel", "--verbose"}, "/a.tavrel"},
        {{"/a.tavrel", "/B.TAVREL"}, "/a.tavrel"},
        {{"/Show.TAVREL"}, ""},
        {{}, ""},
    };
    // Each row has a channel and two ends of its own, since the launch file is kept and one
    // question changes the runner for good.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        MethodChannel channel(kOpenFileChannelName);
        OpenFileRunner runner(channel);
        ActivationManager manager({}, channel);
        // The result tells whether an argument was taken: "/a.tavrel" followed by "/B.TAVREL"
        // gives true with the first one, and "/Show.TAVREL" alone gives false.
        EXPECT_EQ(runner.openLaunchArguments(c.arguments), std::string(c.opened) != "");
        EXPECT_EQ(resultOf(manager.getActivationFilePath()).toStdString(), c.opened);
    }
    // After the question every launch forwarded later is pushed as one file.
    EXPECT_TRUE(m_runner.openLaunchArguments({"/c.tavrel", "/d.tavrel"}));
    // Asked only for its effect on the runner; without it the next launch would replace the
    // waiting file instead of being pushed.
    resultOf(m_manager.getActivationFilePath());
    EXPECT_TRUE(m_runner.openLaunchArguments({"/e.tavrel", "/f.tavrel"}));
    settle();
    EXPECT_EQ(m_received, std::vector<std::string>{"/f.tavrel"});
}

TEST_F(OpenFileChannelTest, CallsWhoseArgumentIsNoTextAreAnsweredAndIgnored)
{
    const QVariant arguments[] = {QVariant(), QVariant(42), QVariant(QVariantList{"/a.tavrel"}),
                                  QVariant(QStringLiteral("/pushed.tavrel"))};
    for (const QVariant &argument : arguments) {
        // The method name "any" shows that the name does not decide whether a path is delivered.
        // Waiting for the answer also makes sure the handler has had its call.
        const QVariant answer =
            resultOf(m_channel.invokeMethod(MethodChannel::Side::runner, "any", argument));
        EXPECT_FALSE(answer.isValid());
    }
    EXPECT_EQ(m_received, std::vector<std::string>{"/pushed.tavrel"});

    // Without a handler the path is dropped.
    m_manager.setHandler({});
    resultOf(m_channel.invokeMethod(MethodChannel::Side::runner, "any", "/dropped.tavrel"));
    EXPECT_EQ(m_received.size(), 1u);
}

// Three failures lead to the same empty path: nobody answers, the runner's handler throws, or the
// answer is no text.
TEST(ActivationManager, AFailingChannelGivesNoLaunchFile)
{
    MethodChannel channel(kOpenFileChannelName);
    ActivationManager manager({}, channel);
    // No runner at the other end.
    EXPECT_EQ(resultOf(manager.getActivationFilePath()), QString());
    channel.setMethodCallHandler(MethodChannel::Side::runner,
                                 [](const QString &, const QVariant &) -> QVariant {
                                     throw std::runtime_error("broken runner");
                                 });
    EXPECT_EQ(resultOf(manager.getActivationFilePath()), QString());
    // A QVariant holding 7 could be converted to the text "7"; the empty result shows that a
    // number is not taken for a path.
    channel.setMethodCallHandler(MethodChannel::Side::runner,
                                 [](const QString &, const QVariant &) { return QVariant(7); });
    EXPECT_EQ(resultOf(manager.getActivationFilePath()), QString());
}

TEST(ActivationManager, ARunnerThatNeverAnswersGivesNoLaunchFileAfterTheTimeOut)
{
    // The channel's calls are delivered on a thread that never runs its event loop.
    QThread stuck;
    MethodChannel channel(kOpenFileChannelName);
    // The thread is never started, so calls queued for the channel stay undelivered and only the
    // 50 ms limit can finish the future.
    channel.moveToThread(&stuck);
    OpenFileRunner runner(channel);
    runner.openFile("/shows/launch.tavrel");
    ActivationManager manager({}, channel);
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(resultOf(manager.getActivationFilePath(50ms)), QString());
    // The bound is far above 50 ms, so a slow machine passes while a wait without a limit does
    // not.
    EXPECT_LT(waited.elapsed(), 5000);
    // The question never reached the runner, so the launch file still counts as not handed over.
    EXPECT_FALSE(runner.passedInitialFilePath());
}

TEST(ActivationManager, TheInstanceExistsOnlyAfterInitialize)
{
    // The instance belongs to the whole process; one left from earlier would keep instance() from
    // throwing.
    ActivationManager::shutdown();
    try {
        ActivationManager::instance();
        FAIL() << "no error before initialize";
    } catch (const std::logic_error &error) {
        // The whole message is compared, so its spelling has to change here and in the program
        // together.
        EXPECT_STREQ(error.what(), "Ensure ActivationMangager.initialize() has been called "
                                   "before accessing the instance property");
    }
    MethodChannel channel(kOpenFileChannelName);
    ActivationManager &manager = ActivationManager::initialize({"/a.tavrel"}, channel);
    EXPECT_EQ(&ActivationManager::instance(), &manager);
    EXPECT_EQ(manager.arguments(), QStringList{"/a.tavrel"});
    // The channel is local to this test, so the instance built on it is dropped first.
    ActivationManager::shutdown();
    EXPECT_FALSE(ActivationManager::isInitialized());
}

} // namespace
} // namespace tavrel
