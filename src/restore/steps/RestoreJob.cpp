/*
 * Runs one gbak command to its end and gathers what it said into an outcome. Output arrives in
 * chunks while gbak runs: the chunks are cut into lines for the ending and the counts, and passed
 * uncut to the progress. Once gbak has ended, the follow-up work may run and change the outcome.
 * Exceptions on the way become lines in the outcome's error, and the window is asked to close in
 * either case.
 */
#include "restore/steps/RestoreJob.h"

#include <chrono>
#include <exception>
#include <functional>
#include <new>

#include "platform/OsError.h"
#include "platform/Text.h"
#include "prompt/CommandRunner.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"

namespace restore {

RestoreJobOutcome runRestoreJob(const RestoreJobInput& input, RestoreJobSink& sink,
                                platform::RunControl* control,
                                RestoreProgress* progress) noexcept {
    // Declared outside the try, so what was filled in before an exception is still returned with
    // the error.
    RestoreJobOutcome outcome;
    try {
        if (input.verification) {
            sink.setCaption(u"Ověření zálohy");
            sink.setHeading(u"Ověřuji zálohu " + input.source);
            sink.setBarText(progressBarText({}, input.target, true));
        } else {
            sink.setCaption(u"Obnova dat");
            sink.setHeading(u"Obnovuji data z " + input.source);
            sink.setBarText(progressBarText({}, input.target, false));
        }
        platform::RunOptions options;
        options.outputFile = input.logPath;
        options.outputPreamble = input.logNote;
        options.workingDirectory = input.workingDirectory;
        // Fed by this process: the part read is what gbak has taken.
        options.inputFeed = input.inputFile;
        options.inputFeedFrom = input.inputHeld;
        options.inputBytes = input.inputBytes;
        options.control = control;
        options.environment = input.environment;
        bool heardAny = false;
        LineAssembler lines;
        GbakEnding ending;
        GbakOutput said;
        const auto hear = [&ending, &said](std::string_view line) {
            ending.line(line);
            said.line(line, 0);
        };
        // Called while gbak runs, with references to the locals above, so it must not be called
        // after this function returns.
        options.onOutput = [&](std::string_view output) {
            if (!heardAny && input.onFirstOutput) input.onFirstOutput();
            heardAny = true;
            lines.feed(output, hear);
            if (progress) progress->heard(output);
        };
        const auto started = std::chrono::steady_clock::now();
        outcome.run = prompt::SpustACekej(input.command, options);
        outcome.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
        // Hands over a last line that had no line end; it must come before the ending and the
        // counts are read, or that line would be missing from them.
        lines.finish(hear);
        outcome.end = ending.end();
        // The counts are taken before `said` is moved into the outcome.
        outcome.tables = said.tables();
        outcome.records = said.allRecords();
        outcome.words = std::move(said);
        // Depends on gbak having started, not on its exit code, so the follow-up has to look at
        // the outcome itself.
        if (outcome.run.started && input.afterGbak) {
            input.afterGbak(outcome, progress);
            // Measured again from the same start: 40 s of gbak and 25 s of follow-up give 65000,
            // not 40000.
            outcome.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - started)
                                    .count();
        }
        // Read after the follow-up, which reports to the same progress.
        if (progress) outcome.times = progress->measured();
        if (!outcome.run.started) outcome.error = toolNotStartedLines(input.command.program);
    } catch (const platform::OsError& error) {
        outcome.error = error.lines();
    } catch (const std::bad_alloc&) {
        // This handler has to precede the one for std::exception, the base class of bad_alloc,
        // which would otherwise catch it.
        outcome.error = jobFailedLines({}, true);
    } catch (const std::exception& error) {
        outcome.error = jobFailedLines(platform::fromUtf8Lossy(error.what()), false);
    } catch (...) {
        outcome.error = jobFailedLines({}, false);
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
