#include "cli/ConsoleView.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/RunControl.h"
#include "platform/Text.h"
#include "restore/progress/FolderProgress.h"
#include "cli/ProgressLine.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/progress/RestoreProgress.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"

namespace cli {

using namespace restore;

ConsoleView::ConsoleView(std::ostream& err, bool safetyCopy, bool progressLine)
    : err_(err),
      safetyCopy_(safetyCopy),
      progressLine_(progressLine),
      columns_(&err == &std::cerr ? platform::standardErrorColumns() : 0) {}

RestoreJobOutcome ConsoleView::runProgress(const RestoreJobInput& input) {
    NullJobSink sink;
    // A stop given at any moment ends this gbak, also one given before it started.
    platform::RunControl control(&stop_);
    const std::uint64_t size = platform::fileSize(input.source).value_or(0);
    RestoreProgress progress(&control, input.source, size, steadyMs, input.history);
    std::optional<ProgressLine> line;
    if (progressLine_) {
        line.emplace(err_, [&progress, &input, size] {
            const ProgressSnapshot own = progress.snapshot();
            if (!input.folderPlace) return progressLine(own);
            // One of a folder restored one at a time: the folder's progress.
            return folderPlaceLine(*input.folderPlace,
                                   inTheFolder(own, size, *input.folderPlace));
        });
    }
    return runRestoreJob(input, sink, &control, &progress);
}

void ConsoleView::runFolder(FolderProgress& progress, const std::function<void()>& work) {
    std::optional<ProgressLine> line;
    if (progressLine_) {
        line.emplace(err_, [&progress] { return folderProgressLine(progress.snapshot()); });
    }
    {
        const std::lock_guard lock(mutex_);
        folderLine_ = line ? &*line : nullptr;
    }
    work();
    const std::lock_guard lock(mutex_);
    folderLine_ = nullptr;
}

void ConsoleView::backupEnded(const BackupEnd& end) {
    // A line a backup as it ends; a failure's notice comes with the others at the end, in the
    // folder's order, so that a log read later holds each once.
    const std::string text =
        platform::toUtf8Lossy(end.replaced ? restoredLine(end.backup, end.database,
                                                          end.ending == Ending::Restored ||
                                                              end.ending == Ending::RestoredWithWarning)
                                           : u"Neobnoveno: " + end.backup +
                                                 u" (hlášení na konci)") +
        '\n';
    const std::lock_guard lock(mutex_);
    if (end.replaced) toldRestored_.push_back(end.backup);
    if (folderLine_) {
        folderLine_->print(text);
    } else {
        err_ << text << std::flush;
    }
}

std::u16string ConsoleView::noticeText(const std::u16string& caption,
                                       const std::vector<std::u16string>& lines,
                                       std::size_t columns) {
    // Each line of the notice on a line of its own, under its caption; a line that holds
    // several (a system's reason) is split the same way. On a terminal a long line is broken
    // between words one column short of its width, where the terminal would break it mid-word
    // (or, filling the last column, add an empty line of its own).
    return caption + u":" + indentedLines(lines, columns);
}

std::u16string ConsoleView::indentedLines(const std::vector<std::u16string>& lines,
                                          std::size_t columns) {
    constexpr std::u16string_view indent = u"  ";
    const std::size_t width = columns > indent.size() + 1 ? columns - indent.size() - 1 : 0;
    std::u16string text;
    for (const auto& line : lines) {
        size_t start = 0;
        while (start <= line.size()) {
            size_t end = line.find(u'\n', start);
            if (end == std::u16string::npos) end = line.size();
            for (const std::u16string& piece :
                 platform::wrappedAtWords(platform::trimmed(line.substr(start, end - start)),
                                          width, u"")) {
                text += u"\n";
                text += indent;
                text += piece;
            }
            start = end + 1;
        }
    }
    return text;
}

std::u16string ConsoleView::restoredLine(const std::u16string& source,
                                         const std::u16string& database, bool usable) {
    // One that stayed shut down is said so at once; its notice (at the end) says why.
    return (usable ? u"Obnoveno: " : u"Obnoveno, ale nelze s ní pracovat: ") + source + u" -> " +
           database;
}

void ConsoleView::printLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) text += line + u"\n";
    err_ << platform::toUtf8Lossy(text) << std::flush;
}

void ConsoleView::showNotice(const std::u16string& caption,
                             const std::vector<std::u16string>& lines) {
    err_ << platform::toUtf8Lossy(noticeText(caption, lines, columns_)) << '\n' << std::flush;
}

void ConsoleView::verified(const VerifyReport& report) {
    if (!folder_) {
        showNotice(verifyCaption({report}, false), verifyReportLines(report));
        return;
    }
    err_ << platform::toUtf8Lossy(verifyLine(report) + indentedLines(report.why, columns_)) << '\n'
         << std::flush;
}

void ConsoleView::verifiedAll(const std::vector<VerifyReport>& reports, bool stopped) {
    if (folder_) err_ << platform::toUtf8Lossy(verifySummaryLine(reports, stopped)) << '\n' << std::flush;
}

void ConsoleView::folderEnded(const restore::FolderCount& count, const std::u16string&) {
    // One line after each backup's: the folder is named on the command line.
    err_ << platform::toUtf8Lossy(restore::folderCountLine(count)) << '\n' << std::flush;
}

void ConsoleView::restored(const std::u16string& source, const std::u16string& database,
                           bool usable) {
    {
        const std::lock_guard lock(mutex_);
        // A backup of a folder restored several at a time was told as it ended.
        if (std::find(toldRestored_.begin(), toldRestored_.end(), source) != toldRestored_.end()) {
            return;
        }
    }
    err_ << platform::toUtf8Lossy(restoredLine(source, database, usable)) << '\n' << std::flush;
}

}  // namespace cli
