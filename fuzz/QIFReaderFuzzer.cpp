// QIF files come from other programs and banks: any text must read into
// registers, with the clean-up, without crashing or looping, with and
// without a date format. No amount is not-a-number. Today is fixed, so that
// two-digit years read the same on every day.
#include "FuzzChecks.h"
#include "base/StringUtils.h"
#include "readers/QIFUtilities.h"

#include <QString>
#include <QTimeZone>

// The clean-up gives transactions new ids: drawn from a fixed seed, without
// the clock, so that a run repeats itself.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qvtfMakeUniqueIdsRepeatable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &format : {QStringLiteral("M/d'yy"), QString()}) {
        QIFUtilities parser(text, format);
        parser.setTimeZone(QTimeZone::utc());
        parser.setToday(QDate(2026, 3, 15));
        parser.beginParsing();
        if (format.isNull())
            parser.continueParse();
        for (const QVariant &account : parser.registers()) {
            if (account.toMap().value(QStringLiteral("transactions")).typeId() != QMetaType::QVariantList)
                __builtin_trap(); // every register hands out its list
            if (fuzzHoldsNaN(account))
                __builtin_trap(); // a number the decimal cannot hold is missing, never not-a-number
        }
    }
    return 0;
}
