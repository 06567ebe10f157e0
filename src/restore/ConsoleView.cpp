/*
 * Shows a restore's course as UTF-8 lines on the stream given at construction, with no window to
 * paint or close. runProgress runs one job to its end in the calling thread and returns its
 * outcome. The folder flag decides how a verification is told: a full notice for one backup, or a
 * short entry for each and a summary at the end.
 */
#include "restore/ConsoleView.h"

#include <optional>

#include "platform/Files.h"
#include "platform/RunControl.h"
#include "platform/Text.h"
#include "restore/ProgressLine.h"
#include "restore/PipelineTexts.h"
#include "restore/RestoreProgress.h"
#include "restore/Verification.h"

namespace restore {

ConsoleView::ConsoleView(std::ostream& err, bool safetyCopy, bool progressLine)
    : err_(err), safetyCopy_(safetyCopy), progressLine_(progressLine) {}

RestoreJobOutcome ConsoleView::runProgress(const RestoreJobInput& input) {
    // The job's captions, headings and bar texts have no place on a console, so they are dropped
    // here.
    struct Silent : RestoreJobSink {
        void setCaption(const std::u16string&) override {}
        void setHeading(const std::u16string&) override {}
        void setBarText(const std::u16string&) override {}
        void requestClose() override {}
    } sink;
    // A stop given at any moment ends this gbak, also one given before it started.
    platform::RunControl control(&stop_);
    RestoreProgress progress(&control, input.source, platform::fileSize(input.source).value_or(0),
                             steadyMs, input.history);
    // Declared after progress, so it is destroyed before the object it was given, and only once
    // the job has returned its outcome.
    std::optional<ProgressLine> line;
    if (progressLine_) line.emplace(err_, progress);
    return runRestoreJob(input, sink, &control, &progress);
}

void ConsoleView::showNotice(const std::u16string& caption,
                             const std::vector<std::u16string>& lines) {
    // Each line of the notice on a line of its own, under its caption; a line that holds
    // several (a system's reason) is split the same way.
    std::u16string text = caption + u":";
    for (const auto& line : lines) {
        size_t start = 0;
        // With <= an empty line still gives one row. For "a\nb" (size 3) the pieces are 0 to 1 and
        // 2 to 3, then start is 4 and the loop ends.
        while (start <= line.size()) {
            size_t end = line.find(u'\n', start);
            if (end == std::u16string::npos) end = line.size();
            text += u"\n  ";
            text += platform::trimmed(line.substr(start, end - start));
            start = end + 1;
        }
    }
    err_ << platform::toUtf8Lossy(text) << '\n' << std::flush;
}

void ConsoleView::verified(const VerifyReport& report) {
    if (!folder_) {
        showNotice(verifyCaption({report}, false), verifyReportLines(report));
        return;
    }
    std::u16string text = verifyLine(report);
    for (const std::u16string& line : report.why) text += u"\n  " + platform::trimmed(line);
    err_ << platform::toUtf8Lossy(text) << '\n' << std::flush;
}

void ConsoleView::verifiedAll(const std::vector<VerifyReport>& reports, bool stopped) {
    // Outside a folder run verified() has already written the whole notice, so a summary would
    // repeat it.
    if (folder_) err_ << platform::toUtf8Lossy(verifySummaryLine(reports, stopped)) << '\n' << std::flush;
}

void ConsoleView::restored(const std::u16string& source, const std::u16string& database) {
    err_ << platform::toUtf8Lossy(u"Obnoveno: " + source + u" -> " + database) << '\n'
         << std::flush;
}

}  // namespace restore
