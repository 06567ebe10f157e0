/*
 * Draws a progress bar in one paint pass: gradient fill, outline, bevel, then the text on top. The
 * setters only store state and queue an update; painting happens later, when Qt delivers the paint
 * event. The setter for the value and the painting share one width calculation, so a repaint is
 * skipped exactly when the fill would look the same.
 */
#include "restore/ui/BiProgressBar.h"

#include "prompt/ui/ElidedLabel.h"
#include "prompt/ui/QtText.h"

#include <QPainter>
#include <QStyleOptionFrame>

#include <cmath>

namespace restore {
namespace {

constexpr int kGradientSteps = 32;
constexpr int kBevel = 1;

QColor mix(const QColor& a, const QColor& b, int step, int steps) {
    // Dividing by steps - 1 makes the last step exactly b, so steps must be at least 2. From 0 to
    // 255 over 32 steps, step 16 gives 131 and step 31 gives 255.
    const auto channel = [&](int x, int y) { return x + (y - x) * step / (steps - 1); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

}  // namespace

BiProgressBar::BiProgressBar(QWidget* parent) : QWidget(parent) {
    setFont(prompt::msSansSerif(13, true));
}

void BiProgressBar::setDarkValue(int value) {
    const int before = filledWidth();
    darkValue_ = value;
    if (filledWidth() != before) requestRepaint();
}

void BiProgressBar::setDarkText(const QString& text) {
    if (text == darkText_) return;
    darkText_ = text;
    setToolTip(text);
    requestRepaint();
}

void BiProgressBar::setColours(const QColor& start, const QColor& end) {
    start_ = start;
    end_ = end;
    requestRepaint();
}

void BiProgressBar::requestRepaint() {
    ++repaintRequests_;
    update();
}

// Rounded to the nearest pixel: at width 508 the inner width is 506, so 60 of 110 fills 276.
int BiProgressBar::filledWidth() const {
    const int inner = std::max(0, width() - 2 * kBevel);
    if (darkValue_ <= 0) return 0;
    if (darkValue_ >= scale_) return inner;
    return static_cast<int>(std::lround(static_cast<double>(darkValue_) * inner / scale_));
}

void BiProgressBar::paintEvent(QPaintEvent*) {
    ++repaints_;
    QPainter painter(this);
    const QRect inner = rect().adjusted(kBevel, kBevel, -kBevel, -kBevel);

    const int filled = filledWidth();
    if (filled > 0) {
        const QRect part(inner.left(), inner.top(), filled, inner.height());
        for (int step = 0; step < kGradientSteps; ++step) {
            // Each band starts where the previous one ends, so rounding leaves no gaps. With 10
            // pixels filled, steps 0 to 2 are empty and step 3 paints the first pixel.
            const int x0 = part.left() + part.width() * step / kGradientSteps;
            const int x1 = part.left() + part.width() * (step + 1) / kGradientSteps;
            if (x1 > x0)
                painter.fillRect(QRect(x0, part.top(), x1 - x0, part.height()),
                                 mix(start_, end_, step, kGradientSteps));
        }
        painter.setPen(palette().color(QPalette::WindowText));
        // A one-pixel pen draws a rectangle one pixel wider and higher than given; the reduction
        // keeps the outline inside the fill.
        painter.drawRect(part.adjusted(0, 0, -1, -1));
    }

    // Single-line bevel of the standard kind: shadow above and left, light below and right.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);

    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     prompt::elidedInTheMiddle(darkText_, fontMetrics(), width() - 8));
}

}  // namespace restore
