/*
 * Turns encoding names and numbers into TextEncoding values and converts between bytes and UTF-16
 * text through ICU. A number is first mapped to an ICU name, then takes the same path as a name:
 * it is checked, opened as a converter and replaced by ICU's canonical name, which is what the
 * object stores. decode and encode each open a new strict converter from that stored name, so no
 * converter state carries over from one conversion to the next. Failures come back as nullopt.
 */
#include "locale/TextEncoding.h"

#include <unicode/ucnv.h>

#include <limits>
#include <memory>

namespace mirvo {

namespace {

// Lets unique_ptr release converters with ucnv_close, so the early returns below cannot leak one.
struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter that stops at the first byte or character it cannot convert,
// instead of substituting; fallback mappings stay off.
Converter openStrict(const QString &name)
{
    // One status serves all four ICU calls. ICU functions return at once when the status already
    // holds a failure, so a single check after the setters covers both callbacks.
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.toLatin1().constData(), &status));
    if (U_FAILURE(status) || !converter)
        return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFallback(converter.get(), false);
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

// Returns null for a number outside the list, which fromNumber turns into nullopt. The result
// points to a string literal, so the caller has nothing to free.
const char *icuNameForNumber(std::uint32_t number)
{
    switch (number) {
    case TextEncoding::ASCII: return "US-ASCII";
    case TextEncoding::JapaneseEUC: return "EUC-JP";
    case TextEncoding::UTF8: return "UTF-8";
    case TextEncoding::ISOLatin1: return "ISO-8859-1";
    case TextEncoding::ShiftJIS: return "Shift_JIS";
    case TextEncoding::ISOLatin2: return "ISO-8859-2";
    case TextEncoding::UTF16: return "UTF-16";
    case TextEncoding::WindowsCP1251: return "windows-1251";
    case TextEncoding::WindowsCP1252: return "windows-1252";
    case TextEncoding::WindowsCP1253: return "windows-1253";
    case TextEncoding::WindowsCP1254: return "windows-1254";
    case TextEncoding::WindowsCP1250: return "windows-1250";
    case TextEncoding::ISO2022JP: return "ISO-2022-JP";
    case TextEncoding::MacRoman: return "macintosh";
    case TextEncoding::UTF16BigEndian: return "UTF-16BE";
    case TextEncoding::UTF16LittleEndian: return "UTF-16LE";
    case TextEncoding::UTF32: return "UTF-32";
    case TextEncoding::UTF32BigEndian: return "UTF-32BE";
    case TextEncoding::UTF32LittleEndian: return "UTF-32LE";
    default: return nullptr;
    }
}

// Only for numbers listed in icuNameForNumber: the optional is dereferenced without a check, so
// any other number would be undefined behaviour.
TextEncoding knownEncoding(std::uint32_t number)
{
    // The names in icuNameForNumber are all part of ICU's standard data.
    return *TextEncoding::fromNumber(number);
}

} // namespace

std::optional<TextEncoding> TextEncoding::fromName(QStringView name)
{
    // Only plain converter names and aliases: ICU would read a path or
    // converter options out of other characters.
    if (name.isEmpty() || name.size() > 64)
        return std::nullopt;
    // What passes here is pure ASCII, so the toLatin1 call in openStrict loses nothing. A name
    // with a comma, a slash or a space is rejected before ICU sees it.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '-' || u == '_' || u == '.' || u == ':';
        if (!plain)
            return std::nullopt;
    }
    const Converter converter = openStrict(name.toString());
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Storing the canonical name rather than the given one makes aliases equal under operator==:
    // "latin1" and "ISO-8859-1" both end up as "ISO-8859-1". ICU owns the returned string, so it
    // is copied into a QString while the converter is still open.
    const char *canonical = ucnv_getName(converter.get(), &status);
    if (U_FAILURE(status) || !canonical || !*canonical)
        return std::nullopt;
    return TextEncoding(QString::fromLatin1(canonical));
}

std::optional<TextEncoding> TextEncoding::fromNumber(std::uint32_t number)
{
    const char *name = icuNameForNumber(number);
    if (!name)
        return std::nullopt;
    return fromName(QString::fromLatin1(name));
}

TextEncoding TextEncoding::utf8() { return knownEncoding(UTF8); }
TextEncoding TextEncoding::ascii() { return knownEncoding(ASCII); }
TextEncoding TextEncoding::latin1() { return knownEncoding(ISOLatin1); }
TextEncoding TextEncoding::macRoman() { return knownEncoding(MacRoman); }
TextEncoding TextEncoding::windows1252() { return knownEncoding(WindowsCP1252); }

std::optional<QString> TextEncoding::decode(const QByteArray &bytes) const
{
    // Empty input returns before any converter is opened, so it succeeds without depending on ICU.
    if (bytes.isEmpty())
        return QString(QLatin1String(""));
    // Keeps the buffer size computed below within int32_t, which ICU uses for lengths. The largest
    // accepted size is 1073741822 bytes, giving 2147483646 units; one byte more would give
    // 2147483648 and overflow.
    if (bytes.size() > (std::numeric_limits<int32_t>::max() - 2) / 2)
        return std::nullopt;
    const Converter converter = openStrict(m_name);
    if (!converter)
        return std::nullopt;

    // No encoding makes more UTF-16 units than bytes, except single-byte
    // ones (one unit per byte) and a few that map one byte to a pair.
    QString text(bytes.size() * 2 + 2, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    // The whole input goes through in one call, so a sequence cut off at the end is an error too:
    // the UTF-8 bytes E2 82 without their third byte give nullopt.
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()),
                                         int32_t(text.size()), bytes.constData(), int32_t(bytes.size()),
                                         &status);
    // The not-terminated warning means the text filled the buffer to its last unit. It does not
    // count as a U_FAILURE, so it has to be tested by name. With two units per byte and two spare,
    // 3 bytes get room for 8 units.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || length < 0 || length > text.size())
        return std::nullopt;
    text.truncate(length);
    return text;
}

std::optional<QByteArray> TextEncoding::encode(QStringView text) const
{
    if (text.isEmpty())
        return QByteArray("");
    if (text.size() > std::numeric_limits<int32_t>::max() / 8)
        return std::nullopt;
    const Converter converter = openStrict(m_name);
    if (!converter)
        return std::nullopt;

    // UCNV_GET_MAX_BYTES_FOR_STRING: room for the worst case, including a
    // byte-order mark and state-shift sequences.
    const qsizetype capacity = qsizetype(ucnv_getMaxCharSize(converter.get())) * (text.size() + 10);
    // For a converter with a maximum of 3 bytes per unit, a text of 5 units gets 3 * (5 + 10) = 45
    // bytes. The surplus is cut off once ICU reports the real length.
    QByteArray bytes(capacity, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), int32_t(bytes.size()),
                                           reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                                           &status);
    if (U_FAILURE(status) || length < 0 || length > bytes.size())
        return std::nullopt;
    bytes.truncate(length);
    return bytes;
}

} // namespace mirvo
