#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Text of a settings file as the platform's own INI reader would take it: UTF-8 (a BOM
// accepted) on POSIX; on Windows UTF-16 or UTF-8 with a BOM, else the ANSI code page.
// nullopt for what is not text (malformed, or holding NUL characters).
std::optional<std::u16string> decodeTextFile(std::string_view bytes);

}  // namespace platform
