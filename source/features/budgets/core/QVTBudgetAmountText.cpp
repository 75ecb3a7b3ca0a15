#include "QVTBudgetAmountText.h"

#include "budgets/QVTBudgetText.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"

#include <algorithm>

using mirvo::Decimal;

namespace {

// The whole text read by `formatter` (an expression too); none when any of it is left.
std::optional<Decimal> wholeText(const QVTFNumberFormatter &formatter, const QString &text)
{
    // The expression reader fills in missing operands ("--" is 0, "1+" is
    // 1); an amount typed has a digit and no operator left dangling.
    const bool hasDigit = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    if (!hasDigit || QStringLiteral("+-*/").contains(text.back()))
        return std::nullopt;
    std::optional<Decimal> read;
    mirvo::TextRange taken{0, text.size()};
    mirvo::Error unread;
    if (!formatter.getObjectValue(&read, text, &taken, &unread) || taken.location != 0 || taken.length < text.size())
        return std::nullopt;
    return read;
}

} // namespace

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
        read = wholeText(formatter, typed);
        // Without the symbol, in the locale's number style: arithmetic too
        // where the currency's own style holds a blank ("1+2" beside "3,00 $").
        QString bare = typed;
        bare.remove(formatter.currencySymbol());
        bare.remove(currency->symbol());
        bare.remove(QChar(0x00A0));
        bare = bare.trimmed();
        if (!read && !bare.isEmpty()) {
            QVTFNumberFormatter number;
            number.setNumberStyle(mirvo::NumberFormatter::Style::Decimal);
            number.setGeneratesDecimalNumbers(true);
            read = wholeText(number, bare);
        }
        // Else as a person writes it: with the symbol and grouped thousands,
        // which never follow the decimals ("1.234,56" is no amount in English).
        const QString grouping = formatter.groupingSeparator().isEmpty() ? QStringLiteral(",") : formatter.groupingSeparator();
        const qsizetype decimals = typed.lastIndexOf(formatter.decimalSeparator());
        if (!read && decimals >= 0 && typed.indexOf(grouping, decimals + 1) >= 0)
            return false;
        plain = bare;
        if (!formatter.groupingSeparator().isEmpty())
            plain.remove(formatter.groupingSeparator());
        if (formatter.decimalSeparator() != QStringLiteral(","))
            plain.remove(QLatin1Char(','));
        else
            plain.replace(QLatin1Char(','), QLatin1Char('.'));
        plain.remove(QLatin1Char(' '));
    }
    if (!read)
        read = Decimal::fromStringExactly(plain);
    if (!read || read->isNaN())
        return false;
    *amount = read;
    return true;
}

QString qvtBudgetNotAnAmountText(const QString &text)
{
    return QVTBudgetText::format(QVTBudgetText::localized("“%@” is not an amount."), {text.trimmed()});
}
