#include "restore/BatchRestore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "app/RestoreState.h"
#include "app/Settings.h"
#include "app/Version.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "restore/RestorePipeline.h"
#include "restore/RestoreProgress.h"
#include "restore/RestoreTargets.h"
#include "restore/SourceAnalysis.h"

namespace restore {
namespace {

// Every line fits an 80-column console (a full line would wrap there and break a word).
constexpr const char* kUsage =
    "Použití: obnova [ZÁLOHA.gbk]\n"
    "         obnova --batch CESTA [--no-safety-copy]\n"
    "\n"
    "Bez přepínače --batch otevře okno obnovy. Zálohu zadanou za názvem programu\n"
    "v něm předvybere, obnovu pak stačí potvrdit.\n"
    "S přepínačem --batch obnoví bez okna jednu zálohu (CESTA je soubor .gbk)\n"
    "nebo všechny zálohy ve složce (CESTA je složka). Hlášení vypíše\n"
    "na standardní chybový výstup.\n"
    "\n"
    "Přepínače:\n"
    "  --no-safety-copy  před obnovou nevytvářet bezpečnostní kopii stávající\n"
    "                    databáze\n"
    "  --help, /?        vypíše tuto nápovědu\n"
    "  --version         vypíše verzi programu\n"
    "\n"
    "Návratový kód:\n"
    "  0    všechny zálohy byly obnoveny\n"
    "  1    některou zálohu se nepodařilo obnovit\n"
    "  2    chybně zadané parametry\n"
    "  3    okno nelze otevřít, protože počítač nemá displej (použijte --batch)\n"
    "  130  obnova byla přerušena (Ctrl+C), databáze zůstala beze změny\n";

// Where the windowed program has a console twin.
constexpr const char* kConsoleTwinUsage =
    "\n"
    "V okně příkazového řádku (cmd.exe, PowerShell) stačí napsat \"obnova\".\n"
    "Spustí se tím konzolová podoba programu, obnova.com: hlášení vypisuje\n"
    "do okna příkazového řádku a návratový kód vrátí, až obnova skončí.\n"
    "Program obnova.exe se spouští jako okno a do příkazového řádku nic nevypisuje.\n";

std::string utf8(const std::u16string& text) { return platform::toUtf8Lossy(text); }

// The usage and the places this program reads and writes, as they are for this operator.
std::string usage() {
    app::RestoreState state;
    const app::Installation installation = app::loadSettings(state);
    return std::string(kUsage) + (platform::kConsoleTwin ? kConsoleTwinUsage : "") +
           "\nSoubory:\n  nastavení:\n    " +
           utf8(installation.settingsFile) + "\n  databáze:\n    " + utf8(state.GlFyzCestaData) +
           "data" + utf8(std::u16string(1, platform::kSeparator)) + "<název zálohy>" +
           "\n  záznamy obnovy (ob.BAT, ob.log):\n    " +
           utf8(app::stateFolderOf(state, installation)) + "\n";
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The pipeline's view without a window: notices and errors become lines on standard error; on a
// terminal one line, rewritten in place, follows a restore while gbak runs.
class ConsoleView : public RestoreView {
public:
    ConsoleView(std::ostream& err, bool safetyCopy, bool progressLine)
        : err_(err), safetyCopy_(safetyCopy), progressLine_(progressLine) {}

    // From the thread that takes the console's stop requests.
    void requestStop() {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        if (running_) running_->requestStop();
    }
    bool stopRequested() const override {
        const std::lock_guard lock(mutex_);
        return stop_;
    }

    void enterWorkingState() override {}
    void repaintNow() override {}
    bool safetyCopyWanted() const override { return safetyCopy_; }
    RestoreJobOutcome runProgress(const RestoreJobInput& input) override {
        struct Silent : RestoreJobSink {
            void setCaption(const std::u16string&) override {}
            void setHeading(const std::u16string&) override {}
            void setBarText(const std::u16string&) override {}
            void requestClose() override {}
        } sink;
        platform::RunControl control;
        RestoreProgress progress(&control, input.source,
                                 platform::fileSize(input.source).value_or(0), nowMs());
        {
            const std::lock_guard lock(mutex_);
            running_ = &control;
            // A stop that came since the pipeline last asked ends this gbak at its start.
            if (stop_) control.requestStop();
        }
        std::optional<ProgressLine> line;
        if (progressLine_) line.emplace(err_, progress);
        RestoreJobOutcome outcome = runRestoreJob(input, sink, &control, &progress);
        line.reset();
        const std::lock_guard lock(mutex_);
        running_ = nullptr;
        return outcome;
    }
    void showNotice(const std::u16string& caption,
                    const std::vector<std::u16string>& lines) override {
        // Each line of the notice on a line of its own, under its caption; a line that holds
        // several (a system's reason) is split the same way.
        std::u16string text = caption + u":";
        for (const auto& line : lines) {
            size_t start = 0;
            while (start <= line.size()) {
                size_t end = line.find(u'\n', start);
                if (end == std::u16string::npos) end = line.size();
                text += u"\n  ";
                text += platform::trimmed(line.substr(start, end - start));
                start = end + 1;
            }
        }
        err_ << utf8(text) << '\n' << std::flush;
    }
    void restored(const std::u16string& source, const std::u16string& database) override {
        err_ << utf8(u"Obnoveno: " + source + u" -> " + database) << '\n' << std::flush;
    }
    void closeDialog() override {}

private:
    // Rewrites one line on the terminal every second until it goes, and then clears it.
    class ProgressLine {
    public:
        ProgressLine(std::ostream& err, RestoreProgress& progress)
            : err_(err), thread_([this, &progress] { run(progress); }) {}
        ~ProgressLine() {
            {
                const std::lock_guard lock(mutex_);
                done_ = true;
            }
            wake_.notify_all();
            thread_.join();
            err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
        }

    private:
        void run(RestoreProgress& progress) {
            std::unique_lock lock(mutex_);
            while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
                const std::string text = utf8(progressLine(progress.snapshot(nowMs())));
                // Counted in characters, as the terminal shows them.
                const size_t shown = static_cast<size_t>(std::count_if(
                    text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
                err_ << '\r' << text << std::string(width_ > shown ? width_ - shown : 0, ' ')
                     << std::flush;
                width_ = std::max(width_, shown);
            }
        }

        std::ostream& err_;
        std::mutex mutex_;
        std::condition_variable wake_;
        bool done_ = false;
        size_t width_ = 0;
        std::thread thread_;
    };

    std::ostream& err_;
    bool safetyCopy_;
    bool progressLine_;
    mutable std::mutex mutex_;
    bool stop_ = false;
    platform::RunControl* running_ = nullptr;
};

int usageError(std::ostream& err, const std::string& what) {
    err << "obnova: " << what << "\n\n" << usage();
    return 2;
}

}  // namespace

std::optional<int> runCommandLine(const std::vector<std::u16string>& arguments, std::ostream& out,
                                  std::ostream& err, bool console) {
    // arguments[0] is the program.
    // "/?" is how Windows' own programs are asked for help.
    if (arguments.size() == 2 && (arguments[1] == u"--help" || arguments[1] == u"/?")) {
        out << usage();
        return 0;
    }
    if (arguments.size() == 2 && arguments[1] == u"--version") {
        out << "obnova " << app::kVersion << '\n';
        return 0;
    }
    if (arguments.size() < 2 || arguments[1] != u"--batch") return std::nullopt;

    std::u16string given;
    bool safetyCopy = true;
    for (size_t i = 2; i < arguments.size(); ++i) {
        const std::u16string& a = arguments[i];
        if (a == u"--no-safety-copy") {
            safetyCopy = false;
        } else if (a == u"--help" || a == u"/?") {
            out << usage();
            return 0;
        } else if (a.size() > 1 && a[0] == u'-' && a[1] == u'-') {
            return usageError(err, "neznámý přepínač " + utf8(a));
        } else if (given.empty()) {
            given = a;
        } else {
            return usageError(err, "zadejte jen jednu cestu");
        }
    }
    if (given.empty()) return usageError(err, "chybí cesta k záloze nebo ke složce");
    // Folder mode moves into the source folder, where a relative path would no longer lead.
    const std::u16string path = platform::absolutePath(given);

    app::RestoreState state;
    const app::Installation installation = app::loadSettings(state);
    if (platform::fileExists(path)) {
        state.jeden = app::kOneFile;
        state.ZdrojCestaSoubor = path;
        // A name that gives no database, or another extension, is refused by the restore in
        // its own words (exit status 1).
        RozeberZdroj(state, path);
    } else if (platform::directoryExists(path)) {
        state.jeden = app::kFolder;
        state.Adresar = path;
        // The window closes silently on a folder without backups; unattended, a caller must
        // learn that nothing was done.
        try {
            if (platform::listEntries(path, u".gbk").empty()) {
                err << utf8(u"Ve složce není žádná záloha (soubor .gbk):\n  " + path) << '\n';
                return 1;
            }
        } catch (const platform::OsError& error) {
            ConsoleView(err, false, false).showNotice(u"Chyba", error.lines());
            return 1;
        }
    } else if (path.find(u'\uFFFD') != std::u16string::npos) {
        err << utf8(u"Název obsahuje znaky, které nelze přečíst:\n  " + path) << '\n';
        return 1;
    } else {
        err << utf8(u"Soubor zálohy ani složka neexistuje:\n  " + path) << '\n';
        return 1;
    }
    ConsoleView view(err, safetyCopy, console && platform::standardErrorIsTerminal());
    std::atomic<int> stopStatus{0};
    std::optional<platform::StopRequests> stops;
    if (console) {
        stops.emplace([&view, &stopStatus](int status) {
            int none = 0;
            stopStatus.compare_exchange_strong(none, status);
            view.requestStop();
        });
    }
    RestorePipeline pipeline(state, installation, view);
    const bool restored = pipeline.run();
    if (stops) stops->finished();
    if (pipeline.stopped()) return stopStatus.load() != 0 ? stopStatus.load() : kStoppedStatus;
    return restored ? 0 : 1;
}

}  // namespace restore
