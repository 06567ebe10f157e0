// Test helper. Writes each of its arguments, UTF-8, followed by a NUL byte to standard output.
// First argument modes: --exit N (exit with N), --sleep-ms N (sleep, then print "done"),
// --stdin (read standard input to its end and print how many bytes came).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

static std::vector<std::string> arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), n, nullptr, nullptr);
        out.push_back(s);
    }
    LocalFree(wide);
    return out;
}
#else
static std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::vector<std::string> args = arguments(argc, argv);
    if (args.size() >= 3 && args[1] == "--exit") return std::atoi(args[2].c_str());
    if (args.size() >= 3 && args[1] == "--sleep-ms") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(args[2].c_str())));
        std::printf("done");
        return 0;
    }
    if (args.size() >= 2 && args[1] == "--stdin") {
        long count = 0;
        while (std::getchar() != EOF) ++count;
        std::printf("%ld", count);
        return 0;
    }
    for (size_t i = 1; i < args.size(); ++i) {
        std::fwrite(args[i].data(), 1, args[i].size(), stdout);
        std::fputc('\0', stdout);
    }
    return 0;
}
