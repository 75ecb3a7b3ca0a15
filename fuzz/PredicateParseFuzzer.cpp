// Stored import rules and smart-account searches are predicate text read back
// from documents: any text must parse or fail cleanly, and whatever parses
// must print and parse again.
#include "predicate/Predicate.h"

#include <QString>
#include <QVariantMap>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString format = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    mirvo::Error error;
    const auto predicate = mirvo::Predicate::parse(format, {QStringLiteral("x"), 42}, &error);
    if (predicate.isNull())
        return 0;
    // The canonical text is what stored rules are compared by: it must read
    // back as the same tree.
    const mirvo::Predicate again = mirvo::Predicate::parse(predicate.predicateFormat());
    if (!(again == predicate.normalized()))
        __builtin_trap();
    QVariantMap object{{QStringLiteral("name"), QStringLiteral("Cash")}, {QStringLiteral("hidden"), false}};
    mirvo::Error evaluationError;
    (void)predicate.evaluate(QVariant(object), &evaluationError);
    return 0;
}
