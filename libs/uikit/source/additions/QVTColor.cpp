/*
 * Both functions are pure and keep no state: one steps the hue for a list of colours, the other
 * shifts the red, green and blue of a single colour.
 */
#include "additions/QVTColor.h"

#include <algorithm>

namespace QVTColor {

QList<QColor> rainbowOfColorsOfLength(int count)
{
    constexpr int hues = 21;
    QList<QColor> colors;
    // A count of zero or less reserves nothing and gives an empty list.
    colors.reserve(std::max(0, count));
    for (int i = 0; i < count; ++i)
        colors.append(QColor::fromHsvF(float((i % hues) * 0.04), 1.0f, 0.9f, 1.0f).toRgb());
    return colors;
}

QColor colorByLightening(const QColor &color, bool isGray)
{
    if (isGray)
        return QColor::fromRgbF(0.79f, 0.79f, 0.79f, 1.0f);
    // A single-precision constant, used as such.
    constexpr double shift = double(0.324f);
    const QColor rgb = color.toRgb();
    // Green 0.5 becomes 0.5 - 0.324 + 0.15 = 0.326, while red 0.1 would fall to -0.124 and is
    // raised to 0.
    const auto component = [](double value) { return float(std::clamp(value, 0.0, 1.0)); };
    return QColor::fromRgbF(component(rgb.redF() - shift + 0.1), component(rgb.greenF() - shift + 0.15),
                            component(rgb.blueF() - shift + 0.2), rgb.alphaF());
}

} // namespace QVTColor
