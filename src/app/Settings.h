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

// How many restores at once a setting or --jobs asks for: a number from 1 to 64; nullopt for
// anything else.
std::optional<std::int32_t> jobsFrom(std::u16string_view text);

// How many kept databases [UCHOVAT] asks for: a number from 1 to 999; nullopt for anything else.
std::optional<std::int32_t> keepLimitFrom(std::u16string_view text);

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

// What the settings' loading found out about the installation, beside the credentials and roots
// it puts into RestoreState.
struct Installation {
    // Where it keeps its files. `shared`: the program folder cannot be written by the operator,
    // a system installation, whose tools are taken only where no operator can put one, and
    // whose database folders every operator of the group may write.
    Places places;
    // Why the settings file could not be read where it exists but is no text (empty when it
    // was read, or is missing).
    std::u16string settingsProblem;
};

// Where ob.BAT and ob.log go for this installation, with the trailing separator.
std::u16string stateFolderOf(const RestoreState& state, const Installation& installation);

// GlFyzCestaExe := programDirectory, the places for it, then its settings file read once.
Installation loadSettingsFrom(RestoreState& state, const std::u16string& programDirectory);
// The same for this program's own folder.
Installation loadSettings(RestoreState& state);

// Larger files are not settings; they yield no entries rather than a long wait.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

}  // namespace app
