#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>

namespace prompt {

// Text of one line that, where it does not fit, loses its middle ("C:\users\…\Firma\talux.gdb")
// so that both ends of a path stay readable; the whole text is then the tooltip.
inline QString elidedInTheMiddle(const QString& text, const QFontMetrics& metrics, int room) {
    return metrics.elidedText(text, Qt::ElideMiddle, room, Qt::TextSingleLine);
}

// A label of one line showing its text elided in the middle to the room it has.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    void setFullText(const QString& text) {
        full_ = text;
        refit();
    }
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        refit();
    }

private:
    void refit() {
        const QString shown = elidedInTheMiddle(full_, fontMetrics(), contentsRect().width());
        setToolTip(shown == full_ ? QString() : full_);
        setText(shown);
    }

    QString full_;
};

}  // namespace prompt
