#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirvo {

struct KeyedArchiveClass;

// Reads a keyed archive written by KeyedArchiver or by the platform's own
// keyed archiver (binary or XML property list).
//
// Decoding is secure: every class object's class must be one of the allowed
// class names or a subclass of one; anything else fails with
// KeyedArchiveClassNotAllowed. Plain strings, numbers, booleans and data,
// which name no class and build nothing but themselves, are always read. Damaged graphs (references out of
// range, reference loops, wrong "$class" entries) fail with
// KeyedArchiveReadCorrupt; nesting and total expansion are bounded, and
// every archived object is decoded once however often it is referenced.
class KeyedUnarchiver
{
public:
    static constexpr int kMaxDepth = 256;
    // The most values one archive may expand to, counting shared ones at
    // every place they occur: this many, or four per byte of a larger archive.
    static constexpr std::int64_t kMaxExpandedValues = 4'000'000;

    // The object under "root" of "$top": a null QVariant when the archive
    // holds no root object (not an error), or a null QVariant with `error`
    // set when the archive cannot be read.
    static QVariant unarchive(const QByteArray &data, const QStringList &allowedClasses, Error *error);
    // Same, for the object under another top-level key.
    static QVariant unarchive(const QByteArray &data, const QString &topKey, const QStringList &allowedClasses,
                              Error *error);

    // The plain property-list classes: NSDictionary, NSArray, NSString,
    // NSNumber, NSData, NSDate.
    static QStringList propertyListClasses();

    // For decode functions: the keys of the current object.
    bool containsValue(const QString &key) const;
    // nil (a null QVariant) for a missing key; allowed classes as given to unarchive().
    QVariant decodeObject(const QString &key);
    // Same, with further classes allowed for this value and what it contains.
    QVariant decodeObject(const QString &key, const QStringList &extraAllowedClasses);
    // The stored value itself, not followed when it is a reference: for keys
    // that hold plain values (PlistUid for references).
    QVariant rawValue(const QString &key) const;
    // A plain array of references (collections' members); empty when missing.
    QVariantList decodeArrayOfObjects(const QString &key);
    // Missing keys give false, 0 and empty data; a value of another type fails.
    bool decodeBool(const QString &key);
    std::int32_t decodeInt32(const QString &key);
    std::int64_t decodeInt64(const QString &key);
    double decodeDouble(const QString &key);
    QByteArray decodeBytes(const QString &key);

    // The class name of the object being decoded.
    QString className() const;

    // Stops decoding: the first error is kept and unarchive() reports it.
    void failWithError(Error error);
    bool hasFailed() const { return !m_error.isNull(); }

    ~KeyedUnarchiver();

private:
    struct Decoded;
    KeyedUnarchiver(QVariantList objects, QStringList allowedClasses, std::int64_t maxExpanded);
    QVariant decodeReference(const QVariant &reference);
    QVariant decodeEntry(std::uint64_t index);
    bool isAllowed(const KeyedArchiveClass *archiveClass) const;
    std::shared_ptr<const KeyedArchiveClass> classOf(const QVariantMap &entry, QString *archivedName);
    QVariant numberValue(const QString &key, bool *found);
    void failCorrupt(const QString &why);

    QVariantList m_objects;
    QSet<QString> m_allowed;
    std::vector<Decoded> m_decoded;
    const QVariantMap *m_current = nullptr;
    QString m_currentClass;
    std::vector<std::int64_t> m_expansionStack;
    std::int64_t m_maxExpanded;
    int m_depth = 0;
    Error m_error;
};

} // namespace mirvo
