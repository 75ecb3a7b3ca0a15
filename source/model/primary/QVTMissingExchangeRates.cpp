#include "primary/QVTMissingExchangeRates.h"

#include <algorithm>

QList<QVTMissingExchangeRates::Pair> QVTMissingExchangeRates::pairs() const
{
    QList<Pair> sorted(m_pairs.cbegin(), m_pairs.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
