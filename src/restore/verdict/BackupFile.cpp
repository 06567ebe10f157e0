#include "restore/verdict/BackupFile.h"

#include <array>

#include "platform/Text.h"
#include "restore/verdict/DatabaseHeader.h"

namespace restore {
namespace {

bool startsWith(std::string_view bytes, std::string_view start) {
    return bytes.substr(0, start.size()) == start;
}

unsigned byteAt(std::string_view bytes, size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0U;
}

struct Signature {
    std::string_view bytes;
    std::u16string_view packer;
};

// The packers operators receive backups in, by the bytes their files start with.
constexpr std::array<Signature, 9> kPacked{{
    {std::string_view("PK\x03\x04", 4), u"ZIP"},
    {std::string_view("PK\x05\x06", 4), u"ZIP"},
    {std::string_view("PK\x07\x08", 4), u"ZIP"},
    {std::string_view("\x1f\x8b", 2), u"gzip"},
    {std::string_view("7z\xbc\xaf\x27\x1c", 6), u"7z"},
    {std::string_view("Rar!\x1a\x07", 6), u"RAR"},
    {std::string_view("\xfd" "7zXZ\x00", 6), u"xz"},
    {std::string_view("BZh", 3), u"bzip2"},
    {std::string_view("\x28\xb5\x2f\xfd", 4), u"zstd"},
}};

// Backup formats and the releases that write them, as Firebird's gbak names them (the history
// in src/burp/burp.h of Firebird's sources): 6 InterBase 6, Firebird 1.0 and 1.5; 7 Firebird
// 2.0; 8 Firebird 2.1; 9 Firebird 2.5; 10 Firebird 3.0; 11 Firebird 4.0 (and 5.0, which keeps
// it). A gbak reads every format up to its own ("Expected backup version 1..10. Found 11").
struct Release {
    GbakVersion version;
    int format;
};
constexpr std::array<Release, 8> kReleases{{
    {{1, 0}, 6},
    {{1, 5}, 6},
    {{2, 0}, 7},
    {{2, 1}, 8},
    {{2, 5}, 9},
    {{3, 0}, 10},
    {{4, 0}, 11},
    {{5, 0}, 11},
}};

}  // namespace

FileStart recogniseFileStart(std::string_view bytes) {
    if (bytes.empty()) return {FileKind::Empty, 0, {}};
    // The record gbak writes first: rec_burp (0), then the format attribute (2) of 4 bytes, a
    // little-endian number whose higher bytes are zero.
    if (bytes.size() >= 7 && startsWith(bytes, std::string_view("\x00\x02\x04", 3)) &&
        bytes.substr(4, 3) == std::string_view("\x00\x00\x00", 3)) {
        return {FileKind::GbakBackup, static_cast<int>(byteAt(bytes, 3)), {}};
    }
    for (const Signature& signature : kPacked) {
        if (startsWith(bytes, signature.bytes)) {
            return {FileKind::Packed, 0, std::u16string(signature.packer)};
        }
    }
    if (parseDatabaseHeader(bytes)) return {FileKind::FirebirdDatabase, 0, {}};
    return {FileKind::Other, 0, {}};
}

std::optional<std::u16string> firebirdWritingFormat(int format) {
    std::u16string releases;
    for (const Release& release : kReleases) {
        if (release.format != format) continue;
        releases += releases.empty() ? u"Firebird " : u" nebo ";
        releases += versionText(release.version);
    }
    if (releases.empty()) return std::nullopt;
    return releases;
}

std::optional<int> newestFormatReadBy(GbakVersion version) {
    for (const Release& release : kReleases) {
        if (release.version == version) return release.format;
    }
    return std::nullopt;
}

bool formatTooNewFor(int backupFormat, std::optional<GbakVersion> gbak) {
    if (!gbak || !firebirdWritingFormat(backupFormat)) return false;
    const std::optional<int> newest = newestFormatReadBy(*gbak);
    return newest && backupFormat > *newest;
}

}  // namespace restore
