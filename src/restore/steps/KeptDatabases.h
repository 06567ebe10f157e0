#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace restore {

// The databases kept beside a database, each the database as it once was: the safety copy
// ("zal" + its name: zaltalux.gdb), the database as it was just before its latest restore, and
// the earlier ones, each under a dated name of its own ("zaltalux-20270102-031500.gdb", the
// moment it was last written; "-2", "-3" after it where that moment has a name already). No rule
// removes one: only the operator lets one go (a restore without a safety copy keeps none, forget,
// the settings' [UCHOVAT]).
struct KeptDatabase {
    std::u16string path;
    bool safetyCopy = false;  // zaltalux.gdb itself
    // The dated name's moment (YYYYMMDDhhmmss as a number, then its attempt), by which the kept
    // databases are ordered; the safety copy comes before every dated one.
    std::int64_t moment = 0;
    int attempt = 0;
    std::uint64_t bytes = 0;
    // When it was last written (seconds since 1970), where the system tells it.
    std::optional<std::int64_t> modified;
};

// The kept databases of a database, newest first (the safety copy first of all). Plain files
// only: what else stands at such a name is no database.
std::vector<KeptDatabase> keptDatabases(const std::u16string& database);
// Whether `path` is the name of one of the database's kept databases (beside it, named as one).
bool isKeptName(const std::u16string& database, const std::u16string& path);
// What they take on the disk together.
std::uint64_t keptBytes(const std::vector<KeptDatabase>& kept);

// The dated name of the database's kept database for a moment (seconds since 1970, local time
// in the name), the attempt counted from 0 ("-2" from the second on).
std::u16string datedKeptName(const std::u16string& database, std::int64_t moment, int attempt);
// Moves a file to a dated name of the database's kept databases, named by the moment the file was
// last written, a new name: nothing there is ever replaced. 0 and the name, or the system's code.
int moveToDatedName(const std::u16string& file, const std::u16string& database,
                    std::u16string& movedTo);

}  // namespace restore
