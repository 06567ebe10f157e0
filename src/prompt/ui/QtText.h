#pragma once

#include <QFont>
#include <QString>

#include <string>

namespace prompt {

inline QString toQString(const std::u16string& text) { return QString::fromStdU16String(text); }

// The dialogs' font, by its Windows name (substituted where it is missing) and pixel height.
inline QFont msSansSerif(int pixelSize, bool bold = false) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace prompt
