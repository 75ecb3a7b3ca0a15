#include "base/StringUtils.h"

#include "locale/TextFolding.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>

namespace {

// Set once by qvtfMakeUniqueIdsRepeatable, for fuzzing and tests.
std::atomic<bool> g_repeatableIds{false};

} // namespace

void qvtfMakeUniqueIdsRepeatable()
{
    g_repeatableIds.store(true);
}

QString qvtfGenerateUniqueId()
{
    return qvtfGenerateUUIDString();
}

QString qvtfGenerateUUIDString()
{
    if (g_repeatableIds.load(std::memory_order_relaxed))
        return qvtfGenerateUniqueIdAt(0); // the clock is not read
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return qvtfGenerateUniqueIdAt(now.count());
}

namespace {

// Ids must be unique, not unguessable: a small generator per thread
// (xoshiro256**), seeded with 256 bits from the system's source, draws them
// far more cheaply than asking the system for every new object
// (QUuid::createUuid does; on a virtual machine the processor's random
// instruction can cost a microsecond), or than Qt's seeded Mersenne twister.
class IdGenerator
{
public:
    IdGenerator()
    {
        do
            QRandomGenerator::system()->fillRange(m_state.data(), qsizetype(m_state.size()));
        while ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0); // the one state it cannot leave
    }

    // Once ids are to repeat, the thread's generator starts again from a
    // fixed state (any but zero), once.
    void becomeRepeatable()
    {
        if (m_repeatable)
            return;
        m_state = {0x9E3779B97F4A7C15u, 0xBF58476D1CE4E5B9u, 0x94D049BB133111EBu, 0x2545F4914F6CDD1Du};
        m_repeatable = true;
    }

    quint64 next()
    {
        const quint64 result = rotl(m_state[1] * 5, 7) * 9;
        const quint64 t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }

    std::array<quint64, 4> m_state;
    bool m_repeatable = false;
};

IdGenerator &idGenerator()
{
    thread_local IdGenerator generator;
    if (g_repeatableIds.load(std::memory_order_relaxed))
        generator.becomeRepeatable();
    return generator;
}

} // namespace

namespace {

// The 48-bit millisecond time and 12-bit sequence that lead a new id. Ids
// of one thread rise: a clock that stands still or steps back continues
// from the last time drawn, and a full sequence moves on to the next
// millisecond.
struct IdClock
{
    quint64 milliseconds = 0;
    quint32 sequence = 0;

    void advance(quint64 now)
    {
        if (now > milliseconds) {
            milliseconds = now;
            sequence = 0;
        } else if (++sequence > 0xFFF) {
            ++milliseconds;
            sequence = 0;
        }
    }
};

// The two upper-case hexadecimal digits of every byte, so an id is written
// a byte at a time.
constexpr std::array<std::array<char16_t, 2>, 256> kHexPairs = [] {
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<std::array<char16_t, 2>, 256> pairs{};
    for (int i = 0; i < 256; ++i)
        pairs[size_t(i)] = {digits[i >> 4], digits[i & 0xF]};
    return pairs;
}();

// The last `bytes` bytes of `value` as hexadecimal digits, most significant first.
void writeHexBytes(char16_t *out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        std::memcpy(out + 2 * i, kHexPairs[value & 0xFF].data(), 2 * sizeof(char16_t));
}

} // namespace

QString qvtfGenerateUniqueIdAt(qint64 milliseconds)
{
    // A time-ordered id (version 7): every table keeps an index of its
    // objects' ids, and ids that rise with time are added at one end of
    // it, where random ones would rewrite pages all over it at each save.
    // Formatted here, in upper case, from two words: QUuid's text and an
    // upper-casing through the Unicode tables cost more than drawing the
    // random bits, and every new object takes an id.
    thread_local IdClock clock;
    clock.advance(quint64(std::max<qint64>(milliseconds, 0)));
    // The first eight bytes: the time, version 7 (time-ordered) and the
    // sequence; the last eight: the standard variant and 62 random bits.
    const quint64 high = (clock.milliseconds & 0xFFFF'FFFF'FFFFu) << 16 | 0x7000u | clock.sequence;
    const quint64 low = (idGenerator().next() & 0x3FFF'FFFF'FFFF'FFFFu) | 0x8000'0000'0000'0000u;
    QString text(36, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    writeHexBytes(out, high >> 32, 4);
    out[8] = u'-';
    writeHexBytes(out + 9, high >> 16, 2);
    out[13] = u'-';
    writeHexBytes(out + 14, high, 2);
    out[18] = u'-';
    writeHexBytes(out + 19, low >> 48, 2);
    out[23] = u'-';
    writeHexBytes(out + 24, low, 6);
    return text;
}

QString qvtfStringWithInteger(std::int64_t value)
{
    return QString::number(qlonglong(value));
}

QString qvtfStringWithUnsignedInteger(std::uint64_t value)
{
    return QString::number(qulonglong(value));
}

QString qvtfStringWithLongLong(long long value)
{
    return QString::number(value);
}

bool qvtfContainsString(QStringView receiver, QStringView text)
{
    return mirvo::containsString(receiver, text, mirvo::FoldOption::CaseInsensitive);
}

namespace {

bool isUrlLegal(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$&'()*+,-./:;=?@_~").contains(c);
}

void appendPercentHex(QString &out, unsigned value)
{
    out.append(QLatin1Char('%'));
    out.append(QString::number(value, 16).toUpper());
}

} // namespace

std::optional<QString> qvtfStringByAddingPercentEscapesUsingEncoding(QStringView receiver,
                                                                     const mirvo::TextEncoding &encoding,
                                                                     QStringView extraCharacters)
{
    const std::optional<QByteArray> bytes = encoding.encode(receiver);
    if (!bytes)
        return std::nullopt;

    QString escaped;
    escaped.reserve(bytes->size());
    for (const char byte : *bytes) {
        if (isUrlLegal(byte)) {
            escaped.append(QLatin1Char(byte));
        } else {
            const unsigned value = static_cast<unsigned char>(byte);
            escaped.append(QLatin1Char('%'));
            escaped.append(QLatin1Char("0123456789ABCDEF"[value >> 4]));
            escaped.append(QLatin1Char("0123456789ABCDEF"[value & 0xF]));
        }
    }

    for (const QChar extra : extraCharacters) {
        QString replacement;
        appendPercentHex(replacement, extra.unicode());
        escaped.replace(extra, replacement);
    }
    return escaped;
}

std::optional<QString> qvtfStringWithData(const QByteArray &data, const mirvo::TextEncoding &encoding)
{
    return encoding.decode(data);
}

bool qvtfString(const QString &string, const QString &equalToString)
{
    if (string.isNull() || equalToString.isNull())
        return string.isNull() && equalToString.isNull();
    return string == equalToString;
}

QString qvtfStringByStrippingCharatersInSet(QStringView receiver, const mirvo::CharacterSet &set)
{
    // Walking the characters and keeping non-members is the same as deleting
    // members from the last to the first, without the repeated moves.
    QString result;
    result.reserve(receiver.size());
    for (qsizetype i = 0; i < receiver.size();) {
        const char16_t unit = receiver[i].unicode();
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < receiver.size()
            && QChar::isLowSurrogate(receiver[i + 1].unicode());
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(unit, receiver[i + 1].unicode()) : unit;
        const qsizetype units = pair ? 2 : 1;
        if (!set.contains(codePoint))
            result.append(receiver.mid(i, units));
        i += units;
    }
    return result;
}

mirvo::TextRange qvtfFullRangeOfCharactersFromSet(QStringView receiver, const mirvo::CharacterSet &set,
                                                  mirvo::SearchOptions options, mirvo::TextRange range)
{
    using mirvo::TextRange;
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, receiver.size());
    const qsizetype end = std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), start,
                                                receiver.size());
    const TextRange found = mirvo::rangeOfCharacterFromSet(receiver, set, options, TextRange{start, end - start});
    if (!found.isFound())
        return TextRange::notFound();

    const mirvo::CharacterSet outside = set.inverted();
    const mirvo::SearchOptions unanchored = options & ~mirvo::SearchOptions(mirvo::SearchOption::Anchored);
    if (options.testFlag(mirvo::SearchOption::Backwards)) {
        const TextRange before = mirvo::rangeOfCharacterFromSet(receiver, outside, unanchored,
                                                                TextRange{start, found.location - start});
        if (!before.isFound())
            return TextRange::notFound();
        return TextRange{before.end(), found.end() - before.end()};
    }
    const TextRange after = mirvo::rangeOfCharacterFromSet(receiver, outside, unanchored,
                                                           TextRange{found.end(), end - found.end()});
    if (!after.isFound())
        return TextRange::notFound();
    return TextRange{found.location, after.location - found.location};
}
