#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QColor>

namespace mirvo {

// The class name colours carry in keyed archives.
inline constexpr auto kColorArchiveClassName = "NSColor";

// Registers colours with the keyed archiver as class "NSColor": calibrated
// RGB components as text under "NSRGB". Safe to call from any thread, any
// number of times.
void registerColorArchiveClass();

// A colour as keyed-archive data, and back. Reading allows only the colour
// class; data that holds anything else gives an invalid colour and an error.
QByteArray archivedColorData(const QColor &color);
QColor colorFromArchivedData(const QByteArray &data, Error *error = nullptr);

} // namespace mirvo
