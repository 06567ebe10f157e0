#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace restore {

// Damage gbak reads past without a word, found in the backup's bytes themselves:
// - a run of zero bytes longer than gbak ever writes. Every byte gbak writes of a record is
//   compressed (runs become counts) and every piece of a blob is at most 65,535 bytes behind
//   its length, which is not zero; so 64 KiB of zeros is a disk's, a copy's or a network's hole,
//   and gbak takes each zero for an empty record and silently drops what the hole cut. Zeros
//   that run to the end are the padding of gbak's last block.
// - the start of a second backup inside the file (two files joined): gbak stops at the first
//   one's end and never reads the rest.
struct BackupFlaw {
    enum class Kind { ZeroRun, SecondBackup };
    Kind kind = Kind::ZeroRun;
    std::uint64_t at = 0;      // its first byte
    std::uint64_t length = 0;  // ZeroRun: how many zeros
    bool operator==(const BackupFlaw&) const = default;
};

// Reads the backup's bytes in order, piece by piece, and remembers the first flaw.
class BackupScan {
public:
    static constexpr std::uint64_t kLongestZeros = 65535;

    void feed(std::string_view bytes);
    // The first flaw, once the whole file was fed.
    std::optional<BackupFlaw> finish();
    std::uint64_t fed() const { return offset_; }

private:
    // Whether `text` at its start reads as a backup's first record.
    static bool startsABackup(std::string_view text);

    std::uint64_t offset_ = 0;
    std::uint64_t zerosFrom_ = 0;
    std::uint64_t zeros_ = 0;
    std::optional<BackupFlaw> flaw_;
    // The last bytes of the piece before, where a second backup's start may begin.
    std::string tail_;
};

}  // namespace restore
