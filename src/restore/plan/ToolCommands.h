#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Command.h"
#include "restore/verdict/GbakOutput.h"

namespace restore {

// The command lines of Firebird's tools as a restore runs them, each a program and its
// arguments (rendered only where a platform wants one line).

// The password switch of a tool, so that no password stands on a command line, which every user
// of the machine can read: -fetch_password stdin where the tool reads it on its standard input
// (kPasswordOnInput: it then stands in no file either), -fetch_password FILE where standard input
// carries something else (a file only this account may read, platform::SecretFile), and
// -password "" for an empty password, which is no secret (and which the tools will not take from
// elsewhere): `passwordFile` is then empty.
inline constexpr std::u16string_view kPasswordOnInput = u"stdin";
std::vector<platform::Argument> passwordArguments(const std::u16string& password,
                                                  const std::u16string& passwordFile);
// The switch whose value a record masks: none where the password comes on standard input.
std::u16string_view passwordSwitch(const std::u16string& passwordFile);
// How a password reads on a tool's standard input: in the bytes the tools read text in, and its
// line end.
std::string passwordInput(const std::u16string& password);

struct RestorePlan;

// gbak -r -v -user U -fetch_password F -REP [-fix_fss_metadata CP] [-fix_fss_data CP] "backup"
// "target": the conversion of old text from the plan's code page, where gbak named it. With
// `backupOnInput` gbak reads the backup on its standard input ("stdin" in its place).
// What of the backup gbak restores: all of it; its data with every index left inactive (-i), to
// be built afterwards; or its metadata alone (-m, without -v), for what the backup says of its
// indexes.
enum class GbakPart { Whole, DataWithIndexesInactive, MetadataOnly };
platform::Command gbakCommand(const RestorePlan& plan, const std::u16string& target,
                              const std::u16string& passwordFile, OldTextFix oldText,
                              bool backupOnInput = false, GbakPart part = GbakPart::Whole);
// Through a server's service manager, the backup streamed on gbak's standard input:
// gbak -r -v -user U -fetch_password F -REP -se host:service_mgr stdin "path as the server names
// it". The server restores at its own speed instead of taking every record over the network.
platform::Command gbakServiceCommand(const RestorePlan& plan, const std::u16string& serverPath,
                                     const std::u16string& passwordFile, OldTextFix oldText);
// gfix -online -user U -fetch_password F "physical database path".
platform::Command gfixCommand(const RestorePlan& plan, const std::u16string& passwordFile);
// The same for another database file (restored data kept aside).
platform::Command gfixOnlineCommand(const RestorePlan& plan, const std::u16string& database,
                                    const std::u16string& passwordFile);
// isql -q -ch UTF8 -user U -fetch_password F -i "script" "database" (gfix's account: it runs
// here, on the file as this machine reaches it): counts what came back.
platform::Command isqlCountCommand(const RestorePlan& plan, const std::u16string& database,
                                   const std::u16string& script,
                                   const std::u16string& passwordFile);
// The same with -b where `stopAtError`: the first statement that fails ends isql with status 1.
platform::Command isqlScriptCommand(const RestorePlan& plan, const std::u16string& database,
                                    const std::u16string& script,
                                    const std::u16string& passwordFile, bool stopAtError);
// gfix SWITCHES -user U -fetch_password F "database" (gfix -write async, gfix -shut multi
// -force 0).
platform::Command gfixSwitchCommand(const RestorePlan& plan, const std::u16string& database,
                                    std::vector<std::u16string> switches,
                                    const std::u16string& passwordFile);
// gfix -validate -full -no_update -user U -fetch_password F "database": Firebird's own check of
// a database, which changes nothing in it.
platform::Command gfixValidateCommand(const RestorePlan& plan, const std::u16string& database,
                                      const std::u16string& passwordFile);
// gbak -z: gbak says its version, and does nothing else.
platform::Command gbakVersionCommand(const std::u16string& gbakProgram);

}  // namespace restore
