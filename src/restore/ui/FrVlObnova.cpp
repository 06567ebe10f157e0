#include "restore/ui/FrVlObnova.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>
#include <random>

#include "prompt/ui/MessageDialog.h"
#include "restore/progress/FolderProgress.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "prompt/ui/ElidedLabel.h"
#include "platform/Files.h"
#include "prompt/ui/QtText.h"
#include "restore/ui/BiProgressBar.h"
#include "restore/ui/ColourValue.h"

namespace restore {
namespace {

std::mt19937& generator() {
    static std::mt19937 engine([] {
        std::random_device device;
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
        std::seed_seq seed{device(), static_cast<unsigned>(now), static_cast<unsigned>(now >> 32)};
        return std::mt19937(seed);
    }());
    return engine;
}

// The worker's requests, each a queued call on the window: dropped if the window is gone.
class QueuedSink : public RestoreJobSink {
public:
    explicit QueuedSink(TFrVlObnova* window) : window_(window) {}
    void setCaption(const std::u16string& text) override {
        post([text](TFrVlObnova* w) { w->setCaption(prompt::toQString(text)); });
    }
    void setHeading(const std::u16string& text) override {
        post([text](TFrVlObnova* w) { w->setHeading(prompt::toQString(text)); });
    }
    void setBarText(const std::u16string& text) override {
        post([text](TFrVlObnova* w) { w->setBarText(prompt::toQString(text)); });
    }
    void requestClose() override {
        post([](TFrVlObnova* w) { w->requestClose(); });
    }

private:
    template <typename F>
    void post(F request) {
        TFrVlObnova* window = window_;
        QMetaObject::invokeMethod(
            window, [window, request] { request(window); }, Qt::QueuedConnection);
    }
    TFrVlObnova* window_;
};

prompt::ElidedLabel* makeBand(QWidget* parent, bool bold, const QColor& textColour,
                             const QString& text) {
    auto* band = new prompt::ElidedLabel(parent);
    band->setFullText(text);
    band->setFont(prompt::msSansSerif(16, bold));
    band->setAlignment(Qt::AlignCenter);
    band->setFixedHeight(33);
    band->setWordWrap(false);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(219, 251, 227));
    palette.setColor(QPalette::WindowText, textColour);
    band->setPalette(palette);
    // A long path must not widen the window; it is cut instead.
    band->setMinimumWidth(1);
    band->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return band;
}

}  // namespace

std::uint32_t randomColourValue() {
    std::uniform_int_distribution<std::uint32_t> channel(0, 254);
    const std::uint32_t red = channel(generator());
    const std::uint32_t green = channel(generator());
    const std::uint32_t blue = channel(generator());
    return red | (green << 8) | (blue << 16);
}

TVypocetVlakno::TVypocetVlakno(std::function<void()> work) : work_(std::move(work)) {}

void TVypocetVlakno::run() {
    // Nothing may leave a thread's run (that ends the program); the work catches its own.
    try {
        work_();
    } catch (...) {
    }
}

TFrVlObnova::TFrVlObnova(RestoreJobInput input, QWidget* owner, std::size_t workerStackSize,
                         Clock clock)
    : QDialog(owner),
      clock_(std::move(clock)),
      stop_(input.stop ? *input.stop : ownStop_),
      control_(&stop_) {
    verification_ = input.verification;
    target_ = input.target;
    folderPlace_ = input.folderPlace;
    sourceSize_ = platform::fileSize(input.source).value_or(0);
    build(verification_ ? QStringLiteral("Ověření zálohy") : QStringLiteral("Obnova dat"));
    progress_ = std::make_unique<RestoreProgress>(
        &control_, input.source, platform::fileSize(input.source).value_or(0), clock_,
        input.history);
    status_->setFullText(prompt::toQString(progressLine(progress_->snapshot())));
    // The worker last: once it runs, everything it reaches is built. Its requests reach this
    // window through queued calls, dropped once it is gone.
    start(
        [this, job = std::move(input)] {
            try {
                QueuedSink sink(this);
                outcome_ = runRestoreJob(job, sink, &control_, progress_.get());
            } catch (...) {
                outcome_.error = jobFailedLines({}, false);
            }
        },
        workerStackSize);
}

TFrVlObnova::TFrVlObnova(FolderProgress& folder, const std::u16string& heading,
                         std::function<void()> work, platform::StopToken& stop, QWidget* owner,
                         Clock clock)
    : QDialog(owner), clock_(std::move(clock)), stop_(stop), control_(&stop_), folder_(&folder) {
    build(QStringLiteral("Obnova dat"));
    PanNadpis1_->setFullText(prompt::toQString(heading));
    const FolderProgress::Snapshot snapshot = folder.snapshot();
    pbProgress_->setDarkText(prompt::toQString(runningBackupsText(snapshot)));
    status_->setFullText(prompt::toQString(folderProgressLine(snapshot)));
    start([this, work = std::move(work)] {
        work();
        QMetaObject::invokeMethod(this, &TFrVlObnova::requestClose, Qt::QueuedConnection);
    }, 0);
}

void TFrVlObnova::build(const QString& caption) {
    setObjectName(QStringLiteral("FrVlObnova"));
    // A restore can run for an hour: the operator may put the window aside meanwhile.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    caption_ = caption;
    setWindowTitle(caption_);
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    // A line more than the bands and the bar: the phase and the times.
    resize(508, 103 + kStatusHeight);

    PanNadpis1_ = makeBand(this, false, palette().color(QPalette::WindowText),
                           QStringLiteral("Posílám data z adresáře"));
    PanNadpis1_->setObjectName(QStringLiteral("PanNadpis1"));
    pbProgress_ = new BiProgressBar(this);
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    PanNadpis3_ = makeBand(this, true, QColor(0x80, 0, 0),
                           QStringLiteral("Pracuji, čekejte, prosím, nepřerušujte"));
    PanNadpis3_->setObjectName(QStringLiteral("PanNadpis3"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    status_ = new prompt::ElidedLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setFixedHeight(kStatusHeight);
    status_->setMinimumWidth(1);
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(PanNadpis1_);
    layout->addWidget(pbProgress_, 1);
    layout->addWidget(status_);
    layout->addWidget(PanNadpis3_);

    const std::uint32_t start = randomColourValue();
    const std::uint32_t end = randomColourValue();
    pbProgress_->setColours(colourFromValue(start), colourFromValue(end));

    elapsed_.start();
    if (!clock_) clock_ = [this] { return static_cast<std::int64_t>(elapsed_.elapsed()); };
    max = 5000;
    krok = 1;
    ProgressTimer_.setSingleShot(true);
    ProgressTimer_.setTimerType(Qt::PreciseTimer);
    connect(&ProgressTimer_, &QTimer::timeout, this, &TFrVlObnova::ProgressTimerTimer);
    ProgressTimer_.start(kTickMilliseconds);
    // The bar keeps its first look until the first tick.
    lastStatusMs_ = clock_();
}

void TFrVlObnova::start(std::function<void()> work, std::size_t workerStackSize) {
    Vlakno_ = new TVypocetVlakno(std::move(work));
    // The thread's end closes the window too, should its own close request have been lost.
    connect(Vlakno_, &QThread::finished, this, &TFrVlObnova::requestClose);
    if (workerStackSize != 0) Vlakno_->setStackSize(static_cast<uint>(workerStackSize));
    Vlakno_->start();
    if (!Vlakno_->isRunning() && !Vlakno_->isFinished()) {
        // No thread (out of threads or memory): nothing runs gbak, so nothing may wait for it.
        startError_ = jobFailedLines({}, true);
        workerDone_ = true;
        closeRequested_ = true;
    }
}

TFrVlObnova::~TFrVlObnova() {
    // The window never dies before its worker: gbak's end is what closes it. A window closed
    // from outside while gbak runs (its parent gone, a test giving up) stops the restore first,
    // so that the wait ends; the database is kept as for Přerušit. A worker that has asked for
    // the close is only finishing: its restore is not stopped.
    if (Vlakno_->isRunning() && !workerDone_) stop_.request();
    Vlakno_->wait();
    delete Vlakno_;
}

RestoreJobOutcome TFrVlObnova::outcome() {
    if (!startError_.empty()) {
        RestoreJobOutcome failed;
        failed.error = startError_;
        return failed;
    }
    // Asked of a window closed from outside before gbak ended: the restore is stopped, not
    // waited for without end. Closed at the worker's request, the worker is only finishing.
    if (Vlakno_->isRunning() && !workerDone_ && !isVisible()) stop_.request();
    waitingForWorker_ = true;
    Vlakno_->wait();
    waitingForWorker_ = false;
    return outcome_;
}

void TFrVlObnova::setCaption(const QString& text) {
    caption_ = text;
    setWindowTitle(text);
}

void TFrVlObnova::setHeading(const QString& text) { PanNadpis1_->setFullText(text); }
void TFrVlObnova::setBarText(const QString& text) { pbProgress_->setDarkText(text); }

void TFrVlObnova::requestClose() {
    workerDone_ = true;
    ProgressTimer_.stop();
    taskbar_.reset();
    if (asking_) {
        // The question decides first; its answer closes the window.
        closeRequested_ = true;
    } else if (isVisible()) {
        accept();
    } else {
        // Takes effect the moment the window is shown.
        closeRequested_ = true;
    }
}

void TFrVlObnova::showEvent(QShowEvent* event) {
    // The taskbar's button is the main window's: it shows how far the restore has come.
    if (!taskbar_) {
        QWidget* main = parentWidget() ? parentWidget()->window() : this;
        taskbar_ = std::make_unique<platform::TaskbarProgress>(static_cast<std::intptr_t>(main->winId()));
    }
    // Centred on the main form, frame on frame (Qt alone centres the client area and so sets the
    // window too high by the title bar).
    if (parentWidget() && parentWidget()->isVisible()) {
        move(prompt::centredFramePosition(*this, *parentWidget()->window()));
    }
    QDialog::showEvent(event);
    if (closeRequested_) QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void TFrVlObnova::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
    // The restore dialog is the program's main window: it goes with the progress, and brings
    // the progress back when it is restored.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        if (!main->isMinimized()) main->showMinimized();
    }
}

void TFrVlObnova::closeEvent(QCloseEvent* event) {
    // While gbak runs, closing would let the pipeline go on over a restore in progress: the
    // operator is asked whether to stop it instead, and gbak's end closes the window.
    if (workerDone_ && !asking_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
        QMetaObject::invokeMethod(this, &TFrVlObnova::askToStop, Qt::QueuedConnection);
    }
}

void TFrVlObnova::reject() {
    // Esc.
    if (workerDone_ && !asking_) {
        QDialog::reject();
    } else {
        askToStop();
    }
}

void TFrVlObnova::askToStop() {
    if (workerDone_ || asking_ || stop_.requested()) return;
    asking_ = true;
    const prompt::CustomCaptions captions{u"P&okračovat", u"B2", u"B3", u"B4", u"B5"};
    const std::unique_ptr<prompt::TMessageForm> question = prompt::CreateMessageDialog(
        verification_ ? u"Přerušit ověření zálohy? Dočasná data se smažou."
        // True at the moment it is asked: a folder's backups restored so far stay restored; a
        // single restore is asked only while gbak runs, before anything is replaced.
        : folder_ ? u"Přerušit obnovu? Databáze, které se už obnovily, zůstanou obnovené, ostatní "
                    u"zůstanou beze změny."
                  : u"Přerušit obnovu? Databáze zůstane beze změny.",
        prompt::mtConfirmation,
        {prompt::mbAbort, prompt::mbB1}, &captions);
    question->setObjectName(QStringLiteral("stopQuestion"));
    // Přerušit is the default: the operator asked to stop. Esc goes on.
    auto* stop = question->findChild<QPushButton*>(QStringLiteral("Abort"));
    auto* goOn = question->findChild<QPushButton*>(QStringLiteral("B1"));
    if (stop) {
        stop->setDefault(true);
        question->setDefaultButton(stop);
        stop->setFocus();
    }
    question->setCancelButton(goOn);
    question->setCentreOverMainForm(true);
    const int answer = question->exec();
    asking_ = false;
    if (answer == prompt::mrAbort) {
        stop_.request();
        PanNadpis3_->setFullText(verification_ ? QStringLiteral("Přerušuji ověření")
                                               : QStringLiteral("Přerušuji obnovu"));
    }
    if (workerDone_) accept();
}

void TFrVlObnova::updateProgress() {
    lastStatusMs_ = clock_();
    if (folder_) {
        // A folder: how many are done and run, the folder's time left; on the bar, which run.
        const FolderProgress::Snapshot snapshot = folder_->snapshot();
        const QString running = prompt::toQString(runningBackupsText(snapshot));
        if (running != pbProgress_->darkText()) pbProgress_->setDarkText(running);
        showProgress(snapshot.percent, prompt::toQString(folderProgressLine(snapshot)),
             snapshot.percent ? caption_ + QStringLiteral(" – %1\u00A0%").arg(*snapshot.percent)
                              : caption_);
        return;
    }
    const ProgressSnapshot snapshot = progress_->snapshot();
    if (snapshot.phase == RestorePhase::Indexes && phase_ != RestorePhase::Indexes) {
        // The backup is read: the bar starts again at the time's pace while indexes are built.
        paceFrom_ = aktpozice;
    }
    phase_ = snapshot.phase;
    // The bar says the phase once gbak has read the backup (the worker set the first words).
    if (snapshot.phase >= RestorePhase::Indexes) {
        const QString bar = prompt::toQString(progressBarText(snapshot, target_, verification_));
        if (bar != pbProgress_->darkText()) pbProgress_->setDarkText(bar);
    }
    if (folderPlace_) {
        // One of a folder restored one at a time: the folder's part done and time left.
        const ProgressSnapshot folder = inTheFolder(snapshot, sourceSize_, *folderPlace_);
        showProgress(folder.percent, prompt::toQString(folderPlaceLine(*folderPlace_, folder)),
                     prompt::toQString(progressCaption(caption_.toStdU16String(), folder)));
        return;
    }
    showProgress(snapshot.percent, prompt::toQString(progressLine(snapshot)),
         prompt::toQString(progressCaption(caption_.toStdU16String(), snapshot)));
}

void TFrVlObnova::showProgress(std::optional<int> percent, const QString& line,
                               const QString& title) {
    percent_ = percent;
    if (taskbar_) {
        if (percent_) {
            taskbar_->show(*percent_);
        } else {
            taskbar_->showWorking();
        }
    }
    // Only what changed is drawn again: the window mostly waits.
    if (line != status_->fullText()) status_->setFullText(line);
    if (title != windowTitle()) setWindowTitle(title);
    showBar();
}

void TFrVlObnova::showBar() {
    const int scale = pbProgress_->scale();
    if (percent_) {
        pbProgress_->setDarkValue(*percent_ * scale / 100);
    } else {
        // The time's pace, over and over, so that it visibly moves however long it takes.
        pbProgress_->setDarkValue((aktpozice - paceFrom_) % (scale + 1));
    }
}

void TFrVlObnova::ProgressTimerTimer() {
    const std::int64_t now = clock_();
    krok = 1 + static_cast<std::int32_t>(now / kTickMilliseconds);
    aktpozice = static_cast<std::int32_t>(100.0 / max * krok);
    if (now - lastStatusMs_ >= kSampleMs) {
        updateProgress();
    } else {
        showBar();
    }
    scheduleNextTick();
}

void TFrVlObnova::scheduleNextTick() {
    // Once gbak has ended nothing the bar shows changes any more.
    if (workerDone_) return;
    // The first tick whose position is one more than now.
    const std::int64_t nextKrok = (static_cast<std::int64_t>(aktpozice) + 1) * max / 100 +
                                  (((aktpozice + 1) * static_cast<std::int64_t>(max)) % 100 != 0);
    const std::int64_t now = clock_();
    const std::int64_t due =
        std::min((nextKrok - 1) * kTickMilliseconds, lastStatusMs_ + kSampleMs) - now;
    ProgressTimer_.start(static_cast<int>(std::max<std::int64_t>(due, 1)));
}

}  // namespace restore
