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
// file, which yields no entries). programDirectory ends with the separator.
void applySettings(RestoreState& state, const std::optional<std::u16string>& text,
                   const std::u16string& programDirectory);

// Path of the settings file beside the program: <dir>data<sep>Vorn.set.
std::u16string settingsFilePath(const std::u16string& programDirectory);

// GlFyzCestaExe := programDirectory, then its settings file read once.
void loadSettingsFrom(RestoreState& state, const std::u16string& programDirectory);
// The same for this program's own folder.
void loadSettings(RestoreState& state);

// Larger files are not settings; they yield no entries rather than a long wait.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

}  // namespace app
