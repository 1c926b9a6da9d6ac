#pragma once

#include <chrono>
#include <functional>

namespace tavrel {

class AutoBackup;
class Clock;

// How the program ends after a termination signal.
struct SignalExit
{
    // Ends the event loop with the exit code: the program closes as after its window.
    std::function<void(int exitCode)> quit;
    // Ends the process at once with the exit code: a backup is still writing at the bound.
    std::function<void(int exitCode)> abandon;
};

// The longest a termination signal waits for the backup of the unsaved changes: a shutdown
// or the end of a desktop session gives a program a few seconds.
inline constexpr std::chrono::milliseconds kSignalBackupBound{5000};

// A termination signal is no crash: the changes that no backup holds yet are backed up before
// the program ends, so the next start offers them. Quits with 128 + signal once the backup is
// written (or at once when none is due); abandons it after `bound`. A backup abandoned halfway
// leaves the previous backup file whole, since a show file is written aside and renamed.
void endAfterBackup(AutoBackup &autoBackup, Clock &clock, int signal,
                    std::chrono::milliseconds bound, SignalExit exit);

} // namespace tavrel
