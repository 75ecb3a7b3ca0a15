// OFX answers are SGML from servers we do not control: the conversion must
// take any bytes, in any of the encodings the readers try.
#include "base/SGMLConversion.h"
#include "locale/TextEncoding.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the encoding, the rest is the document.
    static const mirvo::TextEncoding encodings[] = {
        mirvo::TextEncoding::utf8(),
        mirvo::TextEncoding::windows1252(),
        mirvo::TextEncoding::macRoman(),
    };
    const mirvo::TextEncoding &encoding = encodings[data[0] % std::size(encodings)];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    mirvo::Error error;
    (void)qvtfXMLDataConvertedFromSGMLEncoding(bytes, encoding, &error);
    if (!error.isNull())
        __builtin_trap(); // the conversion never reports an error
    return 0;
}
