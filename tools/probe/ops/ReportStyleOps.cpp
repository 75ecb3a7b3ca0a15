// The report style, titles and legends, measured with the real fonts.
//
//   {"op":"report.style","assetIndexes":[0,12,25],"liabilityIndexes":[3]}
//       {"roles":{stem:{"size","color":"#rrggbbaa","alignment","maxLines"}},
//        "assetColors":[…],"liabilityColors":[…],
//        "<colour operation>":"#rrggbbaa",…,"<row height operation>":20,…}
//   {"op":"report.legend","width":300,"sizes":[[50,15],…]|"texts":["Checking",…],
//    "points":[[x,y],…]}
//       {"widths","rowHeight","size":[w,h],"actualWidth","hits":[index|null]}
//   {"op":"report.title","text":"…","width":200,"maxLines":2,"role":"chart|table"}
//       {"size":[w,h],"lineHeight"}
//
// A role without an alignment or line limit of its own answers null for it;
// alignments are 0 left, 1 right, 2 centred. Palette colours are those of the
// indexes asked for, or of the whole palette in order when none are asked.
// Legend sizes are the entries' text sizes; texts are measured in the chart
// legend's face. Points are in the legend's own coordinates (top left origin,
// y downwards); a point on no entry answers null. A title is dressed as a
// chart title (or a table title), "maxLines" replacing its line limit.
#include "ProbeRegistry.h"

#include "QVTReportLegendGeometry.h"
#include "QVTReportStyle+Primitives.h"
#include "QVTWrappedAttributedString.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <functional>
#include <optional>

namespace MIRVO_PROBE_FILE_ID {

QString colorText(const QColor &color)
{
    return QStringLiteral("#%1%2%3%4")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.alpha(), 2, 16, QLatin1Char('0'));
}

bool readNumber(const QJsonValue &value, double *number)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    *number = value.toDouble();
    return true;
}

std::optional<double> requiredNumber(const QJsonObject &request, const char *key, mirvo::Error *error)
{
    double number = 0;
    if (!readNumber(request.value(QLatin1String(key)), &number)) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return number;
}

// Whole numbers from 0 up; all of the palette when the field is absent.
std::optional<QList<quint64>> readIndexes(const QJsonObject &request, const char *key, qsizetype paletteSize,
                                          mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    QList<quint64> indexes;
    if (value.isUndefined()) {
        for (qsizetype n = 0; n < paletteSize; ++n)
            indexes.append(quint64(n));
        return indexes;
    }
    const auto malformed = [&] {
        *error = probeMalformed(QStringLiteral("\"%1\" must be an array of whole numbers from 0").arg(QLatin1String(key)));
        return std::nullopt;
    };
    if (!value.isArray())
        return malformed();
    for (const QJsonValue &entry : value.toArray()) {
        double number = 0;
        if (!readNumber(entry, &number) || number < 0 || number != std::floor(number) || number > 9007199254740992.0)
            return malformed();
        indexes.append(quint64(number));
    }
    return indexes;
}

QJsonValue optionalValue(std::optional<double> value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

struct RoleRow
{
    const char *stem;
    qreal size;
    QColor color;
    std::optional<QVTTextAlignment> alignment;
    std::optional<quint64> maxLines;
};

ProbeResult reportStyle(const QJsonObject &request)
{
    const QVTReportStyle s;
    mirvo::Error error;
    const auto assetIndexes = readIndexes(request, "assetIndexes", s.assetColors().count(), &error);
    if (!assetIndexes)
        return ProbeResult::fail(error);
    const auto liabilityIndexes = readIndexes(request, "liabilityIndexes", s.liabilityColors().count(), &error);
    if (!liabilityIndexes)
        return ProbeResult::fail(error);

    const RoleRow roles[] = {
        {"reportMainTitle", s.reportMainTitleFontNormalSize(), s.reportMainTitleColor(), s.reportMainTitleAlignment(),
         s.reportMainTitleMaxLines()},
        {"reportSubtitle", s.reportSubtitleFontNormalSize(), s.reportSubtitleColor(), s.reportSubtitleAlignment(),
         s.reportSubtitleMaxLines()},
        {"reportParagrpah", s.reportParagrpahFontNormalSize(), s.reportParagrpahColor(), {}, {}},
        {"reportPageHeader", s.reportPageHeaderFontNormalSize(), s.reportPageHeaderColor(), {}, {}},
        {"reportPageFooter", s.reportPageFooterFontNormalSize(), s.reportPageFooterColor(), {}, {}},
        {"reportChartTitle", s.reportChartTitleFontNormalSize(), s.reportChartTitleColor(),
         s.reportChartTitleAlignment(), s.reportChartTitleMaxLines()},
        {"reportChartLegend", s.reportChartLegendFontNormalSize(), s.reportChartLegendTextColor(), {}, {}},
        {"reportChartAxis", s.reportChartAxisFontNormalSize(), s.reportChartAxisTextColor(), {}, {}},
        {"reportTableTitle", s.reportTableTitleFontNormalSize(), s.reportTableTitleTextColor(),
         s.reportTableTitleAlignment(), s.reportTableTitleMaxLines()},
        {"reportTableColumnHeader", s.reportTableColumnHeaderFontNormalSize(), s.reportTableColumnHeaderTextColor(),
         {}, {}},
        {"reportTableValue", s.reportTableValueFontNormalSize(), s.reportTableValueTextColor(), {}, {}},
    };
    QJsonObject roleObjects;
    for (const RoleRow &role : roles) {
        roleObjects.insert(QLatin1String(role.stem),
                           QJsonObject{
                               {QStringLiteral("size"), role.size},
                               {QStringLiteral("color"), colorText(role.color)},
                               {QStringLiteral("alignment"),
                                optionalValue(role.alignment ? std::optional<double>(double(*role.alignment))
                                                             : std::nullopt)},
                               {QStringLiteral("maxLines"),
                                optionalValue(role.maxLines ? std::optional<double>(double(*role.maxLines))
                                                            : std::nullopt)},
                           });
    }

    QJsonObject result{{QStringLiteral("roles"), roleObjects}};
    const std::pair<const char *, QColor> colors[] = {
        {"reportMainTitleColor", s.reportMainTitleColor()},
        {"reportSubtitleColor", s.reportSubtitleColor()},
        {"reportParagrpahColor", s.reportParagrpahColor()},
        {"reportPageHeaderColor", s.reportPageHeaderColor()},
        {"reportPageFooterColor", s.reportPageFooterColor()},
        {"reportChartTitleColor", s.reportChartTitleColor()},
        {"reportChartLegendTextColor", s.reportChartLegendTextColor()},
        {"reportChartAxisTextColor", s.reportChartAxisTextColor()},
        {"reportTableTitleTextColor", s.reportTableTitleTextColor()},
        {"reportTableTitleBackgroundColor", s.reportTableTitleBackgroundColor()},
        {"reportTableColumnHeaderTextColor", s.reportTableColumnHeaderTextColor()},
        {"reportTableColumnHeaderBackgroundColor", s.reportTableColumnHeaderBackgroundColor()},
        {"reportTableValueTextColor", s.reportTableValueTextColor()},
        {"reportTableSummaryRowBackgroundColor", s.reportTableSummaryRowBackgroundColor()},
        {"reportTableSubtotalRowBackgroundColor", s.reportTableSubtotalRowBackgroundColor()},
        {"reportTableTotalRowBackgroundColor", s.reportTableTotalRowBackgroundColor()},
        {"reportTableGainBackgroundColor", s.reportTableGainBackgroundColor()},
        {"reportTableLossBackgroundColor", s.reportTableLossBackgroundColor()},
    };
    for (const auto &[name, color] : colors)
        result.insert(QLatin1String(name), colorText(color));
    result.insert(QStringLiteral("reportTableColumnHeaderRowHeight"), s.reportTableColumnHeaderRowHeight());
    result.insert(QStringLiteral("reportTableDataRowHeight"), s.reportTableDataRowHeight());

    const auto palette = [](const QList<quint64> &indexes, const std::function<QColor(quint64)> &colorAt) {
        QJsonArray array;
        for (const quint64 n : indexes)
            array.append(colorText(colorAt(n)));
        return array;
    };
    result.insert(QStringLiteral("assetColors"),
                  palette(*assetIndexes, [&s](quint64 n) { return s.assetColor(n); }));
    result.insert(QStringLiteral("liabilityColors"),
                  palette(*liabilityIndexes, [&s](quint64 n) { return s.liabilityColor(n); }));
    return ProbeResult::ok(result);
}

std::optional<QPointF> readPair(const QJsonValue &value)
{
    const QJsonArray pair = value.toArray();
    double first = 0;
    double second = 0;
    if (!value.isArray() || pair.size() != 2 || !readNumber(pair.at(0), &first) || !readNumber(pair.at(1), &second))
        return std::nullopt;
    return QPointF(first, second);
}

QJsonArray sizeArray(QSizeF size)
{
    return QJsonArray{size.width(), size.height()};
}

ProbeResult reportLegend(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<double> width = requiredNumber(request, "width", &error);
    if (!width)
        return ProbeResult::fail(error);

    const QJsonValue sizesValue = request.value(QLatin1String("sizes"));
    const QJsonValue textsValue = request.value(QLatin1String("texts"));
    if (sizesValue.isUndefined() == textsValue.isUndefined())
        return ProbeResult::fail(probeMalformed(QStringLiteral("give either \"sizes\" or \"texts\"")));

    QVTReportLegendGeometry geometry;
    if (!sizesValue.isUndefined()) {
        if (!sizesValue.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"sizes\" must be an array of [width, height]")));
        QList<QSizeF> sizes;
        for (const QJsonValue &entry : sizesValue.toArray()) {
            const std::optional<QPointF> size = readPair(entry);
            if (!size || size->x() < 0 || size->y() < 0)
                return ProbeResult::fail(
                    probeMalformed(QStringLiteral("\"sizes\" must be an array of [width, height] from 0")));
            sizes.append(QSizeF(size->x(), size->y()));
        }
        geometry = QVTReportLegendGeometry::fit(sizes, *width);
    } else {
        QStringList texts;
        if (!textsValue.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"texts\" must be an array of strings")));
        for (const QJsonValue &entry : textsValue.toArray()) {
            if (!entry.isString())
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"texts\" must be an array of strings")));
            texts.append(entry.toString());
        }
        QVTReportLegendPrimitive legend = newLegendPrimitive(QVTReportStyle());
        legend.setLegendStrings(texts);
        legend.layoutWithWidth(*width);
        geometry = legend.geometry();
    }

    const QJsonValue pointsValue = request.value(QLatin1String("points"));
    if (!pointsValue.isUndefined() && !pointsValue.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"points\" must be an array of [x, y]")));
    QJsonArray hits;
    for (const QJsonValue &entry : pointsValue.toArray()) {
        const std::optional<QPointF> point = readPair(entry);
        if (!point)
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"points\" must be an array of [x, y]")));
        const qint64 index = geometry.indexForPoint(*point);
        hits.append(index == QVTReportLegendGeometry::kNotFound ? QJsonValue(QJsonValue::Null)
                                                                 : QJsonValue(double(index)));
    }

    QJsonArray widths;
    for (const qreal columnWidth : geometry.columnWidths())
        widths.append(columnWidth);
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("widths"), widths},
        {QStringLiteral("rowHeight"), geometry.rowHeight()},
        {QStringLiteral("size"), sizeArray(geometry.size())},
        {QStringLiteral("actualWidth"), geometry.actualWidth()},
        {QStringLiteral("hits"), hits},
    });
}

ProbeResult reportTitle(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<double> width = requiredNumber(request, "width", &error);
    if (!width)
        return ProbeResult::fail(error);
    const QJsonValue text = request.value(QLatin1String("text"));
    if (!text.isUndefined() && !text.isNull() && !text.isString())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"text\" must be a string or null")));
    const std::optional<QString> role = probeOptionalString(request, "role", &error);
    if (error)
        return ProbeResult::fail(error);
    if (role && *role != QLatin1String("chart") && *role != QLatin1String("table"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"role\" must be \"chart\" or \"table\"")));
    const QJsonValue maxLines = request.value(QLatin1String("maxLines"));
    double lines = 0;
    if (!maxLines.isUndefined()
        && (!readNumber(maxLines, &lines) || lines < 0 || lines != std::floor(lines) || lines > 1.0e9))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"maxLines\" must be a whole number from 0")));

    const QVTReportStyle style;
    QVTReportTitlePrimitive title =
        role == QLatin1String("table") ? newTableTitlePrimitive(style) : newChartTitlePrimitive(style);
    title.setTitleString(text.isString() ? text.toString() : QString());
    if (!maxLines.isUndefined())
        title.setMaxTitleLines(quint64(lines));
    title.layoutWithWidth(*width);
    const qreal lineHeight = QVTWrappedAttributedString(title.titleAttributedString(), 0).firstLineHeight();
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("size"), sizeArray(title.titleSize())},
        {QStringLiteral("lineHeight"), lineHeight},
    });
}

} // namespace

MIRVO_PROBE_OP("report.style", reportStyle);
MIRVO_PROBE_OP("report.legend", reportLegend);
MIRVO_PROBE_OP("report.title", reportTitle);
