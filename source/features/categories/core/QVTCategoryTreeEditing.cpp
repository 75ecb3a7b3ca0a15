/*
 * Re-parents categories, or folds several into one, on the live objects in memory. Both operations
 * walk the given list in order, so that order decides which category wins a name clash and which
 * one survives a merge.
 */
#include "QVTCategoryTreeEditing.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"

namespace QVTCategoryTreeEditing {

int moveCategoriesToParent(const QList<QVTCategory *> &categories, QVTCategory *parent, QList<mirvo::Error> *refusals)
{
    int moved = 0;
    for (QVTCategory *category : categories) {
        if (!category)
            continue;
        mirvo::Error error;
        // Checked against the tree as the earlier moves of this call left it: of two categories
        // with the same name, the first moves and the second is refused.
        if (!category->vaidateParentCategory(parent, &error)) {
            if (refusals)
                refusals->append(error);
            continue;
        }
        category->setParentCategory(parent);
        ++moved;
    }
    return moved;
}

QString combinedName(const QString &name)
{
    return QStringLiteral("%1 - %2").arg(name, qvtLocalizedString(QStringLiteral("combined")));
}

QVTCategory *combineCategories(QVTAccountsPackage &package, const QList<QVTCategory *> &categories)
{
    if (categories.isEmpty())
        return nullptr;
    QVTCategory *target = categories.last();
    QList<QVTCategory *> combined;
    for (QVTCategory *category : categories) {
        // Skipping the target and repeats keeps the target out of the deletions below and deletes
        // no category twice.
        if (!category || category == target || combined.contains(category))
            continue;
        // Booking a line item elsewhere changes the category's own list.
        const QList<QVTLineItem *> lineItems = category->orderedLineItems();
        for (QVTLineItem *lineItem : lineItems)
            lineItem->setAccount(target);
        combined.append(category);
    }
    // For a list of one category both loops do nothing, so this rename is the whole effect.
    target->setName(combinedName(target->name()));
    for (QVTCategory *category : std::as_const(combined))
        package.deleteCategory(category, false, nullptr);
    return target;
}

} // namespace QVTCategoryTreeEditing
