/*
 * Turns a notice's lines into one centred text by padding them with blanks.
 */
#include "prompt/Notices.h"

#include "platform/Text.h"
#include "prompt/DialogTables.h"

namespace prompt {

std::u16string Centruj(const std::u16string& S, std::int32_t Sirka) {
    const std::u16string t = platform::trimmed(S);
    // Sirka 10 and a text of 5 give d = 2, so 9 characters in all; a text that is too long is
    // returned unpadded, not cut.
    const std::int32_t d = (Sirka - static_cast<std::int32_t>(t.size())) / 2;
    if (d <= 0) return t;
    const std::u16string pad(static_cast<size_t>(d), u' ');
    return pad + t + pad;
}

std::u16string Rozradkuj(const std::vector<std::u16string>& rad) {
    std::int32_t maxsir = 0;
    for (const auto& line : rad) maxsir = Max(maxsir, static_cast<std::int32_t>(line.size()));
    std::u16string text;
    for (size_t i = 0; i < rad.size(); ++i) {
        text += Centruj(rad[i], maxsir);
        if (i + 1 < rad.size()) text += u"\r\n";
    }
    return text;
}

}  // namespace prompt
