/*
 * Turns the field frames of a register row into ruling strokes in the coordinates of the cell. The
 * helper's frames are shifted by the cell's top left, and small lambdas then place rules beside
 * the fields and append them in light grey. The separator under the balance field splits the row
 * into an upper and a lower half, which are ruled independently. Optional fields add strokes only
 * when shown, so a stroke is identified by its number, not by its position in the list.
 */
#include "QVTRegisterGridLines.h"

#include "QVTTransactionEditorLayoutHelper.h"

#include <QRectF>

namespace QVTRegisterGridLines {

QList<QVTRegisterGridStroke> wireFrameStrokes(const QVTTransactionEditorLayoutHelper &helper, const QRectF &cellFrame)
{
    const QPointF origin = cellFrame.topLeft();
    // The cell frame is already in the target coordinates, so only the helper's frames go through
    // this; shifting twice would move the rules off their fields.
    const auto frame = [&origin](const QRectF &f) { return f.translated(origin); };
    // Fields are ruled on their right, the category on its left.
    const auto rightOf = [&frame](const QRectF &f) { return frame(f).right() + 1.5; };
    // The half point centres a stroke 1 point wide on a whole point: with a left edge at 120 the
    // rule lies at 119.5 and covers 119 to 120.
    const auto leftOf = [&frame](const QRectF &f) { return frame(f).x() - 0.5; };

    const double top = cellFrame.top();
    const double bottom = cellFrame.bottom();
    const double separator = frame(helper.balanceFrame()).bottom() + 1.5;
    const QRectF date = frame(helper.dateFrame());
    const QRectF type = frame(helper.transactionTypeFrame());
    // The type closes the first column when it lies higher than the date.
    const double firstColumnEnd = type.y() < date.y() ? type.right() : date.right();

    QList<QVTRegisterGridStroke> strokes;
    // Only a first allocation: with all optional fields shown there are 20 strokes, and the list
    // grows by itself.
    strokes.reserve(16);
    const auto line = [&strokes](int number, QPointF from, QPointF to) {
        strokes.append({number, from, to, kLineWhite});
    };
    // Line 1 rules the first text line, line 2 the whole row below the separator.
    const auto line1 = [&](int number, double x) { line(number, QPointF(x, separator), QPointF(x, top)); };
    const auto line2 = [&](int number, double x) { line(number, QPointF(x, separator), QPointF(x, bottom)); };

    const double pictureEdge = rightOf(helper.imageFrame());
    // The separator starts at the picture's edge, so it does not cut through the picture column.
    line(1, QPointF(pictureEdge, separator), QPointF(cellFrame.right(), separator));
    line(2, QPointF(pictureEdge, bottom), QPointF(pictureEdge, top));
    line1(3, firstColumnEnd + 1.5);
    line1(4, leftOf(helper.categoryFrame()));
    if (helper.showSecurity() && helper.securityFrame().right() > helper.transactionNumberFrame().right())
        line1(5, rightOf(helper.securityFrame()));
    line1(6, rightOf(helper.creditFrame()));
    line1(7, rightOf(helper.debitFrame()));
    line2(8, rightOf(helper.clearedFrame()));
    // Same x as rule 4: the two meet at the separator and form one line over the full height.
    line2(9, leftOf(helper.categoryFrame()));
    line2(10, rightOf(helper.categoryFrame()));
    line2(11, rightOf(helper.memoFrame()));
    if (helper.showPayee())
        line1(12, rightOf(helper.payeeFrame()));
    if (helper.showSecurityPrice())
        line1(13, rightOf(helper.securityPriceFrame()));
    if (helper.showSecurityCommission())
        line1(14, rightOf(helper.securityCommissionFrame()));
    if (helper.showSecurityIncome())
        line1(15, rightOf(helper.securityIncomeFrame()));
    if (helper.showExchangeRate())
        line2(16, rightOf(helper.exchangeRateFrame()));
    if (helper.showTransactionAmount())
        line2(17, rightOf(helper.transactionAmountFrame()));
    if (helper.showSecurityShares()) {
        line2(18, rightOf(helper.securitySharesInFrame()));
        line2(19, rightOf(helper.securitySharesOutFrame()));
    }

    // Centred half a point above the edge, the stroke stays inside the cell: for a bottom of 40 it
    // covers 39 to 40.
    const double underline = bottom - 0.5;
    strokes.append({0, QPointF(cellFrame.left(), underline), QPointF(cellFrame.right(), underline), kBottomLineWhite});
    return strokes;
}

} // namespace QVTRegisterGridLines
