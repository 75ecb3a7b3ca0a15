/*
 * Checks the outer structure of an archive, then rebuilds the root value by following references
 * through the object table. decodeReference() validates an index, decodeEntry() decodes that entry
 * once and remembers the result, and a class's decode function calls back into the decode
 * functions for the keys of the object at hand. Allowed classes, nesting depth and the number of
 * expanded values are checked on the way. The first error is kept and makes later decode calls
 * answer empty values, so decode functions need not check after each key.
 */
#include "archive/KeyedUnarchiver.h"

#include "archive/KeyedArchiveError.h"
#include "archive/KeyedArchiveRegistry.h"
#include "archive/PlistUid.h"
#include "archive/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirvo {

// What is known of one entry of the object table. Open means its decode function is still running,
// which is how a cycle is noticed. The expanded count covers the entry itself and everything
// reached through it, with repeats counted each time.
struct KeyedUnarchiver::Decoded
{
    enum class State : std::uint8_t { New, Open, Done };
    State state = State::New;
    QVariant value;
    std::int64_t expanded = 0;
    std::shared_ptr<const KeyedArchiveClass> archiveClass; // null for plain values
};

namespace {

const QString kNull = QStringLiteral("$null");

bool isUid(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<PlistUid>();
}

} // namespace

// m_decoded takes its size from m_objects, so m_objects has to be declared before it. Its size
// must not change afterwards, because decodeEntry() holds a reference to a slot while nested
// entries are decoded.
KeyedUnarchiver::KeyedUnarchiver(QVariantList objects, QStringList allowedClasses, std::int64_t maxExpanded)
    : m_objects(std::move(objects)),
      m_allowed(allowedClasses.cbegin(), allowedClasses.cend()),
      m_decoded(std::size_t(m_objects.size())),
      m_maxExpanded(maxExpanded)
{
    // The bottom counter receives the total of the root value, so decodeEntry() can rely on the
    // stack not being empty.
    m_expansionStack.push_back(0);
}

// Defined here because Decoded is a complete type only in this file.
KeyedUnarchiver::~KeyedUnarchiver() = default;

QStringList KeyedUnarchiver::propertyListClasses()
{
    // Subclasses need no mention: isAllowed() also accepts a class when one of its registered
    // superclasses is listed.
    return {QStringLiteral("NSDictionary"), QStringLiteral("NSArray"), QStringLiteral("NSString"),
            QStringLiteral("NSNumber"),     QStringLiteral("NSData"),  QStringLiteral("NSDate")};
}

QVariant KeyedUnarchiver::unarchive(const QByteArray &data, const QStringList &allowedClasses, Error *error)
{
    return unarchive(data, QStringLiteral("root"), allowedClasses, error);
}

QVariant KeyedUnarchiver::unarchive(const QByteArray &data, const QString &topKey, const QStringList &allowedClasses,
                                    Error *error)
{
    // Answers a null value, so each check below can report and return in one statement.
    const auto corrupt = [error](const QString &why, const Error &underlying = Error()) {
        Error failure = keyedArchiveError(KeyedArchiveReadCorrupt, QStringLiteral("The archive is damaged: %1.").arg(why));
        if (!underlying.isNull())
            failure.setUserInfoValue(QLatin1String(kUnderlyingErrorKey), QVariant::fromValue(underlying));
        setError(error, failure);
        return QVariant();
    };

    // Keyed archives are binary or XML property lists, never the ASCII form.
    Error plistError;
    // Anything without the binary signature is tried as XML, so arbitrary bytes end up as an XML
    // read error.
    const QVariant plist = data.startsWith("bplist") ? PropertyList::readBinary(data, &plistError)
                                                     : PropertyList::readXml(data, &plistError);
    if (!plistError.isNull()) {
        // A limit reached by the property list reader keeps its own error code, so callers can
        // tell a too complex archive from a damaged one.
        if (plistError.code() == PropertyListReadTooComplex) {
            Error failure = keyedArchiveError(KeyedArchiveTooComplex,
                                              QStringLiteral("The archive is too complex to read."));
            failure.setUserInfoValue(QLatin1String(kUnderlyingErrorKey), QVariant::fromValue(plistError));
            setError(error, failure);
            return QVariant();
        }
        return corrupt(QStringLiteral("not a property list"), plistError);
    }
    if (plist.metaType().id() != QMetaType::QVariantMap)
        return corrupt(QStringLiteral("no archive dictionary"));
    const QVariantMap archive = plist.toMap();
    // The type is tested as well because toString() also converts other types, such as a byte
    // array with the same characters.
    if (archive.value(QStringLiteral("$archiver")).toString() != QLatin1String("NSKeyedArchiver")
        || archive.value(QStringLiteral("$archiver")).metaType().id() != QMetaType::QString)
        return corrupt(QStringLiteral("not written by a keyed archiver"));
    // A missing version is accepted, and a present one only has to be an integer; its number is
    // not compared.
    const QVariant version = archive.value(QStringLiteral("$version"));
    if (version.isValid() && version.metaType().id() != QMetaType::LongLong)
        return corrupt(QStringLiteral("bad version"));
    const QVariant objects = archive.value(QStringLiteral("$objects"));
    const QVariant top = archive.value(QStringLiteral("$top"));
    if (objects.metaType().id() != QMetaType::QVariantList || objects.toList().isEmpty())
        return corrupt(QStringLiteral("no object table"));
    if (top.metaType().id() != QMetaType::QVariantMap)
        return corrupt(QStringLiteral("no top-level dictionary"));

    // A missing top-level key is not an error: the answer is null and the error is left untouched,
    // the same as for a stored nil.
    const QVariant root = top.toMap().value(topKey);
    if (!root.isValid())
        return QVariant();

    // The limit grows with the input, so a large archive is not refused for its size alone:
    // 1000000 bytes permit at least 4000000 values.
    KeyedUnarchiver unarchiver(objects.toList(), allowedClasses,
                               std::max<std::int64_t>(kMaxExpandedValues, 4 * std::int64_t(data.size())));
    const QVariant value = unarchiver.decodeReference(root);
    // Decode functions may have answered partial values after a failure, so the result is dropped.
    if (unarchiver.hasFailed()) {
        setError(error, unarchiver.m_error);
        return QVariant();
    }
    return value;
}

void KeyedUnarchiver::failWithError(Error error)
{
    if (m_error.isNull())
        m_error = std::move(error);
}

void KeyedUnarchiver::failCorrupt(const QString &why)
{
    failWithError(keyedArchiveError(KeyedArchiveReadCorrupt, QStringLiteral("The archive is damaged: %1.").arg(why)));
}

bool KeyedUnarchiver::isAllowed(const KeyedArchiveClass *archiveClass) const
{
    // Plain values have no class and pass with any list.
    if (!archiveClass)
        return true;
    if (m_allowed.contains(archiveClass->className))
        return true;
    // These are the superclasses from the registry. The chain written in the archive has no say in
    // what is allowed.
    for (const QString &name : archiveClass->superclasses) {
        if (m_allowed.contains(name))
            return true;
    }
    return false;
}

std::shared_ptr<const KeyedArchiveClass> KeyedUnarchiver::classOf(const QVariantMap &entry, QString *archivedName)
{
    // Finds the registered class for an object's fields. Null means an error has been set. The
    // archived name is handed back separately because the class found may be one of its ancestors.
    const QVariant reference = entry.value(QStringLiteral("$class"));
    if (!isUid(reference) || reference.value<PlistUid>().value() >= std::uint64_t(m_objects.size())) {
        failCorrupt(QStringLiteral("an object without a valid $class reference"));
        return nullptr;
    }
    // The description is read straight from the table, so it takes no slot state and adds nothing
    // to the expanded count.
    const QVariant classEntry = m_objects.at(qsizetype(reference.value<PlistUid>().value()));
    const QVariantMap description = classEntry.toMap();
    const QVariant name = description.value(QStringLiteral("$classname"));
    const QVariant chain = description.value(QStringLiteral("$classes"));
    // The chain may be missing; the search for ancestors below then finds nothing.
    if (classEntry.metaType().id() != QMetaType::QVariantMap || name.metaType().id() != QMetaType::QString
        || name.toString().isEmpty() || (chain.isValid() && chain.metaType().id() != QMetaType::QVariantList)) {
        failCorrupt(QStringLiteral("a $class entry that is not a class description"));
        return nullptr;
    }
    *archivedName = name.toString();

    const KeyedArchiveRegistry &registry = KeyedArchiveRegistry::shared();
    if (auto found = registry.archiveClass(*archivedName))
        return found;
    // A class this process does not know is read as the nearest
    // superclass it does know, as the archive's class chain lists them.
    for (const QVariant &ancestor : chain.toList()) {
        if (ancestor.metaType().id() != QMetaType::QString)
            continue;
        if (auto found = registry.archiveClass(ancestor.toString()))
            return found;
    }
    failWithError(keyedArchiveError(KeyedArchiveUnknownClass,
                                    QStringLiteral("The archive holds an object of the unknown class \"%1\".")
                                        .arg(*archivedName)));
    return nullptr;
}

QVariant KeyedUnarchiver::decodeReference(const QVariant &reference)
{
    if (hasFailed())
        return QVariant();
    if (!isUid(reference)) {
        failCorrupt(QStringLiteral("a reference expected"));
        return QVariant();
    }
    const std::uint64_t index = reference.value<PlistUid>().value();
    // Compared as an unsigned 64-bit number before any narrowing, so a huge index cannot wrap into
    // the valid range.
    if (index >= std::uint64_t(m_objects.size())) {
        failCorrupt(QStringLiteral("a reference out of range"));
        return QVariant();
    }
    return decodeEntry(index);
}

// Decodes an entry on the first reference and answers the remembered value on later ones. The
// class check and the expansion charge apply to both, since the allowed list and the enclosing
// object can differ between references.
QVariant KeyedUnarchiver::decodeEntry(std::uint64_t index)
{
    Decoded &slot = m_decoded[std::size_t(index)];
    // The entry was reached again from within its own decode function, for example when entry 5
    // holds an array that refers to entry 5. Recursion would not end.
    if (slot.state == Decoded::State::Open) {
        failCorrupt(QStringLiteral("an object that contains itself"));
        return QVariant();
    }

    if (slot.state == Decoded::State::New) {
        const QVariant &entry = m_objects.at(qsizetype(index));
        switch (entry.metaType().id()) {
        case QMetaType::QString:
            slot.value = entry.toString() == kNull ? QVariant() : entry;
            slot.expanded = 1;
            break;
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::Bool:
        case QMetaType::QByteArray:
        case QMetaType::QDateTime:
            slot.value = entry;
            slot.expanded = 1;
            break;
        case QMetaType::QVariantMap: {
            // This local keeps the fields alive while m_current points at them.
            const QVariantMap fields = entry.toMap();
            QString archivedName;
            auto archiveClass = classOf(fields, &archivedName);
            if (!archiveClass)
                return QVariant();
            // Tested before the decode function runs, so a class outside the list gets none of its
            // code executed.
            if (!isAllowed(archiveClass.get())) {
                failWithError(keyedArchiveError(KeyedArchiveClassNotAllowed,
                                                QStringLiteral("The archive holds an object of class \"%1\", "
                                                               "which is not allowed here.")
                                                    .arg(archivedName)));
                return QVariant();
            }
            // m_depth counts the decode functions now running, so 256 nested objects pass and the
            // next one fails. This bounds the recursion.
            if (m_depth >= kMaxDepth) {
                failWithError(keyedArchiveError(KeyedArchiveTooComplex,
                                                QStringLiteral("The archive nests deeper than %1 levels.").arg(kMaxDepth)));
                return QVariant();
            }
            // Has to be set before the decode call, or a cycle would not be seen.
            slot.state = Decoded::State::Open;
            slot.archiveClass = archiveClass;

            const QVariantMap *outerFields = m_current;
            const QString outerClass = m_currentClass;
            m_current = &fields;
            m_currentClass = archiveClass->className;
            // The new counter starts at 1 for the object itself; each reference resolved by the
            // decode function adds to it.
            m_expansionStack.push_back(1);
            ++m_depth;
            QVariant value = archiveClass->decode(*this);
            --m_depth;
            const std::int64_t expanded = m_expansionStack.back();
            m_expansionStack.pop_back();
            // The enclosing decode function continues after this call and has to find its own
            // fields and class name again.
            m_current = outerFields;
            m_currentClass = outerClass;

            slot.state = Decoded::State::Done;
            if (hasFailed())
                return QVariant();
            slot.value = std::move(value);
            slot.expanded = expanded;
            break;
        }
        default:
            // Lists and bare references occur only inside an object's fields, not as entries of
            // their own.
            failCorrupt(QStringLiteral("an object entry of an unexpected type"));
            return QVariant();
        }
        slot.state = Decoded::State::Done;
    } else if (!isAllowed(slot.archiveClass.get())) {
        // Met before under a wider allowed list (inside an error's user info).
        failWithError(keyedArchiveError(KeyedArchiveClassNotAllowed,
                                        QStringLiteral("The archive holds an object of class \"%1\", "
                                                       "which is not allowed here.")
                                            .arg(slot.archiveClass->className)));
        return QVariant();
    }

    // Taken only now because the pushes above may move the counters in memory.
    std::int64_t &total = m_expansionStack.back();
    // A repeated entry is charged in full although it is decoded once. An object with ten
    // references to one string counts 11, one with ten references to that object 1 + 10 * 11 =
    // 111, and the next level 1111, so a small table can stand for a huge value.
    total += slot.expanded;
    if (total > m_maxExpanded) {
        failWithError(keyedArchiveError(KeyedArchiveTooComplex,
                                        QStringLiteral("The archive expands to more than %1 values.")
                                            .arg(m_maxExpanded)));
        return QVariant();
    }
    return slot.value;
}

bool KeyedUnarchiver::containsValue(const QString &key) const
{
    // Also guards the other decode functions, which call this before they use m_current.
    return m_current && m_current->contains(key);
}

QVariant KeyedUnarchiver::rawValue(const QString &key) const
{
    // Gives the stored form without conversion or error; a reference comes back as a PlistUid, not
    // as the object.
    return m_current ? m_current->value(key) : QVariant();
}

QString KeyedUnarchiver::className() const
{
    // The name of the registered class in use, which is an ancestor's when the archived class
    // itself is not known.
    return m_currentClass;
}

QVariant KeyedUnarchiver::decodeObject(const QString &key)
{
    // A missing key gives null without an error, just like a stored nil; containsValue() tells
    // them apart.
    if (hasFailed() || !containsValue(key))
        return QVariant();
    return decodeReference(m_current->value(key));
}

QVariant KeyedUnarchiver::decodeObject(const QString &key, const QStringList &extraAllowedClasses)
{
    // The wider list holds for everything below this key, not just the object itself. The saved
    // set is put back after a failure too, so the additions do not reach the keys decoded next.
    const QSet<QString> allowed = m_allowed;
    for (const QString &name : extraAllowedClasses)
        m_allowed.insert(name);
    QVariant value = decodeObject(key);
    m_allowed = allowed;
    return value;
}

QVariantList KeyedUnarchiver::decodeArrayOfObjects(const QString &key)
{
    if (hasFailed() || !containsValue(key))
        return {};
    const QVariant stored = m_current->value(key);
    if (stored.metaType().id() != QMetaType::QVariantList) {
        failCorrupt(QStringLiteral("an array of references expected under \"%1\"").arg(key));
        return {};
    }
    const QVariantList references = stored.toList();
    QVariantList values;
    values.reserve(references.size());
    for (const QVariant &reference : references) {
        // Nil members stay in the list as null values, so positions and counts match the archive.
        values.append(decodeReference(reference));
        if (hasFailed())
            return {};
    }
    return values;
}

// Leaves found false in two cases: a missing key, which is no error, and a value of another type,
// which is. A reference counts as another type, so a number stored as an entry of its own has to
// be read with decodeObject().
QVariant KeyedUnarchiver::numberValue(const QString &key, bool *found)
{
    *found = false;
    if (hasFailed() || !containsValue(key))
        return QVariant();
    const QVariant value = m_current->value(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        *found = true;
        return value;
    default:
        failCorrupt(QStringLiteral("a number expected under \"%1\"").arg(key));
        return QVariant();
    }
}

bool KeyedUnarchiver::decodeBool(const QString &key)
{
    bool found = false;
    const QVariant value = numberValue(key, &found);
    if (!found)
        return false;
    // Doubles are compared directly because a conversion to an integer would turn 0.25 into 0 and
    // thus into false.
    if (value.metaType().id() == QMetaType::Double)
        return value.toDouble() != 0.0;
    return value.toLongLong() != 0;
}

std::int64_t KeyedUnarchiver::decodeInt64(const QString &key)
{
    bool found = false;
    const QVariant value = numberValue(key, &found);
    if (!found)
        return 0;
    if (value.metaType().id() == QMetaType::Double) {
        // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
        const double number = std::trunc(value.toDouble());
        // Has to come before the cast, which is undefined for values out of range. The lower bound
        // -2^63 is itself valid; the upper bound 2^63 is one more than the largest integer and so
        // is excluded.
        if (!std::isfinite(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0) {
            failCorrupt(QStringLiteral("an integer out of range under \"%1\"").arg(key));
            return 0;
        }
        return std::int64_t(number);
    }
    return value.toLongLong();
}

std::int32_t KeyedUnarchiver::decodeInt32(const QString &key)
{
    // A missing key or an earlier failure gives 0, which passes the range check; 2147483648 is the
    // first positive value to fail.
    const std::int64_t value = decodeInt64(key);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        failCorrupt(QStringLiteral("a 32-bit integer out of range under \"%1\"").arg(key));
        return 0;
    }
    return std::int32_t(value);
}

double KeyedUnarchiver::decodeDouble(const QString &key)
{
    bool found = false;
    const QVariant value = numberValue(key, &found);
    if (!found)
        return 0.0;
    // Integers and booleans are accepted too; an integer beyond 2^53 may be rounded.
    return value.toDouble();
}

QByteArray KeyedUnarchiver::decodeBytes(const QString &key)
{
    if (hasFailed() || !containsValue(key))
        return {};
    const QVariant value = m_current->value(key);
    // Only bytes stored in the object's own map are accepted, the form encodeBytes() writes. Data
    // behind a reference is read with decodeObject().
    if (value.metaType().id() != QMetaType::QByteArray) {
        failCorrupt(QStringLiteral("data expected under \"%1\"").arg(key));
        return {};
    }
    return value.toByteArray();
}

} // namespace mirvo
