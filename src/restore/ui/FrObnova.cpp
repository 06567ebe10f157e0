#include "restore/ui/FrObnova.h"

#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOption>

#include <memory>

#include "prompt/ui/DialogKeys.h"
#include "prompt/ui/Info.h"
#include "prompt/ui/MessageDialog.h"
#include "prompt/ui/ElidedLabel.h"
#include "prompt/ui/QtText.h"
#include "restore/ui/ColourValue.h"
#include "restore/texts/UndoTexts.h"
#include "restore/ui/FrVlObnova.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"

namespace restore {
namespace {

QFrame* makePanel(QWidget* parent, const char* name, bool paintsBackground) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::NoFrame);
    // Panel1 and PanHl show their parent's face where visual styles are on; the strips paint
    // their own beige.
    panel->setAutoFillBackground(paintsBackground);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colourFromValue(kBarvaA));
    panel->setPalette(palette);
    return panel;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->setWordWrap(false);
    label->move(at);
    label->adjustSize();
    return label;
}

// A path label: one line from its place to the strip's right edge, a path too long for it
// shortened in the middle.
prompt::ElidedLabel* makePathLabel(QWidget* parent, const char* name, const QFont& font) {
    auto* label = new prompt::ElidedLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->setWordWrap(false);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // As on Windows, the focused button is the default one and is drawn so; Potvrdit is the
    // default while no other button has the focus. Enter presses it (keyPressEvent).
    button->setAutoDefault(true);
    return button;
}

}  // namespace

TFrObnova::TFrObnova(app::RestoreState& state, SourceDialogs& dialogs, std::u16string parCesta,
                     const std::function<app::Installation(app::RestoreState&)>& loadSettings,
                     QWidget* parent)
    : QDialog(parent), state_(state), choice_(state, dialogs) {
    setObjectName(QStringLiteral("FrObnova"));
    // A title bar without system menu, minimise, maximise or close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(prompt::msSansSerif(11));
    setSizeGripEnabled(false);

    Panel1_ = makePanel(this, "Panel1", false);
    BtnCancel_ = makeButton(Panel1_, "BtnCancel", QStringLiteral("Storno"));
    BtnCancel_->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // Kept as hints, which this dialog does not show.
    BtnCancel_->setProperty("hint", QStringLiteral("Stornovat změny v záznamu"));
    BtnOK_ = makeButton(Panel1_, "BtnOK", QStringLiteral("Potvrdit"));
    BtnOK_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BtnOK_->setProperty("hint", QStringLiteral("Potvrdit změny v záznamu"));
    // Drawn as the default button: Enter presses it while no other button has the focus.
    BtnOK_->setDefault(true);
    // A backup is only as good as its restore: tried where no database lives, before it is needed.
    BtnOverit_ = makeButton(Panel1_, "BtnOverit", QStringLiteral("Ověřit zálohu"));
    {
        // The style's own icon has no greyed form of its own (Windows' style draws it dark on a
        // disabled button): one is made, so that the button looks as disabled as it is.
        QIcon icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
        QStyleOption option;
        option.initFrom(BtnOverit_);
        for (const int size : {16, 24, 32}) {
            icon.addPixmap(style()->generatedIconPixmap(QIcon::Disabled, icon.pixmap(size, size),
                                                        &option),
                           QIcon::Disabled);
        }
        BtnOverit_->setIcon(icon);
    }

    PanHl_ = makePanel(this, "PanHl", false);
    LbPracuji_ =
        makeLabel(PanHl_, "LbPracuji", QStringLiteral("Obnovuji"), prompt::msSansSerif(53, true), {48, 81});
    PanA_ = makePanel(PanHl_, "PanA", true);
    LbZdroj_ = makeLabel(PanA_, "LbZdroj", QStringLiteral("Obnova z:"), prompt::msSansSerif(13), {17, 16});
    LbObnovaCesta_ = makePathLabel(PanA_, "LbObnovaCesta", prompt::msSansSerif(13));
    // When the chosen backup was last verified, under its path.
    LbOvereni_ = makeLabel(PanA_, "LbOvereni", QString(), prompt::msSansSerif(11), {103, 32});
    PanB_ = makePanel(PanHl_, "PanB", true);
    Label1_ =
        makeLabel(PanB_, "Label1", QStringLiteral("Obnova do:"), prompt::msSansSerif(15, true), {17, 16});
    LbObnovado_ = makePathLabel(PanB_, "LbObnovado", prompt::msSansSerif(15, true));
    // What the chosen target's journal says of its last restore, under its path.
    LbHistorie_ = makePathLabel(PanB_, "LbHistorie", prompt::msSansSerif(11));
    // Shown only where the target has a kept database to put back.
    BtnVratit_ = makeButton(PanB_, "BtnVratit", QStringLiteral("Vrátit předchozí databázi"));
    BtnVratit_->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    BtnVratit_->hide();
    PanC_ = makePanel(PanHl_, "PanC", true);
    BtnNalistujSoubor_ =
        makeButton(PanC_, "BtnNalistujSoubor", QStringLiteral("Nalistovat jeden zdrojový soubor"));
    BtnNalistujSoubor_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    BtnNalistujSoubor_->setIconSize(QSize(32, 32));
    BtnNalistujSlozku_ =
        makeButton(PanC_, "BtnNalistujSlozku", QStringLiteral("Nalistovat zdrojovou složku"));
    BtnNalistujSlozku_->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    BtnNalistujSlozku_->setIconSize(QSize(32, 32));
    CbZaloha_ = new QCheckBox(QStringLiteral("Před obnovou zálohovat stávající databázi"), PanC_);
    CbZaloha_->setObjectName(QStringLiteral("CbZaloha"));
    CbZaloha_->setFont(prompt::msSansSerif(16));
    CbZaloha_->setGeometry(103, 89, 337, 17);
    setTabOrder(BtnCancel_, BtnOK_);
    setTabOrder(BtnOK_, BtnOverit_);
    setTabOrder(BtnOverit_, BtnNalistujSoubor_);
    setTabOrder(BtnNalistujSoubor_, BtnNalistujSlozku_);
    setTabOrder(BtnNalistujSlozku_, CbZaloha_);
    setTabOrder(CbZaloha_, BtnVratit_);

    for (QWidget* control : std::initializer_list<QWidget*>{BtnCancel_, BtnOK_, BtnOverit_, BtnVratit_,
                                                           BtnNalistujSoubor_, BtnNalistujSlozku_,
                                                           CbZaloha_}) {
        control->installEventFilter(this);
    }
    connect(BtnCancel_, &QPushButton::clicked, this, &TFrObnova::BtnCancelClick);
    connect(BtnOK_, &QPushButton::clicked, this, &TFrObnova::BtnOKClick);
    connect(BtnOverit_, &QPushButton::clicked, this, &TFrObnova::BtnOveritClick);
    connect(BtnVratit_, &QPushButton::clicked, this, &TFrObnova::BtnVratitClick);
    connect(BtnNalistujSoubor_, &QPushButton::clicked, this, &TFrObnova::BtnNalistujSouborClick);
    connect(BtnNalistujSlozku_, &QPushButton::clicked, this, &TFrObnova::BtnNalistujSlozkuClick);

    resize(564, 265);
    // Laid out now, not only when first shown: the path labels shorten to the room they have.
    layoutControls();

    // The creation sequence: settings first, then the source the command line named.
    LbPracuji_->hide();
    CbZaloha_->setChecked(true);
    choice_.create(std::move(parCesta), [this, &loadSettings](app::RestoreState& settingsOf) {
        if (loadSettings) installation_ = loadSettings(settingsOf);
    });
    setWindowTitle(prompt::toQString(choice_.caption()));
    showChoice();
    BtnCancel_->setFocus();
}

void TFrObnova::showChoice() {
    setWindowTitle(prompt::toQString(choice_.caption()));
    LbObnovaCesta_->setFullText(prompt::toQString(choice_.sourceLabel()));
    LbObnovado_->setFullText(prompt::toQString(choice_.targetLabel()));
    BtnOK_->setEnabled(choice_.okEnabled());
    BtnOverit_->setEnabled(choice_.okEnabled());
    // A source that is not there is said where the verification's note stands.
    const std::u16string problem = choice_.problem();
    LbOvereni_->setText(prompt::toQString(
        !problem.empty() ? problem
                         : choice_.verificationNote(app::stateFolderOf(state_, installation_) +
                                                    std::u16string(kVerifyRecordsName))));
    LbOvereni_->adjustSize();
    LbHistorie_->setFullText(prompt::toQString(choice_.journalNote()));
    BtnVratit_->setVisible(!working_ && !verifying_ && choice_.keptToUndo().has_value());
    layoutControls();
}

void TFrObnova::layoutControls() {
    const int w = width();
    const int h = height();
    Panel1_->setGeometry(0, h - 28, w, 28);
    BtnCancel_->setGeometry(0, 0, 75, 28);
    BtnOverit_->setGeometry(75, 0, kVerifyButtonWidth, 28);
    BtnOK_->setGeometry(75 + kVerifyButtonWidth, 0, std::max(0, w - 75 - kVerifyButtonWidth), 28);
    PanHl_->setGeometry(0, 0, w, std::max(0, h - 28));
    PanA_->setGeometry(0, 0, w, 50);
    PanB_->setGeometry(0, 50, w, 50);
    PanC_->setGeometry(0, 100, w, std::max(0, PanHl_->height() - 100));
    BtnNalistujSoubor_->setGeometry(0, 0, w, 35);
    BtnNalistujSlozku_->setGeometry(0, 35, w, 35);
    // Above the journal's line, beside the target's path.
    BtnVratit_->setGeometry(std::max(103, w - kUndoButtonWidth - 6), 7, kUndoButtonWidth, 24);
    LbHistorie_->setGeometry(103, 33, std::max(1, w - 103 - 8), LbHistorie_->fontMetrics().height() + 2);
    for (prompt::ElidedLabel* label : {LbObnovaCesta_, LbObnovado_}) {
        // The target's path leaves room for the undo where it is shown.
        const int room = label == LbObnovado_ && BtnVratit_->isVisibleTo(this) ? kUndoButtonWidth + 8 : 0;
        label->setGeometry(103, 16, std::max(1, w - 103 - 8 - room), label->fontMetrics().height() + 2);
    }
}

void TFrObnova::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

void TFrObnova::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    // Restored from the taskbar while a restore runs: its progress comes back with it.
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && progress_ &&
        progress_->isMinimized()) {
        progress_->showNormal();
        progress_->raise();
        progress_->activateWindow();
    }
}

void TFrObnova::FormActivate() {
    // The window is activated again after every chooser, notice and progress window; only the
    // first activation is the handler's, and a later one must not re-arm the buttons of the
    // working state.
    // Not while a verification or a restore runs: the dialog's first activation can come then
    // (a verification started with the program), and the choice is shown again at their end.
    if (choice_.activate() && !verifying_ && !working_) showChoice();
}

void TFrObnova::BtnNalistujSouborClick() {
    choice_.fileButton();
    showChoice();
}

void TFrObnova::BtnNalistujSlozkuClick() {
    choice_.folderButton();
    showChoice();
}

void TFrObnova::BtnOKClick() {
    if (verifying_) return;
    RestorePipeline pipeline(state_, installation_, *this);
    allRestored_ = pipeline.run();
    warned_ = pipeline.warned();
}

void TFrObnova::BtnCancelClick() { close(); }

void TFrObnova::BtnOveritClick() {
    if (!choice_.okEnabled() || verifying_ || working_) return;
    // Where the focus was, it returns: Potvrdit, enabled again, must not take it.
    QPointer<QWidget> focused = focusWidget();
    verifying_ = true;
    QWidget* const controls[] = {BtnOK_, BtnCancel_, BtnOverit_, BtnNalistujSoubor_,
                                 BtnNalistujSlozku_, CbZaloha_};
    for (QWidget* control : controls) control->setEnabled(false);
    stop_ = std::make_unique<platform::StopToken>();
    RestorePipeline pipeline(state_, installation_, static_cast<RunDisplay&>(*this),
                             static_cast<JobRunner&>(*this));
    pipeline.verify();
    // A stop of the verification is not one of the restore that may follow.
    stop_ = std::make_unique<platform::StopToken>();
    verifying_ = false;
    for (QWidget* control : {BtnCancel_, BtnNalistujSoubor_, BtnNalistujSlozku_}) {
        control->setEnabled(true);
    }
    CbZaloha_->setEnabled(true);
    showChoice();
    if (focused && focused->isEnabled() && focused != BtnOK_) {
        focused->setFocus();
    } else {
        BtnCancel_->setFocus();
    }
    givenBack();
}

void TFrObnova::givenBack() { givenBack_.start(); }

void TFrObnova::BtnVratitClick() {
    if (working_ || verifying_) return;
    const auto kept = choice_.keptToUndo();
    const std::u16string database = choice_.targetDatabase();
    if (!kept || database.empty()) return;
    std::u16string text;
    for (const std::u16string& line : undoQuestionLines(database, kept->path, kept->modified)) {
        text += (text.empty() ? u"" : u"\n") + line;
    }
    const prompt::CustomCaptions captions{u"&Vrátit", u"B2", u"B3", u"B4", u"B5"};
    const std::unique_ptr<prompt::TMessageForm> question =
        prompt::CreateMessageDialog(text, prompt::mtConfirmation, {prompt::mbB1, prompt::mbCancel}, &captions);
    question->setObjectName(QStringLiteral("undoQuestion"));
    // Nothing is put back but by a deliberate press of Vrátit: Enter and Esc both mean Storno.
    auto* cancel = question->findChild<QPushButton*>(QStringLiteral("Cancel"));
    if (cancel) {
        cancel->setDefault(true);
        question->setDefaultButton(cancel);
        cancel->setFocus();
    }
    question->setCentreOverMainForm(true);
    if (question->exec() != prompt::mrB1) return;
    RestorePipeline pipeline(state_, installation_, *this);
    allRestored_ = pipeline.undo(database);
    warned_ = pipeline.warned();
}

bool TFrObnova::strayReturn(const QEvent* event) const {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    constexpr qint64 kStrayKeyMs = 400;
    return key->isAutoRepeat() || (givenBack_.isValid() && givenBack_.elapsed() < kStrayKeyMs);
}

bool TFrObnova::eventFilter(QObject* watched, QEvent* event) {
    // A focused button takes Return itself: the stray one is stopped before it gets there.
    if (strayReturn(event)) return true;
    return QDialog::eventFilter(watched, event);
}

void TFrObnova::keyPressEvent(QKeyEvent* event) {
    if (strayReturn(event)) {
        event->accept();
        return;
    }
    if (!prompt::pressButtonForKey(event, focusWidget(), BtnOK_, BtnCancel_)) {
        QDialog::keyPressEvent(event);
    }
}

void TFrObnova::reject() {
    // Esc is handled in keyPressEvent; this is the road of close(), open only while choosing
    // or when the pipeline itself closes the dialog.
    if ((!working_ || closing_) && !verifying_) QDialog::reject();
}

void TFrObnova::closeEvent(QCloseEvent* event) {
    // In the working state only the pipeline closes the dialog; a verification ends first.
    if ((working_ && !closing_) || verifying_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrObnova::enterWorkingState() {
    working_ = true;
    LbZdroj_->hide();
    LbObnovaCesta_->hide();
    BtnNalistujSoubor_->hide();
    BtnNalistujSlozku_->hide();
    CbZaloha_->hide();
    LbPracuji_->show();
    PanA_->hide();
    PanB_->hide();
    PanC_->hide();
    // Nothing of the choice can be pressed while the work runs: a verification or an undo
    // started now would run beside the restore.
    BtnVratit_->hide();
    BtnOK_->setEnabled(false);
    BtnCancel_->setEnabled(false);
    BtnOverit_->setEnabled(false);
    repaintNow();
}

void TFrObnova::workEnded() {
    // Behind the notices of a run that has ended the dialog no longer says that it restores.
    if (!working_ || workEnded_) return;
    workEnded_ = true;
    const QString text = QStringLiteral("Obnova skončila");
    // Longer than the design's word: its size is cut down where the dialog's fonts would draw
    // it past the dialog's edge.
    QFont font = LbPracuji_->font();
    const int room = width() - LbPracuji_->x() - 8;
    const int wide = QFontMetrics(font).horizontalAdvance(text);
    if (wide > room && room > 0) {
        font.setPixelSize(std::max(12, font.pixelSize() * room / wide));
        LbPracuji_->setFont(font);
    }
    LbPracuji_->setText(text);
    LbPracuji_->adjustSize();
    repaintNow();
}

void TFrObnova::repaintNow() {
    if (isVisible()) repaint();
}

bool TFrObnova::safetyCopyWanted() const { return CbZaloha_->isChecked(); }

RestoreJobOutcome TFrObnova::runProgress(const RestoreJobInput& input) {
    TFrVlObnova window(input, this);
    progress_ = &window;
    window.exec();
    progress_ = nullptr;
    return window.outcome();
}

void TFrObnova::runFolder(FolderProgress& progress, const std::function<void()>& work) {
    TFrVlObnova window(progress, u"Obnovuji zálohy ze složky " + state_.Adresar, work, *stop_, this);
    progress_ = &window;
    window.exec();
    progress_ = nullptr;
    // Waits for the worker: the folder's restores have ended when the window has.
    window.outcome();
}

void TFrObnova::showNotice(const std::u16string& caption,
                           const std::vector<std::u16string>& lines) {
    // A long restore ends while the operator works elsewhere: the taskbar's button flashes (the
    // window's urgency on X11) until the notice is looked at.
    if (!QApplication::activeWindow()) QApplication::alert(this);
    // The notices come once the work is done (its progress window has closed).
    if (!progress_) workEnded();
    // Good news with the information icon, anything else with the warning one.
    prompt::Info(caption, lines, isGoodNews(caption) ? 3 : 1, -1, -1, 0, u"");
    givenBack();
}

void TFrObnova::closeDialog() {
    closing_ = true;
    close();
}

}  // namespace restore
