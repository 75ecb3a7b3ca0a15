#pragma once

#include <QMetaType>

#include <cstdint>
#include <functional>

namespace mirvo {

// A reference from one object of a keyed archive to another: the index of
// the referenced entry in the archive's object table. Binary property lists
// store it as a value type of its own, distinct from integers.
class PlistUid
{
public:
    constexpr PlistUid() noexcept = default;
    constexpr explicit PlistUid(std::uint64_t value) noexcept : m_value(value) {}

    constexpr std::uint64_t value() const noexcept { return m_value; }

    friend constexpr bool operator==(PlistUid a, PlistUid b) noexcept { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(PlistUid a, PlistUid b) noexcept { return a.m_value != b.m_value; }
    friend constexpr bool operator<(PlistUid a, PlistUid b) noexcept { return a.m_value < b.m_value; }

    friend std::size_t qHash(PlistUid uid, std::size_t seed = 0) noexcept
    {
        return std::hash<std::uint64_t>()(uid.m_value) ^ seed;
    }

private:
    std::uint64_t m_value = 0;
};

} // namespace mirvo

Q_DECLARE_METATYPE(mirvo::PlistUid)
