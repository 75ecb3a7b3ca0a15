#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace mirvo {

// Writes a keyed archive: an object graph in a binary property list with
// "$archiver", "$version", "$top" and "$objects", where every object is an
// entry of "$objects" referenced by its index (a PlistUid), entry 0 is
// "$null", and class objects record their class through "$class".
//
// Strings, numbers, booleans and data are stored as plain values; every
// other value is written by the encoder registered for its QVariant type
// (KeyedArchiveRegistry), which calls the encode functions below for the
// object's keys. A null QVariant is nil.
//
//   QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(settings, &error);
class KeyedArchiver
{
public:
    static constexpr int kMaxDepth = 256;

    KeyedArchiver();

    // The archive of `root` under the top-level key "root"; empty with an
    // error when some value has no archivable form.
    static QByteArray archivedDataWithRootObject(const QVariant &root, Error *error = nullptr);

    // Collections are written as the mutable classes by default
    // (NSMutableDictionary, NSMutableArray, NSMutableSet), the form the
    // documents and the companion application use; immutable on request.
    void setWritesImmutableCollections(bool immutable) { m_immutableCollections = immutable; }
    bool writesImmutableCollections() const { return m_immutableCollections; }

    // Keys of the current object (at top level: of "$top").
    void encodeObject(const QVariant &value, const QString &key);
    // A plain array of references, as collections store their members.
    void encodeArrayOfObjects(const QVariantList &values, const QString &key);
    void encodeBool(bool value, const QString &key);
    void encodeInt32(std::int32_t value, const QString &key);
    void encodeInt64(std::int64_t value, const QString &key);
    void encodeDouble(double value, const QString &key);
    void encodeBytes(const QByteArray &bytes, const QString &key);

    // Stops the archive: the first error is kept and encodedData() is empty.
    void failWithError(Error error);
    const Error &error() const { return m_error; }

    // The archive as a binary property list; empty after a failure.
    QByteArray encodedData(Error *error = nullptr) const;

private:
    QVariant referenceFor(const QVariant &value);
    QVariant plainValue(const QVariant &value, bool *isPlain) const;
    std::uint64_t appendObject(QVariant entry);
    std::uint64_t classReference(const QString &className);

    QVariantList m_objects;
    QVariantMap m_top;
    // The keys of the object being written; m_top at top level.
    QVariantMap *m_current = nullptr;
    QHash<QString, std::uint64_t> m_classes;
    QHash<QByteArray, std::uint64_t> m_shared;
    int m_depth = 0;
    bool m_immutableCollections = false;
    Error m_error;
};

} // namespace mirvo
