/*
 * Converts text between UTF-8, raw UTF-16 bytes and UTF-16 strings, and offers small helpers for
 * trimming, wrapping and ASCII case-blind comparison. The strict conversions give nullopt at the
 * first fault, while the lossy ones put U+FFFD in its place and so have a result for every input.
 * Both UTF-8 encoders share one loop and differ only in its flag; the lossy decoder tries the
 * strict one first. Nothing here keeps state between calls.
 */
#include "platform/Text.h"

namespace platform {

std::optional<std::u16string> fromUtf8(std::string_view bytes) {
    std::u16string out;
    // Enough for any input: one to three bytes give one unit, four bytes give two.
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (b0 < 0x80) {
            cp = b0;
            len = 1;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            len = 2;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            len = 3;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            len = 4;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the input is malformed; this also keeps the loop below
        // inside the buffer.
        if (i + len > bytes.size()) return std::nullopt;
        for (size_t k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. It refuses overlong forms:
        // C0 80 decodes to 0, which is below 0x80 for two bytes.
        static constexpr char32_t kMinForLength[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMinForLength[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        // Above the 16-bit range a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

namespace {

// Expects a code point already checked by the caller; a surrogate would be encoded as it stands.
// U+20AC takes the third branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::optional<std::string> encodeUtf8(std::u16string_view text, bool lossy) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate counts as a pair only when a low one follows; otherwise it falls to the
        // next branch as a lone one.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (!lossy) return std::nullopt;
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace

std::optional<std::string> toUtf8(std::u16string_view text) { return encodeUtf8(text, false); }

// The dereference holds because encodeUtf8 returns nullopt only when not lossy.
std::string toUtf8Lossy(std::u16string_view text) { return *encodeUtf8(text, true); }

// One malformed spot sends the whole text through the bytewise path, so valid multi-byte
// characters are lost too: C3 A9 FF becomes three U+FFFD.
std::u16string fromUtf8Lossy(std::string_view bytes) {
    if (auto exact = fromUtf8(bytes)) return *exact;
    std::u16string out;
    for (unsigned char b : bytes) out.push_back(b < 0x80 ? char16_t{b} : u'\uFFFD');
    return out;
}

std::vector<std::u16string> wrappedAtWords(std::u16string_view line, std::size_t width,
                                           std::u16string_view indent) {
    std::vector<std::u16string> lines;
    std::u16string current;
    bool first = true;  // the current line is the first (no indent)
    std::size_t at = 0;
    for (;;) {
        const std::size_t space = line.find(u' ', at);
        const std::u16string_view word = line.substr(at, space == std::u16string_view::npos
                                                             ? std::u16string_view::npos
                                                             : space - at);
        const std::size_t prefix = first ? 0 : indent.size();
        // True only for the first word, since later starts are at least 1. With width 10, "aaaa
        // bbbb cccc" joins two words (4 + 1 + 4 = 9), then breaks, as 9 + 1 + 4 is 14.
        if (at == 0) {
            current = word;
        } else if (width > 0 && !current.empty() &&
                   prefix + current.size() + 1 + word.size() > width) {
            lines.push_back((first ? u"" : std::u16string(indent)) + current);
            first = false;
            current = word;
        } else {
            current += u' ';
            current += word;
        }
        if (space == std::u16string_view::npos) break;
        at = space + 1;
    }
    // The last line is still pending here, so even an empty input yields one line.
    lines.push_back((first ? u"" : std::u16string(indent)) + current);
    return lines;
}

// Text of nothing but such characters gives an empty string; a no-break space (U+00A0) stays.
std::u16string trimmed(std::u16string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && text[begin] <= 32) ++begin;
    while (end > begin && text[end - 1] <= 32) --end;
    return std::u16string(text.substr(begin, end - begin));
}

char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

// The size test comes first, or the subtraction would wrap around; an empty suffix matches any
// text.
bool endsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() &&
           equalsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

// Surrogates are not checked for pairing. Bytes 41 01 give 0x0141 in little-endian order and
// 0x4101 in big-endian.
std::optional<std::u16string> fromUtf16Bytes(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        text.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return text;
}

}  // namespace platform
