#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Command.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/StopToken.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/progress/RestoreProgress.h"

namespace restore {

struct RestoreJobOutcome;
using AfterGbak = std::function<void(RestoreJobOutcome&, RestoreProgress*)>;

// What the progress window's worker runs, as copies taken on the UI thread.
struct RestoreJobInput {
    std::u16string source;      // backup file, shown in the heading
    std::u16string target;      // Cilcesta, shown on the bar
    platform::Command command;  // gbak
    std::u16string logPath;     // ob.log: gbak's own words
    std::u16string workingDirectory;  // gbak's current folder
    std::u16string inputFile;         // fed to gbak's standard input (the backup), or empty
    const platform::HeldFile* inputHeld = nullptr;  // the backup held open, fed instead of its name
    std::string inputBytes;  // or these bytes (its password, where it reads it there)
    // The run's stop, which ends gbak (null: the one who shows the job keeps its own).
    platform::StopToken* stop = nullptr;
    // Written into the log before gbak's words.
    std::string logNote;
    // Called once, on the worker's thread, when gbak first says something: it has read its
    // arguments (and the password file they name) by then.
    std::function<void()> onFirstOutput;
    // What the last good restore of the same database took, for the estimate of the time left.
    std::optional<PhaseTimes> history;
    // A verification's restore: the window says so in its caption and texts.
    bool verification = false;
    // One of a folder restored one at a time: the progress shown is the folder's.
    std::optional<FolderPlace> folderPlace;
    // Variables gbak gets on top of this process's environment (FIREBIRD: the engine's root).
    std::vector<std::pair<std::u16string, std::u16string>> environment;
    // What follows gbak in the same window, on the worker, once gbak has ended (the indexes
    // built after it): told to the same progress, it may change the outcome.
    AfterGbak afterGbak;
};

struct RestoreJobOutcome {
    platform::RunResult run;
    // Why gbak did not run or the job did not end normally, lines for the operator; empty when
    // it ran.
    std::vector<std::u16string> error;
    // What this restore took, phase by phase, where gbak's words told every phase.
    std::optional<PhaseTimes> times;
    // What gbak's words, all of them, say of how it ended; the tables and records it said it
    // restored; how long it ran.
    GbakEnd end = GbakEnd::Unsaid;
    GbakOutput words;
    // Where gbak reads the password from a file: gbak had not read it by its limit, and the file
    // went.
    bool passwordNotRead = false;
    std::uint64_t tables = 0;
    std::uint64_t records = 0;
    std::int64_t elapsedMs = 0;
};

// Requests of the worker to its window. They are carried out on the UI thread in the order
// issued; the worker does not wait for them.
class RestoreJobSink {
public:
    virtual ~RestoreJobSink() = default;
    virtual void setCaption(const std::u16string& text) = 0;
    virtual void setHeading(const std::u16string& text) = 0;
    virtual void setBarText(const std::u16string& text) = 0;
    virtual void requestClose() = 0;
};

// Requests nobody shows (a console, one of several restores at once).
class NullJobSink : public RestoreJobSink {
public:
    void setCaption(const std::u16string&) override {}
    void setHeading(const std::u16string&) override {}
    void setBarText(const std::u16string&) override {}
    void requestClose() override {}
};

// The worker's run: shows source and target, runs gbak hidden and waits, then asks for the
// close. Never throws: whatever goes wrong ends in the outcome's error and the close request.
// `control`, when given, lets other threads follow gbak and stop it; `progress`, when given,
// hears gbak's output.
RestoreJobOutcome runRestoreJob(const RestoreJobInput& input, RestoreJobSink& sink,
                                platform::RunControl* control = nullptr,
                                RestoreProgress* progress = nullptr) noexcept;

}  // namespace restore
