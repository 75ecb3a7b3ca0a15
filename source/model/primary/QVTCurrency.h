#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"
#include "decimal/Decimal.h"

#include <QList>

#include <memory>
#include <optional>

class QVTFNumberFormatter;

namespace mirvo {
class ManagedObjectContext;
}

// A currency of the document: its code, name and symbol, and the rounding
// of every amount in it. All currencies round alike: 2 places, plain
// rounding, loss of precision ignored, underflow to zero; overflow and
// division by zero are errors that reach the caller as values.
class QVTCurrency : public QVTModelObject
{
public:
    QVTCurrency();
    ~QVTCurrency() override;

    QString code() const { return stringValue(QStringLiteral("code")); }
    QString name() const { return stringValue(QStringLiteral("name")); }
    QString symbol() const { return stringValue(QStringLiteral("symbol")); }
    // Each stamps the modification date.
    void setCode(const QString &code);
    void setName(const QString &name);
    void setSymbol(const QString &symbol);

    // The rate from this currency to the document's display currency (or its
    // default currency): exactly one for that currency itself, else the
    // stored rate, or none.
    std::optional<mirvo::Decimal> baseExchangeRate() const;

    // The rounding behaviour of amounts in any currency.
    static mirvo::RoundingMode roundingMode() { return mirvo::RoundingMode::Plain; }
    static int scale() { return 2; }
    static mirvo::DecimalBehavior decimalBehavior();

    // What a failed operation answers: true with the value that stands (none
    // for a loss of precision, zero for an underflow); false with the
    // "NSDecimalNumber calculation error" for overflow and division by zero.
    static bool exceptionDuringOperation(mirvo::DecimalStatus status, const mirvo::Decimal &left,
                                         const mirvo::Decimal &right, std::optional<mirvo::Decimal> *substitute,
                                         mirvo::Error *error);

    // Arithmetic in this currency's behaviour; nullopt with the calculation
    // error for overflow and division by zero. Without an error place the
    // failure is logged as a soft check.
    static std::optional<mirvo::Decimal> add(const mirvo::Decimal &a, const mirvo::Decimal &b, mirvo::Error *error = nullptr);
    static std::optional<mirvo::Decimal> subtract(const mirvo::Decimal &a, const mirvo::Decimal &b, mirvo::Error *error = nullptr);
    static std::optional<mirvo::Decimal> multiply(const mirvo::Decimal &a, const mirvo::Decimal &b, mirvo::Error *error = nullptr);
    static std::optional<mirvo::Decimal> divide(const mirvo::Decimal &a, const mirvo::Decimal &b, mirvo::Error *error = nullptr);
    static std::optional<mirvo::Decimal> round(const mirvo::Decimal &value, mirvo::Error *error = nullptr);

    // Made on first use and kept; later changes of code or symbol do not reach it.
    const QVTFNumberFormatter &currencyFormatter() const;

    // "symbol name code".
    QString displayTitle() const;
    // "code symbol", or whichever of the two is not empty.
    QString codeAndSymbolDisplayName() const;

    // Validation of the name and code keys: trimmed, not empty, not another
    // currency's (internal errors 1013 to 1016).
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override;
    bool validateName(QVariant &value, mirvo::Error *error);
    bool validateCode(QVariant &value, mirvo::Error *error);

    static QList<QVTCurrency *> orderedCurrenciesForManadedObjectContext(mirvo::ManagedObjectContext *context);
    // Never reports an error.
    static QVTCurrency *currencyForCurrencyCode(const QString &code, mirvo::ManagedObjectContext *context,
                                                mirvo::Error *error);
    // Asserts when an error came back.
    static QVTCurrency *currencyForCurrencyCode(const QString &code, mirvo::ManagedObjectContext *context);
    // The last match; internal error 1013 when several currencies share the name.
    static QVTCurrency *currencyForCurrencyName(const QString &name, mirvo::ManagedObjectContext *context,
                                                mirvo::Error *error);
    static QVTCurrency *currencyForCurrencyName(const QString &name, mirvo::ManagedObjectContext *context);
    static QVTCurrency *insertNewCurrency(const QString &code, const QString &name, const QString &symbol,
                                          mirvo::ManagedObjectContext *context, mirvo::Error *error);

private:
    static std::optional<mirvo::Decimal> checked(const mirvo::Decimal &result, mirvo::DecimalStatus status,
                                                 const mirvo::Decimal &left, const mirvo::Decimal &right,
                                                 mirvo::Error *error);
    mutable std::unique_ptr<QVTFNumberFormatter> m_currencyFormatter;
};

// A copy of the formatter showing up to 10 fraction digits, for prices per share.
QVTFNumberFormatter qvtSecurityPricePerShareFormatter(const QVTFNumberFormatter &formatter);
