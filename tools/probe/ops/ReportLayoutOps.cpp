// Report layout files as the report views read them.
//
//   {"op":"report.layout","xml":"<report_layout …>…</report_layout>"}
//     → {"landscape","layoutId","regions":[{"id","widthAbsolute","isGroup",
//        "width","maxHeight","remainingHeight","expanse","constrainsHeight",
//        "layoutHorizontal","repeatable","leftMargin","rightMargin",
//        "topMargin","bottomMargin","drawBackground","subregions":[…]}]}
//   A file the reader refuses answers the parser's error. "layoutId" and a
//   region's "id" are null when the file names none.
#include "ProbeRegistry.h"

#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"

#include <QJsonArray>

namespace MIRVO_PROBE_FILE_ID {

// Answers a request for a report layout by parsing the XML text into a layout object and copying
// it out as JSON. The operation stops at the first step that fails and passes on that step's
// error. On success it writes the page-level values and hands the top regions to a recursive walk,
// which builds the whole tree. An id that is a null string comes out as JSON null, while an empty
// but present id stays "", so the two can be told apart.
QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// Calls itself on each region's subregions, so the JSON nests as deeply as the layout does. A
// region without subregions gets an empty array, which ends the recursion, and siblings keep the
// layout's order.
QJsonArray regionsJson(const QVTReportObjectRegion::Regions &regions)
{
    QJsonArray list;
    for (const auto &region : regions) {
        list.append(QJsonObject{
            {QStringLiteral("id"), textOrNull(region->reportObjectId())},
            {QStringLiteral("widthAbsolute"), region->widthAbsolute()},
            {QStringLiteral("isGroup"), region->isGroupRegion()},
            {QStringLiteral("width"), region->width()},
            {QStringLiteral("maxHeight"), region->maxHeight()},
            {QStringLiteral("remainingHeight"), region->remainingHeight()},
            {QStringLiteral("expanse"), region->expanse()},
            {QStringLiteral("constrainsHeight"), region->constrainsHeight()},
            {QStringLiteral("layoutHorizontal"), region->layoutHorizontal()},
            {QStringLiteral("repeatable"), region->repeatable()},
            {QStringLiteral("leftMargin"), region->leftMargin()},
            {QStringLiteral("rightMargin"), region->rightMargin()},
            {QStringLiteral("topMargin"), region->topMargin()},
            {QStringLiteral("bottomMargin"), region->bottomMargin()},
            {QStringLiteral("drawBackground"), region->drawBackground()},
            {QStringLiteral("subregions"), regionsJson(region->subregions())},
        });
    }
    return list;
}

ProbeResult reportLayoutOp(const QJsonObject &request)
{
    // One error object serves both steps, because a failure returns before the next step could
    // write over it.
    mirvo::Error error;
    const std::optional<QString> xml = probeRequiredString(request, "xml", &error);
    if (!xml)
        return ProbeResult::fail(error);
    const auto layout = QVTReportLayout::reportLayoutWithData(xml->toUtf8(), &error);
    if (!layout)
        return ProbeResult::fail(error);
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("landscape"), layout->landscape()},
        {QStringLiteral("layoutId"),
         layout->reportLayoutId() ? QJsonValue(*layout->reportLayoutId()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("regions"), regionsJson(layout->regions())},
    });
}

} // namespace

MIRVO_PROBE_OP("report.layout", reportLayoutOp);
