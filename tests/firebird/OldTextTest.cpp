// Old backups whose Czech text gbak refuses ("Malformed string", "Use -FIX_FSS_DATA option."):
// restored again with the conversion gbak names, from the settings' code page, with the real gbak
// and read back through a UTF8 connection.
#include <gmock/gmock.h>

#include <fstream>

#include "FirebirdFixture.h"
#include "platform/Text.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::u16string u16(const fs::path& p) { return p.u16string(); }

// What a UTF8 connection reads of the restored database: the text of row 1 and the table's
// description.
std::string readBack(const fs::path& database) {
    return shell("printf '%s\\n' 'select nazev from firma where id = 1;' "
                 "\"select rdb\\$description from rdb\\$relations where rdb\\$relation_name = "
                 "'FIRMA';\" | isql-fb -q -ch UTF8 " +
                 quoted(database) + " 2>&1")
        .output;
}

class OldTextTest : public FirebirdTest {};

// gbak names the metadata first, then the data: three attempts, each switch only once named, and
// the letters come back right. The notice and the log say what was converted and from where; the
// record holds the switches.
TEST_F(OldTextTest, OldTextIsConvertedFromWindows1250) {
    fs::copy_file(samples_ / "Stary.gbk", backups_ / "Stary.gbk");
    createMarkedDatabase(database("Stary", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Stary", "talux.gdb"));
    EXPECT_TRUE(restoreFile(backups_ / "Stary.gbk"));
    const std::string text = readBack(database("Stary", "talux.gdb"));
    EXPECT_THAT(text, HasSubstr("ČčšáCKAX"));
    EXPECT_THAT(text, HasSubstr("PČčISXY"));
    EXPECT_EQ(rowCount(database("Stary", "talux.gdb")), 2);
    EXPECT_EQ(identityOf(database("Stary", "zaltalux.gdb")), before);
    ASSERT_EQ(view_.jobs.size(), 3u);
    const std::string record = bytesOf(program_ / "ob.BAT");
    EXPECT_THAT(record, HasSubstr(" -fix_fss_metadata WIN1250 -fix_fss_data WIN1250 "));
    const std::string log = bytesOf(program_ / "ob.log");
    EXPECT_EQ(log.rfind("obnova: záloha obsahuje text ve staré kódové stránce", 0), 0u) << log;
    EXPECT_THAT(log, HasSubstr("-fix_fss_metadata WIN1250 -fix_fss_data WIN1250"));
    // Nothing of the failed attempts stays.
    EXPECT_TRUE(privateFolders(program_ / "data" / "Stary").empty());
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"V pořádku");
    const std::string said = platform::toUtf8Lossy(view_.notices[0].text());
    EXPECT_THAT(said, HasSubstr("Text byl při obnově převeden z kódové stránky WIN1250."));
    EXPECT_THAT(said, HasSubstr(platform::toUtf8Lossy(u16(backups_ / "Stary.gbk"))));
}

// A backup that restores as it is never gets the switches.
TEST_F(OldTextTest, ModernBackupGetsNoSwitch) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(view_.jobs.size(), 1u);
    EXPECT_THAT(bytesOf(program_ / "ob.BAT"), Not(HasSubstr("fix_fss")));
    EXPECT_THAT(platform::toUtf8Lossy(view_.notices.at(0).text()), Not(HasSubstr("kódové stránky")));
}

// The code page the settings name: another firm's (Windows-1252 reads C8 E8 as "Èè"); one
// Firebird does not know, one that cannot hold the backup's bytes, or a name gbak cannot take,
// fails and says where to set it, with the database untouched.
TEST_F(OldTextTest, CodePageFromTheSettings) {
    struct Case {
        const char16_t* codePage;
        bool restored;
        size_t attempts;
        std::string says;
    };
    const Case cases[] = {
        {u"WIN1252", true, 3, "ÈèšáCKAX"},
        {u"NESMYSL", false, 2, "Firebird nezná kódovou stránku"},
        // A code page that cannot hold the bytes (C8 E8 is no UTF-8): gbak refuses them again.
        {u"UTF8", false, 3, "z kódové stránky UTF8 se také nepodařila"},
        {u"WIN 1250", false, 1, "není v souboru nastavení (oddíl [KODOVANI]) zapsána platným názvem"},
    };
    fs::copy_file(samples_ / "Stary.gbk", backups_ / "Stary.gbk");
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::toUtf8Lossy(c.codePage));
        view_ = RecordingView();
        fs::remove_all(program_ / "data" / "Stary");
        createMarkedDatabase(database("Stary", "talux.gdb"));
        const DatabaseIdentity before = identityOf(database("Stary", "talux.gdb"));
        state_.GlKodovani = c.codePage;
        EXPECT_EQ(restoreFile(backups_ / "Stary.gbk"), c.restored);
        EXPECT_EQ(view_.jobs.size(), c.attempts);
        EXPECT_TRUE(privateFolders(program_ / "data" / "Stary").empty());
        if (c.restored) {
            EXPECT_THAT(readBack(database("Stary", "talux.gdb")), HasSubstr(c.says));
            continue;
        }
        EXPECT_EQ(identityOf(database("Stary", "talux.gdb")), before);
        ASSERT_EQ(view_.notices.size(), 1u);
        const std::string said = platform::toUtf8Lossy(view_.notices[0].text());
        EXPECT_THAT(said, HasSubstr(c.says));
        EXPECT_THAT(said, HasSubstr("[KODOVANI]"));
    }
}

// A folder run converts what needs it and nothing else, and tells it once at its end.
TEST_F(OldTextTest, FolderRunConvertsWhatNeedsIt) {
    fs::copy_file(samples_ / "Stary.gbk", backups_ / "Stary.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFolder(backups_));
    EXPECT_THAT(readBack(database("Stary", "talux.gdb")), HasSubstr("ČčšáCKAX"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_THAT(bytesOf(program_ / "ob.Firma.gbk.log"), Not(HasSubstr("staré kódové stránce")));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    const std::string said = platform::toUtf8Lossy(view_.notices[0].text());
    EXPECT_THAT(said, HasSubstr(platform::toUtf8Lossy(u16(backups_ / "Stary.gbk"))));
    EXPECT_THAT(said, Not(HasSubstr(platform::toUtf8Lossy(u16(backups_ / "Firma.gbk")))));
}

}  // namespace
