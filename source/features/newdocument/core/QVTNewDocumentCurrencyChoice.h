#pragma once

#include "securities/QVTCurrencyInfo.h"

#include <QList>
#include <QLocale>

#include <optional>

// The currencies a new document may be kept in, and the one proposed: the
// common currencies the locale names (code, symbol and name all known), by
// name; proposed is the locale's own currency (US Dollar for a locale
// that names none) or the one chosen before.
struct QVTNewDocumentCurrencyChoice
{
    QList<QVTCurrencyInfo> currencies;
    std::optional<QVTCurrencyInfo> preselected;

    static QVTNewDocumentCurrencyChoice build(const QLocale &locale, const std::optional<QVTCurrencyInfo> &chosen);
    // The currency offered under `code` ("EUR") with its name and symbol,
    // as the step offers it; a code it does not know keeps the code for both.
    static QVTCurrencyInfo offered(const QString &code);
    // What the run's currency becomes: the proposed one when there is one
    // or nothing was chosen yet (so possibly none), else the earlier choice.
    std::optional<QVTCurrencyInfo> currencyFor(const std::optional<QVTCurrencyInfo> &chosen) const
    {
        return (!chosen || preselected) ? preselected : chosen;
    }
};
