// One backup on every core: gbak restores the data with its indexes inactive, builders build them
// at once. What the route leaves is what a plain restore leaves; where it cannot run, or fails
// where a plain restore would not, the plain route runs and the log's first line says why.
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>

#include "FirebirdFixture.h"
#include "PipelineHelpers.h"
#include "platform/Text.h"
#include "restore/texts/SplitTexts.h"

namespace {

using testing::HasSubstr;

class SplitRouteTest : public FirebirdTest {
protected:
    // A backup of every kind of index: primary and unique keys, a foreign key (and one of a
    // unique key), descending, computed, a plain unique index, and one inactive in the backed-up
    // database; rows enough that every build does work.
    fs::path schemaBackup() {
        const fs::path db = root_ / "schema.fdb";
        const fs::path script = root_ / "schema.sql";
        std::ofstream(script)
            << "create database '" << db.string() << "' page_size 8192;\n"
            << "create table firma (id integer not null primary key, ico varchar(12) not null "
               "unique, nazev varchar(80), mesto varchar(40));\n"
            << "create table faktura (id integer not null, cislo varchar(20), firma integer "
               "references firma (id), ico varchar(12) references firma (ico), castka "
               "numeric(15,2), datum date, constraint pk_faktura primary key (id));\n"
            << "create descending index faktura_datum on faktura (datum);\n"
            << "create index faktura_velke on faktura computed by (upper(cislo));\n"
            << "create unique index firma_nazev on firma (nazev);\n"
            << "create index faktura_castka on faktura (castka);\n"
            << "alter index faktura_castka inactive;\n"
            << "set term ^;\n"
            << "execute block as declare i int = 0; begin while (i < 3000) do begin\n"
            << "  insert into firma values (:i, 'ICO' || :i, 'Firma ' || :i, 'Mesto ' || mod(:i, 7));\n"
            << "  i = i + 1; end\n"
            << "  i = 0; while (i < 20000) do begin\n"
            << "  insert into faktura values (:i, 'f' || :i, mod(:i, 3000), 'ICO' || mod(:i * 7, 3000),\n"
            << "    :i * 1.5, dateadd(mod(:i, 900) day to date '2020-01-01'));\n"
            << "  i = i + 1; end end^\n"
            << "set term ;^\ncommit;\n";
        const fs::path backup = backups_ / "Firma.gbk";
        const ShellResult made = shell("isql-fb -q -i " + quoted(script) + " 2>&1 && gbak -b " +
                                       quoted(db) + " " + quoted(backup) + " 2>&1");
        EXPECT_EQ(made.status, 0) << made.output;
        fs::remove(db);
        return backup;
    }

    std::string firstLine(const fs::path& log) {
        const std::string text = bytesOf(log);
        return text.substr(0, text.find('\n'));
    }
};

// What a database is, as far as a restore decides it: its definitions as isql writes them, its
// indexes (each active or not, unique, ascending or not) with their statistics, its rows, its
// header's flags.
struct DatabaseLook {
    std::string ddl;
    std::string indexes;
    std::string rows;
    std::string flags;
};

DatabaseLook lookAt(const fs::path& database) {
    DatabaseLook look;
    std::string ddl = shell("isql-fb -x " + quoted(database) + " 2>&1").output;
    // The file's own name and the moment of the extract are no part of what it is.
    std::string kept;
    std::istringstream lines(ddl);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("CREATE DATABASE") != std::string::npos || line.rfind("/*", 0) == 0) continue;
        kept += line + "\n";
    }
    look.ddl = kept;
    look.indexes = shell("printf '%s\\n' \"set list on; select trim(rdb\\$index_name) n, "
                         "rdb\\$index_inactive a, rdb\\$unique_flag u, rdb\\$index_type t, "
                         "cast(rdb\\$statistics as numeric(18,9)) s from rdb\\$indices where "
                         "rdb\\$system_flag = 0 order by 1;\" | isql-fb -q " +
                         quoted(database) + " 2>&1")
                       .output;
    look.rows = shell("printf '%s\\n' 'set list on; select (select count(*) from firma) f, "
                      "(select count(*) from faktura) k, (select sum(castka) from faktura) s from "
                      "rdb$database;' | isql-fb -q " +
                      quoted(database) + " 2>&1")
                    .output;
    const std::string header = bytesOf(database).substr(0, 64);
    look.flags = std::to_string(static_cast<unsigned char>(header.at(42)) |
                                (static_cast<unsigned char>(header.at(43)) << 8));
    return look;
}

TEST_F(SplitRouteTest, LeavesTheDatabaseAPlainRestoreLeaves) {
    const fs::path backup = schemaBackup();
    const fs::path plain = root_ / "plain.fdb";
    const ShellResult restored =
        shell("gbak -c " + quoted(backup) + " " + quoted(plain) + " 2>&1");
    ASSERT_EQ(restored.status, 0) << restored.output;
    EXPECT_TRUE(restoreFile(backup));
    const fs::path database = this->database("Firma", "talux.gdb");
    EXPECT_THAT(firstLine(program_ / "ob.log"), HasSubstr("gbak obnovuje data s neaktivními indexy"));
    EXPECT_THAT(bytesOf(program_ / "ob.log"), HasSubstr("obnova: vytvořeno indexů: 8"));
    // gbak ran with the indexes inactive; the record is the plain restore, which gives this
    // database by hand.
    EXPECT_THAT(platform::toUtf8Lossy(lastGbakLine()), HasSubstr(" -REP -i "));
    EXPECT_THAT(bytesOf(program_ / "ob.BAT"), testing::Not(HasSubstr(" -i ")));
    const DatabaseLook split = lookAt(database);
    const DatabaseLook expected = lookAt(plain);
    EXPECT_EQ(split.ddl, expected.ddl);
    EXPECT_EQ(split.indexes, expected.indexes);
    EXPECT_THAT(split.indexes, HasSubstr("FAKTURA_CASTKA"));
    EXPECT_EQ(split.rows, expected.rows);
    EXPECT_EQ(split.flags, expected.flags);
    const ShellResult validated = shell("gfix -v -full " + quoted(database) + " 2>&1");
    EXPECT_EQ(validated.status, 0) << validated.output;
    EXPECT_EQ(validated.output, "");
    // Nothing of the route stays: its engine's root, its scripts, its catalog.
    EXPECT_TRUE(privateFolders(database.parent_path()).empty());
    EXPECT_TRUE(privateFolders(fs::temp_directory_path(), "obnova-firebird-").empty());
}

// An index the data will not take (every row the same key of a unique index) stays inactive as
// gbak leaves it: the database shut down, brought online by gfix, the warning a plain restore
// gives, and the log names the index with the engine's words.
TEST_F(SplitRouteTest, IndexThatCannotBeBuiltIsThePlainRestoresWarning) {
    fs::copy_file(samples_ / "Index.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_THAT(firstLine(program_ / "ob.log"), HasSubstr("gbak obnovuje data s neaktivními indexy"));
    const std::string log = bytesOf(program_ / "ob.log");
    EXPECT_THAT(log, HasSubstr("obnova: index FIRMA_KLIC nelze aktivovat:"));
    EXPECT_THAT(log, HasSubstr("attempt to store duplicate value"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 2);
    const ShellResult inactive = shell(
        "printf '%s\\n' \"select rdb\\$index_inactive from rdb\\$indices where rdb\\$index_name = "
        "'FIRMA_KLIC';\" | isql-fb -q " +
        quoted(database("Firma", "talux.gdb")) + " 2>&1");
    EXPECT_THAT(inactive.output, HasSubstr("1"));
}

// A stop while the indexes build ends every builder: the database stays as it was, nothing of the
// route is left, and no tool of it runs on.
TEST_F(SplitRouteTest, StopWhileTheIndexesBuildEndsEveryBuilder) {
    const fs::path backup = schemaBackup();
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    const int rowsBefore = rowCount(database("Firma", "talux.gdb"));
    std::atomic<int> builds{0};
    std::thread stopper;
    view_.tool = [&](const platform::Command& command,
                     const platform::RunOptions&) -> std::optional<platform::RunResult> {
        const bool builder = std::any_of(command.arguments.begin(), command.arguments.end(),
                                         [](const platform::Argument& a) {
                                             return a.text.find(u"obnova-index-") != std::u16string::npos;
                                         });
        // The operator's Přerušit once the first builders have begun.
        if (builder && builds++ == 0) {
            stopper = std::thread([stop = view_.stop] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                stop->request();
            });
        }
        return std::nullopt;
    };
    EXPECT_FALSE(restoreFile(backup));
    if (stopper.joinable()) stopper.join();
    EXPECT_GE(builds.load(), 1);
    EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), rowsBefore);
    EXPECT_TRUE(privateFolders(database("Firma", "talux.gdb").parent_path()).empty());
    EXPECT_TRUE(privateFolders(fs::temp_directory_path(), "obnova-firebird-").empty());
    // (The pattern does not match the shell that looks for it.)
    const ShellResult running = shell("pgrep -f 'obnova-inde[x]-' || true");
    EXPECT_EQ(running.output, "");
}

// Where the route cannot run or fails where a plain restore would not, the plain route restores,
// and the log's first line says why; the settings' cap on processes caps the builders.
TEST_F(SplitRouteTest, PlainRouteRunsWhereTheSplitOneCannotAndSaysWhy) {
    using restore::PlainRouteWhy;
    const fs::path backup = schemaBackup();
    const auto withArgument = [](const platform::Command& command, std::u16string_view part) {
        return std::any_of(command.arguments.begin(), command.arguments.end(),
                           [part](const platform::Argument& a) {
                               return a.text.find(part) != std::u16string::npos;
                           });
    };
    const platform::RunResult odd{true, 1, {}, 0, false};
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::u16string firstLine;
        size_t jobs;
    } cases[] = {
        {"gbak that stands in no installation",
         [&] {
             std::ofstream(program_ / "gbak") << "#!/bin/sh\nexec gbak \"$@\"\n";
             fs::permissions(program_ / "gbak", fs::perms::owner_all);
         },
         restore::plainRouteNote(PlainRouteWhy::NoEngineRoot), 1},
        {"a temporary folder where no root can be made",
         [&] {
             std::ofstream(root_ / "no folder") << "a file";
             ::setenv("TMPDIR", (root_ / "no folder").c_str(), 1);
         },
         restore::plainRouteNote(PlainRouteWhy::RootNotMade), 1},
        {"an engine that reads no settings of its own",
         [&] {
             view_.tool = [&](const platform::Command& command, const platform::RunOptions&)
                 -> std::optional<platform::RunResult> {
                 if (withArgument(command, u"obnova-zkouska.sql")) return odd;
                 return std::nullopt;
             };
         },
         restore::plainRouteNote(PlainRouteWhy::EngineRefused), 1},
        {"a build that fails as no plain restore would",
         [&] {
             view_.tool = [&](const platform::Command& command, const platform::RunOptions& options)
                 -> std::optional<platform::RunResult> {
                 if (!withArgument(command, u"obnova-index-")) return std::nullopt;
                 if (options.onOutput) options.onOutput("Fatal lock manager error: invalid lock id\n");
                 return odd;
             };
         },
         u"obnova: souběžné vytváření indexů selhalo", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view_ = RecordingView();
        fs::remove(program_ / "gbak");
        c.arrange();
        EXPECT_TRUE(restoreFile(backup));
        ::unsetenv("TMPDIR");
        EXPECT_EQ(view_.jobs.size(), c.jobs);
        // The note's own words, before the system's reason in brackets.
        const std::string first = firstLine(program_ / "ob.log");
        std::string expected = platform::toUtf8Lossy(c.firstLine);
        expected = expected.substr(0, expected.find(" ("));
        expected = expected.substr(0, expected.find(";"));
        EXPECT_EQ(first.rfind(expected, 0), 0u) << first;
        EXPECT_THAT(bytesOf(program_ / "ob.log"), testing::Not(HasSubstr("obnova: vytvořeno indexů")));
        EXPECT_THAT(lookAt(database("Firma", "talux.gdb")).rows, HasSubstr("20000"));
    }
    // [SOUBEZNE] 2: two builders at most.
    view_ = RecordingView();
    state_.GlSoubezne = 2;
    EXPECT_TRUE(restoreFile(backup));
    EXPECT_THAT(firstLine(program_ / "ob.log"), HasSubstr("nejvýš 2 procesy Firebirdu souběžně"));
    EXPECT_THAT(bytesOf(program_ / "ob.log"), HasSubstr("souběžně nejvýš 2,"));
}

}  // namespace
