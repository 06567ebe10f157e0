#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "restore/steps/BackupRun.h"
#include "restore/steps/JobRunner.h"
#include "restore/steps/Step.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/verdict/GbakOutput.h"

namespace restore {

// What gbak said of itself when asked (gbak -z), once a run.
struct GbakCheck {
    bool runs = false;
    std::optional<GbakVersion> version;
    Lines why;  // why it does not run
};

// What the backups of one run share, several of them at a time: gbak's answer to -z, the
// databases the run has restored, where a stop found those it was restoring, and what a folder
// run says once at its end. Thread-safe.
class RunShared {
public:
    // gbak -z, asked by the first backup that needs it (through `ask`), then kept.
    GbakCheck gbakCheck(const std::function<GbakCheck()>& ask);
    std::optional<GbakCheck> gbakChecked() const;

    // A database this run put in place, from this backup; the backup an earlier restore of the
    // run put in `database`, if any.
    void restored(const std::u16string& database, const std::u16string& backup);
    std::optional<std::u16string> restoredFrom(const std::u16string& database) const;
    std::vector<std::u16string> restoredBackups() const;

    void stoppedAt(StoppedAt stop);
    std::vector<StoppedAt> stops() const;
    void note(const RestoredNotes& notes);
    RestoredNotes notes() const;

private:
    mutable std::mutex mutex_;
    std::optional<GbakCheck> gbak_;
    std::vector<std::pair<std::u16string, std::u16string>> restored_;
    std::vector<StoppedAt> stops_;
    RestoredNotes notes_;
};

// How the run's steps are told to behave (tests shorten a limit, stop the run at a step).
struct StepSettings {
    // How long gfix may run before it is ended.
    std::int64_t gfixLimitMs = 5 * 60 * 1000;
    // How long gbak may take to say its version: it answers at once, and one that does not
    // would hold up every restore.
    std::int64_t toolAnswerMs = 30 * 1000;
    // Hears each step as it ends.
    std::function<void(Step)> onStep;
};

// What one step works on: the backup's run, the seam through which every tool runs, what the run
// shares, and how it is to behave. Each step says in its comment which of these it uses.
struct StepContext {
    BackupRun& run;
    JobRunner& runner;
    RunShared& shared;
    const StepSettings& settings;

    const RestorePlan& plan() const { return run.plan; }
    // Whether a stop was given (taking one a signal has sent).
    bool stopTaken() const;
    void heard(Step step) const {
        if (settings.onStep) settings.onStep(step);
    }
};

}  // namespace restore
