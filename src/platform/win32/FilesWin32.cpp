#include <windows.h>

#include <algorithm>

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Text.h"
#include "platform/win32/WinText.h"

namespace platform {

std::optional<std::string> readFile(const std::u16string& path, std::size_t maxBytes) {
    HANDLE file = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> result;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && static_cast<unsigned long long>(size.QuadPart) <= maxBytes) {
        std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        if (bytes.empty() ||
            (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
             read == bytes.size())) {
            result = std::move(bytes);
        }
    }
    CloseHandle(file);
    return result;
}

bool fileExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int copyFileReplacing(const std::u16string& from, const std::u16string& to) {
    return CopyFileW(wide(from), wide(to), FALSE) ? 0 : static_cast<int>(GetLastError());
}

bool createDirectory(const std::u16string& path) {
    return CreateDirectoryW(wide(path), nullptr) != 0;
}

std::vector<std::u16string> listEntries(const std::u16string& folder, std::u16string_view suffix) {
    std::u16string pattern = folder;
    if (pattern.empty() || pattern.back() != u'\\') pattern.push_back(u'\\');
    pattern += u"*";
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(wide(pattern), &data);
    std::vector<std::u16string> entries;
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return entries;
        throw OsError(static_cast<int>(error), u"Nelze přečíst složku " + folder);
    }
    do {
        const std::u16string name = fromWide(data.cFileName);
        if (name == u"." || name == u"..") continue;
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        // Matched here rather than by FindFirstFileW, whose "*.gbk" also matches short names.
        if (name.size() < suffix.size() ||
            !equalsIgnoringAsciiCase(std::u16string_view(name).substr(name.size() - suffix.size()),
                                     suffix)) {
            continue;
        }
        entries.push_back((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? u"[" + name + u"]"
                                                                             : name);
    } while (FindNextFileW(find, &data));
    const DWORD error = GetLastError();
    FindClose(find);
    if (error != ERROR_NO_MORE_FILES) {
        throw OsError(static_cast<int>(error), u"Nelze přečíst složku " + folder);
    }
    std::sort(entries.begin(), entries.end(), listingLess);
    return entries;
}

}  // namespace platform
