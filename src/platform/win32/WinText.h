#pragma once

#include <string>

namespace platform {

// On MinGW wchar_t is UTF-16, as char16_t.
inline const wchar_t* wide(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}
inline std::u16string fromWide(const wchar_t* s, size_t n) {
    return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}
inline std::u16string fromWide(const wchar_t* s) {
    return fromWide(s, std::char_traits<wchar_t>::length(s));
}

}  // namespace platform
