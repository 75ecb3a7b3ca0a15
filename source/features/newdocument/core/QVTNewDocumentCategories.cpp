#include "QVTNewDocumentCategories.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

#include <initializer_list>

namespace {

struct StarterCategory
{
    const char *name;
    bool expense;
    std::initializer_list<const char *> children;
};

int insertTree(QVTAccountsPackage &package, std::initializer_list<StarterCategory> tree)
{
    int count = 0;
    for (const StarterCategory &entry : tree) {
        const QString name = qvtLocalizedString(QString::fromUtf8(entry.name));
        QVTCategory *category = package.categoryForName(name, nullptr);
        if (!category) {
            category = package.insertNewCategory(name, nullptr, nullptr);
            if (!category)
                continue;
            category->setDebit(entry.expense);
            ++count;
        }
        for (const char *child : entry.children) {
            const QString childName = qvtLocalizedString(QString::fromUtf8(child));
            if (package.categoryForName(childName, category))
                continue;
            if (QVTCategory *sub = package.insertNewCategory(childName, category, nullptr)) {
                sub->setDebit(entry.expense);
                ++count;
            }
        }
    }
    return count;
}

} // namespace

int qvtSetupDefaultHomeCategories(QVTAccountsPackage &package)
{
    return insertTree(package, {
        {"Salary", false, {}},
        {"Interest Income", false, {}},
        {"Dividend Income", false, {}},
        {"Other Income", false, {}},
        {"Auto", true, {"Fuel", "Insurance", "Service"}},
        {"Bank Charges", true, {}},
        {"Charity", true, {}},
        {"Clothing", true, {}},
        {"Dining Out", true, {}},
        {"Education", true, {}},
        {"Entertainment", true, {}},
        {"Gifts", true, {}},
        {"Groceries", true, {}},
        {"Healthcare", true, {"Doctor", "Pharmacy"}},
        {"Home", true, {"Rent", "Repairs"}},
        {"Insurance", true, {}},
        {"Mortgage Int", true, {}},
        {"Taxes", true, {"Federal", "State", "Property"}},
        {"Travel", true, {}},
        {"Utilities", true, {"Electricity", "Telephone", "Water"}},
    });
}

int qvtSetupDefaultBusinessCategories(QVTAccountsPackage &package)
{
    return insertTree(package, {
        {"Business Income", false, {"Sales", "Services"}},
        {"Advertising", true, {}},
        {"Business Travel", true, {}},
        {"Contract Labor", true, {}},
        {"Legal & Professional", true, {}},
        {"Office Expenses", true, {"Supplies", "Postage"}},
        {"Rent on Business Property", true, {}},
        {"Wages", true, {}},
    });
}
