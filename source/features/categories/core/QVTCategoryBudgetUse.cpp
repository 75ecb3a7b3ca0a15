/*
 * Looks up the package's budget feature and asks it about one category; a null category or missing
 * feature gives false.
 */
#include "QVTCategoryBudgetUse.h"

#include "budgets/QVTBudgetFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

bool qvtCategoryAppearsOnBudget(QVTAccountsPackage &package, const QVTCategory *category)
{
    const QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(package);
    return category && budgets && budgets->isAccountBudgeted(category);
}
