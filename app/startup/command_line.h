#pragma once

#include <QProcessEnvironment>
#include <QStringList>

#include <string>

namespace tavrel {

// What the command line asks for before anything starts.
enum class CommandLineRequest {
    // Start the program; the other arguments are show files (and Qt's own options).
    run,
    // Print usageText() and end with 0.
    help,
    // Print versionText() and end with 0.
    version,
};

// "-h" or "--help" asks for the usage, "--version" for the version, whichever comes first; after
// "--" every argument is a file. arguments: the process's, without the program name.
CommandLineRequest commandLineRequest(const QStringList &arguments);

std::string usageText();
// The program's name and the version it carries, one line.
std::string versionText();

// Whether Qt has a window system to start on: a platform named (QT_QPA_PLATFORM or "-platform"),
// or an X11 or Wayland display in the environment. Without one Qt aborts.
bool hasDisplayPlatform(const QStringList &arguments, const QProcessEnvironment &environment);

} // namespace tavrel
