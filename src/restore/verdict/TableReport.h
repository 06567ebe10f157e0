#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restore/verdict/GbakOutput.h"

namespace restore {

// What the restored database itself holds, as isql counted it: each table's records (-1 where
// that table could not be read), and the indexes that are not active in it.
struct DatabaseCounts {
    struct Table {
        std::string name;
        std::int64_t records = -1;
        bool operator==(const Table&) const = default;
    };
    std::vector<Table> tables;
    std::vector<std::string> inactiveIndexes;
    bool operator==(const DatabaseCounts&) const = default;
};

// The script isql runs for them: every table of the database's own (no view, no system table,
// no external or temporary one) with its count, each read on its own so that one damaged table
// leaves the others counted; then the inactive indexes. Nothing it names comes from outside:
// the names are the database's, quoted as Firebird quotes them.
std::string countScript();
// What isql printed for it (`set list on`: a name, blanks, the value); nullopt where it printed
// no count at all.
std::optional<DatabaseCounts> parseCounts(std::string_view output);

// One table as it came back.
struct TableReport {
    enum class State {
        Whole,  // gbak read all of it without a word of damage, and the database holds what it said
        Partly,  // damage in its data, its data cut short, or fewer (more) records than gbak said
        NotReached,  // no data came back, and gbak never got past the data of every table
        Empty,       // no data in the backup: gbak went past the data of every table
        Uncounted,   // its records could not be counted in the database
        Doubtful,    // looks whole, but damage no table was named for may have cost it records
    };
    std::string name;
    State state = State::Whole;
    std::uint64_t records = 0;  // in the database (Uncounted: as gbak said)
    std::uint64_t said = 0;     // as gbak said
    bool operator==(const TableReport&) const = default;
};

// Each table of the restored database (and each gbak spoke of), in gbak's order of data, then
// the rest by name. Without counts every table with data is Uncounted.
std::vector<TableReport> reportTables(const GbakOutput& words,
                                      const std::optional<DatabaseCounts>& counts);
// Where damage was found that gbak named no table for (in the backup's bytes, in words nobody
// knows): no table is vouched for as whole.
void doubtEveryWhole(std::vector<TableReport>& tables);
// Whether every table came back whole (or had no data in the backup).
bool everyTableWhole(const std::vector<TableReport>& tables);

// The indexes inactive in the restored database that gbak did not fail to activate: inactive
// already in the database that was backed up.
std::vector<std::string> inactiveInTheBackup(const GbakOutput& words, const DatabaseCounts& counts);

}  // namespace restore
