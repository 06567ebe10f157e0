#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

#ifdef _WIN32
inline constexpr char16_t kSeparator = u'\\';
// What separates the names of a path: Windows takes either slash.
inline constexpr std::u16string_view kSeparators = u"\\/";
// What ends the folder part of a path when a file name is taken from it (a drive's colon too).
inline constexpr std::u16string_view kFileNameDelimiters = u"\\:";
// What a single name (of a folder made from a backup's name) may not hold.
inline constexpr std::u16string_view kNotInAName = u"\\/:";
// \\host\path names a file on another machine.
inline constexpr bool kNetworkPathsNameAHost = true;
// How an administrator restarts a service: the Services console, or systemd.
inline constexpr bool kServicesConsole = true;
// A console twin (obnova.com) beside the windowed program, for cmd.exe and scripts.
inline constexpr bool kConsoleTwin = true;
// The system's package of Firebird's tools; none where Firebird comes with its own installer.
inline constexpr std::u16string_view kFirebirdPackage = u"";
// Firebird's installer writes where it installed to the registry, and its tools are looked for
// there and in the program-files folders' Firebird_* folders beside the folders a notice lists.
inline constexpr bool kRegisteredInstallations = true;
// Whether a restore feeds gbak the backup on its standard input, so that the part read is what
// was fed: Windows tells it no other way without touching handles the tool does not own.
inline constexpr bool kFeedBackupToTools = true;
// How a text file written for people to read ends its lines (Notepad's way on Windows).
inline constexpr std::string_view kTextLineEnd = "\r\n";
#else
inline constexpr char16_t kSeparator = u'/';
// A backslash is a character of a name here.
inline constexpr std::u16string_view kSeparators = u"/";
inline constexpr std::u16string_view kFileNameDelimiters = u"/";
inline constexpr std::u16string_view kNotInAName = u"/";
inline constexpr bool kNetworkPathsNameAHost = false;
inline constexpr bool kServicesConsole = false;
inline constexpr bool kConsoleTwin = false;
inline constexpr std::u16string_view kFirebirdPackage = u"firebird3.0-utils";
inline constexpr bool kRegisteredInstallations = false;
// The position of gbak's own handle of the backup tells the part read (/proc), and gbak reads
// its password on its standard input instead.
inline constexpr bool kFeedBackupToTools = false;
inline constexpr std::string_view kTextLineEnd = "\n";
#endif

// The last name of a path (the whole path where it has no separator), and the folder part
// before it with its trailing separator (empty where there is none).
inline std::u16string_view lastName(std::u16string_view path) {
    const size_t separator = path.find_last_of(kSeparators);
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}
inline std::u16string_view folderPart(std::u16string_view path) {
    const size_t separator = path.find_last_of(kSeparators);
    return separator == std::u16string_view::npos ? std::u16string_view{}
                                                  : path.substr(0, separator + 1);
}

// A name in a folder: the folder, its separator where it does not end in one, the name.
inline std::u16string joinPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    if (!path.empty() && kSeparators.find(path.back()) == std::u16string_view::npos) {
        path.push_back(kSeparator);
    }
    return path.append(name);
}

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

// The system's place for temporary files (TMPDIR or /tmp; Windows' %TEMP%), without a trailing
// separator on POSIX and with one on Windows, as each system gives it.
std::u16string temporaryFolder();

// Longest path the command-file writer accepts (259 on Windows, PATH_MAX - 1 on POSIX).
std::size_t maxPathLength();

}  // namespace platform
