// How close the estimate of the time left comes to the time really left: the real gbak restores
// a backup as the tool runs it (gbak -r -v), followed by the tool's own RestoreProgress, whose
// estimate is read every 250 ms; once gbak has ended, the estimates at 20, 40, 60 and 80 % of
// the restore's time are set against the time that was then really left, and the part done
// shown then. With nothing known of the database; with what the first restore took (as the tool
// keeps it); with what a restore of SMALLER (a backup a hundred times smaller) took; and with the
// first restore's times as a backup a hundred times larger would have them (its data and
// indexes a hundred times longer, its last steps the same).
// Usage: progress_estimate BACKUP WORK_FOLDER [SMALLER]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/RunControl.h"
#include "platform/Text.h"
#include "restore/progress/RestoreProgress.h"

namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Sample {
    std::int64_t elapsed;
    std::optional<std::int64_t> remaining;
    std::optional<int> percent;
};

// One restore; its samples, its length, and what it took phase by phase.
std::optional<restore::PhaseTimes> restoreOnce(const std::u16string& backup,
                                               const std::u16string& target,
                                               std::optional<restore::PhaseTimes> history,
                                               const char* name) {
    platform::removeFile(target);
    platform::RunControl control;
    restore::RestoreProgress progress(&control, backup, platform::fileSize(backup).value_or(0),
                                      nowMs, history);
    std::vector<Sample> samples;
    std::mutex mutex;
    std::atomic<bool> done = false;
    const std::int64_t start = nowMs();
    std::thread sampler([&] {
        while (!done) {
            const restore::ProgressSnapshot s = progress.snapshot();
            {
                const std::lock_guard lock(mutex);
                samples.push_back({nowMs() - start, s.remainingMs, s.percent});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    platform::RunOptions options;
    options.keepOutput = true;
    options.control = &control;
    options.onOutput = [&](std::string_view output) { progress.heard(output); };
    const platform::Command gbak{u"/usr/bin/gbak",
                                 {platform::Argument::plain(u"-r"), platform::Argument::plain(u"-v"),
                                  platform::Argument::plain(u"-REP"), platform::Argument::path(backup),
                                  platform::Argument::path(target)}};
    const platform::RunResult run = platform::runAndWait(gbak, options);
    const std::int64_t total = nowMs() - start;
    done = true;
    sampler.join();
    const auto times = progress.measured();
    if (!run.started || run.exitCode != 0) {
        std::printf("estimate: gbak failed (%d)\n", run.exitCode);
        return std::nullopt;
    }
    std::printf("estimate: %s: restore %.1f s", name, static_cast<double>(total) / 1000);
    for (const int part : {20, 40, 60, 80}) {
        const std::int64_t at = total * part / 100;
        const Sample* nearest = nullptr;
        for (const Sample& s : samples) {
            if (s.elapsed <= at) nearest = &s;
        }
        const std::int64_t left = total - (nearest ? nearest->elapsed : at);
        const int shown = nearest && nearest->percent ? *nearest->percent : -1;
        if (!nearest || !nearest->remaining) {
            std::printf(" | %d %%: none (%.1f s left), shown %d %%", part,
                        static_cast<double>(left) / 1000, shown);
            continue;
        }
        const double error = static_cast<double>(*nearest->remaining - left) / static_cast<double>(left);
        std::printf(" | %d %%: %.1f s for %.1f s (%+.0f %%), shown %d %%", part,
                    static_cast<double>(*nearest->remaining) / 1000,
                    static_cast<double>(left) / 1000, error * 100, shown);
    }
    std::printf("\n");
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: progress_estimate BACKUP WORK_FOLDER [SMALLER]\n");
        return 2;
    }
    const std::u16string backup = platform::fromUtf8Lossy(argv[1]);
    const std::u16string target = platform::fromUtf8Lossy(argv[2]) + u"/estimate.fdb";
    const auto first = restoreOnce(backup, target, std::nullopt, "nothing known");
    if (!first) return 1;
    restoreOnce(backup, target, first, "with the first restore's times");
    if (argc == 4) {
        const auto smaller = restoreOnce(platform::fromUtf8Lossy(argv[3]), target, std::nullopt,
                                         "(the smaller backup itself)");
        if (smaller) restoreOnce(backup, target, smaller, "with a 100x smaller backup's times");
    }
    restore::PhaseTimes larger = *first;
    larger.backupSize *= 100;
    larger.dataMs *= 100;
    larger.indexMs *= 100;
    restoreOnce(backup, target, larger, "with a 100x larger backup's times");
    platform::removeFile(target);
    return 0;
}
