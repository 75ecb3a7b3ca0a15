/*
 * Expands a selection into the full set of categories that will go, then answers questions and
 * acts on that set. The constructor computes it once, so later changes to the hierarchy are not
 * seen. Line items have to be moved before deleteCategories runs, since moving reads them from the
 * categories about to go.
 */
#include "QVTCategoryDeletionPlan.h"

#include "QVTCategoryOutlineContent.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"

namespace {

// Walks up the parents only; the category itself being selected does not count.
bool hasSelectedAncestor(const QVTCategory *category, const QSet<const QVTCategory *> &selected)
{
    for (const QVTCategory *parent = category->parentCategory(); parent; parent = parent->parentCategory()) {
        if (selected.contains(parent))
            return true;
    }
    return false;
}

} // namespace

QVTCategoryDeletionPlan::QVTCategoryDeletionPlan(QVTAccountsPackage &package, const QList<QVTCategory *> &selection)
    : m_package(package)
{
    for (QVTCategory *category : selection) {
        if (!category || m_selection.contains(category))
            continue;
        m_selection.append(category);
    }
    auto exclude = [this](QVTCategory *category) {
        if (!m_excludedSet.contains(category)) {
            m_excludedSet.insert(category);
            m_excluded.append(category);
        }
    };
    // Selecting a parent P and its child C yields P, then its descendants including C; when C's
    // own turn comes, the set keeps it from being added again.
    for (QVTCategory *category : std::as_const(m_selection)) {
        exclude(category);
        for (QVTCategory *descendant : category->allDescendentCategories())
            exclude(descendant);
    }
}

bool QVTCategoryDeletionPlan::hasLineItems() const
{
    for (QVTCategory *category : m_excluded) {
        if (!category->orderedLineItems().isEmpty())
            return true;
    }
    return false;
}

QList<QVTCategory *> QVTCategoryDeletionPlan::transferCategories() const
{
    QList<QVTCategory *> remaining;
    for (QVTCategory *category : QVTCategoryOutlineContent::orderedActiveCategories(m_package)) {
        if (!m_excludedSet.contains(category))
            remaining.append(category);
    }
    return remaining;
}

bool QVTCategoryDeletionPlan::moveLineItemsTo(QVTCategory *target)
{
    // Checked before anything moves, so a refusal leaves every line item where it was.
    if (!target || m_excludedSet.contains(target))
        return false;
    for (QVTCategory *category : std::as_const(m_excluded)) {
        // Each move takes the line item out of the list it came from.
        const QList<QVTLineItem *> lineItems = category->orderedLineItems();
        for (QVTLineItem *lineItem : lineItems)
            lineItem->setAccount(target);
    }
    return true;
}

void QVTCategoryDeletionPlan::deleteCategories()
{
    const QSet<const QVTCategory *> selected(m_selection.cbegin(), m_selection.cend());
    for (QVTCategory *category : std::as_const(m_selection)) {
        // With P and its child C both selected, only P is passed on, as C goes with it. The
        // isDeleted test skips categories that are already gone.
        if (hasSelectedAncestor(category, selected) || category->isDeleted())
            continue;
        m_package.deleteCategory(category, true, nullptr);
    }
}
