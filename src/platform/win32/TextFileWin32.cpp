#include <windows.h>

#include "platform/Text.h"
#include "platform/TextFile.h"

namespace platform {

std::optional<std::u16string> decodeTextFile(std::string_view bytes) {
    std::optional<std::u16string> text;
    if (bytes.size() >= 2 &&
        (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        if (bytes.size() % 2 != 0) return std::nullopt;
        std::u16string wideText;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
            const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
            wideText.push_back(static_cast<char16_t>(lo | (hi << 8)));
        }
        text = std::move(wideText);
    } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = fromUtf8(bytes.substr(3));
    } else if (bytes.empty()) {
        text = std::u16string();
    } else {
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                          nullptr, 0);
        if (n <= 0) return std::nullopt;
        std::u16string wideText(static_cast<size_t>(n), u'\0');
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                            reinterpret_cast<wchar_t*>(wideText.data()), n);
        text = std::move(wideText);
    }
    if (!text || text->find(u'\0') != std::u16string::npos) return std::nullopt;
    return text;
}

}  // namespace platform
