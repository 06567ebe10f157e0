#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "restore/plan/IndexBuilds.h"
#include "restore/steps/RestoreJob.h"
#include "restore/steps/StepContext.h"
#include "restore/texts/SplitTexts.h"
#include "restore/verdict/GbakOutput.h"

namespace restore {

// What decides, before anything runs, whether a local restore may take the split route: gbak
// restores the data with every index inactive, and then several of Firebird's processes build
// the indexes at once, each its own (Firebird 3 and 4 build one index on one core, and gbak one
// index after another).
struct SplitFacts {
    bool throughServer = false;
    bool withOthersAtOnce = false;  // backups of a folder restored at the same time
    std::optional<GbakVersion> version;
    bool engineRoot = false;  // the root of gbak's engine found beside it
    bool isql = false;
};
std::optional<PlainRouteWhy> plainRouteWhy(const SplitFacts& facts);

// How many builders: one a core the program may use, no more than the settings allow
// (`limit`, 0: no limit), at least one.
unsigned builderCount(unsigned cores, std::int32_t limit);

// An index build that failed: whether its words are those a plain restore's gbak gives for an
// index it cannot activate (duplicates, a foreign key's missing partner or row), so that the
// index stays inactive as gbak would leave it; anything else (the engine's own trouble) is not.
bool failedAsGbakWould(const std::string& words);

// One restore's split route, from before gbak starts to the indexes built.
class SplitRoute {
public:
    // The route for this restore, its engine's private root made in the private folder; nullptr
    // with `why` where the plain route runs instead.
    static std::unique_ptr<SplitRoute> prepare(StepContext& c, PlainRouteWhy& why,
                                               std::u16string& detail);
    ~SplitRoute();
    SplitRoute(const SplitRoute&) = delete;
    SplitRoute& operator=(const SplitRoute&) = delete;

    // What the route's Firebird tools get in their environment: the private root.
    std::vector<std::pair<std::u16string, std::u16string>> environment() const;
    unsigned builders() const { return builders_; }

    // Restores the backup's metadata alone beside gbak's restore of the data, for what the
    // backup says of its indexes (which were inactive there, which refers to which): gbak
    // leaves all of them inactive.
    void startCatalog(StepContext& c, bool backupOnInput, const platform::HeldFile* held);

    // After gbak: builds the indexes, then forced writes, the online state and each index's
    // state as the backup has them. An index that cannot be built leaves the outcome as gbak
    // leaves it for one (status 2, the database shut down, its name among the failed).
    void build(StepContext& c, RestoreJobOutcome& outcome, RestoreProgress* progress);

    // Why the plain route must run after all, where it must (set by build()).
    const std::optional<std::u16string>& fallBack() const { return fallBack_; }

private:
    SplitRoute(std::u16string folder, unsigned builders)
        : folder_(std::move(folder)), builders_(builders) {}
    // Whether the engine runs with the private root's settings: nothing else of the route
    // holds where it does not.
    bool engineTakesItsSettings(StepContext& c, std::u16string& detail);
    void readCatalog(StepContext& c, bool backupOnInput, const platform::HeldFile* held);
    // The options every tool of the route runs with: in `folder`, followed by `control`, ended
    // after `limitMs`, its engine's root given, its words kept (up to `keep` bytes in `output`).
    platform::RunOptions toolOptions(platform::RunControl& control, const std::u16string& folder,
                                     std::int64_t limitMs, std::string* output = nullptr,
                                     std::size_t keep = 0) const;
    platform::RunResult runTool(StepContext& c, const platform::Command& command,
                                std::string* output = nullptr);
    bool gfix(StepContext& c, std::vector<std::u16string> switches, std::string& words);
    void buildAll(StepContext& c, BuildQueue& queue, RestoreProgress* progress,
                  const std::vector<std::size_t>& position);
    void fail(PlainRouteWhy why, const std::u16string& detail);

    // A folder of this run's own in the temporary folder, the engine's root in it.
    std::u16string folder_;
    unsigned builders_ = 1;
    std::thread catalogThread_;
    std::optional<std::vector<IndexDefinition>> catalog_;
    std::u16string catalogWhy_;
    std::optional<std::u16string> fallBack_;
    // The builders' shared state.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> failedWords_;  // by index: what its build said
    std::optional<std::u16string> oddFailure_;
};

}  // namespace restore
