#include "QVTBudgetAmountText.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"

using mirvo::Decimal;

bool qvtBudgetAmountFromText(const QString &text, const QVTCurrency *currency, std::optional<Decimal> *amount)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        *amount = std::nullopt;
        return true;
    }
    std::optional<Decimal> read;
    QString plain = typed;
    if (currency) {
        const QVTFNumberFormatter &formatter = currency->currencyFormatter();
        // The whole text in the currency's own style (an expression too).
        mirvo::TextRange taken;
        mirvo::Error unread;
        if (!formatter.getObjectValue(&read, typed, &taken, &unread)
            || (taken.location != mirvo::TextRange::kNotFound && taken.length < typed.size()))
            read.reset();
        // Else as a person writes it: with the symbol and grouped thousands.
        plain.remove(formatter.currencySymbol());
        plain.remove(currency->symbol());
        if (!formatter.groupingSeparator().isEmpty())
            plain.remove(formatter.groupingSeparator());
        if (formatter.decimalSeparator() != QStringLiteral(","))
            plain.remove(QLatin1Char(','));
        else
            plain.replace(QLatin1Char(','), QLatin1Char('.'));
        plain.remove(QChar(0x00A0));
        plain.remove(QLatin1Char(' '));
    }
    if (!read)
        read = Decimal::fromStringExactly(plain);
    if (!read || read->isNaN())
        return false;
    *amount = read;
    return true;
}
