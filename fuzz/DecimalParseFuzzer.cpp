// Decimal text arrives in files, archives and messages: reading it must
// never crash, and what reads as a number must write and read back equal.
// The exact reading is the plain one when nothing was rounded, else none.
#include "decimal/Decimal.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const mirvo::Decimal whole = mirvo::Decimal::fromString(text);
    if (!whole.isNaN() && mirvo::Decimal::fromString(whole.toString()) != whole)
        __builtin_trap();
    qsizetype consumed = 0;
    bool exact = false;
    const mirvo::Decimal leading = mirvo::Decimal::fromLeadingNumber(text, &consumed, &exact);
    if (consumed < 0 || consumed > text.size())
        __builtin_trap();
    const std::optional<mirvo::Decimal> exactly = mirvo::Decimal::fromStringExactly(text);
    if (exactly && (exactly->isNaN() || *exactly != whole))
        __builtin_trap();
    // What reads exactly as the whole text reads exactly as its beginning too.
    if (exactly && (!exact || leading != *exactly))
        __builtin_trap();
    return 0;
}
