/*
 * Checks the structure of a binary property list without building any values from it. The trailer
 * is read first, because it gives the sizes, counts and table position on which all later reads
 * depend. A walk from the top object then visits what is reachable, testing each object's type and
 * extent, dictionary keys, reference loops, nesting depth and the number of values after
 * expansion. The first problem ends the check with an error that says either damaged or too
 * complex.
 */
#include "archive/BinaryPropertyListCheck.h"

#include "archive/PropertyList.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace mirvo {

namespace {

constexpr std::uint64_t kHeaderSize = 8;
constexpr std::uint64_t kTrailerSize = 32;

// The result is false in every case, so a caller can report and leave in a single return
// statement.
bool corrupt(Error *error, const QString &why)
{
    setError(error, Error(QString::fromLatin1(kPropertyListErrorDomain), PropertyListReadCorrupt,
                          QStringLiteral("The binary property list is damaged: %1.").arg(why)));
    return false;
}

bool tooComplex(Error *error, const QString &why)
{
    setError(error, Error(QString::fromLatin1(kPropertyListErrorDomain), PropertyListReadTooComplex,
                          QStringLiteral("The binary property list is too complex: %1.").arg(why)));
    return false;
}

} // namespace

BinaryPropertyListCheck::BinaryPropertyListCheck(const QByteArray &data, int maxDepth, std::int64_t maxExpandedValues)
    : m_data(data), m_maxDepth(maxDepth), m_maxExpanded(maxExpandedValues)
{
}

// Reads a big-endian number: the bytes 01 02 give 1 * 256 + 2 = 258. There is no range check here,
// so callers must have made sure that all the bytes lie inside the data. Widths go up to 8, which
// just fills the result.
std::uint64_t BinaryPropertyListCheck::readUInt(std::uint64_t pos, int width) const
{
    std::uint64_t value = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_data.constData());
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[pos + std::uint64_t(i)];
    return value;
}

// Fills in the trailer fields and establishes the limits that the other methods take for granted:
// integer sizes from 1 to 8, a top object that exists, and object offsets that lie between the
// header and the offset table.
bool BinaryPropertyListCheck::readTrailer(Error *error)
{
    const std::uint64_t size = std::uint64_t(m_data.size());
    // The minimum is 8 + 1 + 32 = 41 bytes. It also keeps the subtraction below from wrapping
    // around.
    if (size < kHeaderSize + 1 + kTrailerSize)
        return corrupt(error, QStringLiteral("too short"));
    if (std::memcmp(m_data.constData(), "bplist00", 8) != 0)
        return corrupt(error, QStringLiteral("no bplist00 header"));

    const std::uint64_t trailer = size - kTrailerSize;
    m_offsetSize = int(static_cast<unsigned char>(m_data[qsizetype(trailer + 6)]));
    m_refSize = int(static_cast<unsigned char>(m_data[qsizetype(trailer + 7)]));
    m_objectCount = readUInt(trailer + 8, 8);
    m_topObject = readUInt(trailer + 16, 8);
    m_tableOffset = readUInt(trailer + 24, 8);

    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        return corrupt(error, QStringLiteral("bad integer sizes in the trailer"));
    if (m_objectCount == 0 || m_topObject >= m_objectCount)
        return corrupt(error, QStringLiteral("bad object count or top object"));
    if (m_tableOffset < kHeaderSize + 1 || m_tableOffset >= trailer)
        return corrupt(error, QStringLiteral("offset table out of range"));
    // Dividing avoids the overflow that multiplying a huge count could cause. With 10 bytes of
    // table and 2-byte offsets, at most 5 objects pass. This also ties the arrays allocated in
    // walk to the size of the file.
    if (m_objectCount > (trailer - m_tableOffset) / std::uint64_t(m_offsetSize))
        return corrupt(error, QStringLiteral("offset table larger than the file"));
    // Every offset is tested here, once, so readObject can read an object's marker byte without a
    // check of its own.
    for (std::uint64_t i = 0; i < m_objectCount; ++i) {
        const std::uint64_t offset = readUInt(m_tableOffset + i * std::uint64_t(m_offsetSize), m_offsetSize);
        if (offset < kHeaderSize || offset >= m_tableOffset)
            return corrupt(error, QStringLiteral("object offset out of range"));
    }
    return true;
}

// Works out the length of a string, data block or container and moves the position to the first
// payload byte. The bytes 5F 10 14 show the long form: the low half F says that an integer
// follows, 10 marks it as one byte wide, and 14 gives length 20. The position then moves on by 2.
bool BinaryPropertyListCheck::readLength(std::uint64_t *pos, std::uint8_t low, std::uint64_t *length,
                                         Error *error) const
{
    if (low != 0x0F) {
        *length = low;
        return true;
    }
    // The length follows as an integer object.
    if (*pos >= m_tableOffset)
        return corrupt(error, QStringLiteral("length out of range"));
    const auto marker = static_cast<unsigned char>(m_data[qsizetype(*pos)]);
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return corrupt(error, QStringLiteral("bad length marker"));
    const int width = 1 << (marker & 0x0F);
    // The test above ensured that the position is before the table, so this subtraction cannot
    // wrap, whereas adding the width to the position would need a check of its own.
    if (m_tableOffset - *pos - 1 < std::uint64_t(width))
        return corrupt(error, QStringLiteral("length out of range"));
    *length = readUInt(*pos + 1, width);
    *pos += 1 + std::uint64_t(width);
    return true;
}

// Decodes one marker and checks that the object's payload ends before the offset table. The index
// must be below the object count. The result is reset first, and only containers set a reference
// count, which is how walk recognises objects without children.
bool BinaryPropertyListCheck::readObject(std::uint64_t index, Object *object, Error *error) const
{
    std::uint64_t pos = readUInt(m_tableOffset + index * std::uint64_t(m_offsetSize), m_offsetSize);
    const auto marker = static_cast<unsigned char>(m_data[qsizetype(pos)]);
    ++pos;
    const std::uint8_t type = marker >> 4;
    const std::uint8_t low = marker & 0x0F;
    // The marker may be the last byte before the table, in which case the room left is zero.
    const std::uint64_t room = m_tableOffset - pos;
    std::uint64_t bytes = 0;
    *object = Object();
    object->type = type;

    switch (type) {
    case 0x0:
        // Only the two booleans are accepted; null and fill bytes are refused.
        if (low != 0x08 && low != 0x09)
            return corrupt(error, QStringLiteral("unsupported simple object"));
        return true;
    case 0x1:
        if (low > 4)
            return corrupt(error, QStringLiteral("bad integer size"));
        // The low half is a power of two: 0 means one byte and 4 means sixteen.
        bytes = std::uint64_t(1) << low;
        break;
    case 0x2:
        if (low != 2 && low != 3)
            return corrupt(error, QStringLiteral("bad real size"));
        bytes = std::uint64_t(1) << low;
        break;
    case 0x3: {
        if (low != 3)
            return corrupt(error, QStringLiteral("bad date size"));
        if (room < 8)
            return corrupt(error, QStringLiteral("date out of range"));
        const std::uint64_t bits = readUInt(pos, 8);
        double seconds;
        // Copying the bits is the well-defined way to view an integer as a double.
        std::memcpy(&seconds, &bits, sizeof seconds);
        // Dates are held as 32-bit seconds from 2001 once read.
        if (!std::isfinite(seconds) || seconds < double(std::numeric_limits<std::int32_t>::min())
            || seconds > double(std::numeric_limits<std::int32_t>::max()))
            return corrupt(error, QStringLiteral("date beyond the supported range"));
        return true;
    }
    case 0x4:
    case 0x5: {
        if (!readLength(&pos, low, &bytes, error))
            return false;
        break;
    }
    case 0x6: {
        std::uint64_t units = 0;
        if (!readLength(&pos, low, &units, error))
            return false;
        // The length is a count of 16-bit units, so doubling it must not wrap to a small number
        // that would pass the final range test.
        if (units > std::numeric_limits<std::uint64_t>::max() / 2)
            return corrupt(error, QStringLiteral("string length out of range"));
        bytes = units * 2;
        break;
    }
    case 0x8:
        if (low != 0 && low != 1 && low != 3 && low != 7)
            return corrupt(error, QStringLiteral("bad uid size"));
        // The low half holds the size minus one, so 0, 1, 3 and 7 stand for 1, 2, 4 and 8 bytes.
        bytes = std::uint64_t(low) + 1;
        break;
    case 0xA:
    case 0xD: {
        std::uint64_t count = 0;
        if (!readLength(&pos, low, &count, error))
            return false;
        // A dictionary stores all its key references first and then its value references. Three
        // pairs make six references, of which the first three are keys.
        const std::uint64_t refs = type == 0xD ? 2 : 1;
        const std::uint64_t available = (m_tableOffset - pos) / std::uint64_t(m_refSize);
        // Comparing against a quotient keeps the products below from overflowing, however large
        // the stored count is.
        if (count > available / refs)
            return corrupt(error, QStringLiteral("container larger than the file"));
        object->refsAt = pos;
        object->refCount = count * refs;
        object->keyCount = type == 0xD ? count : 0;
        bytes = object->refCount * std::uint64_t(m_refSize);
        break;
    }
    default:
        return corrupt(error, QStringLiteral("unsupported object type 0x%1").arg(type, 0, 16));
    }
    // One shared test for all the cases that set a byte count. The position is never past the
    // table here, so the difference cannot wrap.
    if (bytes > m_tableOffset - pos)
        return corrupt(error, QStringLiteral("object runs past the object table"));
    object->payloadAt = pos;
    object->payloadBytes = bytes;
    return true;
}

// The number must be below the object's refCount; readObject has already checked that the
// references fit. The returned index itself is unchecked, so walk compares it with the object
// count.
std::uint64_t BinaryPropertyListCheck::reference(const Object &object, std::uint64_t n) const
{
    return readUInt(object.refsAt + n * std::uint64_t(m_refSize), m_refSize);
}

// Keys are strings without NUL characters: the parser keeps keys as C
// strings and cannot hold them otherwise.
bool BinaryPropertyListCheck::checkKey(std::uint64_t index, Error *error) const
{
    Object key;
    if (!readObject(index, &key, error))
        return false;
    if (key.type != 0x5 && key.type != 0x6)
        return corrupt(error, QStringLiteral("dictionary key that is not a string"));
    const char *bytes = m_data.constData() + key.payloadAt;
    if (key.type == 0x5) {
        if (std::memchr(bytes, 0, std::size_t(key.payloadBytes)))
            return corrupt(error, QStringLiteral("dictionary key with a NUL character"));
    } else {
        // A single zero byte is normal in 16-bit text, as in 00 41 for "A", so both bytes of a
        // unit must be zero. The payload is twice the unit count and therefore even.
        for (std::uint64_t i = 0; i < key.payloadBytes; i += 2) {
            if (bytes[i] == 0 && bytes[i + 1] == 0)
                return corrupt(error, QStringLiteral("dictionary key with a NUL character"));
        }
    }
    return true;
}

bool BinaryPropertyListCheck::walk(Error *error)
{
    // Depth-first, iteratively, so that the check itself cannot exhaust
    // the stack; each object is examined once, its expansion remembered.
    std::vector<Mark> marks(m_objectCount, Mark::Unvisited);
    // Shared objects count once for each reference. If an array refers twice to an inner array of
    // ten plain values, the inner one counts 11 and the outer one 1 + 11 + 11 = 23. A small file
    // can therefore stand for a very large tree.
    std::vector<std::int64_t> expanded(m_objectCount, 0);
    struct Frame
    {
        std::uint64_t index;
        Object object;
        std::uint64_t next;
        std::int64_t total;
    };
    std::vector<Frame> stack;

    auto open = [&](std::uint64_t index) -> bool {
        Object object;
        if (!readObject(index, &object, error))
            return false;
        marks[index] = Mark::Open;
        // The total starts at 1, for the object itself.
        stack.push_back({index, object, 0, 1});
        if (int(stack.size()) > m_maxDepth)
            return tooComplex(error, QStringLiteral("nesting deeper than %1 levels").arg(m_maxDepth));
        return true;
    };

    if (!open(m_topObject))
        return false;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        // An object without references gets here on its first turn, so plain values and finished
        // containers are handled alike.
        if (frame.next == frame.object.refCount) {
            marks[frame.index] = Mark::Done;
            expanded[frame.index] = frame.total;
            const std::int64_t total = frame.total;
            stack.pop_back();
            if (!stack.empty()) {
                stack.back().total += total;
                if (stack.back().total > m_maxExpanded)
                    return tooComplex(error, QStringLiteral("more than %1 values").arg(m_maxExpanded));
            }
            continue;
        }
        // The counter moves on before the child is opened, because pushing a frame may move the
        // stack's storage and leave this reference dangling.
        const std::uint64_t n = frame.next++;
        const std::uint64_t child = reference(frame.object, n);
        if (child >= m_objectCount)
            return corrupt(error, QStringLiteral("reference out of range"));
        // Keys are checked at every use, since an object met earlier as a value may serve as a key
        // here.
        if (n < frame.object.keyCount && !checkKey(child, error))
            return false;
        switch (marks[child]) {
        // An open mark means that the child is an ancestor still on the stack, so following it
        // would never end.
        case Mark::Open:
            return corrupt(error, QStringLiteral("reference loop"));
        case Mark::Done:
            // The remembered count stands in for a second walk, which keeps the work in proportion
            // to the number of references.
            frame.total += expanded[child];
            if (frame.total > m_maxExpanded)
                return tooComplex(error, QStringLiteral("more than %1 values").arg(m_maxExpanded));
            break;
        case Mark::Unvisited:
            if (!open(child))
                return false;
            break;
        }
    }
    return true;
}

bool BinaryPropertyListCheck::run(Error *error)
{
    // The order matters: walk uses the fields set by readTrailer and is skipped if that fails.
    return readTrailer(error) && walk(error);
}

} // namespace mirvo
