#pragma once

#include "primary/QVTModelObject.h"

#include "core/Error.h"

#include <QList>

class QVTCurrency;

namespace mirvo {
class ManagedObjectContext;
}

// A stock, fund or bond that investment accounts hold shares of.
class QVTSecurity : public QVTModelObject
{
public:
    void setName(const QString &name) { setStringValue(QStringLiteral("name"), name); }
    void setSymbol(const QString &symbol) { setStringValue(QStringLiteral("symbol"), symbol); }
    QString note() const { return stringValue(QStringLiteral("note")); }
    void setNote(const QString &note) { setStringValue(QStringLiteral("note"), note); }
    qint32 securityType() const { return qint32(integerValue(QStringLiteral("type")).value_or(0)); }
    void setSecurityType(qint32 type) { setIntegerValue(QStringLiteral("type"), type); }
    qint32 securityRiskType() const { return qint32(integerValue(QStringLiteral("riskType")).value_or(0)); }
    void setSecurityRiskType(qint32 type) { setIntegerValue(QStringLiteral("riskType"), type); }
    QVTCurrency *currency() const;
    void setCurrency(QVTCurrency *currency);

    static QList<QVTSecurity *> orderedSecuritiesForManadedObjectContext(mirvo::ManagedObjectContext *context);
    // The symbol trimmed; nil for an empty one.
    static QVTSecurity *securityWithSymbol(const QString &symbol, mirvo::ManagedObjectContext *context);
    static QVTSecurity *securityWithName(const QString &name, mirvo::ManagedObjectContext *context);
    // A symbol another security has is refused (model error code 1).
    static QVTSecurity *insertNewSecurity(const QString &name, const QString &symbol, QVTCurrency *currency,
                                          mirvo::ManagedObjectContext *context, mirvo::Error *error);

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

    // The display names are keys too, for sort descriptors and predicates.
    QVariant valueForKey(const QString &key) const override;
};
