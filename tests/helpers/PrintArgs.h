#pragma once

#include <string>

#include "platform/Text.h"

// The printargs helper, as the build names it (OBNOVA_PRINTARGS, from $<TARGET_FILE:printargs>).
inline std::u16string printArgsProgram() {
    std::u16string path = platform::fromUtf8Lossy(OBNOVA_PRINTARGS);
#ifdef _WIN32
    // A cross build names it by the host's path; Wine shows the host's root as drive Z:.
    if (!path.empty() && path.front() == u'/') {
        for (char16_t& c : path) {
            if (c == u'/') c = u'\\';
        }
        path = u"Z:" + path;
    }
#endif
    return path;
}
