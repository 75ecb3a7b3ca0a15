// Bank text, older CSV and QFX statements come from banks' files: each
// reader must take any text, answer once and report what it left out.
#include "readers/LegacyCSVReader.h"
#include "readers/QFXUtilities.h"
#include "readers/TextImportUtility.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    TextImportUtility tcf(text);
    tcf.setTransactionPartsParsingMap(TextImportUtility::tcfTransactionPartsParsingMap());
    tcf.setSplitsPartsParsingMap(TextImportUtility::tcfSplitsPartsParsingMap());
    tcf.setTransactionTypeNamesMap(TextImportUtility::tcfTransactionTypeNamesMap());
    tcf.parse();
    if (tcf.registers().size() != 1)
        __builtin_trap(); // a text always gives its one register

    LegacyCSVReader csv;
    csv.setImportOrder({QStringLiteral("date"), QStringLiteral("payee"), QStringLiteral("amount"),
                        QStringLiteral("checkNumber")});
    (void)csv.items(text);

    QFXUtilities qfx;
    qfx.setQFXString(text);
    if (qfx.beginParsing() != qfx.error().isNull())
        __builtin_trap(); // false exactly when an error is reported
    return 0;
}
