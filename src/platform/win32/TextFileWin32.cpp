/*
 * Decodes a file's bytes to UTF-16 by its byte order mark, or by the system's ANSI code page when
 * it has none.
 */
#include <windows.h>

#include "platform/Text.h"
#include "platform/TextFile.h"

namespace platform {

std::optional<std::u16string> decodeTextFile(std::string_view bytes) {
    std::optional<std::u16string> text;
    if (bytes.size() >= 2 &&
        (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        text = fromUtf16Bytes(bytes.substr(2), bytes[0] == '\xFE');
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = fromUtf8(bytes.substr(3));
    } else if (bytes.empty()) {
        text = std::u16string();
    } else {
        // The first call only measures the length in UTF-16 units, the second fills a buffer of
        // that size.
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                          nullptr, 0);
        if (n <= 0) return std::nullopt;
        std::u16string wideText(static_cast<size_t>(n), u'\0');
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                            reinterpret_cast<wchar_t*>(wideText.data()), n);
        text = std::move(wideText);
    }
    // A failed decoding and a text holding a NUL both end as nullopt.
    if (!text || text->find(u'\0') != std::u16string::npos) return std::nullopt;
    return text;
}

}  // namespace platform
