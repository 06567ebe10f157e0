#include "platform/Text.h"
#include "platform/TextFile.h"

namespace platform {
namespace {

// Windows-1250, the code page a settings file written on a Czech Windows is in.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,

};

std::u16string fromCp1250(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.push_back(b < 0x80 ? static_cast<char16_t>(b) : kCp1250High[b - 0x80]);
    }
    return text;
}

// UTF-16 without a mark: Notepad's "Unicode" saved by a tool that left the mark out. A settings
// file is mostly ASCII, so every second byte is zero.
bool looksLikeUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() < 4 || bytes.size() % 2 != 0) return false;
    size_t zeros = 0;
    for (size_t i = bigEndian ? 0 : 1; i < bytes.size(); i += 2) zeros += bytes[i] == '\0';
    return zeros * 4 >= bytes.size() * 3 / 2;  // at least three quarters of the characters
}

}  // namespace

std::optional<std::u16string> decodeTextFile(std::string_view bytes) {
    std::optional<std::u16string> text;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        text = fromUtf8(bytes.substr(3));
    } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        text = fromUtf16Bytes(bytes.substr(2), bytes[0] == '\xFE');
    } else if (looksLikeUtf16(bytes, false) || looksLikeUtf16(bytes, true)) {
        text = fromUtf16Bytes(bytes, looksLikeUtf16(bytes, true));
    } else {
        // Not UTF-8: a file brought from a Czech Windows install, in its code page.
        text = fromUtf8(bytes);
        if (!text) text = fromCp1250(bytes);
    }
    if (!text || text->find(u'\0') != std::u16string::npos) return std::nullopt;
    return text;
}

}  // namespace platform
