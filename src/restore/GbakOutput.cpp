/*
 * Turns the text gbak writes into facts the program can use, along two paths. GbakOutput::line
 * takes one line at a time with the caller's clock reading and builds up the phase, the row counts
 * by table, the indexes with their tables and the start times; a line it does not recognise
 * changes nothing. The free functions keep no state: gbakWords uses isProgressLine to drop
 * progress reports and pick the lines worth quoting, while gbakFailureOf and serviceUnreachable
 * search an output for known phrases. All of it rests on fixed English wording, so an output
 * worded otherwise gives no progress and GbakFailure::Unknown.
 */
#include "restore/GbakOutput.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/Text.h"

namespace restore {
namespace {

std::string_view trimmed(std::string_view text) {
    // The cast matters: std::isspace is undefined for a negative value, which a byte of UTF-8 text
    // can be where char is signed.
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
    // Trimmed a second time because blanks may follow the prefix: "gbak:   10000 records restored"
    // becomes "10000 records restored", whose first character callers test for a digit. The result
    // is a view into the caller's text and must not outlive it.
    return trimmed(line);
}

bool startsWith(std::string_view text, std::string_view start) {
    // substr stops at the end of a shorter text, so that compares unequal instead of throwing.
    return text.substr(0, start.size()) == start;
}

// The start of every report of progress gbak -v writes while it restores.
constexpr std::array<std::string_view, 19> kProgress = {
    "opened file",        "transportable backup", "backup file is",        "backup version is",
    "created database",   "restoring",            "creating indexes",      "committing metadata",
    "activating and creating deferred index",     "fixing views",          "updating ownership",
    "adding missing privileges",                  "adjusting",             "finishing, closing",
    "commit",             "setting",              "database format",       "writing",
    "started transaction"};

// What comes after the index phase, in the order gbak says it.
constexpr std::array<std::string_view, 5> kAfterIndexes = {
    "fixing views", "updating ownership", "adding missing privileges", "adjusting",
    "finishing, closing"};

}  // namespace

// The order of lines matters: a row count has no table name in it and is booked to the table of
// the last data line, and a count before any data line is ignored.
void GbakOutput::line(std::string_view text, std::int64_t atMs) {
    const std::string_view words = said(text);
    // The phase only moves forward, so a late line of an earlier phase cannot set it back. This
    // relies on RestorePhase listing its values in the order of the restore.
    const auto reach = [this](RestorePhase phase) { phase_ = std::max(phase_, phase); };
    constexpr std::string_view kData = "restoring data for table ";
    constexpr std::string_view kIndex = "restoring index ";
    constexpr std::string_view kActivating = "activating and creating deferred index";
    if (startsWith(words, kData)) {
        // Only the first table sets the start of the phase; later ones leave it alone.
        if (!dataBegan_) dataBegan_ = atMs;
        reach(RestorePhase::Data);
        table_ = std::string(trimmed(words.substr(kData.size())));
        // Index lines carry no table name, so they wait in pendingIndexes_ until the next data
        // line and are then booked to the table it names. table_ must therefore be set before this
        // loop.
        for (std::string& index : pendingIndexes_) indexes_.push_back({std::move(index), table_});
        pendingIndexes_.clear();
    } else if (startsWith(words, kIndex) && phase_ <= RestorePhase::Data) {
        pendingIndexes_.emplace_back(trimmed(words.substr(kIndex.size())));
    } else if (!words.empty() && std::isdigit(static_cast<unsigned char>(words.front())) &&
               words.find(" records restored") != std::string_view::npos && !table_.empty()) {
        // "   10000 records restored": so far in the table gbak restores now.
        std::uint64_t count = 0;
        // Stops at the first character that is no digit: "10000 records restored" gives 10000.
        for (const char c : words) {
            if (c < '0' || c > '9') break;
            count = count * 10 + static_cast<std::uint64_t>(c - '0');
        }
        const auto known = std::find_if(tables_.begin(), tables_.end(),
                                        [this](const auto& t) { return t.first == table_; });
        if (known == tables_.end()) {
            tables_.emplace_back(table_, count);
        } else {
            // gbak reports a running total, so the counts are not added up: 10000 followed by
            // 20000 leaves 20000, and a smaller number never lowers it.
            known->second = std::max(known->second, count);
        }
    } else if (startsWith(words, kActivating)) {
        if (!indexesBegan_) indexesBegan_ = atMs;
        reach(RestorePhase::Indexes);
        // Counts indexes begun, not finished; "creating indexes" below opens the same phase
        // without counting one.
        ++indexesBegun_;
        lastIndexBegan_ = atMs;
    } else if (startsWith(words, "creating indexes")) {
        if (!indexesBegan_) indexesBegan_ = atMs;
        reach(RestorePhase::Indexes);
    } else if (phase_ >= RestorePhase::Data &&
               std::any_of(kAfterIndexes.begin(), kAfterIndexes.end(),
                           [words](std::string_view start) { return startsWith(words, start); })) {
        // Reached only once table data has begun, so the same words earlier in the output cannot
        // jump to the last phase.
        if (!finishingBegan_) finishingBegan_ = atMs;
        reach(RestorePhase::Finishing);
    }
}

// Gives 0 for a table without a reported count, which may also be one whose data gbak is still
// restoring.
std::uint64_t GbakOutput::records(std::string_view table) const {
    const auto known = std::find_if(tables_.begin(), tables_.end(),
                                    [table](const auto& t) { return t.first == table; });
    return known == tables_.end() ? 0 : known->second;
}

bool isProgressLine(std::u16string_view line) {
    // Needs a name of its own, since `words` is a view into it.
    const std::string text = platform::toUtf8Lossy(line);
    const std::string_view words = said(text);
    if (words.empty()) return false;
    // "   10000 records restored"
    if (std::isdigit(static_cast<unsigned char>(words.front()))) {
        // A line starting with a digit is decided here alone; no entry of kProgress starts with
        // one.
        return words.find(" records restored") != std::string_view::npos;
    }
    return std::any_of(kProgress.begin(), kProgress.end(),
                       [words](std::string_view start) { return startsWith(words, start); });
}

// Returns at most `count` lines, the last ones, in their original order. Lines marked as gbak's
// own or as an error are preferred; without such a line every non-empty one is a candidate,
// progress reports included, so an output with any text still yields something to show.
std::vector<std::u16string> gbakWords(const std::u16string& output, std::size_t count) {
    std::vector<std::u16string> own;
    std::vector<std::u16string> any;
    size_t start = 0;
    while (start < output.size()) {
        // Splitting at either character makes an empty piece between the \r and \n of a Windows
        // line end, which is skipped below.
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
    // With 5 lines and a count of 3, the first 2 go. The size check keeps the subtraction from
    // reaching before the start.
    if (chosen.size() > count) chosen.erase(chosen.begin(), chosen.end() - static_cast<long>(count));
    return chosen;
}

GbakFailure gbakFailureOf(const std::u16string& output) {
    // Firebird's own words (its messages, and the system's it passes on), in the order that
    // tells the cause first: a full disk is also a failed write, a cut backup also an I/O error.
    struct Sign {
        std::u16string_view words;
        GbakFailure failure;
    };
    static constexpr Sign kSigns[] = {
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
        {u"No space left on device", GbakFailure::DiskFull},
        {u"not enough space on the disk", GbakFailure::DiskFull},
        {u"disk is full", GbakFailure::DiskFull},
        {u"expected backup description record", GbakFailure::NotABackup},
        {u"not a valid backup", GbakFailure::NotABackup},
        {u"Backup incomplete", GbakFailure::BackupCut},
        {u"unexpected end of file", GbakFailure::BackupCut},
        {u"Unexpected I/O error while reading from backup file", GbakFailure::BackupCut},
        {u"Done with volume", GbakFailure::BackupCut},
        {u"Permission denied", GbakFailure::TargetNotWritable},
        {u"Access is denied", GbakFailure::TargetNotWritable},
        {u"Read-only file system", GbakFailure::TargetNotWritable},
        {u"Error while trying to create file", GbakFailure::TargetNotWritable},
    };
    // The order of the table decides, not the place in the output: with both "Error while trying
    // to create file" and "No space left on device" the answer is DiskFull. The search is
    // case-sensitive, hence entries that differ only in their first letter.
    for (const Sign& sign : kSigns) {
        if (output.find(sign.words) != std::u16string::npos) return sign.failure;
    }
    return GbakFailure::Unknown;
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

}  // namespace restore
