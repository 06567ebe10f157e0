#pragma once

#include <QColor>

#include <cstdint>

namespace restore {

// A colour value as the Windows toolkit keeps it: red in the lowest byte, then green, then blue.
inline QColor colourFromValue(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace restore
