#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace restore {

// An index as the backed-up database defines it: its name, its table, the key a foreign key's
// index refers to (its partner, empty for any other), and whether it was inactive there. Names
// in UTF-8, as the database holds them.
struct IndexDefinition {
    std::string name;
    std::string table;
    std::string partner;
    bool inactive = false;
    bool operator==(const IndexDefinition&) const = default;
};

// The script isql runs on a database restored from the backup's metadata alone, for every index
// of the database's own; and what isql printed for it (`set list on`). nullopt where the output
// is not a whole list of them (a name with a line break in it, a list cut short).
std::string indexCatalogScript();
std::optional<std::vector<IndexDefinition>> parseIndexCatalog(std::string_view output);

// The script that builds one index: ALTER INDEX "NAME" ACTIVE, committed. The name is quoted as
// Firebird quotes a name, whatever it holds.
std::string indexBuildScript(std::string_view name);

// What an index costs to build, in units of records read: the records of its table, and a
// foreign key many times that, since every record is looked up in its partner.
inline constexpr double kForeignKeyCost = 8;
std::vector<double> indexCosts(const std::vector<IndexDefinition>& indexes,
                               const std::vector<std::uint64_t>& tableRecords);

// Which index to build next, for builders that work at once: only one the backup had active,
// a foreign key only once its partner is built, and of those ready the one that leads the
// longest way (its own cost and the longest of what waits for it), so that the last index to
// end ends as early as it can. Not thread-safe: the builders share it under a lock.
class BuildQueue {
public:
    BuildQueue(std::vector<IndexDefinition> indexes, std::vector<double> costs);

    // The next index to build, marked begun; nullopt where none is ready now (all begun, or
    // those left wait for a partner still building).
    std::optional<std::size_t> take();
    // The index has been built, or could not be.
    void ended(std::size_t index, bool built);
    // Every index to build has ended (those whose partner could not be built end with it).
    bool done() const;

    const std::vector<IndexDefinition>& indexes() const { return indexes_; }
    const std::vector<double>& costs() const { return costs_; }
    // Those that could not be built, in the order they ended; those never begun since their
    // partner could not be built, with the partner's name.
    const std::vector<std::size_t>& failed() const { return failed_; }
    std::optional<std::string> partnerFailed(std::size_t index) const;
    // How many are to be built (the backup's inactive ones are not).
    std::size_t toBuild() const;

private:
    enum class State { Waiting, Begun, Built, Failed, Skipped };
    std::optional<std::size_t> partnerOf(std::size_t index) const;
    double lead(std::size_t index, int depth = 0) const;

    std::vector<IndexDefinition> indexes_;
    std::vector<double> costs_;
    std::vector<State> state_;
    std::vector<double> lead_;
    std::vector<std::size_t> failed_;
};

}  // namespace restore
