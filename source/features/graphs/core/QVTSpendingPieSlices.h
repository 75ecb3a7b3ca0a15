#pragma once

#include "QVTSpendingCalculationOperation.h"

#include <vector>

// The slices of the spending pie: the costliest categories, and when there
// are more than `count`, the first count − 1 of them and one "Other" slice
// of the rest (no account, no picture). A count below 2 counts as 2.
std::vector<QVTSpendingSummary> qvtSpendingPieSlices(const std::vector<QVTSpendingSummary> &summaries, int count);
