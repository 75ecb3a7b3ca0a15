#pragma once

// One line of text per import dictionary, so that tables of cases can say
// what a reader must make: keys in order, "key=value" joined by "; ",
// decimals as written exactly, dates as yyyy-MM-dd (with the time when it is
// not midnight), lists of dictionaries in brackets.

#include "decimal/Decimal.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << "\n  " << texts.join(QStringLiteral("\n  ")).toStdString();
}

inline QString legacyReaderText(const QVariant &value);

inline QString legacyReaderText(const QVariantMap &dictionary)
{
    QStringList parts;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        parts.append(it.key() + QLatin1Char('=') + legacyReaderText(it.value()));
    return parts.join(QStringLiteral("; "));
}

inline QString legacyReaderText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<mirvo::Decimal>())
        return value.value<mirvo::Decimal>().toString();
    if (value.metaType() == QMetaType::fromType<QDateTime>()) {
        const QDateTime date = value.toDateTime();
        return date.time() == QTime(0, 0) ? date.toString(QStringLiteral("yyyy-MM-dd"))
                                          : date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QStringList items;
        for (const QVariant &item : value.toList())
            items.append(QLatin1Char('{') + legacyReaderText(item.toMap()) + QLatin1Char('}'));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return QLatin1Char('{') + legacyReaderText(value.toMap()) + QLatin1Char('}');
    return value.toString();
}

inline QStringList legacyReaderTexts(const QVariantList &transactions)
{
    QStringList texts;
    for (const QVariant &transaction : transactions)
        texts.append(legacyReaderText(transaction.toMap()));
    return texts;
}
