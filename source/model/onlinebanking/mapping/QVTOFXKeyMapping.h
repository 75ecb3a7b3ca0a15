#pragma once

// The mapping list that turns OFX items into import dictionaries: which
// element becomes which import key, how values are formed (decimals,
// integers, dates, translated texts) and which amounts are made negative.
// The application ships one as the resource "OFXKeyMappings".

#include "core/Error.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariantMap>

class QVTOFXKeyMapping
{
public:
    // Maps nothing: items keep only their raw entries.
    QVTOFXKeyMapping() = default;

    // From the list's dictionary form ("keyMappings", "valueMappings" and
    // the five sets, of which only the keys count).
    static QVTOFXKeyMapping fromDictionary(const QVariantMap &dictionary);
    // The shipped list, read afresh; an unreadable one maps nothing.
    static QVTOFXKeyMapping builtIn(mirvo::Error *error = nullptr);
    static QVariantMap builtInDictionary(mirvo::Error *error = nullptr);

    // Raw element name to import key, in a fixed order.
    const QMap<QString, QString> &keyMappings() const { return m_keyMappings; }
    const QHash<QString, QString> &keyHash() const { return m_keyHash; }
    // The application's text for a raw value, when it has one.
    std::optional<QString> mappedValue(const QString &raw) const;

    bool formsDecimal(const QString &importKey) const { return m_decimals.contains(importKey); }
    bool formsNumber(const QString &importKey) const { return m_numbers.contains(importKey); }
    bool formsDate(const QString &importKey) const { return m_dates.contains(importKey); }
    bool makesNegative(const QString &importKey) const { return m_negative.contains(importKey); }
    bool forcesNegative(const QString &transactionType) const { return m_forceNegativeTypes.contains(transactionType); }

private:
    QMap<QString, QString> m_keyMappings;
    QHash<QString, QString> m_keyHash;
    QHash<QString, QString> m_valueMappings;
    QSet<QString> m_decimals;
    QSet<QString> m_numbers;
    QSet<QString> m_dates;
    QSet<QString> m_negative;
    QSet<QString> m_forceNegativeTypes;
};
