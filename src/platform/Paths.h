#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
inline constexpr char16_t kSeparator = u'\\';
#else
inline constexpr char16_t kSeparator = u'/';
#endif

// Full path of the running program file, as the system reports it.
std::u16string programFilePath();
// Folder of the program file, with the trailing separator.
std::u16string programDirectory();

std::u16string currentDirectory();
// The path made absolute against the current directory (unchanged when it is absolute already).
std::u16string absolutePath(const std::u16string& path);
// `path` as seen from the folder `base`: unchanged where it is absolute, else joined to base.
// An empty path gives base with its trailing separator.
std::u16string resolvedAgainst(const std::u16string& base, const std::u16string& path);

// The raw command line where the platform keeps one (Windows); POSIX has only argv.
std::optional<std::u16string> rawCommandLine();

// Where this account keeps the state of a program of the given name, with the trailing
// separator: $XDG_STATE_HOME/NAME/, by default ~/.local/state/NAME/ (POSIX); empty where the
// platform keeps none (Windows: a program folder holds it).
std::u16string userStateFolder(std::u16string_view program);

// Whether a program folder is a system installation shared by the operators of the machine:
// on POSIX one this account cannot write, or the administrator's in the system's places for
// installed programs (/opt, /usr), where even root keeps the system's layout. Never on Windows,
// where every installation is a program folder of its own.
bool isSystemProgramFolder(const std::u16string& programDirectory);
// A system installation's settings file and data root (with its trailing separator).
std::u16string systemSettingsFile(std::u16string_view program);
std::u16string systemDataFolder(std::u16string_view program);

// Longest path the command-file writer accepts (259 on Windows, PATH_MAX - 1 on POSIX).
std::size_t maxPathLength();

}  // namespace platform
