#include "restore/RestoreJob.h"

#include "platform/OsError.h"
#include "prompt/CommandRunner.h"

namespace restore {

RestoreJobOutcome runRestoreJob(const RestoreJobInput& input, RestoreJobSink& sink) {
    sink.setCaption(u"Obnova dat");
    sink.setHeading(u"Obnovuji data z " + input.source);
    sink.setBarText(u"Obnovuji data do " + input.target);
    RestoreJobOutcome outcome;
    try {
        prompt::ZapisPrikaz(input.recordPath,
                            platform::renderWindowsCommandLineMasked(input.command, u"-password"));
        outcome.run = prompt::SpustACekej(input.command, platform::kHidden, input.logPath);
    } catch (const platform::OsError& error) {
        outcome.error = error.message();
    }
    sink.requestClose();
    return outcome;
}

}  // namespace restore
