#include <windows.h>

#include "platform/OsError.h"
#include "platform/Text.h"
#include "platform/win32/WinText.h"

namespace platform {

std::u16string systemErrorText(int code) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text = n ? trimmed(fromWide(buffer, n)) : std::u16string(u"Systémová chyba");
    if (buffer) LocalFree(buffer);
    return text;
}

int pathTooLongCode() { return ERROR_PATH_NOT_FOUND; }
int invalidParameterCode() { return ERROR_INVALID_PARAMETER; }
int unmappableCharCode() { return ERROR_NO_UNICODE_TRANSLATION; }

}  // namespace platform
