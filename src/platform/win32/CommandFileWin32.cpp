#include <windows.h>

#include <optional>

#include "platform/CommandFile.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WinText.h"

namespace platform {

std::string_view commandFileLineEnd() { return "\r\n"; }

namespace {

// The text in the console's code page, or nullopt where a character has no exact form there.
std::optional<std::string> inConsoleCodePage(std::u16string_view text) {
    const UINT codePage = GetOEMCP();
    if (codePage == CP_UTF8) return toUtf8(text);
    const auto* source = reinterpret_cast<const wchar_t*>(text.data());
    const int length = static_cast<int>(text.size());
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int size = WideCharToMultiByte(codePage, flags, source, length, nullptr, 0, nullptr, nullptr);
    if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        size = WideCharToMultiByte(codePage, flags, source, length, nullptr, 0, nullptr, nullptr);
    }
    if (size == 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(codePage, flags, source, length, bytes.data(), size, nullptr,
                            &usedDefault) == 0 ||
        usedDefault) {
        // A substitute character would name another file.
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

std::string encodeCommandText(std::u16string_view text) {
    if (text.empty()) return {};
    // The command interpreter reads a .BAT in the console's code page, not the ANSI one: a
    // name written in the ANSI page would name another file there.
    if (auto bytes = inConsoleCodePage(text)) return *bytes;
    // A name the console's code page cannot hold (an en dash in CP852) is ordinary on Windows:
    // the file switches the interpreter to UTF-8 first, and holds the name exactly.
    if (auto bytes = toUtf8(text)) return "@chcp 65001 >nul\r\n" + *bytes;
    throw OsError(ERROR_NO_UNICODE_TRANSLATION,
                  u"Příkaz nelze zapsat, cesta v něm obsahuje neplatné znaky:", std::u16string(text));
}

}  // namespace platform
