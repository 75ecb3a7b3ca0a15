/*
 * Shortens a list of spending summaries to the slices a pie can show, relying on the list being
 * sorted costliest first.
 */
#include "QVTSpendingPieSlices.h"

#include "primary/QVTAccountModelErrors.h"

#include <algorithm>

std::vector<QVTSpendingSummary> qvtSpendingPieSlices(const std::vector<QVTSpendingSummary> &summaries, int count)
{
    const std::size_t slices = std::size_t(std::max(count, 2));
    if (summaries.size() <= slices)
        return summaries;
    // With a count of 5 and 8 summaries, the first 4 stay and the other 4 are summed into the
    // fifth slice.
    std::vector<QVTSpendingSummary> shown(summaries.begin(), summaries.begin() + std::ptrdiff_t(slices - 1));
    QVTSpendingSummary other{qvtLocalizedString(QStringLiteral("Other")), QString(), QString(), mirvo::Decimal(0)};
    for (auto it = summaries.begin() + std::ptrdiff_t(slices - 1); it != summaries.end(); ++it)
        other.amount = other.amount.add(it->amount);
    shown.push_back(std::move(other));
    return shown;
}
