// Runs a console program in a console of its own and reads back what the console shows:
// ConsoleCheck PROGRAM ARGUMENTS EXPECTED [WHILE_RUNNING [CTRL_C_AFTER_MS]]. EXPECTED must stand
// on the screen once the program has ended; WHILE_RUNNING (where given and not empty) on a
// screen read while it ran (every 100 ms); with CTRL_C_AFTER_MS the console's Ctrl+C comes that
// long after the start. Prints the program's exit status; exit 0 when everything was seen, 1
// when not (the screens are printed), 2 when no console could be had or the program did not end
// within five minutes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::wstring screenText() {
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring shown;
    if (screen == INVALID_HANDLE_VALUE) return shown;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
            std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen, line.data(), static_cast<DWORD>(line.size()),
                                        COORD{0, row}, &read);
            shown += line.substr(0, read) + L"\n";
        }
    }
    CloseHandle(screen);
    return shown;
}

void printUtf8(const wchar_t* what, const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes.data(), n, nullptr, nullptr);
    std::fprintf(stderr, "%ls:\n%s\n", what, bytes.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4 || argc > 6) return 2;
    const std::wstring whileRunning = argc >= 5 ? argv[4] : L"";
    const long ctrlCAfterMs = argc >= 6 ? std::wcstol(argv[5], nullptr, 10) : -1;
    FreeConsole();
    if (!AllocConsole()) return 2;
    // The console's Ctrl+C is for the program, not for this one: taken here by a handler of its
    // own. Not by ignoring it (SetConsoleCtrlHandler(nullptr, TRUE)), which the program would
    // inherit: Wine then never delivers it to the program, although the program asks for it
    // again as Windows lets it (its SetConsoleCtrlHandler(nullptr, FALSE)).
    SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" " + argv[2];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The child writes to this console: its handles are the console's, nothing redirected.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return 2;
    }
    const ULONGLONG started = GetTickCount64();
    bool seenWhileRunning = whileRunning.empty();
    bool ctrlCSent = ctrlCAfterMs < 0;
    std::wstring lastRunning;
    for (;;) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
        if (GetTickCount64() - started > 5 * 60 * 1000) {
            TerminateProcess(process.hProcess, 1);
            return 2;
        }
        if (!seenWhileRunning) {
            lastRunning = screenText();
            seenWhileRunning = lastRunning.find(whileRunning) != std::wstring::npos;
        }
        if (!ctrlCSent && GetTickCount64() - started >= static_cast<ULONGLONG>(ctrlCAfterMs)) {
            // Every process of this console, as a Ctrl+C typed there reaches them.
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            ctrlCSent = true;
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("%lu\n", status);
    const std::wstring shown = screenText();
    const bool found = shown.find(argv[3]) != std::wstring::npos;
    if (!found) printUtf8(L"console shows", shown);
    if (!seenWhileRunning) printUtf8(L"while running the console showed", lastRunning);
    return found && seenWhileRunning ? 0 : 1;
}
