#pragma once

#include "decimal/Decimal.h"

#include <QString>

#include <cstdint>
#include <optional>

// Amounts spelled in English words with the cents as a fraction of 100, as
// a check writes them. Every word goes through the translations with the
// English word as key. The joins keep their blanks even around empty parts
// (" Twenty  and 00/100"): printed checks of earlier versions read so.
class WrittenValues
{
public:
    // The absolute amount rounded once to cents, half away from zero: what
    // both the figures and the words of a check show.
    static mirvo::Decimal checkAmount(const mirvo::Decimal &amount);

    // The amount in words: "Zero" when it rounds to zero; none for
    // not-a-number or from 10^21 up, beyond the last group word.
    static std::optional<QString> writtenStringFromValue(const mirvo::Decimal &amount);

    // Group words for index 1-6 ("Thousand" … "Quintillion"), else none.
    static std::optional<QString> stringForLargeAmount(int index);
    // Words for 0-999; empty for 0.
    static QString convertLessThanOneThousand(int value);
    // "Ten" … "Ninety" for 1-9, empty for 0, none otherwise.
    static std::optional<QString> stringForTensDigit(int digit);
    // "One" … "Nineteen" for 1-19, empty for 0, none otherwise.
    static std::optional<QString> stringForSingleDigit(int value);
};
