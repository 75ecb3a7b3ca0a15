// settings.data, pasteboard data and sync messages are keyed archives read
// from disk and the network: any bytes must decode or fail cleanly, with
// bounded work, and only allowed classes may come out.
#include "archive/KeyedUnarchiver.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    mirvo::Error error;
    const QVariant value = mirvo::KeyedUnarchiver::unarchive(
        bytes, {QStringLiteral("NSDictionary"), QStringLiteral("NSArray"), QStringLiteral("NSSet"),
                QStringLiteral("NSDate"), QStringLiteral("NSDecimalNumber"), QStringLiteral("NSURL")},
        &error);
    (void)value;
    return 0;
}
