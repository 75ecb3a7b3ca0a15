#pragma once

#include <QVariant>

#include <optional>

// The zoom of a report view, kept in the user defaults.
inline constexpr auto kQVTReportViewZoomLevelKey = "QVTReportViewZoomLevel";
inline constexpr auto kQVTReportViewZoomToFitKey = "QVTReportViewZoomToFit";

namespace QVTReportViewZoom {

// The stored zoom as a factor: a missing, zero, negative or not finite
// value (a damaged preference) shows the pages at their natural size.
double zoomFromStoredValue(const QVariant &stored);
// The stored zoom-to-fit choice: the whole part of the number, non-zero is on.
bool zoomToFitFromStoredValue(const QVariant &stored);
// The zoom that fits pages `frameWidth` wide (at natural size) into
// `visibleWidth`, from the current zoom: none when the change would be no
// more than 0.1 %, or nothing can be measured (a width of 0, a zoom that is
// not a positive finite number).
std::optional<double> zoomToFit(double currentZoom, double visibleWidth, double frameWidth);

} // namespace QVTReportViewZoom
