#include <cerrno>
#include <cstring>

#include "platform/OsError.h"
#include "platform/Text.h"

namespace platform {

std::u16string systemErrorText(int code) {
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return fromUtf8Lossy(text ? text : buffer);
}

int pathTooLongCode() { return ENAMETOOLONG; }
int invalidParameterCode() { return EINVAL; }
int unmappableCharCode() { return EILSEQ; }

}  // namespace platform
