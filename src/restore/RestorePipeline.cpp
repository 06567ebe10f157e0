#include "restore/RestorePipeline.h"

#include "platform/CommandFile.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "prompt/CommandRunner.h"
#include "restore/RestoreTargets.h"
#include "restore/SourceAnalysis.h"

namespace restore {

std::vector<std::u16string> lockedFileLines(const std::u16string& path) {
    return {u"Soubor " + path + u" nejde přepsat. Je otevřený.",
            u"Řešení: buď máte program spuštěný a v něm jsou otevřená tato data - přepněte se do "
            u"jiné databáze",
            u"nebo je tam někdo jiný - musí se přepnout jinam",
            u"a nebo tam nikdo není, pak se musí resetovat firebird server.",
#ifdef _WIN32
            u"Postup: Alt + Ctrl + Delete",
            u"Správce úloh",
            u"Služby",
            u"Najděte FirebirdServerDefaultInstance",
            u"Zmáčkněte pravé tlačítko myši a volte reset."};
#else
            // The same steps as this system's service manager takes them.
            u"Postup: otevřete terminál", u"a jako správce (root)", u"restartujte službu Firebird:",
            u"systemctl restart firebird3.0", u"Pak zkuste obnovu znovu."};
#endif
}

namespace {

// gbak's exit status: the database was restored but left offline because one or more indexes
// could not be activated.
constexpr int kGbakRestoredOffline = 2;

std::u16string joinFolder(const std::u16string& folder, const std::u16string& entry) {
    if (!folder.empty() && folder.back() == platform::kSeparator) return folder + entry;
    return folder + platform::kSeparator + entry;
}

}  // namespace

RestorePipeline::RestorePipeline(app::RestoreState& state, RestoreView& view)
    : state_(state), view_(view) {}

bool RestorePipeline::run() {
    view_.enterWorkingState();
    state_.cilsoub.clear();
    try {
        if (state_.jeden == app::kOneFile) {
            restoreOne();
        } else if (state_.jeden == app::kFolder) {
            runFolder();
        }
    } catch (const platform::OsError& error) {
        // The dialog has no way back to choosing: show why and close, rather than leave the
        // operator in a window whose every button is disabled.
        allRestored_ = false;
        view_.showError(error.message());
    } catch (const std::exception& error) {
        // Anything else (out of memory, a window that could not be made) ends it the same way.
        allRestored_ = false;
        view_.showError(platform::fromUtf8Lossy(error.what()));
    }
    view_.closeDialog();
    return allRestored_;
}

void RestorePipeline::runFolder() {
    const std::vector<std::u16string> entries = platform::listEntries(state_.Adresar, u".gbk");
    // Commands and gbak run in the source folder, where a relative data root then points.
    try {
        platform::setCurrentDirectory(state_.Adresar);
    } catch (const platform::OsError&) {
    }
    for (const std::u16string& entry : entries) {
        state_.ZdrojCestaSoubor = joinFolder(state_.Adresar, entry);
        RozeberZdroj(state_, state_.ZdrojCestaSoubor);
        if (restoreOne() == Outcome::AbortAll) break;
    }
}

RestorePipeline::Outcome RestorePipeline::fail(const std::u16string& caption,
                                               const std::vector<std::u16string>& lines,
                                               Outcome outcome) {
    allRestored_ = false;
    view_.showNotice(caption, lines);
    return outcome;
}

RestorePipeline::Outcome RestorePipeline::restoreOne() {
    const bool folderMode = state_.jeden == app::kFolder;
    view_.repaintNow();
    state_.cilsoub = cilsoubFor(state_.Soubor);
    if (!folderMode && !isBackupExtension(state_.pripona)) return Outcome::Skipped;

    const TargetPaths paths = targetPaths(state_);
    state_.Cilcesta = paths.Cilcesta;

    // Everything that can be known before the current database is touched is checked first: a
    // missing backup, a gbak that cannot run, a database in use, a folder or record that cannot
    // be made must never cost the operator that database or the last good safety copy.
    if (!platform::fileExists(state_.ZdrojCestaSoubor)) {
        // A name the file system holds in bytes that are not text arrives with U+FFFD in it.
        if (state_.ZdrojCestaSoubor.find(u'\uFFFD') != std::u16string::npos) {
            return fail(u"Chyba",
                        {u"Název archivačního souboru nelze použít (obsahuje neplatné znaky):",
                         state_.ZdrojCestaSoubor, u"Obnova neproběhla"});
        }
        return fail(u"Chyba", {u"Archivační soubor neexistuje", u"Obnova neproběhla"});
    }
    for (const auto& [database, backup] : restoredDatabases_) {
        if (platform::sameFileName(database, paths.Deletecesta)) {
            // Its safety copy would now take the database this run has just restored, and the
            // database as it was before the run would survive nowhere.
            return fail(u"Chyba",
                        {u"Záloha " + state_.ZdrojCestaSoubor,
                         u"by přepsala databázi " + paths.Deletecesta + u",",
                         u"kterou už obnovila záloha " + backup + u".", u"Obnova neproběhla"});
        }
    }
    const platform::Command gbak = gbakCommand(state_, paths.sideLogical);
    if (!platform::isRunnableFile(gbak.program)) {
        // Every further backup would fail the same way.
        const std::u16string why = platform::fileExists(gbak.program)
                                       ? u"Program pro obnovu nelze spustit: "
                                       : u"Program pro obnovu neexistuje: ";
        return fail(u"Chyba", {why + gbak.program, u"Obnova neproběhla"}, Outcome::AbortAll);
    }
    const bool databaseExists = platform::fileExists(paths.Deletecesta);
    if (databaseExists && platform::fileInUse(paths.Deletecesta)) {
        return fail(u"Chyba", lockedFileLines(paths.Deletecesta));
    }
    // On the physical root: that is where this machine reaches the files; the logical root may
    // be a server's name for them.
    if (const int error = platform::createDirectory(paths.physicalFolder);
        error != 0 && !platform::directoryExists(paths.physicalFolder)) {
        return fail(u"Chyba", {u"Složku databáze nelze vytvořit:", paths.physicalFolder,
                               platform::systemErrorText(error), u"Obnova neproběhla"});
    }
    // The record of the command, before the delete: a record that cannot be written ends the
    // run (OsError) while the database is still whole.
    state_.exesparametrem = platform::renderWindowsCommandLine(gbak);
    prompt::ZapisPrikaz(gbakRecordPath(state_),
                        platform::renderWindowsCommandLineMasked(gbak, u"-password"));

    if (view_.safetyCopyWanted() && databaseExists) {
        if (const int error = platform::copyFileReplacing(paths.Deletecesta, paths.ZalohaCesta)) {
            return fail(u"Chyba", {u"Zálohu stávající databáze nelze vytvořit:", paths.ZalohaCesta,
                                   platform::systemErrorText(error), u"Obnova neproběhla"});
        }
    }

    const std::u16string commandFile = deleteCommandFilePath(state_);
    prompt::ZapisPrikaz(commandFile, platform::deleteCommandText(paths.Deletecesta));
    prompt::SpustACekej(platform::commandFileCommand(commandFile), platform::kHidden);
    if (platform::fileExists(paths.Deletecesta)) {
        return fail(u"Chyba", lockedFileLines(paths.Deletecesta));
    }

    const RestoreJobOutcome job =
        view_.runProgress({state_.ZdrojCestaSoubor, state_.Cilcesta, gbak, gbakLogPath(state_)});

    // gbak's own verdict counts as well as the file: a failed restore can leave a partial file.
    const bool gbakSucceeded =
        job.run.started && (job.run.exitCode == 0 || job.run.exitCode == kGbakRestoredOffline);
    if (!gbakSucceeded || !platform::fileExists(paths.sidePhysical)) {
        platform::removeFile(paths.sidePhysical);
        std::vector<std::u16string> lines{u"Obnova se nepodařila"};
        if (job.error) lines.push_back(*job.error);
        return fail(u"CHYBA", lines);
    }
    if (const int error = platform::replaceFile(paths.sidePhysical, paths.Deletecesta)) {
        // The restored data are whole; say where they are rather than throw them away.
        return fail(u"CHYBA", {u"Obnova se nepodařila",
                               u"Obnovenou databázi nelze přejmenovat na " + paths.Deletecesta,
                               platform::systemErrorText(error),
                               u"Obnovená data jsou v souboru " + paths.sidePhysical});
    }
    restoredDatabases_.emplace_back(paths.Deletecesta, state_.ZdrojCestaSoubor);

    const bool offline = job.run.exitCode == kGbakRestoredOffline;
    if (offline) {
        // gbak left the database shut down; only gfix brings it back, and its status says
        // whether it did.
        const platform::RunResult gfix =
            prompt::SpustACekej(gfixCommand(state_, paths.Deletecesta), platform::kHidden);
        if (!gfix.started || gfix.exitCode != 0) {
            return fail(u"Chyba", {u"Obnova proběhla, ale některé indexy se nepodařilo aktivovat.",
                                   u"Databázi " + paths.Deletecesta +
                                       u" se nepodařilo převést do režimu online, zůstává offline.",
                                   u"Převeďte ji do režimu online příkazem gfix -online -user " +
                                       state_.gfixjmeno + u" -password <heslo> \"" +
                                       paths.Deletecesta + u"\"",
                                   u"Podrobnosti zapsal gbak do souboru " + gbakLogPath(state_)});
        }
        view_.restored(state_.ZdrojCestaSoubor, paths.Deletecesta);
        view_.showNotice(
            u"Upozornění",
            {u"Obnova proběhla, ale některé indexy se nepodařilo aktivovat.",
             u"Databáze " + paths.Deletecesta + u" byla převedena do režimu online bez nich.",
             u"Podrobnosti zapsal gbak do souboru " + gbakLogPath(state_)});
        return Outcome::Restored;
    }
    if (!folderMode) {
        // gfix's exit status says nothing here: it fails on a database that is online already.
        prompt::SpustACekej(gfixCommand(state_, paths.Deletecesta), platform::kHidden);
    }
    view_.restored(state_.ZdrojCestaSoubor, paths.Deletecesta);
    if (!folderMode) view_.showNotice(u"V pořádku", {u"Obnova se podařila"});
    return Outcome::Restored;
}

}  // namespace restore
