#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "platform/Files.h"
#include "platform/OsError.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

class Files : public TempFolder {};

TEST_F(Files, ExistenceIsForFilesOnly) {
    writeFile(u"talux.gdb", "x");
    std::filesystem::create_directory(root_ / u"slozka.gdb");
    EXPECT_TRUE(platform::fileExists(path(u"talux.gdb")));
    EXPECT_FALSE(platform::fileExists(path(u"slozka.gdb")));
    EXPECT_FALSE(platform::fileExists(path(u"neni.gdb")));
}

#ifndef _WIN32
TEST_F(Files, ExistenceFollowsLinks) {
    writeFile(u"talux.gdb", "x");
    std::filesystem::create_symlink(root_ / u"talux.gdb", root_ / u"odkaz.gdb");
    std::filesystem::create_symlink(root_ / u"neni.gdb", root_ / u"mrtvy.gdb");
    EXPECT_TRUE(platform::fileExists(path(u"odkaz.gdb")));
    EXPECT_FALSE(platform::fileExists(path(u"mrtvy.gdb")));
}
#endif

TEST_F(Files, CopyReplacesTheTarget) {
    writeFile(u"talux.gdb", "current database");
    writeFile(u"zaltalux.gdb", "an older and longer safety copy");
    EXPECT_EQ(platform::copyFileReplacing(path(u"talux.gdb"), path(u"zaltalux.gdb")), 0);
    EXPECT_EQ(readFile(u"zaltalux.gdb"), "current database");
}

TEST_F(Files, FailedCopyReportsAndKeepsTheEarlierCopy) {
    writeFile(u"zaltalux.gdb", "older copy");
    EXPECT_NE(platform::copyFileReplacing(path(u"neni.gdb"), path(u"zaltalux.gdb")), 0);
    EXPECT_EQ(readFile(u"zaltalux.gdb"), "older copy");
}

TEST_F(Files, FolderCreationIsOneLevel) {
    EXPECT_TRUE(platform::createDirectory(path(u"Firma")));
    EXPECT_FALSE(platform::createDirectory(path(u"Firma")));
    EXPECT_FALSE(platform::createDirectory(path(u"a") + platform::kSeparator + u"b"));
    EXPECT_TRUE(std::filesystem::is_directory(root_ / u"Firma"));
    EXPECT_FALSE(std::filesystem::exists(root_ / u"a"));
}

TEST_F(Files, ListingTakesBackupsOfAnyCaseAndFoldersSorted) {
    for (const char16_t* name :
         {u"firma.gbk", u"Base.GBK", u"zeta.Gbk", u"poznamky.txt", u"a.gbk.bak", u"x.gbkx"}) {
        writeFile(name, "x");
    }
    std::filesystem::create_directory(root_ / u"old.gbk");
    std::filesystem::create_directory(root_ / u"jina");
#ifdef _WIN32
    writeFile(u"skryta.gbk", "x");
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(path(u"skryta.gbk").c_str()),
                       FILE_ATTRIBUTE_HIDDEN);
    writeFile(u"systemova.gbk", "x");
    SetFileAttributesW(reinterpret_cast<const wchar_t*>(path(u"systemova.gbk").c_str()),
                       FILE_ATTRIBUTE_SYSTEM);
#else
    writeFile(u".skryta.gbk", "x");
#endif
    const std::vector<std::u16string> expected = {u"[old.gbk]", u"Base.GBK", u"firma.gbk",
                                                  u"zeta.Gbk"};
    EXPECT_EQ(platform::listEntries(root_.u16string(), u".gbk"), expected);
}

TEST_F(Files, ListingOfAnEmptyFolderIsEmpty) {
    EXPECT_TRUE(platform::listEntries(root_.u16string(), u".gbk").empty());
}

TEST_F(Files, ListingOfAFolderThatIsGoneRaisesTheSystemsError) {
    EXPECT_THROW(platform::listEntries(path(u"neni"), u".gbk"), platform::OsError);
}

TEST(ListingOrder, LetterCaseDoesNotCount) {
    std::vector<std::u16string> names = {u"b.gbk", u"A.gbk", u"a.gbk", u"[c.gbk]", u"B.gbk"};
    std::sort(names.begin(), names.end(), platform::listingLess);
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"[c.gbk]", u"A.gbk", u"a.gbk", u"B.gbk", u"b.gbk"}));
}

}  // namespace
