// How far a restore has come and how long it will still take, from gbak -v's words, the part of
// the backup read and what the database's last restore took.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Text.h"
#include "restore/progress/FolderProgress.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/progress/RestoreProgress.h"

namespace {

using restore::GbakOutput;
using restore::PhaseTimes;
using restore::ProgressSnapshot;
using restore::RestorePhase;
using restore::RestoreProgress;

// What gbak 3 -v says of a restore of two tables with three indexes, as measured here.
const char* const kTranscript[] = {
    "gbak:opened file s.gbk",
    "gbak:transportable backup -- data in XDR format",
    "gbak:\t\tbackup file is compressed",
    "gbak:backup version is 10",
    "gbak:created database r.fdb, page_size 8192 bytes",
    "gbak:started transaction",
    "gbak:restoring domain RDB$1",
    "gbak:committing metadata",
    "gbak:restoring table FIRMA",
    "gbak:    restoring column ID",
    "gbak:restoring table DRUHA",
    "gbak:committing metadata",
    "gbak:    restoring index IX_DRUHA",
    "gbak:restoring data for table DRUHA",
    "gbak:   5000 records restored",
    "gbak:    restoring index RDB$PRIMARY1",
    "gbak:    restoring index IX_KOD",
    "gbak:restoring data for table FIRMA",
    "gbak:   10000 records restored",
    "gbak:   20000 records restored",
    "gbak:   30000 records restored",
    "gbak:   30000 records restored",
    "gbak:creating indexes",
    "gbak:committing metadata",
    "gbak:    activating and creating deferred index IX_DRUHA",
    "gbak:    activating and creating deferred index RDB$PRIMARY1",
    "gbak:    activating and creating deferred index IX_KOD",
    "gbak:fixing views dbkey length",
    "gbak:updating ownership of packages, procedures and tables",
    "gbak:adding missing privileges",
    "gbak:adjusting system generators",
    "gbak:finishing, closing, and going home",
    "gbak:adjusting the ONLINE and FORCED WRITES flags",
};

TEST(GbakOutput, NamesThePhasesTablesAndIndexes) {
    GbakOutput output;
    std::int64_t at = 0;
    struct Seen {
        RestorePhase phase;
        int indexesBegun;
    };
    std::vector<Seen> seen;
    for (const char* line : kTranscript) {
        output.line(line, at += 100);
        seen.push_back({output.phase(), output.indexesBegun()});
    }
    ASSERT_EQ(output.indexes().size(), 3u);
    EXPECT_EQ(output.indexes()[0].name, "IX_DRUHA");
    EXPECT_EQ(output.indexes()[0].table, "DRUHA");
    EXPECT_EQ(output.indexes()[1].name, "RDB$PRIMARY1");
    EXPECT_EQ(output.indexes()[1].table, "FIRMA");
    EXPECT_EQ(output.indexes()[2].table, "FIRMA");
    EXPECT_EQ(output.records("DRUHA"), 5000u);
    EXPECT_EQ(output.records("FIRMA"), 30000u);
    EXPECT_EQ(output.records("NIC"), 0u);
    EXPECT_EQ(output.dataBegan(), 1400);
    EXPECT_EQ(output.indexesBegan(), 2300);
    EXPECT_EQ(output.finishingBegan(), 2800);
    EXPECT_EQ(output.lastIndexBegan(), 2700);
    EXPECT_EQ(output.indexesBegun(), 3);
    // The phases as the lines come.
    EXPECT_EQ(seen[12].phase, RestorePhase::Starting);
    EXPECT_EQ(seen[13].phase, RestorePhase::Data);
    EXPECT_EQ(seen[22].phase, RestorePhase::Indexes);
    EXPECT_EQ(seen[24].indexesBegun, 1);
    EXPECT_EQ(seen[27].phase, RestorePhase::Finishing);
}

// A clock of the test's own, stepped by hand.
struct TestClock {
    std::int64_t now = 0;
    RestoreProgress::Clock clock() {
        return [this] { return now; };
    }
};

// Lines heard at given moments, bytes read at others: what the status line says at the end.
struct EstimateCase {
    const char* name;
    std::vector<std::pair<std::int64_t, std::string>> heard;  // (ms, gbak's lines)
    std::vector<std::pair<std::int64_t, std::uint64_t>> read;  // (ms, bytes of 1000)
    std::int64_t atMs;
    std::optional<PhaseTimes> history;
    std::u16string line;
};

class Estimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(Estimate, SaysWhatItKnows) {
    const EstimateCase& c = GetParam();
    TestClock time;
    RestoreProgress progress(nullptr, u"Firma.gbk", 1000, time.clock(), c.history);
    size_t h = 0;
    size_t r = 0;
    while (h < c.heard.size() || r < c.read.size()) {
        const bool lineFirst =
            r >= c.read.size() || (h < c.heard.size() && c.heard[h].first <= c.read[r].first);
        if (lineFirst) {
            time.now = c.heard[h].first;
            progress.heard(c.heard[h++].second);
        } else {
            time.now = c.read[r].first;
            progress.setRead(c.read[r++].second);
        }
    }
    time.now = c.atMs;
    EXPECT_EQ(restore::progressLine(progress.snapshot()), c.line);
}

const std::string kData = "gbak:restoring data for table FIRMA\n";
const std::string kIndexes =
    "gbak:    restoring index A\ngbak:    restoring index B\n"
    "gbak:restoring data for table T1\ngbak:   1000 records restored\n"
    "gbak:    restoring index C\ngbak:restoring data for table T2\n"
    "gbak:   3000 records restored\n";
const std::string kCreating = "gbak:creating indexes\n";
const std::string kActivate = "gbak:    activating and creating deferred index ";

INSTANTIATE_TEST_SUITE_P(
    Cases, Estimate,
    ::testing::Values(
        EstimateCase{"nothingKnown", {}, {}, 3000, std::nullopt,
                     u"Připravuji obnovu · uplynulo 0:03"},
        // A tenth of the backup read before gbak's words say so (written in blocks): it reads
        // data.
        EstimateCase{"readBeforeItsWords", {}, {{2000, 100}}, 3000, std::nullopt,
                     u"Načítám data · 6\u00A0% · uplynulo 0:03"},
        // The part done is the work done: 10 % read of a restore whose indexes take 0.6 and
        // last steps 0.01 of the data.
        EstimateCase{"dataShareFirst", {{1000, kData}}, {{2000, 100}}, 3000, std::nullopt,
                     u"Načítám data · 6\u00A0% · uplynulo 0:03"},
        // 400 bytes in 6 s since the reading began, 500 to go: 7.5 s of data, 14.5 s of data in
        // all, 8.7 s of indexes and 0.15 s of last steps; half the data read.
        EstimateCase{"dataPaceAndIndexesAfter",
                     {{1000, kData}},
                     {{2000, 100}, {8000, 500}},
                     8000,
                     std::nullopt,
                     u"Načítám data · 31\u00A0% · uplynulo 0:08 · zbývá asi 20\u00A0s"},
        // The same with what this database took last time: its indexes twice its data.
        EstimateCase{"dataWithHistory",
                     {{1000, kData}},
                     {{2000, 100}, {8000, 500}},
                     8000,
                     PhaseTimes{1000, 10000, 20000, 1000},
                     u"Načítám data · 16\u00A0% · uplynulo 0:08 · zbývá asi 40\u00A0s"},
        // Nothing read is known (Windows' counters under Wine): the last restore alone, whose
        // backup was twice the size: 20 s of data, its data's part by the time; its indexes
        // half its data (a history long enough for its ratio to hold).
        EstimateCase{"historyAlone", {{1000, kData}}, {}, 5000, PhaseTimes{2000, 40000, 20000, 0},
                     u"Načítám data · 13\u00A0% · uplynulo 0:05 · zbývá asi 30\u00A0s"},
        // 100 s of data, so 60 s of indexes expected: 12 ms a record of their tables (5000
        // in all); A 5 s into its 12 s.
        EstimateCase{"firstIndex",
                     {{1000, kIndexes}, {101000, kCreating}, {101000, kActivate + "A\n"}},
                     {},
                     106000,
                     std::nullopt,
                     u"Vytvářím indexy: 1 z 3 · 65\u00A0% · uplynulo 1:46 · zbývá asi 1\u00A0min"},
        // A took 10 s: 10 ms a record; B 3 s into its 10 s, C's 30 s after it.
        EstimateCase{"paceOfTheIndexesBuilt",
                     {{1000, kIndexes},
                      {101000, kCreating},
                      {101000, kActivate + "A\n"},
                      {111000, kActivate + "B\n"}},
                     {},
                     114000,
                     std::nullopt,
                     u"Vytvářím indexy: 2 z 3 · 74\u00A0% · uplynulo 1:54 · zbývá asi 40\u00A0s"},
        // B three times as long as expected: still C's 30 s ahead and more of B the longer it
        // runs over, never "a few seconds".
        EstimateCase{"overrunIndex",
                     {{1000, kIndexes},
                      {101000, kCreating},
                      {101000, kActivate + "A\n"},
                      {111000, kActivate + "B\n"}},
                     {},
                     141000,
                     std::nullopt,
                     u"Vytvářím indexy: 2 z 3 · 79\u00A0% · uplynulo 2:21 · zbývá asi 40\u00A0s"},
        EstimateCase{"lastSteps",
                     {{1000, kIndexes},
                      {101000, kCreating},
                      {160000, "gbak:finishing, closing, and going home\n"}},
                     {},
                     161000,
                     std::nullopt,
                     u"Dokončuji obnovu · 99\u00A0% · uplynulo 2:41 · zbývá pár sekund"},
        // An index line without the indexes named before: counted, the phase as a whole.
        EstimateCase{"indexesNotNamed",
                     {{1000, kData}, {101000, kCreating}, {101000, kActivate + "X\n"}},
                     {},
                     131000,
                     std::nullopt,
                     u"Vytvářím indexy (1) · 80\u00A0% · uplynulo 2:11 · zbývá asi 35\u00A0s"}),
    [](const auto& p) { return std::string(p.param.name); });

// A firm's database: a table of one row whose index gbak builds first (in 50 ms), then a table of
// a million rows with two indexes (30 s each, as this machine builds them), after 100 s of data. Looked at twice a second as
// the window does, the time left is within 25 % (or 10 s) of the truth from a fifth of the
// restore on, and never absurd: the one-row index must not set the pace for the million rows.
TEST(RestoreProgress, SmallIndexFirstDoesNotSetThePace) {
    TestClock time;
    RestoreProgress progress(nullptr, u"Firma.gbk", 1000000, time.clock());
    struct Said {
        std::int64_t at;
        std::string lines;
    };
    const Said said[] = {
        {500, "gbak:    restoring index PK_MALA\ngbak:restoring data for table MALA\n"
              "gbak:   1 records restored\ngbak:    restoring index PK_VELKA\n"
              "gbak:    restoring index IX_VELKA\ngbak:restoring data for table VELKA\n"},
        {50000, "gbak:   500000 records restored\n"},
        {100500, "gbak:   1000000 records restored\n"},
        {100500, kCreating},
        {100500, kActivate + "PK_MALA\n"},
        {100550, kActivate + "PK_VELKA\n"},
        {130550, kActivate + "IX_VELKA\n"},
        {160550, "gbak:finishing, closing, and going home\n"},
    };
    const std::int64_t end = 161000;
    size_t next = 0;
    std::int64_t worst = 0;
    for (time.now = 0; time.now < end; time.now += 500) {
        while (next < std::size(said) && said[next].at <= time.now) progress.heard(said[next++].lines);
        // The backup is read evenly through the data phase.
        if (time.now >= 500 && time.now <= 100500) {
            progress.setRead(static_cast<std::uint64_t>((time.now - 500) * 10));
        }
        const ProgressSnapshot snapshot = progress.snapshot();
        if (!snapshot.remainingMs) continue;
        const std::int64_t truth = end - time.now;
        const std::int64_t off = std::abs(*snapshot.remainingMs - truth);
        EXPECT_LE(*snapshot.remainingMs, 3 * end) << "at " << time.now << " ms";
        if (time.now >= end / 5) {
            EXPECT_LE(off, std::max<std::int64_t>(truth / 4, 10000))
                << "at " << time.now << " ms: " << *snapshot.remainingMs << " for " << truth;
        }
        worst = std::max(worst, off);
    }
    EXPECT_GT(worst, 0);
}

// The time left below a minute goes in steps of five seconds, then whole minutes, then hours and
// minutes ("1 h", not "1 h 0 min"); a number and its unit never apart.
TEST(RestoreProgress, BelowAMinuteInStepsOfFiveSeconds) {
    ProgressSnapshot snapshot;
    snapshot.phase = RestorePhase::Data;
    for (const auto& [ms, says] : std::vector<std::pair<std::int64_t, std::u16string>>{
             {9000, u"zbývá pár sekund"},
             {11000, u"zbývá asi 15\u00A0s"},
             {15000, u"zbývá asi 15\u00A0s"},
             {42000, u"zbývá asi 45\u00A0s"},
             {58000, u"zbývá asi 1\u00A0min"},
             {200000, u"zbývá asi 3\u00A0min"},
             {3600000, u"zbývá asi 1\u00A0h ·"},
             {3900000, u"zbývá asi 1\u00A0h 5\u00A0min"}}) {
        snapshot.remainingMs = ms;
        const std::u16string line = restore::progressLine(snapshot) + u" ·";
        EXPECT_NE(line.find(says), std::u16string::npos) << platform::toUtf8Lossy(line);
    }
    for (const auto& [ms, says] : std::vector<std::pair<std::int64_t, std::u16string>>{
             {400, u"1\u00A0s"},
             {59000, u"59\u00A0s"},
             {3600000, u"1\u00A0h"},
             {7500000, u"2\u00A0h 5\u00A0min"}}) {
        EXPECT_EQ(restore::durationText(ms), says) << ms;
    }
}

// What a restore took is measured once gbak has said every phase.
TEST(RestoreProgress, MeasuresThePhasesForTheNextRestore) {
    TestClock time;
    RestoreProgress progress(nullptr, u"Firma.gbk", 1000, time.clock());
    for (const auto& [ms, line] :
         std::vector<std::pair<std::int64_t, std::string>>{{1000, kData},
                                                           {11000, kCreating},
                                                           {17000, "gbak:fixing views dbkey length\n"}}) {
        time.now = ms;
        EXPECT_EQ(progress.measured(), std::nullopt);
        progress.heard(line);
    }
    time.now = 17500;
    EXPECT_EQ(progress.measured(), (PhaseTimes{1000, 10000, 6000, 500}));
}

// The bar never goes back, even where an estimate grows.
TEST(RestoreProgress, PartDoneNeverGoesBack) {
    TestClock time;
    RestoreProgress progress(nullptr, u"Firma.gbk", 1000, time.clock());
    time.now = 1000;
    progress.heard(kData);
    time.now = 2000;
    progress.setRead(100);
    time.now = 8000;
    progress.setRead(500);
    const int before = progress.snapshot().percent.value_or(-1);
    // The reading slows down: more time left than before.
    time.now = 30000;
    progress.setRead(510);
    EXPECT_GE(progress.snapshot().percent.value_or(-1), before);
}

// A folder several at a time: its part done weighs each backup by its size, a backup ended
// either way counts whole, and the time left comes once the folder has gone a while.
TEST(FolderProgress, PartDoneAndTimeLeftWeighTheBackupsBySize) {
    TestClock time;
    restore::FolderProgress folder({{u"/z/A.gbk", 1000}, {u"/z/B.gbk", 3000}}, time.clock());
    auto snapshot = folder.snapshot();
    EXPECT_EQ(snapshot.percent, std::nullopt);
    EXPECT_EQ(restore::folderProgressLine(snapshot), u"Hotovo 0 z 2 · uplynulo 0:00");
    EXPECT_EQ(restore::runningBackupsText(snapshot), u"Obnovuji zálohy ze složky");

    folder.begin(0, nullptr, std::nullopt);
    time.now = 1000;
    folder.end(0, false);
    const auto b = folder.begin(1, nullptr, std::nullopt);
    snapshot = folder.snapshot();
    EXPECT_EQ(snapshot.percent, 25);
    // Not yet: one second says little of the rest.
    EXPECT_EQ(snapshot.remainingMs, std::nullopt);
    EXPECT_EQ(restore::folderProgressLine(snapshot),
              u"Hotovo 1 z 2 (nepodařilo se: 1) · běží 1 · 25\u00A0% · uplynulo 0:01");
    EXPECT_EQ(restore::runningBackupsText(snapshot), u"Obnovuji B.gbk (příprava)");
    time.now = 4000;
    snapshot = folder.snapshot();
    ASSERT_TRUE(snapshot.remainingMs.has_value());
    EXPECT_EQ(*snapshot.remainingMs, 12000);
    folder.end(1, true);
    EXPECT_EQ(folder.snapshot().done, 2u);
    EXPECT_LE(folder.snapshot().percent.value_or(100), 99);
}

// The bar names three of those that run, each with its phase, and how many more.
TEST(FolderProgress, BarNamesThreeOfThoseThatRun) {
    struct Case {
        size_t running;
        std::u16string text;
    };
    for (const Case& c :
         {Case{1, u"Obnovuji 0.gbk (příprava)"},
          Case{3, u"Obnovuji 0.gbk (příprava), 1.gbk (data), 2.gbk (indexy 2/5)"},
          Case{4, u"Obnovuji 0.gbk (příprava), 1.gbk (data), 2.gbk (indexy 2/5) a 1 další"},
          Case{7, u"Obnovuji 0.gbk (příprava), 1.gbk (data), 2.gbk (indexy 2/5) a 4 další"},
          Case{8, u"Obnovuji 0.gbk (příprava), 1.gbk (data), 2.gbk (indexy 2/5) a 5 dalších"}}) {
        restore::FolderProgress::Snapshot snapshot;
        for (size_t i = 0; i < c.running; ++i) {
            restore::ProgressSnapshot phase;
            if (i == 1) phase.phase = restore::RestorePhase::Data;
            if (i == 2) {
                phase.phase = restore::RestorePhase::Indexes;
                phase.indexesBegun = 2;
                phase.indexesTotal = 5;
            }
            if (i > 2) phase.phase = restore::RestorePhase::Finishing;
            snapshot.running.push_back({platform::fromUtf8Lossy(std::to_string(i)) + u".gbk", phase});
        }
        EXPECT_EQ(restore::runningBackupsText(snapshot), c.text) << c.running;
    }
}

TEST(RestoreProgress, ReportsOfProgressAreToldFromWhatWentWrong) {
    for (const std::u16string_view line :
         {u"gbak:opened file /z/Firma.gbk", u"gbak:restoring data for table FIRMA",
          u"gbak:   10000 records restored", u"gbak:creating indexes",
          u"gbak:    activating and creating deferred index IX", u"gbak:finishing, closing, and going home"}) {
        EXPECT_TRUE(restore::isProgressLine(line));
    }
    for (const std::u16string_view line :
         {u"gbak: ERROR:Unexpected I/O error while reading from backup file",
          u"gbak:cannot commit index IX_JM", u"gbak:Exiting before completion due to errors",
          u"Segmentation fault", u""}) {
        EXPECT_FALSE(restore::isProgressLine(line));
    }
}

}  // namespace

namespace {

// The bar says what gbak does now, and into which file.
TEST(RestoreProgress, BarTextFollowsThePhase) {
    struct Case {
        RestorePhase phase;
        int begun, total;
        bool verification;
        std::u16string says;
    };
    const Case cases[] = {
        {RestorePhase::Starting, 0, 0, false, u"Obnovuji data do /d/talux.gdb"},
        {RestorePhase::Data, 0, 0, false, u"Obnovuji data do /d/talux.gdb"},
        {RestorePhase::Data, 0, 0, true, u"Zkušební obnova do /d/talux.gdb"},
        {RestorePhase::Indexes, 3, 12, false, u"Vytvářím indexy (3 z 12) v databázi /d/talux.gdb"},
        {RestorePhase::Indexes, 1, 0, false, u"Vytvářím indexy v databázi /d/talux.gdb"},
        {RestorePhase::Indexes, 2, 2, true,
         u"Vytvářím indexy (2 z 2) ve zkušební databázi /d/talux.gdb"},
        {RestorePhase::Finishing, 2, 2, false, u"Dokončuji obnovu databáze /d/talux.gdb"},
        {RestorePhase::Finishing, 2, 2, true, u"Dokončuji zkušební obnovu /d/talux.gdb"},
    };
    for (const Case& c : cases) {
        ProgressSnapshot snapshot;
        snapshot.phase = c.phase;
        snapshot.indexesBegun = c.begun;
        snapshot.indexesTotal = c.total;
        EXPECT_EQ(restore::progressBarText(snapshot, u"/d/talux.gdb", c.verification), c.says);
    }
}

}  // namespace

namespace {

// A real restore as it ran (bench/transcript.py): gbak -r -v's lines with the millisecond each
// came, and the bytes of the backup read as the system told them.
struct Transcript {
    std::uint64_t size = 0;
    std::int64_t end = 0;
    struct Event {
        std::int64_t at;
        bool line;
        std::string text;
    };
    std::vector<Event> events;
};

Transcript readTranscript(const std::string& name) {
    Transcript t;
    std::ifstream in(std::string(OBNOVA_SOURCE_DIR) + "/tests/core/transcripts/" + name);
    EXPECT_TRUE(in) << name;
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') continue;
        if (row.rfind("size ", 0) == 0) {
            t.size = std::stoull(row.substr(5));
        } else if (row.rfind("end ", 0) == 0) {
            t.end = std::stoll(row.substr(4));
        } else {
            const size_t a = row.find(' ');
            const size_t b = row.find(' ', a + 1);
            t.events.push_back({std::stoll(row.substr(0, a)), row.substr(a + 1, b - a - 1) == "L",
                                row.substr(b + 1)});
        }
    }
    return t;
}

struct Look {
    std::int64_t at;
    RestorePhase phase;
    std::optional<int> percent;
    std::optional<std::int64_t> remaining;
};

// The bytes read at `ms` of the restore as recorded: between two readings, as the reading went
// (the system, asked then, would have told that much).
std::uint64_t readAt(const Transcript& t, double ms) {
    std::pair<double, double> before{0, 0};
    for (const auto& e : t.events) {
        if (e.line) continue;
        const auto at = static_cast<double>(e.at);
        const auto bytes = static_cast<double>(std::stoull(e.text));
        if (at >= ms) {
            if (at == before.first) return static_cast<std::uint64_t>(bytes);
            const double part = (ms - before.first) / (at - before.first);
            return static_cast<std::uint64_t>(before.second + part * (bytes - before.second));
        }
        before = {at, bytes};
    }
    return static_cast<std::uint64_t>(before.second);
}

// The restore replayed, `stretch` times slower (a slower machine, the same shape), looked at
// twice a second as the window does.
std::vector<Look> replay(const Transcript& t, std::optional<PhaseTimes> history, int stretch,
                         std::optional<PhaseTimes>* measured = nullptr) {
    TestClock time;
    RestoreProgress progress(nullptr, u"Firma.gbk", t.size, time.clock(), history);
    std::vector<Look> looks;
    size_t next = 0;
    const std::int64_t end = t.end * stretch;
    for (time.now = 0; time.now < end; time.now += 500) {
        while (next < t.events.size() && t.events[next].at * stretch <= time.now) {
            const auto& e = t.events[next++];
            if (e.line) progress.heard(e.text + "\n");
        }
        if (const std::uint64_t read = readAt(t, static_cast<double>(time.now) / stretch); read > 0) {
            progress.setRead(read);
        }
        const ProgressSnapshot s = progress.snapshot();
        looks.push_back({time.now, s.phase, s.percent, s.remainingMs});
    }
    while (next < t.events.size()) {
        const auto& e = t.events[next++];
        time.now = e.at * stretch;
        if (e.line) progress.heard(e.text + "\n");
    }
    time.now = end;
    if (measured) *measured = progress.measured();
    return looks;
}

// What a history says: the database's last restore, from the tiny backup of a new firm, from
// this very backup, or from one a hundred times larger (its data and indexes a hundred times
// longer, its last steps the same).
struct HistoryCase {
    const char* name;
    const char* transcript;
    const char* tinyTranscript;
    int stretch;
};

class RealRestore : public ::testing::TestWithParam<HistoryCase> {};

// Whatever the history, the percentage grows with the part read from the first second, the
// estimate from a fifth of the restore on is within 25 % of the time really left (or 10 s where
// less than 40 s are left), never several times it, and does not grow while gbak keeps its pace.
TEST_P(RealRestore, ProgressHoldsWhateverTheHistorySays) {
    const HistoryCase& c = GetParam();
    const Transcript large = readTranscript(c.transcript);
    const Transcript tiny = readTranscript(c.tinyTranscript);
    std::optional<PhaseTimes> tinyTimes;
    replay(tiny, std::nullopt, 1, &tinyTimes);
    ASSERT_TRUE(tinyTimes) << "the tiny restore's phases";
    std::optional<PhaseTimes> ownTimes;
    replay(large, std::nullopt, c.stretch, &ownTimes);
    ASSERT_TRUE(ownTimes);
    PhaseTimes huge = *ownTimes;
    huge.backupSize *= 100;
    huge.dataMs *= 100;
    huge.indexMs *= 100;
    const std::pair<const char*, std::optional<PhaseTimes>> histories[] = {
        {"nothing known", std::nullopt},
        {"a tiny backup's", tinyTimes},
        {"this backup's", ownTimes},
        {"a hundred times larger backup's", huge}};
    const std::int64_t end = large.end * c.stretch;
    for (const auto& [what, history] : histories) {
        SCOPED_TRACE(what);
        const std::vector<Look> looks = replay(large, history, c.stretch);
        std::optional<int> lastPercent;
        std::optional<std::int64_t> lastRemaining;
        RestorePhase lastPhase = RestorePhase::Starting;
        std::int64_t grewAt = 0;
        int rises = 0;
        int looksInData = 0;
        for (const Look& look : looks) {
            SCOPED_TRACE("at " + std::to_string(look.at) + " ms");
            const std::int64_t truth = end - look.at;
            if (look.at >= 1000 * c.stretch && look.phase == RestorePhase::Data) {
                ASSERT_TRUE(look.percent.has_value()) << "a part read, and no percentage";
                EXPECT_GT(*look.percent, 0);
                // More is read: the percentage never stands for longer than two of its steps
                // take (a second at the least).
                EXPECT_LE(look.at - grewAt, std::max<std::int64_t>(1000, end / 50) + 500)
                    << "stood at " << *look.percent << " %";
            }
            if (look.percent && (!lastPercent || *look.percent > *lastPercent)) grewAt = look.at;
            if (lastPercent && look.percent) {
                EXPECT_GE(*look.percent, *lastPercent);
            }
            if (look.remaining) {
                EXPECT_LE(*look.remaining, 3 * truth + 10000) << "several times the truth";
                if (look.at >= end / 5) {
                    const std::int64_t allowed = truth >= 40000 ? truth / 4 : 10000;
                    EXPECT_LE(std::abs(*look.remaining - truth), allowed)
                        << *look.remaining << " for " << truth;
                }
                // While gbak reads, the time left runs down: it rises only where the reading
                // slowed, and then by little (gbak's pace varies by some per cent).
                if (lastRemaining && look.phase == RestorePhase::Data &&
                    lastPhase == RestorePhase::Data && look.at >= end / 5) {
                    EXPECT_LE(*look.remaining, *lastRemaining + *lastRemaining / 10 + 500)
                        << "went up while gbak read";
                    rises += *look.remaining > *lastRemaining ? 1 : 0;
                    looksInData += 1;
                }
            }
            if (look.percent) lastPercent = look.percent;
            if (look.remaining) lastRemaining = look.remaining;
            lastPhase = look.phase;
        }
        // Mostly it runs down with the clock: never up and down look by look.
        EXPECT_LE(rises * 10, looksInData) << rises << " rises in " << looksInData << " looks";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transcripts, RealRestore,
    ::testing::Values(HistoryCase{"oneTable", "large.txt", "tiny.txt", 1},
                      HistoryCase{"oneTableSlowMachine", "large.txt", "tiny.txt", 10},
                      HistoryCase{"eightTables", "many.txt", "tiny-many.txt", 1},
                      HistoryCase{"eightTablesSlowMachine", "many.txt", "tiny-many.txt", 10}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// A backup restored one at a time in its folder shows the folder's progress: the second of four
// backups of 100 bytes each, half done after the first took 10 s, is three eighths of the
// folder; what is left of it, then two more at the folder's pace.
TEST(RestoreProgress, OneOfAFolderShowsTheFolders) {
    ProgressSnapshot own;
    own.phase = RestorePhase::Data;
    own.percent = 50;
    own.elapsedMs = 5000;
    own.remainingMs = 5000;
    const restore::FolderPlace place{1, 4, 100, 200, 10000};
    const ProgressSnapshot folder = restore::inTheFolder(own, 100, place);
    EXPECT_EQ(folder.percent, 37);
    EXPECT_EQ(folder.elapsedMs, 15000);
    // 150 bytes in 15 s: the 200 after take 20 s.
    EXPECT_EQ(folder.remainingMs, 25000);
    EXPECT_EQ(restore::folderPlaceLine(place, folder),
              u"Záloha 2 z 4 · Načítám data · 37\u00A0% · uplynulo 0:15 · zbývá asi 25\u00A0s");
    // The first, before anything is read: nothing to tell of the others' pace yet.
    ProgressSnapshot starting;
    const ProgressSnapshot first = restore::inTheFolder(starting, 100, {0, 4, 0, 300, 0});
    EXPECT_FALSE(first.percent);
    EXPECT_FALSE(first.remainingMs);
}

}  // namespace
