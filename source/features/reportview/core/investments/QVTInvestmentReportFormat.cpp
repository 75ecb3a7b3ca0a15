/*
 * Gives the investment reports one way to look up rates and prices, round amounts and turn values
 * into text, so that their tables agree. Rates and prices come from the feature packages of the
 * accounts package, and each lookup copes with a package that is absent or of another type.
 * Amounts go through converted and rounded before money formats them, and pairs without a rate are
 * gathered by the caller for the note in a title. The last functions supply a report object's
 * style and open a further layout on its coordinator.
 */
#include "QVTInvestmentReportFormat.h"

#include "QVTReportFormat.h"
#include "QVTReportTextFormat.h"

#include "primary/QVTAccountModelErrors.h"
#include "locale/NumberFormatter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"

#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObject.h"
#include "QVTReportStyle.h"

#include <QDebug>
#include <QStringList>

using mirvo::Decimal;

namespace QVTInvestmentReportFormat {

Decimal rate(QVTAccountsPackage *package, const QVTCurrency *from, const QVTCurrency *to,
             QVTMissingExchangeRates *missing, bool *found)
{
    // Set before the early return, so identical or null currencies count as found: they give 1 and
    // leave no entry in `missing`.
    if (found)
        *found = true;
    if (!from || !to || from == to || from->code() == to->code())
        return Decimal(1);
    auto *rates = package ? dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage()) : nullptr;
    // Takes the lookup's own record, which is then dropped; the pair reaches the caller's
    // `missing` only through the add below, which covers zero and NaN rates as well.
    QVTMissingExchangeRates seen;
    const auto rate = rates ? rates->exchangeRateFrom(from->code(), to->code(), &seen) : std::nullopt;
    // A zero rate converts nothing either: it counts as missing.
    if (!rate || rate->isZero() || rate->isNaN()) {
        if (found)
            *found = false;
        if (missing)
            missing->add(from->code(), to->code());
        return Decimal(1);
    }
    return *rate;
}

static QVTSecurityFeaturePackage *securities(QVTAccountsPackage *package)
{
    // The cast gives null both for an absent package and for one of another type, so callers need
    // a single null check.
    return package ? dynamic_cast<QVTSecurityFeaturePackage *>(package->securityFeaturePackage()) : nullptr;
}

std::optional<Decimal> price(QVTAccountsPackage *package, const QVTSecurity *security, const QDateTime &date,
                             const mirvo::Calendar &calendar)
{
    const QVTSecurityFeaturePackage *prices = securities(package);
    if (!prices || !security)
        return std::nullopt;
    return prices->priceForSecurityWithId(security->uniqueID(), date, calendar);
}

std::optional<QDateTime> latestPriceDate(QVTAccountsPackage *package, const QVTSecurity *security,
                                         const QDateTime &date, const mirvo::Calendar &calendar)
{
    const QVTSecurityFeaturePackage *prices = securities(package);
    if (!prices || !security)
        return std::nullopt;
    const QVTSecurityPrice *found = prices->securityPriceForSecurityWithId(security->uniqueID(), date, false, calendar);
    if (!found)
        return std::nullopt;
    // The date is copied out of the price entry, so the caller holds no pointer into the package;
    // an invalid date is reported as none.
    const QDateTime when = found->date();
    return when.isValid() ? std::optional<QDateTime>(when) : std::nullopt;
}

mirvo::DateComponents minusOneYear()
{
    mirvo::DateComponents components;
    components.year = -1;
    return components;
}

Decimal rounded(const Decimal &amount)
{
    return QVTReportTextFormat::roundedAmount(amount);
}

Decimal converted(const Decimal &amount, const Decimal &rate)
{
    // Rounds the product and not the rate, so the rate keeps its full precision; totals built from
    // converted amounts are sums of rounded figures.
    return rounded(amount * rate);
}

QString money(const Decimal &amount, const QVTCurrency *currency)
{
    return QVTReportTextFormat::amount(amount, currency);
}

QString money(const std::optional<Decimal> &amount, const QVTCurrency *currency)
{
    // An absent amount gives an empty text, while a zero is still formatted as an amount.
    return amount ? money(*amount, currency) : QString();
}

QString shortDate(const QDateTime &date)
{
    return date.isValid() ? QVTReportTextFormat::shortDate(date) : QString();
}

QString shares(const std::optional<Decimal> &shares)
{
    if (!shares)
        return QString();
    // Built once per thread and reused for each cell, so the settings it picked up at first use
    // stay for the life of that thread.
    thread_local const mirvo::NumberFormatter formatter = [] {
        mirvo::NumberFormatter made(mirvo::NumberFormatter::Style::Decimal);
        made.setMinimumFractionDigits(4);
        // Keeps the maximum from falling below the minimum of 4: a default of 3 becomes 4, a
        // default of 6 stays.
        made.setMaximumFractionDigits(qMax(4, made.maximumFractionDigits()));
        return made;
    }();
    return formatter.stringFromNumber(*shares);
}

// With only a minimum given, the maximum is raised to it when needed: minDigits 2 over a default
// maximum of 0 gives exactly two digits. The value is cut to seven significant digits first, so
// 0.123456789 is formatted as 0.1234568.
QString percent(double fraction, int minDigits, int maxDigits)
{
    mirvo::NumberFormatter formatter(mirvo::NumberFormatter::Style::Percent);
    if (minDigits >= 0)
        formatter.setMinimumFractionDigits(minDigits);
    if (maxDigits >= 0)
        formatter.setMaximumFractionDigits(maxDigits);
    else if (minDigits >= 0)
        formatter.setMaximumFractionDigits(qMax(minDigits, formatter.maximumFractionDigits()));
    // Single precision, as the figure is kept.
    return formatter.stringFromNumber(Decimal::fromString(QString::number(double(float(fraction)), 'g', 7)));
}

QString missingRatesNote(const QVTMissingExchangeRates &missing)
{
    return QVTReportTextFormat::missingRatesNote(missing);
}

QString withMissingRatesNote(const QString &title, const QVTMissingExchangeRates &missing)
{
    const QString note = missingRatesNote(missing);
    if (note.isEmpty())
        return title;
    return title.isEmpty() ? note : title + QStringLiteral("  ") + note;
}

QColor stripeColor()
{
    // The alpha of 0.55 lets the background below show through the stripe.
    return QColor::fromRgbF(248.0f / 255, 245.0f / 255, 228.0f / 255, 0.55f);
}

const QVTReportStyle &style(const QVTReportObject &object)
{
    // One shared default that lives until the program ends, so the returned reference stays valid
    // even for an object without a style.
    static const QVTReportStyle fallback;
    return object.reportStyle() ? *object.reportStyle() : fallback;
}

bool pushLayout(const QVTReportObject &object, const QString &layoutName,
                std::shared_ptr<QVTReportCoordinatorDataSource> data)
{
    QVTReportCoordinator *coordinator = object.reportCoordinator();
    // Returns false without a log line; only a layout that cannot be read is logged. The layout is
    // read before the push, so a failure leaves the coordinator as it was.
    if (!coordinator || !data)
        return false;
    mirvo::Error error;
    auto layout = qvtShippedReportLayout(layoutName, &error);
    if (!layout) {
        qWarning() << "The layout" << layoutName << "could not be read:" << error.localizedDescription();
        return false;
    }
    coordinator->pushReportLayout(std::move(layout), std::move(data));
    return true;
}

} // namespace QVTInvestmentReportFormat
