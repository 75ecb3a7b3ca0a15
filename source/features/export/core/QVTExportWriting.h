#pragma once
// What the save step writes: the text of the chosen export, built in memory
// before anything touches the disk.

#include "QVTExportInfo.h"

#include "primary/QVTMissingExchangeRates.h"

#include "calendar/Calendar.h"
#include "core/Error.h"
#include "locale/Locale.h"

#include <QDateTime>
#include <QString>

class QVTCurrency;
class QVTLineItem;
class QVTPrimaryAccount;


class QVTExportWriting
{
public:
    struct Output
    {
        QString text;
        QVTMissingExchangeRates missingRates;
    };

    // The currency of the user's locale when the document has it (never
    // made here), else the display currency, else the first exported
    // account's: amounts are never left unconverted for want of one.
    static QVTCurrency *exportCurrency(const QVTExportInfo &info);

    // Accounts with their registers over the period, every active category,
    // and the securities in the currency of the last exported account.
    static Output qifText(const QVTExportInfo &info, const mirvo::Locale &locale, const QTimeZone &timeZone);
    // The chosen tax categories and the capital gains of the chosen
    // investment accounts over the period, converted into the export
    // currency; the pairs without a rate are listed.
    static Output txfText(const QVTExportInfo &info, const mirvo::Calendar &calendar, const QDateTime &today,
                          const mirvo::Locale &locale);

    // Builds the chosen export and saves it. With missing rates and
    // `allowMissingRates` false nothing is written: the error is
    // QVTExportErrorDomain code 1 naming the pairs, and `missingRates`
    // (may be null) lists them either way.
    static bool writeToPath(const QVTExportInfo &info, const QString &path, bool allowMissingRates,
                            const mirvo::Calendar &calendar, const QDateTime &today, const mirvo::Locale &locale,
                            qint64 *bytes, QVTMissingExchangeRates *missingRates, mirvo::Error *error);

    // A register is written whole: its line items, their transactions with
    // every other leg and their securities are read in a few queries, not a
    // few per entry.
    static void loadRegister(QVTPrimaryAccount *account, const QList<QVTLineItem *> &lineItems);

    // "EUR to USD, GBP to USD"
    static QString describeMissingRates(const QVTMissingExchangeRates &missing);
};
