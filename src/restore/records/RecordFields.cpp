/*
 * Turns a file stamp or a restore's phase times into named fields of a RecordEntry, and rebuilds
 * them from one. Writer and reader use the same names, so a name changed on one side must change
 * on the other. Reading is all or nothing: one field missing or malformed gives nullopt.
 */
#include "restore/records/RecordFields.h"

#include <string>

namespace restore {
namespace {

std::string named(std::string_view prefix, std::string_view field) {
    return std::string(prefix) + std::string(field);
}

}  // namespace

void setStamp(RecordEntry& entry, std::string_view prefix, const platform::FileStamp& stamp) {
    // The entry's integer setter takes int64, so a volume of 2^64 - 1 is stored as -1 and stampOf
    // casts it back.
    entry.set(named(prefix, "vol"), static_cast<std::int64_t>(stamp.identity.volume))
        .set(named(prefix, "id"), static_cast<std::int64_t>(stamp.identity.file))
        .set(named(prefix, "size"), static_cast<std::int64_t>(stamp.size))
        .set(named(prefix, "mtime"), stamp.modified)
        .set(named(prefix, "ctime"), stamp.changed);
}

std::optional<platform::FileStamp> stampOf(const RecordEntry& entry, std::string_view prefix) {
    // Stored as signed numbers: an identity above 2^63 comes back as it went in.
    const auto volume = entry.number(named(prefix, "vol"));
    const auto file = entry.number(named(prefix, "id"));
    const auto size = entry.count(named(prefix, "size"));
    const auto modified = entry.number(named(prefix, "mtime"));
    const auto changed = entry.number(named(prefix, "ctime"));
    if (!volume || !file || !size || !modified || !changed) return std::nullopt;
    return platform::FileStamp{{static_cast<std::uint64_t>(*volume), static_cast<std::uint64_t>(*file)},
                               *size, *modified, *changed};
}

void setTimes(RecordEntry& entry, const PhaseTimes& times) {
    // Not "backup_size", which setStamp writes under the prefix "backup_": set() replaces a field
    // of the same name, so in one entry the two would overwrite each other.
    entry.set("times_backup_size", static_cast<std::int64_t>(times.backupSize))
        .set("data_ms", times.dataMs)
        .set("index_ms", times.indexMs)
        .set("finish_ms", times.finishMs);
}

std::optional<PhaseTimes> timesOf(const RecordEntry& entry) {
    const auto size = entry.count("times_backup_size");
    const auto data = entry.number("data_ms");
    const auto index = entry.number("index_ms");
    const auto finish = entry.number("finish_ms");
    // The data time must be above 0, the others may be 0: 5000/0/0 passes, 0/300/20 does not.
    if (!size || !data || !index || !finish || *data <= 0 || *index < 0 || *finish < 0) {
        return std::nullopt;
    }
    return PhaseTimes{*size, *data, *index, *finish};
}

}  // namespace restore
