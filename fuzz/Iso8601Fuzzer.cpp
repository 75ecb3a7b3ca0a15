// ISO 8601 stamps come from sync files and servers; any text must read as a
// date or as none.
#include "base/QVTFISO8601.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDateTime date = qvtfDateFromISO8601String(text);
    if (date.isValid())
        (void)qvtfISO8601StringFromDate(date);
    return 0;
}
