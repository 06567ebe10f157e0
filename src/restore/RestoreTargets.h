#pragma once

#include <string>

#include "app/RestoreState.h"
#include "platform/Command.h"

namespace restore {

// "vorn.gdb" for a backup named exactly base, Base or BASE; "talux.gdb" for any other.
std::u16string cilsoubFor(const std::u16string& Soubor);

// Single-file mode restores only backups whose extension is exactly "gbk" or "GBK".
bool isBackupExtension(const std::u16string& pripona);

// Whether the logical root names a database server (host:path, host/port:path, inet://,
// inet4://, inet6://, wnet://, xnet://, and \\host\path on Windows) rather than a path of
// this machine: then a server writes the restored file, as its own account. A one-letter
// prefix before the colon is a Windows drive, not a host.
bool namesAServer(std::u16string_view logicalRoot);

// The files of the program folder: gbak's command line and gbak's own words.
std::u16string gbakRecordPath(const app::RestoreState& state);  // ob.BAT
std::u16string gbakLogPath(const app::RestoreState& state);     // ob.log

// The tools: gbak in the program folder, gfix in the physical data root (on POSIX the ones on
// PATH where the folder has none).
std::u16string gbakProgram(const app::RestoreState& state);
std::u16string gfixProgram(const app::RestoreState& state);

// gbak -r -user U -password P -REP "backup" "target".
platform::Command gbakCommand(const app::RestoreState& state, const std::u16string& target);
// Through a server's service manager, the backup streamed on gbak's standard input:
// gbak -r -user U -password P -REP -se host:service_mgr stdin "path as the server names it".
// The server restores at its own speed instead of taking every record over the network.
platform::Command gbakServiceCommand(const app::RestoreState& state,
                                     const std::u16string& serviceManager,
                                     const std::u16string& serverPath);
// gfix -online -user U -password P "physical database path".
platform::Command gfixCommand(const app::RestoreState& state, const std::u16string& database);

}  // namespace restore
