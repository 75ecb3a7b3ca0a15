// OFX answers come from servers we do not control and files from anywhere:
// parsing, the key mapping and the redacted copy must take any bytes. The
// direct reading of plain SGML must give exactly what the XML path gives.
// No amount of the mapped answer is not-a-number.
#include "FuzzChecks.h"
#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"

#include <QByteArray>
#include <QDebug>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QVTOFXKeyMapping mapping = QVTOFXKeyMapping::builtIn();
    // The first byte picks whether transactions also go into accounts.
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QVTOFXParser parser(bytes);
    QVTOFXParser throughXML(bytes);
    throughXML.setDirectReadingAllowed(false);
    for (QVTOFXParser *each : {&parser, &throughXML}) {
        each->setPutTransactionsIntoAccounts(data[0] & 1);
        each->setTimeZone(QTimeZone::utc());
        each->parse();
    }
    if (parser.parsedOFXInfo() != throughXML.parsedOFXInfo()
        || parser.parseError().localizedDescription() != throughXML.parseError().localizedDescription()) {
        std::fprintf(stderr, "the direct reading (%s) differs from the XML path:\n%s\n%s\n",
                     parser.wasReadDirectly() ? "used" : "given up",
                     qPrintable(QDebug::toString(parser.parsedOFXInfo())),
                     qPrintable(QDebug::toString(throughXML.parsedOFXInfo())));
        std::abort();
    }
    (void)parser.isValidOFX();
    parser.convertParsedOFXInfoUsingKeyMappingDictionary(mapping);
    (void)parser.debugInfo();
    if (fuzzHoldsNaN(parser.finalParsedOFXInfo()) || fuzzHoldsNaN(parser.balanceInfo().value_or(QVariantMap())))
        __builtin_trap(); // a number the decimal cannot hold is missing, never not-a-number
    return 0;
}
