// What the command line asks before the program starts, and the real executable answering it
// without a display.
#include "app/startup/command_line.h"

#include "tavrel_version.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

// The options are found anywhere before "--", even behind a file name. Only the spellings listed
// as help or version count; -help and -v do not, and the program runs as usual.
TEST(CommandLine, HelpAndVersionAreAskedForBeforeTheFilesAndOnlyAsOptions)
{
    const struct
    {
        QStringList arguments;
        CommandLineRequest request;
    } cases[] = {
        {{}, CommandLineRequest::run},
        {{"Show.tavrel"}, CommandLineRequest::run},
        {{"--help"}, CommandLineRequest::help},
        {{"-h"}, CommandLineRequest::help},
        {{"--version"}, CommandLineRequest::version},
        {{"Show.tavrel", "--version"}, CommandLineRequest::version},
        {{"--version", "--help"}, CommandLineRequest::version},
        // After "--" a file may be called anything.
        {{"--", "--help"}, CommandLineRequest::run},
        {{"-help"}, CommandLineRequest::run},
        {{"-v"}, CommandLineRequest::run},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The arguments come without the program's name, so an empty list is a plain start.
        EXPECT_EQ(commandLineRequest(c.arguments), c.request);
    }
}

// Any one source is enough. A variable that is set but empty counts as no display, and -platform
// after "--" is a file name.
TEST(CommandLine, ADisplayIsAPlatformAnXOrAWaylandDisplay)
{
    const struct
    {
        const char *variable;
        const char *value;
        QStringList arguments;
        bool display;
    } cases[] = {
        {nullptr, nullptr, {}, false},
        {"DISPLAY", ":0", {}, true},
        {"WAYLAND_DISPLAY", "wayland-0", {}, true},
        {"QT_QPA_PLATFORM", "offscreen", {}, true},
        {"DISPLAY", "", {}, false},
        {nullptr, nullptr, {"-platform", "offscreen"}, true},
        {nullptr, nullptr, {"--", "-platform"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.variable ? c.variable : "-") + " " +
                     c.arguments.join(' ').toStdString());
        // This starts empty and is passed in, so a display on the machine running the test can't
        // decide a row.
        QProcessEnvironment environment;
        if (c.variable)
            environment.insert(c.variable, c.value);
        EXPECT_EQ(hasDisplayPlatform(c.arguments, environment), c.display);
    }
}

// What one run of the program left behind. The exit code stays at -1 unless the process ended
// normally, so neither an expected 0 nor an expected 1 can match by accident.
struct Answer
{
    int exitCode = -1;
    QString output;
    QString errors;
};

// The executable with no display of any kind in its environment.
Answer runWithoutDisplay(const QStringList &arguments)
{
    // Everything else is inherited, as the program may need it to start; only the three variables
    // that could supply a display are taken out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TAVREL_RUNNER), arguments);
    Answer answer;
    // A program that opened a window after all would never end by itself, so the wait is limited
    // to 30 s and reported as text in errors.
    if (!program.waitForFinished(30000)) {
        program.kill();
        // Waiting again lets the killed process end before its QProcess is destroyed.
        program.waitForFinished();
        answer.errors = QStringLiteral("still running after 30 s");
        return answer;
    }
    // After a crash the exit code means nothing, so it is replaced by -1.
    answer.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    answer.output = QString::fromLocal8Bit(program.readAllStandardOutput());
    answer.errors = QString::fromLocal8Bit(program.readAllStandardError());
    return answer;
}

// The answer must come before anything that needs a display is set up; otherwise the run would
// fail instead of printing.
TEST(CommandLineProcess, HelpAndVersionAnswerWithoutADisplay)
{
    const struct
    {
        QStringList arguments;
        QString firstLine;
    } cases[] = {
        {{"--help"}, "Usage: tavrel-orvant [show-file]"},
        {{"-h"}, "Usage: tavrel-orvant [show-file]"},
        {{"--version"}, QStringLiteral("Tavrel Orvant ") + kApplicationVersion},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Answer answer = runWithoutDisplay(c.arguments);
        EXPECT_EQ(answer.exitCode, 0) << answer.errors.toStdString();
        // Only the text up to the first line break is compared, so the rest of the help can change
        // freely.
        EXPECT_EQ(answer.output.section('\n', 0, 0), c.firstLine);
        // Error output must stay empty too, so a warning printed along with a correct answer fails
        // the row.
        EXPECT_EQ(answer.errors, QString());
    }
}

TEST(CommandLineProcess, WithoutADisplayTheProgramSaysSoAndEndsWithOne)
{
    // A file to open makes no difference: both starts need a display and end with the same
    // message.
    for (const QStringList &arguments : {QStringList{}, QStringList{"Show.tavrel"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Answer answer = runWithoutDisplay(arguments);
        EXPECT_EQ(answer.exitCode, 1) << answer.errors.toStdString();
        // Just the beginning is fixed; whatever explanation follows is left open.
        EXPECT_TRUE(answer.errors.startsWith(
            QStringLiteral("Tavrel Orvant could not start: No display was found.")))
            << answer.errors.toStdString();
    }
}

} // namespace
} // namespace tavrel
