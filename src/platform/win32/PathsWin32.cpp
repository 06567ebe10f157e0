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
        if (n < buffer.size()) return fromWide(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::u16string programDirectory() {
    const std::u16string path = programFilePath();
    const auto slash = path.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string(u".\\") : path.substr(0, slash + 1);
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
    return m == 0 || m >= n ? path : fromWide(buffer.data(), m);
}

void setCurrentDirectory(const std::u16string& path) {
    if (!SetCurrentDirectoryW(wide(path))) {
        throw OsError(static_cast<int>(GetLastError()), u"Nelze přejít do složky " + path);
    }
}

std::optional<std::u16string> rawCommandLine() { return fromWide(GetCommandLineW()); }

std::size_t maxPathLength() { return MAX_PATH - 1; }

}  // namespace platform
