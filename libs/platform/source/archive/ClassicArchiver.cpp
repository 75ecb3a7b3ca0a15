/*
 * Encodes a QVariant tree as a "streamtyped" archive in a single pass, appending to one buffer as
 * it recurses. Values are preceded by type strings, and objects by a class description that runs
 * up to the root class. Type strings and classes are written in full once and later as small
 * numbers, so the writer must count them in exactly the order in which a reader meets them. The
 * first error stops the walk, and the partial buffer is then discarded.
 */
#include "archive/ClassicArchiver.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <cmath>
#include <cstring>
#include <limits>

namespace mirvo {

namespace ClassicArchiverDetail {

// The tags the reader knows; see ClassicUnarchiver.cpp.
constexpr char kTagInteger2 = char(0x81);
constexpr char kTagInteger4 = char(0x82);
constexpr char kTagFloatingPoint = char(0x83);
constexpr char kTagNew = char(0x84);
constexpr char kTagNil = char(0x85);
constexpr char kTagEndOfObject = char(0x86);
// A byte from -110 to 127 is the integer itself, so no tag can be mistaken for a value.
constexpr qint64 kSmallestOneByte = -110; // -128 .. -111 are the tags
// References start at the lowest one-byte value to keep them short: number 0 is written as -110
// (byte 92), number 237 as 127, and 238 becomes 128, which needs the two-byte form.
constexpr qint64 kReferenceBase = -110;
constexpr int kStreamerVersion = 4;
constexpr int kSystemVersion = 1000;

// A class with its ancestors, linked from the most derived upwards; a null superclass ends the
// chain.
struct ClassChain
{
    const char *name;
    int version;
    const ClassChain *superclass;
};
constexpr ClassChain kNSObject{"NSObject", 0, nullptr};
constexpr ClassChain kNSString{"NSString", 1, &kNSObject};
constexpr ClassChain kNSValue{"NSValue", 0, &kNSObject};
constexpr ClassChain kNSNumber{"NSNumber", 0, &kNSValue};
constexpr ClassChain kNSData{"NSData", 0, &kNSObject};
constexpr ClassChain kNSArray{"NSArray", 0, &kNSObject};

// Holds the state of one archive. The numbering tables match only the bytes in m_out, so each
// archive needs a fresh Writer.
class Writer
{
public:
    // The order is fixed: version byte, signature, system version, then the root's type string and
    // the root. The signature does not enter the string table, so "@" always gets number 0. The
    // system version 1000 is written as 81 E8 03.
    QByteArray writeRoot(const QVariant &root, Error *error)
    {
        m_out.append(char(kStreamerVersion));
        writeUnsharedString("streamtyped");
        writeInteger(kSystemVersion);
        writeSharedString("@");
        writeObject(root, 0);
        if (!m_error.isNull()) {
            setError(error, m_error);
            return {};
        }
        return m_out;
    }

private:
    void fail(int code, const QString &text)
    {
        if (m_error.isNull())
            m_error = Error(QString::fromLatin1(kClassicArchiveErrorDomain), code, text);
    }

    // Takes the shortest form that cannot be confused with a tag. 5 is the single byte 05, while
    // -111 would look like a tag and goes as 81 91 FF.
    void writeInteger(qint64 value)
    {
        if (value >= kSmallestOneByte && value <= 127) {
            m_out.append(char(value));
        } else if (value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max()) {
            m_out.append(kTagInteger2);
            writeLittleEndian(quint64(value), 2);
        } else {
            m_out.append(kTagInteger4);
            writeLittleEndian(quint64(value), 4);
        }
    }

    // Works on the bit pattern, so negative numbers come out in two's complement and doubles can
    // use it too.
    void writeLittleEndian(quint64 bits, int byteCount)
    {
        for (int i = 0; i < byteCount; ++i)
            m_out.append(char((bits >> (8 * i)) & 0xff));
    }

    void writeUnsharedString(const QByteArray &bytes)
    {
        writeInteger(bytes.size());
        m_out.append(bytes);
    }

    // Numbers strings by first appearance. In an archive of one string, "@" is 0, "NSString" 1,
    // "NSObject" 2 and "+" 3. Class names and type strings share this table.
    void writeSharedString(const QByteArray &bytes)
    {
        const auto known = m_strings.constFind(bytes);
        if (known != m_strings.cend()) {
            writeInteger(*known + kReferenceBase);
            return;
        }
        // The size is read before the insertion, so it is the new string's own number, counted
        // from 0.
        m_strings.insert(bytes, m_strings.size());
        m_out.append(kTagNew);
        writeUnsharedString(bytes);
    }

    // A class once in full, then by reference; the table counts objects and
    // classes together, as the reader's does.
    void writeClass(const ClassChain *chain)
    {
        if (!chain) {
            m_out.append(kTagNil);
            return;
        }
        const auto known = m_classes.constFind(chain->name);
        if (known != m_classes.cend()) {
            writeInteger(*known + kReferenceBase);
            return;
        }
        // The number is taken before the superclass is written, so a class comes before its
        // ancestors. For a first string object, the object is 0, NSString 1 and NSObject 2.
        m_classes.insert(chain->name, m_tableSize++);
        m_out.append(kTagNew);
        writeSharedString(chain->name);
        writeInteger(chain->version);
        // Ends in a nil the first time a root class is written; later chains stop early at a
        // reference to an ancestor already known.
        writeClass(chain->superclass);
    }

    void beginObject(const ClassChain &chain)
    {
        m_out.append(kTagNew);
        // Objects are never referred to again here, and equal values are written out each time.
        // They must still be counted, and before their class, or every later class reference would
        // be off.
        ++m_tableSize;
        writeClass(&chain);
    }

    // Writes one object from its new tag to its end tag. A nil is the tag alone, with no class and
    // no end tag, and is accepted as the root but not inside an array.
    void writeObject(const QVariant &value, int nesting)
    {
        if (!m_error.isNull())
            return;
        if (!value.isValid()) {
            m_out.append(kTagNil);
            return;
        }
        switch (value.metaType().id()) {
        case QMetaType::QString:
            beginObject(kNSString);
            writeSharedString("+");
            writeUnsharedString(value.toString().toUtf8());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            beginObject(kNSData);
            writeSharedString("i");
            writeInteger(bytes.size());
            // The length is part of the type string, so five bytes are announced as "[5c]". Data
            // of the same length later reuses that string by reference.
            writeSharedString("[" + QByteArray::number(bytes.size()) + "c]");
            m_out.append(bytes);
            break;
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList:
            writeArray(value.toList(), nesting);
            break;
        case QMetaType::Bool:
            beginNumber("c");
            writeInteger(value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
            writeIntegralNumber(value);
            break;
        case QMetaType::Double: case QMetaType::Float:
            writeDouble(value.toDouble());
            break;
        default:
            fail(ClassicArchiveUnsupportedClass, QStringLiteral("Values of type %1 are not written to classic archives")
                                                     .arg(QString::fromLatin1(value.metaType().name())));
            return;
        }
        m_out.append(kTagEndOfObject);
    }

    void writeArray(const QVariantList &elements, int nesting)
    {
        // The root array has nesting 0. Besides limiting the format's depth, this bounds the
        // recursion between writeArray() and writeObject().
        if (nesting >= ClassicArchiver::kMaxNesting) {
            fail(ClassicArchiveTooDeep, QStringLiteral("The arrays nest too deeply for a classic archive"));
            return;
        }
        beginObject(kNSArray);
        writeSharedString("i");
        writeInteger(elements.size());
        for (const QVariant &element : elements) {
            if (!element.isValid()) {
                fail(ClassicArchiveMalformed, QStringLiteral("An array cannot hold a nil"));
                return;
            }
            // Each member has its own type string; as "@" is already known from the root, this
            // costs the single byte 92.
            writeSharedString("@");
            writeObject(element, nesting + 1);
            // Leaves at the first failed member; writeRoot() drops whatever was appended.
            if (!m_error.isNull())
                return;
        }
    }

    // Writes all that precedes the value; the caller must append the value itself next.
    void beginNumber(const QByteArray &type)
    {
        beginObject(kNSNumber);
        writeSharedString("*");
        // Under "*" the type is the data, a string that describes the number; the second copy is
        // the type string of the value that follows. The second is therefore always a reference.
        writeSharedString(type);
        writeSharedString(type);
    }

    void writeIntegralNumber(const QVariant &value)
    {
        const bool isUnsigned = value.metaType().id() == QMetaType::ULongLong || value.metaType().id() == QMetaType::ULong;
        const quint64 unsignedValue = value.toULongLong();
        const qint64 signedValue = value.toLongLong();
        // The unsigned test comes first because a value above 2^63-1 has no valid signed form.
        // UInt needs no such care, as qint64 holds its whole range: 3000000000 passes here, fails
        // the 32-bit test and goes on as a double.
        if (!isUnsigned || unsignedValue <= quint64(std::numeric_limits<qint64>::max())) {
            if (signedValue >= std::numeric_limits<qint32>::min() && signedValue <= std::numeric_limits<qint32>::max()) {
                beginNumber("i");
                writeInteger(signedValue);
                return;
            }
        }
        // Wider integers go as doubles, which the reader takes for any number,
        // but only where no digit is lost.
        const double asDouble = isUnsigned ? double(unsignedValue) : double(signedValue);
        const bool exact = std::abs(asDouble) <= 9007199254740992.0; // 2^53
        if (!exact) {
            fail(ClassicArchiveUnsupportedClass, QStringLiteral("The number %1 does not fit a classic archive exactly")
                                                     .arg(value.toString()));
            return;
        }
        writeDouble(asDouble);
    }

    void writeDouble(double value)
    {
        beginNumber("d");
        // The tag is followed by all eight bytes, even for whole numbers, lowest byte first: 1.5
        // becomes 83, six zero bytes, F8 3F.
        m_out.append(kTagFloatingPoint);
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        writeLittleEndian(bits, 8);
    }

    QByteArray m_out;
    QHash<QByteArray, qint64> m_strings;
    // Maps a class name to its number in the count shared with objects, unlike m_strings, which
    // numbers its entries on its own.
    QHash<QByteArray, qint64> m_classes;
    qint64 m_tableSize = 0;
    Error m_error;
};

} // namespace ClassicArchiverDetail

QByteArray ClassicArchiver::archivedDataWithRootObject(const QVariant &rootObject, Error *error)
{
    return ClassicArchiverDetail::Writer().writeRoot(rootObject, error);
}

} // namespace mirvo
