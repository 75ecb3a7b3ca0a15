// Operations of this area are registered here with MIRVO_PROBE_OP.
//
// {"op":"report.text","text":"...","role":"paragraph","width":200,
//  "steps":[{"layout":[40,15]},{"remove":1},{"invalidate":true}]}
//   -> {"lineHeights":[...],
//       "steps":[{"piece":{"size":[w,h],"lines":[first,last]}|null,"pieces":[...]}]}
//
// The text is styled by the report style in its role ("title", "subtitle",
// "paragraph" or "header") and flowed through pieces of the given width.
// "layout" asks for a piece of a height with a slop; "remove" gives back the
// piece at that place in "pieces" (the pieces still laid out, in order);
// "invalidate" starts the layout over and forgets every piece. Lines are
// numbered from 0 through the whole text; a piece whose lines flowed on
// holds "lines": null.
#include "ProbeRegistry.h"

#include "QVTReportStyle.h"
#include "QVTReportText.h"
#include "QVTReportTextLayoutInfo.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace MIRVO_PROBE_FILE_ID {

std::optional<QVTAttributedString> styledText(const QString &role, const QString &text)
{
    const QVTReportStyle style;
    if (role == QLatin1String("title") || role == QLatin1String("mainTitle"))
        return style.reportMainTitleAttribedStringFromString(text);
    if (role == QLatin1String("subtitle"))
        return style.reportSubtitleAttribedStringFromString(text);
    if (role == QLatin1String("paragraph"))
        return style.reportParagrpahAttribedStringFromString(text);
    if (role == QLatin1String("header") || role == QLatin1String("pageHeader"))
        return style.reportPageHeaderAttribedStringFromString(text);
    return std::nullopt;
}

QJsonValue pieceJson(const std::shared_ptr<QVTReportTextLayoutInfo> &piece)
{
    if (!piece)
        return QJsonValue::Null;
    QJsonValue lines = QJsonValue::Null;
    if (piece->textContainer() && !piece->textContainer()->isEmpty()) {
        const auto &placed = piece->textContainer()->lines();
        lines = QJsonArray{placed.front().ordinal, placed.back().ordinal};
    }
    return QJsonObject{{QStringLiteral("size"), QJsonArray{piece->size().width(), piece->size().height()}},
                       {QStringLiteral("lines"), lines}};
}

std::optional<double> finiteNumber(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

ProbeResult reportTextOp(const QJsonObject &request)
{
    mirvo::Error error;
    const std::optional<QString> text = probeRequiredString(request, "text", &error);
    if (!text)
        return ProbeResult::fail(error);
    const QString role = probeOptionalString(request, "role", &error).value_or(QStringLiteral("paragraph"));
    if (error)
        return ProbeResult::fail(error);
    const std::optional<QVTAttributedString> styled = styledText(role, *text);
    if (!styled)
        return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown text role \"%1\"").arg(role)));
    const QJsonValue widthValue = request.value(QLatin1String("width"));
    const std::optional<double> width = widthValue.isUndefined() ? 200.0 : finiteNumber(widthValue);
    if (!width || *width <= 0)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"width\" must be a positive number")));
    const QJsonValue stepsValue = request.value(QLatin1String("steps"));
    if (!stepsValue.isUndefined() && !stepsValue.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"steps\" must be an array")));

    // Every line of the whole text, from one piece with room for all.
    QJsonArray lineHeights;
    {
        QVTReportText whole(QStringLiteral("lines"));
        whole.textStorage().setAttributedString(*styled);
        const auto all = std::dynamic_pointer_cast<QVTReportTextLayoutInfo>(
            whole.layoutInfoForSize({*width, 1e12}, 0));
        if (all) {
            for (const auto &line : all->textContainer()->lines())
                lineHeights.append(line.bottom - line.top);
        }
    }

    QVTReportText reportText(QStringLiteral("report_text"));
    reportText.textStorage().setAttributedString(*styled);
    std::vector<std::shared_ptr<QVTReportTextLayoutInfo>> pieces;
    QJsonArray stepAnswers;
    for (const QJsonValue &stepValue : stepsValue.toArray()) {
        const QJsonObject step = stepValue.toObject();
        std::shared_ptr<QVTReportTextLayoutInfo> made;
        if (step.contains(QLatin1String("layout"))) {
            const QJsonArray asked = step.value(QLatin1String("layout")).toArray();
            const double height = asked.size() == 2 ? finiteNumber(asked[0]).value_or(-1) : -1;
            const double slop = asked.size() == 2 ? finiteNumber(asked[1]).value_or(-1) : -1;
            if (height < 0 || slop < 0)
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"layout\" must be [height, slop]")));
            made = std::dynamic_pointer_cast<QVTReportTextLayoutInfo>(
                reportText.layoutInfoForSize({*width, height}, slop));
            if (made) {
                made->setReportObject(&reportText);
                pieces.push_back(made);
            }
        } else if (step.contains(QLatin1String("remove"))) {
            const QJsonValue index = step.value(QLatin1String("remove"));
            const qint64 at = index.isDouble() ? qint64(index.toDouble(-1)) : -1;
            if (!index.isDouble() || double(at) != index.toDouble() || at < 0 || at >= qint64(pieces.size()))
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"remove\" must name a laid-out piece")));
            const auto piece = pieces[std::size_t(at)];
            pieces.erase(pieces.begin() + at);
            piece->removeFromLayout();
        } else if (step.contains(QLatin1String("invalidate"))) {
            reportText.invalidateLayout();
            pieces.clear();
        } else {
            return ProbeResult::fail(probeMalformed(QStringLiteral("A step is \"layout\", \"remove\" or \"invalidate\"")));
        }
        QJsonArray all;
        for (const auto &piece : pieces)
            all.append(pieceJson(piece));
        stepAnswers.append(QJsonObject{{QStringLiteral("piece"), pieceJson(made)}, {QStringLiteral("pieces"), all}});
    }
    return ProbeResult::ok(
        QJsonObject{{QStringLiteral("lineHeights"), lineHeights}, {QStringLiteral("steps"), stepAnswers}});
}

} // namespace

MIRVO_PROBE_OP("report.text", reportTextOp);
