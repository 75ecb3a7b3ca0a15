/*
 * Computes where the labels of the two-row header sit in a cell frame, which label a point hits
 * and what each label shows. frameForField takes column frames from the layout helper and moves
 * them into a row of the cell; fieldForPoint and drawPlan both go through it, so clicks and
 * painting agree while the helper's width is unchanged. drawPlan writes that width, so a new cell
 * width must pass through it before hit tests can follow.
 */
#include "QVTTransactionTemplateTableHeaderViewCell.h"

#include "primary/QVTAccountModelErrors.h"

namespace {

// Left and top edges inside, right and bottom edges outside.
bool templateHeaderContains(const QRectF &rect, const QPointF &point)
{
    return rect.x() <= point.x() && point.x() < rect.right() && rect.y() <= point.y() && point.y() < rect.bottom();
}

// The right edge stays put: x 20 and width 80 become x 0 and width 100.
QRectF stretchedToStartAtZero(const QRectF &rect)
{
    return QRectF(0, rect.y(), rect.width() + rect.x(), rect.height());
}

// The left edge stays and the old width is dropped: x 300 with right 500 gives width 200.
QRectF stretchedToEndAt(const QRectF &rect, double right)
{
    return QRectF(rect.x(), rect.y(), right - rect.x(), rect.height());
}

} // namespace

QVTTransactionTemplateTableHeaderViewCell::QVTTransactionTemplateTableHeaderViewCell(const QString &title)
    : m_title(title)
{
}

// Any number but 1 gives the lower row. With height 17 and a cell at y 0, the upper row spans 0 to
// 17 and the lower 16 to 33.
QRectF QVTTransactionTemplateTableHeaderViewCell::rowFrame(int row, const QRectF &cellFrame) const
{
    const double h = m_headerRowHeight;
    return QRectF(cellFrame.x(), row == 1 ? cellFrame.y() : cellFrame.y() + h - 1, cellFrame.width(), h);
}

QRectF QVTTransactionTemplateTableHeaderViewCell::adjustRect(const QRectF &rect, const QRectF &rowRect)
{
    // The helper's own y and height are dropped here; its x and width are what position a label.
    return QRectF(rect.x() + rowRect.x(), rowRect.y(), rect.width(), kLabelHeight);
}

QRectF QVTTransactionTemplateTableHeaderViewCell::adjustRectForNoFrameEditControl(const QRectF &rect)
{
    return QRectF(rect.x(), rect.y(), rect.width() + 2, rect.height());
}

QRectF QVTTransactionTemplateTableHeaderViewCell::frameForField(int field, const QRectF &cellFrame) const
{
    if (!m_layoutHelper || field < 1 || field > kLastField)
        return QRectF();
    const QVTTransactionTemplateEditorLayoutHelper &l = *m_layoutHelper;
    const bool icons = l.showTransactionIcons();
    // Without pictures the picture fields have no label at all, not even
    // the 2 points of widening, so they never take a click.
    if ((field == 1 || field == 6) && !icons)
        return QRectF();

    QRectF rect;
    switch (field) {
    case 1:
    case 6: rect = stretchedToStartAtZero(l.imageFrame()); break;
    // Without pictures the date is the first label of the upper row, so it also takes the space
    // from 0 that the picture would have had.
    case 2: rect = icons ? l.dateFrame() : stretchedToStartAtZero(l.dateFrame()); break;
    case 3: rect = l.payeeFrame(); break;
    case 4: rect = l.debitFrame(); break;
    case 5: rect = stretchedToEndAt(l.creditFrame(), l.editorWidth()); break;
    case 7: {
        // The type's label also covers the disclosure button beside it.
        const QRectF type = l.transactionTypeFrame();
        // A type 60 wide beside a disclosure button 14 wide gives 76, and the widening at the end
        // makes it 78.
        rect = QRectF(type.x(), type.y(), type.width() + l.lineItemsDisclosureFrame().width() + 2, type.height());
        if (!icons)
            rect = stretchedToStartAtZero(rect);
        break;
    }
    case 8: rect = l.categoryFrame(); break;
    case 9: rect = l.memoFrame(); break;
    case 10: rect = stretchedToEndAt(l.accountFrame(), l.editorWidth()); break;
    }
    const int row = field <= 5 ? 1 : 2;
    return adjustRectForNoFrameEditControl(adjustRect(rect, rowFrame(row, cellFrame)));
}

int QVTTransactionTemplateTableHeaderViewCell::fieldForPoint(const QPointF &point, const QRectF &cellFrame) const
{
    if (!m_layoutHelper)
        return 0;
    // Upper-row fields are tried first, so a point in the strip the two rows share goes to the
    // upper label. A field without a label has the null rectangle, which holds no point.
    for (int field = 0; field <= kLastField; ++field) {
        if (isFiledVisible(field) && templateHeaderContains(frameForField(field, cellFrame), point))
            return field;
    }
    return 0;
}

QList<QVTTransactionTemplateHeaderSegment> QVTTransactionTemplateTableHeaderViewCell::drawPlan(const QRectF &cellFrame)
{
    QList<QVTTransactionTemplateHeaderSegment> plan;
    if (!m_layoutHelper) {
        for (int row : {1, 2}) {
            QVTTransactionTemplateHeaderSegment plain;
            plain.rect = rowFrame(row, cellFrame);
            plain.label = m_title;
            plain.alignment = Qt::AlignLeft;
            plan.append(plain);
        }
        return plan;
    }

    // Must come before the first frameForField call: the deposit and account labels are stretched
    // to this width.
    m_layoutHelper->setEditorWidth(cellFrame.width());
    for (int field = 0; field <= kLastField; ++field) {
        if (!isFiledVisible(field))
            continue;
        const QRectF rect = frameForField(field, cellFrame);
        // The picture fields without pictures: nothing to paint.
        if (rect.isNull())
            continue;
        QVTTransactionTemplateHeaderSegment segment;
        segment.field = field;
        segment.rect = rect;
        segment.label = labelForField(field);
        segment.alignment = alignmentForField(field);
        // Field 0 was skipped above, so a sort or highlight field of 0 marks no label.
        segment.highlighted = field == m_sortField;
        segment.ascending = m_sortAscending;
        segment.pressed = field == m_highlightField;
        plan.append(segment);
    }
    return plan;
}

QString QVTTransactionTemplateTableHeaderViewCell::labelForField(int field)
{
    // Indexed by field number; the null entries at 1 and 6 are the picture fields.
    static const char *const labels[kLastField + 1] = {
        nullptr, nullptr, "Date", "Payee", "Withdrawal", "Deposit", nullptr, "Type", "Category", "Memo", "Account",
    };
    if (field < 0 || field > kLastField || !labels[field])
        return QString(QLatin1String(""));
    return qvtLocalizedString(QString::fromLatin1(labels[field]));
}

Qt::Alignment QVTTransactionTemplateTableHeaderViewCell::alignmentForField(int field)
{
    return field == 4 || field == 5 ? Qt::AlignRight : Qt::AlignHCenter;
}
