#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/RestoreState.h"

namespace app {

// Names of the entries of one section, in file order. An entry's name is its line's text before
// the first "=", trimmed; values are never read. Section names match regardless of letter case;
// blank lines and lines starting with ";" are not entries.
std::vector<std::u16string> iniEntryNames(std::u16string_view text, std::u16string_view section);

// Fills the credentials and the two data roots from the settings text (nullopt: no readable
// file, which yields no entries). defaultRoot (the program folder, or a system installation's
// shared data folder) ends with the separator and is both roots when no server is configured.
void applySettings(RestoreState& state, const std::optional<std::u16string>& text,
                   const std::u16string& defaultRoot);

// Path of the settings file beside the program: <dir>data<sep>Vorn.set.
std::u16string settingsFilePath(const std::u16string& programDirectory);

// Where the program keeps what it reads and writes. A portable program folder (one the operator
// can write) holds everything; a system installation (POSIX, a program folder the operator cannot
// write) reads /etc/obnova/Vorn.set, restores under /var/lib/obnova/data/ and writes its command
// files and gbak's log into the operator's own state folder.
struct Places {
    std::u16string settingsFile;
    std::u16string dataRoot;     // default data roots, trailing separator
    std::u16string stateFolder;  // ob.BAT, ob.log; trailing separator
    bool shared = false;
};
Places placesFor(const std::u16string& programDirectory);

// GlFyzCestaExe := programDirectory, the places for it, then its settings file read once.
void loadSettingsFrom(RestoreState& state, const std::u16string& programDirectory);
// The same for this program's own folder.
void loadSettings(RestoreState& state);

// Larger files are not settings; they yield no entries rather than a long wait.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

}  // namespace app
