// Test helper. Writes each of its arguments, UTF-8, followed by a NUL byte to standard output.
// First argument modes: --exit N (exit with N), --env NAME (print that variable's value), --sleep-ms N (sleep, then print "done"),
// --stdin (read standard input to its end and print how many bytes came), --cwd (print the
// current folder), --wait-for FILE (run until FILE appears), --read-and-wait N FILE (read N
// bytes of standard input, say "read", then wait for FILE), --open-read-and-wait PATH N FILE
// (the same of PATH, opened by its name as gbak opens a backup), --grandchild FILE (start a
// child that waits for FILE, say "child", wait for FILE itself), --leave-child FILE (start a
// child of its own session that holds the output and waits for FILE, say "left", and end at
// once); on Windows
// --hold PATH MS (keep PATH open with read sharing only, as Firebird's server does, for MS).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include <unistd.h>

static std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}
#endif

// A file by its UTF-8 name, for reading (the C runtime's fopen takes the ANSI code page on
// Windows, in which a name may not fit).
static std::FILE* openFile(const std::string& name) {
#ifdef _WIN32
    const int length = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), length);
    return _wfopen(wide.c_str(), L"rb");
#else
    return std::fopen(name.c_str(), "rb");
#endif
}

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::vector<std::string> args = arguments(argc, argv);
    if (args.size() >= 3 && args[1] == "--exit") return std::atoi(args[2].c_str());
    if (args.size() >= 3 && args[1] == "--sleep-ms") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(args[2].c_str())));
        std::printf("done");
        return 0;
    }
    // Reads N bytes of its standard input, says so on standard output, then waits as
    // --wait-for does: a tool that has read part of its backup.
    if (args.size() >= 4 && args[1] == "--read-and-wait") {
        // Unbuffered: the position of its standard input is exactly what it has read.
        std::setvbuf(stdin, nullptr, _IONBF, 0);
        std::vector<char> buffer(static_cast<size_t>(std::atol(args[2].c_str())));
        for (size_t done = 0; done < buffer.size();) {
            const size_t n = std::fread(buffer.data() + done, 1, buffer.size() - done, stdin);
            if (n == 0) break;
            done += n;
        }
        std::printf("read\n");
        std::fflush(stdout);
        args.erase(args.begin() + 1, args.begin() + 3);
        args.insert(args.begin() + 1, "--wait-for");
    }
    if (args.size() >= 5 && args[1] == "--open-read-and-wait") {
        std::FILE* file = openFile(args[2]);
        if (!file) return 2;
        std::setvbuf(file, nullptr, _IONBF, 0);
        std::vector<char> buffer(static_cast<size_t>(std::atol(args[3].c_str())));
        for (size_t done = 0; done < buffer.size();) {
            const size_t n = std::fread(buffer.data() + done, 1, buffer.size() - done, file);
            if (n == 0) break;
            done += n;
        }
        std::printf("read\n");
        std::fflush(stdout);
        const std::string release = args[4];
        args = {args[0], "--wait-for", release};
        // The file stays open, at its position, while the helper waits.
    }
    if (args.size() >= 3 && args[1] == "--leave-child") {
#ifdef _WIN32
        std::wstring line = GetCommandLineW();
        const size_t mode = line.find(L"--leave-child");
        line.replace(mode, 13, L"--wait-for");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process)) {
            return 2;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
#else
        const pid_t child = fork();
        if (child == 0) {
            // Out of the caller's group: ending that group does not end it.
            setsid();
            execl(argv[0], argv[0], "--wait-for", args[2].c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child < 0) return 2;
#endif
        std::printf("left\n");
        std::fflush(stdout);
        return 0;
    }
    if (args.size() >= 3 && args[1] == "--grandchild") {
#ifdef _WIN32
        std::wstring line = GetCommandLineW();
        const size_t mode = line.find(L"--grandchild");
        line.replace(mode, 12, L"--wait-for");
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            return 2;
        }
        std::printf("child %lu\n", process.dwProcessId);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
#else
        const pid_t child = fork();
        if (child == 0) {
            execl(argv[0], argv[0], "--wait-for", args[2].c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child < 0) return 2;
        std::printf("child %d\n", static_cast<int>(child));
#endif
        std::fflush(stdout);
        args[1] = "--wait-for";
    }
    // Runs until the test says so by making FILE; gives up after 60 s, saying what it waited for.
    if (args.size() >= 3 && args[1] == "--wait-for") {
        for (int i = 0; i < 6000; ++i) {
            if (std::FILE* release = openFile(args[2])) {
                std::fclose(release);
                std::printf("done");
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::fprintf(stderr, "printargs: %s did not appear within 60 s\n", args[2].c_str());
        return 3;
    }
#ifdef _WIN32
    if (args.size() >= 4 && args[1] == "--hold") {
        const int n = MultiByteToWideChar(CP_UTF8, 0, args[2].c_str(), -1, nullptr, 0);
        std::wstring path(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, args[2].c_str(), -1, path.data(), n);
        HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) return 2;
        std::printf("held\n");
        std::fflush(stdout);
        Sleep(static_cast<DWORD>(std::atoi(args[3].c_str())));
        CloseHandle(held);
        return 0;
    }
#endif
    if (args.size() >= 2 && args[1] == "--cwd") {
#ifdef _WIN32
        wchar_t folder[32768];
        const DWORD n = GetCurrentDirectoryW(32768, folder);
        const int size = WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(n), nullptr, 0,
                                             nullptr, nullptr);
        std::string text(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(n), text.data(), size, nullptr,
                            nullptr);
        std::fwrite(text.data(), 1, text.size(), stdout);
#else
        const std::string folder = std::filesystem::current_path().string();
        std::fwrite(folder.data(), 1, folder.size(), stdout);
#endif
        return 0;
    }
    if (args.size() >= 3 && args[1] == "--env") {
        // The value of one variable, as the process got it.
#ifdef _WIN32
        std::wstring name(args[2].begin(), args[2].end());
        wchar_t value[32768];
        const DWORD n = GetEnvironmentVariableW(name.c_str(), value, 32768);
        if (n == 0 || n >= 32768) return 3;
        const int size = WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(n), nullptr, 0,
                                             nullptr, nullptr);
        std::string text(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(CP_UTF8, 0, value, static_cast<int>(n), text.data(), size, nullptr,
                            nullptr);
#else
        const char* found = std::getenv(args[2].c_str());
        if (!found) return 3;
        const std::string text = found;
#endif
        std::fwrite(text.data(), 1, text.size(), stdout);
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
