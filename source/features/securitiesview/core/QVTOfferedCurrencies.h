#pragma once

#include "securities/QVTCurrencyInfo.h"

#include "locale/Locale.h"

#include "core/Error.h"

#include <QList>

class QVTAccountsPackage;
class QVTCurrency;

// What the new-currency sheet offers a document: every common ISO currency
// the locale can name and give a symbol, that the document does not have
// yet, by name ignoring case. Built afresh for each call, so two documents
// (or one before and after an insert) each get their own answer.
class QVTOfferedCurrencies
{
public:
    static QList<QVTCurrencyInfo> offeredCurrencies(QVTAccountsPackage *package,
                                                    const mirvo::Locale &locale = mirvo::Locale::current());

    // The entry of one code as the locale names it: the locale's own currency
    // takes the symbol of a currency formatter for the locale, every other
    // code the locale's symbol name. Empty name or symbol when it has none.
    static QVTCurrencyInfo currencyInfoForCode(const QString &code, const mirvo::Locale &locale);

    // The chosen entry added to the document. A code the document holds
    // already (in another case, say, as an import wrote it) or a name it
    // uses is refused with one sentence naming the currency it holds.
    static QVTCurrency *insertOfferedCurrency(QVTAccountsPackage *package, const QVTCurrencyInfo &info,
                                              mirvo::Error *error);
};
