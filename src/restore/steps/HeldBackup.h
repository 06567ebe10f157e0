#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/Files.h"
#include "restore/verdict/BackupScan.h"

namespace restore {

// The backup held open from its check to its verdict: its stamp is the file's as the run
// opened it (the record, the journal and the verifications name that file), gbak is fed that
// very file where this process feeds it, and meanwhile a thread of its own reads it once more
// for damage gbak reads past without a word. At the end it tells whether the name still leads to
// that file as it was.
class HeldBackup {
public:
    HeldBackup() = default;
    ~HeldBackup() { stopScan(); }
    HeldBackup(const HeldBackup&) = delete;
    HeldBackup& operator=(const HeldBackup&) = delete;

    // 0, or the system's code where it cannot be opened (EINVAL / ERROR_INVALID_PARAMETER: no
    // plain file).
    int open(const std::u16string& path);
    bool held() const { return file_.held(); }
    const platform::HeldFile& file() const { return file_; }
    // The stamp it had when it was opened.
    const std::optional<platform::FileStamp>& stamp() const { return stamp_; }
    // Reads its first bytes.
    std::optional<std::string> start(std::size_t bytes, int& error) const;

    void startScan();
    // What the scan found, once it has read the whole file: a flaw, or none; a read that failed
    // is a flaw of its own. nullopt also where it was never started or was stopped.
    struct ScanEnd {
        std::optional<BackupFlaw> flaw;
        int readError = 0;  // the system's code where the file could not be read to its end
        std::uint64_t readErrorAt = 0;
    };
    std::optional<ScanEnd> scanEnd();
    void stopScan();
    // Lets the file go (its stamp stays): on Windows nobody may write it while it is held.
    void release();

    // Whether the file is as it was when opened, and whether the name still leads to it.
    enum class Now { AsItWas, Written, NameLeadsElsewhere };
    Now now() const;
    // Whether the name leads to the file held, now.
    bool nameLeadsHere() const;

private:
    std::u16string path_;
    platform::HeldFile file_;
    std::optional<platform::FileStamp> stamp_;
    std::thread scan_;
    std::atomic<bool> stop_{false};
    std::optional<ScanEnd> end_;
    bool scanned_ = false;
};

}  // namespace restore
