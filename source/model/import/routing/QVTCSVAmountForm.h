#pragma once

#include "decimal/Decimal.h"

#include <QString>
#include <QStringList>

#include <optional>

// How a bank file writes its amounts, told from the amounts themselves and
// not from the language of the interface: "-1.234,56" and "12,5" have a
// decimal comma, "-1,234.56" and "12.5" a decimal point. "1.234" alone can be
// either; the file's other amounts decide it.
namespace QVTCSVAmountForm {

enum class DecimalMark {
    Undecided, // no amount tells (only whole numbers, or "1.234" alike)
    Point,
    Comma,
};

// The mark most of the texts that tell one are written with; Undecided when
// none tells, or as many tell one as the other.
DecimalMark decimalMarkOf(const QStringList &amounts);

// The exact amount of a text written with `mark`: an optional sign ("-",
// "−", "+", a trailing "-" or parentheses), digits grouped by threes with
// the other mark or not grouped, and decimals after `mark`. Spaces,
// currency signs and `currencySymbols` around it are left out. nullopt when
// the text is not written so, or for Undecided.
std::optional<mirvo::Decimal> amountOf(const QString &text, DecimalMark mark, const QStringList &currencySymbols = {});

} // namespace QVTCSVAmountForm
