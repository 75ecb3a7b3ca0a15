#pragma once

#include "calendar/Calendar.h"
#include "decimal/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One day's quote as the quote service wrote it, for a current-quote line
// and a history row alike. Every value may be missing; a missing value
// leaves the stored one alone.
struct QVTHistoricalStockQuoteInfo
{
    QDateTime date; // invalid: the row's date could not be read
    std::optional<mirvo::Decimal> openingPrice;
    std::optional<mirvo::Decimal> highPrice;
    std::optional<mirvo::Decimal> lowPrice;
    std::optional<mirvo::Decimal> closingPrice;
    std::optional<mirvo::Decimal> volume;        // history rows only
    std::optional<mirvo::Decimal> adjustedClose; // history rows only
    std::optional<mirvo::Decimal> percentChange; // never filled
};

// Reads the quote service's CSV answers. Pure text to records: nothing here
// touches a document, so any answer, however malformed, is safe to feed it.
class QVTSecurityQuoteParser
{
public:
    struct Options
    {
        QString symbol;
        // "2.50%" as the last price: a fund quoted as a percentage, stored as 1.
        bool reportFundsAs1 = false;
        // The moment of the download: today's quote carries its time of day.
        QDateTime now = QDateTime::currentDateTime();
        mirvo::Calendar calendar = mirvo::Calendar::current();
    };

    // One line "symbol,last,date,time,change,open,high,low,volume"; always
    // one record, even for an empty text.
    static QVTHistoricalStockQuoteInfo parseCurrentQuote(const QString &text, const Options &options);
    // A table "Date,Open,High,Low,Close,Volume,Adj Close" with the newest
    // day first; the records run oldest first.
    static QList<QVTHistoricalStockQuoteInfo> parseHistory(const QString &text, const Options &options);

    // London quotes arrive in pence and are stored in pounds.
    static bool isQuotedInPence(const QString &symbol);
};
