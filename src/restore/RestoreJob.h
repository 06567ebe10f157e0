#pragma once

#include <optional>
#include <string>

#include "platform/Command.h"
#include "platform/Process.h"

namespace restore {

// What the progress window's worker runs, as copies taken on the UI thread.
struct RestoreJobInput {
    std::u16string source;      // backup file, shown in the heading
    std::u16string target;      // Cilcesta, shown on the bar
    platform::Command command;  // gbak
    std::u16string recordPath;  // ob.BAT
    std::u16string logPath;     // ob.log: gbak's own words
};

struct RestoreJobOutcome {
    platform::RunResult run;  // started == false also when the record could not be written
    std::optional<std::u16string> error;  // why the record could not be written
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

// The worker's run: shows source and target, records the command with the password masked,
// runs gbak hidden and waits, then asks for the close, also when the record failed.
RestoreJobOutcome runRestoreJob(const RestoreJobInput& input, RestoreJobSink& sink);

}  // namespace restore
