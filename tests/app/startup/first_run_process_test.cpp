// The first run of the real program in a process of its own, with per-user folders of its own:
// the agreement decides whether the program goes on and whether the first-run flag is written.
#include "process_sandbox.h"

#include <QDirIterator>
#include <QProcess>

#include <gtest/gtest.h>

namespace tavrel::testing {
namespace {

// The first-run flag wherever the program keeps its files; empty when there is none.
QString statusFileIn(const QString &root)
{
    QDirIterator files(root, {QStringLiteral("onboarding_status")}, QDir::Files,
                       QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

struct ProgramRun
{
    int exitCode = -1;
    QString output;
};

ProgramRun firstRun(const ProcessSandbox &sandbox, const char *answer)
{
    QProcessEnvironment environment = sandbox.environment();
    environment.insert("TAVREL_FIRST_RUN_ANSWER", answer);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TAVREL_FIRST_RUN_CHILD), {});
    ProgramRun run;
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        run.output = "the program did not end: " + QString::fromLocal8Bit(program.readAll());
        return run;
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.output = QString::fromLocal8Bit(program.readAll());
    return run;
}

TEST(FirstRunProcess, DecliningEndsTheProgramWithZeroAndLeavesNoFlag)
{
    ProcessSandbox sandbox;
    const ProgramRun run = firstRun(sandbox, "decline");
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(statusFileIn(sandbox.root()), QString());
}

TEST(FirstRunProcess, AgreeingWritesTheFlagAndTheNextStartDoesNotAskAgain)
{
    ProcessSandbox sandbox;
    const ProgramRun agreed = firstRun(sandbox, "accept");
    ASSERT_EQ(agreed.exitCode, 0) << agreed.output.toStdString();
    const QString flag = statusFileIn(sandbox.root());
    ASSERT_FALSE(flag.isEmpty());
    QFile file(flag);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("v1.2.5-complete"));

    const ProgramRun returning = firstRun(sandbox, "returning");
    EXPECT_EQ(returning.exitCode, 0) << returning.output.toStdString();
}

} // namespace
} // namespace tavrel::testing
