// The split route's own decisions: what the backup says of its indexes, in which order they are
// built, when the route is not taken, and what the progress makes of builds at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore/plan/IndexBuilds.h"
#include "restore/progress/RestoreProgress.h"
#include "restore/steps/SplitRoute.h"

namespace {

using restore::BuildQueue;
using restore::IndexDefinition;

// Builds the text parseIndexCatalog reads: a block of four labelled lines for each index, then a
// line with the total. The total is a separate argument so that a test can state one that does not
// match the blocks. A dash stands for an index without a partner.
std::string listed(const std::vector<IndexDefinition>& indexes, size_t count) {
    std::string out;
    for (const IndexDefinition& i : indexes) {
        out += "\nOBNOVA_INDEX                    " + i.name + "\n";
        out += "OBNOVA_TABULKA                  " + i.table + "\n";
        out += "OBNOVA_PARTNER                  " + (i.partner.empty() ? std::string("-") : i.partner) + "\n";
        out += "OBNOVA_NEAKTIVNI                " + std::string(i.inactive ? "1" : "0") + "\n";
    }
    out += "\nOBNOVA_INDEXU                   " + std::to_string(count) + "\n";
    return out;
}

// Fields are name, table, partner and whether the backup has the index inactive. The rows cover a
// key, a foreign key that names it, an inactive index, and a name with blanks, quotes and a letter
// outside ASCII.
const std::vector<IndexDefinition> kSchema = {
    {"RDB$PRIMARY1", "FIRMA", "", false},
    {"RDB$FOREIGN2", "FAKTURA", "RDB$PRIMARY1", false},
    {"FAKTURA_DATUM", "FAKTURA", "", true},
    {"Název \"firmy\"", "FIRMA", "", false},
};

TEST(IndexCatalog, ReadsWhatTheBackupSaysOfEachIndex) {
    const auto read = restore::parseIndexCatalog(listed(kSchema, kSchema.size()));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, kSchema);
    // A total of 0 with no blocks is a whole list: the result is present but empty, unlike the
    // missing result for a damaged one.
    const auto none = restore::parseIndexCatalog(listed({}, 0));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(IndexCatalog, AListThatIsNotWholeIsNone) {
    const std::string whole = listed(kSchema, kSchema.size());
    // Each row breaks the list in one way. "cut short" announces five indexes over four blocks,
    // and "no count" cuts the text off before the total, as if the output had stopped early.
    const struct {
        const char* name;
        std::string output;
    } cases[] = {
        {"cut short", listed(kSchema, kSchema.size() + 1)},
        {"no count", whole.substr(0, whole.find("\nOBNOVA_INDEXU"))},
        {"a name over two lines", listed({{"DVA\nRADKY", "T", "", false}}, 1)},
        {"isql's error", "Statement failed, SQLSTATE = 42S02\n" + whole},
        {"a field missing",
         "OBNOVA_INDEX A\nOBNOVA_TABULKA T\nOBNOVA_NEAKTIVNI 0\nOBNOVA_INDEXU 1\n"},
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(restore::parseIndexCatalog(c.output));
    }
}

// Each quote inside a name is doubled, so the name stays one quoted identifier: a"; becomes a"";
// and the words after it remain part of the name, not a statement of their own.
TEST(IndexCatalog, BuildScriptQuotesTheNameWhateverItHolds) {
    EXPECT_EQ(restore::indexBuildScript("RDB$PRIMARY1"), "alter index \"RDB$PRIMARY1\" active;\ncommit;\n");
    EXPECT_EQ(restore::indexBuildScript("a\"; drop table x; --"),
              "alter index \"a\"\"; drop table x; --\" active;\ncommit;\n");
}

// Builders take from the queue as they come free.
std::vector<size_t> order(BuildQueue& queue, const std::vector<size_t>& failing = {}) {
    // Plays a single builder that ends each index before taking another. Nothing is running when
    // take() comes back empty, so by then the queue has nothing left to offer. Positions listed in
    // failing are reported as failed.
    std::vector<size_t> taken;
    while (auto next = queue.take()) {
        taken.push_back(*next);
        queue.ended(*next, std::find(failing.begin(), failing.end(), *next) == failing.end());
    }
    return taken;
}

TEST(BuildQueue, KeysBeforeTheirForeignKeysAndTheLongestWayFirst) {
    // A small key whose foreign key is the costliest of all leads the way; the backup's inactive
    // index is never built.
    const std::vector<IndexDefinition> indexes = {
        {"PK_FIRMA", "FIRMA", "", false},        {"FK_FAKTURA", "FAKTURA", "PK_FIRMA", false},
        {"IX_FAKTURA", "FAKTURA", "", false},    {"IX_STARY", "FAKTURA", "", true},
        {"PK_FAKTURA", "FAKTURA", "", false},
    };
    // One number goes in for each index, in the same order, and a foreign key's is multiplied:
    // position 1 costs kForeignKeyCost times 1000.
    const auto costs = restore::indexCosts(indexes, {10, 1000, 1000, 1000, 1000});
    EXPECT_EQ(costs[1], restore::kForeignKeyCost * 1000);
    BuildQueue queue(indexes, costs);
    // Four of the five, as the inactive IX_STARY is left out.
    EXPECT_EQ(queue.toBuild(), 4u);
    // Two builders: the first takes the key, the second what is next; the foreign key waits.
    EXPECT_EQ(queue.take(), 0u);
    const auto second = queue.take();
    ASSERT_TRUE(second);
    // Position 1 still waits for its key and 3 is inactive, which leaves 2 or 4. They cost the
    // same, so the test does not fix which comes first.
    EXPECT_NE(*second, 1u);
    EXPECT_NE(*second, 3u);
    // Ending the key with success is what releases its foreign key, which is then taken ahead of
    // the plain index still waiting.
    queue.ended(0, true);
    EXPECT_EQ(queue.take(), 1u);
    queue.ended(*second, true);
    queue.ended(1, true);
    const auto last = queue.take();
    ASSERT_TRUE(last);
    queue.ended(*last, true);
    EXPECT_FALSE(queue.take());
    EXPECT_TRUE(queue.done());
    EXPECT_TRUE(queue.failed().empty());
}

TEST(BuildQueue, ForeignKeyOfAKeyThatFailedFailsWithItUntried) {
    const std::vector<IndexDefinition> indexes = {
        {"UQ_FIRMA", "FIRMA", "", false},
        {"FK_FAKTURA", "FAKTURA", "UQ_FIRMA", false},
        {"IX_FAKTURA", "FAKTURA", "", false},
    };
    BuildQueue queue(indexes, restore::indexCosts(indexes, {5, 5, 5}));
    // Position 0 fails, so 1 is never handed out and the builder goes straight on to 2. The queue
    // still counts as done, with both 0 and 1 among the failed.
    const std::vector<size_t> taken = order(queue, {0});
    EXPECT_EQ(taken, (std::vector<size_t>{0, 2}));
    EXPECT_TRUE(queue.done());
    EXPECT_EQ(queue.failed(), (std::vector<size_t>{0, 1}));
    // For a foreign key given up this way partnerFailed returns the name of its key; for position
    // 0, which failed by itself, it returns nothing.
    EXPECT_EQ(queue.partnerFailed(1), "UQ_FIRMA");
    EXPECT_FALSE(queue.partnerFailed(0));
}

TEST(BuildQueue, ForeignKeyOfAKeyInactiveInTheBackupIsTriedAsGbakTriesIt) {
    const std::vector<IndexDefinition> indexes = {
        {"PK_FIRMA", "FIRMA", "", true},
        {"FK_FAKTURA", "FAKTURA", "PK_FIRMA", false},
    };
    // The inactive key is never built, so waiting for it would never end. The foreign key is
    // handed out at once, and its failure counts as its own, hence no partner name below.
    BuildQueue queue(indexes, restore::indexCosts(indexes, {5, 5}));
    EXPECT_EQ(order(queue, {1}), (std::vector<size_t>{1}));
    EXPECT_EQ(queue.failed(), (std::vector<size_t>{1}));
    EXPECT_FALSE(queue.partnerFailed(1));
}

TEST(SplitRoute, TakenOnlyWhereItCanRun) {
    using restore::PlainRouteWhy;
    const restore::GbakVersion three{3, 0}, four{4, 0}, five{5, 0};
    // Each refused row differs from the first in a single fact, so the reason returned can come
    // only from that one. No reason at all means the split route is taken.
    const struct {
        const char* name;
        restore::SplitFacts facts;
        std::optional<PlainRouteWhy> why;
    } cases[] = {
        {"Firebird 3, local", {false, false, three, true, true}, std::nullopt},
        {"Firebird 4, local", {false, false, four, true, true}, std::nullopt},
        {"through a server", {true, false, three, true, true}, PlainRouteWhy::ThroughServer},
        {"beside other backups", {false, true, three, true, true}, PlainRouteWhy::WithOthersAtOnce},
        {"no version", {false, false, std::nullopt, true, true}, PlainRouteWhy::VersionUnknown},
        {"Firebird 5", {false, false, five, true, true}, PlainRouteWhy::OtherVersion},
        {"no engine root", {false, false, three, false, true}, PlainRouteWhy::NoEngineRoot},
        {"no isql", {false, false, three, true, false}, PlainRouteWhy::NoIsql},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(restore::plainRouteWhy(c.facts), c.why);
        if (c.why) {
            const std::u16string note = restore::plainRouteNote(*c.why, u"5.0");
            // rfind with start position 0 can match only at the beginning, so this tests the
            // prefix. The note must also stay on one line.
            EXPECT_EQ(note.rfind(u"obnova: ", 0), 0u);
            EXPECT_EQ(note.find(u'\n'), std::u16string::npos);
        }
    }
}

// The first argument is the number of cores and the second the setting, where 0 sets no limit. The
// smaller one wins, so 8 cores with a setting of 2 give 2, and an unknown core count of 0 still
// gives one builder.
TEST(SplitRoute, BuildersAreTheCoresUnlessTheSettingsSayFewer) {
    EXPECT_EQ(restore::builderCount(8, 0), 8u);
    EXPECT_EQ(restore::builderCount(8, 2), 2u);
    EXPECT_EQ(restore::builderCount(2, 8), 2u);
    EXPECT_EQ(restore::builderCount(0, 0), 1u);
}

// Duplicate values and an inactive partner index are faults in the data that gbak would meet as
// well. A failed connection, a lock manager error or no output at all says nothing about the
// index, so those must give false.
TEST(SplitRoute, IndexTroubleIsToldAsGbakWouldAnythingElseIsNot) {
    EXPECT_TRUE(restore::failedAsGbakWould(
        "Statement failed, SQLSTATE = 23000\nattempt to store duplicate value (visible to active "
        "transactions) in unique index \"FIRMA_KLIC\"\n-Problematic key value is (<expression> = 0)\n"));
    EXPECT_TRUE(restore::failedAsGbakWould(
        "Statement failed, SQLSTATE = 42000\nunsuccessful metadata update\n-Partner index does "
        "not exist or is inactive.\n"));
    EXPECT_FALSE(restore::failedAsGbakWould(
        "Statement failed, SQLSTATE = 08001\nI/O error during \"lock\" operation for file \"x\"\n"
        "-Database already opened with engine instance, incompatible with current\n"));
    EXPECT_FALSE(restore::failedAsGbakWould("Fatal lock manager error: invalid lock id (0)\n"));
    EXPECT_FALSE(restore::failedAsGbakWould(""));
}

// gbak's data over 100 s, then eight indexes built four at a time, 10 s each: the time left
// holds through the builds, the part done only grows, and the phase says how many build at once.
TEST(SplitRoute, TimeLeftCountsTheBuildsAtOnce) {
    // A clock moved by hand: progress reads it through the reference, so it is declared first and
    // outlives progress.
    std::int64_t now = 0;
    restore::RestoreProgress progress(nullptr, u"Firma.gbk", 1000000, [&now] { return now; });
    const std::int64_t dataEnd = 100000;
    const std::int64_t end = dataEnd + 20000 + 500;
    bool began = false, ended = false;
    int last = -1;
    std::vector<int> running(8, 0);
    // Every moment compared with == below (500, 100000, 110000 and 120000) is a multiple of the
    // 250 ms step. Another step could jump over one, and its event would never be sent.
    for (now = 0; now <= end; now += 250) {
        if (now == 500) {
            progress.heard("gbak:    restoring index PK_FIRMA\ngbak:restoring data for table FIRMA\n");
        }
        // Ten bytes for each millisecond: at dataEnd the count is 995000 of the 1000000 given to
        // the constructor.
        if (now >= 500 && now <= dataEnd) progress.setRead(static_cast<std::uint64_t>((now - 500) * 10));
        if (now == dataEnd) {
            progress.heard("gbak:   1000000 records restored\ngbak:creating indexes\n"
                           "gbak:finishing, closing, and going home\n");
            // Eight builds of equal weight for four builders, announced before the first of them
            // begins.
            progress.buildsBegan(std::vector<double>(8, 1000.0), 4);
            began = true;
        }
        if (began && !ended) {
            const std::int64_t t = now - dataEnd;
            for (size_t i = 0; i < 8; ++i) {
                // The first four builds run from 0 to 10000 ms after the data, the other four from
                // 10000 to 20000. At 10000 the loop ends 0 to 3 before it begins 4 to 7, so no
                // more than four are ever open.
                const std::int64_t from = i < 4 ? 0 : 10000;
                if (t == from) progress.buildBegan(i);
                if (t == from + 10000) progress.buildEnded(i);
            }
            // Comes after the loop, so the last four builds are reported as ended before the whole
            // phase is.
            if (t == 20000) {
                progress.buildsEnded();
                ended = true;
            }
        }
        const restore::ProgressSnapshot s = progress.snapshot();
        if (s.percent) {
            // last starts at -1, so the first percentage always passes; from then on the value may
            // stay the same but not fall.
            EXPECT_GE(*s.percent, last) << "at " << now;
            last = *s.percent;
        }
        if (began && !ended) {
            EXPECT_EQ(s.phase, restore::RestorePhase::Indexes) << "at " << now;
            EXPECT_EQ(s.indexesTotal, 8);
            EXPECT_EQ(s.indexesAtOnce, 4) << "at " << now;
            EXPECT_NE(restore::progressLine(s).find(u"4 současně"), std::u16string::npos);
            ASSERT_TRUE(s.remainingMs);
            const std::int64_t truth = end - now;
            // Once a wave has ended, its pace tells the rest.
            if (now >= dataEnd + 10500) {
                // The estimate may be off by a third of the true time, but at least 5 s are
                // allowed. At 110500 the truth is 10000 ms, a third of that is 3333, so the 5000
                // applies.
                EXPECT_LE(std::abs(*s.remainingMs - truth), std::max<std::int64_t>(truth / 3, 5000))
                    << "at " << now << ": " << *s.remainingMs << " for " << truth;
            }
        }
        if (ended) {
            EXPECT_EQ(s.phase, restore::RestorePhase::Finishing);
        }
    }
    EXPECT_GE(last, 90);
    const auto measured = progress.measured();
    ASSERT_TRUE(measured);
    // The measured time runs from the start of the builds to their end, 100000 to 120000. The 500
    // ms after it is not counted.
    EXPECT_EQ(measured->indexMs, 20000 + 0);
}

}  // namespace
