// Bank text, older CSV and QFX statements come from banks' files: each
// reader must take any text, answer once and report what it left out. No
// amount is not-a-number. Today and the time zone are fixed, so that dates
// read the same on every day and machine.
#include "FuzzChecks.h"
#include "readers/LegacyCSVReader.h"
#include "readers/QFXUtilities.h"
#include "readers/TextImportUtility.h"

#include <QString>
#include <QTimeZone>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDate today(2026, 3, 15);

    TextImportUtility tcf(text);
    tcf.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
    tcf.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
    tcf.setTransactionTypeNamesMap(TextImportUtility::tcfTransactionTypeNamesMap());
    tcf.setTimeZone(QTimeZone::utc());
    tcf.setToday(today);
    tcf.parse();
    if (tcf.registers().size() != 1)
        __builtin_trap(); // a text always gives its one register
    if (fuzzHoldsNaN(tcf.registers()))
        __builtin_trap(); // a number the decimal cannot hold is missing, never not-a-number

    LegacyCSVReader csv;
    csv.setImportOrder({QStringLiteral("date"), QStringLiteral("payee"), QStringLiteral("amount"),
                        QStringLiteral("checkNumber")});
    csv.setTimeZone(QTimeZone::utc());
    csv.setToday(today);
    for (const QVariantMap &item : csv.items(text)) {
        if (fuzzHoldsNaN(item))
            __builtin_trap();
    }

    QFXUtilities qfx;
    qfx.setQFXString(text);
    qfx.setTimeZone(QTimeZone::utc());
    qfx.setToday(today);
    if (qfx.beginParsing() != qfx.error().isNull())
        __builtin_trap(); // false exactly when an error is reported
    if (fuzzHoldsNaN(qfx.registers()))
        __builtin_trap();
    return 0;
}
