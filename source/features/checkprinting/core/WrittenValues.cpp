#include "WrittenValues.h"

#include "base/XNSDecimalNumber.h"

#include <QCoreApplication>

using mirvo::Decimal;

namespace {

QString wordFor(const char *word)
{
    return QCoreApplication::translate("WrittenValues", word);
}

// 10^21: the first amount the group words cannot name.
const Decimal &firstUnnamedAmount()
{
    static const Decimal limit = Decimal::fromString(u"1000000000000000000000");
    return limit;
}

} // namespace

Decimal WrittenValues::checkAmount(const Decimal &amount)
{
    return absoluteValue(amount).rounded(2, mirvo::RoundingMode::Plain);
}

std::optional<QString> WrittenValues::writtenStringFromValue(const Decimal &amount)
{
    if (amount.isNaN())
        return std::nullopt;
    const Decimal rounded = checkAmount(amount);
    if (rounded.isZero())
        return wordFor("Zero");
    if (rounded >= firstUnnamedAmount())
        return std::nullopt;
    const QString figures = stringRepresentation(rounded);
    const QString cents = figures.right(2);
    // The whole part in integer arithmetic: below 10^21 it fits 128 bits.
    const Decimal whole = rounded.rounded(0, mirvo::RoundingMode::Down);
    unsigned __int128 d = whole.mantissa();
    for (int e = whole.exponent(); e > 0; --e)
        d *= 10;
    for (int e = whole.exponent(); e < 0; ++e)
        d /= 10;

    QString text;
    int group = 0;
    do {
        const int chunk = int(d % 1000);
        if (chunk != 0) {
            const QString words = convertLessThanOneThousand(chunk);
            if (const std::optional<QString> groupWord = stringForLargeAmount(group))
                text = words + QLatin1Char(' ') + *groupWord + QLatin1Char(' ') + text;
            else
                text = words;
        }
        d /= 1000;
        ++group;
    } while (d > 0);
    return wordFor("%1 %2 and %3/100").arg(QString(), text, cents);
}

std::optional<QString> WrittenValues::stringForLargeAmount(int index)
{
    static const char *const words[] = {"Thousand", "Million", "Billion", "Trillion", "Quadrillion", "Quintillion"};
    if (index < 1 || index > 6)
        return std::nullopt;
    return wordFor(words[index - 1]);
}

QString WrittenValues::convertLessThanOneThousand(int value)
{
    QString tail;
    if (value % 100 < 20)
        tail = stringForSingleDigit(value % 100).value_or(QString());
    else
        tail = stringForTensDigit((value / 10) % 10).value_or(QString()) + QLatin1Char(' ')
            + stringForSingleDigit(value % 10).value_or(QString());
    const int hundreds = value / 100;
    if (hundreds == 0)
        return tail;
    return stringForSingleDigit(hundreds).value_or(QString()) + QLatin1Char(' ') + wordFor("Hundred") + QLatin1Char(' ')
        + tail;
}

std::optional<QString> WrittenValues::stringForTensDigit(int digit)
{
    static const char *const words[] = {"Ten", "Twenty", "Thirty", "Forty", "Fifty",
                                        "Sixty", "Seventy", "Eighty", "Ninety"};
    if (digit == 0)
        return QString();
    if (digit < 1 || digit > 9)
        return std::nullopt;
    return wordFor(words[digit - 1]);
}

std::optional<QString> WrittenValues::stringForSingleDigit(int value)
{
    static const char *const words[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven",
                                        "Eight", "Nine", "Ten", "Eleven", "Twelve", "Thirteen",
                                        "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
    if (value == 0)
        return QString();
    if (value < 1 || value > 19)
        return std::nullopt;
    return wordFor(words[value - 1]);
}
