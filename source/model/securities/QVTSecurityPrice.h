#pragma once

#include "primary/QVTModelObject.h"

#include "decimal/Decimal.h"

#include <QList>

#include <optional>

class QVTSecurity;

namespace mirvo {
class ManagedObjectContext;
}

// One day's (or moment's) prices of a security, naming it by its unique id
// rather than by a relationship, as downloaded quotes and histories do.
class QVTSecurityPrice : public QVTModelObject
{
public:
    QString securityID() const { return stringValue(QStringLiteral("securityID")); }
    QDateTime date() const { return dateValue(QStringLiteral("date")); }
    void setDate(const QDateTime &date) { setDateValue(QStringLiteral("date"), date); }
    std::optional<mirvo::Decimal> openingPrice() const { return decimalValue(QStringLiteral("openingPrice")); }
    std::optional<mirvo::Decimal> closingPrice() const { return decimalValue(QStringLiteral("closingPrice")); }
    std::optional<mirvo::Decimal> highPrice() const { return decimalValue(QStringLiteral("highPrice")); }
    std::optional<mirvo::Decimal> lowPrice() const { return decimalValue(QStringLiteral("lowPrice")); }
    std::optional<mirvo::Decimal> volume() const { return decimalValue(QStringLiteral("volume")); }
    void setOpeningPrice(const std::optional<mirvo::Decimal> &price) { setDecimalValue(QStringLiteral("openingPrice"), price); }
    void setClosingPrice(const std::optional<mirvo::Decimal> &price) { setDecimalValue(QStringLiteral("closingPrice"), price); }
    void setHighPrice(const std::optional<mirvo::Decimal> &price) { setDecimalValue(QStringLiteral("highPrice"), price); }
    void setLowPrice(const std::optional<mirvo::Decimal> &price) { setDecimalValue(QStringLiteral("lowPrice"), price); }
    void setVolume(const std::optional<mirvo::Decimal> &volume) { setDecimalValue(QStringLiteral("volume"), volume); }

    // The security of the package's own lookup by id.
    QVTSecurity *security() const;
    // Null removes the price: a price belongs to a security or to nothing.
    void setSecurity(QVTSecurity *security);

    // A price with every field empty; all three arguments are required.
    static QVTSecurityPrice *insertNewSecurityPriceForSecurityWithID(const QString &securityID, const QDateTime &date,
                                                                     mirvo::ManagedObjectContext *context);
    // The security's prices, oldest first.
    static QList<QVTSecurityPrice *> pricesForSecurityWithID(const QString &securityID,
                                                            mirvo::ManagedObjectContext *context);
};
