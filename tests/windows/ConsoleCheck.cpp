// Runs a console program in a console of its own and reads back what the console shows:
// ConsoleCheck PROGRAM ARGUMENTS EXPECTED. Exit 0 when EXPECTED stands on the screen,
// 1 when not (the screen is printed), 2 when no console could be had.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    FreeConsole();
    if (!AllocConsole()) return 2;
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" " + argv[2];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The child writes to this console: its handles are the console's, nothing redirected.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 2;
    }
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) return 2;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return 2;
    std::wstring shown;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()),
                                    COORD{0, row}, &read);
        shown += line.substr(0, read) + L"\n";
    }
    const bool found = shown.find(argv[3]) != std::wstring::npos;
    if (!found) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, shown.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, shown.c_str(), -1, bytes.data(), n, nullptr, nullptr);
        std::fprintf(stderr, "console shows:\n%s\n", bytes.c_str());
    }
    return found ? 0 : 1;
}
