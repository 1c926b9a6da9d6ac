#pragma once

#include <functional>

namespace tavrel {

class MainWindow;

// The program: brings the process-wide services up in order, shows the main window on the home
// screen and runs the event loop. Gives the process's exit code: 0 after the window closed,
// non-zero when start-up failed (the reason shown to the user first).
int runApplication(int argc, char **argv);

// The same, calling onWindowShown once the window is shown on the home screen (benchmarks
// measure the start-up with it).
int runApplication(int argc, char **argv,
                   const std::function<void(MainWindow &window)> &onWindowShown);

} // namespace tavrel
