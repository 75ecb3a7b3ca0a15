// Receipt keywords come from any PDF: any text must cut into trimmed,
// non-empty keywords and read into a dictionary of the five receipt keys
// at most, without crashing or looping.
#include "receipts/QVTNeatReceipts.h"

#include <QString>
#include <QTimeZone>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList keywords = QVTNeatReceipts::keywordsFromKeywordsText(text);
    for (const QString &keyword : keywords)
        if (keyword.isEmpty() || keyword != keyword.trimmed())
            __builtin_trap();
    const QVariantMap info = QVTNeatReceipts::transactionInfoFromNeatReceiptsKeywords(keywords, QTimeZone::utc());
    if (info.size() > 5)
        __builtin_trap();
    return 0;
}
