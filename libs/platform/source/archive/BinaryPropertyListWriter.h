#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

namespace mirvo {

// Writes a value as a "bplist00" binary property list in time linear in its
// size: one walk builds the object table, storing equal plain values (strings,
// numbers, booleans, dates, data, uids) once, a second lays out the objects,
// the offset table and the trailer. Takes the values PropertyList describes.
//
// Everything written reads back through PropertyList::readBinary: integers
// above 2^63-1, uids above 2^32-1 and dictionary keys with NUL characters
// are refused, strings
// with NUL characters are written as UTF-16, unpaired surrogates become
// U+FFFD, dates must lie within 32-bit seconds of 2001-01-01.
//
//   QByteArray bytes = BinaryPropertyListWriter().write(settings, &error);
class BinaryPropertyListWriter
{
public:
    BinaryPropertyListWriter() = default;

    // Offsets and references are as narrow as the table allows; wider ones
    // (1, 2, 4 or 8 bytes) are valid too, and let tables be written with
    // widths that only files of gigabytes need.
    void setMinimumOffsetSize(int bytes);
    void setMinimumReferenceSize(int bytes);

    // Empty with a PropertyListWriteInvalid error when some value has no
    // binary property-list form.
    QByteArray write(const QVariant &value, Error *error);

private:
    enum class Kind : std::uint8_t { Leaf, Array, Dictionary };
    struct Object
    {
        std::uint64_t begin; // leaf: first byte in m_leafBytes; container: first ref in m_refs
        std::uint64_t count; // leaf: bytes; array: members; dictionary: pairs
        Kind kind;
    };
    // A leaf is known by its encoded bytes, which differ for every type and
    // value. Equal leaves are found through an open-addressing table of
    // object indices (plus one; zero is empty), a power of two in size.
    std::size_t leafHash(std::uint64_t begin, std::uint64_t size) const;
    void growLeafTable();

    bool add(const QVariant &value, int depth, std::uint64_t *index);
    bool addArray(const QVariantList &list, int depth, std::uint64_t *index);
    bool addDictionary(const QVariantMap &map, int depth, std::uint64_t *index);
    std::uint64_t addString(const QString &text);
    // The leaf just encoded at the end of m_leafBytes, or its equal stored
    // before (the new bytes are then dropped).
    std::uint64_t finishLeaf(std::uint64_t begin);
    static int validWidth(int bytes);
    bool fail(const QString &text);
    QByteArray layOut() const;

    std::string m_leafBytes;
    std::vector<std::uint64_t> m_refs;
    std::vector<Object> m_objects;
    std::vector<std::uint64_t> m_leafTable;
    std::uint64_t m_leafCount = 0;
    Error m_error;
    int m_minOffsetSize = 1;
    int m_minRefSize = 1;
};

} // namespace mirvo
