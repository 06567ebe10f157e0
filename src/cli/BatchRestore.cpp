#include "cli/BatchRestore.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <optional>

#include "app/RestoreState.h"
#include "app/Settings.h"
#include "app/Version.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "cli/ConsoleView.h"
#include "restore/RestorePipeline.h"
#include "restore/plan/ToolCommands.h"
#include "restore/plan/RestorePlan.h"
#include "restore/plan/SourceAnalysis.h"
#include "restore/records/Journal.h"
#include "restore/texts/HistoryTexts.h"

namespace cli {

using namespace restore;
namespace {

// How a console run is stopped, as the exit status 130 says it on this system.
#ifdef _WIN32
#define OBNOVA_STOP_KEYS "Ctrl+C, Ctrl+Break nebo zavřením okna konzole"
#else
#define OBNOVA_STOP_KEYS "Ctrl+C; 128 + číslo signálu pro jiný signál"
#endif

// Every line fits an 80-column console (a full line would wrap there and break a word).
constexpr const char* kUsage =
    "Použití: obnova [ZÁLOHA.gbk]\n"
    "         obnova --batch CESTA [--no-safety-copy] [--jobs N]\n"
    "         obnova --verify CESTA\n"
    "         obnova --history DATABÁZE\n"
    "         obnova --undo DATABÁZE\n"
    "         obnova --forget DATABÁZE UCHOVANÝ-SOUBOR\n"
    "\n"
    "Bez přepínače --batch otevře okno obnovy. Zálohu zadanou za názvem programu\n"
    "v něm předvybere, obnovu pak stačí potvrdit.\n"
    "S přepínačem --batch obnoví bez okna jednu zálohu (CESTA je soubor .gbk)\n"
    "nebo všechny zálohy ve složce (CESTA je složka). Hlášení vypíše\n"
    "na standardní chybový výstup.\n"
    "S přepínačem --verify zálohu nebo zálohy ve složce jen ověří: obnoví je\n"
    "do dočasné složky, zkontroluje a smaže. Žádné databáze se nedotkne.\n"
    "Každá obnova uchová databázi, kterou nahradila (zaltalux.gdb; starší\n"
    "pod jménem s datem, zaltalux-20270102-031500.gdb). DATABÁZE je soubor\n"
    "databáze nebo její složka.\n"
    "\n"
    "Přepínače:\n"
    "  --verify CESTA    ověří zálohu nebo všechny zálohy ve složce\n"
    "  --verify-window CESTA\n"
    "                    totéž v okně (nabídka „Ověřit zálohu“ u souboru .gbk)\n"
    "  --no-safety-copy  před obnovou nevytvářet bezpečnostní kopii stávající\n"
    "                    databáze\n"
    "  --history DATABÁZE\n"
    "                    vypíše, co se s databází dělo (obnovy, vrácení, ověření)\n"
    "  --undo DATABÁZE   vrátí na místo databáze nejnovější uchovanou předchozí\n"
    "                    databázi; tu, která tam byla, uchová pod jménem s datem\n"
    "  --forget DATABÁZE UCHOVANÝ-SOUBOR\n"
    "                    smaže jednu uchovanou předchozí databázi\n"
    "  --jobs N          kolik záloh ze složky obnovovat současně (1 až 64);\n"
    "                    bez přepínače podle [SOUBEZNE] v nastavení, jinak tolik,\n"
    "                    kolik má počítač jader (přes databázový server\n"
    "                    jednu po druhé); také kolik procesů nejvýš vytváří\n"
    "                    indexy jedné zálohy\n"
    "  -h, --help, /?    vypíše tuto nápovědu\n"
    "  --version         vypíše verzi programu\n"
    "\n"
    "Návratový kód:\n"
    "  0    všechny zálohy byly obnoveny (s --verify: všechny jsou v pořádku)\n"
    "  1    některou zálohu se nepodařilo obnovit (s --verify: některá není\n"
    "       v pořádku nebo nebyla ověřena)\n"
    "  2    chybně zadané parametry\n"
    "  3    okno nelze otevřít, protože počítač nemá grafické prostředí\n"
    "       (použijte --batch)\n"
    "  4    všechny zálohy byly obnoveny, ale některá s upozorněním (například\n"
    "       bez aktivních indexů); co je třeba udělat, říká hlášení\n"
    "  130  obnova byla přerušena (" OBNOVA_STOP_KEYS ");\n"
    "       co se stalo s databází, říká hlášení\n";

// Where the windowed program has a console twin.
constexpr const char* kConsoleTwinUsage =
    "\n"
    "V okně příkazového řádku (cmd.exe, PowerShell) stačí napsat „obnova“.\n"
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
           utf8(installation.places.settingsFile) + "\n  databáze:\n    " + utf8(state.GlFyzCestaData) +
           "data" + utf8(std::u16string(1, platform::kSeparator)) + "<název zálohy>" +
           "\n  záznamy obnovy (ob.BAT, ob.log; u složky ob.<soubor zálohy>.BAT a .log):\n    " +
           utf8(app::stateFolderOf(state, installation)) + "\n";
}

#ifndef NDEBUG
// A test stops a run after a step, to kill it there (a power cut at that moment): the step named
// by OBNOVA_TEST_HALT_AFTER writes OBNOVA_TEST_HALT_FLAG and waits, two minutes at most. Only in
// a build made for testing.
void haltForTests(RestorePipeline& pipeline) {
    const char* step = std::getenv("OBNOVA_TEST_HALT_AFTER");
    const char* flag = std::getenv("OBNOVA_TEST_HALT_FLAG");
    if (!step || !flag) return;
    pipeline.setStepObserver([name = std::string(step), path = std::string(flag)](Step now) {
        if (stepName(now) != name) return;
        std::ofstream(path) << "halted\n";
        std::this_thread::sleep_for(std::chrono::minutes(2));
    });
}
#endif

// What was wrong, and where the whole help is: the help itself would bury the line.
int usageError(std::ostream& err, const std::string& what) {
    err << "obnova: " << what << "\nNápovědu vypíše: obnova --help\n";
    return 2;
}

bool isHelp(const std::u16string& a) { return a == u"--help" || a == u"-h" || a == u"/?"; }

// "-x", "--bogus": an option. A path that begins with a dash is named "./-x.gbk".
bool isOption(const std::u16string& a) { return a.size() > 1 && a[0] == u'-'; }

}  // namespace

namespace {

// What a run's exit status says, once the pipeline has ended.
int statusOf(const RestorePipeline& pipeline, const platform::StopToken& stop, bool done) {
    if (pipeline.stopped()) return stop.status() != 0 ? stop.status() : kStoppedStatus;
    if (!done) return 1;
    return pipeline.warned() ? kRestoredWithWarningStatus : 0;
}

// Runs `work` on a pipeline of a console view: a request to stop the program stops the run
// cleanly, and a terminal shows how far a restore has come.
int runInConsole(std::ostream& err, bool console, bool safetyCopy, bool folder,
                 app::RestoreState& state, const app::Installation& installation,
                 const std::function<bool(RestorePipeline&)>& work) {
    ConsoleView view(err, safetyCopy, console && platform::standardErrorIsTerminal());
    view.setFolder(folder);
    platform::StopToken& stop = view.stopToken();
    std::optional<platform::StopRequests> stops;
    if (console) stops.emplace([&stop](int status) { stop.request(status); });
    RestorePipeline pipeline(state, installation, view);
#ifndef NDEBUG
    haltForTests(pipeline);
#endif
    const bool done = work(pipeline);
    if (stops) stops->finished();
    return statusOf(pipeline, stop, done);
}

// obnova --batch PATH [--no-safety-copy] [--jobs N], obnova --verify PATH.
int restoreOrVerify(const std::vector<std::u16string>& arguments, std::ostream& out,
                    std::ostream& err, bool console) {
    const bool verify = arguments[1] == u"--verify";
    std::u16string given;
    bool safetyCopy = true;
    std::optional<std::int32_t> jobs;
    for (size_t i = 2; i < arguments.size(); ++i) {
        const std::u16string& a = arguments[i];
        if (a == u"--no-safety-copy" && !verify) {
            safetyCopy = false;
        } else if (a == u"--jobs") {
            if (i + 1 >= arguments.size()) return usageError(err, "za --jobs zadejte číslo od 1 do 64");
            jobs = app::jobsFrom(arguments[++i]);
            if (!jobs) return usageError(err, "za --jobs zadejte číslo od 1 do 64, ne " + utf8(arguments[i]));
        } else if (isHelp(a)) {
            out << usage();
            return 0;
        } else if (isOption(a)) {
            return usageError(err, "neznámý přepínač " + utf8(a));
        } else if (given.empty()) {
            given = a;
        } else {
            return usageError(err, "zadejte jen jednu cestu");
        }
    }
    if (given.empty()) return usageError(err, "chybí cesta k záloze nebo ke složce");
    // In folder mode the tools run in the source folder, where a relative path would not lead.
    const std::u16string path = platform::absolutePath(given);

    app::RestoreState state;
    const app::Installation installation = app::loadSettings(state);
    if (jobs) state.GlSoubezne = *jobs;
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
        err << utf8(u"Zadaná cesta neexistuje:\n  " + path) << '\n';
        return 1;
    }
    return runInConsole(err, console, safetyCopy, state.jeden == app::kFolder, state, installation,
                        [verify](RestorePipeline& pipeline) {
                            return verify ? pipeline.verify() : pipeline.run();
                        });
}

// obnova --history DATABASE, --undo DATABASE, --forget DATABASE KEPT-FILE: a database named by
// its file or its folder.
int keptDatabaseCommand(const std::vector<std::u16string>& arguments, std::ostream& out,
                        std::ostream& err, bool console) {
    const std::u16string& verb = arguments[1];
    const size_t paths = verb == u"--forget" ? 2 : 1;
    std::vector<std::u16string> given;
    for (size_t i = 2; i < arguments.size(); ++i) {
        const std::u16string& a = arguments[i];
        if (isHelp(a)) {
            out << usage();
            return 0;
        }
        if (isOption(a)) return usageError(err, "neznámý přepínač " + utf8(a));
        given.push_back(a);
    }
    if (given.size() != paths) {
        return usageError(err, paths == 1 ? "za " + utf8(verb) + " zadejte databázi (soubor nebo její složku)"
                                          : "za --forget zadejte databázi a uchovaný soubor, který smazat");
    }
    const std::u16string database = databaseNamedBy(given[0]);
    if (!platform::directoryExists(std::u16string(platform::folderPart(database)))) {
        err << utf8(u"Databáze ani její složka neexistuje:\n  " + platform::absolutePath(given[0])) << '\n';
        return 1;
    }
    if (verb == u"--history") {
        ConsoleView(out, false, false).printLines(historyLines(database, readJournal(database)));
        return 0;
    }
    app::RestoreState state;
    const app::Installation installation = app::loadSettings(state);
    return runInConsole(err, console, true, false, state, installation,
                        [&](RestorePipeline& pipeline) {
                            return verb == u"--undo" ? pipeline.undo(database)
                                                     : pipeline.forget(database, given[1]);
                        });
}

}  // namespace

std::optional<int> runCommandLine(const std::vector<std::u16string>& arguments, std::ostream& out,
                                  std::ostream& err, bool console) {
    // arguments[0] is the program.
    if (arguments.size() < 2) return std::nullopt;
    const std::u16string& verb = arguments[1];
    // "/?" is how Windows' own programs are asked for help, "-h" how others are.
    if (arguments.size() == 2 && isHelp(verb)) {
        out << usage();
        return 0;
    }
    if (arguments.size() == 2 && verb == u"--version") {
        out << "obnova " << app::kVersion << '\n';
        return 0;
    }
    // The window's verification (Explorer's and the desktop's "Ověřit zálohu") takes one path;
    // without one (a launcher's menu) the window opens as it always does.
    if (verb == u"--verify-window") {
        if (arguments.size() > 3) return usageError(err, "za --verify-window zadejte jednu cestu");
        return std::nullopt;
    }
    if (verb == u"--batch" || verb == u"--verify") return restoreOrVerify(arguments, out, err, console);
    if (verb == u"--history" || verb == u"--undo" || verb == u"--forget") {
        return keptDatabaseCommand(arguments, out, err, console);
    }
    // An option this program does not know is never taken for a backup's path.
    if (isOption(verb)) return usageError(err, "neznámý přepínač " + utf8(verb));
    return std::nullopt;
}

}  // namespace cli
