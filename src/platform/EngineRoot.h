#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The root of the Firebird engine a tool runs (firebird.conf, intl/, plugins/ with the engine),
// where Firebird's installers and packages put it beside the tool: the tool's own folder
// (Windows), the folder above a bin/ (/opt/firebird), and for a tool in a system's bin/ its
// package's lib/<arch>/firebird/<major>.<minor> (Debian). The candidates in that order; none is
// looked at.
std::vector<std::u16string> engineRootCandidates(const std::u16string& tool, int major, int minor);

// Whether a folder holds an engine's root: its settings, its character sets and an engine among
// its plugins.
bool isEngineRoot(const std::u16string& folder);

// The first candidate that is an engine's root.
std::optional<std::u16string> engineRootOf(const std::u16string& tool, int major, int minor);

// The name of the setting a line of firebird.conf sets, in lower case ("servermode" of
// "ServerMode = Super"); empty for a comment or a line that sets nothing. And the names a text
// of such lines sets.
std::string settingName(std::string_view line);
std::vector<std::string> settingNames(std::string_view settings);

// A private root of that engine in `into` (made here, inside a folder of this account's alone):
// firebird.conf as the installation has it, its own lines of the settings `moreSettings` gives
// made comments, and those settings after it; its messages, plugin settings and aliases; the
// files of intl/ and plugins/, and on Windows the libraries beside the engine. Each is a second
// name of the installation's file (links the installation holds followed) or, where the file
// system refuses that (and always on Windows), a copy. A tool given FIREBIRD=into runs that
// engine with these settings, and nothing in it can be changed by another account. 0, or the
// system's code of what failed (what was made stays for the caller's folder to go with).
int makeEngineRoot(const std::u16string& engineRoot, const std::u16string& into,
                   std::string_view moreSettings);

}  // namespace platform
