#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>

namespace prompt {

// Text of one line that, where it does not fit, loses the middle of its path ("Obnovuji data z
// C:\users\…\Firma\talux.gdb"): the words before the path and both ends of the path stay
// readable. The path starts at the word that holds the first separator.
inline QString elidedInTheMiddle(const QString& text, const QFontMetrics& metrics, int room) {
    if (metrics.horizontalAdvance(text) <= room) return text;
    qsizetype separator = text.indexOf(QLatin1Char('\\'));
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (separator < 0 || (slash >= 0 && slash < separator)) separator = slash;
    const qsizetype pathStart = separator < 0 ? 0 : text.lastIndexOf(QLatin1Char(' '), separator) + 1;
    const QString words = text.left(pathStart);
    const int roomForPath = room - metrics.horizontalAdvance(words);
    if (pathStart == 0 || roomForPath < 4 * metrics.horizontalAdvance(QChar(0x2026))) {
        return metrics.elidedText(text, Qt::ElideMiddle, room, Qt::TextSingleLine);
    }
    return words + metrics.elidedText(text.mid(pathStart), Qt::ElideMiddle, roomForPath,
                                      Qt::TextSingleLine);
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
