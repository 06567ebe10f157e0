// Test bridge, built as gbak.exe, gfix.exe and isql.exe: runs the host's real Firebird tool of the
// same name (isql is Debian's isql-fb there)
// with the same arguments (and the root of the engine it is given, FIREBIRD), taken as Firebird's own tools take them (a narrow main: the command
// line in the ANSI code page, a character it lacks best-fitted or lost), Windows paths turned into the host's paths by Wine's own mapping, and
// ends with the tool's exit status. Wine starts a host program but does not wait for it, so the
// host side writes the status into a file that the bridge waits for.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using UnixName = char*(CDECL*)(LPCWSTR);

std::string hostPath(const std::wstring& windowsPath) {
    static const auto toUnix = reinterpret_cast<UnixName>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name"));
    if (!toUnix) return {};
    char* unix = toUnix(windowsPath.c_str());
    if (!unix) return {};
    std::string result(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::string utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// "C:\..." or "\\?\..." names a file; the host tool needs the host's name for it.
bool isWindowsPath(const std::wstring& a) {
    return a.size() > 2 &&
           ((a[1] == L':' && (a[2] == L'\\' || a[2] == L'/')) || a.rfind(L"\\\\", 0) == 0);
}

// An argument as the tool received it, back in UTF-16 for Wine's file-name mapping.
std::wstring fromAnsi(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring tool = self;
    tool = tool.substr(tool.find_last_of(L"\\/") + 1);
    tool = tool.substr(0, tool.find_last_of(L'.'));
    if (tool == L"isql") tool = L"isql-fb";

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstringstream stem;
    stem << temp << L"bridge-" << GetCurrentProcessId() << L"-" << GetTickCount64();
    const std::wstring script = stem.str() + L".sh";
    const std::wstring status = stem.str() + L".status";
    const std::wstring output = stem.str() + L".out";

    std::string line = "PATH=/usr/bin:/bin ";
    // The engine's root a tool is given (FIREBIRD, a Windows path) is the host's folder there.
    std::vector<wchar_t> root(32768);
    const DWORD rootLength = GetEnvironmentVariableW(L"FIREBIRD", root.data(), 32768);
    if (rootLength > 0 && rootLength < 32768) {
        line += "FIREBIRD=\"$(readlink -f -- " + shellQuoted(hostPath(root.data())) + ")\" ";
    }
    line += shellQuoted(utf8(tool));
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = fromAnsi(argv[i]);
        // A path on drive C: reaches the host through the prefix's dosdevices/c: link, whose
        // colon Firebird would read as a host name: the host tool gets the path the link leads
        // to (the last name need not exist yet).
        line += " " + (isWindowsPath(a) ? "\"$(readlink -f -- " + shellQuoted(hostPath(a)) + ")\""
                                        : shellQuoted(utf8(a)));
    }
    // What the tool is given on its standard input (a password, a streamed backup) reaches the
    // host's tool as a file; the null device as the host's.
    std::string inputHost = "/dev/null";
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const DWORD inputType = in && in != INVALID_HANDLE_VALUE ? GetFileType(in) : FILE_TYPE_UNKNOWN;
    const std::wstring input = stem.str() + L".in";
    if (inputType == FILE_TYPE_PIPE || inputType == FILE_TYPE_DISK) {
        std::ofstream copy(input.c_str(), std::ios::binary);
        char chunk[65536];
        DWORD n = 0;
        while (ReadFile(in, chunk, sizeof chunk, &n, nullptr) && n > 0) copy.write(chunk, n);
        inputHost = hostPath(input);
    }
    // The status file appears whole: written aside, then renamed.
    const std::string statusHost = hostPath(status);
    // Binary: a CR would end up in the shell's words.
    std::ofstream(script.c_str(), std::ios::binary)
        << line << " <" << shellQuoted(inputHost) << " >" << shellQuoted(hostPath(output))
        << " 2>&1\n"
        << "echo $? >" << shellQuoted(statusHost + ".tmp") << "\n"
        << "mv " << shellQuoted(statusHost + ".tmp") << " " << shellQuoted(statusHost) << "\n";

    // Wine hands a host program its arguments as they are: the script by its host name.
    const std::string scriptHost = hostPath(script);
    std::wstring command = L"Z:\\bin\\sh \"";
    command.append(scriptHost.begin(), scriptHost.end());
    command += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "bridge: cannot start the host's %ls (%lu)\n", tool.c_str(),
                     GetLastError());
        return 127;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // A restore of the test backups takes seconds; ten minutes means the host side is gone.
    int code = -1;
    const ULONGLONG deadline = GetTickCount64() + 10 * 60 * 1000;
    for (;;) {
        std::ifstream in(status.c_str());
        if (in >> code) break;
        if (GetTickCount64() > deadline) {
            std::fprintf(stderr, "bridge: no exit status from the host's %ls within ten minutes\n",
                         tool.c_str());
            return 126;
        }
        Sleep(50);
    }
    std::ifstream out(output.c_str(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(out)), {});
    std::fwrite(text.data(), 1, text.size(), stdout);
    DeleteFileW(script.c_str());
    DeleteFileW(status.c_str());
    DeleteFileW(output.c_str());
    DeleteFileW(input.c_str());
    return code;
}
