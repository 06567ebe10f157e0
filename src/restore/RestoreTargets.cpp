#include "restore/RestoreTargets.h"

#include "restore/ConnectionString.h"

#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace restore {

using platform::Argument;

std::u16string cilsoubFor(const std::u16string& Soubor) {
    return Soubor == u"base" || Soubor == u"Base" || Soubor == u"BASE" ? u"vorn.gdb" : u"talux.gdb";
}

bool isBackupExtension(const std::u16string& pripona) {
    return pripona == u"gbk" || pripona == u"GBK";
}

bool namesAServer(std::u16string_view root) { return parseConnectionString(root).namesAServer(); }

std::u16string gbakRecordPath(const app::RestoreState& s) { return s.GlFyzCestaExe + u"ob.BAT"; }
std::u16string gbakLogPath(const app::RestoreState& s) { return s.GlFyzCestaExe + u"ob.log"; }

std::u16string gbakProgram(const app::RestoreState& s) {
    return platform::locateTool(s.GlFyzCestaExe, platform::toolFileName(u"gbak"));
}

std::u16string gfixProgram(const app::RestoreState& s) {
    return platform::locateTool(s.GlFyzCestaData, platform::toolFileName(u"gfix"));
}

platform::Command gbakCommand(const app::RestoreState& s, const std::u16string& target) {
    return {gbakProgram(s),
            {Argument::plain(u"-r"), Argument::plain(u"-user"), Argument::plain(s.uzivjmeno),
             Argument::plain(u"-password"), Argument::plain(s.heslo), Argument::plain(u"-REP"),
             Argument::path(s.ZdrojCestaSoubor), Argument::path(target)}};
}

platform::Command gbakServiceCommand(const app::RestoreState& s,
                                     const std::u16string& serviceManager,
                                     const std::u16string& serverPath) {
    return {gbakProgram(s),
            {Argument::plain(u"-r"), Argument::plain(u"-user"), Argument::plain(s.uzivjmeno),
             Argument::plain(u"-password"), Argument::plain(s.heslo), Argument::plain(u"-REP"),
             Argument::plain(u"-se"), Argument::plain(serviceManager), Argument::plain(u"stdin"),
             Argument::path(serverPath)}};
}

platform::Command gfixCommand(const app::RestoreState& s, const std::u16string& database) {
    return {
        gfixProgram(s),
        {Argument::plain(u"-online"), Argument::plain(u"-user"), Argument::plain(s.gfixjmeno),
         Argument::plain(u"-password"), Argument::plain(s.gfixheslo), Argument::path(database)}};
}

}  // namespace restore
