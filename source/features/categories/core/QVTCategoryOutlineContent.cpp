/*
 * Supplies the root rows of the outline, either the top-level categories or a flat list of search
 * matches drawn from the package's ordered accounts.
 */
#include "QVTCategoryOutlineContent.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

#include "predicate/Predicate.h"

namespace QVTCategoryOutlineContent {

QList<QVTCategory *> orderedActiveCategories(QVTAccountsPackage &package)
{
    QList<QVTCategory *> categories;
    for (QVTAccount *account : package.orderedActiveDestinationAccounts()) {
        // Both the role and the cast must fit; other accounts are passed over without disturbing
        // the order.
        if (account->accountRole() == 2)
            if (auto *category = dynamic_cast<QVTCategory *>(account))
                categories.append(category);
    }
    return categories;
}

QList<QVTCategory *> visibleTopLevelCategories(QVTAccountsPackage &package, const std::optional<QString> &searchString)
{
    // Only an absent optional means no search; any string present goes through the predicate.
    if (!searchString)
        return package.orderedActiveTopLevelCategories();
    // The text is an argument of the predicate, never part of its format.
    const mirvo::Predicate matches = mirvo::Predicate::parse(QStringLiteral("name contains[c] %@ || note contains[c] %@"),
                                                             {*searchString, *searchString});
    QList<QVTCategory *> found;
    for (QVTCategory *category : orderedActiveCategories(package)) {
        // A match is listed even when its parent matched too, so both become roots.
        if (matches.evaluate(*category))
            found.append(category);
    }
    return found;
}

} // namespace QVTCategoryOutlineContent
