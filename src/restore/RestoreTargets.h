#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The tools: gbak in the program folder, gfix in the physical data root (on POSIX the ones on
// PATH where the folder has none; on a shared installation only from places no operator can
// write).
std::u16string gbakProgram(const app::RestoreState& state, bool sharedInstall);
std::u16string gfixProgram(const app::RestoreState& state, bool sharedInstall);

// The password switch of a tool: -fetch_password FILE (a file only this account may read,
// platform::SecretFile), so that no password stands on a command line, which every user of the
// machine can read; -password "" for an empty password, which is no secret (and which the tools
// will not take from a file).
std::vector<platform::Argument> passwordArguments(const std::u16string& password,
                                                  const std::u16string& passwordFile);
// The switch whose value a record masks.
std::u16string_view passwordSwitch(const std::u16string& passwordFile);

struct RestorePlan;

// gbak -r -v -user U -fetch_password F -REP "backup" "target".
platform::Command gbakCommand(const RestorePlan& plan, const std::u16string& target,
                              const std::u16string& passwordFile = {});
// Through a server's service manager, the backup streamed on gbak's standard input:
// gbak -r -v -user U -fetch_password F -REP -se host:service_mgr stdin "path as the server names
// it". The server restores at its own speed instead of taking every record over the network.
platform::Command gbakServiceCommand(const RestorePlan& plan, const std::u16string& serverPath,
                                     const std::u16string& passwordFile = {});
// gfix -online -user U -fetch_password F "physical database path".
platform::Command gfixCommand(const RestorePlan& plan, const std::u16string& passwordFile = {});

}  // namespace restore
