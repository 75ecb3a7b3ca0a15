/*
 * Turns the raw bytes of an import file into a QString and names the encoding they were read in.
 * qvtReadImportTextFile gets the bytes and maps failures to error codes; qvtImportTextFromData
 * then tries one encoding after another, from the strongest evidence to the weakest, and returns
 * at the first that fits. The order matters, because a later test would also accept bytes that
 * belong to an earlier one. For the two single-byte encodings, a table of 128 characters serves
 * both the scoring and the decoding, so the text returned is exactly the text that was scored.
 */
#include "readers/QVTImportTextReader.h"

#include "locale/NumberFormatter.h" // kCocoaErrorDomain
#include "locale/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

constexpr int kFileReadUnknownError = 256;
constexpr int kFileReadNoPermissionError = 257;
constexpr int kFileReadNoSuchFileError = 260;

// The upper half of a single-byte encoding, each byte's character or a null
// QChar where the encoding leaves the byte undefined.
using UpperHalf = std::array<QChar, 128>;

// Decodes each byte from 0x80 up on its own and stores it at byte - 0x80, so 0xE9 lands at index
// 105. A byte that fails to decode, or gives anything but one UTF-16 unit, becomes a null QChar.
UpperHalf upperHalfOf(const mirvo::TextEncoding &encoding)
{
    UpperHalf table{};
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::optional<QString> text = encoding.decode(QByteArray(1, char(byte)));
        // ICU maps the bytes Windows-1252 leaves undefined to C1 controls,
        // which no bank text holds: they count as undefined.
        const bool defined = text && text->size() == 1 && !(text->at(0).unicode() >= 0x80 && text->at(0).unicode() < 0xA0);
        table[byte - 0x80] = defined ? text->at(0) : QChar();
    }
    return table;
}

const UpperHalf &windows1252Table()
{
    // Built on the first call only; the language guarantees that a local static is initialised
    // once even when threads arrive together.
    static const UpperHalf table = upperHalfOf(mirvo::TextEncoding::windows1252());
    return table;
}

const UpperHalf &macRomanTable()
{
    static const UpperHalf table = upperHalfOf(mirvo::TextEncoding::macRoman());
    return table;
}

// Tests the decoded character, not the byte, so a letter weighs the same in both encodings: é is
// 0xE9 in Windows-1252 and 0x8E in Mac Roman. Capitals such as É lie below the range and do not
// count.
bool isAccentedLetter(QChar c)
{
    return c.unicode() >= 0x00E0 && c.unicode() <= 0x00FF;
}

// How many accented letters the bytes read as; -1 when a byte is undefined.
qsizetype accentedLetterCount(const QByteArray &bytes, const UpperHalf &table)
{
    qsizetype count = 0;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // ASCII reads the same in both encodings and cannot tell them apart.
        if (value < 0x80)
            continue;
        const QChar c = table[value - 0x80];
        if (c.isNull())
            return -1;
        if (isAccentedLetter(c))
            ++count;
    }
    return count;
}

// One byte gives one UTF-16 unit, so the length is known beforehand. The string starts
// uninitialised, which is why the loop has to write every position.
QString decodedSingleByte(const QByteArray &bytes, const UpperHalf &table)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = value < 0x80 ? QChar(value) : table[value - 0x80];
    }
    return text;
}

std::optional<QString> decodedWithName(const QByteArray &bytes, QStringView name)
{
    const std::optional<mirvo::TextEncoding> encoding = mirvo::TextEncoding::fromName(name);
    if (!encoding)
        return std::nullopt;
    std::optional<QString> text = encoding->decode(bytes);
    // Callers cut off the mark they recognised; a U+FEFF still at the front goes here, so that the
    // text starts with its first real character.
    if (text && text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return text;
}

// UTF-16 without a mark: text in it has a NUL in nearly every character of
// Latin script, on the odd bytes little-endian and the even ones big-endian.
std::optional<QVTImportText> utf16ByItsNuls(const QByteArray &bytes)
{
    // UTF-16 comes in pairs of bytes, so an odd length rules it out. An empty file leaves here too
    // and ends up as empty UTF-8 text.
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype evenNuls = 0;
    qsizetype oddNuls = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? evenNuls : oddNuls);
    }
    if (evenNuls == 0 && oddNuls == 0)
        return std::nullopt;
    // "AB" stored as 41 00 42 00 has two odd NULs and no even one, so it is little-endian. A tie
    // goes to big-endian.
    const bool littleEndian = oddNuls > evenNuls;
    const QString name = littleEndian ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE");
    if (std::optional<QString> text = decodedWithName(bytes, name))
        return QVTImportText{std::move(*text), name};
    return std::nullopt;
}

} // namespace

QVTImportText qvtImportTextFromData(const QByteArray &bytes)
{
    // If the bytes behind a mark do not decode, control falls through to the tests below, which
    // see the bytes with the mark still in place.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (std::optional<QString> text = decodedWithName(bytes.mid(3), u"UTF-8"))
            return {std::move(*text), QStringLiteral("UTF-8")};
    } else if (bytes.startsWith("\xFF\xFE")) {
        if (std::optional<QString> text = decodedWithName(bytes.mid(2), u"UTF-16LE"))
            return {std::move(*text), QStringLiteral("UTF-16LE")};
    } else if (bytes.startsWith("\xFE\xFF")) {
        if (std::optional<QString> text = decodedWithName(bytes.mid(2), u"UTF-16BE"))
            return {std::move(*text), QStringLiteral("UTF-16BE")};
    }
    // Has to come before the UTF-8 test: a NUL is valid UTF-8, so plain Latin text in UTF-16 would
    // pass there with a NUL beside each letter.
    if (std::optional<QVTImportText> text = utf16ByItsNuls(bytes))
        return std::move(*text);
    if (QByteArrayView(bytes).isValidUtf8())
        return {QString::fromUtf8(bytes), QStringLiteral("UTF-8")};

    // Only bytes that are not valid UTF-8 get here. A lone 0xE9 is é in Windows-1252 and È in Mac
    // Roman, counts 1 and 0, so Windows wins; a lone 0x8E is Ž and é, counts 0 and 1, so Mac Roman
    // wins.
    const qsizetype windows = accentedLetterCount(bytes, windows1252Table());
    const qsizetype macintosh = accentedLetterCount(bytes, macRomanTable());
    // The test against zero is needed because -1 on both sides would otherwise pass as a tie. Mac
    // Roman is the last resort and is taken even when its own count is -1.
    if (windows >= 0 && windows >= macintosh)
        return {decodedSingleByte(bytes, windows1252Table()), QStringLiteral("windows-1252")};
    return {decodedSingleByte(bytes, macRomanTable()), QStringLiteral("macintosh")};
}

bool qvtReadImportTextFile(const QString &path, QVTImportText *result, mirvo::Error *error)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        int code = kFileReadUnknownError;
        QString text = QStringLiteral("The file \u201C%1\u201D couldn't be opened.").arg(name);
        if (!QFileInfo::exists(path)) {
            code = kFileReadNoSuchFileError;
            text = QStringLiteral("The file \u201C%1\u201D couldn't be opened because there is no such file.").arg(name);
        } else if (file.error() == QFileDevice::PermissionsError) {
            code = kFileReadNoPermissionError;
            text = QStringLiteral("The file \u201C%1\u201D couldn't be opened because you don't have permission to "
                                  "view it.").arg(name);
        }
        mirvo::setError(error, mirvo::Error(QString::fromLatin1(mirvo::kCocoaErrorDomain), code, text));
        return false;
    }
    QByteArray bytes = file.readAll();
    // readAll has no way to report an error itself and may return part of the file, so the
    // device's error state decides. The check comes before *result is written.
    if (file.error() != QFileDevice::NoError) {
        mirvo::setError(error, mirvo::Error(QString::fromLatin1(mirvo::kCocoaErrorDomain), kFileReadUnknownError,
                                            QStringLiteral("The file \u201C%1\u201D couldn't be read.").arg(name)));
        return false;
    }
    *result = qvtImportTextFromData(bytes);
    return true;
}
