/*
 * Names, finds and orders the kept copies that stand beside a database, recognising them by file
 * name. partsOf() turns the database's path into the folder, stem and extension that both
 * directions share: datedKeptName() builds a name from them and keptOf() reads one back, so the
 * two must change together. keptDatabases() runs the folder's entries through keptOf() and sorts
 * what remains, while moveToDatedName() looks for a dated name that is still free.
 */
#include "restore/steps/KeptDatabases.h"

#include <algorithm>
#include <cstdio>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "restore/records/Journal.h"

namespace restore {
namespace {

// "zal" + the database's name before its extension, and the extension (".gdb").
struct KeptParts {
    std::u16string folder;  // with its separator
    std::u16string stem;    // "zaltalux"
    std::u16string extension;
};

KeptParts partsOf(const std::u16string& database) {
    KeptParts parts;
    parts.folder = std::u16string(platform::folderPart(database));
    const std::u16string name(platform::lastName(database));
    const size_t dot = name.find_last_of(u'.');
    const size_t stemEnd = dot == std::u16string::npos ? name.size() : dot;
    parts.stem = u"zal" + name.substr(0, stemEnd);
    parts.extension = name.substr(stemEnd);
    return parts;
}

bool startsWithName(std::u16string_view name, std::u16string_view start) {
    return name.size() >= start.size() && platform::sameFileName(name.substr(0, start.size()), start);
}

bool digits(std::u16string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Expects digits only and has no overflow check; keptOf() tests characters and length before it
// calls this.
std::int64_t numberOf(std::u16string_view text) {
    std::int64_t value = 0;
    for (const char16_t c : text) value = value * 10 + (c - u'0');
    return value;
}

// The kept database a name is (the safety copy, or a dated one), or nullopt.
std::optional<KeptDatabase> keptOf(const KeptParts& parts, const std::u16string& name) {
    // The length test must come before the extension is compared and the middle cut out: in a
    // shorter name stem and extension would overlap, and the unsigned subtraction would wrap.
    if (!startsWithName(name, parts.stem) || name.size() < parts.stem.size() + parts.extension.size() ||
        !platform::sameFileName(std::u16string_view(name).substr(name.size() - parts.extension.size()),
                                parts.extension)) {
        return std::nullopt;
    }
    const std::u16string_view middle = std::u16string_view(name).substr(
        parts.stem.size(), name.size() - parts.stem.size() - parts.extension.size());
    KeptDatabase kept;
    if (middle.empty()) {
        kept.safetyCopy = true;
        return kept;
    }
    // "-20270102-031500" and perhaps "-2".
    if (middle.size() < 16 || middle[0] != u'-' || middle[9] != u'-' ||
        !digits(middle.substr(1, 8)) || !digits(middle.substr(10, 6))) {
        return std::nullopt;
    }
    // At most five characters, a dash and four digits. That just fits the highest number
    // moveToDatedName() writes, -1000 for attempt 999.
    const std::u16string_view rest = middle.substr(16);
    if (!rest.empty() && (rest[0] != u'-' || !digits(rest.substr(1)) || rest.size() > 5)) {
        return std::nullopt;
    }
    // Date and time become one sortable number, not a count of seconds: -20270102-031500 gives
    // 20270102031500.
    kept.moment = numberOf(middle.substr(1, 8)) * 1000000 + numberOf(middle.substr(10, 6));
    // The suffix is one above the attempt, so -2 gives 1 and no suffix gives 0.
    kept.attempt = rest.empty() ? 0 : static_cast<int>(numberOf(rest.substr(1))) - 1;
    return kept;
}

std::u16string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return platform::fromUtf8Lossy(text);
}

}  // namespace

std::vector<KeptDatabase> keptDatabases(const std::u16string& database) {
    const KeptParts parts = partsOf(database);
    std::vector<KeptDatabase> kept;
    std::vector<std::u16string> names;
    try {
        names = platform::listEntries(parts.folder, parts.extension.empty() ? u"" : parts.extension);
    } catch (const platform::OsError&) {
        // A folder that cannot be listed counts as holding no kept database.
        return kept;
    }
    for (const std::u16string& name : names) {
        auto one = keptOf(parts, name);
        if (!one) continue;
        one->path = parts.folder + name;
        if (platform::entryKind(one->path) != platform::EntryKind::File) continue;
        one->bytes = platform::fileSize(one->path).value_or(0);
        one->modified = platform::modifiedTime(one->path);
        kept.push_back(std::move(*one));
    }
    // The safety copy comes first, then the dated ones from newest to oldest; within one second
    // the higher attempt counts as newer.
    std::sort(kept.begin(), kept.end(), [](const KeptDatabase& a, const KeptDatabase& b) {
        if (a.safetyCopy != b.safetyCopy) return a.safetyCopy;
        if (a.moment != b.moment) return a.moment > b.moment;
        return a.attempt > b.attempt;
    });
    return kept;
}

bool isKeptName(const std::u16string& database, const std::u16string& path) {
    const KeptParts parts = partsOf(database);
    return platform::sameFileName(platform::folderPart(path), parts.folder) &&
           keptOf(parts, std::u16string(platform::lastName(path))).has_value();
}

std::uint64_t keptBytes(const std::vector<KeptDatabase>& kept) {
    std::uint64_t bytes = 0;
    for (const KeptDatabase& one : kept) bytes += one.bytes;
    return bytes;
}

std::u16string datedKeptName(const std::u16string& database, std::int64_t moment, int attempt) {
    const KeptParts parts = partsOf(database);
    const platform::LocalTime at = platform::localTime(moment).value_or(platform::LocalTime{});
    std::u16string name = parts.folder + parts.stem + u"-" +
                          platform::fromUtf8Lossy(std::to_string(at.year)) + twoDigits(at.month) +
                          twoDigits(at.day) + u"-" + twoDigits(at.hour) + twoDigits(at.minute) +
                          twoDigits(at.second);
    if (attempt > 0) {
        name.push_back(u'-');
        name += platform::fromUtf8Lossy(std::to_string(attempt + 1));
    }
    return name + parts.extension;
}

int moveToDatedName(const std::u16string& file, const std::u16string& database,
                    std::u16string& movedTo) {
    // Dated by the file's own last write; the present moment stands in where that cannot be read.
    const std::int64_t moment = platform::modifiedTime(file).value_or(secondsNow());
    int error = 0;
    // The same second may have a name already (two databases written in one second): the next
    // attempt adds a number.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        movedTo = datedKeptName(database, moment, attempt);
        error = platform::moveToNewName(file, movedTo);
        // Another number helps only if the name tried is taken. With nothing there the move failed
        // for another reason, so its error is returned at once, and movedTo still holds the name
        // tried.
        if (error == 0 || platform::entryKind(movedTo) == platform::EntryKind::Missing) break;
    }
    return error;
}

}  // namespace restore
