#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// UTF-8 <-> UTF-16. Decoding fails (nullopt) on malformed input; encoding fails on a lone
// surrogate, which no file system name can hold faithfully.
std::optional<std::u16string> fromUtf8(std::string_view bytes);
// UTF-16 bytes without their byte-order mark; nullopt for an odd count.
std::optional<std::u16string> fromUtf16Bytes(std::string_view bytes, bool bigEndian);
std::optional<std::string> toUtf8(std::u16string_view text);

// Lossy forms for diagnostics only (U+FFFD in place of what cannot be converted).
std::u16string fromUtf8Lossy(std::string_view bytes);
std::string toUtf8Lossy(std::u16string_view text);

// Removes every character with code 32 or below (blank and control characters) from both ends.
std::u16string trimmed(std::u16string_view text);
// A line broken into lines of at most `width` characters, between words only (a word longer
// than the width, a path, stands whole on a line of its own); every line but the first begins
// with `indent`, the first with nothing. The whole line where `width` is 0.
std::vector<std::u16string> wrappedAtWords(std::u16string_view line, std::size_t width,
                                           std::u16string_view indent);

// ASCII-only case folding, enough for file-name patterns and section names.
char16_t asciiLower(char16_t c);
bool equalsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
bool endsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view suffix);

}  // namespace platform
