#include "restore/verdict/GbakOutput.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/Text.h"
#include "restore/verdict/GbakLines.h"

namespace restore {
namespace {

std::u16string number(int value) { return platform::fromUtf8Lossy(std::to_string(value)); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

// A line of gbak without its "gbak:" and the blanks around.
std::string_view said(std::string_view line) {
    line = trimmed(line);
    if (line.substr(0, 5) == "gbak:") line.remove_prefix(5);
    return trimmed(line);
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// What comes after the index phase, in the order gbak says it.
constexpr std::array<std::string_view, 5> kAfterIndexes = {
    "fixing views", "updating ownership", "adding missing privileges", "adjusting",
    "finishing, closing"};

}  // namespace

void GbakOutput::finishTable() {
    if (!tables_.empty() && tables_.back().name == table_) tables_.back().finished = true;
}

void GbakOutput::line(std::string_view text, std::int64_t atMs) {
    const std::string_view words = said(text);
    const GbakLine kind = classifyGbakLine(text);
    const auto keep = [](std::vector<Said>& kept, std::size_t& count, std::string_view line) {
        ++count;
        for (Said& known : kept) {
            if (known.line == line) {
                ++known.times;
                return;
            }
        }
        if (kept.size() < kLinesKept) kept.push_back({std::string(line), 1});
    };
    if (kind == GbakLine::Damage) {
        keep(damage_, damageCount_, trimmed(text));
        // Said while it read a table's data: that table's records are in doubt.
        if (phase_ == RestorePhase::Data && !tables_.empty() && tables_.back().name == table_) {
            tables_.back().damaged = true;
        }
        return;
    }
    if (kind == GbakLine::Unknown) {
        keep(unknown_, unknownCount_, trimmed(text));
        return;
    }
    const auto reach = [this](RestorePhase phase) { phase_ = std::max(phase_, phase); };
    const bool counter = !words.empty() &&
                         std::isdigit(static_cast<unsigned char>(words.front())) &&
                         words.find(" records restored") != std::string_view::npos;
    // Whatever it reports after a table's records but its counter, it has read them all: the
    // next table's index or data, the privileges, the indexes' phase.
    if ((kind == GbakLine::Progress || kind == GbakLine::Closing) && !counter) finishTable();
    constexpr std::string_view kData = "restoring data for table ";
    constexpr std::string_view kTable = "restoring table ";
    constexpr std::string_view kIndex = "restoring index ";
    constexpr std::string_view kActivating = "activating and creating deferred index";
    constexpr std::string_view kFailedIndex = "cannot commit index ";
    if (startsWith(words, kData)) {
        if (!dataBegan_) dataBegan_ = atMs;
        reach(RestorePhase::Data);
        table_ = std::string(trimmed(words.substr(kData.size())));
        const auto known = std::find_if(tables_.begin(), tables_.end(),
                                        [this](const TableWords& t) { return t.name == table_; });
        if (known == tables_.end()) tables_.push_back({table_, 0, false, false});
        for (std::string& index : pendingIndexes_) indexes_.push_back({std::move(index), table_});
        pendingIndexes_.clear();
    } else if (startsWith(words, kTable)) {
        tablesMade_.emplace_back(trimmed(words.substr(kTable.size())));
    } else if (startsWith(words, kIndex) && phase_ <= RestorePhase::Data) {
        pendingIndexes_.emplace_back(trimmed(words.substr(kIndex.size())));
    } else if (counter && !table_.empty()) {
        // "   10000 records restored": so far in the table gbak restores now.
        std::uint64_t count = 0;
        for (const char c : words) {
            if (c < '0' || c > '9') break;
            count = count * 10 + static_cast<std::uint64_t>(c - '0');
        }
        const auto known = std::find_if(tables_.begin(), tables_.end(),
                                        [this](const TableWords& t) { return t.name == table_; });
        // Its counter starts again after damage it went past: the last word counts.
        if (known != tables_.end()) known->said = count;
    } else if (startsWith(words, kActivating)) {
        if (!indexesBegan_) indexesBegan_ = atMs;
        reach(RestorePhase::Indexes);
        ++indexesBegun_;
        lastIndexBegan_ = atMs;
    } else if (startsWith(words, "creating indexes")) {
        if (!indexesBegan_) indexesBegan_ = atMs;
        reach(RestorePhase::Indexes);
    } else if (startsWith(words, kFailedIndex)) {
        failedIndexes_.emplace_back(trimmed(words.substr(kFailedIndex.size())));
    } else if (phase_ >= RestorePhase::Data &&
               std::any_of(kAfterIndexes.begin(), kAfterIndexes.end(),
                           [words](std::string_view start) { return startsWith(words, start); })) {
        if (!finishingBegan_) finishingBegan_ = atMs;
        reach(RestorePhase::Finishing);
    }
}

std::uint64_t GbakOutput::records(std::string_view table) const {
    const auto known = std::find_if(tables_.begin(), tables_.end(),
                                    [table](const TableWords& t) { return t.name == table; });
    return known == tables_.end() ? 0 : known->said;
}

void GbakEnding::line(std::string_view text) {
    const std::string_view words = said(text);
    constexpr std::string_view kGivingUp[] = {"Exiting before completion", "Backup incomplete",
                                              "Done with volume", "I/O error",
                                              "unexpected end of file"};
    for (const std::string_view sign : kGivingUp) {
        if (words.find(sign) != std::string_view::npos) gaveUp_ = true;
    }
    const GbakLine kind = classifyGbakLine(text);
    // Firebird 4 and 5 say "ERROR:Database is not online…": the word of an offline end, no
    // error of its own.
    if (kind == GbakLine::Offline) {
        offline_ = true;
    } else if (words.find("ERROR") != std::string_view::npos) {
        error_ = true;
    }
    if (kind == GbakLine::Closing) closed_ = true;
}

GbakEnd GbakEnding::end() const {
    if (gaveUp_) return GbakEnd::Failed;
    // Its errors are then the indexes', which it names before it says so.
    if (offline_ && closed_) return GbakEnd::FinishedOffline;
    if (error_) return GbakEnd::Failed;
    return closed_ ? GbakEnd::Finished : GbakEnd::Unsaid;
}

std::uint64_t GbakOutput::allRecords() const {
    std::uint64_t all = 0;
    for (const TableWords& table : tables_) all += table.said;
    return all;
}

bool isProgressLine(std::u16string_view line) {
    const GbakLine kind = classifyGbakLine(platform::toUtf8Lossy(line));
    return kind == GbakLine::Progress || kind == GbakLine::Closing;
}

std::vector<std::u16string> gbakWords(const std::u16string& output, std::size_t count) {
    std::vector<std::u16string> own;
    std::vector<std::u16string> any;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) end = output.size();
        const std::u16string line = platform::trimmed(output.substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        any.push_back(line);
        // Its reports of progress (-v) are not what went wrong.
        if (isProgressLine(line)) continue;
        const bool says = line.rfind(u"gbak:", 0) == 0 || line.find(u"ERROR") != line.npos;
        if (says && line.find(u"Exiting before completion") == line.npos) {
            own.push_back(line);
        }
    }
    std::vector<std::u16string>& chosen = own.empty() ? any : own;
    if (chosen.size() > count) chosen.erase(chosen.begin(), chosen.end() - static_cast<long>(count));
    return chosen;
}

namespace {

std::optional<long> numberAfter(const std::u16string& output, size_t from, std::u16string_view mark) {
    const size_t at = output.find(mark, from);
    if (at == std::u16string::npos || at > from + 80) return std::nullopt;
    size_t digit = at + mark.size();
    while (digit < output.size() && output[digit] == u' ') ++digit;
    long value = 0;
    const size_t start = digit;
    while (digit < output.size() && digit - start < 6 && output[digit] >= u'0' && output[digit] <= u'9') {
        value = value * 10 + (output[digit] - u'0');
        ++digit;
    }
    if (digit == start) return std::nullopt;
    return value;
}

// The format gbak found, in "Expected backup version 1..10.  Found 11".
std::optional<long> foundVersion(const std::u16string& output, size_t at) {
    return numberAfter(output, at, u"Found");
}

// Whether it is above every format this gbak expects ("1..10"); a sentence without the range
// ("Unsupported backup version") is taken as newer only for a format above 10.
bool foundIsNewer(const std::u16string& output, size_t at, long found) {
    const auto highest = numberAfter(output, at, u"..");
    return found > highest.value_or(10);
}

}  // namespace

GbakFailure gbakFailureOf(const std::u16string& output) {
    // Firebird's own words (its messages, and the system's it passes on), in the order that
    // tells the cause first: a full disk is also a failed write, a cut backup also an I/O error.
    struct Sign {
        std::u16string_view words;
        GbakFailure failure;
    };
    static constexpr Sign kSigns[] = {
        {u"FIX_FSS", GbakFailure::OldText},
        {u"Malformed string", GbakFailure::OldText},
        {u"Expected backup version", GbakFailure::FormatTooNew},
        {u"Unsupported backup version", GbakFailure::FormatTooNew},
        {u"user name and password are not defined", GbakFailure::LoginRefused},
        {u"Install incomplete", GbakFailure::LoginRefused},
        {u"Unable to complete network request", GbakFailure::ServerUnreachable},
        {u"Failed to establish a connection", GbakFailure::ServerUnreachable},
        {u"Connection refused", GbakFailure::ServerUnreachable},
        {u"connection refused", GbakFailure::ServerUnreachable},
        {u"Connection reset", GbakFailure::ServerUnreachable},
        {u"connection reset", GbakFailure::ServerUnreachable},
        {u"Name or service not known", GbakFailure::ServerUnreachable},
        {u"No such host", GbakFailure::ServerUnreachable},
        {u"host not found", GbakFailure::ServerUnreachable},
        {u"No route to host", GbakFailure::ServerUnreachable},
        // The system's words Firebird passes on, in English and in Czech (Windows words them in
        // its own language): the cause, where they name it.
        {u"No space left on device", GbakFailure::DiskFull},
        {u"not enough space on the disk", GbakFailure::DiskFull},
        {u"disk is full", GbakFailure::DiskFull},
        {u"není dostatek místa", GbakFailure::DiskFull},
        {u"Disk je plný", GbakFailure::DiskFull},
        {u"expected backup description record", GbakFailure::NotABackup},
        {u"not a valid backup", GbakFailure::NotABackup},
        {u"Backup incomplete", GbakFailure::BackupCut},
        {u"unexpected end of file", GbakFailure::BackupCut},
        {u"Unexpected I/O error while reading from backup file", GbakFailure::BackupCut},
        {u"Done with volume", GbakFailure::BackupCut},
        {u"Permission denied", GbakFailure::TargetNotWritable},
        {u"Access is denied", GbakFailure::TargetNotWritable},
        {u"Read-only file system", GbakFailure::TargetNotWritable},
        {u"write-protected", GbakFailure::TargetNotWritable},
        {u"Přístup byl odepřen", GbakFailure::TargetNotWritable},
        {u"chráněno proti zápisu", GbakFailure::TargetNotWritable},
        {u"No such file or directory", GbakFailure::TargetMissing},
        {u"cannot find the path", GbakFailure::TargetMissing},
        {u"network path was not found", GbakFailure::TargetMissing},
        {u"nemůže nalézt", GbakFailure::TargetMissing},
        {u"Síťová cesta nebyla nalezena", GbakFailure::TargetMissing},
        // Firebird's own lines, whatever the system's words after them: which operation failed.
        {u"Error while trying to create file", GbakFailure::CreateFailed},
        {u"Error while trying to write to file", GbakFailure::WriteFailed},
        {u"during \"write\" operation", GbakFailure::WriteFailed},
    };
    // "Character set NESMYSL not found", "CHARACTER SET NESMYSL is not defined": the code page
    // the old text was to be converted from.
    for (const std::u16string_view start : {u"Character set ", u"CHARACTER SET "}) {
        const size_t at = output.find(start);
        if (at == std::u16string::npos) continue;
        const size_t end = std::min(output.find(u'\n', at), output.size());
        const std::u16string_view line = std::u16string_view(output).substr(at, end - at);
        if (line.find(u" not found") != line.npos || line.find(u" is not defined") != line.npos) {
            return GbakFailure::UnknownCodePage;
        }
    }
    for (const Sign& sign : kSigns) {
        const size_t at = output.find(sign.words);
        if (at == std::u16string::npos) continue;
        // "Expected backup version 1..10.  Found 0": a format byte no gbak writes is a damaged
        // file, not a newer Firebird's.
        if (sign.failure == GbakFailure::FormatTooNew) {
            if (const auto found = foundVersion(output, at); found && !foundIsNewer(output, at, *found)) {
                return GbakFailure::NotABackup;
            }
        }
        return sign.failure;
    }
    return GbakFailure::Unknown;
}

OldTextFix oldTextNamed(const std::u16string& output) {
    // "Invalid metadata detected. Use -FIX_FSS_METADATA option.", "… Use -FIX_FSS_DATA option."
    return {output.find(u"-FIX_FSS_METADATA") != std::u16string::npos,
            output.find(u"-FIX_FSS_DATA") != std::u16string::npos};
}

bool isCodePageName(std::u16string_view name) {
    if (name.empty() || name.size() > 31) return false;
    for (const char16_t c : name) {
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             (c >= u'0' && c <= u'9') || c == u'_';
        if (!allowed) return false;
    }
    return true;
}

bool serviceUnreachable(const std::u16string& output) {
    // What gbak says when it cannot attach to the service manager: a server that refuses
    // services, or a name the server does not know.
    static constexpr std::u16string_view kSigns[] = {u"attach to services manager", u"service_mgr",
                                                     u"unavailable database",
                                                     u"feature is not supported"};
    for (const std::u16string_view sign : kSigns) {
        if (output.find(sign) != std::u16string::npos) return true;
    }
    return false;
}

std::optional<GbakVersion> parseGbakVersion(std::u16string_view output) {
    // "…version LI-V3.0.11.33637 Firebird 3.0": the platform's two letters, "-V", then the
    // release.
    const size_t version = output.find(u"version ");
    if (version == std::u16string_view::npos) return std::nullopt;
    const size_t v = output.find(u"-V", version);
    if (v == std::u16string_view::npos || v > version + 16) return std::nullopt;
    size_t at = v + 2;
    int numbers[2] = {-1, -1};
    for (int& n : numbers) {
        int value = 0;
        const size_t start = at;
        while (at < output.size() && at - start < 3 && output[at] >= u'0' && output[at] <= u'9') {
            value = value * 10 + (output[at] - u'0');
            ++at;
        }
        if (at == start) return std::nullopt;
        n = value;
        if (at < output.size() && output[at] == u'.') ++at;
    }
    return GbakVersion{numbers[0], numbers[1]};
}

std::u16string versionText(GbakVersion version) {
    return number(version.major) + u"." + number(version.minor);
}

}  // namespace restore
