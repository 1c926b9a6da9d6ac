/*
 * Answers questions about the command line and environment before the program starts, without
 * keeping state or printing anything. The texts are only returned, so the caller decides where
 * they go and how the process ends.
 */
#include "app/startup/command_line.h"

#include "tavrel_version.h"

namespace tavrel {

CommandLineRequest commandLineRequest(const QStringList &arguments)
{
    // The first match decides: "--version --help" gives version, "a.tavrel -h" gives help, and "--
    // --help" gives run because the scan stops at "--".
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
            return CommandLineRequest::help;
        if (argument == QLatin1String("--version"))
            return CommandLineRequest::version;
    }
    return CommandLineRequest::run;
}

std::string usageText()
{
    return "Usage: tavrel-orvant [show-file]\n"
           "Builds the slide decks that tell a theatre audience who performs tonight.\n"
           "\n"
           "  show-file      a .tavrel show file to open once the program has started; when\n"
           "                 the program already runs, it opens the file there\n"
           "  -h, --help     print this help and end\n"
           "  --version      print the version and end\n"
           "\n"
           "The program needs a desktop session (X11 or Wayland).\n";
}

std::string versionText()
{
    return std::string(kApplicationName) + " " + kApplicationVersion + "\n";
}

bool hasDisplayPlatform(const QStringList &arguments, const QProcessEnvironment &environment)
{
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        // A variable that is set but empty counts the same as one that is missing.
        if (!environment.value(QLatin1String(name)).isEmpty())
            return true;
    }
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        // The option's presence is enough; the platform name that follows is not examined.
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform"))
            return true;
    }
    return false;
}

} // namespace tavrel
