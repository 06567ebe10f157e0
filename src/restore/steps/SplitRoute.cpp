// The split route of a local restore: gbak restores the data with every index inactive, in a
// private root of its own engine (a large page cache, ServerMode = Classic, so that several
// processes may work in one database at once), and builders, one a core, then build the indexes
// each in a process of its own. It leaves the database a plain restore leaves.
#include "restore/steps/SplitRoute.h"

#include <algorithm>
#include <chrono>

#include "platform/EngineRoot.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "restore/plan/ToolCommands.h"
#include "restore/verdict/DatabaseHeader.h"
#include "restore/verdict/GbakLines.h"

namespace restore {
namespace {

// gbak reads and writes its database alone: a large cache takes the most of its time. Each
// builder reads one table, sorts its keys and writes one index: a cache of its own of 16,384
// pages (128 MB at 8 KB pages) keeps eight of them under a gigabyte and each as fast as alone.
constexpr std::string_view kEngineSettings =
    "ServerMode = Classic\n"
    "DefaultDbCachePages = 16384\n";

constexpr std::u16string_view kRootFolderPrefix = u"obnova-firebird-";
constexpr std::u16string_view kRootName = u"firebird";
constexpr std::u16string_view kProbeName = u"obnova-zkouska.fdb";
constexpr std::u16string_view kProbeScriptName = u"obnova-zkouska.sql";
// The cache of the settings above, as an attachment reports it.
constexpr std::string_view kProbeBuffers = "16384";
constexpr std::u16string_view kCatalogName = u"obnova-indexy.fdb";
constexpr std::u16string_view kCatalogScriptName = u"obnova-indexy.sql";

// How long the metadata's restore and a read of the catalog may take: they read no data.
constexpr std::int64_t kCatalogLimitMs = 10 * 60 * 1000;

std::u16string u16(const std::string& text) { return platform::fromUtf8Lossy(text); }

std::string logLine(const std::u16string& text) { return platform::toUtf8Lossy(text) + "\n"; }

// The last few lines of a tool's words, for a note of one line.
std::u16string lastWords(const std::string& words) {
    std::u16string text = platform::decodeToolOutput(words);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) {
        text.pop_back();
    }
    const size_t from = text.size() > 300 ? text.size() - 300 : 0;
    text = text.substr(from);
    for (char16_t& c : text) {
        if (c == u'\n' || c == u'\r') c = u' ';
    }
    return text;
}

// How gfix's account's password reaches the route's gfix and isql: on their standard input, or
// as the empty password it is.
std::u16string passwordVia(const RestorePlan& plan) {
    return plan.gfixPassword.empty() ? std::u16string() : std::u16string(kPasswordOnInput);
}

}  // namespace

platform::RunOptions SplitRoute::toolOptions(platform::RunControl& control,
                                             const std::u16string& folder, std::int64_t limitMs,
                                             std::string* output, std::size_t keep) const {
    platform::RunOptions options;
    options.workingDirectory = folder;
    options.control = &control;
    options.keepOutput = true;
    options.environment = environment();
    options.timeLimitMs = limitMs;
    if (output) {
        options.onOutput = [output, keep](std::string_view piece) {
            if (output->size() < keep) output->append(piece);
        };
    }
    return options;
}

std::optional<PlainRouteWhy> plainRouteWhy(const SplitFacts& facts) {
    if (facts.throughServer) return PlainRouteWhy::ThroughServer;
    if (facts.withOthersAtOnce) return PlainRouteWhy::WithOthersAtOnce;
    if (!facts.version) return PlainRouteWhy::VersionUnknown;
    if (facts.version->major != 3 && facts.version->major != 4) return PlainRouteWhy::OtherVersion;
    if (!facts.engineRoot) return PlainRouteWhy::NoEngineRoot;
    if (!facts.isql) return PlainRouteWhy::NoIsql;
    return std::nullopt;
}

unsigned builderCount(unsigned cores, std::int32_t limit) {
    unsigned count = std::max(cores, 1u);
    if (limit > 0) count = std::min(count, static_cast<unsigned>(limit));
    return count;
}

bool failedAsGbakWould(const std::string& words) {
    size_t from = 0;
    while (from < words.size()) {
        size_t end = words.find('\n', from);
        if (end == std::string::npos) end = words.size();
        const std::string_view line(words.data() + from, end - from);
        from = end + 1;
        if (line.find("Partner index") != std::string_view::npos ||
            line.find("SQLSTATE = 23000") != std::string_view::npos ||
            classifyGbakLine(line) == GbakLine::IndexTrouble) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<SplitRoute> SplitRoute::prepare(StepContext& c, PlainRouteWhy& why,
                                                std::u16string& detail) {
    const RestorePlan& plan = c.plan();
    SplitFacts facts;
    facts.throughServer = !plan.serviceManager.empty();
    facts.withOthersAtOnce = c.run.folder != nullptr;
    if (const auto checked = c.shared.gbakChecked()) facts.version = checked->version;
    std::optional<std::u16string> engine;
    if (facts.version) engine = platform::engineRootOf(plan.gbakProgram, facts.version->major, facts.version->minor);
    facts.engineRoot = engine.has_value();
    facts.isql = !plan.tools.isql.empty();
    if (const auto refused = plainRouteWhy(facts)) {
        why = *refused;
        if (why == PlainRouteWhy::OtherVersion) detail = versionText(*facts.version);
        return nullptr;
    }
    // The engine's root in the temporary folder, not beside the database: its files (a copy
    // where the file system takes no second name) take a disk's room the restore needs there.
    const std::u16string temporary = platform::temporaryFolder();
    for (const std::u16string& left : platform::ownFoldersStartingWith(temporary, kRootFolderPrefix)) {
        if (platform::leftByAnEndedProcess(left, kRootFolderPrefix)) platform::removePrivateFolder(left);
    }
    std::u16string folder;
    if (const int error = platform::makePrivateFolder(
            temporary, platform::processFolderPrefix(kRootFolderPrefix), {}, folder)) {
        why = PlainRouteWhy::RootNotMade;
        detail = platform::reasonText(error);
        return nullptr;
    }
    std::unique_ptr<SplitRoute> route(
        new SplitRoute(folder, builderCount(platform::usableCores(), plan.processLimit)));
    if (const int error =
            platform::makeEngineRoot(*engine, platform::joinPath(folder, kRootName), kEngineSettings)) {
        why = PlainRouteWhy::RootNotMade;
        detail = platform::reasonText(error);
        return nullptr;
    }
    if (!route->engineTakesItsSettings(c, detail)) {
        why = PlainRouteWhy::EngineRefused;
        return nullptr;
    }
    return route;
}

bool SplitRoute::engineTakesItsSettings(StepContext& c, std::u16string& detail) {
    // An engine built with its settings' place fixed (a distribution's package) reads none of
    // the private root's: it would build the indexes in one process that keeps the others out.
    // A database of a few pages made with the root tells, by its page cache, before gbak runs.
    const RestorePlan& plan = c.plan();
    const std::u16string probe = platform::joinPath(folder_, kProbeName);
    const std::u16string script = platform::joinPath(folder_, kProbeScriptName);
    // Named from the folder isql runs in: no path stands in the script, whatever characters
    // the temporary folder's holds.
    std::string user;
    for (const char ch : platform::textForTools(plan.gfixUser)) {
        user += ch;
        if (ch == '\'') user += '\'';
    }
    const std::string text = "create database '" + platform::toUtf8Lossy(kProbeName) + "' user '" +
                             user + "';\n" +
                             "set list on;\nselect mon$page_buffers as obnova_stranky from mon$database;\n";
    platform::removeFile(script);
    if (const int error = platform::appendToFile(script, text)) {
        detail = platform::reasonText(error);
        return false;
    }
    std::string words;
    platform::RunControl control(&c.runner.stopToken());
    const platform::RunOptions options =
        toolOptions(control, folder_, c.settings.gfixLimitMs, &words, 65536);
    std::vector<platform::Argument> arguments{platform::Argument::plain(u"-q"),
                                              platform::Argument::plain(u"-i"),
                                              platform::Argument::path(script)};
    const platform::RunResult run =
        c.runner.runTool({plan.tools.isql, std::move(arguments)}, options);
    platform::removeFile(script);
    platform::removeFile(probe);
    const std::string expected = "OBNOVA_STRANKY";
    const size_t at = words.find(expected);
    std::string buffers;
    if (at != std::string::npos) {
        for (size_t i = at + expected.size(); i < words.size() && words[i] != '\n'; ++i) {
            if (words[i] >= '0' && words[i] <= '9') buffers += words[i];
        }
    }
    if (run.started && run.exitCode == 0 && buffers == kProbeBuffers) return true;
    detail = buffers.empty() ? lastWords(words)
                             : u"mon$page_buffers " + platform::fromUtf8Lossy(buffers);
    return false;
}

SplitRoute::~SplitRoute() {
    if (catalogThread_.joinable()) catalogThread_.join();
    platform::removePrivateFolder(folder_);
}

std::vector<std::pair<std::u16string, std::u16string>> SplitRoute::environment() const {
    return {{u"FIREBIRD", platform::joinPath(folder_, kRootName)}};
}

void SplitRoute::fail(PlainRouteWhy why, const std::u16string& detail) {
    if (!fallBack_) fallBack_ = plainRouteNote(why, detail);
}

platform::RunResult SplitRoute::runTool(StepContext& c, const platform::Command& command,
                                        std::string* output) {
    const RestorePlan& plan = c.plan();
    platform::RunControl control(&c.runner.stopToken());
    platform::RunOptions options =
        toolOptions(control, plan.workingFolder, c.settings.gfixLimitMs, output, 8u << 20);
    if (!plan.gfixPassword.empty()) options.inputBytes = passwordInput(plan.gfixPassword);
    return c.runner.runTool(command, options);
}

bool SplitRoute::gfix(StepContext& c, std::vector<std::u16string> switches, std::string& words) {
    const RestorePlan& plan = c.plan();
    const platform::RunResult run = runTool(
        c, gfixSwitchCommand(plan, c.run.beside.restored, std::move(switches), passwordVia(plan)),
        &words);
    return run.started && !run.timedOut && run.exitCode == 0;
}

void SplitRoute::startCatalog(StepContext& c, bool backupOnInput, const platform::HeldFile* held) {
    catalogThread_ = std::thread([this, &c, backupOnInput, held] {
        try {
            readCatalog(c, backupOnInput, held);
        } catch (const std::exception& error) {
            catalogWhy_ = platform::fromUtf8Lossy(error.what());
        } catch (...) {
            catalogWhy_ = u"?";
        }
    });
}

void SplitRoute::readCatalog(StepContext& c, bool backupOnInput, const platform::HeldFile* held) {
    const RestorePlan& plan = c.plan();
    const std::u16string catalog = platform::joinPath(c.run.beside.folder, kCatalogName);
    // The password as the data's gbak gets it: on standard input where that is free, else in a
    // file of its own, gone once gbak has opened it.
    std::optional<platform::SecretFile> secret;
    std::u16string passwordFile;
    platform::RunControl control(&c.runner.stopToken());
    platform::RunOptions options = toolOptions(control, plan.workingFolder, kCatalogLimitMs);
    if (!plan.gbakPassword.empty()) {
        if (backupOnInput) {
            secret.emplace(plan.gbakPassword);
            passwordFile = secret->path();
            secret->removeOnceOpened(15 * 1000);
        } else {
            passwordFile = std::u16string(kPasswordOnInput);
            options.inputBytes = passwordInput(plan.gbakPassword);
        }
    }
    if (backupOnInput) {
        options.inputFeed = plan.backup;
        options.inputFeedFrom = held;
    }
    const platform::Command gbak = gbakCommand(plan, catalog, passwordFile, c.run.oldText,
                                               backupOnInput, GbakPart::MetadataOnly);
    const platform::RunResult restored = c.runner.runTool(gbak, options);
    if (!restored.started || restored.timedOut || restored.exitCode != 0) {
        catalogWhy_ = lastWords(restored.outputTail);
        platform::removeFile(catalog);
        return;
    }
    const std::u16string script = platform::joinPath(c.run.beside.folder, kCatalogScriptName);
    platform::removeFile(script);
    if (const int error = platform::appendToFile(script, indexCatalogScript())) {
        catalogWhy_ = platform::reasonText(error);
        platform::removeFile(catalog);
        return;
    }
    std::string output;
    platform::RunControl isqlControl(&c.runner.stopToken());
    platform::RunOptions isql =
        toolOptions(isqlControl, plan.workingFolder, kCatalogLimitMs, &output, 64u << 20);
    if (!plan.gfixPassword.empty()) isql.inputBytes = passwordInput(plan.gfixPassword);
    const platform::RunResult read = c.runner.runTool(
        isqlScriptCommand(plan, catalog, script, passwordVia(plan), true), isql);
    platform::removeFile(script);
    platform::removeFile(catalog);
    if (!read.started || read.timedOut || read.exitCode != 0) {
        catalogWhy_ = lastWords(read.outputTail);
        return;
    }
    catalog_ = parseIndexCatalog(output);
    if (!catalog_) catalogWhy_ = lastWords(output);
}

void SplitRoute::buildAll(StepContext& c, BuildQueue& queue, RestoreProgress* progress,
                          const std::vector<std::size_t>& position) {
    const RestorePlan& plan = c.plan();
    const std::u16string via = passwordVia(plan);
    const auto builder = [&] {
        for (;;) {
            std::optional<std::size_t> index;
            {
                std::unique_lock lock(mutex_);
                for (;;) {
                    if (oddFailure_ || c.runner.stopToken().requested()) return;
                    index = queue.take();
                    if (index || queue.done()) break;
                    changed_.wait_for(lock, std::chrono::milliseconds(200));
                }
            }
            if (!index) return;
            if (progress) progress->buildBegan(position[*index]);
            const std::u16string script = platform::joinPath(
                c.run.beside.folder,
                u"obnova-index-" + platform::fromUtf8Lossy(std::to_string(*index)) + u".sql");
            platform::removeFile(script);
            std::string words;
            bool built = false;
            if (const int error = platform::appendToFile(
                    script, indexBuildScript(queue.indexes()[*index].name))) {
                words = platform::toUtf8Lossy(platform::reasonText(error));
            } else {
                const platform::RunResult run = runTool(
                    c, isqlScriptCommand(plan, c.run.beside.restored, script, via, true), &words);
                built = run.started && !run.timedOut && run.exitCode == 0;
                if (!built && !c.runner.stopToken().requested() && !failedAsGbakWould(words)) {
                    const std::lock_guard lock(mutex_);
                    if (!oddFailure_) {
                        oddFailure_ = u16(queue.indexes()[*index].name) + u": " +
                                      (run.started ? lastWords(words) : u"isql nelze spustit");
                    }
                }
            }
            platform::removeFile(script);
            if (progress) progress->buildEnded(position[*index]);
            {
                const std::lock_guard lock(mutex_);
                queue.ended(*index, built);
                if (!built) failedWords_[*index] = std::move(words);
            }
            changed_.notify_all();
        }
    };
    std::vector<std::thread> others;
    const auto count = static_cast<unsigned>(std::min<std::size_t>(builders_, queue.toBuild()));
    for (unsigned i = 1; i < count; ++i) others.emplace_back(builder);
    builder();
    for (std::thread& thread : others) thread.join();
    // Keys that wait for a partner that failed end with it.
    queue.take();
}

void SplitRoute::build(StepContext& c, RestoreJobOutcome& outcome, RestoreProgress* progress) {
    const RestorePlan& plan = c.plan();
    // A database whose indexes were not all built as the backup has them never looks restored,
    // whatever step comes next: gbak's whole run is taken as one that failed.
    const auto notBuilt = [&outcome] {
        outcome.run.exitCode = 1;
        outcome.end = GbakEnd::Failed;
    };
    if (catalogThread_.joinable()) catalogThread_.join();
    if (c.runner.stopToken().requested()) return notBuilt();
    const bool gbakWhole = outcome.run.exitCode == 0 && outcome.end == GbakEnd::Finished &&
                           outcome.words.damageCount() == 0 && outcome.words.unknownCount() == 0;
    // gbak failed as a plain restore fails (the engine was tried before it ran): judged as it is.
    if (!gbakWhole) return;
    if (!catalog_) {
        fail(PlainRouteWhy::CatalogUnread, catalogWhy_);
        return notBuilt();
    }
    int headerError = 0;
    const std::optional<DatabaseHeader> header = readDatabaseHeader(c.run.beside.restored, headerError);
    if (!header || !header->online) return;  // the verdict tells of it
    std::vector<std::uint64_t> records;
    for (const IndexDefinition& index : *catalog_) records.push_back(outcome.words.records(index.table));
    BuildQueue queue(*catalog_, indexCosts(*catalog_, records));
    if (queue.toBuild() == 0) return;
    const auto started = std::chrono::steady_clock::now();
    std::string words;
    // Forced writes off while the indexes are written, as gbak has them while it builds; the
    // database shut to all but its owner and the administrator, whose processes the builders are.
    if (!gfix(c, {u"-write", u"async"}, words) || !gfix(c, {u"-shut", u"multi", u"-force", u"0"}, words)) {
        if (!c.runner.stopToken().requested()) fail(PlainRouteWhy::BuildFailedOddly, lastWords(words));
        return notBuilt();
    }
    std::vector<std::size_t> position(catalog_->size(), 0);
    std::vector<double> costs;
    for (std::size_t i = 0; i < catalog_->size(); ++i) {
        if ((*catalog_)[i].inactive) continue;
        position[i] = costs.size();
        costs.push_back(queue.costs()[i]);
    }
    failedWords_.assign(catalog_->size(), {});
    const unsigned atOnce = static_cast<unsigned>(std::min<std::size_t>(builders_, queue.toBuild()));
    if (progress) progress->buildsBegan(costs, static_cast<int>(atOnce));
    buildAll(c, queue, progress, position);
    if (c.runner.stopToken().requested()) return notBuilt();
    if (oddFailure_) {
        fail(PlainRouteWhy::BuildFailedOddly, *oddFailure_);
        return notBuilt();
    }
    // What could not be built is told in the log as gbak tells it: each index with its words.
    std::string log;
    for (const std::size_t i : queue.failed()) {
        const std::u16string name = u16(queue.indexes()[i].name);
        if (const auto partner = queue.partnerFailed(i)) {
            log += logLine(partnerNotBuiltNote(name, u16(*partner)));
        } else {
            log += logLine(indexNotBuiltNote(name)) + failedWords_[i];
            if (!failedWords_[i].empty() && failedWords_[i].back() != '\n') log += "\n";
        }
        outcome.words.indexNotActivated(queue.indexes()[i].name);
    }
    words.clear();
    const bool writesBack = !header->forcedWrites || gfix(c, {u"-write", u"sync"}, words);
    // As gbak leaves a database whose indexes it could not all activate: shut down, for gfix
    // -online; else online.
    const bool stateBack = queue.failed().empty() ? gfix(c, {u"-online"}, words)
                                                  : gfix(c, {u"-shut", u"single", u"-force", u"0"}, words);
    if (!writesBack || !stateBack) {
        if (!c.runner.stopToken().requested()) fail(PlainRouteWhy::BuildFailedOddly, lastWords(words));
        return notBuilt();
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    log += logLine(buildsTookNote(static_cast<unsigned>(queue.toBuild() - queue.failed().size()),
                                  atOnce, ms));
    platform::appendToFile(plan.log, log);
    if (progress) progress->buildsEnded();
    if (!queue.failed().empty()) {
        outcome.run.exitCode = kGbakRestoredOffline;
        outcome.end = GbakEnd::FinishedOffline;
    }
}

}  // namespace restore
