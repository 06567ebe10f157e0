#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace restore {

// A bar whose filled part is a 32-step horizontal gradient between two colours, with one line of
// text centred over the whole bar. Repaints only when what it shows changes.
class BiProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit BiProgressBar(QWidget* parent = nullptr);

    int scale() const { return scale_; }
    int darkValue() const { return darkValue_; }
    // Unbounded: 0 or less fills nothing, scale or more fills the whole bar.
    void setDarkValue(int value);
    const QString& darkText() const { return darkText_; }
    void setDarkText(const QString& text);
    void setColours(const QColor& start, const QColor& end);
    QColor startColour() const { return start_; }
    QColor endColour() const { return end_; }

    // Width in pixels of the filled part for the current value.
    int filledWidth() const;
    int repaintCount() const { return repaints_; }
    // Repaints asked of Qt so far: each change of what the bar shows asks once.
    int repaintRequests() const { return repaintRequests_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void requestRepaint();

    int scale_ = 110;
    int darkValue_ = 60;
    QString darkText_ = QStringLiteral("Caption");
    QColor start_ = Qt::blue;
    QColor end_ = Qt::white;
    int repaints_ = 0;
    int repaintRequests_ = 0;
};

}  // namespace restore
