#pragma once

// The state of one backup's restore as the dialog leaves it: Firma.gbk into talux.gdb, the
// machine's data root and the server's differing, so that a plan shows which of them it used.

#include <string>

#include "app/RestoreState.h"
#include "platform/Paths.h"

namespace core_tests {

inline const std::u16string S(1, platform::kSeparator);

inline app::RestoreState firmaState() {
    app::RestoreState s;
    s.GlFyzCestaExe = S + u"opt" + S + u"obnova" + S;
    s.GlFyzCestaData = S + u"mnt" + S + u"fb" + S;
    s.GlLogCestaData = u"server:" + S + u"srv" + S + u"fb" + S;
    s.Soubor = u"Firma";
    s.cilsoub = u"talux.gdb";
    s.uzivjmeno = u"SYSDBA";
    s.heslo = u"masterkey";
    s.ZdrojCestaSoubor = S + u"zal" + S + u"Firma.gbk";
    s.gfixjmeno = u"GFIXU";
    s.gfixheslo = u"gfixp";
    return s;
}

}  // namespace core_tests
