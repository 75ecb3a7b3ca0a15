/*
 * Turns line items and lot sales into line-based records collected in one growing string. Both
 * write methods first make sure of the header, then convert amounts into the given currency
 * through rateFrom and send their lines through appendLine. A rate that can't be found doesn't
 * stop the export: the amount goes out at 1 and the pair stays in m_missingRates for the caller to
 * read afterwards. Text, missing pairs and cached dates build up over the writer's life, so
 * records stand in the order of the calls.
 */
#include "QVTTXFWriter.h"

#include "QVTExportText.h"

#include "portfolio/QVTPortfolioSecurityItem.h"
#include "portfolio/QVTSecurityLot.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include "decimal/Decimal.h"

#include <QLoggingCategory>

using mirvo::Decimal;

Q_LOGGING_CATEGORY(qvtExportLog, "mirvo.export")

QVTTXFWriter::QVTTXFWriter(QVTAccountsPackage *package, const mirvo::Calendar &calendar, const QDateTime &today,
                           const mirvo::Locale &locale)
    : m_package(package)
    , m_calendar(calendar)
    , m_today(today)
    , m_dates(locale)
{
    // The zone is the calendar's, so a date stored as midnight there prints as its own day.
    // dateText caches by instant alone, so these settings must not change once a date has been
    // formatted.
    m_dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    m_dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    m_dates.setTimeZone(calendar.timeZone());
}

QString QVTTXFWriter::dateText(const QDateTime &date) const
{
    if (!date.isValid())
        return QString();
    // Many records share a day: each instant is formatted once.
    const qint64 key = date.toMSecsSinceEpoch();
    auto known = m_dateTexts.constFind(key);
    if (known == m_dateTexts.constEnd())
        known = m_dateTexts.insert(key, m_dates.format(date));
    return *known;
}

// For example 2.5 gives 2 and 3.5 gives 4. Only cost and proceeds of lot sales are rounded this
// way; line item amounts are not.
QString QVTTXFWriter::wholeNumberText(const Decimal &amount)
{
    // As a formatter without style writes it: rounded half to even, no
    // grouping, no fraction.
    return amount.rounded(0, mirvo::RoundingMode::Bankers).toString();
}

void QVTTXFWriter::appendLine(const QString &line)
{
    // A record is a run of lines, so a line break inside a title or security name would otherwise
    // start a field of its own.
    m_txfString += QVTExportText::singleLine(line);
    m_txfString += QLatin1Char('\n');
}

void QVTTXFWriter::writeHeaderIfNeeded()
{
    // Null, not empty, marks an unused writer; the assignment below ends that state, so later
    // calls return here. It replaces the whole text, so it has to come before any appendLine.
    if (!m_txfString.isNull())
        return;
    m_txfString = QStringLiteral("V041\nAMirvo\n");
    appendLine(QLatin1Char('D') + dateText(m_today));
    appendLine(QStringLiteral("^"));
}

Decimal QVTTXFWriter::rateFrom(const QVTCurrency *from, const QVTCurrency *to)
{
    // Codes are compared as well as pointers, so two objects for the same currency need no stored
    // rate. A missing currency also counts as 1 and is not noted as a missing pair.
    if (!from || !to || from == to || from->code() == to->code())
        return Decimal(1);
    const auto *currencies = m_package ? dynamic_cast<const QVTCurrencyFeaturePackage *>(m_package->currencyFeaturePackage())
                                       : nullptr;
    const std::optional<Decimal> rate = currencies ? currencies->exchangeRateFrom(from->code(), to->code()) : std::nullopt;
    // A zero rate would wipe out the amount and NaN would spoil the total, so both are treated
    // like no rate at all.
    if (rate && !rate->isNaN() && !rate->isZero())
        return *rate;
    m_missingRates.add(from->code(), to->code());
    return Decimal(1);
}

void QVTTXFWriter::writeTXFDataForLineItems(const QList<QVTLineItem *> &lineItems, QVTCurrency *currency, int copyNumber)
{
    writeHeaderIfNeeded();
    const QString copy = QStringLiteral("C%1").arg(copyNumber);
    Decimal total(0);
    QString taxCode;
    bool taxCodeKnown = false;
    for (const QVTLineItem *lineItem : lineItems) {
        // The summary needs one code for the whole list: that of the first item booked to a
        // category. Items whose account is no category borrow the code found so far.
        if (!taxCodeKnown) {
            if (const auto *category = dynamic_cast<const QVTCategory *>(lineItem->account())) {
                taxCode = category->taxCode();
                taxCodeKnown = true;
            }
        }
        const QVTTransaction *transaction = lineItem->transaction();
        const Decimal rate = rateFrom(transaction ? transaction->currency() : nullptr, currency);
        const Decimal amount = lineItem->accountAmount();
        // If the product can't be formed the amount goes out unconverted; if the sum can't, the
        // total keeps its previous value.
        const Decimal converted = QVTCurrency::multiply(amount, rate).value_or(amount);
        total = QVTCurrency::add(total, converted).value_or(total);
        const auto *category = dynamic_cast<const QVTCategory *>(lineItem->account());
        appendLine(QStringLiteral("TD"));
        appendLine(QLatin1Char('N') + (category ? category->taxCode() : taxCode));
        appendLine(copy);
        appendLine(QStringLiteral("L1"));
        // Signs are flipped in details and summary alike: -100 at a rate of 1.1 becomes -110 and
        // is written as $110.
        appendLine(QLatin1Char('$') + converted.negated().toString());
        appendLine(QLatin1Char('X') + (transaction ? dateText(transaction->date()) : QString()) + QLatin1Char(' ')
                   + (transaction ? transaction->title() : QString()));
        appendLine(QStringLiteral("^"));
    }
    appendLine(QStringLiteral("TS"));
    appendLine(QLatin1Char('N') + taxCode);
    appendLine(copy);
    appendLine(QStringLiteral("L1"));
    appendLine(QLatin1Char('$') + total.negated().toString());
    appendLine(QStringLiteral("^"));
}

void QVTTXFWriter::writeTXFDataForPortfolioSecurityItems(const QList<QVTPortfolioSecurityItem *> &items,
                                                         QVTCurrency *currency, const QDateTime &start,
                                                         const QDateTime &end)
{
    writeHeaderIfNeeded();
    mirvo::DateComponents oneYearBefore;
    oneYearBefore.year = -1;
    for (const QVTPortfolioSecurityItem *item : items) {
        const QVTSecurity *security = item->security();
        const QVTCurrency *securityCurrency = security ? security->currency() : nullptr;
        const qsizetype missingBefore = m_missingRates.size();
        const Decimal rate = rateFrom(securityCurrency, currency);
        // The list grows only on rateFrom's fallback path, which a null currency never reaches, so
        // both pointers can be dereferenced here.
        if (m_missingRates.size() > missingBefore)
            qCWarning(qvtExportLog, "didn't get ex. rate from %s to %s for txf export",
                      qUtf8Printable(securityCurrency->code()), qUtf8Printable(currency->code()));
        for (const QVTSecurityLot *lot : item->lots()) {
            for (const QVTSecurityLotSale *sale : lot->sales()) {
                const QDateTime &sold = sale->saleDate();
                // An invalid start or end leaves that side of the period open.
                if (!sold.isValid() || (start.isValid() && sold < start) || (end.isValid() && sold >= end))
                    continue;
                const Decimal longTerm =
                    lot->realizedCapitalGainForSale(sale, start, end, oneYearBefore, std::nullopt, m_calendar);
                const Decimal shares = sale->numberOfSoldShares().value_or(Decimal(0)).abs();
                const Decimal cost = QVTCurrency::multiply(sale->costBasis(), rate).value_or(sale->costBasis());
                const Decimal gross = sale->grossProceeds().value_or(Decimal(0));
                const Decimal proceeds = QVTCurrency::multiply(gross, rate).value_or(gross);
                appendLine(QStringLiteral("TD"));
                // Any result other than zero, a loss included, selects N323.
                appendLine(longTerm.isZero() ? QStringLiteral("N321") : QStringLiteral("N323"));
                appendLine(QStringLiteral("C1"));
                appendLine(QStringLiteral("L1"));
                appendLine(QLatin1Char('P') + QString::number(shares.toInt64().value_or(0)) + QLatin1Char(' ')
                           + (security ? security->name() : QString()));
                // The two D lines and the two $ lines share their letters, so only their order
                // tells them apart: purchase before sale, cost before proceeds.
                appendLine(QLatin1Char('D') + dateText(lot->purchaseDate()));
                appendLine(QLatin1Char('D') + dateText(sold));
                appendLine(QLatin1Char('$') + wholeNumberText(cost));
                appendLine(QLatin1Char('$') + wholeNumberText(proceeds));
                appendLine(QStringLiteral("^"));
            }
        }
    }
}
