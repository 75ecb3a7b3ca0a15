/*
 * Flattens a value into a table of entries that refer to each other by index. Each value passes
 * through referenceFor(), which stores plain values directly and runs a registered encoder for the
 * others; the encoder calls back into the encode functions, which write to the map m_current
 * points at. Equal plain values, and equal objects of classes that permit it, share one entry
 * through a byte key. The first error turns later references into nil and is reported by
 * encodedData(), which is therefore called last.
 */
#include "archive/KeyedArchiver.h"

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/PlistUid.h"
#include "archive/PropertyList.h"

#include <QDataStream>
#include <QIODevice>

namespace mirvo {

namespace {

const QString kNull = QStringLiteral("$null");
const QString kClassKey = QStringLiteral("$class");

// A byte key that tells equal plain values and equal immutable objects
// apart from everything else, to store them once.
void appendShareKey(QDataStream &stream, const QVariant &value)
{
    // PlistUid gets its type id at run time, so it cannot be a case of the switch below.
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<PlistUid>()) {
        // The leading letter keeps types apart: the integer 1, the double 1.0 and true give three
        // different keys.
        stream << quint8('U') << quint64(value.value<PlistUid>().value());
        return;
    }
    switch (type.id()) {
    case QMetaType::Bool:
        stream << quint8('B') << value.toBool();
        break;
    case QMetaType::LongLong:
        stream << quint8('I') << value.toLongLong();
        break;
    case QMetaType::Double:
        stream << quint8('R') << value.toDouble();
        break;
    case QMetaType::QString:
        stream << quint8('S') << value.toString();
        break;
    case QMetaType::QByteArray:
        stream << quint8('D') << value.toByteArray();
        break;
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        // The count marks where a nested list ends; without it [[1], 2] and [[1, 2]] would give
        // the same bytes.
        stream << quint8('A') << qint64(list.size());
        for (const QVariant &element : list)
            appendShareKey(stream, element);
        break;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        stream << quint8('M') << qint64(map.size());
        // QVariantMap iterates in key order, so equal maps give equal bytes whatever order their
        // keys were inserted in.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            stream << it.key();
            appendShareKey(stream, it.value());
        }
        break;
    }
    default:
        // Types without a tag would all get the same key. The encode functions and plainValue()
        // produce none of them, and a new kind of stored value needs its own case here.
        stream << quint8('?');
        break;
    }
}

QByteArray shareKey(const QVariant &value)
{
    QByteArray key;
    QDataStream stream(&key, QIODevice::WriteOnly);
    appendShareKey(stream, value);
    return key;
}

} // namespace

KeyedArchiver::KeyedArchiver()
{
    // This has to be the first entry, because index 0 stands for nil in every reference.
    m_objects.append(kNull);
    m_current = &m_top;
}

QByteArray KeyedArchiver::archivedDataWithRootObject(const QVariant &root, Error *error)
{
    KeyedArchiver archiver;
    archiver.encodeObject(root, QStringLiteral("root"));
    return archiver.encodedData(error);
}

void KeyedArchiver::failWithError(Error error)
{
    if (m_error.isNull())
        m_error = std::move(error);
}

// Plain values as a property list stores them; isPlain is false for values
// that need a class object.
QVariant KeyedArchiver::plainValue(const QVariant &value, bool *isPlain) const
{
    *isPlain = true;
    // The integer types are widened to qint64 and float to double, so an int 5 and a qlonglong 5
    // end up as the same entry.
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Double:
        return value;
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QVariant::fromValue<qint64>(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(value.toULongLong()));
        // An invalid result with isPlain still true means an integer above 9223372036854775807, as
        // opposed to a type that needs an encoder.
        return QVariant(); // not representable; the caller reports it
    default:
        *isPlain = false;
        return QVariant();
    }
}

std::uint64_t KeyedArchiver::appendObject(QVariant entry)
{
    m_objects.append(std::move(entry));
    return std::uint64_t(m_objects.size() - 1);
}

// The class has to be registered, since the lookup result is used unchecked; referenceFor() tests
// that first. Each class name gets one description entry, which all its objects refer to.
std::uint64_t KeyedArchiver::classReference(const QString &className)
{
    const auto found = m_classes.constFind(className);
    if (found != m_classes.cend())
        return found.value();
    const auto archiveClass = KeyedArchiveRegistry::shared().archiveClass(className);
    QVariantMap entry;
    entry.insert(QStringLiteral("$classname"), className);
    entry.insert(QStringLiteral("$classes"), archiveClass->classChain());
    const std::uint64_t index = appendObject(entry);
    m_classes.insert(className, index);
    return index;
}

// Returns the index of the entry for a value, adding entries as needed. If an encoder passes the
// list {7, 7} to encodeArrayOfObjects() in a new archive, the first 7 becomes entry 1, the second
// reuses it, the class description becomes entry 2 and the object itself entry 3. After a failure
// the answer is the nil reference, so encoders can run on without checking.
QVariant KeyedArchiver::referenceFor(const QVariant &value)
{
    const auto uid = [](std::uint64_t index) { return QVariant::fromValue(PlistUid(index)); };
    if (!m_error.isNull() || !value.isValid())
        return uid(0);

    bool isPlain = false;
    const QVariant plain = plainValue(value, &isPlain);
    if (isPlain) {
        if (!plain.isValid()) {
            failWithError(keyedArchiveError(KeyedArchiveWriteInvalid,
                                            QStringLiteral("Integers above 2^63-1 cannot be archived.")));
            return uid(0);
        }
        const QByteArray key = shareKey(plain);
        const auto found = m_shared.constFind(key);
        if (found != m_shared.cend())
            return uid(found.value());
        const std::uint64_t index = appendObject(plain);
        m_shared.insert(key, index);
        return uid(index);
    }

    const KeyedArchiveEncodeFunction encode = KeyedArchiveRegistry::shared().encoder(value.metaType());
    if (!encode) {
        failWithError(keyedArchiveError(KeyedArchiveWriteInvalid,
                                        QStringLiteral("A %1 value cannot be archived.")
                                            .arg(QString::fromLatin1(value.metaType().name()))));
        return uid(0);
    }
    // m_depth counts the encoders now running, so 256 nested objects pass and the next one fails.
    // Plain values do not count, as they do not recurse.
    if (m_depth >= kMaxDepth) {
        failWithError(keyedArchiveError(KeyedArchiveTooComplex,
                                        QStringLiteral("Values nest deeper than %1 levels.").arg(kMaxDepth)));
        return uid(0);
    }

    // Members are written before the object that holds them; readers
    // follow references in any order.
    QVariantMap fields;
    // The nested encoder writes to its own map. The outer one is restored before any return, as
    // m_current would otherwise point at a local that is gone.
    QVariantMap *outer = m_current;
    m_current = &fields;
    ++m_depth;
    const QString className = encode(*this, value);
    --m_depth;
    m_current = outer;
    if (!m_error.isNull())
        return uid(0);

    const auto archiveClass = KeyedArchiveRegistry::shared().archiveClass(className);
    if (!archiveClass) {
        failWithError(keyedArchiveError(KeyedArchiveWriteInvalid,
                                        QStringLiteral("The class \"%1\" is not registered for archiving.").arg(className)));
        return uid(0);
    }
    // The class goes in before the share key is built, so objects with equal fields but different
    // classes stay separate.
    fields.insert(kClassKey, uid(classReference(className)));
    if (!archiveClass->sharesEqualValues)
        return uid(appendObject(fields));
    // Comparing the fields also compares the members: equal shareable members have already become
    // the same index.
    const QByteArray key = shareKey(fields);
    const auto found = m_shared.constFind(key);
    if (found != m_shared.cend())
        return uid(found.value());
    const std::uint64_t index = appendObject(fields);
    m_shared.insert(key, index);
    return uid(index);
}

void KeyedArchiver::encodeObject(const QVariant &value, const QString &key)
{
    // The reference is made before the insert because referenceFor() redirects m_current while it
    // runs. Nil is stored as a reference to entry 0, so the key is present in the archive.
    const QVariant reference = referenceFor(value);
    m_current->insert(key, reference);
}

void KeyedArchiver::encodeArrayOfObjects(const QVariantList &values, const QString &key)
{
    QVariantList references;
    references.reserve(values.size());
    for (const QVariant &value : values)
        references.append(referenceFor(value));
    m_current->insert(key, references);
}

void KeyedArchiver::encodeBool(bool value, const QString &key)
{
    m_current->insert(key, value);
}

void KeyedArchiver::encodeInt32(std::int32_t value, const QString &key)
{
    // Scalars are stored in the object's own map, not as references. The widening matters, as the
    // share key knows integers only as qint64.
    m_current->insert(key, QVariant::fromValue<qint64>(value));
}

void KeyedArchiver::encodeInt64(std::int64_t value, const QString &key)
{
    m_current->insert(key, QVariant::fromValue<qint64>(value));
}

void KeyedArchiver::encodeDouble(double value, const QString &key)
{
    m_current->insert(key, value);
}

void KeyedArchiver::encodeBytes(const QByteArray &bytes, const QString &key)
{
    m_current->insert(key, bytes);
}

QByteArray KeyedArchiver::encodedData(Error *error) const
{
    if (!m_error.isNull()) {
        setError(error, m_error);
        return QByteArray();
    }
    QVariantMap archive;
    archive.insert(QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver"));
    archive.insert(QStringLiteral("$version"), QVariant::fromValue<qint64>(100000));
    archive.insert(QStringLiteral("$top"), m_top);
    archive.insert(QStringLiteral("$objects"), m_objects);
    Error writeError;
    QByteArray bytes = PropertyList::write(archive, PropertyList::Format::Binary, &writeError);
    // An empty result is how a failed write shows; the property list error is kept as the
    // underlying error.
    if (bytes.isEmpty()) {
        Error failure = keyedArchiveError(KeyedArchiveWriteInvalid,
                                          QStringLiteral("The archive could not be written: %1")
                                              .arg(writeError.localizedDescription()));
        failure.setUserInfoValue(QLatin1String(kUnderlyingErrorKey), QVariant::fromValue(writeError));
        setError(error, failure);
    }
    return bytes;
}

} // namespace mirvo
