// Qt front end: the dialog template's units in Qt pixels.
#pragma once

#include <QFontMetrics>

namespace tessarin {

// The horizontal dialog base unit as Windows measures it: the average width
// of the Latin letters, which is wider than the font's own average character.
inline int dialog_base_unit_x(const QFontMetrics& metrics) {
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return (letters / 26 + 1) / 2;
}

}  // namespace tessarin
