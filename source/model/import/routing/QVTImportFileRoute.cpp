/*
 * Settles which reader a file's name calls for, how its bytes become text, and what the user is
 * told when the content does not fit. Names go through an exact or a looser test of the extension,
 * depending on the road. readText and readFile leave the decoding to the import text reader and
 * map the encoding name it reports back to the enum, while decodedText decodes with an encoding
 * the caller chooses. textSuitsReader checks decoded text against a reader, and two further
 * functions word the messages. No state is kept between calls.
 */
#include "routing/QVTImportFileRoute.h"

#include "readers/QVTImportTextReader.h"

#include "primary/QVTAccountModelErrors.h"

#include "locale/NumberFormatter.h"
#include "locale/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

namespace QVTImportFileRouteDetail {

bool extensionContains(const QString &extension, QLatin1StringView part)
{
    return extension.contains(part, Qt::CaseInsensitive);
}

// Detected stands for no encoding of its own and gives nullopt, so a caller must settle on a real
// one first, as decodedText does.
std::optional<mirvo::TextEncoding> textEncoding(QVTImportFileRoute::Encoding encoding)
{
    using QVTImportFileRoute::Encoding;
    switch (encoding) {
    case Encoding::UTF8:
        return mirvo::TextEncoding::utf8();
    case Encoding::UTF16LittleEndian:
        return mirvo::TextEncoding::fromName(u"UTF-16LE");
    case Encoding::UTF16BigEndian:
        return mirvo::TextEncoding::fromName(u"UTF-16BE");
    case Encoding::ASCII:
        return mirvo::TextEncoding::ascii();
    case Encoding::MacRoman:
        return mirvo::TextEncoding::macRoman();
    case Encoding::Windows1252:
        return mirvo::TextEncoding::windows1252();
    case Encoding::Detected:
        break;
    }
    return std::nullopt;
}

} // namespace QVTImportFileRouteDetail

namespace QVTImportFileRoute {

using namespace QVTImportFileRouteDetail;

std::optional<mirvo::TextEncoding> textEncodingOf(Encoding encoding)
{
    return textEncoding(encoding);
}

QStringList importPanelExtensions()
{
    return {QStringLiteral("qif"), QStringLiteral("QIF"), QStringLiteral("OFX"), QStringLiteral("ofx"),
            QStringLiteral("QFX"), QStringLiteral("qfx"), QStringLiteral("tcf"), QStringLiteral("csv")};
}

QString pathExtension(const QString &path)
{
    // Only what follows the last dot: "bank.2024.csv" gives "csv". A name without a dot gives an
    // empty extension, which gets no reader on either road.
    return QFileInfo(path).suffix();
}

// The whole extension must match, in upper or lower case. "txt" gets no reader here, unlike in
// readerForFilePath.
Reader readerForImportCommand(const QString &path)
{
    const QString extension = pathExtension(path);
    const auto is = [&extension](QLatin1StringView name) {
        return extension.compare(name, Qt::CaseInsensitive) == 0;
    };
    if (is(QLatin1StringView("qif")))
        return Reader::QIF;
    if (is(QLatin1StringView("qfx")) || is(QLatin1StringView("ofx")))
        return Reader::QFX;
    if (is(QLatin1StringView("csv")))
        return Reader::CSV;
    if (is(QLatin1StringView("tcf")))
        return Reader::TCF;
    return Reader::None;
}

// A part of the extension is enough, so "qif1" still goes to QIF. The tests run in order and the
// first hit wins; "txt" is read as TCF.
Reader readerForFilePath(const QString &path)
{
    const QString extension = pathExtension(path);
    if (extensionContains(extension, QLatin1StringView("QIF")))
        return Reader::QIF;
    if (extensionContains(extension, QLatin1StringView("QFX")) || extensionContains(extension, QLatin1StringView("ofx")))
        return Reader::QFX;
    if (extensionContains(extension, QLatin1StringView("CSV")))
        return Reader::CSV;
    if (extensionContains(extension, QLatin1StringView("TXT")) || extensionContains(extension, QLatin1StringView("TCF")))
        return Reader::TCF;
    return Reader::None;
}

Reader readerForRoad(Road road, const QString &path)
{
    // "list.txt" gets no reader by the import command, but the TCF reader by the other road.
    return road == Road::ImportCommand ? readerForImportCommand(path) : readerForFilePath(path);
}

// Goes by the byte order mark alone; bytes without one give nullopt, and nothing is guessed from
// the content.
std::optional<Encoding> detectedEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::UTF8;
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::UTF16LittleEndian;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::UTF16BigEndian;
    return std::nullopt;
}

std::optional<QString> decodedText(const QByteArray &bytes, Encoding encoding, Encoding *used)
{
    if (encoding == Encoding::Detected) {
        const std::optional<Encoding> detected = detectedEncoding(bytes);
        if (!detected)
            return std::nullopt;
        // Written back into the parameter so that `used` reports the encoding found rather than
        // Detected.
        encoding = *detected;
    }
    const std::optional<mirvo::TextEncoding> converter = textEncoding(encoding);
    if (!converter)
        return std::nullopt;
    std::optional<QString> text = converter->decode(bytes);
    if (!text)
        return std::nullopt;
    // A byte order mark that survived decoding would otherwise stick to the first word of the text
    // and spoil comparisons with it.
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    // `used` may be null, and it is written only once the decoding has succeeded.
    if (used)
        *used = encoding;
    return text;
}

std::optional<QByteArray> lossyData(const QString &text, Encoding encoding)
{
    const std::optional<mirvo::TextEncoding> converter = textEncoding(encoding);
    if (!converter)
        return std::nullopt;
    // The whole text is tried in one go; the loop below is needed only when the encoding refuses
    // it.
    if (std::optional<QByteArray> bytes = converter->encode(text))
        return bytes;
    const std::optional<QByteArray> replacement = converter->encode(u"?");
    if (!replacement)
        return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        // The two halves of a surrogate pair are one character and must be encoded together;
        // apart, an emoji would turn into two question marks instead of one.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const std::optional<QByteArray> character = converter->encode(QStringView(text).mid(i, length));
        // Only the refused character is lost: "café" written as ASCII becomes "caf?".
        bytes.append(character ? *character : *replacement);
        i += length;
    }
    return bytes;
}

// encodingForName finds an encoding by comparing with these names, so they must stay spelled as
// the import text reader reports them; with another spelling readText and readFile would report
// UTF-8.
QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::UTF8:
        return QStringLiteral("UTF-8");
    case Encoding::UTF16LittleEndian:
        return QStringLiteral("UTF-16LE");
    case Encoding::UTF16BigEndian:
        return QStringLiteral("UTF-16BE");
    case Encoding::ASCII:
        return QStringLiteral("US-ASCII");
    case Encoding::MacRoman:
        return QStringLiteral("macintosh");
    case Encoding::Windows1252:
        return QStringLiteral("windows-1252");
    case Encoding::Detected:
        break;
    }
    return QString();
}

QString readerName(Reader reader)
{
    switch (reader) {
    case Reader::QIF:
        return QStringLiteral("qif");
    case Reader::QFX:
        return QStringLiteral("qfx");
    case Reader::CSV:
        return QStringLiteral("csv");
    case Reader::TCF:
        return QStringLiteral("tcf");
    case Reader::None:
        break;
    }
    return QString();
}

std::optional<Encoding> encodingForName(const QString &name)
{
    // Detected is left out because its name is empty, and an empty name would otherwise find it.
    // The comparison is exact, upper and lower case included.
    for (const Encoding encoding : {Encoding::UTF8, Encoding::UTF16LittleEndian, Encoding::UTF16BigEndian,
                                    Encoding::ASCII, Encoding::MacRoman, Encoding::Windows1252}) {
        if (encodingName(encoding) == name)
            return encoding;
    }
    return std::nullopt;
}

ReadText readText(const QByteArray &bytes)
{
    QVTImportText read = qvtImportTextFromData(bytes);
    // The text is already decoded here, so the fallback for an unknown name changes only the
    // encoding reported, not the text.
    return ReadText{std::move(read.text), encodingForName(read.encoding).value_or(Encoding::UTF8)};
}

bool readFile(const QString &path, Road, ReadText *result, mirvo::Error *error)
{
    QVTImportText read;
    // On failure `result` stays as it was; on success it is written without a check, so it must
    // not be null.
    if (!qvtReadImportTextFile(path, &read, error))
        return false;
    *result = ReadText{std::move(read.text), encodingForName(read.encoding).value_or(Encoding::UTF8)};
    return true;
}

namespace {

// Text written by a person or a program holds tabs and line ends among its
// control characters, never NULs or a share of other control bytes; a
// picture or an archive decoded as Windows-1252 holds many.
bool looksLikeText(const QString &text)
{
    qsizetype controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return false;
        // Tabs, line ends and form feeds do not count. The branch below adds DEL and the control
        // characters up to 0x9F.
        if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f')
            ++controls;
        else if (u >= 0x7f && u < 0xa0)
            ++controls;
    }
    // At most one control character in a hundred: a text of 250 characters may hold two, one
    // shorter than 100 none. An empty text passes.
    return controls * 100 <= text.size();
}

bool holdsQIFRecords(const QString &text)
{
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Spaces before a marker do not hide it.
        line = line.trimmed();
        // "^" ends a record in QIF, so a file of bare records without a "!Type:" line is accepted
        // too.
        if (line.startsWith(u"!Type:", Qt::CaseInsensitive) || line.startsWith(u"!Account", Qt::CaseInsensitive)
            || line.startsWith(u"!Option", Qt::CaseInsensitive) || line.startsWith(u'^'))
            return true;
    }
    return false;
}

} // namespace

bool textSuitsReader(Reader reader, const QString &text)
{
    // For QFX, CSV and TCF this is the whole test, so an empty text suits them; for QIF it fails
    // later, as it holds no record.
    if (reader == Reader::None || !looksLikeText(text))
        return false;
    switch (reader) {
    case Reader::QIF:
        return holdsQIFRecords(text);
    case Reader::QFX: // its reader says why a text holds no statement
    case Reader::CSV:
    case Reader::TCF:
    case Reader::None:
        break;
    }
    return true;
}

QString nothingToImportText(const QString &fileName)
{
    // The translation is looked up with the placeholder still in place and the name put in
    // afterwards; the other way round, each file name would make a text of its own to translate.
    return fileName.isEmpty()
               ? qvtLocalizedString(QStringLiteral("The file holds no transactions to import."))
               : qvtLocalizedString(QString::fromUtf8("\u201C%1\u201D holds no transactions to import.")).arg(fileName);
}

// The formats carry "%@" instead of "%1", so the name goes in by replace and not by arg. A
// translation has to keep that placeholder, or the file name is missing from the message.
QString notSuitedText(Reader reader, const QString &fileName)
{
    QString format;
    switch (reader) {
    case Reader::QIF:
        format = QStringLiteral("\u201C%@\u201D is not a QIF file.");
        break;
    case Reader::QFX:
        format = QStringLiteral("\u201C%@\u201D is not an OFX file.");
        break;
    case Reader::CSV:
        format = QStringLiteral("\u201C%@\u201D is not a CSV file.");
        break;
    case Reader::TCF:
    case Reader::None:
        format = QStringLiteral("\u201C%@\u201D is not a TCF file.");
        break;
    }
    return qvtLocalizedString(format).replace(QStringLiteral("%@"), fileName);
}

} // namespace QVTImportFileRoute
