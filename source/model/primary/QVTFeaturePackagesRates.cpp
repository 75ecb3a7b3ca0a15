// The price history and exchange rates that the accounts model reads
// through the securities and currencies features.
#include "primary/QVTFeaturePackages.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTMissingExchangeRates.h"

#include "base/QVTFLogging.h"
#include "calendar/Calendar.h"
#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

ManagedObject *rateRecord(ManagedObjectContext *context, const QString &fromCode, const QString &toCode)
{
    FetchRequest request(QStringLiteral("CurrencyExchangeRate"),
                         Predicate::parse(QStringLiteral("fromCode == %@ AND toCode == %@"), {fromCode, toCode}));
    request.fetchLimit = 1;
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "exchange rate fetch error" << error.localizedDescription();
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

std::optional<Decimal> QVTCurrencyFeaturePackage::exchangeRateFrom(const QString &fromCode, const QString &toCode,
                                                                   QVTMissingExchangeRates *missing) const
{
    const auto none = [&]() -> std::optional<Decimal> {
        if (missing)
            missing->add(fromCode, toCode);
        return std::nullopt;
    };
    if (fromCode.isEmpty() || toCode.isEmpty()) {
        qCWarning(qvtfLogCategory) << "exchange rate asked without a currency code:" << fromCode << toCode;
        return none();
    }
    ManagedObjectContext *context = accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
    if (!context)
        return none();

    if (ManagedObject *forward = rateRecord(context, fromCode, toCode)) {
        const std::optional<Decimal> rate = forward->decimalValue(QStringLiteral("exchangeRate"));
        return rate ? rate : none();
    }
    ManagedObject *reverse = rateRecord(context, toCode, fromCode);
    if (!reverse)
        return none();
    const std::optional<Decimal> reverseRate = reverse->decimalValue(QStringLiteral("exchangeRate"));
    if (!reverseRate || reverseRate->isNaN()) {
        qCWarning(qvtfLogCategory) << "the exchange rate from" << toCode << "to" << fromCode << "holds no rate";
        return none();
    }
    if (reverseRate->isZero()) {
        qCWarning(qvtfLogCategory) << "the exchange rate from" << toCode << "to" << fromCode
                                   << "is zero; its reverse is taken as zero";
        if (missing)
            missing->add(fromCode, toCode);
        return Decimal(0);
    }
    return Decimal(1).divide(*reverseRate);
}

std::optional<Decimal> QVTSecurityFeaturePackage::priceForSecurityWithId(const QString &securityID,
                                                                         const QDateTime &date,
                                                                         const Calendar &calendar) const
{
    ManagedObjectContext *context = accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
    if (!context || securityID.isEmpty() || !date.isValid())
        return std::nullopt;
    // Every record of the day counts, whatever its time: the bound is the
    // start of the next day in the package's calendar.
    QDateTime dayStart;
    qint64 dayLength = 0;
    if (!calendar.rangeOfUnit(CalendarUnit::Day, date, &dayStart, &dayLength))
        return std::nullopt;
    const QDateTime nextDay = dayStart.addMSecs(dayLength);

    FetchRequest request(QStringLiteral("Price"),
                         Predicate::parse(QStringLiteral("securityID == %@ AND date < %@"), {securityID, nextDay}),
                         {{QStringLiteral("date"), false}});
    request.fetchLimit = 1;
    Error error;
    const QList<ManagedObject *> found = context->executeFetchRequest(request, &error);
    if (error)
        qCWarning(qvtfLogCategory) << "price fetch error" << error.localizedDescription();
    if (found.isEmpty())
        return std::nullopt;
    return found.first()->decimalValue(QStringLiteral("closingPrice"));
}
