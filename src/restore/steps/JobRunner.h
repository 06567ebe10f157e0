#pragma once

#include <functional>
#include <string>

#include "platform/Command.h"
#include "platform/Process.h"
#include "platform/StopToken.h"
#include "restore/steps/Outcome.h"
#include "restore/steps/RestoreJob.h"

namespace restore {

class FolderProgress;

// What runs Firebird's tools for the steps: every command of a restore goes through here, so
// that the window, the console and a test each stand in at one seam.
class JobRunner {
public:
    virtual ~JobRunner() = default;
    // Runs gbak's job (the window: on its worker, the progress window shown modally); returns
    // when it has ended.
    virtual RestoreJobOutcome runProgress(const RestoreJobInput& input) = 0;
    // A short tool (gfix, gbak -z), on the calling thread; by default as the command runner runs
    // every tool.
    virtual platform::RunResult runTool(const platform::Command& command,
                                        const platform::RunOptions& options);
    // The run's stop, which the view gives on the operator's word (Přerušit, Ctrl+C, a signal):
    // no further backup is begun, and a restored one not yet put in place is not put there.
    virtual platform::StopToken& stopToken() = 0;
    // Several backups at once (a folder): shows the folder's progress while `work` runs, on a
    // thread of the runner's choosing, and returns when it has ended. By default it runs here.
    virtual void runFolder(FolderProgress& progress, const std::function<void()>& work) {
        (void)progress;
        work();
    }
    // One backup of such a folder has ended, told at once on the thread that restored it; its
    // notices are told with the others when the folder has ended.
    struct BackupEnd {
        std::u16string backup;
        std::u16string database;
        Ending ending = Ending::NotRestored;
        // The database is the restored file (also where it is offline, or a stop came late).
        bool replaced = false;
    };
    virtual void backupEnded(const BackupEnd& end) { (void)end; }
};

}  // namespace restore
