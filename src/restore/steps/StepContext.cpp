/*
 * Holds, behind one mutex, what a run's concurrent restores tell each other, and answers whether a
 * stop was requested. Writers append or merge under the lock; readers get copies, which later
 * writes by other backups cannot change.
 */
#include "restore/steps/StepContext.h"

#include "platform/Files.h"
#include "platform/Console.h"
#include "platform/StopToken.h"

namespace restore {

GbakCheck RunShared::gbakCheck(const std::function<GbakCheck()>& ask) {
    {
        const std::lock_guard lock(mutex_);
        if (gbak_) return *gbak_;
    }
    // Asked outside the lock: a gbak that does not answer must not hold the others' notices.
    GbakCheck checked = ask();
    const std::lock_guard lock(mutex_);
    // Two backups may both have found gbak_ empty and asked; the first to get here stores its
    // answer, the second drops its own and returns the stored one, so all callers see the same
    // result.
    if (!gbak_) gbak_ = std::move(checked);
    return *gbak_;
}

std::optional<GbakCheck> RunShared::gbakChecked() const {
    const std::lock_guard lock(mutex_);
    return gbak_;
}

void RunShared::restored(const std::u16string& database, const std::u16string& backup) {
    const std::lock_guard lock(mutex_);
    restored_.emplace_back(database, backup);
}

std::optional<std::u16string> RunShared::restoredFrom(const std::u16string& database) const {
    const std::lock_guard lock(mutex_);
    // Entries stay in the order they were added, so the earliest one for a database is returned.
    for (const auto& [known, backup] : restored_) {
        if (platform::sameFileName(known, database)) return backup;
    }
    return std::nullopt;
}

std::vector<std::u16string> RunShared::restoredBackups() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::u16string> backups;
    for (const auto& [database, backup] : restored_) backups.push_back(backup);
    return backups;
}

void RunShared::stoppedAt(StoppedAt stop) {
    const std::lock_guard lock(mutex_);
    stops_.push_back(std::move(stop));
}

std::vector<StoppedAt> RunShared::stops() const {
    const std::lock_guard lock(mutex_);
    return stops_;
}

void RunShared::note(const RestoredNotes& notes) {
    const std::lock_guard lock(mutex_);
    notes_.add(notes);
}

RestoredNotes RunShared::notes() const {
    const std::lock_guard lock(mutex_);
    return notes_;
}

bool StepContext::stopTaken() const {
    // Comes before the token is read, so that a stop a signal has already sent counts in this
    // answer.
    platform::takeStopsAlreadySent();
    return runner.stopToken().requested();
}

}  // namespace restore
