#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

// The currency pairs for which a conversion had no usable rate: no stored
// rate in either direction (the amount was converted at 1), or a stored
// reverse rate of zero (the amount became 0). The figures stay as computed,
// so totals remain comparable with earlier results; this record lets the
// caller say that they rest on an assumption.
class QVTMissingExchangeRates
{
public:
    using Pair = QPair<QString, QString>; // (from code, to code)

    void add(const QString &fromCode, const QString &toCode) { m_pairs.insert(Pair(fromCode, toCode)); }
    void unite(const QVTMissingExchangeRates &other) { m_pairs.unite(other.m_pairs); }
    void clear() { m_pairs.clear(); }

    bool isEmpty() const { return m_pairs.isEmpty(); }
    qsizetype size() const { return m_pairs.size(); }
    bool contains(const QString &fromCode, const QString &toCode) const
    {
        return m_pairs.contains(Pair(fromCode, toCode));
    }
    // Sorted by from code, then to code, so that reports list them stably.
    QList<Pair> pairs() const;

    // The sentence that says so, the pairs listed; empty when there were
    // none.
    QString note() const;
    // A formatted figure marked as resting on a rate of 1 ("≈ $1,200.00"),
    // unchanged when every rate was known.
    QString markedFigure(const QString &figure) const;

    friend bool operator==(const QVTMissingExchangeRates &a, const QVTMissingExchangeRates &b)
    {
        return a.m_pairs == b.m_pairs;
    }

private:
    QSet<Pair> m_pairs;
};
