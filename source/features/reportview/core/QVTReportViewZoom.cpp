/*
 * Turns stored preference values into a usable zoom and works out the zoom that makes pages fill a
 * width, keeping no state.
 */
#include "QVTReportViewZoom.h"

#include <cmath>

namespace QVTReportViewZoom {

double zoomFromStoredValue(const QVariant &stored)
{
    bool ok = false;
    const double zoom = stored.toDouble(&ok);
    if (!ok || !std::isfinite(zoom) || zoom <= 0)
        return 1.0;
    return zoom;
}

bool zoomToFitFromStoredValue(const QVariant &stored)
{
    // Text such as "true" is no number and falls through to QVariant's own bool conversion; 0.9
    // truncates to 0, which is off.
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (ok && std::isfinite(value))
        return std::trunc(value) != 0;
    return stored.toBool();
}

std::optional<double> zoomToFit(double currentZoom, double visibleWidth, double frameWidth)
{
    const double visible = std::ceil(visibleWidth);
    const double frame = std::floor(frameWidth);
    if (!std::isfinite(currentZoom) || currentZoom <= 0 || !std::isfinite(visible) || !std::isfinite(frame)
        || visible <= 0 || frame <= 0)
        return std::nullopt;
    const double ratio = visible / frame;
    // A visible width of 1000 over a frame of 1001 gives about 0.999, within the tolerance, so no
    // new zoom is returned.
    if (std::abs(1 - ratio) <= 0.001)
        return std::nullopt;
    return currentZoom * ratio;
}

} // namespace QVTReportViewZoom
