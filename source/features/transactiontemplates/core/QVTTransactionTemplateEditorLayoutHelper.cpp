#include "QVTTransactionTemplateEditorLayoutHelper.h"

// The register's picture-column preference key: template rows follow it.
#include "QVTTransactionEditorLayoutHelper.h"

#include "defaults/UserDefaults.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTemplateRow1 = 4;
constexpr double kTemplateRowPitch = 21;
constexpr double kTemplateFieldHeight = 19;
constexpr double kTemplateButtonHeight = 17;
constexpr double kTemplateGap = 2;
constexpr double kTemplateImageSide = 46;
constexpr double kTemplateDateWidth = 100;
// Debit and credit columns and the buttons: 95 wide, 2 apart.
constexpr double kTemplateAmountWidth = 95;
constexpr double kTemplateAmountPitch = kTemplateAmountWidth + kTemplateGap;
constexpr double kTemplateSplitsBaseHeight = 88;

// A value someone edited in the defaults file is brought into range as the
// setter would have.
double templateExtraHeightFromDefaults(double stored)
{
    return std::isnan(stored) ? 0.0 : std::max(stored, 0.0);
}

} // namespace

QVTTransactionTemplateEditorLayoutHelper::QVTTransactionTemplateEditorLayoutHelper()
    : QVTTransactionTemplateEditorLayoutHelper(&mirvo::UserDefaults::standardUserDefaults())
{
}

QVTTransactionTemplateEditorLayoutHelper::QVTTransactionTemplateEditorLayoutHelper(mirvo::UserDefaults &defaults)
    : QVTTransactionTemplateEditorLayoutHelper(&defaults)
{
}

QVTTransactionTemplateEditorLayoutHelper::QVTTransactionTemplateEditorLayoutHelper(mirvo::UserDefaults *defaults)
    : m_defaults(defaults)
{
    if (!m_defaults)
        return;
    m_showTransactionIcons = !m_defaults->boolForKey(QString::fromLatin1(kQVTRegisterImageColumnHiddenPrefKey));
    m_lineItemTableExtraHeight = templateExtraHeightFromDefaults(
        m_defaults->doubleForKey(QString::fromLatin1(kQVTTransactionTemplateEditorDetailsViewAdditionalHeight)));
}

QVTTransactionTemplateEditorLayoutHelper QVTTransactionTemplateEditorLayoutHelper::withoutUserDefaults()
{
    return QVTTransactionTemplateEditorLayoutHelper(static_cast<mirvo::UserDefaults *>(nullptr));
}

void QVTTransactionTemplateEditorLayoutHelper::setEditorWidth(double width)
{
    if (width == m_editorWidth)
        return;
    m_editorWidth = width;
    invalidate();
}

void QVTTransactionTemplateEditorLayoutHelper::setOffset(const QPointF &offset)
{
    // Exact comparison: QPointF's operator== is fuzzy.
    if (offset.x() == m_offset.x() && offset.y() == m_offset.y())
        return;
    m_offset = offset;
    invalidate();
}

void QVTTransactionTemplateEditorLayoutHelper::setShowTransactionIcons(bool show)
{
    if (show == m_showTransactionIcons)
        return;
    m_showTransactionIcons = show;
    invalidate();
}

void QVTTransactionTemplateEditorLayoutHelper::setShowEditingControlls(bool show)
{
    if (show == m_showEditingControlls)
        return;
    m_showEditingControlls = show;
    invalidate();
}

void QVTTransactionTemplateEditorLayoutHelper::setShowDetails(bool show)
{
    if (show == m_showDetails)
        return;
    m_showDetails = show;
    invalidate();
}

void QVTTransactionTemplateEditorLayoutHelper::setLineItemTableExtraHeight(double height)
{
    if (std::isnan(height))
        return;
    const double raised = std::max(height, 0.0);
    if (raised == m_lineItemTableExtraHeight)
        return;
    m_lineItemTableExtraHeight = raised;
    invalidate();
    // Stored as a float, as the preference has always been kept.
    if (m_defaults) {
        m_defaults->setDouble(static_cast<float>(raised),
                              QString::fromLatin1(kQVTTransactionTemplateEditorDetailsViewAdditionalHeight));
    }
}

double QVTTransactionTemplateEditorLayoutHelper::editorHeight() const
{
    double height = defaultEditorHeight() + m_offset.y();
    if (m_showDetails)
        height += m_lineItemTableExtraHeight + kTemplateSplitsBaseHeight + 6;
    else if (m_showEditingControlls)
        height += kTemplateRowPitch;
    return height;
}

void QVTTransactionTemplateEditorLayoutHelper::layout() const
{
    const double W = m_editorWidth;
    const double ox = m_offset.x();
    const double oy = m_offset.y();
    const double y1 = oy + kTemplateRow1;
    const double y2 = y1 + kTemplateRowPitch;
    const double y3 = y2 + kTemplateRowPitch;
    Frames &f = m_frames;

    // Without pictures the image column keeps its place in y but takes no
    // width, and the left column moves in to 4 points from the offset.
    f.image = m_showTransactionIcons ? QRectF(ox, oy, kTemplateImageSide, kTemplateImageSide)
                                     : QRectF(0, oy, 0, kTemplateImageSide);
    const double L = m_showTransactionIcons ? ox + kTemplateImageSide + kTemplateGap : ox + 4;

    f.date = QRectF(L, y1, kTemplateDateWidth, kTemplateFieldHeight);
    f.credit = QRectF(W - 98, y1, kTemplateAmountWidth, kTemplateFieldHeight);
    f.debit = QRectF(f.credit.x() - kTemplateAmountPitch, y1, kTemplateAmountWidth, kTemplateFieldHeight);

    // The middle span between the date and the debit column: the payee above,
    // category and memo below, all ending 2 points left of the debit column.
    const double F = f.debit.x() - (f.date.x() + kTemplateDateWidth);
    f.payee = QRectF(f.date.x() + 102, y1, F - 4, kTemplateFieldHeight);
    f.category = QRectF(f.payee.x(), y2, std::floor(F / 2) - 2, kTemplateFieldHeight);
    f.memo = QRectF(f.category.right() + kTemplateGap, y2, F - f.category.width() - 6, kTemplateFieldHeight);
    f.account = QRectF(f.memo.right() + kTemplateGap, y2, 192, kTemplateFieldHeight);
    f.lineItemsDisclosure = QRectF(f.category.x() - 21, y2, 19, 19);
    f.transactionType = QRectF(L, y2, f.lineItemsDisclosure.x() - L - 2, kTemplateFieldHeight);

    // The splits table keeps clear of the add and remove buttons on its left
    // (x 22 at least), but its width is measured from the type column's x, so
    // with a narrow left margin it reaches past the account column's start.
    f.lineItemTable = QRectF(std::max(f.transactionType.x(), 22.0), y3,
                             f.account.x() - f.transactionType.x() - 2,
                             m_lineItemTableExtraHeight + kTemplateSplitsBaseHeight);
    f.adjustDetailsView = QRectF(f.lineItemTable.x(), f.lineItemTable.bottom() - 4, f.lineItemTable.width(), 8);
    f.addLineItemButton = QRectF(f.lineItemTable.x() - 17, f.lineItemTable.bottom() - 20, 18, 18);
    f.removeLineItemButton = QRectF(f.lineItemTable.x() - 17, f.addLineItemButton.y() - 15, 18, 18);

    f.commitButton = QRectF(W - 97, editorHeight() - 21, kTemplateAmountWidth, kTemplateButtonHeight);
    f.revertButton = m_showDetails
        ? QRectF(f.commitButton.x(), f.commitButton.y() - 19, kTemplateAmountWidth, kTemplateButtonHeight)
        : QRectF(f.commitButton.x() - kTemplateAmountPitch, f.commitButton.y(), kTemplateAmountWidth,
                 kTemplateButtonHeight);

    m_needsLayout = false;
}
