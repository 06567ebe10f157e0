#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "app/RestoreState.h"
#include "restore/RestoreChoice.h"
#include "prompt/ui/ElidedLabel.h"
#include "restore/RestorePipeline.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace restore {

// The restore dialog, the program's main window: the operator chooses one backup or a folder,
// sees where it goes, and confirms. Draws what RestoreChoice decides and lets the pipeline drive
// it through RestoreView.
class TFrObnova : public QDialog, public RestoreView {
    Q_OBJECT
public:
    TFrObnova(app::RestoreState& state, SourceDialogs& dialogs, std::u16string parCesta,
              const std::function<app::Installation(app::RestoreState&)>& loadSettings,
              QWidget* parent = nullptr);

    // Handlers.
    void FormActivate();
    void BtnNalistujSouborClick();
    void BtnNalistujSlozkuClick();
    void BtnOKClick();
    void BtnCancelClick();
    // Verifies the chosen backup or folder without restoring; the dialog then stays for the
    // operator's choice.
    void BtnOveritClick();
    // Puts the chosen target's newest kept database back, after a question that names what comes
    // back and from when; the dialog then closes, as after a restore.
    void BtnVratitClick();

    // RestoreView.
    void enterWorkingState() override;
    // The run is over (its notices follow): the large word says so.
    void workEnded();
    void repaintNow() override;
    bool safetyCopyWanted() const override;
    RestoreJobOutcome runProgress(const RestoreJobInput& input) override;
    void runFolder(FolderProgress& progress, const std::function<void()>& work) override;
    void showNotice(const std::u16string& caption,
                    const std::vector<std::u16string>& lines) override;
    void closeDialog() override;
    platform::StopToken& stopToken() override { return *stop_; }

    // Whether the last pipeline run restored everything it took up, and whether something of it
    // was told as a warning.
    bool allRestored() const { return allRestored_; }
    bool warned() const { return warned_; }

    QPushButton* btnOK() const { return BtnOK_; }
    QPushButton* btnVerify() const { return BtnOverit_; }
    QLabel* verificationLabel() const { return LbOvereni_; }
    prompt::ElidedLabel* historyLabel() const { return LbHistorie_; }
    QPushButton* btnUndo() const { return BtnVratit_; }
    QPushButton* btnCancel() const { return BtnCancel_; }
    QPushButton* btnFile() const { return BtnNalistujSoubor_; }
    QPushButton* btnFolder() const { return BtnNalistujSlozku_; }
    QCheckBox* cbZaloha() const { return CbZaloha_; }
    prompt::ElidedLabel* sourceLabel() const { return LbObnovaCesta_; }
    prompt::ElidedLabel* targetLabel() const { return LbObnovado_; }
    QLabel* workingLabel() const { return LbPracuji_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Marks the moment the window is given back by a notice or a verification; whether a key
    // event is a Return meant for the window that has just closed.
    void givenBack();
    bool strayReturn(const QEvent* event) const;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void showChoice();
    void layoutControls();

    app::RestoreState& state_;
    app::Installation installation_;
    RestoreChoice choice_;
    bool working_ = false;
    bool verifying_ = false;
    bool workEnded_ = false;
    bool closing_ = false;
    bool allRestored_ = true;
    bool warned_ = false;
    // When a notice or a verification last gave the window back: a Return that comes at once
    // after it, or repeats as it is held, was meant for the window that has just closed, and
    // starts nothing here.
    QElapsedTimer givenBack_;
    // Given by the progress window's Přerušit; a new one for each run, since a stop is never
    // taken back.
    std::unique_ptr<platform::StopToken> stop_ = std::make_unique<platform::StopToken>();

    QFrame* Panel1_;
    QPushButton* BtnCancel_;
    QPushButton* BtnOK_;
    QPushButton* BtnOverit_;
    // The progress window while one is shown.
    QPointer<QDialog> progress_;
    QFrame* PanHl_;
    QLabel* LbPracuji_;
    QFrame* PanA_;
    QLabel* LbZdroj_;
    prompt::ElidedLabel* LbObnovaCesta_;
    QLabel* LbOvereni_;
    QFrame* PanB_;
    QLabel* Label1_;
    prompt::ElidedLabel* LbObnovado_;
    // Under the target: its last restore, from its journal; beside it, the undo.
    prompt::ElidedLabel* LbHistorie_;
    QPushButton* BtnVratit_;
    QFrame* PanC_;
    QPushButton* BtnNalistujSoubor_;
    QPushButton* BtnNalistujSlozku_;
    QCheckBox* CbZaloha_;
};

// The width of "Ověřit zálohu" between Storno and Potvrdit.
inline constexpr int kVerifyButtonWidth = 120;
// "Vrátit předchozí databázi" at the right end of the target's strip.
inline constexpr int kUndoButtonWidth = 180;

// The panels' beige (red 242, green 232, blue 208).
inline constexpr unsigned kBarvaA = 0x00D0E8F2;

}  // namespace restore
