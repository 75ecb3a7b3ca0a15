// settings.data, pasteboard data, sync messages and stored predicates (saved
// searches, import rules) are keyed archives read from disk and the network:
// any bytes must decode or fail cleanly, with bounded work, and only allowed
// classes may come out. A predicate that decodes must also print.
#include "archive/KeyedUnarchiver.h"
#include "predicate/Predicate.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    mirvo::Error error;
    const QVariant value = mirvo::KeyedUnarchiver::unarchive(
        bytes, {QStringLiteral("NSDictionary"), QStringLiteral("NSArray"), QStringLiteral("NSSet"),
                QStringLiteral("NSDate"), QStringLiteral("NSDecimalNumber"), QStringLiteral("NSURL"),
                QStringLiteral("NSPredicate")},
        &error);
    if (value.metaType() == QMetaType::fromType<mirvo::Predicate>())
        (void)value.value<mirvo::Predicate>().predicateFormat();
    return 0;
}
