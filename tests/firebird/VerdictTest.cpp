// A verdict that checks what came back, and opens that never wait: with the real gbak behind
// stand-ins that lie about one thing each, and FIFOs planted at every name the tool reads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <atomic>
#include <fstream>
#include <future>

#include "FirebirdFixture.h"
#include "platform/Text.h"

namespace {

using ::testing::HasSubstr;

struct LyingGbak {
    const char* name;
    // The stand-in's body after the version answer; $target is gbak's target.
    std::string body;
    // The backup it is given: the whole sample, or its first half.
    bool cut;
    // What the notice says of it beside gbak's words (empty: gbak's status said it).
    std::string says;
    // What came back is kept aside: the backup is to blame, a second try gives no more.
    bool keptAside = false;
};

class VerdictTest : public FirebirdTest {};

// gbak's status, its words and the restored file must all say the same: a stand-in that lies
// about any one of them replaces nothing, even without a safety copy, and the database stays the
// same file with the row no backup has.
TEST_F(VerdictTest, GbakThatLiesAboutOneThingReplacesNothing) {
    const LyingGbak cases[] = {
        {"successWithAnEmptyFile", "gbak \"$@\"; : >\"$target\"; exit 0\n", false,
         "obnovený soubor není databáze Firebirdu"},
        {"successWithNoDatabase",
         "gbak \"$@\"; yes obnova | head -c 1048576 >\"$target\"; exit 0\n", false,
         "obnovený soubor není databáze Firebirdu"},
        // A wrapper that loses gbak's status on a cut backup: gbak's own words say it.
        {"statusLostOnACutBackup", "gbak \"$@\"; exit 0\n", true,
         "Soubor zálohy je neúplný nebo poškozený.", true},
        {"successWithoutItsWords", "gbak \"$@\" >/dev/null 2>&1; exit $?\n", false,
         "neohlásil, že ji dokončil"},
        {"successOverADatabaseLeftShut",
         "gbak \"$@\" || exit $?\ngfix -shut full -force 0 \"$target\"; exit 0\n",
         false, "si odporují"},
        {"failureOverAGoodRestore", "gbak \"$@\"; exit 1\n", false, ""},
    };
    const std::string full = bytesOf(samples_ / "big.gbk");
    for (const LyingGbak& c : cases) {
        SCOPED_TRACE(c.name);
        view_ = RecordingView();
        view_.safetyCopy = false;
        fs::remove_all(program_ / "data" / "Firma");
        createMarkedDatabase(database("Firma", "talux.gdb"));
        const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
        std::ofstream(backups_ / "Firma.gbk", std::ios::binary)
            << (c.cut ? full.substr(0, full.size() / 2) : full);
        std::ofstream(program_ / "gbak") << "#!/bin/sh\n[ \"$1\" = -z ] && exec gbak -z\n"
                                            "for target; do :; done\n"
                                         << c.body;
        fs::permissions(program_ / "gbak", fs::perms::owner_all);
        EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
        EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
        EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
        EXPECT_EQ(keptFolders(program_ / "data" / "Firma").size(), c.keptAside ? 1u : 0u);
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"CHYBA");
        const std::string said = platform::toUtf8Lossy(view_.notices[0].text());
        EXPECT_THAT(said, HasSubstr("Databáze zůstala beze změny:"));
        if (!c.says.empty()) {
            EXPECT_THAT(said, HasSubstr(c.says));
        }
        EXPECT_TRUE(view_.restoredQuietly.empty());
    }
}

// A backup whose format byte is 0 is a damaged file, not one of a newer Firebird.
TEST_F(VerdictTest, FormatZeroIsToldAsDamagedNotNewer) {
    std::string bytes = bytesOf(samples_ / "Firma.gbk");
    bytes[3] = '\0';
    std::ofstream(backups_ / "Firma.gbk", std::ios::binary) << bytes;
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    const std::string said = platform::toUtf8Lossy(view_.notices[0].text());
    EXPECT_THAT(said, testing::Not(HasSubstr("novější Firebird")));
}

// Names the tool opens beside the database and in its state folder; another operator may plant
// a FIFO at the first. None blocks the run (which would hold the database's lock while waiting):
// a FIFO is no record, and the repeat it might have named keeps every database.
struct Planted {
    const char* name;
    std::function<fs::path(const FirebirdTest&, const fs::path& database)> at;
    // Left where it is (what stands at the lock file's name goes instead, so that nothing planted
    // there shuts a restore out).
    bool stays = true;
};

// Every name the tool reads or appends to beside the database or in the state folder: a FIFO
// planted there is neither waited on nor written through, and costs no database: the one before
// the second restore is kept under a dated name, the first restore's as the safety copy.
TEST_F(VerdictTest, FifoPlantedAtANameTheToolReadsBlocksNothing) {
    const Planted cases[] = {
        {"journalBesideTheDatabase",
         [](const FirebirdTest&, const fs::path& d) { return fs::path(d.string() + ".obnova-historie"); }},
        // Another operator can plant it in the shared database folder: it would shut every
        // restore of the database out.
        {"lockFile",
         [](const FirebirdTest&, const fs::path& d) { return fs::path(d.string() + ".obnova-zamek"); },
         false},
        {"verifications", [](const FirebirdTest&, const fs::path& d) {
             return d.parent_path().parent_path().parent_path() / "ob.overeni";
         }},
    };
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path db = database("Firma", "talux.gdb");
    for (const Planted& c : cases) {
        SCOPED_TRACE(c.name);
        view_ = RecordingView();
        fs::remove_all(program_ / "data" / "Firma");
        fs::remove(program_ / "ob.overeni");
        createMarkedDatabase(db);
        const DatabaseIdentity original = identityOf(db);
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        const DatabaseIdentity first = identityOf(db);
        const fs::path fifo = c.at(*this, db);
        fs::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
        view_ = RecordingView();
        auto run = std::async(std::launch::async, [&] { return restoreFile(backups_ / "Firma.gbk"); });
        if (run.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
            ADD_FAILURE() << "the restore still waited after two minutes: the FIFO is let go";
            // A writer ends the reader's wait; the test then ends too.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
        EXPECT_TRUE(run.get());
        EXPECT_EQ(rowCount(db), 3);
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(db.parent_path())) {
            if (entry.path().filename().string().rfind("zaltalux-", 0) == 0) {
                ++aside;
                EXPECT_EQ(identityOf(entry.path()), original);
            }
        }
        EXPECT_EQ(aside, 1);
        EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), first);
        EXPECT_EQ(fs::is_fifo(fifo), c.stays);
        fs::remove(fifo);
    }
}

}  // namespace
