/*
 * Turns the bytes of a typed stream into one QVariant tree by recursive descent. readRoot checks
 * the header and starts readObject, which gets an object's class from readClass and its values
 * through readContents, readGroup and readValue; the last comes back to readObject for nested
 * objects. They share one read position, a table of strings, a table of objects and classes, and
 * one error. The stream refers to earlier entries by number, so both tables must grow in exactly
 * the order of the stream. The first error stops further reading and empties the result.
 */
#include "archive/ClassicUnarchiver.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <cstring>
#include <optional>
#include <type_traits>

namespace mirvo {

namespace {

// Stream tags. Any other byte is a small integer; references to earlier
// strings and objects count up from kReferenceBase.
constexpr qint8 kTagInteger2 = qint8(0x81);
// Two bytes follow kTagInteger2 and four follow this tag, least significant first: 300 is stored
// as 81 2C 01.
constexpr qint8 kTagInteger4 = qint8(0x82);
constexpr qint8 kTagFloatingPoint = qint8(0x83);
constexpr qint8 kTagNew = qint8(0x84);
constexpr qint8 kTagNil = qint8(0x85);
constexpr qint8 kTagEndOfObject = qint8(0x86);
constexpr qint8 kFirstTag = qint8(0x80);
constexpr qint8 kLastTag = qint8(0x91);
// Byte 0x92 means entry 0, 0x93 entry 1 and so on. Entry 238 is the number 128, which no longer
// fits a signed byte and so follows kTagInteger2. Strings have one numbering, objects and classes
// together another.
constexpr qint64 kReferenceBase = -110; // 0x92 as a signed byte

constexpr int kStreamerVersion = 4;
constexpr auto kSignature = "streamtyped"; // little-endian streams; "typedstream" is big-endian

struct ClassInfo
{
    QByteArray name;
    qint64 version = 0;
    std::optional<int> superclass; // index into the object table
};

// An entry of the table that objects and classes share.
struct TableEntry
{
    // A class reference must land on an entry where this is true, an object reference on one where
    // it is false.
    bool isClass = false;
    ClassInfo classInfo;
    QVariant object;
};

// Good for one archive and one readRoot call, as the position, tables and error are not reset. It
// keeps a reference to the caller's bytes, which have to outlive it.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) { }

    QVariant readRoot(Error *error)
    {
        QVariant result;
        if (readHeader()) {
            // The root is a group with a single value, so its type encoding comes first and has to
            // be "@".
            const std::optional<QByteArray> encoding = readSharedString();
            if (encoding && *encoding != "@")
                fail(ClassicArchiveMalformed, QStringLiteral("The archive's root is not an object"));
            else if (encoding)
                result = readObject(0);
        }
        // A complete root with bytes left over is refused. After an earlier error the position
        // means nothing, so that error stands.
        if (m_error.isNull() && m_pos != m_data.size())
            fail(ClassicArchiveMalformed, QStringLiteral("The archive has data after its root object"));
        if (!m_error.isNull()) {
            setError(error, m_error);
            return {};
        }
        return result;
    }

private:
    // Only the first error is kept, so a caller may report a general failure after a callee
    // reported the precise one: a class name that is cut short stays a truncation even though
    // readClass then calls it malformed. The constant false lets readRaw return the call directly.
    bool fail(int code, const QString &text)
    {
        if (m_error.isNull())
            m_error = Error(QString::fromLatin1(kClassicArchiveErrorDomain), code, text);
        return false;
    }
    bool failed() const { return !m_error.isNull(); }

    // Once an error is set this gives nothing and does not move on, so callers can chain reads and
    // look at failed() afterwards.
    std::optional<qint8> readByte()
    {
        if (failed())
            return std::nullopt;
        if (m_pos >= m_data.size()) {
            fail(ClassicArchiveTruncated, QStringLiteral("The archive ends early"));
            return std::nullopt;
        }
        return qint8(m_data.at(m_pos++));
    }
    std::optional<qint8> peekByte()
    {
        if (failed() || m_pos >= m_data.size()) {
            fail(ClassicArchiveTruncated, QStringLiteral("The archive ends early"));
            return std::nullopt;
        }
        return qint8(m_data.at(m_pos));
    }
    bool readRaw(void *into, qsizetype count)
    {
        if (failed())
            return false;
        // Compared by subtraction, as m_pos + count could overflow for a huge count. m_pos never
        // passes the size, so the difference is not negative.
        if (count < 0 || m_data.size() - m_pos < count)
            return fail(ClassicArchiveTruncated, QStringLiteral("The archive ends early"));
        std::memcpy(into, m_data.constData() + m_pos, size_t(count));
        m_pos += count;
        return true;
    }
    template <typename T>
    std::optional<T> readLittleEndian()
    {
        unsigned char bytes[sizeof(T)] = {};
        if (!readRaw(bytes, sizeof(T)))
            return std::nullopt;
        std::make_unsigned_t<T> value = 0;
        // Works from the last byte down, whatever the host's byte order: 2C 01 gives 0x01, then
        // 0x012C, which is 300. The sum is unsigned and cast at the end, so FF FF comes out as -1
        // for a qint16.
        for (size_t i = sizeof(T); i-- > 0;)
            value = std::make_unsigned_t<T>((quint64(value) << 8) | bytes[i]);
        return static_cast<T>(value);
    }

    // An integer whose first byte has been read as `head`.
    std::optional<qint64> integerWithHead(qint8 head)
    {
        if (head == kTagInteger2) {
            const auto v = readLittleEndian<qint16>();
            return v ? std::optional<qint64>(*v) : std::nullopt;
        }
        if (head == kTagInteger4) {
            const auto v = readLittleEndian<qint32>();
            return v ? std::optional<qint64>(*v) : std::nullopt;
        }
        // 0x80 to 0x91 are set aside for tags, so integers held in a single byte run from -110 to
        // 127; -111 already needs kTagInteger2.
        if (head >= kFirstTag && head <= kLastTag) {
            fail(ClassicArchiveMalformed, QStringLiteral("A tag stands where a number belongs"));
            return std::nullopt;
        }
        return qint64(head);
    }
    std::optional<qint64> readInteger()
    {
        const auto head = readByte();
        return head ? integerWithHead(*head) : std::nullopt;
    }

    // The head byte, not the type, decides the form: 02 reads as 2.0, while 83 00 00 C0 3F is the
    // float 1.5.
    std::optional<double> readFloating(bool isDouble)
    {
        const auto head = readByte();
        if (!head)
            return std::nullopt;
        if (*head != kTagFloatingPoint) {
            const auto value = integerWithHead(*head);
            return value ? std::optional<double>(double(*value)) : std::nullopt;
        }
        if (isDouble) {
            const auto bits = readLittleEndian<quint64>();
            if (!bits)
                return std::nullopt;
            double d;
            // Copies the bit pattern. Converting the integer would give its numeric value instead,
            // and reading it through a double pointer would break the aliasing rules.
            std::memcpy(&d, &*bits, sizeof d);
            return d;
        }
        const auto bits = readLittleEndian<quint32>();
        if (!bits)
            return std::nullopt;
        float f;
        std::memcpy(&f, &*bits, sizeof f);
        return double(f);
    }

    // Length-prefixed bytes; nil gives an empty optional without error.
    std::optional<QByteArray> readUnsharedString(qint8 head, bool *isNil)
    {
        *isNil = false;
        if (head == kTagNil) {
            *isNil = true;
            return std::nullopt;
        }
        const auto length = integerWithHead(head);
        if (!length)
            return std::nullopt;
        // Checked before the buffer is allocated, so a damaged length of two billion fails here
        // instead of asking for that memory.
        if (*length < 0 || *length > m_data.size() - m_pos) {
            fail(ClassicArchiveTruncated, QStringLiteral("A string runs past the end of the archive"));
            return std::nullopt;
        }
        QByteArray bytes(qsizetype(*length), Qt::Uninitialized);
        if (!readRaw(bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    }

    // Reads either a new string, which joins m_strings, or the number of an earlier one. 84 01 40
    // defines "@", and if that was the first string, 92 repeats it. Nil is an error unless the
    // caller passes isNil; then the result is empty, no error is set and the caller decides.
    std::optional<QByteArray> readSharedString(bool *isNil = nullptr)
    {
        bool nil = false;
        const auto head = readByte();
        if (!head)
            return std::nullopt;
        std::optional<QByteArray> result;
        if (*head == kTagNew) {
            const auto next = readByte();
            if (!next)
                return std::nullopt;
            result = readUnsharedString(*next, &nil);
            if (nil)
                fail(ClassicArchiveMalformed, QStringLiteral("A new shared string is nil"));
            else if (result)
                m_strings.append(*result);
        } else if (*head == kTagNil) {
            nil = true;
        } else {
            const auto number = integerWithHead(*head);
            if (!number)
                return std::nullopt;
            const qint64 index = *number - kReferenceBase;
            if (index < 0 || index >= m_strings.size())
                fail(ClassicArchiveMalformed, QStringLiteral("A string reference points nowhere"));
            else
                result = m_strings.at(qsizetype(index));
        }
        if (isNil)
            *isNil = nil;
        else if (nil)
            fail(ClassicArchiveMalformed, QStringLiteral("A nil stands where a type belongs"));
        return failed() ? std::nullopt : result;
    }

    // Expects the version byte, then the signature as a length-prefixed string that does not join
    // m_strings, then an integer whose value is ignored.
    bool readHeader()
    {
        const auto version = readByte();
        if (!version) {
            // fail() would keep the "ends early" error from readByte, so it is cleared first:
            // empty data is reported as no archive, not as a truncated one.
            m_error = Error();
            return fail(ClassicArchiveNotAnArchive, QStringLiteral("The data is not a classic archive"));
        }
        bool nil = false;
        const auto head = readByte();
        const auto signature = head ? readUnsharedString(*head, &nil) : std::nullopt;
        if (!signature || *version != kStreamerVersion || *signature != kSignature) {
            m_error = Error();
            return fail(ClassicArchiveNotAnArchive, QStringLiteral("The data is not a classic archive"));
        }
        // Past the signature the data counts as an archive, so an end here stays reported as
        // truncated.
        return readInteger().has_value(); // the writer's system version
    }

    // A class reference or definition; -1 for nil.
    std::optional<int> readClass(int depth)
    {
        // Tested before the tag is read, so the nil that closes a class chain counts too. A number
        // at depth 60 with new classes has NSNumber at 61, NSValue at 62, NSObject at 63 and the
        // nil at 64, just within kMaxDepth.
        if (depth > ClassicUnarchiver::kMaxDepth) {
            fail(ClassicArchiveTooDeep, QStringLiteral("The archive nests too deeply"));
            return std::nullopt;
        }
        const auto head = readByte();
        if (!head)
            return std::nullopt;
        if (*head == kTagNil)
            return -1;
        if (*head == kTagNew) {
            bool nil = false;
            const auto name = readSharedString(&nil);
            if (!name || nil) {
                fail(ClassicArchiveMalformed, QStringLiteral("A class has no name"));
                return std::nullopt;
            }
            const auto version = readInteger();
            if (!version)
                return std::nullopt;
            // The class takes its number before its superclass is read, because a new superclass
            // takes the next one. Appending it afterwards would shift the references that follow.
            const int index = int(m_table.size());
            TableEntry entry;
            entry.isClass = true;
            entry.classInfo.name = *name;
            entry.classInfo.version = *version;
            m_table.append(entry);
            const auto superclass = readClass(depth + 1);
            if (!superclass)
                return std::nullopt;
            // Looked up again by index, as reading the superclass may have grown m_table and moved
            // its entries. For -1, a root class, the superclass stays empty.
            if (*superclass >= 0)
                m_table[index].classInfo.superclass = *superclass;
            return index;
        }
        const auto number = integerWithHead(*head);
        if (!number)
            return std::nullopt;
        const qint64 index = *number - kReferenceBase;
        if (index < 0 || index >= m_table.size() || !m_table.at(qsizetype(index)).isClass) {
            fail(ClassicArchiveMalformed, QStringLiteral("A class reference points nowhere"));
            return std::nullopt;
        }
        return int(index);
    }

    // One group of values: its type encoding, then a value per type.
    QVariantList readGroup(const QByteArray &expected, int depth)
    {
        const auto encoding = readSharedString();
        if (!encoding)
            return {};
        // The caller names the one encoding it can use, so the loop below does not follow whatever
        // types the stream asks for.
        if (*encoding != expected) {
            fail(ClassicArchiveMalformed,
                 QStringLiteral("Found values of type %1 where %2 belongs")
                     .arg(QString::fromLatin1(*encoding), QString::fromLatin1(expected)));
            return {};
        }
        QVariantList values;
        qsizetype i = 0;
        while (!failed() && i < encoding->size()) {
            const char type = encoding->at(i);
            if (type == '[') {
                // Only byte arrays, "[<count>c]".
                const qsizetype close = encoding->indexOf(']', i);
                bool ok = false;
                // In "[12c]" the bracket is at 4 and mid(1, 2) gives "12". "[c]" is too short and
                // leaves ok false, as does a missing bracket; testing ok first then keeps at(close
                // - 1) from using an index below zero.
                const qint64 count = close > i + 2 ? encoding->mid(i + 1, close - i - 2).toLongLong(&ok) : -1;
                if (!ok || count < 0 || encoding->at(close - 1) != 'c') {
                    fail(ClassicArchiveMalformed, QStringLiteral("Unsupported array type"));
                    break;
                }
                if (count > m_data.size() - m_pos) {
                    fail(ClassicArchiveTruncated, QStringLiteral("An array runs past the end of the archive"));
                    break;
                }
                QByteArray bytes(qsizetype(count), Qt::Uninitialized);
                if (!readRaw(bytes.data(), bytes.size()))
                    break;
                values.append(bytes);
                i = close + 1;
                continue;
            }
            // A failed read still appends a null value before the loop ends, so callers have to
            // look at failed(), not at the size of the list.
            values.append(readValue(type, depth));
            ++i;
        }
        return values;
    }

    // Integers of different widths arrive in the same tagged form, so their letters share one case
    // and give a qint64. A null result can be a nil string or object as well as an error; failed()
    // tells them apart.
    QVariant readValue(char type, int depth)
    {
        switch (type) {
        case 'c': case 'C': case 's': case 'S': case 'i': case 'I':
        case 'l': case 'L': case 'q': case 'Q': {
            const auto v = readInteger();
            return v ? QVariant(*v) : QVariant();
        }
        case 'f': case 'd': {
            const auto v = readFloating(type == 'd');
            return v ? QVariant(*v) : QVariant();
        }
        case '*': case '%': case ':': {
            bool nil = false;
            const auto s = readSharedString(&nil);
            return s ? QVariant(*s) : QVariant();
        }
        case '+': {
            const auto head = readByte();
            bool nil = false;
            const auto s = head ? readUnsharedString(*head, &nil) : std::nullopt;
            return s ? QVariant(*s) : QVariant();
        }
        case '@':
            // One level deeper for an object held inside another, which is what the limit in
            // readObject counts.
            return readObject(depth + 1);
        default:
            fail(ClassicArchiveMalformed, QStringLiteral("Unsupported value type %1").arg(QChar::fromLatin1(type)));
            return {};
        }
    }

    bool isKindOf(int classIndex, const char *name) const
    {
        for (std::optional<int> c = classIndex; c; c = m_table.at(*c).classInfo.superclass) {
            if (m_table.at(*c).classInfo.name == name)
                return true;
        }
        return false;
    }

    // Reads nil, the number of an earlier object, or a new object. 84 93 84 01 2B 02 48 69 86 is a
    // new string "Hi" whose class is entry 1: the new tag, the class, the encoding "+", the
    // length, two letters and the end tag.
    QVariant readObject(int depth)
    {
        if (depth > ClassicUnarchiver::kMaxDepth) {
            fail(ClassicArchiveTooDeep, QStringLiteral("The archive nests too deeply"));
            return {};
        }
        const auto head = readByte();
        if (!head)
            return {};
        if (*head == kTagNil)
            return {};
        if (*head != kTagNew) {
            const auto number = integerWithHead(*head);
            if (!number)
                return {};
            const qint64 index = *number - kReferenceBase;
            if (index < 0 || index >= m_table.size() || m_table.at(qsizetype(index)).isClass) {
                fail(ClassicArchiveMalformed, QStringLiteral("An object reference points nowhere"));
                return {};
            }
            return m_table.at(qsizetype(index)).object;
        }
        // Reserves the object's number before its class and contents take theirs: the first object
        // of a stream is entry 0, its class entry 1 and that class's new superclass entry 2.
        const int slot = int(m_table.size());
        m_table.append(TableEntry{});
        const auto classIndex = readClass(depth + 1);
        if (!classIndex)
            return {};
        if (*classIndex < 0) {
            fail(ClassicArchiveMalformed, QStringLiteral("An object has no class"));
            return {};
        }
        QVariant value = readContents(*classIndex, depth);
        // readContents must have used up exactly what the class wrote. A subclass of NSString that
        // stores something extra passes isKindOf, has its text read and is refused here.
        const auto end = readByte();
        if (end && *end != kTagEndOfObject)
            fail(ClassicArchiveMalformed, QStringLiteral("An object has more contents than its class reads"));
        if (failed())
            return {};
        // Goes through the index because nested objects may have grown the table. Later references
        // to this number return the value kept here.
        m_table[slot].object = value;
        return value;
    }

    // Picks the layout by ancestry, so NSMutableArray is read through its superclass NSArray. A
    // branch has to consume all of the object's groups and leave the end tag to readObject.
    QVariant readContents(int classIndex, int depth)
    {
        if (isKindOf(classIndex, "NSString")) {
            const QVariantList group = readGroup("+", depth);
            // A nil text gives an empty QString, not a null result.
            return failed() ? QVariant() : QVariant(QString::fromUtf8(group.value(0).toByteArray()));
        }
        if (isKindOf(classIndex, "NSNumber")) {
            const QVariantList typeGroup = readGroup("*", depth);
            if (failed())
                return {};
            // The first group names the type of the second: after "i", the next group must have
            // the encoding "i". The list of letters keeps out strings, objects and arrays.
            const QByteArray valueType = typeGroup.value(0).toByteArray();
            if (valueType.size() != 1 || !QByteArrayLiteral("cCsSiIlLqQfd").contains(valueType.at(0))) {
                fail(ClassicArchiveMalformed, QStringLiteral("Unsupported number type"));
                return {};
            }
            const QVariantList group = readGroup(valueType, depth);
            return group.value(0);
        }
        if (isKindOf(classIndex, "NSData")) {
            const QVariantList lengthGroup = readGroup("i", depth);
            if (failed())
                return {};
            const qint64 length = lengthGroup.value(0).toLongLong();
            if (length < 0 || length > m_data.size() - m_pos) {
                fail(ClassicArchiveTruncated, QStringLiteral("Data runs past the end of the archive"));
                return {};
            }
            // The expected encoding carries the length, so five bytes have to follow as "[5c]";
            // readGroup refuses an array type that disagrees.
            const QVariantList group = readGroup("[" + QByteArray::number(length) + "c]", depth);
            return group.value(0).toByteArray();
        }
        if (isKindOf(classIndex, "NSArray")) {
            const QVariantList countGroup = readGroup("i", depth);
            if (failed())
                return {};
            const qint64 count = countGroup.value(0).toLongLong();
            if (count < 0 || count > m_data.size() - m_pos) { // each element takes at least a byte
                fail(ClassicArchiveMalformed, QStringLiteral("An array claims more elements than the archive holds"));
                return {};
            }
            QVariantList elements;
            // A nil element stays in the list as a null QVariant, so positions are kept.
            for (qint64 i = 0; i < count && !failed(); ++i)
                elements.append(readGroup("@", depth).value(0));
            return failed() ? QVariant() : QVariant(elements);
        }
        if (isKindOf(classIndex, "NSDictionary")) {
            // A count, then each key followed by its value.
            const QVariantList countGroup = readGroup("i", depth);
            if (failed())
                return {};
            const qint64 count = countGroup.value(0).toLongLong();
            // Key and value take at least a byte each, so 7 bytes left allow 3 entries at most.
            if (count < 0 || count > (m_data.size() - m_pos) / 2) {
                fail(ClassicArchiveMalformed, QStringLiteral("A dictionary claims more entries than the archive holds"));
                return {};
            }
            QVariantMap entries;
            for (qint64 i = 0; i < count && !failed(); ++i) {
                const QVariant key = readGroup("@", depth).value(0);
                const QVariant value = readGroup("@", depth).value(0);
                if (failed())
                    break;
                if (key.metaType().id() != QMetaType::QString) {
                    fail(ClassicArchiveMalformed, QStringLiteral("A dictionary key is not a string"));
                    break;
                }
                // If a key comes twice, the later value replaces the earlier one.
                entries.insert(key.toString(), value);
            }
            return failed() ? QVariant() : QVariant(entries);
        }
        fail(ClassicArchiveUnsupportedClass, QStringLiteral("Objects of class %1 are not read from classic archives")
                                                 .arg(QString::fromLatin1(m_table.at(classIndex).classInfo.name)));
        return {};
    }

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    // The string at position n answers the reference number n - 110, so nothing may be removed or
    // reordered.
    QList<QByteArray> m_strings;
    // Objects and classes in one sequence, in the order of their new tags.
    QList<TableEntry> m_table;
    Error m_error;
};

} // namespace

QVariant ClassicUnarchiver::unarchiveObjectWithData(const QByteArray &data, Error *error)
{
    return Reader(data).readRoot(error);
}

} // namespace mirvo
