#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace mirvo {

// What predicates need of an object: the value of one key. Managed objects
// of the object store implement it; dictionaries (QVariantMap, QVariantHash)
// need no wrapper, key paths read them directly.
//
// valueForKey answers:
//  - a null QVariant when the key has no value (or is unknown);
//  - plain values (QString, bool, qint64, double, Decimal, QDateTime,
//    QByteArray, QUrl, VariantSet, QVariantList, QVariantMap);
//  - ObjectReference for a to-one relationship;
//  - a VariantSet (or, for an ordered relationship, a QVariantList) of
//    ObjectReference values for a to-many relationship.
class KeyValueCoding
{
public:
    virtual ~KeyValueCoding() = default;

    virtual QVariant valueForKey(const QString &key) const = 0;

    // Two references are the same object when this says so; the default is
    // identity. A store whose objects may have several C++ instances for one
    // row overrides it.
    virtual bool isSameObject(const KeyValueCoding &other) const { return this == &other; }
    // What stands for the object when references are hashed: objects that
    // are the same object answer the same identity. Override with
    // isSameObject.
    virtual const void *identity() const { return this; }

    // How the object shows inside a predicate's format text. Objects can only
    // enter a predicate as arguments, so this text is for reading (logs,
    // debugging); it is not parsed back. It must not depend on addresses, so
    // that format texts stay deterministic.
    virtual QString predicateDescription() const { return QStringLiteral("<object>"); }
};

// A non-owning reference to a KeyValueCoding object, the form an object
// takes inside a QVariant (predicate arguments, substitution variables,
// relationship values). The referenced object must outlive every predicate
// and value that holds the reference; the object store guarantees this for
// the objects of a context while a fetch or an evaluation runs.
class ObjectReference
{
public:
    ObjectReference() = default;
    explicit ObjectReference(const KeyValueCoding *object) : m_object(object) { }

    const KeyValueCoding *object() const { return m_object; }
    bool isNull() const { return m_object == nullptr; }

    static QVariant toVariant(const KeyValueCoding *object)
    {
        return object ? QVariant::fromValue(ObjectReference(object)) : QVariant();
    }

    friend bool operator==(const ObjectReference &a, const ObjectReference &b)
    {
        if (a.m_object == b.m_object)
            return true;
        if (!a.m_object || !b.m_object)
            return false;
        return a.m_object->isSameObject(*b.m_object);
    }

private:
    const KeyValueCoding *m_object = nullptr;
};

// The value at a dotted key path ("transaction.account.name"), read from an
// object reference, a dictionary, or a collection of them:
//  - each key reads the current value (objects through valueForKey,
//    dictionaries by key); a missing key or a nil on the way gives nil;
//  - a key applied to a collection (QVariantList, VariantSet) maps the rest
//    of the path over its elements and answers a collection of the same
//    kind; nils are left out, and element values that are collections
//    themselves are flattened into the result (so a path through two
//    to-many relationships gives one collection of leaf values; a set stays
//    a set of distinct values);
//  - the collection keys "@count", "@sum", "@avg", "@min" and "@max"
//    ("@sum.amount" takes the rest of the path first) reduce a collection
//    (sums and averages exactly, as Decimals);
//  - "stringValue" of a number is its text ("42", "12.5").
// An empty path answers the value itself.
QVariant valueForKeyPath(const QVariant &value, const QString &keyPath);
QVariant valueForKeyPath(const KeyValueCoding &object, const QString &keyPath);

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::ObjectReference)
