#include "restore/verdict/BackupScan.h"

#include <cstring>

namespace restore {
namespace {

// A second backup's start is read this far at most.
constexpr std::size_t kStartBytes = 512;

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// "Sat Jan  2 04:01:22 2027": the time gbak writes into every backup's first record.
bool readsAsBackupTime(std::string_view text) {
    if (text.size() != 24) return false;
    for (const int i : {0, 1, 2, 4, 5, 6}) {
        if (!letter(text[i])) return false;
    }
    for (const int i : {11, 12, 14, 15, 17, 18, 20, 21, 22, 23}) {
        if (!digit(text[i])) return false;
    }
    return text[3] == ' ' && text[7] == ' ' && (text[8] == ' ' || digit(text[8])) &&
           digit(text[9]) && text[10] == ' ' && text[13] == ':' && text[16] == ':' &&
           text[19] == ' ';
}

}  // namespace

bool BackupScan::startsABackup(std::string_view text) {
    // Its record type (0), the format's attribute (2) with its four bytes, a format gbak writes,
    // then attributes of one byte's type and one byte's length up to the time it was made.
    if (text.size() < 8 || text[0] != 0 || text[1] != 2 || text[2] != 4) return false;
    const auto format = static_cast<unsigned char>(text[3]);
    if (format == 0 || format > 20 || text[4] != 0 || text[5] != 0 || text[6] != 0) return false;
    std::size_t at = 7;
    for (int attribute = 0; attribute < 16 && at + 2 <= text.size(); ++attribute) {
        const auto type = static_cast<unsigned char>(text[at]);
        const auto length = static_cast<unsigned char>(text[at + 1]);
        if (type == 0 || type > 40 || at + 2 + length > text.size()) return false;
        if (type == 1 && readsAsBackupTime(text.substr(at + 2, length))) return true;
        at += 2 + length;
    }
    return false;
}

void BackupScan::feed(std::string_view bytes) {
    if (bytes.empty()) return;
    // Zeros, counted on across the pieces.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0) {
            if (zeros_ == 0) zerosFrom_ = offset_ + i;
            ++zeros_;
            continue;
        }
        if (zeros_ > kLongestZeros && !flaw_) {
            flaw_ = BackupFlaw{BackupFlaw::Kind::ZeroRun, zerosFrom_, zeros_};
        }
        zeros_ = 0;
    }
    // A second start, looked for where each one can be read whole; the last bytes wait for the
    // next piece. Never at the file's first byte: that is its own start.
    std::string joined = tail_;
    joined.append(bytes);
    const std::uint64_t joinedFrom = offset_ - tail_.size();
    offset_ += bytes.size();
    if (!flaw_ && joined.size() > kStartBytes) {
        const std::size_t last = joined.size() - kStartBytes;
        const std::string_view view(joined);
        for (std::size_t at = view.find(std::string_view("\0\2\4", 3));
             at != std::string_view::npos && at < last;
             at = view.find(std::string_view("\0\2\4", 3), at + 1)) {
            if (joinedFrom + at == 0) continue;
            if (startsABackup(view.substr(at, kStartBytes))) {
                flaw_ = BackupFlaw{BackupFlaw::Kind::SecondBackup, joinedFrom + at, 0};
                break;
            }
        }
        tail_ = joined.substr(last);
    } else {
        tail_ = std::move(joined);
    }
}

std::optional<BackupFlaw> BackupScan::finish() {
    if (!flaw_) {
        const std::uint64_t tailFrom = offset_ - tail_.size();
        const std::string_view view(tail_);
        for (std::size_t at = view.find(std::string_view("\0\2\4", 3));
             at != std::string_view::npos; at = view.find(std::string_view("\0\2\4", 3), at + 1)) {
            if (tailFrom + at != 0 && startsABackup(view.substr(at))) {
                flaw_ = BackupFlaw{BackupFlaw::Kind::SecondBackup, tailFrom + at, 0};
                break;
            }
        }
    }
    // Zeros up to the end are the padding of gbak's last block.
    tail_.clear();
    return flaw_;
}

}  // namespace restore
