#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace restore {

// What gbak is doing, as its verbose lines tell: the metadata, reading the data of the backup
// into the tables, building the indexes (which on a large database takes as long again), and
// the last steps.
enum class RestorePhase { Starting, Data, Indexes, Finishing };

// What gbak's words say of one table's data: the records it said it restored (its counter, which
// starts again after damage it went past), whether a line of damage came while it read them,
// and whether it went on to what comes after (the next table, the indexes).
struct TableWords {
    std::string name;
    std::uint64_t said = 0;
    bool damaged = false;
    bool finished = false;
    bool operator==(const TableWords&) const = default;
};

// Everything obnova reads in gbak's words, in one place: the phases of a restore and when each
// began, the tables with their records, the indexes in the order gbak builds them (each with
// the table it belongs to, named before that table's data), and which one gbak builds now; and
// every line that is not a known one: the damage it reports, and words nobody here knows.
// Fed one whole line at a time, with the moment it came.
class GbakOutput {
public:
    struct Index {
        std::string name;
        std::string table;
    };

    void line(std::string_view text, std::int64_t atMs);

    RestorePhase phase() const { return phase_; }
    const std::vector<Index>& indexes() const { return indexes_; }
    // Indexes begun so far ("activating and creating deferred index"), and when the last began.
    int indexesBegun() const { return indexesBegun_; }
    std::optional<std::int64_t> lastIndexBegan() const { return lastIndexBegan_; }
    // The indexes gbak could not activate ("cannot commit index X").
    const std::vector<std::string>& failedIndexes() const { return failedIndexes_; }
    // An index built after gbak, not by it, that could not be activated: as gbak's "cannot
    // commit index X" tells one.
    void indexNotActivated(std::string name) { failedIndexes_.push_back(std::move(name)); }
    // The records gbak has said it restored into a table; the tables it restored data of, and
    // their records together.
    std::uint64_t records(std::string_view table) const;
    std::uint64_t tables() const { return tables_.size(); }
    std::uint64_t allRecords() const;
    // The tables whose data it restored, in its order; the tables it made ("restoring table X"),
    // with or without data.
    const std::vector<TableWords>& tableWords() const { return tables_; }
    const std::vector<std::string>& tablesMade() const { return tablesMade_; }
    // Whether it went past the data of every table (to the indexes or the end).
    bool dataEnded() const { return phase_ > RestorePhase::Data; }
    // Its lines that report damage, and the lines of words it is not known to write: the first
    // few different ones of each as they stood, each with how often it came, and how many lines
    // there were in all.
    struct Said {
        std::string line;
        std::size_t times = 0;
        bool operator==(const Said&) const = default;
    };
    const std::vector<Said>& damageLines() const { return damage_; }
    std::size_t damageCount() const { return damageCount_; }
    const std::vector<Said>& unknownLines() const { return unknown_; }
    std::size_t unknownCount() const { return unknownCount_; }
    // When each phase began, as far as it has.
    std::optional<std::int64_t> dataBegan() const { return dataBegan_; }
    std::optional<std::int64_t> indexesBegan() const { return indexesBegan_; }
    std::optional<std::int64_t> finishingBegan() const { return finishingBegan_; }

    // How many different lines of each kind are kept as they stood.
    static constexpr std::size_t kLinesKept = 8;

private:
    void finishTable();

    RestorePhase phase_ = RestorePhase::Starting;
    std::vector<Index> indexes_;
    // Indexes named since the last table's data: they belong to the next table.
    std::vector<std::string> pendingIndexes_;
    std::vector<TableWords> tables_;
    std::vector<std::string> tablesMade_;
    std::string table_;  // the table whose data gbak restores now
    std::vector<std::string> failedIndexes_;
    std::vector<Said> damage_;
    std::size_t damageCount_ = 0;
    std::vector<Said> unknown_;
    std::size_t unknownCount_ = 0;
    int indexesBegun_ = 0;
    std::optional<std::int64_t> lastIndexBegan_;
    std::optional<std::int64_t> dataBegan_;
    std::optional<std::int64_t> indexesBegan_;
    std::optional<std::int64_t> finishingBegan_;
};

// Whole lines out of the pieces of a tool's output as they come; a line without its end for ever
// is no line of gbak's and is dropped rather than kept growing.
class LineAssembler {
public:
    template <typename Line>
    void feed(std::string_view piece, Line&& line) {
        partial_.append(piece);
        size_t start = 0;
        for (size_t end; (end = partial_.find_first_of("\r\n", start)) != std::string::npos;
             start = end + 1) {
            line(std::string_view(partial_).substr(start, end - start));
        }
        partial_.erase(0, start);
        if (partial_.size() > 4096) partial_.clear();
    }
    // The last line, where the output ended without its line end.
    template <typename Line>
    void finish(Line&& line) {
        if (!partial_.empty()) line(std::string_view(partial_));
        partial_.clear();
    }

private:
    std::string partial_;
};

// What gbak's own words say of how its restore ended, heard over the whole of its output: it
// finished (its closing words, no error), it finished but left the database offline (indexes
// not activated: errors about them, then its own word that the database is not online), it
// failed (an error, "Exiting before completion", a backup that ends too soon), or it never said
// (no closing words: a gbak cut short, or not gbak).
enum class GbakEnd { Finished, FinishedOffline, Failed, Unsaid };
class GbakEnding {
public:
    void line(std::string_view text);
    GbakEnd end() const;

private:
    bool gaveUp_ = false;
    bool error_ = false;
    bool closed_ = false;
    bool offline_ = false;
};

// Whether a line gbak writes with -v is a report of progress (not worth showing after a failure).
bool isProgressLine(std::u16string_view line);

// gbak's last words worth showing from what it wrote: its own "gbak:" lines and its ERROR lines
// (its reports of progress and the generic "Exiting before completion" left out; a volume
// prompt is not one), at most `count`, or the last lines when it wrote none.
std::vector<std::u16string> gbakWords(const std::u16string& output, std::size_t count = 3);

// Text an older Firebird stored in the backup in a code page of its own (Windows-1250 bytes in
// UNICODE_FSS columns or descriptions), which gbak refuses as malformed and names the switch
// that converts it: -fix_fss_metadata, -fix_fss_data. gbak names one at a time (the metadata
// first); each is used only where gbak named it, since it converts every such text, also one
// that was right.
struct OldTextFix {
    bool metadata = false;
    bool data = false;
    bool any() const { return metadata || data; }
    bool operator==(const OldTextFix&) const = default;
};
OldTextFix oldTextNamed(const std::u16string& gbakOutput);

// Whether a name can be a Firebird character set (WIN1250, ISO8859_2, DOS852…): letters, digits
// and underscores, as gbak takes it.
bool isCodePageName(std::u16string_view name);

// What gbak's words say went wrong, as far as they tell it: the operator's first sentence and
// next step come from it.
enum class GbakFailure {
    Unknown,
    ServerUnreachable,  // the network request to the server failed
    LoginRefused,       // the user name and password
    NotABackup,         // no backup description record where one belongs
    BackupCut,          // the backup ends before gbak has read it all, or a read fails
    FormatTooNew,       // a backup version this gbak does not read
    DiskFull,
    WriteFailed,        // Firebird could not write the database, for a reason it words its own way
    TargetNotWritable,  // the database cannot be made or written there: no right to
    TargetMissing,      // the database's folder is not there (a path, a drive not connected)
    CreateFailed,       // the database file could not be made, for another reason
    OldText,            // text in an old code page that gbak would not convert
    UnknownCodePage,    // a code page Firebird does not know
    // The server was not given the password: gbak did not read its file in time (a machine too
    // busy to start it), and the server then refused the login it never got.
    PasswordNotRead,
};
GbakFailure gbakFailureOf(const std::u16string& gbakOutput);

// Whether gbak's words say that the service manager itself could not be reached (rather than
// that the restore through it failed).
bool serviceUnreachable(const std::u16string& gbakOutput);

// The version of a gbak, from what `gbak -z` prints first ("gbak:gbak version
// LI-V3.0.11.33637 Firebird 3.0"); nullopt when the output names none.
struct GbakVersion {
    int major = 0;
    int minor = 0;
    bool operator==(const GbakVersion&) const = default;
};
std::optional<GbakVersion> parseGbakVersion(std::u16string_view output);
// "3.0".
std::u16string versionText(GbakVersion version);

}  // namespace restore
