// Writes the demonstration show at build time:  generate_demo_show <target .tavrel file>
#include "tools/demo_show/demo_show_content.h"

#include "core/logging/logging_manager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <exception>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: generate_demo_show <target file>\n";
        return 2;
    }
    // The writer logs; a build leaves nothing in the user's folders.
    QTemporaryDir folders;
    qputenv("XDG_STATE_HOME", folders.path().toUtf8() + "/state");
    qputenv("TMPDIR", folders.path().toUtf8());
    QCoreApplication application(argc, argv);
    try {
        tavrel::LoggingManager::initialize();
        tavrel::demo::writeDemoShow(argv[1]);
        tavrel::LoggingManager::instance().close();
    } catch (const std::exception &error) {
        std::cerr << "generate_demo_show: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
