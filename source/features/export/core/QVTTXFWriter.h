#pragma once
// The text of a tax exchange file (TXF, version 041) for one period: a
// detail record per line item of each tax category with its summary, and a
// capital-gains record per lot sale. Builds text only; the caller saves it.

#include "primary/QVTMissingExchangeRates.h"

#include "calendar/Calendar.h"
#include "locale/DateFormatter.h"
#include "locale/Locale.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QVTAccountsPackage;
class QVTCurrency;
class QVTLineItem;
class QVTPortfolioSecurityItem;

namespace mirvo {
class Decimal;
}

class QVTTXFWriter
{
public:
    // Rates come from the package; `today` is the export date of the header.
    QVTTXFWriter(QVTAccountsPackage *package, const mirvo::Calendar &calendar, const QDateTime &today,
                 const mirvo::Locale &locale = mirvo::Locale::current());

    void writeTXFDataForLineItems(const QList<QVTLineItem *> &lineItems, QVTCurrency *currency, int copyNumber);
    // Sales from `start` (included) to `end` (excluded), as the category
    // records take their line items: a sale at midnight on 1 January
    // belongs to the year it opens.
    void writeTXFDataForPortfolioSecurityItems(const QList<QVTPortfolioSecurityItem *> &items, QVTCurrency *currency,
                                               const QDateTime &start, const QDateTime &end);

    // The header, once, before anything else.
    void writeHeaderIfNeeded();

    // Null while nothing was written.
    const QString &txfString() const { return m_txfString; }
    // The pairs converted at 1 for want of a rate.
    const QVTMissingExchangeRates &missingRates() const { return m_missingRates; }

    // A rate from one currency to the other; 1 (and the pair noted) when none is known.
    mirvo::Decimal rateFrom(const QVTCurrency *from, const QVTCurrency *to);

private:
    void appendLine(const QString &line);
    QString dateText(const QDateTime &date) const;
    static QString wholeNumberText(const mirvo::Decimal &amount);

    QVTAccountsPackage *m_package = nullptr;
    mirvo::Calendar m_calendar;
    QDateTime m_today;
    mirvo::DateFormatter m_dates;
    mutable QHash<qint64, QString> m_dateTexts;
    QString m_txfString;
    QVTMissingExchangeRates m_missingRates;
};
