#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Where a run looks for Firebird's tools, gbak and gfix. Every folder is absolute and ends with
// the separator.
struct ToolPlaces {
    std::u16string gbakFolder;   // where gbak has always stood: the program folder
    std::u16string gfixFolder;   // where gfix has always stood: the physical data root
    std::u16string namedFolder;  // the folder the settings name for both, or empty
};

// A tool that was there but not taken, since others may change it (checkProgram).
struct SkippedTool {
    std::u16string program;
    std::u16string culprit;  // what others may change: the program, or a folder or link on its way
    bool operator==(const SkippedTool&) const = default;
};

// The tools found for a run.
struct FirebirdTools {
    std::u16string gbak;  // absolute; empty when not found
    std::u16string gfix;
    // isql, which counts the records of what came back: beside the gbak chosen where it stands
    // there; empty when none was found (nothing else needs it).
    std::u16string isql;
    // Every folder looked in, in the order it was looked in, each once.
    std::vector<std::u16string> searched;
    // The tools passed over on the way, each once.
    std::vector<SkippedTool> skipped;
    // The account of the database server the restores go through (databaseServerAccount), where
    // they go through one: asked once a run, with the tools.
    std::u16string serverAccount;
    bool complete() const { return !gbak.empty() && !gfix.empty(); }
};

// Each tool in its own folder first, as it always stood, and gfix beside the program where the
// data root has none; isql beside the gbak chosen. Where it is not there: the named
// folder, then Firebird's own folders on this machine (firebirdToolFolders), gbak and gfix from
// one folder where neither stood in its own and a folder holds both, else each from the first
// folder that holds it.
FirebirdTools findFirebirdTools(const ToolPlaces& places);

// The same over the given installation folders; `usable` says whether a path is a tool that
// may run. Only a program no other account can have put there or changed runs (checkProgram):
// portable or installed, whoever runs it.
FirebirdTools chooseFirebirdTools(const ToolPlaces& places,
                                  const std::vector<std::u16string>& installations,
                                  const std::function<bool(const std::u16string&)>& usable);

// The folders of Firebird's tools on this machine, in the order they are tried, each with its
// trailing separator. Windows: the installation Firebird registered
// (HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances, DefaultInstance, in the 64-bit and
// the 32-bit view) and its bin\ (Firebird 2.5 and older), Firebird's default folders under both
// program-files folders, newest version first, then PATH. POSIX: PATH, then /opt/firebird/bin
// (where Firebird's own installer puts them). Relative PATH entries are skipped: they would
// name one folder here and another where the tool runs.
std::vector<std::u16string> firebirdToolFolders();

// The installation folders of a program-files folder's Firebird_<major>_<minor> folders
// (names as listed), newest version first; names that carry no version go last, in name order.
std::vector<std::u16string> newestFirst(std::vector<std::u16string> names);

// Where Firebird writes its own log (firebird.log; Debian: /var/log/firebird/firebird3.0.log),
// as far as the tools tell: beside gfix and in the folder above it (where Firebird's installers
// put it), and the system's log folder for Firebird. Only the names; whether each is there, and
// can be looked at, is for whoever watches them.
std::vector<std::u16string> firebirdLogFiles(const FirebirdTools& tools);

// The local account a database server on this machine runs as, which must be able to enter
// the folder a restore through it writes into: the owner of a running Firebird server process,
// else the account Debian's package makes ("firebird") where it exists. Empty where a server
// needs no such right (Windows: the service runs as the system's own account).
std::u16string databaseServerAccount();

}  // namespace platform
