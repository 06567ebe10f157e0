#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

// What the tests wait for and how they look at a process, written once.

// Waits at most `seconds` for `ready`; says whether it came.
inline bool waitFor(const std::function<bool()>& ready, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

#ifndef _WIN32
// A process as /proc/<id>/stat tells it: its state letter and its parent; nullopt once it is
// gone (a zombie is still there, state 'Z').
struct ProcessStat {
    char state = '?';
    int parent = 0;
};
inline std::optional<ProcessStat> processStat(int id) {
    std::ifstream file("/proc/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return std::nullopt;
    // The name in parentheses may hold blanks and parentheses itself: the fields after it count.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    ProcessStat stat;
    if (!(rest >> stat.state >> stat.parent)) return std::nullopt;
    return stat;
}
#endif
