#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"

#include <QList>

class QVTCurrency;
class QVTSecurityPrice;

namespace mirvo {
class ManagedObjectContext;
}

// A stock, fund or bond that investment accounts hold shares of.
class QVTSecurity : public QVTModelObject
{
public:
    // Each setter stamps the modification date.
    void setName(const QString &name);
    void setSymbol(const QString &symbol);
    QString note() const { return stringValue(QStringLiteral("note")); }
    void setNote(const QString &note);
    qint32 securityType() const { return qint32(integerValue(QStringLiteral("type")).value_or(0)); }
    void setSecurityType(qint32 type);
    qint32 securityRiskType() const { return qint32(integerValue(QStringLiteral("riskType")).value_or(0)); }
    void setSecurityRiskType(qint32 type);
    QVTCurrency *currency() const;
    void setCurrency(QVTCurrency *currency);

    static QList<QVTSecurity *> orderedSecuritiesForManadedObjectContext(mirvo::ManagedObjectContext *context);
    // The symbol trimmed; nil for an empty one.
    static QVTSecurity *securityWithSymbol(const QString &symbol, mirvo::ManagedObjectContext *context);
    static QVTSecurity *securityWithName(const QString &name, mirvo::ManagedObjectContext *context);
    // A symbol another security has is refused (model error code 1); the
    // symbol is stored trimmed, the security a growth stock.
    static QVTSecurity *insertNewSecurity(const QString &name, const QString &symbol, QVTCurrency *currency,
                                          mirvo::ManagedObjectContext *context, mirvo::Error *error);
    // Symbols are unique ignoring case and surrounding blanks; a null symbol
    // never conflicts. On success *symbol is trimmed; `security` is the one
    // being edited, null for a new one.
    static bool validateSymbol(QString *symbol, const QVTSecurity *security, mirvo::ManagedObjectContext *context,
                               mirvo::Error *error);
    // Refused while any line item uses the security.
    static bool validateSecurityForDelete(const QVTSecurity *security, mirvo::ManagedObjectContext *context,
                                          mirvo::Error *error);
    bool canDeleteSecurity(mirvo::Error *error) const;

    // Saves and bindings refuse a symbol another security has.
    bool validateValue(const QString &key, QVariant &value, mirvo::Error *error) override;
    bool validatesValue(const mirvo::PropertyDescription *attribute) const override;

public:
    QString name() const { return stringValue(QStringLiteral("name")); }
    QString symbol() const { return stringValue(QStringLiteral("symbol")); }

    // The symbol, or the name when the symbol is empty.
    QString displayNameShort() const;
    // The name, or the symbol when the name is empty.
    QString displayNameLong() const;
    // "Short - Long", or the one name when both are the same.
    QString displaySymbolAndName() const;
    QString securityTypeName() const { return displayNameForSecurityType(securityType(), false); }
    QString riskTypeName() const { return displayNameForSecurityRiskType(securityRiskType()); }

    // Types 1 to 11; any other number is named like a stock.
    static QString displayNameForSecurityType(qint32 type, bool plural);
    // Risks 1 to 4; any other number is named like income.
    static QString displayNameForSecurityRiskType(qint32 riskType);

    // Where the security trades, by rule: "No Exchange" without quotes,
    // "Mutual Fund", "NYSE" up to three letters, "NASDAQ" four without a
    // point, else "Other".
    QString exchange() const;
    // Quotes can be asked for a symbol without blanks, unless the security
    // is a CD, a bond, a money market fund, a precious metal or a commodity.
    bool canDownloadStockQuote() const;
    // Its price history, oldest first.
    QList<QVTSecurityPrice *> orderedSecurityPrices() const;

    // The display names are keys too, for sort descriptors and predicates.
    QVariant valueForKey(const QString &key) const override;
};
