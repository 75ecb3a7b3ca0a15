#pragma once

#include <QtGlobal>

#include <limits>

// The index that marks a missing row, column, group, item, slice or point
// throughout the report engine: the largest signed 64-bit value.
inline constexpr quint64 QVTReportNotFound = quint64(std::numeric_limits<qint64>::max());
