#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>
#include <string>

#include "RecordingView.h"
#include "Waiting.h"
#include "app/RestoreState.h"
#include "app/Settings.h"
#include "restore/RestorePipeline.h"

namespace fs = std::filesystem;

// Runs a shell command, returning its exit status and standard output.
struct ShellResult {
    int status;
    std::string output;
};
ShellResult shell(const std::string& command);
std::string quoted(const fs::path& path);  // single-quoted for /bin/sh
std::string bytesOf(const fs::path& file);

// An isql-fb session attached to a database, as an operator's program would be. It goes the
// way a client does: its input ends, it detaches and exits, and this waits for it.
class HeldOpen {
public:
    explicit HeldOpen(const fs::path& database);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    // Whether isql said it was attached: a test that needs the database held must stop without.
    bool attached() const { return attached_; }

private:
    FILE* input_ = nullptr;
    bool attached_ = false;
};

// Which file a database is and whether it still holds the row no backup has: after a failed or
// refused restore the database must be this same file with this row.
struct DatabaseIdentity {
    std::uintmax_t inode = 0;
    int markedRows = -1;
    bool operator==(const DatabaseIdentity&) const = default;
};
std::ostream& operator<<(std::ostream& out, const DatabaseIdentity& identity);


// The Firebird the suite runs against, and what differs between the versions it runs against:
// Debian 12's Firebird 3.0 as it is installed, or (OBNOVA_TEST_FIREBIRD=4, scripts/with-firebird4)
// Firebird 4.0 from a Debian 13 root, its gbak, gfix and isql-fb first on PATH.
struct FirebirdUnderTest {
    int major = 3;
    // The format its gbak writes (Firebird 3.0: 10; 4.0 and 5.0: 11).
    unsigned char backupFormat = 10;
    // A format its gbak cannot read, and whether the tool knows the Firebird that writes it (and
    // so refuses it before gbak runs) or leaves it to gbak's words: no Firebird the table knows
    // writes a format newer than 4.0's.
    unsigned char newerFormat = 11;
    bool newerKnownBeforeGbak = true;
    // Whether its tools run for any operator: Firebird 4's root is entered as root only.
    bool toolsRunAsAnyone = true;
};
const FirebirdUnderTest& firebirdUnderTest();

// A program folder (with blanks in its name) beside a folder of real backups, and a pipeline
// state pointing at it with both data roots in the program folder.
class FirebirdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();  // makes the sample backups once
    static void makeOldTextBackup();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Creates a database at `path` (replacing what is there) with table firma holding `rows` rows.
    static void createDatabase(const fs::path& path, int rows);
    // Number of rows in table firma (with this id), or -1 when the database cannot be read.
    static int rowCount(const fs::path& database);
    static int rowsWithId(const fs::path& database, int id);
    // The first number isql prints for a select, or -1 when it fails.
    static int numberFrom(const fs::path& database, const std::string& select);
    // Runs statements in the database with isql-fb; the test fails where they do not run.
    static void sql(const fs::path& database, const std::string& statements);
    // A database of 7 rows plus the marked row (id -1), which no sample backup holds.
    static void createMarkedDatabase(const fs::path& path);
    static DatabaseIdentity identityOf(const fs::path& database);

    // Moments of gbak's work at which a stand-in gbak (the real one, with a stop) stops: it
    // touches stoppedFlag() and waits (at most two minutes) for releaseFlag() before it goes on.
    enum class Stop { BeforeStart, MidData, IndexActivation, AfterTheEnd };
    void writeStoppingGbak(Stop stop);
    fs::path stoppedFlag() const { return root_ / "gbak zastaven"; }
    fs::path releaseFlag() const { return root_ / "gbak pokracuj"; }
    // The id of the gbak a stand-in froze (SIGSTOP), while it is frozen.
    fs::path frozenFlag() const { return root_ / "gbak zmrazen"; }
    // Lets a gbak the stand-in froze go on (it ends at its next word where nobody reads them),
    // or kills it: by its recorded id, at the end of every test and wherever a test killed the
    // run that read it.
    void thawFrozenGbak();
    // Lets it go on and returns at once: a stop that ends it then meets it working, as a stop
    // meets gbak (one killed while frozen could leave Firebird's lock table held).
    void letFrozenGbakGo();
    // The run's own folders left in a database folder.
    static std::vector<fs::path> privateFolders(const fs::path& databaseFolder,
                                                const std::string& prefix = ".obnova-");
    // The folders of restored data kept for the operator, under a visible name.
    static std::vector<fs::path> keptFolders(const fs::path& databaseFolder) {
        return privateFolders(databaseFolder, "obnovena-data-");
    }

    // Runs the pipeline in single-file mode on `backup`, or folder mode on a folder; `prepare`,
    // when set, gets the pipeline first (a test stops it at a step, shortens a time limit).
    bool restoreFile(const fs::path& backup);
    std::function<void(restore::RestorePipeline&)> prepare_;
    // The command line of the last gbak the pipeline ran, as it was run.
    std::u16string lastGbakLine() const;
    bool restoreFolder(const fs::path& folder);
    // Verifies a backup, or every backup of a folder, instead.
    bool verify(const fs::path& path);
    // Puts the newest kept database of `database` back; lets one kept database go.
    bool undo(const fs::path& database);
    bool forget(const fs::path& database, const fs::path& kept);

    fs::path database(const std::string& soubor, const std::string& file) const {
        return program_ / "data" / soubor / file;
    }

    // Firma.gbk (3 rows), base.gbk (5 rows), big.gbk (20000 rows), each of its own database;
    // Index.gbk, whose unique index cannot be activated; Stary.gbk, with Windows-1250 bytes in a
    // UNICODE_FSS column (row 1) and in the table's description.
    static fs::path samples_;
    // Firebird's lock folder of this run, where it made one.
    static fs::path lockFolder_;
    fs::path root_, program_, backups_;
    app::RestoreState state_;
    app::Installation installation_;
    RecordingView view_;
};

// gbak exits 2 when it restored the data but could not activate every index, leaves the database
// shut down, and says so. This stand-in runs the real gbak and then leaves it so with the real
// gfix, in the real gbak's words.
void writeGbakThatLeavesItOffline(const fs::path& program);
