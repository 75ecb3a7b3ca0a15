/*
 * Keeps the process-wide table of named transformers: a single Registry reached through
 * registry(), whose mutex each static function holds while it touches the hash. A lookup hands out
 * a shared pointer, so a transformer in use outlives the replacement or removal of its name.
 */
#include "writers/ValueTransformer.h"

#include "writers/QVTFNegateDecimalNumberTransformer.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

namespace mirvo {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const ValueTransformer>> transformers;
};

Registry &registry()
{
    static Registry instance;
    // The foundation's transformers are there before anyone can look, the
    // way class initialisation registers them.
    static const bool seeded = [] {
        // The insert takes no lock, because a static's initialiser runs once while other threads
        // wait for it. It uses `instance` directly: calling registry() here would re-enter that
        // initialisation.
        instance.transformers.insert(QString::fromLatin1(QVTFNegateDecimalNumberTransformer::kName),
                                     std::make_shared<QVTFNegateDecimalNumberTransformer>());
        return true;
    }();
    Q_UNUSED(seeded);
    return instance;
}

} // namespace

QVariant ValueTransformer::reverseTransformedValue(const QVariant &value) const
{
    return value;
}

void ValueTransformer::setValueTransformer(std::shared_ptr<const ValueTransformer> transformer, const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (transformer)
        r.transformers.insert(name, std::move(transformer));
    else
        r.transformers.remove(name);
}

std::shared_ptr<const ValueTransformer> ValueTransformer::valueTransformerForName(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // An unknown name gives a null pointer.
    return r.transformers.value(name);
}

QStringList ValueTransformer::valueTransformerNames()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names = r.transformers.keys();
    // QHash keeps its keys in no fixed order.
    names.sort();
    return names;
}

} // namespace mirvo
