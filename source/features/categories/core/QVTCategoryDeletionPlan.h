#pragma once

#include <QList>
#include <QSet>

class QVTAccountsPackage;
class QVTCategory;

// The deletion of selected categories with all their descendants: what it
// takes away, whether transactions would lose their category, which
// categories may take those line items instead, and the deletion itself.
class QVTCategoryDeletionPlan
{
public:
    QVTCategoryDeletionPlan(QVTAccountsPackage &package, const QList<QVTCategory *> &selection);

    const QList<QVTCategory *> &selection() const { return m_selection; }
    // The selection and every descendant of it, each once.
    const QList<QVTCategory *> &excludedCategories() const { return m_excluded; }
    // Whether any of the excluded categories has a line item.
    bool hasLineItems() const;
    // Every category that stays, in outline preorder.
    QList<QVTCategory *> transferCategories() const;

    // Books the line items of every excluded category onto the target, so
    // that those of descendants keep a category too. False, moving nothing,
    // for a target that is itself deleted.
    bool moveLineItemsTo(QVTCategory *target);
    // Deletes the selection with its descendants; a selected category that
    // goes with a selected ancestor is not asked for again.
    void deleteCategories();

private:
    QVTAccountsPackage &m_package;
    QList<QVTCategory *> m_selection;
    QList<QVTCategory *> m_excluded;
    QSet<const QVTCategory *> m_excludedSet;
};
