/*
 * Checks a record format of tab-separated fields from two sides: the codec alone, on strings in
 * memory, and RecordFile, which appends encoded entries and reads them back. The codec tests send
 * a RecordEntry through encodeRecordLine and decodeRecordLine, then hand the decoder damaged lines
 * that it must drop rather than repair. The file tests each work in a folder of their own under
 * the temporary directory and cover writers at once, the older part set aside under a second name,
 * and reading from the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "restore/records/RecordFields.h"
#include "restore/records/RecordFile.h"

namespace {

using restore::RecordEntry;

RecordEntry entryOf(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    RecordEntry entry;
    for (const auto& [name, value] : fields) entry.set(name, value);
    return entry;
}

// Whatever a value holds comes back as it went in, and a line stays one line.
TEST(RecordCodec, ValuesComeBackAsTheyWentIn) {
    // The values hold the characters the format uses itself: the tab between fields, the line feed
    // between entries, the backslash of an escape, the equals sign after a name and the lone dot
    // that closes a line. An entry with no fields must survive as well.
    const std::vector<RecordEntry> entries = {
        entryOf({{"backup", "/zálohy/Firma.gbk"}}),
        entryOf({{"path", "a\tb\nc\rd\\e"}, {"empty", ""}}),
        entryOf({{"equals", "a=b=c"}, {"dot", "."}}),
        entryOf({}),
    };
    for (const RecordEntry& entry : entries) {
        const std::string line = restore::encodeRecordLine(entry);
        ASSERT_EQ(line.front(), '\n');
        EXPECT_EQ(line.find('\n', 1), std::string::npos) << line;
        // The encoder puts the line feed in front of the entry, while the decoder takes a line
        // without it, hence the substr(1).
        EXPECT_EQ(restore::decodeRecordLine(std::string_view(line).substr(1)), entry) << line;
    }
}

TEST(RecordCodec, WhatIsNoWholeEntryIsLeftOut) {
    // A whole line closes with a tab and a dot. Taking one character off the end loses the dot,
    // taking two loses the tab as well, and both must be refused although the fields themselves
    // are complete.
    const std::string good = restore::encodeRecordLine(entryOf({{"a", "1"}, {"b", "2"}})).substr(1);
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"cutShort", good.substr(0, good.size() - 2)},
        {"cutInItsEnd", good.substr(0, good.size() - 1)},
        {"twoRunTogether", good.substr(0, 12) + good},
        {"badEscape", "obnova=1\ta=x\\q\t."},
        {"noEquals", "obnova=1\tab\t."},
        {"nameNotOurs", "obnova=1\tA=1\t."},
        {"anotherFormat", "obnova=2\ta=1\t."},
        {"olderFile", "1 2 3 4 5\t1 0 0 0\t0 0 0 0\t/z/Firma.gbk"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restore::decodeRecordLine(c.line), std::nullopt) << c.name;
    }
    // A line ended as Windows ends it still counts.
    EXPECT_TRUE(restore::decodeRecordLine(good + "\r").has_value());
}

// Because the line feed leads each entry, a torn one spoils only itself. The nine characters kept
// of the second entry are its line feed and the eight of "obnova=1"; the line feed of the third
// then ends that scrap.
TEST(RecordCodec, AnEntryAfterOneCutShortIsWhole) {
    const std::string first = restore::encodeRecordLine(entryOf({{"n", "1"}}));
    const std::string second = restore::encodeRecordLine(entryOf({{"n", "2"}}));
    const std::string third = restore::encodeRecordLine(entryOf({{"n", "3"}}));
    // The second was cut short by a full disk; the third begins a line of its own.
    const auto entries = restore::decodeRecords(first + second.substr(0, 9) + third);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text("n"), "1");
    EXPECT_EQ(entries[1].text("n"), "3");
}

TEST(RecordCodec, FieldsReadAsWhatTheyHold) {
    RecordEntry entry;
    entry.set("count", std::int64_t{42}).set("negative", std::int64_t{-7}).set("name", u"Účet");
    // A number must fill the whole value: "12x" reads as nothing, not as 12.
    entry.set("junk", std::string_view("12x"));
    EXPECT_EQ(entry.number("count"), 42);
    EXPECT_EQ(entry.count("count"), 42u);
    EXPECT_EQ(entry.number("negative"), -7);
    // count is the reading without a sign, so -7 is a number but no count.
    EXPECT_EQ(entry.count("negative"), std::nullopt);
    EXPECT_EQ(entry.number("junk"), std::nullopt);
    EXPECT_EQ(entry.number("missing"), std::nullopt);
    EXPECT_EQ(entry.words("name"), u"Účet");
    // A stamp and the phase times, as every record keeps them.
    const platform::FileStamp stamp{{~std::uint64_t{0}, 12345}, 1 << 30, -5, 99};
    // The prefix keeps several stamps apart in one entry, so asking for "database_" finds nothing
    // here. The stamp holds the largest unsigned 64-bit number and a negative one, which a
    // narrower or wrongly signed conversion would change.
    restore::setStamp(entry, "backup_", stamp);
    EXPECT_EQ(restore::stampOf(entry, "backup_"), stamp);
    EXPECT_EQ(restore::stampOf(entry, "database_"), std::nullopt);
    restore::setTimes(entry, {100, 2000, 300, 40});
    EXPECT_EQ(restore::timesOf(entry), (restore::PhaseTimes{100, 2000, 300, 40}));
}

class RecordFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() / ("obnova záznamy " + std::string(info->name()));
        // Clears what a run that never reached TearDown may have left; old entries would upset the
        // counts below.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a file that cannot be deleted does
        // not fail a test that passed.
        std::filesystem::remove_all(root_, ignored);
    }
    std::u16string file(const char* name) const { return (root_ / name).u16string(); }
    std::filesystem::path root_;
};

// Jobs of one folder run and processes of one program folder add their entries at once: none
// fails, none is lost, none is mixed into another.
TEST_F(RecordFileTest, WritersAtOnceKeepEveryEntry) {
    const restore::RecordFile records(file("ob.overeni"));
    constexpr int kWriters = 8;
    constexpr int kEach = 100;
    std::vector<std::thread> writers;
    // Each thread raises only its own counter, and the vector is not resized while they run, so no
    // lock is needed; the counters are read after the joins.
    std::vector<int> failures(kWriters, 0);
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop goes on changing it. What is captured by
        // reference outlives the threads, which are joined below.
        writers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                RecordEntry entry;
                entry.set("writer", std::int64_t{w}).set("n", std::int64_t{i});
                entry.set("filler", std::string_view(std::string(300, 'x')));
                if (records.append(entry) != 0) ++failures[w];
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(failures[w], 0) << "writer " << w;
    const std::vector<RecordEntry> entries = records.read();
    ASSERT_EQ(entries.size(), static_cast<size_t>(kWriters * kEach));
    // Holds the number expected next from each writer. Together with the total of 8 * 100 = 800
    // entries, a lost, repeated or swapped entry shows up as a mismatch.
    std::vector<int> next(kWriters, 0);
    for (const RecordEntry& entry : entries) {
        const auto writer = entry.number("writer");
        ASSERT_TRUE(writer && *writer >= 0 && *writer < kWriters);
        // Each writer's own entries in the order it wrote them.
        EXPECT_EQ(entry.number("n"), next[static_cast<size_t>(*writer)]++);
    }
}

TEST_F(RecordFileTest, OlderPartMovesAsideAndIsStillRead) {
    // Thirty entries with 100 bytes of filler each come to more than 3000 bytes, so the limit of
    // 2000 must be crossed. The check against 2200 leaves room for the size to pass the limit by
    // about one entry.
    const restore::RecordFile records(file("ob.overeni"), false, 2000);
    for (int i = 0; i < 30; ++i) {
        RecordEntry entry;
        entry.set("n", std::int64_t{i}).set("filler", std::string_view(std::string(100, 'y')));
        ASSERT_EQ(records.append(entry), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(root_ / "ob.overeni.1"));
    EXPECT_LE(std::filesystem::file_size(root_ / "ob.overeni"), 2200u);
    const std::vector<RecordEntry> entries = records.read();
    ASSERT_FALSE(entries.empty());
    // The newest last, whatever part of the older ones went.
    EXPECT_EQ(entries.back().number("n"), 29);
    // Entries may go missing only at the old end: neighbours must differ by exactly one, also
    // where the older part meets the newer.
    for (size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(*entries[i].number("n"), *entries[i - 1].number("n") + 1);
    }
}

TEST_F(RecordFileTest, ReadFromItsEndTakesOnlyWholeEntries) {
    const restore::RecordFile records(file("denik"));
    for (int i = 0; i < 50; ++i) {
        RecordEntry entry;
        entry.set("n", std::int64_t{i});
        ASSERT_EQ(records.append(entry), 0);
    }
    // The limit cannot be a number of entries, since 100 would then return all 50. The cut may
    // fall inside a line, and that partial line must not appear.
    const std::vector<RecordEntry> tail = records.read(100);
    ASSERT_FALSE(tail.empty());
    EXPECT_LT(tail.size(), 50u);
    EXPECT_EQ(tail.back().number("n"), 49);
    // A file that was never written reads as no entries.
    EXPECT_TRUE(restore::RecordFile(file("neni")).read().empty());
}

}  // namespace
