/*
 * Answers questions about paths through the Windows API: where the program lies, the current and
 * temporary folders, and how a path is made absolute or joined to a base. Results whose length is
 * unknown are fetched into a buffer sized by a first call or grown until they fit. Four of the
 * folder and settings queries ignore their argument and give a fixed empty or false answer.
 */
#include <windows.h>

#include <vector>

#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/win32/WinText.h"

namespace platform {

std::u16string programFilePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A path that does not fit is cut and n equals the buffer's size, so only a smaller n
        // proves it whole. The buffer then doubles: 260, 520, 1040.
        if (n < buffer.size()) return fromWide(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::u16string programDirectory() {
    const std::u16string path = programFilePath();
    const std::u16string_view folder = folderPart(path);
    return folder.empty() ? std::u16string(u".\\") : std::u16string(folder);
}

std::u16string currentDirectory() {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> buffer(n + 1);
    const DWORD m = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    return fromWide(buffer.data(), m);
}

std::u16string absolutePath(const std::u16string& path) {
    if (path.empty()) return path;
    const DWORD n = GetFullPathNameW(wide(path), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> buffer(n);
    const DWORD m = GetFullPathNameW(wide(path), n, buffer.data(), nullptr);
    // Falls back to the path as given when the call fails, or when the result no longer fits
    // because it changed between the calls.
    return m == 0 || m >= n ? path : fromWide(buffer.data(), m);
}

std::u16string resolvedAgainst(const std::u16string& base, const std::u16string& path) {
    const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    // "\\server\share", "C:\..." and "C:..." (relative to that drive's own folder) are not
    // the base's business.
    if (path.size() >= 2 && (path[1] == u':' || (separator(path[0]) && separator(path[1])))) {
        return path;
    }
    if (!path.empty() && separator(path.front())) {
        // Rooted on the base's drive.
        return base.size() >= 2 && base[1] == u':' ? base.substr(0, 2) + path : path;
    }
    if (!base.empty() && separator(base.back())) return base + path;
    return base + u'\\' + path;
}

std::optional<std::u16string> rawCommandLine() { return fromWide(GetCommandLineW()); }

std::u16string userStateFolder(std::u16string_view) { return {}; }

std::u16string temporaryFolder() {
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temporary);
    return fromWide(temporary, n);
}

// MAX_PATH counts the terminating zero, so 259 of its 260 characters are left for the path.
std::size_t maxPathLength() { return MAX_PATH - 1; }

bool isSystemProgramFolder(const std::u16string&) { return false; }

std::u16string systemSettingsFile(std::u16string_view) { return {}; }

std::u16string systemDataFolder(std::u16string_view) { return {}; }

}  // namespace platform
