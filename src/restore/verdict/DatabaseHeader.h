#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace restore {

// What the header page of a Firebird database says, as far as a restore needs it: that the file
// is a database at all, and whether it is shut down (gbak leaves it so where it could not
// activate every index, and only gfix -online brings it back).
struct DatabaseHeader {
    unsigned pageSize = 0;
    unsigned structure = 0;  // the on-disk structure's major version (12: Firebird 3)
    bool online = true;
    // Every page written through to the disk as it is written (gfix -write sync).
    bool forcedWrites = false;
    // Which shutdown (hdr_shutdown_* bits) where it is not online.
    unsigned shutdown = 0;
};

// How many bytes parseDatabaseHeader looks at.
inline constexpr std::size_t kDatabaseHeaderBytes = 64;

// nullopt where the bytes are no database header: page type 1, a page size that is a power of
// two from 1 KB to 32 KB, and an on-disk structure Firebird writes (8 to 15).
std::optional<DatabaseHeader> parseDatabaseHeader(std::string_view bytes);

// The header of a database file, read without waiting on anything but a plain file; nullopt
// where the file is missing, empty, shorter than one page, or no database. `error` gets the
// system's code where it could not be read (0 otherwise).
std::optional<DatabaseHeader> readDatabaseHeader(const std::u16string& path, int& error);

}  // namespace restore
