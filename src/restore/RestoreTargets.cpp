#include "restore/RestoreTargets.h"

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

bool namesAServer(std::u16string_view root) {
    static constexpr std::u16string_view kProtocols[] = {u"inet://", u"inet4://", u"inet6://",
                                                        u"wnet://", u"xnet://"};
    for (const std::u16string_view protocol : kProtocols) {
        if (root.size() > protocol.size() &&
            platform::equalsIgnoringAsciiCase(root.substr(0, protocol.size()), protocol)) {
            return true;
        }
    }
#ifdef _WIN32
    if (root.size() > 2 && root[0] == u'\\' && root[1] == u'\\') return true;
#endif
    // host:path, host/port:path, [IPv6]:path.
    size_t colon = root.find(u':');
    if (!root.empty() && root.front() == u'[') {
        const size_t close = root.find(u']');
        if (close == std::u16string_view::npos) return false;
        colon = root.find(u':', close);
        return colon == close + 1;
    }
    if (colon == std::u16string_view::npos || colon < 2) return false;
    const std::u16string_view host = root.substr(0, colon);
    return host.front() != u'/' && host.front() != u'\\' && host.find(u'\\') == host.npos;
}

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

platform::Command gfixCommand(const app::RestoreState& s, const std::u16string& database) {
    return {
        gfixProgram(s),
        {Argument::plain(u"-online"), Argument::plain(u"-user"), Argument::plain(s.gfixjmeno),
         Argument::plain(u"-password"), Argument::plain(s.gfixheslo), Argument::path(database)}};
}

}  // namespace restore
