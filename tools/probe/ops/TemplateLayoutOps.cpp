// The template list's geometry: the editor's layout helper, the two-row
// header with its hit tests and a row's grid lines, for one width.
//
//   {"op":"template.layout","width":600,"offset":[0,1],"showTransactionIcons":true,
//    "showEditingControlls":true,"showDetails":true,"extraHeight":[0],"headerRowHeight":17,
//    "points":[[x,y],...]}
//   -> {"editorHeight":143,"frames":{"payeeFrame":[x,y,w,h],...},"lineItemTableExtraHeight":0,
//       "defaultWrites":0,"header":[{"field":2,"rect":[x,y,w,h],"label":"Date","align":"center"},...],
//       "hits":[n,...],"strokes":[{"n":1,"from":[x,y],"to":[x,y],"white":0.85},...]}
//
// The helper is made over user defaults of its own in which nothing is set,
// as on a first launch: pictures shown, no extra height. Every key is
// optional and null reads as absent: "width" a number (0), "offset" two
// numbers ([0,0]), the three switches booleans (pictures: YES, the others:
// NO), "extraHeight" a list of numbers (or one number) given to the helper in
// turn, "headerRowHeight" a number above 0 (17), "points" a list of [x, y]
// pairs. Anything else is a malformed request.
//
// "defaultWrites" counts how often the extra height was written to the
// defaults, "lineItemTableExtraHeight" is what the helper keeps after the
// last. The frames and the editor's height are at the offset; the header
// (cell frame (0, 0, width, 2 × row height − 1)), its hits (one per point,
// 0 for none) and the strokes (row frame (0, 0, width, 48)) come from a copy
// at (0, 0), as the list gives its header and rows.
#include "ProbeRegistry.h"

#include "QVTTransactionTemplateCellGeometry.h"
#include "QVTTransactionTemplateEditorLayoutHelper.h"
#include "QVTTransactionTemplateTableHeaderViewCell.h"

#include "defaults/UserDefaults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <optional>

namespace MIRVO_PROBE_FILE_ID {

using TemplateHelper = QVTTransactionTemplateEditorLayoutHelper;
using mirvo::Error;

// Ties a request key to the helper setter that takes its value, so readTemplateSwitches can treat
// every switch in one loop and name the offending key in its error.
struct TemplateSwitch
{
    const char *name;
    void (TemplateHelper::*set)(bool);
};

const TemplateSwitch kTemplateSwitches[] = {
    {"showTransactionIcons", &TemplateHelper::setShowTransactionIcons},
    {"showEditingControlls", &TemplateHelper::setShowEditingControlls},
    {"showDetails", &TemplateHelper::setShowDetails},
};

struct TemplateFrame
{
    const char *name;
    QRectF (TemplateHelper::*get)() const;
};

const TemplateFrame kTemplateFrames[] = {
    {"imageFrame", &TemplateHelper::imageFrame},
    {"dateFrame", &TemplateHelper::dateFrame},
    {"payeeFrame", &TemplateHelper::payeeFrame},
    {"debitFrame", &TemplateHelper::debitFrame},
    {"creditFrame", &TemplateHelper::creditFrame},
    {"accountFrame", &TemplateHelper::accountFrame},
    {"transactionTypeFrame", &TemplateHelper::transactionTypeFrame},
    {"lineItemsDisclosureFrame", &TemplateHelper::lineItemsDisclosureFrame},
    {"categoryFrame", &TemplateHelper::categoryFrame},
    {"memoFrame", &TemplateHelper::memoFrame},
    {"commitButtonFrame", &TemplateHelper::commitButtonFrame},
    {"revertButtonFrame", &TemplateHelper::revertButtonFrame},
    {"addLineItemButtonFrame", &TemplateHelper::addLineItemButtonFrame},
    {"removeLineItemButtonFrame", &TemplateHelper::removeLineItemButtonFrame},
    {"lineItemTableFrame", &TemplateHelper::lineItemTableFrame},
    {"adjustDetailsViewFrame", &TemplateHelper::adjustDetailsViewFrame},
};

// QJsonObject::value gives undefined for a missing key, and null is folded into it here, so a
// reader that tests this first leaves its default in place for both.
bool templateAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

bool isFiniteNumber(const QJsonValue &value)
{
    return value.isDouble() && std::isfinite(value.toDouble());
}

// An empty result has two meanings: the key is absent and the error is untouched, or the value is
// malformed and the error is set. The caller must look at the error before it falls back to a
// default.
std::optional<double> templateOptionalNumber(const QJsonObject &request, const char *key, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (templateAbsent(value))
        return std::nullopt;
    if (!isFiniteNumber(value)) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key))));
        return std::nullopt;
    }
    return value.toDouble();
}

// Whole numbers print as integers; -0 as 0.
QJsonValue templateNumber(double value)
{
    return value == 0 ? QJsonValue(0) : QJsonValue(value);
}

QJsonArray templateRectJson(const QRectF &rect)
{
    return QJsonArray{templateNumber(rect.x()), templateNumber(rect.y()), templateNumber(rect.width()),
                      templateNumber(rect.height())};
}

QJsonArray templatePointJson(const QPointF &point)
{
    return QJsonArray{templateNumber(point.x()), templateNumber(point.y())};
}

std::optional<QPointF> readTemplatePoint(const QJsonValue &value)
{
    const QJsonArray pair = value.toArray();
    // toArray gives an empty list for anything but a list, and the size is tested before the
    // elements are read. [3,4] becomes (3, 4); [3], [3,4,5] and [3,"4"] give no point.
    if (!value.isArray() || pair.size() != 2 || !isFiniteNumber(pair[0]) || !isFiniteNumber(pair[1]))
        return std::nullopt;
    return QPointF(pair[0].toDouble(), pair[1].toDouble());
}

// Writes to the offset only when a valid pair is given, so the caller's starting value serves as
// the default. True means that nothing was malformed, not that an offset was found.
bool readTemplateOffset(const QJsonObject &request, QPointF *offset, Error *error)
{
    const QJsonValue value = request.value(QStringLiteral("offset"));
    if (templateAbsent(value))
        return true;
    const std::optional<QPointF> point = readTemplatePoint(value);
    if (!point) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"offset\" must be two numbers")));
        return false;
    }
    *offset = *point;
    return true;
}

// Each setter runs as soon as its key is read, so a malformed later key returns false with earlier
// switches already set; templateLayout then gives up the helper. An absent key calls no setter and
// the helper keeps its own default.
bool readTemplateSwitches(const QJsonObject &request, TemplateHelper *helper, Error *error)
{
    for (const TemplateSwitch &which : kTemplateSwitches) {
        const QJsonValue value = request.value(QLatin1String(which.name));
        if (templateAbsent(value))
            continue;
        if (!value.isBool()) {
            mirvo::setError(error,
                            probeMalformed(QStringLiteral("\"%1\" must be a boolean").arg(QLatin1String(which.name))));
            return false;
        }
        (helper->*which.set)(value.toBool());
    }
    return true;
}

bool readExtraHeights(const QJsonObject &request, QList<double> *heights, Error *error)
{
    const QJsonValue value = request.value(QStringLiteral("extraHeight"));
    if (templateAbsent(value))
        return true;
    if (isFiniteNumber(value)) {
        heights->append(value.toDouble());
        return true;
    }
    const QJsonArray list = value.toArray();
    // Starts false for a value that is no list, because the loop below then sees an empty list and
    // would find nothing wrong with a string. A list that really is empty passes and adds no
    // height.
    bool numbers = value.isArray();
    for (const QJsonValue &item : list)
        numbers = numbers && isFiniteNumber(item);
    if (!numbers) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"extraHeight\" must be a list of numbers")));
        return false;
    }
    // Appended only after the whole list has passed, so [5,"x"] leaves the heights empty instead
    // of holding 5.
    for (const QJsonValue &item : list)
        heights->append(item.toDouble());
    return true;
}

bool readTemplatePoints(const QJsonObject &request, QList<QPointF> *points, Error *error)
{
    const QJsonValue value = request.value(QStringLiteral("points"));
    if (templateAbsent(value))
        return true;
    if (!value.isArray()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"points\" must be a list of [x, y] pairs")));
        return false;
    }
    for (const QJsonValue &item : value.toArray()) {
        const std::optional<QPointF> point = readTemplatePoint(item);
        if (!point) {
            mirvo::setError(error, probeMalformed(QStringLiteral("Every point must be two numbers")));
            return false;
        }
        points->append(*point);
    }
    return true;
}

// Reads the plain values first, then drives one helper through its setters, prints its frames, and
// feeds a copy at the origin to the header cell and the grid. The switches are read later than the
// other keys because their setters need the helper to exist.
ProbeResult templateLayout(const QJsonObject &request)
{
    Error error;
    const std::optional<double> width = templateOptionalNumber(request, "width", &error);
    const std::optional<double> rowHeight = templateOptionalNumber(request, "headerRowHeight", &error);
    QPointF offset;
    QList<double> extraHeights;
    QList<QPointF> points;
    // The first two reads report only through the error, so it is tested before the others run.
    // The chain stops at the first failure, and that one is answered.
    if (!error.isNull() || !readTemplateOffset(request, &offset, &error)
        || !readExtraHeights(request, &extraHeights, &error) || !readTemplatePoints(request, &points, &error))
        return ProbeResult::fail(error);
    // The header is 2 × h − 1 high, so a row height of 0 would give −1. An absent key skips the
    // test and takes the default.
    if (rowHeight && *rowHeight <= 0)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"headerRowHeight\" must be above 0")));

    // Defaults of the request's own, never the user's.
    QTemporaryDir defaultsDir;
    if (!defaultsDir.isValid())
        return ProbeResult::fail(probeMalformed(QStringLiteral("No temporary folder for the defaults")));
    // The defaults are declared after the folder and are therefore destroyed first; QTemporaryDir
    // then removes the folder with what is in it.
    mirvo::UserDefaults defaults(defaultsDir.filePath(QStringLiteral("defaults.ini")));
    int defaultWrites = 0;
    // Registered before the helper is made, so a write during its construction would count too.
    // The callback holds a reference to the counter, so the counter has to be declared before the
    // token.
    const mirvo::ObserverToken writes = defaults.observeKey(
        QString::fromLatin1(kQVTTransactionTemplateEditorDetailsViewAdditionalHeight),
        [&defaultWrites](const QString &, const QVariant &) { ++defaultWrites; });

    TemplateHelper helper(defaults);
    if (!readTemplateSwitches(request, &helper, &error))
        return ProbeResult::fail(error);
    helper.setEditorWidth(width.value_or(0));
    helper.setOffset(offset);
    // Every height goes through the setter, not just the last, so that the count of writes can
    // cover each change; [10,20] makes two calls.
    for (double height : extraHeights)
        helper.setLineItemTableExtraHeight(height);

    QJsonObject frames;
    for (const TemplateFrame &frame : kTemplateFrames)
        frames.insert(QLatin1String(frame.name), templateRectJson((helper.*frame.get)()));

    // What the header and rows get: a copy without the editor's offset.
    auto atOrigin = std::make_shared<TemplateHelper>(helper);
    // The copy is taken after the setters have run, and only the copy is moved; the helper keeps
    // the request's offset for the frames above and the editor height below.
    atOrigin->setOffset(QPointF(0, 0));

    QVTTransactionTemplateTableHeaderViewCell cell;
    cell.setLayoutHelper(atOrigin);
    const double h = rowHeight.value_or(QVTTransactionTemplateTableHeaderViewCell::kDefaultHeaderRowHeight);
    cell.setHeaderRowHeight(h);
    // With a row height of 17 and a width of 600 this is (0, 0, 600, 33). drawPlan and
    // fieldForPoint must get the same frame, or the hits would not match the printed rectangles.
    const QRectF headerFrame(0, 0, width.value_or(0), 2 * h - 1);
    QJsonArray header;
    for (const QVTTransactionTemplateHeaderSegment &segment : cell.drawPlan(headerFrame)) {
        header.append(QJsonObject{
            {QStringLiteral("field"), segment.field},
            {QStringLiteral("rect"), templateRectJson(segment.rect)},
            {QStringLiteral("label"), segment.label},
            {QStringLiteral("align"),
             segment.alignment & Qt::AlignRight ? QStringLiteral("right") : QStringLiteral("center")},
        });
    }
    QJsonArray hits;
    for (const QPointF &point : points)
        hits.append(cell.fieldForPoint(point, headerFrame));

    QJsonArray strokes;
    // The height is the static default, not helper.editorHeight(), so the extra height does not
    // change the row frame.
    const QRectF rowFrame(0, 0, width.value_or(0), TemplateHelper::defaultEditorHeight());
    for (const QVTTransactionTemplateGridStroke &stroke :
         QVTTransactionTemplateCellGeometry::wireFrameStrokes(*atOrigin, rowFrame)) {
        strokes.append(QJsonObject{{QStringLiteral("n"), stroke.number},
                                   {QStringLiteral("from"), templatePointJson(stroke.from)},
                                   {QStringLiteral("to"), templatePointJson(stroke.to)},
                                   {QStringLiteral("white"), stroke.white}});
    }

    // The editor height and the extra height come from the helper, not from the copy at the
    // origin. The write count is read last, after the copy has been used.
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("editorHeight"), templateNumber(helper.editorHeight())},
        {QStringLiteral("frames"), frames},
        {QStringLiteral("lineItemTableExtraHeight"), templateNumber(helper.lineItemTableExtraHeight())},
        {QStringLiteral("defaultWrites"), defaultWrites},
        {QStringLiteral("header"), header},
        {QStringLiteral("hits"), hits},
        {QStringLiteral("strokes"), strokes},
    });
}

} // namespace

MIRVO_PROBE_OP("template.layout", templateLayout);
