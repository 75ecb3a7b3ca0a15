#pragma once

#include "decimal/Decimal.h"

#include "QVTAttributedString.h"

#include "reports/QVTReportDataSources.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class QVTAccount;
class QVTMissingExchangeRates;
class QVTCurrency;
class QVTReportText;

// Small text and money helpers of the debt and payee report data; formats
// are filled by qvtReportFormat (QVTReportFormat.h).
namespace QVTReportTextFormat {

// A date in the short style of the user's locale, without a time.
QString shortDate(const QDateTime &date);

// A rate as a percentage with at least three fraction digits: 0.055 reads
// "5.500%" in English.
QString percent(const mirvo::Decimal &rate);

// An amount in the currency's own format; a plain number without one.
QString amount(const mirvo::Decimal &value, const QVTCurrency *currency);

// The rate by which an amount of the account's currency becomes one of the
// report currency: 1 for the same currency, and 1 when no rate is known.
mirvo::Decimal exchangeRate(const QVTAccount *account, const QVTCurrency *reportCurrency);

// A text object for a region, its content set in one edit.
std::shared_ptr<QVTReportText> newText(const QString &objectId, const QVTAttributedString &content);

// The note of amounts converted without an exchange rate, their currency
// pairs listed; empty when there were none.
QString missingRatesNote(const QVTMissingExchangeRates &missing);

// The text, then the note of amounts converted without an exchange rate
// after a blank when there were any.
QString withMissingRatesNote(const QString &text, const QVTMissingExchangeRates &missing);

// "Summary Between <start> and <end>", then the note of amounts converted
// without an exchange rate when there were any.
QString summaryDescription(const QDateTime &start, const QDateTime &displayEnd, const QVTMissingExchangeRates &missing);

// A report's main title: `namedFormat` filled with the report's name when
// the data source names one ("Untitled" for a nameless report), else the
// kind's own title.
QString reportTitle(QVTReportTitleSource *source, QVTReportAsker asker, const QString &namedFormat,
                    const QString &kindTitle);

// The same for a data object's own data source, which names a report when
// it is a stored one.
template <typename Protocol>
QString reportTitle(Protocol *dataSource, QVTReportAsker asker, const QString &namedFormat, const QString &kindTitle)
{
    return reportTitle(dynamic_cast<QVTReportTitleSource *>(dataSource), asker, namedFormat, kindTitle);
}

// Rounded as every amount of the report currency is.
mirvo::Decimal roundedAmount(const mirvo::Decimal &value);

} // namespace QVTReportTextFormat
