// Every amount, price and share count of an import passes through the
// lenient amount reader: it never fails, so any text must give a number.
// The exact reading gives the same number, or none when the text's number
// is one the decimal cannot hold.
#include "base/XNSDecimalNumber.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const mirvo::Decimal amount = decimalNumberFromCurrencyString(text);
    if (amount.isNaN())
        __builtin_trap();
    (void)amount.toString();
    const std::optional<mirvo::Decimal> exact = exactDecimalFromCurrencyString(text);
    if (exact && *exact != amount)
        __builtin_trap();
    return 0;
}
