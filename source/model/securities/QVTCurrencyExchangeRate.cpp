/*
 * Puts a new exchange rate record into a context and fills in its pair and rate, giving null when
 * there is no context or no object comes back.
 */
#include "securities/QVTCurrencyExchangeRate.h"

#include "store/ManagedObjectContext.h"

QVTCurrencyExchangeRate *QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(
    const QString &fromCode, const QString &toCode, const std::optional<mirvo::Decimal> &rate,
    mirvo::ManagedObjectContext *context)
{
    if (!context)
        return nullptr;
    auto *record = context->insertNewObject<QVTCurrencyExchangeRate>(QStringLiteral("CurrencyExchangeRate"));
    if (!record)
        return nullptr;
    record->setStringValue(QStringLiteral("fromCode"), fromCode);
    record->setStringValue(QStringLiteral("toCode"), toCode);
    // An empty rate is passed on too and does not stop the insertion.
    record->setExchangeRate(rate);
    return record;
}
