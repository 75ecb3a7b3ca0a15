/*
 * Builds the list of currencies for a locale, sorted by name, with one to propose, and turns a
 * bare currency code into a full entry.
 */
#include "QVTNewDocumentCurrencyChoice.h"

#include <algorithm>

QVTNewDocumentCurrencyChoice QVTNewDocumentCurrencyChoice::build(const QLocale &locale,
                                                                 const std::optional<QVTCurrencyInfo> &chosen)
{
    QVTNewDocumentCurrencyChoice choice;
    choice.currencies = QVTCurrencyInfo::commonCurrencyInfosInCodeOrder(locale);
    QString localeCode = locale.language() == QLocale::C ? QString() : locale.currencySymbol(QLocale::CurrencyIsoCode);
    // A locale that names no currency (C, POSIX) proposes the one most documents are kept in.
    if (localeCode.isEmpty())
        localeCode = QStringLiteral("USD");
    for (const QVTCurrencyInfo &info : std::as_const(choice.currencies)) {
        if (info.code == localeCode || (chosen && info.code == chosen->code)) {
            // Held as a copy, so the sort below cannot disturb it. It stays empty when the list
            // has neither code, a case currencyFor() handles.
            choice.preselected = info;
            break;
        }
    }
    // Being stable, the sort leaves currencies with equal names in code order.
    std::stable_sort(choice.currencies.begin(), choice.currencies.end(),
                     [](const QVTCurrencyInfo &a, const QVTCurrencyInfo &b) { return a.nameLessThan(b); });
    return choice;
}

QVTCurrencyInfo QVTNewDocumentCurrencyChoice::offered(const QString &code)
{
    if (const QVTCurrencyInfo *info = QVTCurrencyInfo::commonCurrencyInfoForCode(code))
        return *info;
    for (const QVTCurrencyInfo &info : QVTCurrencyInfo::commonCurrencyInfosInCodeOrder(QLocale(QStringLiteral("en_US"))))
        if (info.code == code)
            return info;
    // An unknown code still gives a usable entry: "XYZ" becomes code, name and symbol alike.
    return {code, code, code};
}
