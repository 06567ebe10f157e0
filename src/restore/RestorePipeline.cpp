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
namespace {

// gbak's exit status: the database was restored but left offline because one or more indexes
// could not be activated.
constexpr int kGbakRestoredOffline = 2;

std::vector<std::u16string> lockedFileLines(const std::u16string& path) {
    return {u"Soubor " + path + u" nejde přepsat. Je otevřený.",
            u"Řešení: buď máte program spuštěný a v něm jsou otevřená tato data - přepněte se do "
            u"jiné databáze",
            u"nebo je tam někdo jiný - musí se přepnout jinam",
            u"a nebo tam nikdo není, pak se musí resetovat firebird server.",
            u"Postup: Alt + Gtrl + Delete",
            u"Správce úloh",
            u"Služby",
            u"Najděte FirebirdServerDefaultInstance",
            u"Zmáčkněte pravé tlačítko myši a volte reset."};
}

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

RestorePipeline::Outcome RestorePipeline::restoreOne() {
    const bool folderMode = state_.jeden == app::kFolder;
    view_.repaintNow();
    state_.cilsoub = cilsoubFor(state_.Soubor);
    if (!folderMode && !isBackupExtension(state_.pripona)) return Outcome::Skipped;

    const TargetPaths paths = targetPaths(state_);
    // Everything that can be known before the current database is touched is checked first: a
    // missing backup or a missing gbak must never cost the operator that database.
    if (!platform::fileExists(state_.ZdrojCestaSoubor)) {
        allRestored_ = false;
        view_.showNotice(u"Chyba", {u"Archivační soubor neexistuje", u"Obnova neproběhla"});
        return Outcome::Failed;
    }
    state_.Cilcesta = paths.Cilcesta;
    const platform::Command gbak = gbakCommand(state_);
    if (!platform::fileExists(gbak.program)) {
        allRestored_ = false;
        view_.showNotice(u"Chyba",
                         {u"Program pro obnovu neexistuje: " + gbak.program, u"Obnova neproběhla"});
        return Outcome::AbortAll;
    }

    if (view_.safetyCopyWanted() && platform::fileExists(paths.Deletecesta)) {
        if (const int error = platform::copyFileReplacing(paths.Deletecesta, paths.ZalohaCesta)) {
            allRestored_ = false;
            view_.showNotice(u"Chyba",
                             {u"Zálohu stávající databáze nelze vytvořit:", paths.ZalohaCesta,
                              platform::systemErrorText(error), u"Obnova neproběhla"});
            return Outcome::Failed;
        }
    }

    const std::u16string commandFile = deleteCommandFilePath(state_);
    prompt::ZapisPrikaz(commandFile, platform::deleteCommandText(paths.Deletecesta));
    prompt::SpustACekej(platform::commandFileCommand(commandFile), platform::kHidden);
    if (platform::fileExists(paths.Deletecesta)) {
        allRestored_ = false;
        view_.showNotice(u"Chyba", lockedFileLines(paths.Deletecesta));
        return Outcome::Failed;
    }

    // On the physical root: that is where this machine reaches the files; the logical root may
    // be a server's name for them.
    platform::createDirectory(paths.physicalFolder);

    state_.exesparametrem = platform::renderWindowsCommandLine(gbak);
    const RestoreJobOutcome job = view_.runProgress({state_.ZdrojCestaSoubor, state_.Cilcesta, gbak,
                                                     gbakRecordPath(state_), gbakLogPath(state_)});

    // gbak's own verdict counts as well: a failed restore can leave a partial file behind.
    const bool gbakSucceeded =
        job.run.started && (job.run.exitCode == 0 || job.run.exitCode == kGbakRestoredOffline);
    if (!gbakSucceeded || !platform::fileExists(paths.Deletecesta)) {
        allRestored_ = false;
        view_.showNotice(u"CHYBA", {u"Obnova se nepodařila"});
        return Outcome::Failed;
    }
    const bool offline = job.run.exitCode == kGbakRestoredOffline;
    if (!folderMode || offline) {
        // gfix's exit status says nothing: it fails on a database that is online already.
        prompt::SpustACekej(gfixCommand(state_, paths.Deletecesta), platform::kHidden);
    }
    view_.restored(state_.ZdrojCestaSoubor, paths.Deletecesta);
    if (offline) {
        view_.showNotice(
            u"Upozornění",
            {u"Obnova proběhla, ale některé indexy se nepodařilo aktivovat.",
             u"Databáze " + paths.Deletecesta + u" byla převedena do režimu online bez nich.",
             u"Podrobnosti zapsal gbak do souboru " + gbakLogPath(state_)});
    } else if (!folderMode) {
        view_.showNotice(u"V pořádku", {u"Obnova se podařila"});
    }
    return Outcome::Restored;
}

}  // namespace restore
