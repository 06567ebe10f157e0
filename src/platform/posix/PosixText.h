#pragma once

#include <string>

#include "platform/OsError.h"
#include "platform/Text.h"

namespace platform {

// File names on POSIX are UTF-8 bytes, as Qt 6 takes them too. Throws OsError(EILSEQ) for a
// name that has no UTF-8 form.
inline std::string nativePath(const std::u16string& path) {
    if (auto bytes = toUtf8(path)) return *bytes;
    throw OsError(unmappableCharCode(), u"Název souboru nelze použít:", path);
}

}  // namespace platform
