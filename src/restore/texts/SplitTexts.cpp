/*
 * Words the Czech log notes on how a restore's indexes get built: by gbak or the server itself, or
 * by Firebird processes once the data are in. Each function only joins fixed text with its
 * arguments and returns the result; nothing is written or remembered here, so the caller decides
 * when a note is logged. Most plain-route notes share one ending, and a detail, where there is
 * one, stands in brackets between the reason and that ending.
 */
#include "restore/texts/SplitTexts.h"

#include "platform/Text.h"

namespace restore {
namespace {

// Taken by value, so the text can be extended in place; an empty detail adds nothing, not even
// empty brackets.
std::u16string withDetail(std::u16string text, const std::u16string& detail) {
    if (!detail.empty()) text += u" (" + detail + u")";
    return text;
}

}  // namespace

std::u16string plainRouteNote(PlainRouteWhy why, const std::u16string& detail) {
    // Begins with a semicolon because it continues a reason, so the reasons before it carry no
    // full stop of their own.
    const std::u16string plain = u"; indexy vytvoří gbak sám, jeden po druhém.";
    switch (why) {
        case PlainRouteWhy::ThroughServer:
            // One operand must be a std::u16string: two string literals cannot be joined with +.
            return u"obnova: obnovuje server, indexy vytvoří sám" + std::u16string(u".");
        case PlainRouteWhy::WithOthersAtOnce:
            return u"obnova: souběžně se obnovují další zálohy složky" + plain;
        case PlainRouteWhy::VersionUnknown:
            return u"obnova: gbak neřekl, ze kterého Firebirdu je" + plain;
        case PlainRouteWhy::OtherVersion:
            return withDetail(u"obnova: souběžně vytváří indexy jen Firebird 3 a 4, gbak je jiný",
                              detail) +
                   plain;
        case PlainRouteWhy::NoEngineRoot:
            return u"obnova: u programu gbak není kořen Firebirdu (firebird.conf, intl, plugins)" +
                   plain;
        case PlainRouteWhy::NoIsql:
            return u"obnova: u programu gbak není isql, který indexy vytváří" + plain;
        case PlainRouteWhy::RootNotMade:
            return withDetail(u"obnova: vlastní nastavení Firebirdu nelze vytvořit", detail) + plain;
        case PlainRouteWhy::EngineRefused:
            return withDetail(u"obnova: Firebird nepracuje s vlastním nastavením (ServerMode = "
                              u"Classic)",
                              detail) +
                   plain;
        // This reason and the next speak of a restore that runs again, so they take their own
        // ending in place of the shared one.
        case PlainRouteWhy::CatalogUnread:
            return withDetail(u"obnova: indexy zálohy nelze přečíst", detail) +
                   u"; obnovuji znovu, indexy vytvoří gbak sám.";
        case PlainRouteWhy::BuildFailedOddly:
            return withDetail(u"obnova: souběžné vytváření indexů selhalo", detail) +
                   u"; obnovuji znovu, indexy vytvoří gbak sám.";
    }
    return u"obnova:" + plain;
}

std::u16string splitRouteNote(unsigned builders) {
    const std::u16string count = platform::fromUtf8Lossy(std::to_string(builders));
    // Czech changes the noun with the count: 1 gives "jeden proces", 3 gives "3 procesy", 5 gives
    // "5 procesů".
    const std::u16string processes = builders == 1   ? u"jeden proces Firebirdu"
                                     : builders <= 4 ? count + u" procesy Firebirdu souběžně"
                                                     : count + u" procesů Firebirdu souběžně";
    return u"obnova: gbak obnovuje data s neaktivními indexy; indexy pak vytvoří nejvýš " +
           processes + u" (ServerMode = Classic).";
}

std::u16string indexNotBuiltNote(const std::u16string& index) {
    return u"obnova: index " + index + u" nelze aktivovat:";
}

// Both arguments are plain strings, so swapping them still compiles but blames the wrong index:
// first the one left inactive, then the one it refers to.
std::u16string partnerNotBuiltNote(const std::u16string& index, const std::u16string& partner) {
    return u"obnova: index " + index + u" nelze aktivovat, protože nelze aktivovat index " +
           partner + u", na který odkazuje.";
}

std::u16string buildsTookNote(unsigned built, unsigned builders, long long ms) {
    // The count follows a colon, so the noun needs no form of its own for each number: 12, 4 and
    // 850 read "vytvořeno indexů: 12, souběžně nejvýš 4, za 850 ms."
    return u"obnova: vytvořeno indexů: " + platform::fromUtf8Lossy(std::to_string(built)) +
           u", souběžně nejvýš " + platform::fromUtf8Lossy(std::to_string(builders)) + u", za " +
           platform::fromUtf8Lossy(std::to_string(ms)) + u" ms.";
}

}  // namespace restore
