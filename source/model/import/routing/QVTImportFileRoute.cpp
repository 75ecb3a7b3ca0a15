#include "routing/QVTImportFileRoute.h"

#include "locale/NumberFormatter.h"
#include "locale/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

namespace QVTImportFileRouteDetail {

// The file-reading codes of the platform's error domain, so that a
// presented error reads as any other failed file read.
constexpr int kFileReadUnknownError = 256;
constexpr int kFileReadNoSuchFileError = 260;
constexpr int kFileReadInapplicableStringEncodingError = 261;

bool extensionContains(const QString &extension, QLatin1StringView part)
{
    return extension.contains(part, Qt::CaseInsensitive);
}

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
    case Encoding::Detected:
        break;
    }
    return std::nullopt;
}

} // namespace QVTImportFileRouteDetail

namespace QVTImportFileRoute {

using namespace QVTImportFileRouteDetail;

QStringList importPanelExtensions()
{
    return {QStringLiteral("qif"), QStringLiteral("QIF"), QStringLiteral("OFX"), QStringLiteral("ofx"),
            QStringLiteral("QFX"), QStringLiteral("qfx"), QStringLiteral("tcf"), QStringLiteral("csv")};
}

QString pathExtension(const QString &path)
{
    return QFileInfo(path).suffix();
}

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
    return road == Road::ImportCommand ? readerForImportCommand(path) : readerForFilePath(path);
}

QList<Encoding> encodingOrder(Road road, const QString &path)
{
    if (road == Road::ImportCommand)
        return {Encoding::UTF8, Encoding::Detected, Encoding::ASCII, Encoding::MacRoman};
    QList<Encoding> order = {Encoding::Detected, Encoding::UTF8};
    // One-line bank text comes from old systems that write Mac Roman.
    if (extensionContains(pathExtension(path), QLatin1StringView("tcf")))
        order.append(Encoding::MacRoman);
    order.append(Encoding::ASCII);
    order.append(Encoding::MacRoman);
    return order;
}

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
        encoding = *detected;
    }
    const std::optional<mirvo::TextEncoding> converter = textEncoding(encoding);
    if (!converter)
        return std::nullopt;
    std::optional<QString> text = converter->decode(bytes);
    if (!text)
        return std::nullopt;
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    if (used)
        *used = encoding;
    return text;
}

std::optional<QByteArray> lossyData(const QString &text, Encoding encoding)
{
    const std::optional<mirvo::TextEncoding> converter = textEncoding(encoding);
    if (!converter)
        return std::nullopt;
    if (std::optional<QByteArray> bytes = converter->encode(text))
        return bytes;
    const std::optional<QByteArray> replacement = converter->encode(u"?");
    if (!replacement)
        return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const std::optional<QByteArray> character = converter->encode(QStringView(text).mid(i, length));
        bytes.append(character ? *character : *replacement);
        i += length;
    }
    return bytes;
}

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

bool readText(const QByteArray &bytes, const QList<Encoding> &order, ReadText *result, mirvo::Error *error)
{
    for (const Encoding encoding : order) {
        Encoding used = encoding;
        if (std::optional<QString> text = decodedText(bytes, encoding, &used)) {
            *result = ReadText{std::move(*text), used};
            return true;
        }
    }
    mirvo::setError(error, mirvo::Error(QString::fromLatin1(mirvo::kCocoaErrorDomain),
                                        kFileReadInapplicableStringEncodingError,
                                        QStringLiteral("The file couldn't be opened because the text encoding of its "
                                                       "contents can't be determined.")));
    return false;
}

bool readFile(const QString &path, Road road, ReadText *result, mirvo::Error *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const bool missing = !file.exists();
        const QString name = QFileInfo(path).fileName();
        mirvo::setError(error,
                        mirvo::Error(QString::fromLatin1(mirvo::kCocoaErrorDomain),
                                     missing ? kFileReadNoSuchFileError : kFileReadUnknownError,
                                     missing ? QStringLiteral("The file \u201C%1\u201D couldn't be opened because there "
                                                              "is no such file.").arg(name)
                                             : QStringLiteral("The file \u201C%1\u201D couldn't be opened.").arg(name)));
        return false;
    }
    return readText(file.readAll(), encodingOrder(road, path), result, error);
}

} // namespace QVTImportFileRoute
