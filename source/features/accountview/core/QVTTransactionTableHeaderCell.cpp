/*
 * Builds the register's two-row header from the shared layout helper's frames and finds the field
 * under a point. Drawing and hit-testing both go through isFiledVisible() and frameForField(), so
 * they agree while the helper keeps the width that drawPlan() gave it. frameForField() keeps a
 * field's horizontal place, swaps its y for that of a header row and widens it until neighbours
 * touch. Fields of one row that share a rectangle, such as balance and account, have predicates
 * that exclude each other.
 */
#include "QVTTransactionTableHeaderCell.h"

#include "primary/QVTAccountModelErrors.h"

namespace {

constexpr double kSegmentHeight = 17;

// Unlike QRectF::contains(), this leaves out the right and bottom edges, so a point on the border
// of two touching segments belongs to one of them. A rectangle of negative width holds no point.
bool contains(const QRectF &rect, const QPointF &point)
{
    return rect.x() <= point.x() && point.x() < rect.right() && rect.y() <= point.y() && point.y() < rect.bottom();
}

} // namespace

QVTTransactionTableHeaderCell::QVTTransactionTableHeaderCell(const QString &title)
    : m_title(title)
{
}

QRectF QVTTransactionTableHeaderCell::adjustRect(const QRectF &rect, const QRectF &frame)
{
    return QRectF(rect.x() + frame.x(), frame.y(), rect.width(), kSegmentHeight);
}

// The 2 points close the gap between neighbouring fields: a date from 48 to 128 becomes 48 to 130,
// where the type begins.
QRectF QVTTransactionTableHeaderCell::adjustRectForNoFrameEditControl(const QRectF &rect)
{
    return QRectF(rect.x(), rect.y(), rect.width() + 2, rect.height());
}

QRectF QVTTransactionTableHeaderCell::rowFrame(int row, const QRectF &cellFrame) const
{
    const double h = m_headerRowHeight;
    return QRectF(cellFrame.x(), row == 1 ? cellFrame.y() : cellFrame.y() + h - 1, cellFrame.width(), h);
}

// The helper puts type and date at y 4 and the number at y 25 for a zero offset, so date and type
// land in row 1 and the number in row 2.
int QVTTransactionTableHeaderCell::rowForField(int field) const
{
    const QVTTransactionEditorLayoutHelper &l = *m_layoutHelper;
    switch (field) {
    case 2:
        return l.transactionTypeFrame().y() < l.dateFrame().y() ? 2 : 1;
    case 3:
        return l.transactionTypeFrame().y() <= l.transactionNumberFrame().y() ? 2 : 1;
    case 15:
        return l.transactionTypeFrame().y() > l.dateFrame().y() ? 2 : 1;
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        return 2;
    default:
        return 1;
    }
}

QRectF QVTTransactionTableHeaderCell::frameForField(int field, const QRectF &cellFrame) const
{
    if (!m_layoutHelper || field < 1 || field > kLastField)
        return QRectF();
    const QVTTransactionEditorLayoutHelper &l = *m_layoutHelper;
    const int row = rowForField(field);

    QRectF segment;
    switch (field) {
    case 1:
    case 14:
        // Starts at 0 instead of the frame's own x, so the segment also covers the offset's
        // indent.
        segment = QRectF(0, l.imageFrame().y(), l.imageFrame().right(), l.imageFrame().height());
        break;
    case 2: segment = l.dateFrame(); break;
    case 3: segment = l.transactionNumberFrame(); break;
    case 4: segment = l.securityFrame(); break;
    case 5: segment = l.payeeFrame(); break;
    case 6: segment = l.securityPriceFrame(); break;
    case 7: segment = l.securityCommissionFrame(); break;
    case 8: segment = l.securityIncomeFrame(); break;
    case 9: segment = l.debitFrame(); break;
    case 10: segment = l.creditFrame(); break;
    case 11: segment = l.balanceFrame(); break;
    case 12: segment = l.accountFrame(); break;
    case 13: segment = l.clearedFrame(); break;
    case 15: segment = l.transactionTypeFrame(); break;
    case 16: segment = l.categoryFrame(); break;
    case 17: segment = l.memoFrame(); break;
    case 18: segment = l.exchangeRateFrame(); break;
    case 19: segment = l.securitySharesOutFrame(); break;
    case 20: segment = l.securitySharesInFrame(); break;
    case 21: segment = l.transactionAmountFrame(); break;
    case 22:
        segment = l.balanceFrame();
        // Without shares or a foreign amount in row 2 the filler takes what
        // lies right of the memo up to the balance column's right edge.
        if (!l.showSecurityShares() && !l.showTransactionAmount()) {
            // With the memo ending at 707 and the balance at 998, the filler runs from 709 to 998.
            // In the other styles it keeps to the balance column, because row 2 has headers of its
            // own above the debit and credit places.
            const double x = l.memoFrame().right() + 2;
            segment = QRectF(x, segment.y(), segment.right() - x, segment.height());
        }
        break;
    }
    // In row 2 the date, number or type also covers the disclosure button.
    if ((field == 2 || field == 3 || field == 15) && row == 2)
        segment.setWidth(segment.width() + l.lineItemsDisclosureFrame().width() + 2);

    // Comes after the widening above, so both add up: the number's 81 + 19 + 2 + 2 = 104 points
    // reach from 130 to the category's start at 234.
    segment = adjustRectForNoFrameEditControl(adjustRect(segment, rowFrame(row, cellFrame)));
    // The cleared field begins 4 points right of the picture column, not 2, so its segment also
    // grows 2 points to the left to touch the picture's.
    if (field == 13)
        segment = QRectF(segment.x() - 2, segment.y(), segment.width() + 2, segment.height());
    return segment;
}

bool QVTTransactionTableHeaderCell::isFiledVisible(int field) const
{
    if (field < 1)
        return false;
    const QVTTransactionEditorLayoutHelper *l = m_layoutHelper.get();
    switch (field) {
    case 3:
        // While the type is not below the number, the number's segment shows in every layout
        // style; the style decides only in the other case.
        if (!l || l->transactionTypeFrame().y() <= l->transactionNumberFrame().y())
            return true;
        return l->showTransactionNumber();
    case 4: return l && l->showSecurity();
    case 5: return l && l->showPayee();
    case 6: return l && l->showSecurityPrice();
    case 7: return l && l->showSecurityCommission();
    case 8: return l && l->showSecurityIncome();
    case 11: return l && l->showRunningBalance();
    case 12: return l && l->showAccount();
    case 18: return l && l->showExchangeRate();
    case 19:
    case 20: return l && l->showSecurityShares();
    case 21: return l && l->showTransactionAmount();
    default: return true;
    }
}

int QVTTransactionTableHeaderCell::fieldForPoint(const QPointF &point, const QRectF &cellFrame) const
{
    if (!m_layoutHelper)
        return 0;
    // Ascending order settles the one-point overlap of the rows: at row height 17, a point 16
    // below the top that lies in both the type and the number segment gives 3, not 15.
    for (int field = 1; field <= kLastField; ++field) {
        if (isFiledVisible(field) && contains(frameForField(field, cellFrame), point))
            return field;
    }
    return 0;
}

QList<QVTTransactionTableHeaderSegment> QVTTransactionTableHeaderCell::drawPlan(const QRectF &cellFrame)
{
    QList<QVTTransactionTableHeaderSegment> plan;
    if (!m_layoutHelper) {
        for (int row : {1, 2}) {
            QVTTransactionTableHeaderSegment plain;
            plain.rect = rowFrame(row, cellFrame);
            plain.title = m_title;
            plain.alignment = Qt::AlignLeft;
            plan.append(plain);
        }
        return plan;
    }

    // Must come before the frames are read, since they depend on the width; an unchanged width
    // keeps the helper's cached layout.
    m_layoutHelper->setEditorWidth(cellFrame.width());
    // Field 0 is not visible and drops out, so a sort or highlight field of 0 marks no segment.
    for (int field = 0; field <= kLastField; ++field) {
        if (!isFiledVisible(field))
            continue;
        QVTTransactionTableHeaderSegment segment;
        segment.field = field;
        segment.rect = frameForField(field, cellFrame);
        segment.title = titleForField(field);
        segment.alignment = alignmentForField(field);
        segment.imageName = imageNameForField(field);
        segment.highlighted = field == m_sortField;
        segment.ascending = m_sortAscending;
        segment.pressed = field == m_highlightField;
        plan.append(segment);
    }
    return plan;
}

QString QVTTransactionTableHeaderCell::titleForField(int field)
{
    // Indexed by field number, so the entries must stay in step with the cases in frameForField().
    // The English text is what gets looked up for the localised title.
    static const char *const titles[kLastField + 1] = {
        nullptr, nullptr, "Date", "#", "Security", "Payee", "Price/Share", "Commission",
        "Div/Int Income", "Withdrawal", "Deposit", "Balance", "Account", nullptr, nullptr, "Type",
        "Category", "Memo", "Exchange Rt", "Shares Out", "Shares In", "Foreign", nullptr,
    };
    if (field < 0 || field > kLastField || !titles[field])
        return QString(QLatin1String(""));
    return qvtLocalizedString(QString::fromLatin1(titles[field]));
}

Qt::Alignment QVTTransactionTableHeaderCell::alignmentForField(int field)
{
    return field >= 9 && field <= 12 ? Qt::AlignRight : Qt::AlignHCenter;
}

QString QVTTransactionTableHeaderCell::imageNameForField(int field)
{
    return field == 13 ? QStringLiteral("line_item_reconciled_small.png") : QString();
}

bool QVTTransactionTableHeaderCell::isClickableField(int field)
{
    // The cleared segment, 13, has no title yet can be clicked. Visibility is not tested here;
    // fieldForPoint() does that.
    return field != 0 && field != 1 && field != 14 && field != 22;
}
