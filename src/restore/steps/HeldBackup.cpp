/*
 * Keeps one backup open and compares it later with the stamp taken at opening. start() and the
 * scan thread both read by offset, the thread in blocks of 1 MiB that it feeds to a BackupScan.
 * The thread puts its result into end_ without a lock, so end_ may be read only after a join, as
 * scanEnd() does. Opening again or releasing stops the scan first.
 */
#include "restore/steps/HeldBackup.h"

#include <vector>

namespace restore {

int HeldBackup::open(const std::u16string& path) {
    stopScan();
    path_ = path;
    int error = 0;
    file_ = platform::holdForReading(path, error);
    stamp_ = file_.held() ? file_.stamp() : std::nullopt;
    return error;
}

// A read may return less than was asked, so it loops until the count is reached or the file ends.
// An empty file gives an empty string; only a failed read gives nullopt.
std::optional<std::string> HeldBackup::start(std::size_t bytes, int& error) const {
    std::string read(bytes, '\0');
    std::size_t got = 0;
    while (got < bytes) {
        const std::int64_t n = file_.readAt(got, read.data() + got, bytes - got, error);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    read.resize(got);
    return read;
}

void HeldBackup::startScan() {
    if (!file_.held() || scan_.joinable()) return;
    stop_ = false;
    end_.reset();
    scanned_ = false;
    // A handle of its own, so that its reads at offsets never move another reader's place.
    scan_ = std::thread([this, file = file_.another()] {
        if (!file.held()) return;
        BackupScan scan;
        std::vector<char> buffer(1 << 20);
        ScanEnd end;
        for (;;) {
            if (stop_) return;
            int error = 0;
            const std::int64_t n = file.readAt(scan.fed(), buffer.data(), buffer.size(), error);
            if (n < 0) {
                end.readError = error;
                end.readErrorAt = scan.fed();
                break;
            }
            if (n == 0) break;
            scan.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
        end.flaw = scan.finish();
        // Reached after a read error too, but not after a stop, which leaves end_ empty.
        end_ = end;
    });
}

std::optional<HeldBackup::ScanEnd> HeldBackup::scanEnd() {
    if (scan_.joinable()) scan_.join();
    return end_;
}

void HeldBackup::stopScan() {
    stop_ = true;
    if (scan_.joinable()) scan_.join();
}

void HeldBackup::release() {
    stopScan();
    file_ = platform::HeldFile();
}

bool HeldBackup::nameLeadsHere() const {
    const auto named = platform::fileStamp(path_);
    return named && stamp_ && named->identity == stamp_->identity;
}

HeldBackup::Now HeldBackup::now() const {
    const auto held = file_.stamp();
    // Content is compared before the name, so a file both written and renamed reports Written.
    if (!stamp_ || !held || held->size != stamp_->size || held->modified != stamp_->modified) {
        return Now::Written;
    }
    return nameLeadsHere() ? Now::AsItWas : Now::NameLeadsElsewhere;
}

}  // namespace restore
