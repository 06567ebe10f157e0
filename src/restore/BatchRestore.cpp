#include "restore/BatchRestore.h"

#include "app/RestoreState.h"
#include "app/Settings.h"
#include "app/Version.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "restore/RestorePipeline.h"
#include "restore/RestoreTargets.h"
#include "restore/SourceAnalysis.h"

namespace restore {
namespace {

// Every line fits an 80-column console (a full line would wrap there and break a word).
constexpr const char* kUsage =
    "Použití: obnova [ZÁLOHA.gbk]\n"
    "         obnova --batch CESTA [--no-safety-copy]\n"
    "\n"
    "Bez --batch otevře okno obnovy (se zálohou zadanou na příkazovém řádku).\n"
    "S --batch obnoví bez okna jednu zálohu (CESTA je soubor) nebo všechny\n"
    "zálohy ve složce (CESTA je složka) a hlášení vypíše na standardní chybový\n"
    "výstup.\n"
    "  --no-safety-copy  před obnovou nezálohovat stávající databázi\n"
    "  --help, /?        tato nápověda\n"
    "  --version         verze programu\n"
    "Návratový kód: 0 vše obnoveno, 1 něco se neobnovilo, 2 chybné parametry,\n"
    "               3 okno nelze otevřít (není displej; použijte --batch).\n";

// Where the windowed program has a console twin.
constexpr const char* kConsoleTwinUsage =
    "\n"
    "Z příkazového řádku (cmd.exe, PowerShell) spouštějte konzolovou podobu\n"
    "obnova.com (stačí napsat \"obnova\"): hlášení vypíše do okna příkazového\n"
    "řádku a návratový kód předá, až obnova skončí. obnova.exe je okenní program\n"
    "a na konzoli nepíše.\n";

std::string utf8(const std::u16string& text) { return platform::toUtf8Lossy(text); }

// The usage and the places this program reads and writes, as they are for this operator.
std::string usage() {
    app::RestoreState state;
    const app::Installation installation = app::loadSettings(state);
    return std::string(kUsage) + (platform::kConsoleTwin ? kConsoleTwinUsage : "") +
           "\nMísta:\n  nastavení  " + utf8(installation.settingsFile) +
           "\n  databáze   " + utf8(state.GlFyzCestaData) + "data" +
           utf8(std::u16string(1, platform::kSeparator)) + "<název zálohy>" +
           "\n  záznamy    " + utf8(app::stateFolderOf(state, installation)) + " (ob.BAT, ob.log)\n";
}

// The pipeline's view without a window: notices and errors become lines on standard error.
class ConsoleView : public RestoreView {
public:
    ConsoleView(std::ostream& err, bool safetyCopy) : err_(err), safetyCopy_(safetyCopy) {}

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
        return runRestoreJob(input, sink);
    }
    void showNotice(const std::u16string& caption,
                    const std::vector<std::u16string>& lines) override {
        // Each line of the notice on a line of its own, under its caption.
        std::u16string text = caption + u":";
        for (const auto& line : lines) {
            text += u"\n  ";
            text += platform::trimmed(line);
        }
        err_ << utf8(text) << '\n' << std::flush;
    }
    void showError(const std::u16string& text) override {
        err_ << utf8(u"Chyba: " + text) << '\n' << std::flush;
    }
    void restored(const std::u16string& source, const std::u16string& database) override {
        err_ << utf8(u"Obnoveno: " + source + u" -> " + database) << '\n' << std::flush;
    }
    void closeDialog() override {}

private:
    std::ostream& err_;
    bool safetyCopy_;
};

int usageError(std::ostream& err, const std::string& what) {
    err << "obnova: " << what << "\n\n" << usage();
    return 2;
}

}  // namespace

std::optional<int> runCommandLine(const std::vector<std::u16string>& arguments, std::ostream& out,
                                  std::ostream& err) {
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
                err << utf8(u"Ve složce " + path + u" není žádná záloha (*.gbk)") << '\n';
                return 1;
            }
        } catch (const platform::OsError& error) {
            err << utf8(u"Chyba: " + error.message()) << '\n';
            return 1;
        }
    } else if (path.find(u'\uFFFD') != std::u16string::npos) {
        err << utf8(u"Název nelze použít (obsahuje neplatné znaky): " + path) << '\n';
        return 1;
    } else {
        err << utf8(u"Záloha ani složka neexistuje: " + path) << '\n';
        return 1;
    }
    ConsoleView view(err, safetyCopy);
    RestorePipeline pipeline(state, installation, view);
    return pipeline.run() ? 0 : 1;
}

}  // namespace restore
