// Operations of this area are registered here with MIRVO_PROBE_OP.
//
//   {"op":"csv.rows","text":"a,\"b,c\"\nd"}        -> [["a","b,c"],["d"]]
//   {"op":"sgml.toXml","text":"<A><B>1</A>"}         -> "<A><B>1</B></A>"
//   {"op":"tsv.write","rows":[["a\"b","x"],["y"]]}   -> "\"a\"\"b\"\tx\t\ny\t\n"
#include "ProbeRegistry.h"

#include "base/CSVScanner.h"
#include "base/SGMLConversion.h"
#include "locale/TextEncoding.h"
#include "writers/QVTFTabularDataWriter.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

// Answers one inner array per scanned row. Rows are passed on as they come, without padding to
// equal length, so ["a","b,c"] and ["d"] can stand side by side.
ProbeResult csvRowsOp(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> text = probeRequiredString(request, "text", &error);
    if (!text)
        return ProbeResult::fail(error);
    QJsonArray rows;
    for (const QStringList &row : csvRows(*text))
        rows.append(QJsonArray::fromStringList(row));
    return ProbeResult::ok(rows);
}

// Text that cannot be converted is an answer, not a failure: the operation succeeds with null.
// Only a bad request fails.
ProbeResult sgmlToXmlOp(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> text = probeRequiredString(request, "text", &error);
    if (!text)
        return ProbeResult::fail(error);
    const mirvo::TextEncoding utf8 = mirvo::TextEncoding::utf8();
    // The text is encoded as UTF-8 and the converter is told so; both must name the same encoding
    // or non-ASCII characters would be misread.
    const std::optional<QByteArray> xml = qvtfXMLDataConvertedFromSGMLEncoding(text->toUtf8(), utf8, nullptr);
    if (!xml)
        return ProbeResult::ok(QJsonValue::Null);
    const std::optional<QString> decoded = utf8.decode(*xml);
    // Converted bytes that do not decode as UTF-8 also answer null.
    return ProbeResult::ok(decoded ? QJsonValue(*decoded) : QJsonValue(QJsonValue::Null));
}

// Feeds the rows to one writer, value by value. A bad row or value fails the whole request, and
// what was written so far is dropped with the local writer.
ProbeResult tsvWriteOp(const QJsonObject &request)
{
    // A missing key gives an undefined value, which is not an array and is refused as well.
    const QJsonValue rows = request.value(QStringLiteral("rows"));
    if (!rows.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"rows\" must be an array of arrays of strings")));
    QVTFTabularDataWriter writer;
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("Each row must be an array of strings")));
        for (const QJsonValue &value : row.toArray()) {
            if (!value.isString())
                return ProbeResult::fail(probeMalformed(QStringLiteral("Each value must be a string")));
            writer.writeColumnValue(value.toString(), 1);
        }
        // Ends the row even when it held no values, so an empty inner array still counts as a row.
        writer.writeNewRow(1);
    }
    return ProbeResult::ok(writer.string().isNull() ? QString(QLatin1String("")) : writer.string());
}

} // namespace

MIRVO_PROBE_OP("csv.rows", csvRowsOp);
MIRVO_PROBE_OP("sgml.toXml", sgmlToXmlOp);
MIRVO_PROBE_OP("tsv.write", tsvWriteOp);
