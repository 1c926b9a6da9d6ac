#pragma once

namespace tavrel {

// The program: brings the process-wide services up in order, shows the main window on the home
// screen and runs the event loop. Gives the process's exit code: 0 after the window closed,
// non-zero when start-up failed (the reason shown to the user first).
int runApplication(int argc, char **argv);

} // namespace tavrel
