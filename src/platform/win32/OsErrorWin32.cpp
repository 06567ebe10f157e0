/*
 * Sorts Windows error codes into portable causes and fetches the system's own text for them. Codes
 * arrive as plain int, so callers can pass them on without Windows types; each call stands alone
 * and keeps no state.
 */
#include <windows.h>

#include "platform/OsError.h"
#include "platform/Text.h"
#include "platform/win32/WinText.h"

namespace platform {

ErrorCause errorCause(int code) {
    // The cast restores the unsigned form the constants have; a code with its top bit set would be
    // negative as an int.
    switch (static_cast<DWORD>(code)) {
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return ErrorCause::AccessDenied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ErrorCause::NotFound;
        // A server or a share out of reach: no file is missing, the network is.
        case ERROR_REM_NOT_LIST:
        case ERROR_BAD_NETPATH:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_NETNAME_DELETED:
        case ERROR_BAD_NET_NAME:
        case ERROR_NO_NETWORK:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_HOST_UNREACHABLE:
            return ErrorCause::Unreachable;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ErrorCause::NoSpace;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_BUSY:
            return ErrorCause::InUse;
        case ERROR_WRITE_PROTECT:
            return ErrorCause::ReadOnly;
        case ERROR_FILENAME_EXCED_RANGE:
            return ErrorCause::NameTooLong;
        case ERROR_DIRECTORY:
            return ErrorCause::NotAFolder;
        case ERROR_NO_UNICODE_TRANSLATION:
        case ERROR_INVALID_NAME:
            return ErrorCause::NameNotWritable;
        default:
            return ErrorCause::Other;
    }
}

std::u16string systemErrorText(int code) {
    // FormatMessageW allocates the text itself and stores its address here; null remains if it
    // fails.
    wchar_t* buffer = nullptr;
    // In the language of the operator's Windows.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A count of 0 means no text was obtained. System messages usually end in a line break, hence
    // the trimming.
    std::u16string text = n ? trimmed(fromWide(buffer, n)) : std::u16string(u"neznámá chyba");
    // Freed only now, since the text was built from this buffer.
    if (buffer) LocalFree(buffer);
    return text;
}

std::u16string czechWordsFor(int) { return {}; }

// Fed back to errorCause, this gives NameTooLong, unmappableCharCode gives NameNotWritable, and
// invalidParameterCode falls through to Other.
int pathTooLongCode() { return ERROR_FILENAME_EXCED_RANGE; }
int invalidParameterCode() { return ERROR_INVALID_PARAMETER; }
int unmappableCharCode() { return ERROR_NO_UNICODE_TRANSLATION; }

}  // namespace platform
