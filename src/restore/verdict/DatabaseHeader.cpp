#include "restore/verdict/DatabaseHeader.h"

#include "platform/Files.h"

namespace restore {
namespace {

unsigned byteAt(std::string_view bytes, size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0U;
}

// The header's numbers are the machine's own: little-endian on every machine Firebird's tools
// run on here (x86, x86-64, ARM).
unsigned littleEndian16(std::string_view bytes, size_t at) {
    return byteAt(bytes, at) | (byteAt(bytes, at + 1) << 8);
}

// The header page (Firebird's ods.h): the page's type at 0, the page size at 16, the on-disk
// structure's version at 18 (Firebird marks its own with 0x8000), the flags at 42.
constexpr size_t kPageSizeAt = 16;
constexpr size_t kStructureAt = 18;
constexpr size_t kFlagsAt = 42;
// hdr_shutdown_multi 0x80, hdr_shutdown_full 0x1000, hdr_shutdown_single both.
constexpr unsigned kShutdownMask = 0x1080;
// hdr_force_write
constexpr unsigned kForcedWrites = 0x2;

}  // namespace

std::optional<DatabaseHeader> parseDatabaseHeader(std::string_view bytes) {
    if (bytes.size() < kStructureAt + 2 || byteAt(bytes, 0) != 1) return std::nullopt;
    DatabaseHeader header;
    header.pageSize = littleEndian16(bytes, kPageSizeAt);
    header.structure = littleEndian16(bytes, kStructureAt) & 0x7fffU;
    if (header.pageSize < 1024 || header.pageSize > 32768 ||
        (header.pageSize & (header.pageSize - 1)) != 0 || header.structure < 8 ||
        header.structure > 15) {
        return std::nullopt;
    }
    // The first bytes of a file (the chooser's look at it) may end before the flags.
    const unsigned flags = littleEndian16(bytes, kFlagsAt);
    header.shutdown = flags & kShutdownMask;
    header.online = header.shutdown == 0;
    header.forcedWrites = (flags & kForcedWrites) != 0;
    return header;
}

std::optional<DatabaseHeader> readDatabaseHeader(const std::u16string& path, int& error) {
    const std::optional<std::string> start =
        platform::readFileStart(path, kDatabaseHeaderBytes, error);
    if (!start) return std::nullopt;
    const std::optional<DatabaseHeader> header = parseDatabaseHeader(*start);
    // A database holds several pages; a file cut after its first bytes is none.
    const std::optional<std::uint64_t> size = platform::fileSize(path);
    if (!header || !size || *size < header->pageSize) return std::nullopt;
    return header;
}

}  // namespace restore
