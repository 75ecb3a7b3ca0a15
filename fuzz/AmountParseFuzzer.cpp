// Every amount, price and share count of an import passes through the
// lenient amount reader: it never fails, so any text must give a number.
#include "base/XNSDecimalNumber.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const mirvo::Decimal amount = decimalNumberFromCurrencyString(text);
    (void)amount.toString();
    return 0;
}
