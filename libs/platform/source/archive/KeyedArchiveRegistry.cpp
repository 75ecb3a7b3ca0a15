/*
 * Keeps two tables under one read-write lock: archive classes by name and encode functions by
 * QMetaType id. The instance fills itself on the first call of shared(), and a later registration
 * replaces the entry with the same key. Lookups hand out copies, so callers run decoders and
 * encoders after the lock is released.
 */
#include "archive/KeyedArchiveRegistry.h"

#include "archive/KeyedArchiveBuiltins.h"
#include "predicate/PredicateArchiving.h"

#include <QReadLocker>
#include <QWriteLocker>

namespace mirvo {

QStringList KeyedArchiveClass::classChain() const
{
    QStringList chain{className};
    chain.append(superclasses);
    return chain;
}

bool KeyedArchiveClass::isKindOf(const QString &name) const
{
    return className == name || superclasses.contains(name);
}

KeyedArchiveRegistry::KeyedArchiveRegistry()
{
    // Both functions have to register through the reference they are given: a call to shared()
    // from here would re-enter the initialization of its static.
    registerBuiltinArchiveClasses(*this);
    registerPredicateArchiveClasses(*this);
}

KeyedArchiveRegistry &KeyedArchiveRegistry::shared()
{
    static KeyedArchiveRegistry registry;
    return registry;
}

void KeyedArchiveRegistry::registerClass(KeyedArchiveClass archiveClass)
{
    const QString name = archiveClass.className;
    auto shared = std::make_shared<const KeyedArchiveClass>(std::move(archiveClass));
    QWriteLocker locker(&m_lock);
    m_classes.insert(name, std::move(shared));
}

void KeyedArchiveRegistry::registerEncoder(QMetaType type, KeyedArchiveEncodeFunction encode)
{
    QWriteLocker locker(&m_lock);
    m_encoders.insert(type.id(), std::move(encode));
}

std::shared_ptr<const KeyedArchiveClass> KeyedArchiveRegistry::archiveClass(const QString &className) const
{
    QReadLocker locker(&m_lock);
    // An unknown name gives a null pointer. A class that is replaced later stays alive for those
    // who still hold it.
    return m_classes.value(className);
}

KeyedArchiveEncodeFunction KeyedArchiveRegistry::encoder(QMetaType type) const
{
    QReadLocker locker(&m_lock);
    return m_encoders.value(type.id());
}

QStringList KeyedArchiveRegistry::registeredClassNames() const
{
    QReadLocker locker(&m_lock);
    QStringList names = m_classes.keys();
    names.sort();
    return names;
}

} // namespace mirvo
