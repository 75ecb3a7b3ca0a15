/*
 * Checks the operations that reshape the category tree: moving, combining, deleting by plan,
 * applying an editor's changes and restoring a subtree. The fixture builds two branches, Food down
 * to Lunch and Auto with Fuel, and a source account to book from. Where the stored result matters,
 * a test saves the document and looks at a reopened package, so that a change living just in
 * memory would not pass.
 */
#include "CategoriesTestSupport.h"

#include "QVTCategoryBudgetUse.h"
#include "QVTCategoryDeletionPlan.h"
#include "QVTCategoryEditing.h"
#include "QVTCategoryTreeEditing.h"

#include "primary/QVTAccountModelErrors.h"

namespace {

class CategoryTreeEditingTest : public CategoryTreeTest
{
protected:
    void SetUp() override
    {
        CategoryTreeTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        food = cat("Food");
        dining = cat("Food:Dining");
        lunch = cat("Food:Dining:Lunch");
        auto_ = cat("Auto");
        fuel = cat("Auto:Fuel");
    }

    // Looks a category up in the package given. The fixture's pointers belong to the package the
    // test started with, so what a reopened one holds has to be found again by name.
    QVTCategory *category(QVTAccountsPackage &in, const char *fullName)
    {
        return in.categoryForFullName(QString::fromUtf8(fullName));
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    QVTCategory *dining = nullptr;
    QVTCategory *lunch = nullptr;
    QVTCategory *auto_ = nullptr;
    QVTCategory *fuel = nullptr;
};

TEST_F(CategoryTreeEditingTest, MovingUnderItselfOrADescendantOrBesideASameNamedSiblingIsRefused)
{
    // Code 3 refuses a move that would put a category under itself or its own descendant; the name
    // clash further down gives code 2.
    const struct {
        QVTCategory *moved;
        QVTCategory *parent;
        int code;
    } cases[] = {
        {food, food, 3},
        {food, lunch, 3},
        {dining, dining, 3},
    };
    for (const auto &c : cases) {
        QList<mirvo::Error> refusals;
        EXPECT_EQ(QVTCategoryTreeEditing::moveCategoriesToParent({c.moved}, c.parent, &refusals), 0);
        ASSERT_EQ(refusals.size(), 1);
        EXPECT_EQ(refusals.first().domain(), QString::fromLatin1(QVTAccountModelErrorsDomain));
        EXPECT_EQ(refusals.first().code(), c.code);
    }
    // "fuel" at the top level clashes, case ignored, with a top-level category.
    cat("FUEL");
    QList<mirvo::Error> refusals;
    // A null parent stands for the top level, where FUEL is now in the way.
    EXPECT_EQ(QVTCategoryTreeEditing::moveCategoriesToParent({fuel}, nullptr, &refusals), 0);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals.first().code(), 2);
    // A refused move leaves the tree as it was, descendants included.
    EXPECT_EQ(fuel->fullName(), QStringLiteral("Auto:Fuel"));
    EXPECT_EQ(lunch->fullName(), QStringLiteral("Food:Dining:Lunch"));
}

TEST_F(CategoryTreeEditingTest, OfTwoMovedCategoriesTheClashingOneStaysAndTheOtherMovesForGood)
{
    // This top-level Fuel blocks Auto:Fuel from moving up, while Dining has no namesake there.
    cat("Fuel");
    QList<mirvo::Error> refusals;
    // The result counts the categories that moved, not those asked for: one of two here, with one
    // refusal for the other.
    EXPECT_EQ(QVTCategoryTreeEditing::moveCategoriesToParent({fuel, dining}, nullptr, &refusals), 1);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals.first().code(), 2);
    // The list of refusals may be left out. Lunch went up along with Dining in the call before, so
    // this takes it from Dining:Lunch to the top level.
    EXPECT_EQ(QVTCategoryTreeEditing::moveCategoriesToParent({lunch}, nullptr, nullptr), 1);
    saveDocument();
    EXPECT_EQ(allFullNames(*reopen()), QStringList({"Auto", "Auto:Fuel", "Dining", "Food", "Fuel", "Lunch"}));
}

TEST_F(CategoryTreeEditingTest, CombiningBooksTheOthersLineItemsOntoTheLastAndKeepsTheirChildren)
{
    book(checking, dayAt(2026, 1, 5), "-10", dining);
    book(checking, dayAt(2026, 1, 6), "-20", dining);
    book(checking, dayAt(2026, 1, 7), "-5", lunch);
    book(checking, dayAt(2026, 1, 8), "-30", fuel);
    saveDocument();

    // The last category in the list survives and is the one returned. Dining's two line items join
    // Fuel's one, which makes the three expected below, and Dining itself goes.
    EXPECT_EQ(QVTCategoryTreeEditing::combineCategories(*package, {dining, fuel}), fuel);
    saveDocument();

    auto reopened = reopen();
    // Lunch was a child of the category that went. It ends at the top level, not under Food, its
    // former grandparent.
    EXPECT_EQ(allFullNames(*reopened), QStringList({"Auto", "Auto:Fuel - combined", "Food", "Lunch"}));
    QVTCategory *combined = category(*reopened, "Auto:Fuel - combined");
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->orderedLineItems().size(), 3);
    QVTCategory *movedUp = category(*reopened, "Lunch");
    ASSERT_TRUE(movedUp);
    EXPECT_EQ(movedUp->orderedLineItems().size(), 1) << "the child keeps its own line items";
}

TEST_F(CategoryTreeEditingTest, CombiningOneCategoryOnlyRenamesIt)
{
    book(checking, dayAt(2026, 1, 5), "-10", dining);
    // With a single category there is nothing to merge, yet the name still gets its ending.
    // Lunch's full name changes with it, because it is made up of the names above it.
    EXPECT_EQ(QVTCategoryTreeEditing::combineCategories(*package, {dining}), dining);
    // An empty list has no last category to keep, so the answer is null.
    EXPECT_EQ(QVTCategoryTreeEditing::combineCategories(*package, {}), nullptr);
    saveDocument();
    auto reopened = reopen();
    EXPECT_EQ(allFullNames(*reopened), QStringList({"Auto", "Auto:Fuel", "Food", "Food:Dining - combined",
                                                   "Food:Dining - combined:Lunch"}));
    EXPECT_EQ(category(*reopened, "Food:Dining - combined")->orderedLineItems().size(), 1);
}

TEST_F(CategoryTreeEditingTest, ADeletionPlanExcludesDescendantsAndSeesTheirLineItems)
{
    // The plan is given Food alone and adds the two descendants itself, since they go with it.
    QVTCategoryDeletionPlan empty(*package, {food});
    EXPECT_EQ(fullNames(empty.excludedCategories()), QStringList({"Food", "Food:Dining", "Food:Dining:Lunch"}));
    EXPECT_FALSE(empty.hasLineItems());
    EXPECT_EQ(fullNames(empty.transferCategories()), QStringList({"Auto", "Auto:Fuel"}));

    // Booked on the deepest descendant: when a plan for Food alone then reports line items, it
    // must have looked through the subtree.
    book(checking, dayAt(2026, 1, 5), "-10", lunch);
    EXPECT_TRUE(QVTCategoryDeletionPlan(*package, {food}).hasLineItems());
    // The three selected categories and their descendants cover the whole tree, so no category is
    // left to take line items.
    EXPECT_TRUE(QVTCategoryDeletionPlan(*package, {food, auto_, fuel}).transferCategories().isEmpty());
}

TEST_F(CategoryTreeEditingTest, MovingBeforeDeletingKeepsTheDescendantsLineItemsCategorisedToo)
{
    book(checking, dayAt(2026, 1, 5), "-10", food);
    book(checking, dayAt(2026, 1, 6), "-20", lunch);
    book(checking, dayAt(2026, 1, 7), "-30", lunch);
    saveDocument();

    QVTCategoryDeletionPlan plan(*package, {food});
    // Dining was not selected, but it is under Food and so goes too. The refusal must move
    // nothing, which Lunch's two line items show.
    EXPECT_FALSE(plan.moveLineItemsTo(dining)) << "a category that goes cannot take them";
    EXPECT_EQ(lunch->orderedLineItems().size(), 2);
    // The move has to come before the deletion; afterwards the line items would have lost their
    // category, as the next test shows.
    ASSERT_TRUE(plan.moveLineItemsTo(fuel));
    plan.deleteCategories();
    saveDocument();

    auto reopened = reopen();
    EXPECT_EQ(allFullNames(*reopened), QStringList({"Auto", "Auto:Fuel"}));
    // One line item from Food and two from Lunch arrive in the category that stays.
    EXPECT_EQ(category(*reopened, "Auto:Fuel")->orderedLineItems().size(), 3);
    EXPECT_TRUE(reopened->orderedUncategoirzedLineItems().isEmpty());
}

TEST_F(CategoryTreeEditingTest, DeletingACategoryWithItsSelectedDescendantAsksForTheDescendantOnce)
{
    book(checking, dayAt(2026, 1, 5), "-10", lunch);
    // Two budget items, one on a category that goes and one on a category that stays, so the count
    // of one at the end shows that the deletion took the right number.
    budget(lunch);
    budget(fuel);
    saveDocument();
    // The descendant goes with its ancestor; asking for it again would tell
    // the features of a second deletion.
    QVTCategoryDeletionPlan plan(*package, {food, lunch});
    plan.deleteCategories();
    saveDocument();
    mirvo::Error error;
    EXPECT_EQ(context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("SyncedEntityTracker")), &error), 3)
        << "one deletion each for Food, Dining and Lunch";

    auto reopened = reopen();
    EXPECT_EQ(allFullNames(*reopened), QStringList({"Auto", "Auto:Fuel"}));
    EXPECT_EQ(reopened->orderedUncategoirzedLineItems().size(), 1) << "without a move the line item loses its category";
    EXPECT_EQ(budgetItemCount(*reopened), 1) << "Lunch's budget item went with it";
}

TEST_F(CategoryTreeEditingTest, TheBudgetTestLooksAtTheCategoryItselfOnly)
{
    budget(dining);
    EXPECT_TRUE(qvtCategoryAppearsOnBudget(*package, dining));
    EXPECT_FALSE(qvtCategoryAppearsOnBudget(*package, food)) << "ancestors are not looked at";
    EXPECT_FALSE(qvtCategoryAppearsOnBudget(*package, lunch)) << "descendants are not looked at";
    EXPECT_FALSE(qvtCategoryAppearsOnBudget(*package, nullptr));

    auto bare = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    EXPECT_FALSE(qvtCategoryAppearsOnBudget(*bare, dining)) << "no budget feature, no budget";
}

TEST_F(CategoryTreeEditingTest, ApplyingChangesHandsTaxFlagAndColourDownAndClearsTheTaxCodeWhenNotTaxable)
{
    saveDocument();
    // The copy plays the part of the category an editor works on; its values reach Food through
    // applyChanges.
    auto scratch = package->makeScratchPadAccountsPackage();
    auto *copy = dynamic_cast<QVTCategory *>(scratch->objectForForeignObject(food));
    ASSERT_TRUE(copy);
    // Set on the real child and unlike Food's own flag, so that handing the debit flag down by
    // mistake would show.
    dining->setDebit(false);
    // An older code on Food, which applying must replace with the copy's N287.
    food->setTaxCode(QStringLiteral("N123"));
    copy->setName(QStringLiteral("Groceries"));
    copy->setTaxable(true);
    copy->setTaxCode(QStringLiteral("N287"));
    copy->setColor(QColor(Qt::red));
    QVTCategoryEditing::applyChanges(*food, *copy);
    saveDocument();
    {
        auto reopened = reopen();
        QVTCategory *deepest = category(*reopened, "Groceries:Dining:Lunch");
        ASSERT_TRUE(deepest);
        EXPECT_TRUE(deepest->taxable());
        EXPECT_EQ(deepest->color(), QColor(Qt::red));
        EXPECT_EQ(category(*reopened, "Groceries")->taxCode(), QStringLiteral("N287"));
        EXPECT_FALSE(category(*reopened, "Groceries:Dining")->debit()) << "the debit flag is the category's own";
    }

    // The copy still holds N287 at this point. Applying has to empty the code on both sides, or a
    // category that is not taxable would keep one.
    copy->setTaxable(false);
    QVTCategoryEditing::applyChanges(*food, *copy);
    EXPECT_TRUE(food->taxCode().isEmpty());
    EXPECT_TRUE(copy->taxCode().isEmpty());
    EXPECT_FALSE(lunch->taxable());
}

TEST_F(CategoryTreeEditingTest, RestoringASubtreePutsBackEveryDescendantsOwnValues)
{
    // The taxable flag is handed down, so Lunch becomes taxable here as well; that is why it is
    // expected to be so after the restore.
    dining->setTaxable(true);
    lunch->setColor(QColor(Qt::blue));
    food->setTaxCode(QStringLiteral("N1"));
    // Taken after the values above are set and before Food is changed, so it holds three different
    // sets of values for the three categories.
    const QVTCategorySubtreeValues before(*food);
    food->setName(QStringLiteral("Other"));
    food->setTaxable(false);
    food->setColor(QColor(Qt::green));
    food->setTaxCode(QString());
    food->setDebit(false);
    before.restore();
    EXPECT_EQ(food->fullName(), QStringLiteral("Food"));
    EXPECT_EQ(lunch->fullName(), QStringLiteral("Food:Dining:Lunch"));
    EXPECT_FALSE(food->taxable());
    EXPECT_TRUE(dining->taxable());
    EXPECT_TRUE(lunch->taxable());
    // Food had no colour to begin with, so the restore has to bring back the lack of one, not just
    // valid colours.
    EXPECT_FALSE(food->color().isValid());
    EXPECT_EQ(lunch->color(), QColor(Qt::blue));
    EXPECT_EQ(food->taxCode(), QStringLiteral("N1"));
    EXPECT_TRUE(food->debit());
}

} // namespace
