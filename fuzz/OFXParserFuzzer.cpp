// OFX answers come from servers we do not control and files from anywhere:
// parsing, the key mapping and the redacted copy must take any bytes.
#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QVTOFXKeyMapping mapping = QVTOFXKeyMapping::builtIn();
    // The first byte picks whether transactions also go into accounts.
    QVTOFXParser parser(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    parser.setPutTransactionsIntoAccounts(data[0] & 1);
    parser.setTimeZone(QTimeZone::utc());
    (void)parser.isValidOFX();
    parser.parse();
    parser.convertParsedOFXInfoUsingKeyMappingDictionary(mapping);
    (void)parser.debugInfo();
    (void)parser.balanceInfo();
    return 0;
}
