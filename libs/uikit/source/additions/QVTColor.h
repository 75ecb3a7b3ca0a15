#pragma once

#include <QColor>
#include <QList>

// Colour helpers: a cycle of distinct colours for charts and a shaded
// variant of a row colour.
namespace QVTColor {

// `count` colours of 21 hues 0.04 apart (0.0 to 0.8) at saturation 1.0 and
// brightness 0.9; after the 21st the hues start again.
QList<QColor> rainbowOfColorsOfLength(int count);

// A darker, bluer variant of an RGB colour (its alpha kept); a grey colour
// (`isGray`) always answers 0.79 grey.
QColor colorByLightening(const QColor &color, bool isGray = false);

} // namespace QVTColor
