#include "restore/RestoreJob.h"

#include <exception>

#include "platform/OsError.h"
#include "platform/Text.h"
#include "prompt/CommandRunner.h"

namespace restore {

RestoreJobOutcome runRestoreJob(const RestoreJobInput& input, RestoreJobSink& sink) noexcept {
    RestoreJobOutcome outcome;
    try {
        sink.setCaption(u"Obnova dat");
        sink.setHeading(u"Obnovuji data z " + input.source);
        sink.setBarText(u"Obnovuji data do " + input.target);
        outcome.run = prompt::SpustACekej(input.command, platform::kHidden, input.logPath,
                                          input.workingDirectory, input.inputFile);
        if (!outcome.run.started) {
            outcome.error = u"Nástroj Firebirdu nelze spustit: " + input.command.program;
        }
    } catch (const platform::OsError& error) {
        outcome.error = error.message();
    } catch (const std::exception& error) {
        outcome.error = platform::fromUtf8Lossy(error.what());
    } catch (...) {
        outcome.error = u"Neznámá chyba při obnově";
    }
    // The window cannot be closed by the operator while its worker runs; this request is what
    // ends it. Should even the request fail, the window also closes when the thread ends.
    try {
        sink.requestClose();
    } catch (...) {
    }
    return outcome;
}

}  // namespace restore
