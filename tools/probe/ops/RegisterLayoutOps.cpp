// The register's geometry: the layout helper's frames and predicates, the
// header segments and a row's grid lines for one width and style.
//
//   {"op":"register.layout","width":800,"offset":[0,0],"style":0,
//    "flags":{"showTransactionIcons":true,"showRunningBalance":true,"showDetails":true},
//    "extraHeight":100,"headerRowHeight":17}
//   -> {"editorHeight":238,"frames":{"payeeFrame":[x,y,w,h],...},"shown":{"showPayee":true,...},
//       "strokes":[{"n":1,"from":[x,y],"to":[x,y],"white":0.85},...],
//       "header":[{"field":2,"rect":[x,y,w,h],"title":"Date","align":"center"},...]}
//
// "width" is required: any number (0 and negative widths lay out unclamped).
// "offset" is two numbers, [0,0] when absent; "style" an integer 0, 1 or 2,
// 0 when absent; "flags" an object of booleans named after the helper's
// flags (showRunningBalance, showEditingControlls, showCurrencyControlls,
// showDetails, showDistributionControlls, showSecurityIncome,
// showTransactionIcons), each NO when absent; "extraHeight" a number that
// the helper clamps to 0..540, 0 when absent; "headerRowHeight" a number
// above 0, 17 when absent. null reads as absent. Anything else (a width that
// is not a number, another style, an unknown flag or a flag that is not a
// boolean, an offset that is not two numbers) is a malformed request.
//
// The helper reads and writes no user defaults: the answer does not depend
// on the user's picture-column or details-height preferences, and the
// extra height is not written back. The frames and the editor's height are
// at the offset; the header (cell frame (0, 0, width, 2 × row height - 1))
// and the strokes (row frame (0, 0, width, 48)) come from a copy at (0, 0),
// as the register gives its header and rows.
#include "ProbeRegistry.h"

#include "QVTRegisterGridLines.h"
#include "QVTTransactionEditorLayoutHelper.h"
#include "QVTTransactionTableHeaderCell.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <optional>

namespace MIRVO_PROBE_FILE_ID {

using Helper = QVTTransactionEditorLayoutHelper;
using mirvo::Error;

struct Flag
{
    const char *name;
    void (Helper::*set)(bool);
};

const Flag kFlags[] = {
    {"showRunningBalance", &Helper::setShowRunningBalance},
    {"showEditingControlls", &Helper::setShowEditingControlls},
    {"showCurrencyControlls", &Helper::setShowCurrencyControlls},
    {"showDetails", &Helper::setShowDetails},
    {"showDistributionControlls", &Helper::setShowDistributionControlls},
    {"showSecurityIncome", &Helper::setShowSecurityIncome},
    {"showTransactionIcons", &Helper::setShowTransactionIcons},
};

struct Frame
{
    const char *name;
    QRectF (Helper::*get)() const;
};

const Frame kFrames[] = {
    {"imageFrame", &Helper::imageFrame},
    {"dateFrame", &Helper::dateFrame},
    {"transactionNumberFrame", &Helper::transactionNumberFrame},
    {"transactionTypeFrame", &Helper::transactionTypeFrame},
    {"securityFrame", &Helper::securityFrame},
    {"payeeFrame", &Helper::payeeFrame},
    {"securityPriceFrame", &Helper::securityPriceFrame},
    {"securityCommissionFrame", &Helper::securityCommissionFrame},
    {"securityIncomeFrame", &Helper::securityIncomeFrame},
    {"debitFrame", &Helper::debitFrame},
    {"creditFrame", &Helper::creditFrame},
    {"balanceFrame", &Helper::balanceFrame},
    {"accountFrame", &Helper::accountFrame},
    {"clearedFrame", &Helper::clearedFrame},
    {"lineItemsDisclosureFrame", &Helper::lineItemsDisclosureFrame},
    {"categoryFrame", &Helper::categoryFrame},
    {"memoFrame", &Helper::memoFrame},
    {"transactionAmountFrame", &Helper::transactionAmountFrame},
    {"exchangeRateFrame", &Helper::exchangeRateFrame},
    {"securitySharesOutFrame", &Helper::securitySharesOutFrame},
    {"securitySharesInFrame", &Helper::securitySharesInFrame},
    {"distributionFrame", &Helper::distributionFrame},
    {"currecnyFrame", &Helper::currecnyFrame},
    {"commitButtonFrame", &Helper::commitButtonFrame},
    {"revertButtonFrame", &Helper::revertButtonFrame},
    {"lineItemTableFrame", &Helper::lineItemTableFrame},
};

struct Predicate
{
    const char *name;
    bool (Helper::*get)() const;
};

const Predicate kPredicates[] = {
    {"showTransactionNumber", &Helper::showTransactionNumber},
    {"showPayee", &Helper::showPayee},
    {"showSecurity", &Helper::showSecurity},
    {"showSecurityPrice", &Helper::showSecurityPrice},
    {"showSecurityShares", &Helper::showSecurityShares},
    {"showSecurityCommission", &Helper::showSecurityCommission},
    {"showSecurityIncome", &Helper::showSecurityIncome},
    {"showExchangeRate", &Helper::showExchangeRate},
    {"showTransactionAmount", &Helper::showTransactionAmount},
    {"showAccount", &Helper::showAccount},
    {"showDistributionControlls", &Helper::showDistributionControlls},
    {"showCurrencyControlls", &Helper::showCurrencyControlls},
};

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// A present field must be a number; JSON has no infinities, but a guard
// costs nothing.
std::optional<double> optionalNumber(const QJsonObject &request, const char *key, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key))));
        return std::nullopt;
    }
    return value.toDouble();
}

// Whole numbers print as integers; -0 as 0.
QJsonValue number(double value)
{
    return value == 0 ? QJsonValue(0) : QJsonValue(value);
}

QJsonArray rectJson(const QRectF &rect)
{
    return QJsonArray{number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height())};
}

QJsonArray pointJson(const QPointF &point)
{
    return QJsonArray{number(point.x()), number(point.y())};
}

bool readOffset(const QJsonObject &request, QPointF *offset, Error *error)
{
    const QJsonValue value = request.value(QStringLiteral("offset"));
    if (isAbsent(value))
        return true;
    const QJsonArray pair = value.toArray();
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"offset\" must be two numbers")));
        return false;
    }
    *offset = QPointF(pair[0].toDouble(), pair[1].toDouble());
    return true;
}

bool readFlags(const QJsonObject &request, Helper *helper, Error *error)
{
    const QJsonValue value = request.value(QStringLiteral("flags"));
    if (isAbsent(value))
        return true;
    if (!value.isObject()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"flags\" must be an object")));
        return false;
    }
    const QJsonObject flags = value.toObject();
    for (auto it = flags.begin(); it != flags.end(); ++it) {
        const Flag *flag = nullptr;
        for (const Flag &known : kFlags) {
            if (it.key() == QLatin1String(known.name))
                flag = &known;
        }
        if (!flag) {
            mirvo::setError(error, probeMalformed(QStringLiteral("Unknown flag \"%1\"").arg(it.key())));
            return false;
        }
        if (isAbsent(it.value()))
            continue;
        if (!it.value().isBool()) {
            mirvo::setError(error, probeMalformed(QStringLiteral("Flag \"%1\" must be a boolean").arg(it.key())));
            return false;
        }
        (helper->*flag->set)(it.value().toBool());
    }
    return true;
}

ProbeResult registerLayout(const QJsonObject &request)
{
    Error error;
    if (isAbsent(request.value(QStringLiteral("width"))))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"width\" is required")));
    const std::optional<double> width = optionalNumber(request, "width", &error);
    const std::optional<double> extraHeight = optionalNumber(request, "extraHeight", &error);
    const std::optional<double> rowHeight = optionalNumber(request, "headerRowHeight", &error);
    const std::optional<int> style = probeOptionalInt(request, "style", &error);
    QPointF offset;
    if (!error.isNull() || !readOffset(request, &offset, &error))
        return ProbeResult::fail(error);
    if (style && (*style < 0 || *style > 2))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"style\" must be 0, 1 or 2")));
    if (rowHeight && *rowHeight <= 0)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"headerRowHeight\" must be above 0")));

    Helper helper = Helper::withoutUserDefaults();
    helper.setShowTransactionIcons(false);
    if (!readFlags(request, &helper, &error))
        return ProbeResult::fail(error);
    helper.setEditorWidth(*width);
    helper.setEditorLayoutStyle(style.value_or(0));
    helper.setLineItemTableExtraHeight(extraHeight.value_or(0));

    // What the header and rows get: a copy without the editor's offset.
    auto atOrigin = std::make_shared<Helper>(helper);
    atOrigin->setOffset(QPointF(0, 0));
    helper.setOffset(offset);

    QJsonObject frames;
    for (const Frame &frame : kFrames)
        frames.insert(QLatin1String(frame.name), rectJson((helper.*frame.get)()));
    QJsonObject shown;
    for (const Predicate &predicate : kPredicates)
        shown.insert(QLatin1String(predicate.name), (helper.*predicate.get)());

    QJsonArray strokes;
    for (const QVTRegisterGridStroke &stroke :
         QVTRegisterGridLines::wireFrameStrokes(*atOrigin, QRectF(0, 0, *width, Helper::defaultEditorHeight()))) {
        strokes.append(QJsonObject{{QStringLiteral("n"), stroke.number},
                                   {QStringLiteral("from"), pointJson(stroke.from)},
                                   {QStringLiteral("to"), pointJson(stroke.to)},
                                   {QStringLiteral("white"), stroke.white}});
    }

    QVTTransactionTableHeaderCell cell;
    cell.setLayoutHelper(atOrigin);
    const double h = rowHeight.value_or(QVTTransactionTableHeaderCell::kDefaultHeaderRowHeight);
    cell.setHeaderRowHeight(h);
    QJsonArray header;
    for (const QVTTransactionTableHeaderSegment &segment : cell.drawPlan(QRectF(0, 0, *width, 2 * h - 1))) {
        header.append(QJsonObject{
            {QStringLiteral("field"), segment.field},
            {QStringLiteral("rect"), rectJson(segment.rect)},
            {QStringLiteral("title"), segment.title},
            {QStringLiteral("align"), segment.alignment & Qt::AlignRight ? QStringLiteral("right") : QStringLiteral("center")},
        });
    }

    return ProbeResult::ok(QJsonObject{{QStringLiteral("editorHeight"), number(helper.editorHeight())},
                                       {QStringLiteral("frames"), frames},
                                       {QStringLiteral("shown"), shown},
                                       {QStringLiteral("strokes"), strokes},
                                       {QStringLiteral("header"), header}});
}

} // namespace

MIRVO_PROBE_OP("register.layout", registerLayout);
