/*
 * Turns the recorded currency pairs into text for reports: a sorted list feeds the note, and an
 * empty set yields no note and no mark.
 */
#include "primary/QVTMissingExchangeRates.h"

#include "primary/QVTAccountModelErrors.h"

#include <QStringList>

#include <algorithm>

QList<QVTMissingExchangeRates::Pair> QVTMissingExchangeRates::pairs() const
{
    // QSet iterates in no defined order, so the pairs are copied into a list that can be sorted.
    QList<Pair> sorted(m_pairs.cbegin(), m_pairs.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QString QVTMissingExchangeRates::note() const
{
    if (isEmpty())
        return QString();
    QStringList listed;
    for (const Pair &pair : pairs())
        listed.append(pair.first + QLatin1Char('/') + pair.second);
    // The localized sentence must keep %@, or the pairs drop out of the note.
    return qvtLocalizedString(QStringLiteral("Some amounts were converted without an exchange rate (%@)."))
        .replace(QStringLiteral("%@"), listed.join(QStringLiteral(", ")));
}

QString QVTMissingExchangeRates::markedFigure(const QString &figure) const
{
    return isEmpty() ? figure : QStringLiteral("\u2248 ") + figure;
}
