/*
 * Turns a QVariant tree into the bytes of a binary property list in two passes. The first walks
 * the value recursively and gives each object an index: plain values are encoded at once into one
 * byte buffer and looked up in a hash table so that equal ones share an index, while arrays and
 * dictionaries keep only index lists. The second pass runs after the whole walk has succeeded,
 * because the width of a reference depends on the final object count and each offset depends on
 * that width. Errors are recorded once and passed up as false, so a failed walk never reaches the
 * second pass.
 */
#include "archive/BinaryPropertyListWriter.h"

#include "archive/PlistUid.h"
#include "archive/PropertyList.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace mirvo {

namespace {

// The array also holds a terminating NUL; layOut() copies just kHeaderSize bytes, which leaves it
// out.
constexpr char kMagic[] = "bplist00";
constexpr std::uint64_t kHeaderSize = 8;
constexpr std::uint64_t kTrailerSize = 32;

// Object markers: the type in the high nibble, a size or count in the low.
enum Marker : std::uint8_t {
    // These two are whole one-byte objects: the low nibble tells them apart and is not a size.
    kFalse = 0x08,
    kTrue = 0x09,
    kInteger = 0x10,
    kReal = 0x20,
    kDate = 0x30,
    kData = 0x40,
    kAsciiString = 0x50,
    kUtf16String = 0x60,
    kUid = 0x80,
    kArray = 0xA0,
    kDictionary = 0xD0,
};
// A low nibble of 0xF: the count follows as an integer object.
constexpr std::uint64_t kLongCount = 0x0F;
// Header, count marker and count: at most 1 + 1 + 8 bytes.
constexpr int kMaxHeaderSize = 10;

// Also picks the width of references and offsets, so 255 gives 1 and 256 gives 2. Three-byte
// widths are not used, since 65536 already goes to 4.
int widthFor(std::uint64_t value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

// Integer markers store the width as a power of two: 1, 2, 4 and 8 become 0, 1, 2 and 3. Any other
// argument would come out as 3.
int log2Width(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

// Fills from the last byte back while shifting the value down, so the lowest byte ends up last.
// Bits above the width are dropped, so callers choose a width that holds the value.
void putBigEndian(char *out, std::uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char(value & 0xFF);
        value >>= 8;
    }
}

// An integer object. Negative numbers always take eight bytes, the others
// the fewest of 1, 2, 4 or 8.
int encodeInteger(std::int64_t value, char *out)
{
    // 300 takes two bytes and becomes 11 01 2C. A negative number needs all eight, as the shorter
    // forms are kept for non-negative values: 255 is 10 FF, while -1 is 13 followed by eight FF
    // bytes.
    const int width = value < 0 ? 8 : widthFor(std::uint64_t(value));
    out[0] = char(kInteger | log2Width(width));
    putBigEndian(out + 1, std::uint64_t(value), width);
    return 1 + width;
}

// Returns the bytes used. A count of 14 fits the marker, so a string of 14 ASCII characters starts
// with 5E; 15 is the escape value itself and must be spelled out as 5F 10 0F.
int encodeHeader(std::uint8_t type, std::uint64_t count, char *out)
{
    if (count < kLongCount) {
        out[0] = char(type | count);
        return 1;
    }
    out[0] = char(type | kLongCount);
    return 1 + encodeInteger(std::int64_t(count), out + 1);
}

// Must agree with encodeHeader() for every count: layOut() places objects by this size and then
// writes them with that function. For 15 it gives 2 + 1 = 3, the length of 5F 10 0F.
int headerSize(std::uint64_t count)
{
    return count < kLongCount ? 1 : 2 + widthFor(count);
}

// Dates are stored as seconds from this moment; earlier ones come out negative.
const QDateTime &referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

// Hashes the encoded bytes, so a stored leaf can be hashed again from its Object alone when the
// table grows.
std::size_t BinaryPropertyListWriter::leafHash(std::uint64_t begin, std::uint64_t size) const
{
    return std::hash<std::string_view>()(std::string_view(m_leafBytes.data() + begin, size));
}

// Starts at 1024 slots and doubles from there, which keeps the size a power of two as the mask
// requires. Entries are already distinct, so moving them needs only a free slot and no comparison
// of bytes. The slot of an entry depends on the mask, so all are placed anew.
void BinaryPropertyListWriter::growLeafTable()
{
    std::vector<std::uint64_t> table(std::max<std::size_t>(1024, 2 * m_leafTable.size()), 0);
    const std::size_t mask = table.size() - 1;
    for (const std::uint64_t entry : m_leafTable) {
        if (entry == 0)
            continue;
        const Object &object = m_objects[entry - 1];
        std::size_t slot = leafHash(object.begin, object.count) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = entry;
    }
    m_leafTable = std::move(table);
}

// Sizes other than 1, 2, 4 and 8 round up to the next of them.
int BinaryPropertyListWriter::validWidth(int bytes)
{
    return bytes <= 1 ? 1 : bytes <= 2 ? 2 : bytes <= 4 ? 4 : 8;
}

void BinaryPropertyListWriter::setMinimumOffsetSize(int bytes)
{
    m_minOffsetSize = validWidth(bytes);
}

void BinaryPropertyListWriter::setMinimumReferenceSize(int bytes)
{
    m_minRefSize = validWidth(bytes);
}

// Keeps the first error. Returning false lets a caller report and leave in one statement.
bool BinaryPropertyListWriter::fail(const QString &text)
{
    if (m_error.isNull())
        m_error = Error(QString::fromLatin1(kPropertyListErrorDomain), PropertyListWriteInvalid, text);
    return false;
}

// Expects the new leaf to run from begin to the end of m_leafBytes, with nothing appended after
// it; only then can a duplicate be dropped by cutting the buffer back to begin.
std::uint64_t BinaryPropertyListWriter::finishLeaf(std::uint64_t begin)
{
    const std::uint64_t size = std::uint64_t(m_leafBytes.size()) - begin;
    // At most half full, so that probes stay short.
    if (2 * (m_leafCount + 1) > m_leafTable.size())
        growLeafTable();
    const std::size_t mask = m_leafTable.size() - 1;
    const char *bytes = m_leafBytes.data();
    // The search ends because the table always has empty slots. It wraps at the end through the
    // mask, and an empty slot proves that the leaf is new, as entries are never removed.
    for (std::size_t slot = leafHash(begin, size) & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = m_leafTable[slot];
        if (entry == 0) {
            // Taken before the push, so size() is the new object's index and the extra one keeps
            // index 0 distinct from an empty slot.
            m_leafTable[slot] = m_objects.size() + 1;
            ++m_leafCount;
            m_objects.push_back({begin, size, Kind::Leaf});
            return m_objects.size() - 1;
        }
        const Object &object = m_objects[entry - 1];
        // Different leaves can share a hash or a probe run, so the bytes decide. The integer 1 (10
        // 01) and the real 1.0 (marker 23) therefore stay separate objects.
        if (object.count == size && std::memcmp(bytes + object.begin, bytes + begin, size) == 0) {
            m_leafBytes.resize(begin);
            return entry - 1;
        }
    }
}

// ASCII when every character is, as readers keep ASCII strings only up to
// a NUL; UTF-16 big-endian otherwise, one unit per QChar.
std::uint64_t BinaryPropertyListWriter::addString(const QString &text)
{
    // constData(), not utf16(), which copies literals to add a terminator.
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const std::uint64_t length = std::uint64_t(text.size());
    bool ascii = true;
    for (std::uint64_t i = 0; i < length && ascii; ++i)
        ascii = units[i] != 0 && units[i] < 0x80;

    // From here to finishLeaf() nothing else may append to m_leafBytes. An empty string is just
    // the byte 50.
    const std::uint64_t begin = m_leafBytes.size();
    char header[kMaxHeaderSize];
    m_leafBytes.append(header, std::size_t(encodeHeader(ascii ? kAsciiString : kUtf16String, length, header)));
    if (ascii) {
        const std::size_t at = m_leafBytes.size();
        m_leafBytes.resize(at + length);
        char *out = m_leafBytes.data() + at;
        for (std::uint64_t i = 0; i < length; ++i)
            out[i] = char(units[i]);
        return finishLeaf(begin);
    }
    const std::size_t at = m_leafBytes.size();
    // The header counts UTF-16 units, not bytes, so the room needed is twice the length. A lone
    // U+00E9 becomes 61 00 E9.
    m_leafBytes.resize(at + 2 * length);
    char *out = m_leafBytes.data() + at;
    for (std::uint64_t i = 0; i < length; ++i) {
        char16_t unit = units[i];
        // A surrogate without its partner is no character: readers drop
        // or refuse the string.
        if (isHighSurrogate(unit)) {
            // A valid pair is written in one turn: the high half here, then i moves on so that the
            // common line below writes the low half. Otherwise the next turn would see the low
            // half alone and replace it.
            if (i + 1 < length && isLowSurrogate(units[i + 1])) {
                putBigEndian(out + 2 * i, unit, 2);
                ++i;
                unit = units[i];
            } else {
                unit = 0xFFFD;
            }
        } else if (isLowSurrogate(unit)) {
            unit = 0xFFFD;
        }
        putBigEndian(out + 2 * i, unit, 2);
    }
    return finishLeaf(begin);
}

// Claims its object index before visiting the members, so a container always precedes its contents
// and the root gets index 0. Containers are not shared: an array that occurs twice is stored
// twice.
bool BinaryPropertyListWriter::addArray(const QVariantList &list, int depth, std::uint64_t *index)
{
    *index = m_objects.size();
    m_objects.push_back({0, 0, Kind::Array});
    const std::uint64_t count = std::uint64_t(list.size());
    const std::uint64_t begin = m_refs.size();
    // The block is reserved up front so that this array's references stay contiguous while nested
    // containers append theirs behind it. Those appends can move the vector, hence positions
    // rather than pointers, and a local for the member's index.
    m_refs.resize(begin + count);
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t member = 0;
        if (!add(list.at(qsizetype(i)), depth + 1, &member))
            return false;
        m_refs[begin + i] = member;
    }
    // Replaces the placeholder. It stays in place when a member fails, but then layOut() is not
    // run.
    m_objects[*index] = {begin, count, Kind::Array};
    return true;
}

// All keys first, then all values, as the format stores them.
bool BinaryPropertyListWriter::addDictionary(const QVariantMap &map, int depth, std::uint64_t *index)
{
    *index = m_objects.size();
    m_objects.push_back({0, 0, Kind::Dictionary});
    const std::uint64_t count = std::uint64_t(map.size());
    const std::uint64_t begin = m_refs.size();
    // With three pairs, the keys take slots begin to begin + 2 and the values begin + 3 to begin +
    // 5.
    m_refs.resize(begin + 2 * count);
    std::uint64_t i = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
        // Readers keep keys as C strings.
        if (it.key().contains(QChar(0)))
            return fail(QStringLiteral("Keys with NUL characters cannot be written."));
        m_refs[begin + i] = addString(it.key());
    }
    i = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it, ++i) {
        std::uint64_t value = 0;
        if (!add(it.value(), depth + 1, &value))
            return false;
        m_refs[begin + count + i] = value;
    }
    m_objects[*index] = {begin, count, Kind::Dictionary};
    return true;
}

// On success *index names the object that holds the value, either new or an equal leaf stored
// earlier. The root is at depth 0 and only containers add to it; the limit also bounds the
// recursion.
bool BinaryPropertyListWriter::add(const QVariant &value, int depth, std::uint64_t *index)
{
    if (depth > PropertyList::kMaxDepth)
        return fail(QStringLiteral("The value nests too deeply for a property list."));

    char bytes[kMaxHeaderSize];
    const auto leaf = [&](int size) {
        const std::uint64_t begin = m_leafBytes.size();
        m_leafBytes.append(bytes, std::size_t(size));
        *index = finishLeaf(begin);
        return true;
    };
    // Copies the bit pattern of the double and writes it big-endian; the 3 stands for 2^3 = 8
    // bytes. 1.5 becomes 23 3F F8 and six zero bytes.
    const auto eightBytes = [&](std::uint8_t marker, double number) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        bytes[0] = char(marker | 3);
        putBigEndian(bytes + 1, bits, 8);
        return leaf(9);
    };

    // The id of a custom type is assigned at run time and cannot be a case label, so this type is
    // tested before the switch.
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<PlistUid>()) {
        const std::uint64_t uid = value.value<PlistUid>().value();
        // The reader refuses wider uids; no archive has that many objects.
        if (uid > std::numeric_limits<std::uint32_t>::max())
            return fail(QStringLiteral("Uids above 2^32-1 cannot be written."));
        const int width = widthFor(uid);
        // Unlike integers, uids store the width minus one, not its logarithm: 300 becomes 81 01
        // 2C.
        bytes[0] = char(kUid | (width - 1));
        putBigEndian(bytes + 1, uid, width);
        return leaf(1 + width);
    }

    switch (type.id()) {
    case QMetaType::Bool:
        bytes[0] = char(value.toBool() ? kTrue : kFalse);
        return leaf(1);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return leaf(encodeInteger(value.toLongLong(), bytes));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Wider integers take 16 bytes, which the reader cannot tell from
        // negative ones.
        const quint64 number = value.toULongLong();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return fail(QStringLiteral("Integers above 2^63-1 cannot be written."));
        return leaf(encodeInteger(qint64(number), bytes));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return eightBytes(kReal, value.toDouble());
    case QMetaType::QString:
        *index = addString(value.toString());
        return true;
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        const std::uint64_t begin = m_leafBytes.size();
        m_leafBytes.append(bytes, std::size_t(encodeHeader(kData, std::uint64_t(data.size()), bytes)));
        m_leafBytes.append(data.constData(), std::size_t(data.size()));
        *index = finishLeaf(begin);
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return fail(QStringLiteral("An invalid date cannot be written."));
        // The reader holds dates as 32-bit seconds from the reference date.
        const double seconds = double(referenceDate().msecsTo(date)) / 1000.0;
        if (seconds < double(std::numeric_limits<std::int32_t>::min())
            || seconds > double(std::numeric_limits<std::int32_t>::max()))
            return fail(QStringLiteral("Dates before 1933 or after 2069 cannot be written."));
        return eightBytes(kDate, seconds);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return addArray(value.toList(), depth, index);
    case QMetaType::QVariantMap:
        return addDictionary(value.toMap(), depth, index);
    case QMetaType::QVariantHash: {
        // Keys in order, as for maps, so that equal values give equal bytes.
        QVariantMap sorted;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        return addDictionary(sorted, depth, index);
    }
    default:
        break;
    }
    return fail(value.isValid() ? QStringLiteral("A %1 value has no property-list form.")
                                      .arg(QString::fromLatin1(type.name()))
                                : QStringLiteral("A nil value has no property-list form."));
}

// Needs at least one object, which a successful add() guarantees; count - 1 and offsets.back()
// rely on it.
QByteArray BinaryPropertyListWriter::layOut() const
{
    const std::uint64_t count = m_objects.size();
    // The largest index decides, not the count: 256 objects still fit one-byte references, 257
    // need two.
    const int refSize = std::max(m_minRefSize, widthFor(count - 1));

    std::vector<std::uint64_t> offsets(count);
    std::uint64_t position = kHeaderSize;
    for (std::uint64_t i = 0; i < count; ++i) {
        const Object &object = m_objects[i];
        offsets[i] = position;
        switch (object.kind) {
        case Kind::Leaf:
            position += object.count;
            break;
        case Kind::Array:
            position += std::uint64_t(headerSize(object.count)) + object.count * std::uint64_t(refSize);
            break;
        case Kind::Dictionary:
            position += std::uint64_t(headerSize(object.count)) + 2 * object.count * std::uint64_t(refSize);
            break;
        }
    }
    const std::uint64_t tableOffset = position;
    // Offsets rise with the index, so the last is the largest. The table's own position may exceed
    // this width, as the trailer gives it eight bytes.
    const int offsetSize = std::max(m_minOffsetSize, widthFor(offsets.back()));

    // The size is exact and the memory starts uninitialized, so the writes below must cover every
    // byte. A lone true takes 8 + 1 + 1 + 32 = 42 bytes, with its offset 8 stored at position 9.
    QByteArray result(qsizetype(tableOffset + count * std::uint64_t(offsetSize) + kTrailerSize), Qt::Uninitialized);
    char *out = result.data();
    std::memcpy(out, kMagic, kHeaderSize);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Object &object = m_objects[i];
        char *at = out + offsets[i];
        if (object.kind == Kind::Leaf) {
            std::memcpy(at, m_leafBytes.data() + object.begin, object.count);
            continue;
        }
        const bool dictionary = object.kind == Kind::Dictionary;
        at += encodeHeader(dictionary ? kDictionary : kArray, object.count, at);
        const std::uint64_t refs = dictionary ? 2 * object.count : object.count;
        for (std::uint64_t r = 0; r < refs; ++r, at += refSize)
            putBigEndian(at, m_refs[object.begin + r], refSize);
    }
    char *table = out + tableOffset;
    for (std::uint64_t i = 0; i < count; ++i)
        putBigEndian(table + i * std::uint64_t(offsetSize), offsets[i], offsetSize);

    // Five unused bytes, the sort version, the two integer sizes, the object
    // count, the top object (always the first) and where the table starts.
    char *trailer = table + count * std::uint64_t(offsetSize);
    std::memset(trailer, 0, 6);
    trailer[6] = char(offsetSize);
    trailer[7] = char(refSize);
    putBigEndian(trailer + 8, count, 8);
    putBigEndian(trailer + 16, 0, 8);
    putBigEndian(trailer + 24, tableOffset, 8);
    return result;
}

QByteArray BinaryPropertyListWriter::write(const QVariant &value, Error *error)
{
    // Drops what an earlier call left, so one writer can be used repeatedly; stale objects would
    // otherwise shift the root from index 0. The minimum widths are settings and stay.
    m_leafBytes.clear();
    m_refs.clear();
    m_objects.clear();
    m_leafTable.clear();
    m_leafCount = 0;
    m_error = Error();

    // The first object added is the top object.
    std::uint64_t top = 0;
    if (!add(value, 0, &top)) {
        setError(error, m_error);
        return QByteArray();
    }
    return layOut();
}

} // namespace mirvo
