#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// A common world currency as the assistants offer it: its ISO code, its name
// and symbol in the user's language.
struct QVTCurrencyInfo
{
    QString code;
    QString name;
    QString symbol;

    // "Name Symbol".
    QString displayName() const { return QStringLiteral("%1 %2").arg(name, symbol); }
    // By name, ignoring case.
    bool nameLessThan(const QVTCurrencyInfo &other) const
    {
        return name.compare(other.name, Qt::CaseInsensitive) < 0;
    }

    // Every common, current ISO currency the locale of the first call can
    // name, by name; built once per process and shared (safe from any thread).
    static const QList<QVTCurrencyInfo> &commonCurrencyInfos();
    // The same for a locale, in the order of ICU's list of codes (not by name).
    static QList<QVTCurrencyInfo> commonCurrencyInfosInCodeOrder(const QLocale &locale);
    // The entry of exactly that code, or null.
    static const QVTCurrencyInfo *commonCurrencyInfoForCode(const QString &code);
};
