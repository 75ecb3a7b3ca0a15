// QIF files come from other programs and banks: any text must read into
// registers, with the clean-up, without crashing or looping, with and
// without a date format.
#include "readers/QIFUtilities.h"

#include <QString>
#include <QTimeZone>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &format : {QStringLiteral("M/d'yy"), QString()}) {
        QIFUtilities parser(text, format);
        parser.setTimeZone(QTimeZone::utc());
        parser.beginParsing();
        if (format.isNull())
            parser.continueParse();
        for (const QVariant &account : parser.registers()) {
            if (account.toMap().value(QStringLiteral("transactions")).typeId() != QMetaType::QVariantList)
                __builtin_trap(); // every register hands out its list
        }
    }
    return 0;
}
