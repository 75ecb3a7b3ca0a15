/*
 * Carries category values between the document and a scratch-pad copy, and records a subtree's
 * values so they can be put back. The record has to be taken before applyChanges, since it reads
 * the category's current state.
 */
#include "QVTCategoryEditing.h"

#include "primary/QVTCategory.h"

namespace {

const QString kColorDataKey = QStringLiteral("colorData");

} // namespace

namespace QVTCategoryEditing {

void applyChanges(QVTCategory &documentCategory, QVTCategory &scratchPadCategory)
{
    documentCategory.setName(scratchPadCategory.name());
    documentCategory.setNote(scratchPadCategory.note());
    documentCategory.setTaxable(scratchPadCategory.taxable());
    documentCategory.setDebit(scratchPadCategory.debit());
    documentCategory.setColor(scratchPadCategory.color());
    if (scratchPadCategory.taxable()) {
        documentCategory.setTaxCode(scratchPadCategory.taxCode());
    } else {
        documentCategory.setTaxCode(QString());
        // The copy is cleared as well, so that it matches the document after the save.
        scratchPadCategory.setTaxCode(QString());
    }
}

void resetScratchPadCategory(QVTCategory &scratchPadCategory, const QVTCategory &documentCategory)
{
    scratchPadCategory.setName(documentCategory.name());
    scratchPadCategory.setNote(documentCategory.note());
    scratchPadCategory.setTaxable(documentCategory.taxable());
    scratchPadCategory.setDebit(documentCategory.debit());
    scratchPadCategory.setColor(documentCategory.color());
    scratchPadCategory.setTaxCode(documentCategory.taxCode());
}

} // namespace QVTCategoryEditing

// Name, note, debit flag and tax code are kept for the category alone; the tax flag and colour are
// kept for the whole subtree, because setting them on a parent overwrites the descendants' own.
QVTCategorySubtreeValues::QVTCategorySubtreeValues(QVTCategory &category)
    : m_category(&category),
      m_name(category.name()),
      m_note(category.note()),
      m_debit(category.debit()),
      m_taxCode(category.taxCode())
{
    m_inherited.append({&category, category.taxable(), category.dataValue(kColorDataKey)});
    for (QVTCategory *descendant : category.allDescendentCategories())
        m_inherited.append({descendant, descendant->taxable(), descendant->dataValue(kColorDataKey)});
}

void QVTCategorySubtreeValues::restore() const
{
    m_category->setName(m_name);
    m_category->setNote(m_note);
    m_category->setDebit(m_debit);
    m_category->setTaxCode(m_taxCode);
    // Setting a flag hands it down; parents come before their children, so
    // each descendant ends with its own value.
    for (const Inherited &values : m_inherited) {
        // If a parent was taxable and its child not, restoring the parent turns the child taxable,
        // and the child's later entry turns it back. The reverse order would lose the child's
        // value.
        values.category->setTaxable(values.taxable);
        values.category->setDataValue(kColorDataKey, values.colorData);
    }
}
