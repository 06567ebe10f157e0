#include "restore/ui/FrVlObnova.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>
#include <random>

#include "prompt/ui/MessageDialog.h"
#include "prompt/ui/ElidedLabel.h"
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
        post([text](TFrVlObnova* w) { w->setWindowTitle(prompt::toQString(text)); });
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

TVypocetVlakno::TVypocetVlakno(RestoreJobInput input, TFrVlObnova* window)
    : input_(std::move(input)), window_(window) {}

void TVypocetVlakno::run() {
    // Nothing may leave a thread's run (that ends the program); the job catches its own, and
    // this catches what building the sink could throw.
    try {
        QueuedSink sink(window_);
        outcome_ = runRestoreJob(input_, sink);
    } catch (...) {
        outcome_.error = u"Neznámá chyba při obnově";
    }
}

TFrVlObnova::TFrVlObnova(RestoreJobInput input, QWidget* owner, std::size_t workerStackSize,
                         Clock clock)
    : QDialog(owner), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("FrVlObnova"));
    setWindowTitle(QStringLiteral("Obnova dat"));
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    resize(508, 103);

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
    layout->addWidget(PanNadpis1_);
    layout->addWidget(pbProgress_, 1);
    layout->addWidget(PanNadpis3_);

    const std::uint32_t start = randomColourValue();
    const std::uint32_t end = randomColourValue();
    pbProgress_->setColours(colourFromValue(start), colourFromValue(end));

    Vlakno_ = new TVypocetVlakno(std::move(input), this);
    // The thread's end closes the window too, should its own close request have been lost.
    connect(Vlakno_, &QThread::finished, this, &TFrVlObnova::requestClose);
    if (workerStackSize != 0) Vlakno_->setStackSize(static_cast<uint>(workerStackSize));
    Vlakno_->start();
    if (!Vlakno_->isRunning() && !Vlakno_->isFinished()) {
        // No thread (out of threads or memory): nothing runs gbak, so nothing may wait for it.
        startError_ = u"Vlákno pro obnovu nelze spustit";
        workerDone_ = true;
        closeRequested_ = true;
    }
    max = 5000;
    krok = 1;

    ProgressTimer_.setSingleShot(true);
    ProgressTimer_.setTimerType(Qt::PreciseTimer);
    connect(&ProgressTimer_, &QTimer::timeout, this, &TFrVlObnova::ProgressTimerTimer);
    elapsed_.start();
    if (!clock_) clock_ = [this] { return static_cast<std::int64_t>(elapsed_.elapsed()); };
    ProgressTimer_.start(kTickMilliseconds);
}

TFrVlObnova::~TFrVlObnova() {
    // The window never dies before its worker: gbak's end is what closes it.
    Vlakno_->wait();
    delete Vlakno_;
}

RestoreJobOutcome TFrVlObnova::outcome() {
    if (startError_) return {{}, startError_};
    Vlakno_->wait();
    return Vlakno_->outcome();
}

void TFrVlObnova::setHeading(const QString& text) { PanNadpis1_->setFullText(text); }
void TFrVlObnova::setBarText(const QString& text) { pbProgress_->setDarkText(text); }

void TFrVlObnova::requestClose() {
    workerDone_ = true;
    if (isVisible()) {
        accept();
    } else {
        // Takes effect the moment the window is shown.
        closeRequested_ = true;
    }
}

void TFrVlObnova::showEvent(QShowEvent* event) {
    // Centred on the main form, frame on frame (Qt alone centres the client area and so sets the
    // window too high by the title bar).
    if (parentWidget() && parentWidget()->isVisible()) {
        move(prompt::centredFramePosition(*this, *parentWidget()->window()));
    }
    QDialog::showEvent(event);
    if (closeRequested_) QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

void TFrVlObnova::closeEvent(QCloseEvent* event) {
    // While gbak runs, closing would let the pipeline go on over a restore in progress.
    if (workerDone_) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TFrVlObnova::reject() {
    if (workerDone_) QDialog::reject();
}

void TFrVlObnova::ProgressTimerTimer() {
    krok = 1 + static_cast<std::int32_t>(clock_() / kTickMilliseconds);
    aktpozice = static_cast<std::int32_t>(100.0 / max * krok);
    pbProgress_->setDarkValue(aktpozice);
    scheduleNextTick();
}

void TFrVlObnova::scheduleNextTick() {
    // Once the bar is full nothing it shows changes any more.
    if (aktpozice >= pbProgress_->scale()) return;
    // The first tick whose position is one more than now.
    const std::int64_t nextKrok = (static_cast<std::int64_t>(aktpozice) + 1) * max / 100 +
                                  (((aktpozice + 1) * static_cast<std::int64_t>(max)) % 100 != 0);
    const std::int64_t due = (nextKrok - 1) * kTickMilliseconds - clock_();
    ProgressTimer_.start(static_cast<int>(std::max<std::int64_t>(due, 1)));
}

}  // namespace restore
