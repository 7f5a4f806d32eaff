// Colours kept as numbers, red + 256 x green + 65536 x blue (each 0 to 255), as the
// lane colours and the settings hold them; converted to QColor only here.
#pragma once

#include <QColor>
#include <cstdint>

inline QColor WinColourToQColor(int32_t colour)
{
    const uint32_t c = static_cast<uint32_t>(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline int32_t QColorToWinColour(const QColor& colour)
{
    return int32_t(colour.red()) + 256 * int32_t(colour.green()) + 65536 * int32_t(colour.blue());
}
