#pragma once

#include <string>

#include "app/RestoreState.h"
#include "platform/Command.h"

namespace restore {

// "vorn.gdb" for a backup named exactly base, Base or BASE; "talux.gdb" for any other.
std::u16string cilsoubFor(const std::u16string& Soubor);

// Single-file mode restores only backups whose extension is exactly "gbk" or "GBK".
bool isBackupExtension(const std::u16string& pripona);

// Where one backup goes, for the current Soubor and cilsoub of the state.
struct TargetPaths {
    std::u16string Deletecesta;     // current database as this machine reaches it
    std::u16string ZalohaCesta;     // safety copy beside it
    std::u16string Cilcesta;        // target as the server names it (handed to gbak)
    std::u16string physicalFolder;  // folder created for the database, on the physical root
    // gbak restores into this file beside the database, renamed over it only when the restore
    // succeeded: a failed or interrupted restore never leaves a half-made database under the
    // database's own name, where the next safety copy would take it for the real one.
    std::u16string sidePhysical;
    std::u16string sideLogical;  // the same file as the server names it (handed to gbak)
};

// Ending of the side file's name: it says what the file is to anyone who finds it.
inline constexpr std::u16string_view kSideFileSuffix = u".obnovuje-se";
TargetPaths targetPaths(const app::RestoreState& state);

// Command file of the mode: MAZE.BAT for one file, ZAL.BAT for a folder.
std::u16string deleteCommandFilePath(const app::RestoreState& state);
std::u16string gbakRecordPath(const app::RestoreState& state);  // ob.BAT
std::u16string gbakLogPath(const app::RestoreState& state);     // ob.log

// The tools: gbak in the program folder, gfix in the physical data root (on POSIX the ones on
// PATH where the folder has none).
std::u16string gbakProgram(const app::RestoreState& state);
std::u16string gfixProgram(const app::RestoreState& state);

// gbak -r -user U -password P -REP "backup" "target".
platform::Command gbakCommand(const app::RestoreState& state, const std::u16string& target);
// gfix -online -user U -password P "physical database path".
platform::Command gfixCommand(const app::RestoreState& state, const std::u16string& database);

}  // namespace restore
