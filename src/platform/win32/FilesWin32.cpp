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

bool directoryExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isRunnableFile(const std::u16string& path) { return fileExists(path); }

bool fileInUse(const std::u16string& path) {
    // No sharing at all: any other open handle, even one that shares everything, refuses it.
    HANDLE file = CreateFileW(wide(path), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool sameFileName(std::u16string_view a, std::u16string_view b) {
    return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()),
                                static_cast<int>(a.size()),
                                reinterpret_cast<const wchar_t*>(b.data()),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

int replaceFile(const std::u16string& from, const std::u16string& to) {
    return MoveFileExW(wide(from), wide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : static_cast<int>(GetLastError());
}

int copyFileReplacing(const std::u16string& from, const std::u16string& to) {
    if (directoryExists(from)) return ERROR_ACCESS_DENIED;
    // Copied beside the target and renamed over it, so that a copy that fails half-way (a full
    // disk) leaves the earlier copy as it was.
    const std::u16string temporary = to + u".obnova-tmp";
    if (!CopyFileW(wide(from), wide(temporary), FALSE)) {
        const int error = static_cast<int>(GetLastError());
        DeleteFileW(wide(temporary));
        return error;
    }
    const int error = replaceFile(temporary, to);
    if (error != 0) DeleteFileW(wide(temporary));
    return error;
}

int removeFile(const std::u16string& path) {
    if (DeleteFileW(wide(path))) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
}

int createDirectory(const std::u16string& path) {
    return CreateDirectoryW(wide(path), nullptr) ? 0 : static_cast<int>(GetLastError());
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
