#pragma once

#include "core/Error.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace mirvo {

// Walks the structure of a binary property list without building values, so
// that a damaged or hostile file is refused before a parser trusts it: the
// trailer, every offset and object extent, every reference, reference loops,
// the nesting depth, and the number of values the file expands to when
// shared objects are copied at every place they are referenced.
class BinaryPropertyListCheck
{
public:
    BinaryPropertyListCheck(const QByteArray &data, int maxDepth, std::int64_t maxExpandedValues);

    bool run(Error *error);

private:
    struct Object
    {
        std::uint64_t refsAt = 0; // position of the first child reference
        std::uint64_t refCount = 0; // references (keys and values for dictionaries)
        std::uint64_t keyCount = 0; // the first keyCount references are keys
        std::uint8_t type = 0; // the marker's high nibble
        std::uint64_t payloadAt = 0;
        std::uint64_t payloadBytes = 0;
    };
    enum class Mark : std::uint8_t { Unvisited, Open, Done };

    bool readTrailer(Error *error);
    bool readObject(std::uint64_t index, Object *object, Error *error) const;
    bool readLength(std::uint64_t *pos, std::uint8_t low, std::uint64_t *length, Error *error) const;
    bool checkKey(std::uint64_t index, Error *error) const;
    std::uint64_t readUInt(std::uint64_t pos, int width) const;
    std::uint64_t reference(const Object &object, std::uint64_t n) const;
    bool walk(Error *error);

    const QByteArray &m_data;
    const int m_maxDepth;
    const std::int64_t m_maxExpanded;
    int m_offsetSize = 0;
    int m_refSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_topObject = 0;
    std::uint64_t m_tableOffset = 0;
};

} // namespace mirvo
