/*
 * Turns the layout helper's frames, which are relative to the row, into the rectangles and lines
 * for drawing one template row in the coordinates of its cell frame. Each frame is first moved by
 * the cell's origin; text and picture insets and the ruling's offsets are then taken from the
 * moved frame. Nothing is stored between calls, so results follow the helper's state at the time
 * of the call.
 */
#include "QVTTransactionTemplateCellGeometry.h"

#include "QVTTransactionTemplateEditorLayoutHelper.h"

#include <iterator>

namespace QVTTransactionTemplateCellGeometry {

QRectF adjustRect(const QRectF &rect, const QRectF &cellFrame)
{
    return rect.translated(cellFrame.topLeft());
}

QRectF adjustRectForNoFrameEditControl(const QRectF &rect)
{
    // A frame at (0, 0) sized 100 by 20 becomes (2, 3) sized 96 by 16. A frame narrower or lower
    // than 4 points comes out with a negative size, as nothing clamps it here.
    return rect.translated(0, 1).adjusted(2, 2, -2, -2);
}

QRectF adjustRectForNoFrameImageControl(const QRectF &rect)
{
    return rect.adjusted(4, 4, -4, -4);
}

QList<QVTTransactionTemplateCellTextPlace> textPlaces(const QVTTransactionTemplateEditorLayoutHelper &helper,
                                                       const QRectF &cellFrame)
{
    using Field = QVTTransactionTemplateCellField;
    using Style = QVTTransactionTemplateCellTextStyle;
    struct Source
    {
        Field field;
        QRectF frame;
        Qt::Alignment alignment;
        Style style;
    };
    // The order of this table is the order of the returned places. Debit and credit frames serve
    // the withdrawal and deposit fields.
    const Source sources[] = {
        {Field::Date, helper.dateFrame(), Qt::AlignLeft, Style::Plain},
        {Field::Payee, helper.payeeFrame(), Qt::AlignLeft, Style::Bold},
        {Field::Withdrawal, helper.debitFrame(), Qt::AlignRight, Style::Bold},
        {Field::Deposit, helper.creditFrame(), Qt::AlignRight, Style::Bold},
        {Field::Account, helper.accountFrame(), Qt::AlignRight, Style::Plain},
        {Field::Type, helper.transactionTypeFrame(), Qt::AlignLeft, Style::Plain},
        {Field::Category, helper.categoryFrame(), Qt::AlignLeft, Style::Grey},
        {Field::Memo, helper.memoFrame(), Qt::AlignLeft, Style::Grey},
    };
    QList<QVTTransactionTemplateCellTextPlace> places;
    places.reserve(std::size(sources));
    for (const Source &source : sources) {
        const QRectF frame = adjustRect(source.frame, cellFrame);
        places.append({source.field, frame, adjustRectForNoFrameEditControl(frame), source.alignment, source.style});
    }
    return places;
}

QRectF imageBackgroundRect(const QVTTransactionTemplateEditorLayoutHelper &helper, const QRectF &cellFrame)
{
    if (!helper.showTransactionIcons())
        return QRectF();
    // Only the right and bottom edges move out by 1; the top left corner stays on the picture
    // frame's.
    return adjustRect(helper.imageFrame(), cellFrame).adjusted(0, 0, 1, 1);
}

QRectF imageRect(const QVTTransactionTemplateEditorLayoutHelper &helper, const QRectF &cellFrame)
{
    if (!helper.showTransactionIcons())
        return QRectF();
    return adjustRectForNoFrameImageControl(adjustRect(helper.imageFrame(), cellFrame));
}

QList<QVTTransactionTemplateGridStroke> wireFrameStrokes(const QVTTransactionTemplateEditorLayoutHelper &helper,
                                                          const QRectF &cellFrame)
{
    const bool icons = helper.showTransactionIcons();
    // Read even without pictures; the two uses of the edge derived from it below both depend on
    // the icons flag.
    const QRectF image = adjustRect(helper.imageFrame(), cellFrame);
    const QRectF date = adjustRect(helper.dateFrame(), cellFrame);
    const QRectF payee = adjustRect(helper.payeeFrame(), cellFrame);
    const QRectF debit = adjustRect(helper.debitFrame(), cellFrame);
    const QRectF category = adjustRect(helper.categoryFrame(), cellFrame);
    const QRectF memo = adjustRect(helper.memoFrame(), cellFrame);

    const double top = cellFrame.top();
    const double bottom = cellFrame.bottom();
    // Between the two text lines; the half point puts a 1-point line on a
    // pixel row.
    const double D = date.bottom() + 1.5;
    const double imageRight = image.right() + 1.5;

    QList<QVTTransactionTemplateGridStroke> strokes;
    strokes.reserve(9);
    // The number names the stroke and is not its index in the list: without pictures number 2 is
    // absent and the list has eight entries.
    const auto add = [&strokes](int number, QPointF from, QPointF to, double white) {
        strokes.append({number, from, to, white});
    };
    // Without pictures the middle line runs from the cell's left edge.
    add(1, {icons ? imageRight : cellFrame.left(), D}, {cellFrame.right(), D}, kLineWhite);
    if (icons)
        add(2, {imageRight, bottom}, {imageRight, top}, kLineWhite);
    // Strokes 3, 4 and 8 separate the fields of the upper line, so they run from the middle line
    // up to the cell's top.
    add(3, {date.right() + 1.5, D}, {date.right() + 1.5, top}, kLineWhite);
    add(4, {debit.right() + 1.5, D}, {debit.right() + 1.5, top}, kLineWhite);
    // Strokes 5 to 7 belong to the lower line and run down to the cell's bottom. This one sits
    // half a point before the category's left edge, the others 1.5 points past a right edge.
    add(5, {category.left() - 0.5, D}, {category.left() - 0.5, bottom}, kLineWhite);
    add(6, {category.right() + 1.5, D}, {category.right() + 1.5, bottom}, kLineWhite);
    add(7, {memo.right() + 1.5, D}, {memo.right() + 1.5, bottom}, kLineWhite);
    add(8, {payee.right() + 1.5, D}, {payee.right() + 1.5, top}, kLineWhite);
    // Half a point up keeps the whole stroke inside the cell: with a bottom of 40 it covers 39 to
    // 40.
    add(9, {cellFrame.left(), bottom - 0.5}, {cellFrame.right(), bottom - 0.5}, kBottomLineWhite);
    return strokes;
}

} // namespace QVTTransactionTemplateCellGeometry
