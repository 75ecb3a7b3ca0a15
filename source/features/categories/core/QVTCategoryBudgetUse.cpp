#include "QVTCategoryBudgetUse.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

bool qvtCategoryAppearsOnBudget(QVTAccountsPackage &package, const QVTCategory *category)
{
    if (!category || !package.budgetFeaturePackage() || !package.managedObjectContext())
        return false;
    const QString id = category->uniqueID();
    if (id.isEmpty())
        return false;
    mirvo::FetchRequest request(QStringLiteral("BudgetItem"),
                                mirvo::Predicate::parse(QStringLiteral("accountID == %@"), {id}));
    request.fetchLimit = 1;
    mirvo::Error error;
    return package.managedObjectContext()->countForFetchRequest(request, &error) > 0;
}
