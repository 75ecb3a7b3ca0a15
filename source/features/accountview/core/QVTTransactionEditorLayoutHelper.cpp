/*
 * Places the fields of a register entry: a left group runs rightwards from the offset, an amount
 * group leftwards from the editor's right edge, and a middle group fills the span between them.
 * The setters here mark the cached frames stale on a change, and layout() rebuilds the whole set
 * in one pass, deriving rectangles from ones already placed. Frames for all styles are computed
 * side by side, so the style moves none of them. Of the settings, only the extra height is written
 * back to the user defaults.
 */
#include "QVTTransactionEditorLayoutHelper.h"

#include "defaults/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaximumExtraHeight = 540;

constexpr double kRow1 = 4;
constexpr double kRow2 = 25;
constexpr double kTextHeight = 19;
constexpr double kButtonHeight = 17;
constexpr double kGap = 2;
// Balance, credit and debit columns: 95 wide, 2 apart.
constexpr double kAmountWidth = QVTTransactionEditorLayoutHelper::defaultAmountWidth();
constexpr double kAmountPitch = kAmountWidth + kGap;
// What the payee and the fields beside it keep of a widened amount column.
constexpr double kMinimumMiddleWidth = 150;

// A value someone edited in the defaults file is brought into range as the
// setter would have.
double clampedExtraHeight(double height)
{
    return std::clamp(height, 0.0, kMaximumExtraHeight);
}

} // namespace

QVTTransactionEditorLayoutHelper::QVTTransactionEditorLayoutHelper()
    : QVTTransactionEditorLayoutHelper(&mirvo::UserDefaults::standardUserDefaults())
{
}

QVTTransactionEditorLayoutHelper::QVTTransactionEditorLayoutHelper(mirvo::UserDefaults &defaults)
    : QVTTransactionEditorLayoutHelper(&defaults)
{
}

// The other constructors and withoutUserDefaults() end here. Members are set directly, since the
// layout starts out stale and a value just read need not be written back.
QVTTransactionEditorLayoutHelper::QVTTransactionEditorLayoutHelper(mirvo::UserDefaults *defaults)
    : m_defaults(defaults)
{
    if (!m_defaults)
        return;
    m_showTransactionIcons = !m_defaults->boolForKey(QString::fromLatin1(kQVTRegisterImageColumnHiddenPrefKey));
    const double extra = m_defaults->doubleForKey(QString::fromLatin1(kQVTTransactionEditorDetailsViewAdditionalHeight));
    // std::clamp hands a NaN back unchanged, so it is sorted out first; a stored 600 becomes 540
    // and -5 becomes 0.
    m_lineItemTableExtraHeight = std::isnan(extra) ? 0.0 : clampedExtraHeight(extra);
}

QVTTransactionEditorLayoutHelper QVTTransactionEditorLayoutHelper::withoutUserDefaults()
{
    return QVTTransactionEditorLayoutHelper(static_cast<mirvo::UserDefaults *>(nullptr));
}

void QVTTransactionEditorLayoutHelper::setEditorWidth(double width)
{
    if (width == m_editorWidth)
        return;
    m_editorWidth = width;
    invalidate();
}

void QVTTransactionEditorLayoutHelper::setOffset(const QPointF &offset)
{
    // Exact comparison: QPointF's operator== is fuzzy.
    if (offset.x() == m_offset.x() && offset.y() == m_offset.y())
        return;
    m_offset = offset;
    invalidate();
}

void QVTTransactionEditorLayoutHelper::setEditorLayoutStyle(int style)
{
    if (style == m_editorLayoutStyle)
        return;
    m_editorLayoutStyle = style;
    invalidate();
}

void QVTTransactionEditorLayoutHelper::setShowRunningBalance(bool show)
{
    if (show == m_showRunningBalance)
        return;
    m_showRunningBalance = show;
    invalidate();
}

void QVTTransactionEditorLayoutHelper::setShowEditingControlls(bool show)
{
    if (show == m_showEditingControlls)
        return;
    m_showEditingControlls = show;
    invalidate();
}

void QVTTransactionEditorLayoutHelper::setShowDetails(bool show)
{
    if (show == m_showDetails)
        return;
    m_showDetails = show;
    invalidate();
}

void QVTTransactionEditorLayoutHelper::setShowTransactionIcons(bool show)
{
    if (show == m_showTransactionIcons)
        return;
    m_showTransactionIcons = show;
    invalidate();
}

void QVTTransactionEditorLayoutHelper::setTransactionTypeWidth(double width)
{
    // NaN compares unequal even to itself, so without this test it would be stored and spread into
    // the frames right of the type column.
    if (std::isnan(width) || width == m_transactionTypeWidth)
        return;
    m_transactionTypeWidth = width;
    invalidate();
}

// Keeps the width as asked. layout() limits the one it uses, so a request that is cut in a narrow
// editor takes effect once the editor grows.
void QVTTransactionEditorLayoutHelper::setAmountWidth(double width)
{
    if (std::isnan(width) || width == m_amountWidth)
        return;
    m_amountWidth = width;
    invalidate();
}

void QVTTransactionEditorLayoutHelper::setLineItemTableExtraHeight(double height)
{
    if (std::isnan(height))
        return;
    const double clamped = clampedExtraHeight(height);
    // Compared after clamping, so dragging on beyond 540 neither marks the layout stale nor writes
    // the defaults again.
    if (clamped == m_lineItemTableExtraHeight)
        return;
    m_lineItemTableExtraHeight = clamped;
    invalidate();
    if (m_defaults)
        m_defaults->setDouble(static_cast<float>(clamped), QString::fromLatin1(kQVTTransactionEditorDetailsViewAdditionalHeight));
}

double QVTTransactionEditorLayoutHelper::editorHeight() const
{
    // Reads settings and no frame, because layout() calls this while the frames are still stale
    // and a frame getter would recurse. With offset y 0 and an extra height of 100, open details
    // give 48 + 100 + 90 = 238.
    double height = defaultEditorHeight() + m_offset.y();
    if (m_showDetails)
        height += m_lineItemTableExtraHeight + 90;
    else if (m_showEditingControlls)
        height += 21;
    return height;
}

void QVTTransactionEditorLayoutHelper::layout() const
{
    const double W = m_editorWidth;
    const double ox = m_offset.x();
    const double oy = m_offset.y();
    const double row1 = oy + kRow1;
    const double row2 = oy + kRow2;
    Frames &f = m_frames;

    f.image = QRectF(ox, oy, m_showTransactionIcons ? 46 : 20, 46);
    f.date = QRectF(f.image.right() + kGap, row1, 80, kTextHeight);
    f.transactionType = QRectF(f.date.right() + kGap, row1, m_transactionTypeWidth, kTextHeight);

    // Wider amounts take their room from the payee, never its last 150
    // points: beyond that they are cut, as the payee is.
    const double spare = (W - f.transactionType.right() - kMinimumMiddleWidth) / 3 - kGap;
    // At width 1000 with the type ending at 232, spare is (1000 - 232 - 150) / 3 - 2 = 204, so a
    // request for 300 gets 204 and leaves exactly 150 for the middle. The outer max keeps 95 even
    // when spare is smaller; then the middle shrinks below 150.
    const double A = std::max(kAmountWidth, std::min(m_amountWidth, std::floor(spare)));
    const double pitch = A + kGap;
    f.balance = QRectF(W - pitch, row1, A, kTextHeight);
    f.currency = QRectF(f.balance.x() + 7, row2, 80, kTextHeight);
    f.credit = QRectF(f.balance.x() - pitch, row1, A, kTextHeight);
    f.sharesInOrAmount = QRectF(f.credit.x(), row2, A, kTextHeight);
    f.debit = QRectF(f.credit.x() - pitch, row1, A, kTextHeight);
    f.sharesOutOrRate = QRectF(f.debit.x(), row2, A, kTextHeight);

    // The middle group shares the span between the type and debit columns
    // and always ends 2 points left of the debit column.
    const double J = f.debit.x() - f.transactionType.right();
    const double P = f.transactionType.right() + kGap;
    // With the debit column at 709 and the type ending at 232, J is 477, H 236 and U 235: the
    // category runs from 234 to 470 and the memo from 472 to 707. U takes up the rounding, so the
    // right edge also holds for odd spans.
    const double H = std::floor(J / 2) - 2;
    const double U = J - H - 6;
    f.payee = QRectF(P, row1, J - 4, kTextHeight);
    f.security = QRectF(P, row1, H, kTextHeight);
    f.category = QRectF(P, row2, H, kTextHeight);
    f.memo = QRectF(P + H + kGap, row2, U, kTextHeight);
    f.securityPrice = QRectF(P + H + kGap, row1, std::floor((U - 2) / 2), kTextHeight);
    f.securityCommission = QRectF(f.securityPrice.right() + kGap, row1, U - f.securityPrice.width() - 2, kTextHeight);

    f.cleared = QRectF(f.image.right() + 4, row2, 78, kTextHeight);
    f.lineItemsDisclosure = QRectF(f.category.x() - 21, row2, 19, 19);
    f.transactionNumber = QRectF(f.cleared.right() + kGap, row2, f.lineItemsDisclosure.x() - f.cleared.right() - 4,
                                 kTextHeight);

    // Stops 2 points short of the balance column, which leaves that column free for the buttons
    // while the details are open.
    f.lineItemTable = QRectF(f.transactionType.x(), oy + 46, f.balance.x() - f.transactionType.x() - 2,
                             m_lineItemTableExtraHeight + 88);
    // The buttons keep the default 95 points even when the amount columns are wider. With open
    // details they stack beside the table; otherwise revert stands to the left of commit.
    f.commitButton = QRectF(W - kAmountPitch, editorHeight() - 21, kAmountWidth, kButtonHeight);
    f.revertButton = m_showDetails
        ? QRectF(W - kAmountPitch, f.commitButton.y() - 19, kAmountWidth, kButtonHeight)
        : QRectF(f.commitButton.x() - kAmountPitch, f.commitButton.y(), kAmountWidth, kButtonHeight);

    m_needsLayout = false;
}
