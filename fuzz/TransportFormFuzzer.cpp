// The transport form of transactions arrives on the pasteboard from any
// program: any bytes must decode to forms or fail cleanly, and only the
// form's own classes may be built.
#include "primary/QVTDehydratedTransaction.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    mirvo::Error error;
    const auto forms = QVTDehydratedTransaction::transactionsFromPasteboardData(bytes, &error);
    if (forms.has_value() != error.isNull())
        __builtin_trap();
    return 0;
}
