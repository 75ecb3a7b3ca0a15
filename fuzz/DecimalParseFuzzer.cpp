// Decimal text arrives in files, archives and messages: reading it must
// never crash, and what reads as a number must write and read back equal.
#include "decimal/Decimal.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const mirvo::Decimal whole = mirvo::Decimal::fromString(text);
    if (!whole.isNaN() && mirvo::Decimal::fromString(whole.toString()) != whole)
        __builtin_trap();
    qsizetype consumed = 0;
    const mirvo::Decimal leading = mirvo::Decimal::fromLeadingNumber(text, &consumed);
    if (consumed < 0 || consumed > text.size())
        __builtin_trap();
    (void)leading;
    return 0;
}
