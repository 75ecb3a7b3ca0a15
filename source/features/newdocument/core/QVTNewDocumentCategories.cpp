/*
 * Adds starter categories, at most two levels deep, to a package from tables written in the code.
 * The two public functions differ only in their table and leave the work to insertTree(), which
 * looks each name up before inserting it. Existing categories are therefore kept and not counted,
 * and both functions can be run on the same package.
 */
#include "QVTNewDocumentCategories.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"

#include <initializer_list>

namespace {

// One top-level category with its children, which share its expense flag. The children list only
// refers to an array that lives as long as the call it is written in, so an entry must not be kept
// after insertTree() returns.
struct StarterCategory
{
    const char *name;
    bool expense;
    std::initializer_list<const char *> children;
    // The built-in picture its sub-categories show too.
    const char *imageName = nullptr;
};

int insertTree(QVTAccountsPackage &package, std::initializer_list<StarterCategory> tree)
{
    int count = 0;
    for (const StarterCategory &entry : tree) {
        // The localized name is what gets searched and stored, so a category counts as present
        // only under its name in the current language.
        const QString name = qvtLocalizedString(QString::fromUtf8(entry.name));
        QVTCategory *category = package.categoryForName(name, nullptr);
        // A category found here keeps its own flag and picture but still receives missing
        // children. If "Auto" exists with only "Fuel", then "Insurance" and "Service" are added
        // and the count grows by 2.
        if (!category) {
            category = package.insertNewCategory(name, nullptr, nullptr);
            // Without the parent its children have no place, so the whole entry is skipped. The
            // caller sees this only as a lower count.
            if (!category)
                continue;
            category->setDebit(entry.expense);
            if (entry.imageName)
                category->setStringValue(QStringLiteral("imageID"), QString::fromLatin1(entry.imageName));
            ++count;
        }
        for (const char *child : entry.children) {
            const QString childName = qvtLocalizedString(QString::fromUtf8(child));
            // The parent is part of the lookup because names repeat between levels: the home table
            // has "Insurance" below "Auto" and also at the top.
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

// With an empty package, distinct localized names and no failed insertion this returns 33: 20
// top-level categories and 13 children.
int qvtSetupDefaultHomeCategories(QVTAccountsPackage &package)
{
    // Fields are filled by position, so the empty braces are needed to hold the children's place
    // before the picture name.
    return insertTree(package, {
        {"Salary", false, {}, "category_salary.png"},
        {"Interest Income", false, {}, "category_interest.png"},
        {"Dividend Income", false, {}, "category_dividends.png"},
        {"Other Income", false, {}, "category_other_income.png"},
        {"Auto", true, {"Fuel", "Insurance", "Service"}, "category_auto.png"},
        {"Bank Charges", true, {}, "category_bank_charges.png"},
        {"Charity", true, {}, "category_charity.png"},
        {"Clothing", true, {}, "category_clothing.png"},
        {"Dining Out", true, {}, "category_dining.png"},
        {"Education", true, {}, "category_education.png"},
        {"Entertainment", true, {}, "category_entertainment.png"},
        {"Gifts", true, {}, "category_gifts.png"},
        {"Groceries", true, {}, "category_groceries.png"},
        {"Healthcare", true, {"Doctor", "Pharmacy"}, "category_healthcare.png"},
        {"Home", true, {"Rent", "Repairs"}, "category_home.png"},
        {"Insurance", true, {}, "category_insurance.png"},
        {"Mortgage Int", true, {}, "category_mortgage.png"},
        {"Taxes", true, {"Federal", "State", "Property"}, "category_taxes.png"},
        {"Travel", true, {}, "category_travel.png"},
        {"Utilities", true, {"Electricity", "Telephone", "Water"}, "category_utilities.png"},
    });
}

// Returns 12 under the same conditions: 8 top-level categories and 4 children. No top-level name
// here occurs in the home table.
int qvtSetupDefaultBusinessCategories(QVTAccountsPackage &package)
{
    return insertTree(package, {
        {"Business Income", false, {"Sales", "Services"}, "category_business_income.png"},
        {"Advertising", true, {}, "category_advertising.png"},
        {"Business Travel", true, {}, "category_business_travel.png"},
        {"Contract Labor", true, {}, "category_contract_labor.png"},
        {"Legal & Professional", true, {}, "category_legal.png"},
        {"Office Expenses", true, {"Supplies", "Postage"}, "category_office.png"},
        {"Rent on Business Property", true, {}, "category_business_rent.png"},
        {"Wages", true, {}, "category_wages.png"},
    });
}
