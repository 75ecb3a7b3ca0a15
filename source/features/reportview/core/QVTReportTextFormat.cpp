/*
 * Turns dates, rates and amounts into the strings reports show, and builds titles, summary lines
 * and text objects from them. Absent inputs fall back to something plain: a bare number without a
 * currency, a rate of 1 without an exchange rate, the kind's title without a title source. The
 * only state kept between calls is one date and one percent formatter per thread.
 */
#include "QVTReportTextFormat.h"

#include "QVTReportFormat.h"
#include "QVTReportText.h"

#include "locale/DateFormatter.h"
#include "locale/NumberFormatter.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTMissingExchangeRates.h"
#include "base/QVTFNumberFormatter.h"

namespace QVTReportTextFormat {

QString missingRatesNote(const QVTMissingExchangeRates &missing)
{
    return missing.note();
}

QString withMissingRatesNote(const QString &text, const QVTMissingExchangeRates &missing)
{
    const QString note = missingRatesNote(missing);
    // Without a note the text comes back unchanged, with no trailing blank.
    return note.isEmpty() ? text : text + QLatin1Char(' ') + note;
}

QString summaryDescription(const QDateTime &start, const QDateTime &displayEnd, const QVTMissingExchangeRates &missing)
{
    // The dates fill the format before the note is appended, so the note's own text is never read
    // as part of the format.
    return withMissingRatesNote(qvtReportFormat(qvtLocalizedString(QStringLiteral("Summary Between %@ and %@")),
                                                {shortDate(start), shortDate(displayEnd)}),
                                missing);
}

QString shortDate(const QDateTime &date)
{
    // Built at a thread's first call and reused there, so threads never share a formatter.
    thread_local const mirvo::DateFormatter formatter = [] {
        mirvo::DateFormatter made;
        made.setDateStyle(mirvo::DateFormatter::Style::Short);
        made.setTimeStyle(mirvo::DateFormatter::Style::None);
        return made;
    }();
    return formatter.format(date);
}

QString percent(const mirvo::Decimal &rate)
{
    thread_local const mirvo::NumberFormatter formatter = [] {
        mirvo::NumberFormatter made(mirvo::NumberFormatter::Style::Percent);
        made.setMinimumFractionDigits(3);
        // Keeps the maximum from falling below the minimum of 3: a style default of 0 becomes 3,
        // while a default of 5 stays 5.
        made.setMaximumFractionDigits(qMax(3, made.maximumFractionDigits()));
        return made;
    }();
    return formatter.stringFromNumber(rate);
}

QString amount(const mirvo::Decimal &value, const QVTCurrency *currency)
{
    if (!currency)
        return value.toString();
    return currency->currencyFormatter().stringFromNumber(value);
}

mirvo::Decimal exchangeRate(const QVTAccount *account, const QVTCurrency *reportCurrency)
{
    const QVTCurrency *from = account ? account->currency() : nullptr;
    // Codes are compared as well as pointers, so two currency objects with one code count as the
    // same. A null account leaves `from` null and returns here, which is why the account can be
    // dereferenced below.
    if (!from || !reportCurrency || from == reportCurrency || from->code() == reportCurrency->code())
        return mirvo::Decimal(1);
    QVTAccountsPackage *package = account->accountsPackage();
    auto *rates = package ? dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage()) : nullptr;
    // A missing package, or one of another type, leaves `rates` null and ends as no rate. The
    // amount then keeps its number: 250 stays 250 in the report currency.
    const auto rate = rates ? rates->exchangeRateFrom(from->code(), reportCurrency->code()) : std::nullopt;
    // A zero rate cannot convert anything either; it counts as missing.
    if (!rate || rate->isZero() || rate->isNaN())
        return mirvo::Decimal(1);
    return *rate;
}

std::shared_ptr<QVTReportText> newText(const QString &objectId, const QVTAttributedString &content)
{
    auto text = std::make_shared<QVTReportText>(objectId);
    // Nests with the pair inside setAttributedString, so the revision rises once, at this outer
    // end.
    text->textStorage().beginEditing();
    text->textStorage().setAttributedString(content);
    text->textStorage().endEditing();
    return text;
}

QString reportTitle(QVTReportTitleSource *source, QVTReportAsker asker, const QString &namedFormat,
                    const QString &kindTitle)
{
    // Also reached when the template overload's cast finds no title source; the kind's title is
    // returned as it is, not used as a format.
    if (!source)
        return kindTitle;
    const QString name = source->reportTitleName(asker);
    return qvtReportFormat(namedFormat, {name.isEmpty() ? qvtLocalizedString(QStringLiteral("Untitled")) : name});
}

mirvo::Decimal roundedAmount(const mirvo::Decimal &value)
{
    // When rounding yields no value, the result is a default-constructed Decimal.
    return QVTCurrency::round(value).value_or(mirvo::Decimal());
}

} // namespace QVTReportTextFormat
