/*
 * Turns the operator's choice of one backup or a folder of backups into the shared RestoreState,
 * and answers from it what the dialog shows and whether it may be confirmed. Both buttons and the
 * command line end in applyFile or applyFolder, which set the paths, the labels and the mode in
 * state_.jeden. The queries read that mode first, so an answer meant for one backup stays empty in
 * folder mode. create comes before the rest, since it resets the mode and loads the settings.
 */
#include "restore/RestoreChoice.h"

#include "restore/texts/VerifyTexts.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "restore/plan/RestorePlan.h"
#include "restore/plan/SourceAnalysis.h"
#include "restore/records/Journal.h"
#include "restore/texts/HistoryTexts.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"

namespace restore {

RestoreChoice::RestoreChoice(app::RestoreState& state, SourceDialogs& dialogs)
    : state_(state), dialogs_(dialogs) {}

void RestoreChoice::create(std::u16string parCesta,
                           const std::function<void(app::RestoreState&)>& loadSettings) {
    state_.ParCesta = std::move(parCesta);
    state_.jeden = app::kNothingChosen;
    if (loadSettings) loadSettings(state_);
    if (state_.ParCesta.empty()) return;
    // A folder named on the command line (dropped on the program or its shortcut) is the folder
    // mode, as if chosen with the chooser: never a backup named like it.
    if (platform::directoryExists(state_.ParCesta)) {
        applyFolder(state_.ParCesta);
        // Cleared only after applyFolder, which gets this very string by reference. With it empty,
        // fileButton opens its dialog instead of applying the command-line path again.
        state_.ParCesta.clear();
        return;
    }
    applyFile(state_.ParCesta);
}

bool RestoreChoice::activate() {
    // Later activations return here, so labels the buttons have set since then are not wiped.
    if (activated_) return false;
    activated_ = true;
    if (state_.ParCesta.empty()) {
        sourceLabel_.clear();
        targetLabel_.clear();
    }
    return true;
}

void RestoreChoice::fileButton() {
    if (state_.ParCesta.empty()) {
        // A cancel keeps the last confirmed name and applies it again; before any choice that name
        // is empty.
        if (auto chosen = dialogs_.chooseFile(openDialogFileName_)) openDialogFileName_ = *chosen;
        applyFile(openDialogFileName_);
    } else {
        // A command-line source is only applied again; no dialog.
        applyFile(state_.ParCesta);
    }
}

void RestoreChoice::applyFile(const std::u16string& path) {
    state_.ZdrojCestaSoubor = path;
    sourceLabel_ = path;
    RozeberZdroj(state_, path);
    // The mode turns to one file only when the analysis leaves a name in Soubor; otherwise it
    // keeps its earlier value.
    if (!state_.Soubor.empty()) state_.jeden = app::kOneFile;
    targetLabel_ = targetLabelText(state_);
}

std::u16string RestoreChoice::verificationNote(const std::u16string& verifications) const {
    if (state_.jeden != app::kOneFile) return {};
    const auto record = lastVerificationOf(verifications, state_.ZdrojCestaSoubor);
    return record ? verifiedNote(*record) : std::u16string();
}

std::u16string RestoreChoice::targetDatabase() const {
    // The name has to be usable as a folder name before a path is built from it. The empty result
    // also stops journalNote and keptToUndo, which look nothing up without a database.
    if (state_.jeden != app::kOneFile || !isUsableFolderName(state_.Soubor)) return {};
    return databaseOf(state_, platform::currentDirectory());
}

std::u16string RestoreChoice::journalNote() const {
    const std::u16string database = targetDatabase();
    return database.empty() ? std::u16string() : lastRestoreNote(readJournal(database));
}

std::optional<KeptDatabase> RestoreChoice::keptToUndo() const {
    const std::u16string database = targetDatabase();
    if (database.empty()) return std::nullopt;
    const std::vector<KeptDatabase> kept = keptDatabases(database);
    if (kept.empty()) return std::nullopt;
    // Only the first entry is offered, so the order keptDatabases returns decides which database
    // an undo puts back.
    return kept.front();
}

bool SourceDialogs::sourceExists(const std::u16string& path, bool folder) const {
    return folder ? platform::directoryExists(path) : platform::fileExists(path);
}

// The source is looked up again at each call, so the answer can change without a new choice.
// problem makes the same tests; false here with no problem there means that nothing is chosen yet.
bool RestoreChoice::okEnabled() const {
    if (state_.jeden == app::kOneFile) return dialogs_.sourceExists(state_.ZdrojCestaSoubor, false);
    if (state_.jeden == app::kFolder) return dialogs_.sourceExists(state_.Adresar, true);
    return false;
}

std::u16string RestoreChoice::problem() const {
    if (state_.jeden == app::kOneFile && !dialogs_.sourceExists(state_.ZdrojCestaSoubor, false)) {
        return u"Archivační soubor neexistuje";
    }
    if (state_.jeden == app::kFolder && !dialogs_.sourceExists(state_.Adresar, true)) {
        return u"Složka se zálohami neexistuje";
    }
    return {};
}

void RestoreChoice::folderButton() {
    if (auto chosen = dialogs_.chooseFolder(selectDirPath_)) selectDirPath_ = *chosen;
    applyFolder(selectDirPath_);
}

void RestoreChoice::applyFolder(const std::u16string& folder) {
    // From folderButton the argument is selectDirPath_ itself; assigning a string to itself leaves
    // it unchanged.
    selectDirPath_ = folder;
    state_.Adresar = folder;
    sourceLabel_ = state_.Adresar;
    // No name is derived from a folder: each of its backups gets its own target folder.
    targetLabel_ = targetLabelText(state_);
    // An empty folder, as after a cancel before any choice, does not switch to folder mode.
    if (!state_.Adresar.empty()) state_.jeden = app::kFolder;
}

}  // namespace restore
