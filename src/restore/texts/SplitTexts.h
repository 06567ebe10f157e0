#pragma once

#include <string>

namespace restore {

// Why a restore's indexes are not built by several processes at once after gbak has restored
// the data, but by gbak itself as it restores: the plain route, said in ob.log's first line.
enum class PlainRouteWhy {
    ThroughServer,     // the server restores: it builds its indexes itself
    WithOthersAtOnce,  // other backups of the folder are restored at the same time
    VersionUnknown,    // gbak did not say which Firebird it is
    OtherVersion,      // not Firebird 3 or 4 (Firebird 5 builds its indexes in parallel itself)
    NoEngineRoot,      // no root of the engine beside gbak (firebird.conf, intl, plugins)
    NoIsql,            // no isql beside gbak, which builds them
    RootNotMade,       // the private root of the engine could not be made
    EngineRefused,     // the engine did not take the database in Classic mode (gfix failed)
    CatalogUnread,     // the backup's indexes could not be read (its metadata alone restored)
    BuildFailedOddly,  // an index build failed in a way a plain restore would not
};

// "obnova: …" in one line, with the detail (a version, a system's reason, the tool's words)
// where there is one.
std::u16string plainRouteNote(PlainRouteWhy why, const std::u16string& detail = {});
// What a split route's log begins with: that gbak restores the data with the indexes inactive,
// and how many processes build them at most.
std::u16string splitRouteNote(unsigned builders);
// Of an index that could not be built: "obnova: index X nelze aktivovat:" (the tool's words
// follow), and of a foreign key whose partner could not be built.
std::u16string indexNotBuiltNote(const std::u16string& index);
std::u16string partnerNotBuiltNote(const std::u16string& index, const std::u16string& partner);
// How long the builds took, at the end of the log.
std::u16string buildsTookNote(unsigned built, unsigned builders, long long ms);

}  // namespace restore
