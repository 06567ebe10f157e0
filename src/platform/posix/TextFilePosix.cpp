#include "platform/Text.h"
#include "platform/TextFile.h"

namespace platform {

std::optional<std::u16string> decodeTextFile(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    auto text = fromUtf8(bytes);
    if (!text || text->find(u'\0') != std::u16string::npos) return std::nullopt;
    return text;
}

}  // namespace platform
