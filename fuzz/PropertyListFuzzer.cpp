// Property lists in all three forms come from files and peers: any bytes
// must read or fail cleanly, and what reads must write again.
#include "archive/PropertyList.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    mirvo::Error error;
    const QVariant value = mirvo::PropertyList::read(bytes, &error);
    if (error.isNull() && value.isValid()) {
        mirvo::Error writeError;
        (void)mirvo::PropertyList::write(value, mirvo::PropertyList::Format::Binary, &writeError);
    }
    return 0;
}
