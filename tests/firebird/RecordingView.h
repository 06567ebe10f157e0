#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/RunControl.h"
#include "platform/Text.h"
#include "restore/steps/RestoreJob.h"
#include "restore/RestorePipeline.h"

// Stands in for the restore dialog: runs the worker's job on the calling thread and writes down
// every notice, error and request.
class RecordingView : public restore::RestoreView {
public:
    struct Notice {
        std::u16string caption;
        std::vector<std::u16string> lines;
        // The lines as one text, one a line, for looking for words anywhere in them.
        std::u16string text() const {
            std::u16string all;
            for (const auto& line : lines) all += line + u"\n";
            return all;
        }
        // What a failed expectation shows: the notice as the operator reads it.
        friend void PrintTo(const Notice& notice, std::ostream* out) {
            *out << platform::toUtf8Lossy(notice.caption) << ":\n"
                 << platform::toUtf8Lossy(notice.text());
        }
    };

    void enterWorkingState() override { ++workingStates; }
    void repaintNow() override {}
    bool safetyCopyWanted() const override { return safetyCopy; }
    restore::RestoreJobOutcome runProgress(const restore::RestoreJobInput& input) override {
        jobs.push_back(input);
        Sink sink(*this);
        // As the window does: the run's stop ends gbak.
        platform::RunControl control(input.stop ? input.stop : stop.get());
        restore::RestoreJobOutcome outcome = restore::runRestoreJob(input, sink, &control);
        // The operator's Přerušit, given as gbak ends.
        if (stopAtJob == jobs.size()) stop->request();
        return outcome;
    }
    // Every short tool (gfix, isql, gbak -z) goes through here: a test may look at it first, or
    // answer for it (`tool` returns a result instead of running it).
    platform::RunResult runTool(const platform::Command& command,
                                const platform::RunOptions& options) override {
        if (tool) {
            if (auto answered = tool(command, options)) return *answered;
        }
        return restore::JobRunner::runTool(command, options);
    }
    std::function<std::optional<platform::RunResult>(const platform::Command&,
                                                     const platform::RunOptions&)>
        tool;
    void showNotice(const std::u16string& caption,
                    const std::vector<std::u16string>& lines) override {
        notices.push_back({caption, lines});
        // While the notice waits for the operator's OK.
        if (whileNoticeWaits) whileNoticeWaits(notices.back());
    }
    void restored(const std::u16string& source, const std::u16string& database,
                  bool usable) override {
        restoredQuietly.push_back(source + u" -> " + database + (usable ? u"" : u" (nepřístupná)"));
    }
    void closeDialog() override { ++closes; }
    void folderEnded(const restore::FolderCount& count, const std::u16string&) override {
        folderCounts.push_back(count);
    }
    void verified(const restore::VerifyReport& report) override { verifiedReports.push_back(report); }
    platform::StopToken& stopToken() override { return *stop; }

    bool safetyCopy = true;
    // The job (counted from 1) the operator stops; 0: none.
    size_t stopAtJob = 0;
    // A new view (view_ = RecordingView()) is a new run, with a stop of its own.
    std::shared_ptr<platform::StopToken> stop = std::make_shared<platform::StopToken>();
    int workingStates = 0;
    int closes = 0;
    std::vector<restore::RestoreJobInput> jobs;
    std::vector<Notice> notices;
    std::vector<std::u16string> restoredQuietly;
    std::vector<restore::FolderCount> folderCounts;
    std::vector<restore::VerifyReport> verifiedReports;
    std::vector<std::u16string> windowRequests;
    std::function<void(const Notice&)> whileNoticeWaits;

private:
    struct Sink : restore::RestoreJobSink {
        explicit Sink(RecordingView& v) : view(v) {}
        void setCaption(const std::u16string& t) override {
            view.windowRequests.push_back(u"caption:" + t);
        }
        void setHeading(const std::u16string& t) override {
            view.windowRequests.push_back(u"heading:" + t);
        }
        void setBarText(const std::u16string& t) override {
            view.windowRequests.push_back(u"bar:" + t);
        }
        void requestClose() override { view.windowRequests.push_back(u"close"); }
        RecordingView& view;
    };
};
