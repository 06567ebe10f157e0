#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/WinText.h"

namespace platform {

// Opens a file this program writes again and again (command files, gbak's log) for writing and
// cuts it to nothing. It is created when missing; a reparse point (a link) at its name is
// opened as itself and refused, never written through, and so is a file with a second name.
// INVALID_HANDLE_VALUE with the system's code in GetLastError() when refused.
inline HANDLE openForRewrite(const std::u16string& path, DWORD sharing,
                             SECURITY_ATTRIBUTES* security = nullptr) {
    HANDLE file = CreateFileW(wide(path), GENERIC_WRITE, sharing, security, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION info{};
    DWORD refusal = 0;
    if (!GetFileInformationByHandle(file, &info)) {
        refusal = GetLastError();
    } else if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        refusal = ERROR_CANT_ACCESS_FILE;
    } else if (info.nNumberOfLinks != 1) {
        refusal = ERROR_TOO_MANY_LINKS;
    } else if (!SetEndOfFile(file)) {
        refusal = GetLastError();
    }
    if (refusal != 0) {
        CloseHandle(file);
        SetLastError(refusal);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace platform
