/*
 * Turns the restore state into the file names, tool paths and command lines that a restore uses.
 * Each command begins with a program from gbakProgram or gfixProgram, and joined strings its
 * groups of arguments together with the password pair from passwordArguments in between. The
 * functions only read the state and return values; running the command is left to the caller.
 */
#include "restore/RestoreTargets.h"

#include "restore/ConnectionString.h"

#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace restore {

using platform::Argument;

std::u16string cilsoubFor(const std::u16string& Soubor) {
    // The comparison is exact: "base" gives vorn.gdb, while "bAse" or "base2" gives talux.gdb.
    return Soubor == u"base" || Soubor == u"Base" || Soubor == u"BASE" ? u"vorn.gdb" : u"talux.gdb";
}

bool isBackupExtension(const std::u16string& pripona) {
    return pripona == u"gbk" || pripona == u"GBK";
}

bool namesAServer(std::u16string_view root) { return parseConnectionString(root).namesAServer(); }

const std::u16string& stateFolderOf(const app::RestoreState& s) {
    // The reference points into the given state, so it must not outlive it.
    return s.stateFolder.empty() ? s.GlFyzCestaExe : s.stateFolder;
}

namespace {

std::vector<Argument> joined(std::initializer_list<std::vector<Argument>> parts) {
    std::vector<Argument> all;
    // Parts keep their order, and an empty part adds nothing.
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

// The name is appended as it is, so the folder has to end with its separator.
std::u16string gbakRecordPath(const app::RestoreState& s) { return stateFolderOf(s) + u"ob.BAT"; }
std::u16string gbakLogPath(const app::RestoreState& s) { return stateFolderOf(s) + u"ob.log"; }

std::u16string gbakProgram(const app::RestoreState& s) {
    return platform::locateTool(s.GlFyzCestaExe, platform::toolFileName(u"gbak"), s.sharedInstall);
}

std::u16string gfixProgram(const app::RestoreState& s) {
    return platform::locateTool(s.GlFyzCestaData, platform::toolFileName(u"gfix"), s.sharedInstall);
}

std::vector<Argument> passwordArguments(const std::u16string& password,
                                        const std::u16string& passwordFile) {
    // The empty file name decides, not the password: a caller with a password to hide must pass a
    // file.
    if (passwordFile.empty()) return {Argument::plain(u"-password"), Argument::plain(password)};
    return {Argument::plain(u"-fetch_password"), Argument::path(passwordFile)};
}

std::u16string_view passwordSwitch(const std::u16string& passwordFile) {
    // Must make the same choice as passwordArguments, or a record would look for a switch that the
    // command lacks.
    return passwordFile.empty() ? u"-password" : u"-fetch_password";
}

platform::Command gbakCommand(const app::RestoreState& s, const std::u16string& target,
                              const std::u16string& passwordFile) {
    return {gbakProgram(s),
            joined({{Argument::plain(u"-r"), Argument::plain(u"-user"), Argument::plain(s.uzivjmeno)},
                    passwordArguments(s.heslo, passwordFile),
                    {Argument::plain(u"-REP"), Argument::path(s.ZdrojCestaSoubor),
                     Argument::path(target)}})};
}

platform::Command gbakServiceCommand(const app::RestoreState& s,
                                     const std::u16string& serviceManager,
                                     const std::u16string& serverPath,
                                     const std::u16string& passwordFile) {
    return {gbakProgram(s),
            joined({{Argument::plain(u"-r"), Argument::plain(u"-user"), Argument::plain(s.uzivjmeno)},
                    passwordArguments(s.heslo, passwordFile),
                    {Argument::plain(u"-REP"), Argument::plain(u"-se"),
                     Argument::plain(serviceManager), Argument::plain(u"stdin"),
                     Argument::path(serverPath)}})};
}

platform::Command gfixCommand(const app::RestoreState& s, const std::u16string& database,
                              const std::u16string& passwordFile) {
    // gfix has its own user and password in the state, so passwordFile must hold gfixheslo here,
    // not heslo.
    return {gfixProgram(s),
            joined({{Argument::plain(u"-online"), Argument::plain(u"-user"),
                     Argument::plain(s.gfixjmeno)},
                    passwordArguments(s.gfixheslo, passwordFile), {Argument::path(database)}})};
}

}  // namespace restore
