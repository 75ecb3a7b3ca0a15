/*
 * Checks what the category outline shows for a document: the list of active categories, the
 * top-level rows with and without a search text, and the words for a category's debit and taxable
 * flags. The tests start from the small tree that SetUp builds, beside a source account that must
 * not turn up among the categories.
 */
#include "CategoriesTestSupport.h"

#include "QVTCategoryCategoryController.h"
#include "QVTCategoryOutlineContent.h"

namespace {

class CategoryOutlineContentTest : public CategoryTreeTest
{
protected:
    void SetUp() override
    {
        CategoryTreeTest::SetUp();
        account(QStringLiteral("Checking"));
        // A nested path brings its ancestors into being: these four calls leave the seven
        // categories that the first test lists.
        cat("Food:Dining:Lunch");
        cat("Food:Groceries")->setNote(QStringLiteral("weekly shop"));
        cat("Auto:Fuel");
        // The false makes Salary an income category, on which the flag text test relies.
        cat("Salary", false);
    }
};

TEST_F(CategoryOutlineContentTest, OrderedActiveCategoriesAreThePreorderOfTheTreeWithoutSourceAccounts)
{
    EXPECT_EQ(fullNames(QVTCategoryOutlineContent::orderedActiveCategories(*package)),
              QStringList({"Auto", "Auto:Fuel", "Food", "Food:Dining", "Food:Dining:Lunch", "Food:Groceries", "Salary"}));
    EXPECT_EQ(fullNames(QVTCategoryOutlineContent::visibleTopLevelCategories(*package, std::nullopt)),
              QStringList({"Auto", "Food", "Salary"}));
}

TEST_F(CategoryOutlineContentTest, ASearchShowsMatchesOfAnyDepthAsRootsInPreorder)
{
    // The match is on a category's own name or note, not on its full path: "in" would otherwise
    // find Food:Dining:Lunch as well as Food:Dining.
    const struct {
        const char *search;
        QStringList roots;
    } cases[] = {
        {"UN", {"Food:Dining:Lunch"}},                       // case ignored, deepest level
        {"in", {"Food:Dining"}},                             // a middle level
        {"WEEKLY", {"Food:Groceries"}},                      // the note counts too
        {"u", {"Auto", "Auto:Fuel", "Food:Dining:Lunch"}},   // parent before child
        {"Checking", {}},                                    // source accounts are no categories
        {"' OR name != '", {}},                              // the text is never predicate syntax
        {"%@", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fullNames(QVTCategoryOutlineContent::visibleTopLevelCategories(*package, QString::fromUtf8(c.search))),
                  c.roots)
            << c.search;
    }
}

TEST_F(CategoryOutlineContentTest, FlagTextsFollowTheCategorysFlags)
{
    QVTCategory *salary = package->categoryForFullName(QStringLiteral("Salary"));
    QVTCategory *fuel = package->categoryForFullName(QStringLiteral("Auto:Fuel"));
    fuel->setTaxable(true);
    EXPECT_EQ(QVTCategoryCategoryController::debitName(*salary), QStringLiteral("Income"));
    EXPECT_EQ(QVTCategoryCategoryController::debitName(*fuel), QStringLiteral("Expense"));
    EXPECT_EQ(QVTCategoryCategoryController::taxableName(*salary), QStringLiteral("Not Taxable"));
    EXPECT_EQ(QVTCategoryCategoryController::taxableName(*fuel), QStringLiteral("Taxable"));
}

} // namespace
