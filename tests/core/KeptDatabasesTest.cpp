// Which files are a database's kept databases, in which order, and the dated names they get.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Paths.h"
#include "restore/steps/KeptDatabases.h"

namespace {

// Each test gets a folder named after itself, so the tests don't see one another's files. The
// bytes given to make() can later tell which file ended up under which name.
class KeptDatabases : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = std::filesystem::temp_directory_path() / ("obnova uchovane " + std::string(info->name()));
        // Files left by a run that was cut short would be listed as kept databases.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        // With an error code the removal doesn't throw for a file system error, so a failed
        // clean-up can't spoil a finished test.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::u16string at(const char* name) const { return (root_ / name).u16string(); }
    void make(const char* name, const std::string& bytes = "db") const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
    }
    std::filesystem::path root_;
};

TEST_F(KeptDatabases, TheSafetyCopyFirstThenTheDatedOnesNewestFirst) {
    for (const char* name : {"talux.gdb", "zaltalux.gdb", "zaltalux-20261216-031500.gdb",
                             "zaltalux-20270102-031500.gdb", "zaltalux-20270102-031500-2.gdb",
                             "zaltalux-20261216-031500-10.gdb", "zalvorn.gdb", "zaltalux.gdb.bak",
                             "zaltalux-2027.gdb", "zaltalux-nesmysl-031500.gdb", "talux.gdb.obnova-historie"}) {
        make(name);
    }
    // A well-formed dated name is not enough: a folder that has one must stay out of the list.
    std::filesystem::create_directory(root_ / "zaltalux-20250101-000000.gdb");
    const auto kept = restore::keptDatabases(at("talux.gdb"));
    std::vector<std::u16string> names;
    for (const auto& one : kept) names.emplace_back(platform::lastName(one.path));
    // Within one moment the higher number comes first, and the name without a number comes last.
    const std::vector<std::u16string> expected = {
        u"zaltalux.gdb", u"zaltalux-20270102-031500-2.gdb", u"zaltalux-20270102-031500.gdb",
        u"zaltalux-20261216-031500-10.gdb", u"zaltalux-20261216-031500.gdb"};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(kept.front().safetyCopy);
    // Five files of the two bytes that make() writes by default: 5 * 2 = 10.
    EXPECT_EQ(restore::keptBytes(kept), 10u);
    EXPECT_TRUE(restore::isKeptName(at("talux.gdb"), at("zaltalux-20261216-031500.gdb")));
    EXPECT_FALSE(restore::isKeptName(at("talux.gdb"), at("talux.gdb")));
    EXPECT_FALSE(restore::isKeptName(at("talux.gdb"), at("zalvorn.gdb")));
    // The right name in another folder doesn't count.
    EXPECT_FALSE(restore::isKeptName(at("talux.gdb"),
                                     (root_.parent_path() / "zaltalux.gdb").u16string()));
}

// A file moved aside takes the moment it was last written, and the next free number of that
// moment: nothing there is ever replaced.
TEST_F(KeptDatabases, DatedNamesAreNewAndTellWhenTheFileWasLastWritten) {
    make("zaltalux.gdb", "first");
    make("druha.gdb", "second");
    const auto moment = std::filesystem::last_write_time(root_ / "zaltalux.gdb");
    // With equal write times the second move meets the first one's name and has to take a number.
    std::filesystem::last_write_time(root_ / "druha.gdb", moment);
    std::u16string first;
    std::u16string second;
    ASSERT_EQ(restore::moveToDatedName(at("zaltalux.gdb"), at("talux.gdb"), first), 0);
    ASSERT_EQ(restore::moveToDatedName(at("druha.gdb"), at("talux.gdb"), second), 0);
    EXPECT_NE(first, second);
    // Without "-2.gdb" (6 characters) and ".gdb" (4), folder and moment must be the same.
    EXPECT_EQ(second.substr(0, second.size() - 6), first.substr(0, first.size() - 4));
    EXPECT_EQ(second.substr(second.size() - 6), u"-2.gdb");
    EXPECT_TRUE(restore::isKeptName(at("talux.gdb"), first));
    std::ifstream in{std::filesystem::path(first)};
    std::string bytes;
    in >> bytes;
    // The second move left the first file's content alone.
    EXPECT_EQ(bytes, "first");
    // Some time in April 1971, whatever the time zone; the third of its second.
    const std::u16string dated = restore::datedKeptName(at("talux.gdb"), 40000000, 2);
    // "zaltalux-" has 9 characters and "197104" 6, hence 15. The 40000000 seconds end on 8 April
    // 1971 in UTC, far enough from either end of the month.
    EXPECT_EQ(std::u16string(platform::lastName(dated)).substr(0, 15), u"zaltalux-197104");
    // The count starts at zero, so 2 gives "-3".
    EXPECT_EQ(dated.substr(dated.size() - 6), u"-3.gdb");
}

}  // namespace
