#pragma once

#include <fstream>
#include <string>

namespace tavrel::bench {

// Resident memory of the process in MiB: now (VmRSS) or the peak since the last reset (VmHWM).
inline double residentMib(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size() + 1)) / 1024.0;
    return 0;
}

// The peak is counted from here on (Linux: writing 5 to clear_refs resets VmHWM).
inline bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

} // namespace tavrel::bench
