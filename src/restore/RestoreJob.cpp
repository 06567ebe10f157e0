/*
 * Runs one restore command to its end and gathers its result, gbak's ending, the measured times
 * and any error text in one outcome. Output arrives in pieces through a callback, which passes
 * them to the line assembler for GbakEnding and, unparsed, to the progress. Exceptions from the
 * run become lines in the outcome's error, and the request to close the window follows on success
 * and failure alike.
 */
#include "restore/RestoreJob.h"

#include <exception>
#include <functional>
#include <new>

#include "platform/OsError.h"
#include "platform/Text.h"
#include "prompt/CommandRunner.h"
#include "restore/PipelineTexts.h"

namespace restore {

RestoreJobOutcome runRestoreJob(const RestoreJobInput& input, RestoreJobSink& sink,
                                platform::RunControl* control,
                                RestoreProgress* progress) noexcept {
    RestoreJobOutcome outcome;
    try {
        sink.setCaption(u"Obnova dat");
        sink.setHeading(u"Obnovuji data z " + input.source);
        sink.setBarText(u"Obnovuji data do " + input.target);
        platform::RunOptions options;
        options.outputFile = input.logPath;
        options.outputPreamble = input.logNote;
        options.workingDirectory = input.workingDirectory;
        options.inputFile = input.inputFile;
        options.inputBytes = input.inputBytes;
        options.control = control;
        bool heardAny = false;
        LineAssembler lines;
        GbakEnding ending;
        const auto hear = [&ending](std::string_view line) { ending.line(line); };
        options.onOutput = [&](std::string_view output) {
            // Called once at most, before the first piece is parsed; a command that prints nothing
            // never triggers it.
            if (!heardAny && input.onFirstOutput) input.onFirstOutput();
            heardAny = true;
            lines.feed(output, hear);
            if (progress) progress->heard(output);
        };
        outcome.run = prompt::SpustACekej(input.command, options);
        // A piece may stop in the middle of a line. This hands over what is left without a line
        // break, so it has to come before the ending is read.
        lines.finish(hear);
        outcome.end = ending.end();
        if (progress) outcome.times = progress->measured();
        // A command that did not start need not throw, so its error text is set here.
        if (!outcome.run.started) outcome.error = toolNotStartedLines(input.command.program);
    } catch (const platform::OsError& error) {
        outcome.error = error.lines();
    } catch (const std::bad_alloc&) {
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
