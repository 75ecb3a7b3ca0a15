// Bank and CSV exports arrive from anywhere: any text must split into rows
// without crashing or looping.
#include "base/CSVScanner.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QStringList> rows = csvRows(text);
    for (const QStringList &row : rows) {
        if (row.isEmpty())
            __builtin_trap(); // rows without fields are dropped, never answered
    }
    return 0;
}
