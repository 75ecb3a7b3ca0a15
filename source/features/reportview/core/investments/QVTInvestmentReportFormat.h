#pragma once

#include "calendar/Calendar.h"
#include "calendar/DateComponents.h"
#include "decimal/Decimal.h"
#include "primary/QVTMissingExchangeRates.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

#include <memory>

class QVTAccountsPackage;
class QVTCurrency;
class QVTReportCoordinatorDataSource;
class QVTReportObject;
class QVTReportStyle;
class QVTSecurity;

// What the investment report data share: rates that remember what was
// missing, stored prices, the one-year holding window, and the texts of
// amounts, shares and percents.
namespace QVTInvestmentReportFormat {

// The rate from one currency into the report currency: 1 for the same
// one; a missing rate is 1 too, its pair then kept in `missing`.
mirvo::Decimal rate(QVTAccountsPackage *package, const QVTCurrency *from, const QVTCurrency *to,
                    QVTMissingExchangeRates *missing, bool *found = nullptr);

// The stored closing price of the latest day on or before the date; none
// without one.
std::optional<mirvo::Decimal> price(QVTAccountsPackage *package, const QVTSecurity *security, const QDateTime &date,
                                     const mirvo::Calendar &calendar);
// The date of the latest price dated before the end of the date's day.
std::optional<QDateTime> latestPriceDate(QVTAccountsPackage *package, const QVTSecurity *security,
                                         const QDateTime &date, const mirvo::Calendar &calendar);

// One calendar year back: lots bought at or after the reference date moved
// by it are short term, those bought earlier long term.
mirvo::DateComponents minusOneYear();

// Times the rate, rounded as every amount of a currency is.
mirvo::Decimal converted(const mirvo::Decimal &amount, const mirvo::Decimal &rate);
mirvo::Decimal rounded(const mirvo::Decimal &amount);

QString money(const mirvo::Decimal &amount, const QVTCurrency *currency);
QString money(const std::optional<mirvo::Decimal> &amount, const QVTCurrency *currency);
QString shortDate(const QDateTime &date);
// Shares with at least four fraction digits.
QString shares(const std::optional<mirvo::Decimal> &shares);
// A fraction as a percent with between `minDigits` and `maxDigits` fraction
// digits (-1: the style's own).
QString percent(double fraction, int minDigits = -1, int maxDigits = -1);

// The note added to a title when amounts were converted at 1; empty when
// nothing was.
QString missingRatesNote(const QVTMissingExchangeRates &missing);
// The title with the note, after two blanks.
QString withMissingRatesNote(const QString &title, const QVTMissingExchangeRates &missing);

// The striped background of even rows of the holdings table.
QColor stripeColor();

// The style of the object's report; a default one while it has none.
const QVTReportStyle &style(const QVTReportObject &object);

// Reads a shipped layout and pushes it with the data on the object's
// coordinator; false, after a log line, when either is missing.
bool pushLayout(const QVTReportObject &object, const QString &layoutName,
                std::shared_ptr<QVTReportCoordinatorDataSource> data);

} // namespace QVTInvestmentReportFormat
