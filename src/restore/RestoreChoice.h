#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/RestoreState.h"
#include "restore/SourceDialogs.h"
#include "restore/steps/KeptDatabases.h"

namespace restore {

// What the restore dialog decides while the operator chooses: the source, the two path labels
// and whether confirming is allowed. The window only draws what this holds.
class RestoreChoice {
public:
    RestoreChoice(app::RestoreState& state, SourceDialogs& dialogs);

    // Creation: takes the command-line path, resets the mode, loads the settings (after the
    // command line, before the command-line source is analysed) and applies that source.
    void create(std::u16string parCesta,
                const std::function<void(app::RestoreState&)>& loadSettings);
    // First activation only: with no command-line path both labels are emptied. Returns whether
    // this was the first activation; later ones change nothing.
    bool activate();
    void fileButton();
    void folderButton();

    // The design's caption names the backup of the command line; a folder, however it was
    // chosen, is named too.
    std::u16string caption() const {
        return u"Obnova databáze " + (state_.jeden == app::kFolder ? state_.Adresar : state_.ParCesta);
    }
    const std::u16string& sourceLabel() const { return sourceLabel_; }
    const std::u16string& targetLabel() const { return targetLabel_; }
    // When the chosen backup (one file, as it is now) was last verified and what came of it, from
    // the operator's verifications; empty where it never was.
    std::u16string verificationNote(const std::u16string& verifications) const;
    // Where one backup is chosen: the database a restore of it replaces, its journal's last
    // restore or undo in the dialog's words (empty where none), and the kept database an undo
    // would put back (none where there is none, or no one backup is chosen).
    std::u16string targetDatabase() const;
    std::u16string journalNote() const;
    std::optional<KeptDatabase> keptToUndo() const;
    // Potvrdit (and Ověřit zálohu) only for a backup or a folder that is there: a path that is
    // not is told in the dialog, before anything is confirmed.
    bool okEnabled() const;
    // What stands in the way of a chosen source, in the dialog's words; empty where nothing does.
    std::u16string problem() const;

private:
    void applyFile(const std::u16string& path);
    void applyFolder(const std::u16string& folder);

    app::RestoreState& state_;
    SourceDialogs& dialogs_;
    std::u16string sourceLabel_;
    std::u16string targetLabel_;
    // The last confirmed choice of each dialog; a cancel applies it again.
    std::u16string openDialogFileName_;
    std::u16string selectDirPath_;
    bool activated_ = false;
};

}  // namespace restore
