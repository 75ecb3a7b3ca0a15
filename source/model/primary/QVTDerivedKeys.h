#pragma once

#include <QHash>
#include <QReadWriteLock>
#include <QString>
#include <QVariant>

// Keys that libraries above the model add to one of its classes (the
// register's display and search keys of a line item, say), answered by the
// class's valueForKey so that predicates, sort descriptors and key paths
// reach them like stored keys. A library adds its keys once, before it first
// evaluates anything that names them; adding a key again replaces its getter.
// Lookups may run on any thread.
template <typename Object>
class QVTDerivedKeys
{
public:
    using Getter = QVariant (*)(const Object &);

    static void add(const QString &key, Getter getter)
    {
        QWriteLocker locker(&lock());
        getters().insert(key, getter);
    }

    // Null when no library added the key.
    static Getter find(const QString &key)
    {
        QReadLocker locker(&lock());
        return getters().value(key, nullptr);
    }

private:
    static QHash<QString, Getter> &getters()
    {
        static QHash<QString, Getter> table;
        return table;
    }
    static QReadWriteLock &lock()
    {
        static QReadWriteLock guard;
        return guard;
    }
};
