#pragma once

#include "primary/QVTModelObject.h"

#include "decimal/Decimal.h"

#include <optional>

namespace mirvo {
class ManagedObjectContext;
}

// A stored rate: an amount in `fromCode` times the rate is the amount in
// `toCode`. One record per ordered pair; a pair and its inverse are records
// of their own.
class QVTCurrencyExchangeRate : public QVTModelObject
{
public:
    QString fromCode() const { return stringValue(QStringLiteral("fromCode")); }
    QString toCode() const { return stringValue(QStringLiteral("toCode")); }
    std::optional<mirvo::Decimal> exchangeRate() const { return decimalValue(QStringLiteral("exchangeRate")); }
    void setExchangeRate(const std::optional<mirvo::Decimal> &rate) { setDecimalValue(QStringLiteral("exchangeRate"), rate); }

    // Inserts without looking for a record of the pair: writers update the
    // one the currency feature finds and insert only when there is none.
    static QVTCurrencyExchangeRate *insertNewCurrencyExchangeRateFrom(const QString &fromCode, const QString &toCode,
                                                                      const std::optional<mirvo::Decimal> &rate,
                                                                      mirvo::ManagedObjectContext *context);
};
