// Accounts and categories: names, the tree, order, groups, smart accounts
// and how they show, against a real document in a temporary folder.
#include "PackageTestSupport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTTransactionType.h"
#include "budgets/QVTBudget.h"
#include "reports/QVTReport.h"

#include "archive/KeyedUnarchiver.h"

#include <QDir>
#include <QHash>
#include <QFile>

using namespace mirvo;

namespace {

// Each test starts from a fresh document: SetUp writes a package into a temporary folder and adds
// two currencies, and the helpers then insert accounts, categories and booked line items into that
// package's context. The tests act on the returned model pointers and read the outcome back
// through the same context, so a change made through one object shows in the lists, full names and
// caches of others. Refusals are told apart by error domain and code, and fixture objects are
// reachable only after SetUp has succeeded.
class AccountTreeTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests may use the package and
    // both currencies without checking them again.
    void SetUp() override
    {
        m_package = makeDocumentPackage();
        Error error;
        ASSERT_TRUE(m_package->writeToURL(m_dir.filePath(QStringLiteral("Doc")), &error))
            << error.localizedDescription().toStdString();
        m_usd = m_package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), nullptr);
        m_eur = m_package->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), nullptr);
        ASSERT_TRUE(m_usd && m_eur);
    }
    ManagedObjectContext *context() const { return m_package->managedObjectContext(); }
    // Goes through the package's own insertion, so the naming rules apply: a refused name gives
    // null and fills the error. Without a currency the account is in US dollars, which is why
    // SetUp has to insert that currency first.
    QVTPrimaryAccount *account(const QString &name, qint32 type = 0, QVTCurrency *currency = nullptr,
                               Error *error = nullptr)
    {
        return m_package->insertNewPrimaryAccount(name, type, currency ? currency : m_usd, error);
    }
    // The first flag is the debit sense, the second lets missing parent levels be made, so
    // "Auto:Fuel" also creates "Auto". A path that already exists gives back its category instead
    // of a second one.
    QVTCategory *category(const QString &fullName, Error *error = nullptr)
    {
        return m_package->insertNewCategoryWithFullName(fullName, true, true, error);
    }
    // A transaction of one line item booked to the account, on the day.
    ManagedObject *lineItem(QVTAccount *account, const QDateTime &date, const char *amount)
    {
        ManagedObject *transaction = context()->insertNewObject(QStringLiteral("Transaction"));
        transaction->setDateValue(QStringLiteral("date"), date);
        ManagedObject *item = context()->insertNewObject(QStringLiteral("LineItem"));
        item->setToOne(QStringLiteral("transaction"), transaction);
        item->setToOne(QStringLiteral("account"), account);
        item->setDecimalValue(QStringLiteral("amount"), Decimal::fromString(QString::fromLatin1(amount)));
        static_cast<QVTModelObject *>(item)->markAsCreated();
        return item;
    }
    // Keeps the order of the list it is given, so comparing the result checks the sorting as well
    // as the membership.
    static QStringList names(const auto &accounts)
    {
        QStringList out;
        for (const auto *account : accounts)
            out.append(account->name());
        return out;
    }

    // Declared before the package because members are destroyed in reverse order: the fixture lets
    // go of the package while the folder still exists.
    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> m_package;
    QVTCurrency *m_usd = nullptr;
    QVTCurrency *m_eur = nullptr;
};

} // namespace

TEST_F(AccountTreeTest, NamesAreTrimmedAndValidated)
{
    Error error;
    QVTPrimaryAccount *cash = account(QStringLiteral("  Cash \n"), 9, nullptr, &error);
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->name(), QStringLiteral("Cash"));
    EXPECT_EQ(cash->fullName(), QStringLiteral("Cash"));

    const struct
    {
        // One "Cash" exists by now. Code 2 means the name is taken, whatever its case; code 1
        // means the name itself is unusable: empty, blank, or holding the colon that separates the
        // levels of a full name.
        const char *name;
        int code;
    } refused[] = {{"Cash", 2}, {"CASH", 2}, {"", 1}, {"   ", 1}, {"Rent:Home", 1}};
    for (const auto &c : refused) {
        // A new error for each row, so a code left by the row before cannot satisfy the checks.
        Error e;
        EXPECT_EQ(account(QString::fromUtf8(c.name), 0, nullptr, &e), nullptr) << c.name;
        EXPECT_EQ(e.domain(), QLatin1String(kQVTAccountModelErrorsDomain)) << c.name;
        EXPECT_EQ(e.code(), c.code) << c.name;
    }
    // Nothing was inserted by the refused names.
    EXPECT_EQ(QVTPrimaryAccount::orderedSourceAccountsLimitToActive(false, context()).size(), 1);

    // A null name is empty too.
    QString none;
    EXPECT_FALSE(QVTAccount::validateName(&none, nullptr, nullptr, true, context(), &error));
    EXPECT_EQ(error.code(), 1);
}

// Two rules guard names: one spans all source accounts and categories, the other looks only at
// siblings. Both answer code 2, so only the recovery suggestion shows which one refused.
TEST_F(AccountTreeTest, GlobalAndSiblingRules)
{
    ASSERT_NE(category(QStringLiteral("Visa")), nullptr);
    Error error;
    // A source account may not take a category's name, in any case.
    EXPECT_EQ(account(QStringLiteral("visa"), 2, nullptr, &error), nullptr);
    EXPECT_EQ(error.code(), 2);

    ASSERT_NE(account(QStringLiteral("VISA Card")), nullptr);
    // "Auto" gives the next insertion a parent. Below it "visa card" has no sibling at all, so a
    // refusal there can only come from the global rule.
    QVTCategory *autoCategory = category(QStringLiteral("Auto"));
    // Under a parent the clash with a source account is the global one.
    EXPECT_EQ(m_package->insertNewCategory(QStringLiteral("visa card"), autoCategory, &error), nullptr);
    EXPECT_EQ(error.code(), 2);
    EXPECT_TRUE(error.localizedRecoverySuggestion().startsWith(QStringLiteral("All accounts and categories must have")));
    // At the top level the source account is a sibling: the sibling rule says so first.
    EXPECT_EQ(m_package->insertNewCategory(QStringLiteral("Visa Card"), nullptr, &error), nullptr);
    EXPECT_TRUE(error.localizedRecoverySuggestion().startsWith(QStringLiteral("The name you entered")));

    // The same name under different parents is allowed.
    EXPECT_NE(category(QStringLiteral("Auto:Fuel")), nullptr);
    EXPECT_NE(category(QStringLiteral("Boat:Fuel")), nullptr);
}

// The base name is tried first, then the base with 1, 2 and so on until one is free for the
// receiver. With "Cash" and "Cash 1" taken, another account is offered "Cash 2", while an unused
// "Savings" comes back unchanged.
TEST_F(AccountTreeTest, FreeNameFromABaseName)
{
    QVTPrimaryAccount *cash = account(QStringLiteral("Cash"));
    QVTPrimaryAccount *other = account(QStringLiteral("Wallet"));
    // The receiver's own name is free for itself.
    EXPECT_EQ(cash->validNameForBaseName(QStringLiteral("Cash")), QStringLiteral("Cash"));
    EXPECT_EQ(other->validNameForBaseName(QStringLiteral("Cash")), QStringLiteral("Cash 1"));
    account(QStringLiteral("Cash 1"));
    EXPECT_EQ(other->validNameForBaseName(QStringLiteral("Cash")), QStringLiteral("Cash 2"));
    EXPECT_EQ(other->validNameForBaseName(QStringLiteral("Savings")), QStringLiteral("Savings"));
    // A colon never survives, and the plain replacement is never tried.
    EXPECT_EQ(other->validNameForBaseName(QStringLiteral("A:B")), QStringLiteral("A-B 1"));
    QVTCategory *food = category(QStringLiteral("Food"));
    category(QStringLiteral("Food:Dining"));
    QVTCategory *top = category(QStringLiteral("Dining"));
    // "Food:Dining" does not stand in the way, since it sits on another level. For the top-level
    // "Food" the name "Dining" is held by a sibling, so the next check gets "Dining 1".
    EXPECT_EQ(top->validNameForBaseName(QStringLiteral("Dining")), QStringLiteral("Dining"));
    EXPECT_EQ(food->validNameForBaseName(QStringLiteral("Dining")), QStringLiteral("Dining 1"));
    // The leading bullet is dropped and the colon becomes a dash, which gives "Di-ning"; as with
    // "A:B", a replaced colon means the number is added at once.
    EXPECT_EQ(food->validNameForBaseName(QString::fromUtf8("\u2022Di:ning")), QStringLiteral("Di-ning 1"));
    // An empty base leaves only the number, with no space in front of it.
    EXPECT_EQ(other->validNameForBaseName(QString()), QStringLiteral("1"));
}

TEST_F(AccountTreeTest, NameLookupsNeverSettleForTwoMatches)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    EXPECT_EQ(m_package->primaryAccountForName(QStringLiteral("CHECKING")), checking);
    // The lookup ignores case but compares the whole name, so a prefix finds nothing.
    EXPECT_EQ(m_package->primaryAccountForName(QStringLiteral("Check")), nullptr);

    // Two objects with one name (as a broken copy might leave them): the
    // rule refuses the name even for one of them.
    auto *twin = context()->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    // setName does not go through the name check, which is how the duplicate can be made here at
    // all.
    twin->setName(QStringLiteral("Checking"));
    QString name = QStringLiteral("Checking");
    Error error;
    // Passing the account being checked normally excuses its own match, as keeping one's own name
    // is allowed. The twin is a second match that this does not excuse, hence code 2.
    EXPECT_FALSE(QVTAccount::validateName(&name, checking, nullptr, true, context(), &error));
    EXPECT_EQ(error.code(), 2);
}

TEST_F(AccountTreeTest, RenamingRewritesTheSubtree)
{
    // One call makes three categories; the two upper ones are then reached through the parent
    // links.
    QVTCategory *lunch = category(QStringLiteral("Food:Dining:Lunch"));
    ASSERT_NE(lunch, nullptr);
    QVTCategory *dining = lunch->parentCategory();
    QVTCategory *food = dining->parentCategory();
    EXPECT_EQ(lunch->fullName(), QStringLiteral("Food:Dining:Lunch"));
    // Only the top category is renamed, yet the full names two levels down must follow, because
    // lookups by path go by them.
    food->setName(QStringLiteral("Meals"));
    EXPECT_EQ(dining->fullName(), QStringLiteral("Meals:Dining"));
    EXPECT_EQ(lunch->fullName(), QStringLiteral("Meals:Dining:Lunch"));
    EXPECT_EQ(m_package->categoryForFullName(QStringLiteral("meals:dining:lunch")), lunch);

    // Moving a branch rewrites it too; a move under a descendant is refused.
    QVTCategory *travel = category(QStringLiteral("Travel"));
    Error error;
    // "Lunch" lies below "Food", so accepting it as the parent would close the tree into a loop.
    // That case has its own code, 3, apart from the name clash.
    EXPECT_FALSE(food->vaidateParentCategory(lunch, &error));
    EXPECT_EQ(error.code(), 3);
    // Validation only answers whether the move is allowed; the category stays where it is until
    // the parent is set.
    EXPECT_TRUE(dining->vaidateParentCategory(travel, &error));
    dining->setParentCategory(travel);
    EXPECT_EQ(lunch->fullName(), QStringLiteral("Travel:Dining:Lunch"));
    // A sibling of the same name blocks a move.
    category(QStringLiteral("Meals:Dining"));
    EXPECT_FALSE(dining->vaidateParentCategory(food, &error));
    EXPECT_EQ(error.code(), 2);
}

TEST_F(AccountTreeTest, CategoryPathsAreFoundOrMade)
{
    // A single level has no parents to make, so it succeeds even with the second flag off. The
    // first flag gives it a credit sense, which the later checks rely on.
    QVTCategory *food = m_package->insertNewCategoryWithFullName(QStringLiteral("Food"), false, false, nullptr);
    ASSERT_NE(food, nullptr);
    // Each level is trimmed and matched without regard to case, so " food " finds the existing
    // "Food". The new last level keeps the case it was typed in.
    QVTCategory *dining = m_package->insertNewCategoryWithFullName(QStringLiteral(" food : dining "), true, true, nullptr);
    ASSERT_NE(dining, nullptr);
    EXPECT_EQ(dining->parentCategory(), food);
    EXPECT_EQ(dining->name(), QStringLiteral("dining"));
    EXPECT_TRUE(dining->debit());
    // An existing path answers its category and keeps its sense.
    EXPECT_EQ(m_package->insertNewCategoryWithFullName(QStringLiteral("Food"), true, true, nullptr), food);
    EXPECT_FALSE(food->debit());

    const qsizetype before = m_package->orderedAllDestinationAccounts().size();
    Error error;
    // "Home" does not exist and the second flag forbids making it. This is reported in the
    // internal domain, not as a naming error.
    EXPECT_EQ(m_package->insertNewCategoryWithFullName(QStringLiteral("Home:Rent"), true, false, &error), nullptr);
    EXPECT_EQ(error.domain(), QLatin1String(kQVTInternalErrorDomain));
    EXPECT_EQ(error.code(), 1002);
    // A bad last level leaves none of the levels made for it.
    EXPECT_EQ(m_package->insertNewCategoryWithFullName(QStringLiteral("Home:Garden:"), true, true, &error), nullptr);
    EXPECT_EQ(error.domain(), QLatin1String(kQVTAccountModelErrorsDomain));
    EXPECT_EQ(error.code(), 1);
    // The context settles its pending changes before the categories are counted, so the comparison
    // is with the finished state.
    context()->processPendingChanges();
    EXPECT_EQ(m_package->orderedAllDestinationAccounts().size(), before);
    EXPECT_EQ(m_package->categoryForFullName(QStringLiteral("Home")), nullptr);
}

TEST_F(AccountTreeTest, CategoryTreeOperations)
{
    QVTCategory *root = category(QStringLiteral("Root"));
    // The branches are inserted out of alphabetical order on purpose, so the sorted result cannot
    // come from insertion order. The root itself is not among its descendants.
    category(QStringLiteral("Root:B:B2"));
    category(QStringLiteral("Root:B:B1"));
    category(QStringLiteral("Root:A"));
    EXPECT_EQ(names(root->allDescendentCategories()),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("B1"), QStringLiteral("B2")}));
    category(QStringLiteral("Auto:Fuel:Diesel"));
    QVTCategory *autoCategory = m_package->categoryForFullName(QStringLiteral("Auto"));
    QVTCategory *fuel = m_package->categoryForFullName(QStringLiteral("Auto:Fuel"));
    QVTCategory *diesel = m_package->categoryForFullName(QStringLiteral("Auto:Fuel:Diesel"));
    // The taxable flag is passed down through every level below. The tax code and the debit sense
    // set next stay with the category alone: "Fuel" keeps an empty code and the debit sense it was
    // made with.
    autoCategory->setTaxable(true);
    EXPECT_TRUE(fuel->taxable());
    EXPECT_TRUE(diesel->taxable());
    autoCategory->setTaxCode(QStringLiteral("N123"));
    autoCategory->setDebit(false);
    EXPECT_TRUE(fuel->taxCode().isEmpty());
    EXPECT_TRUE(fuel->debit());
    // Only the top-level categories are listed, so "Fuel", "Diesel" and the levels under "Root"
    // are absent.
    EXPECT_EQ(names(QVTCategory::categoriesForManagedObjectContext(context())),
              (QStringList{QStringLiteral("Auto"), QStringLiteral("Root")}));
    // Role 2 marks a category, where ordinary source accounts have 1 and groups and smart accounts
    // have -1.
    EXPECT_EQ(autoCategory->accountRole(), 2);
    EXPECT_TRUE(autoCategory->canBeUsedByLineItems());
}

TEST_F(AccountTreeTest, AccountTypesAndTheirRules)
{
    // The transaction types have to exist first; with none in the document the inner loop below
    // would have nothing to check.
    ASSERT_TRUE(m_package->setupDefaultTransactionTypes());
    const struct
    {
        qint32 type;
        qint32 role;
        bool debit;
        bool securities;
        const char *display;
    } cases[] = {{0, 1, false, false, "Checking"},   {2, 1, true, false, "Credit Card"}, {4, 1, false, true, "Investment"},
                 {8, 1, true, false, "Liability"},   {10, 1, true, false, "Loan"},       {12, 1, true, false, "Line of Credit"},
                 {13, 1, false, true, "401K"},       {9, 1, false, false, "Cash"}};
    for (const auto &c : cases) {
        // The type number is part of the name because two accounts may not share one.
        QVTPrimaryAccount *a = account(QStringLiteral("Type %1").arg(c.type), c.type);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->accountRole(), c.role) << c.type;
        EXPECT_EQ(a->debit(), c.debit) << c.type;
        EXPECT_EQ(a->supportsSecurityLineItems(), c.securities) << c.type;
        EXPECT_EQ(a->accountTypeDisplayName(), QString::fromLatin1(c.display)) << c.type;
        // The value 1 of securityRelated fits both kinds of account: securities accounts accept 1
        // and above, the others 1 and below. Types with 0 are therefore kept from the former and
        // types above 1 from the latter.
        for (QVTTransactionType *t : a->validTransactionTypes()) {
            if (c.securities)
                EXPECT_GE(t->securityRelated(), 1) << c.type;
            else
                EXPECT_LE(t->securityRelated(), 1) << c.type;
        }
    }
    EXPECT_EQ(QVTPrimaryAccount::displayNameForAccountType(99), QStringLiteral("Checking"));
    // 5 and 6 are left out because they are the smart account and the group, which do not take
    // line items of their own.
    EXPECT_EQ(QVTPrimaryAccount::sourceAccountTypes(), (QList<qint32>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13}));
    // An unknown type can still be inserted and is displayed as "Checking", but it does not behave
    // like one: its role is -1 and line items may not use it.
    QVTPrimaryAccount *odd = account(QStringLiteral("Odd"), 99);
    EXPECT_EQ(odd->accountRole(), -1);
    EXPECT_EQ(odd->validTransactionTypes().size(), 21);
    EXPECT_FALSE(odd->canBeUsedByLineItems());
}

TEST_F(AccountTreeTest, NewAccountsAppendAtTheTopLevel)
{
    QVTPrimaryAccount *a = account(QStringLiteral("A"));
    QVTPrimaryAccount *b = account(QStringLiteral("B"));
    QVTPrimaryAccount *c = account(QStringLiteral("C"));
    EXPECT_EQ(a->totalBalance(), Decimal(0));
    EXPECT_TRUE(a->includeInAccountTotals());
    EXPECT_EQ(a->currency(), m_usd);
    EXPECT_EQ(names(QVTPrimaryAccount::orderedPrimaryAccountsWithParent(nullptr, false, context())),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // Places count from zero, so the third account has index 2.
    EXPECT_EQ(c->index(), 2u);

    // Within one level: the index counts places before the move.
    a->moveToGroupAccount(nullptr, 2);
    EXPECT_EQ(names(QVTPrimaryAccount::orderedPrimaryAccountsWithParent(nullptr, false, context())),
              (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    // Moving to the front pushes the others back and renumbers them: C, B, A, which leaves B at 1.
    c->moveToGroupAccount(nullptr, 0);
    EXPECT_EQ(names(QVTPrimaryAccount::orderedPrimaryAccountsWithParent(nullptr, false, context())),
              (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(b->index(), 1u);
}

TEST_F(AccountTreeTest, MovingIntoAGroup)
{
    QVTPrimaryAccount *a = account(QStringLiteral("A"));
    QVTPrimaryAccount *b = account(QStringLiteral("B"));
    QVTGroupAccount *group = m_package->insertNewGroupAccount(QStringLiteral("Banks"), nullptr);
    QVTPrimaryAccount *c = account(QStringLiteral("C"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->accountType(), 6);
    EXPECT_EQ(group->accountRole(), -1);
    EXPECT_EQ(group->currency(), nullptr);
    // Groups share one numbering with the other top-level accounts: A has 0, B has 1, the group 2,
    // and C, inserted after it, gets 3.
    EXPECT_EQ(group->index(), 2u);

    b->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);
    // Inserting at place 0 moves B, appended a moment before, from index 0 to 1.
    a->moveToGroupAccount(group, 0);
    EXPECT_EQ(names(group->orderedChildAccounts()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(a->index(), 0u);
    // Leaving the top level does not close the gaps there, so C still has 3 although only the
    // group and C remain. The order depends on how the indexes compare, not on their being
    // consecutive.
    EXPECT_EQ(b->index(), 1u);
    // The top level keeps its numbers; a source account keeps its plain full name.
    EXPECT_EQ(c->index(), 3u);
    EXPECT_EQ(a->fullName(), QStringLiteral("A"));
    EXPECT_EQ(a->parentGroup(), group);
    // Leaving renumbers the group.
    a->moveToGroupAccount(nullptr, QVTPrimaryAccount::kAppendIndex);
    EXPECT_EQ(b->index(), 0u);
    EXPECT_EQ(names(QVTPrimaryAccount::orderedPrimaryAccountsWithParent(nullptr, false, context())),
              (QStringList{QStringLiteral("Banks"), QStringLiteral("C"), QStringLiteral("A")}));

    // A group cannot go into itself.
    Error error;
    // Code 3 is the same answer a category gets when it would move below its own descendant.
    EXPECT_FALSE(group->moveToGroupAccount(group, 0, &error));
    EXPECT_EQ(error.code(), 3);
}

TEST_F(AccountTreeTest, GroupRegisterShowsEveryMembersLineItems)
{
    QVTGroupAccount *group = m_package->insertNewGroupAccount(QStringLiteral("Banks"), nullptr);
    QVTPrimaryAccount *a = account(QStringLiteral("A"));
    QVTPrimaryAccount *b = account(QStringLiteral("B"));
    a->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);
    b->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);
    // A fixed day in UTC keeps the dates independent of when and where the test runs.
    const QDateTime day(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    // Inserted out of date order and across two accounts, so the expected sequence can only come
    // from sorting the merged items by date.
    ManagedObject *third = lineItem(a, day.addDays(2), "3");
    ManagedObject *first = lineItem(b, day, "1");
    ManagedObject *second = lineItem(a, day.addDays(1), "2");
    // Booked to an account that is not a member, to show that the register takes nothing from
    // outside the group.
    lineItem(account(QStringLiteral("Outside")), day, "9");
    const QList<QVTLineItem *> items = group->orderedLineItems();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(static_cast<ManagedObject *>(items[0]), first);
    EXPECT_EQ(static_cast<ManagedObject *>(items[1]), second);
    EXPECT_EQ(static_cast<ManagedObject *>(items[2]), third);
    EXPECT_TRUE(group->toMany(QStringLiteral("lineItems")).empty()); // nothing is booked to the group itself
}

TEST_F(AccountTreeTest, GroupTotals)
{
    QVTGroupAccount *group = m_package->insertNewGroupAccount(QStringLiteral("Euro"), nullptr);
    // An empty group totals zero, which differs from the missing total of mixed currencies further
    // down. It has no currency, as there is no member to take one from.
    EXPECT_EQ(group->groupTotalBalance(), Decimal(0));
    EXPECT_EQ(group->groupCurrency(), nullptr);

    QVTPrimaryAccount *a = account(QStringLiteral("A"), 0, m_eur);
    QVTPrimaryAccount *b = account(QStringLiteral("B"), 1, m_eur);
    // The balance is written straight into the attribute, so no line items or recalculation are
    // involved.
    a->setDecimalValue(QStringLiteral("totalBalance"), Decimal(100));
    b->setDecimalValue(QStringLiteral("totalBalance"), Decimal(50));
    a->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);
    b->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);
    // The zero read earlier was already asked for before the members came in, so moving an account
    // into the group must have renewed the total: 100 + 50.
    EXPECT_EQ(group->groupTotalBalance(), Decimal(150));
    EXPECT_EQ(group->groupCurrency(), m_eur);

    // Cached until told; a recalculated member tells it.
    a->setDecimalValue(QStringLiteral("totalBalance"), Decimal(10));
    EXPECT_EQ(group->groupTotalBalance(), Decimal(150));
    // Now the changed balance counts: 10 + 50 gives 60.
    group->refreshGroupTotalBalance();
    EXPECT_EQ(group->groupTotalBalance(), Decimal(60));

    // A hidden member is left out; a hidden nested group adds its own total.
    b->setHidden(true);
    group->refreshGroupTotalBalance();
    EXPECT_EQ(group->groupTotalBalance(), Decimal(10));
    QVTGroupAccount *nested = m_package->insertNewGroupAccount(QStringLiteral("Nested"), nullptr);
    QVTPrimaryAccount *c = account(QStringLiteral("C"), 0, m_eur);
    c->setDecimalValue(QStringLiteral("totalBalance"), Decimal(7));
    c->moveToGroupAccount(nested, 0);
    // C is worth 7 but is hidden together with its group on the next line, so "Nested" adds
    // nothing and the outer total stays at 10.
    nested->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);
    nested->setHidden(true);
    EXPECT_TRUE(c->isHidden());
    EXPECT_EQ(group->groupTotalBalance(), Decimal(10)); // a hidden group's members are hidden too
    c->setHidden(false);
    EXPECT_EQ(group->groupTotalBalance(), Decimal(10)); // flags alone do not drop the cache
    // C is visible again inside the hidden group, so the nested total is 7. Refreshing the inner
    // group also clears the outer one, which becomes 10 + 7.
    nested->refreshGroupTotalBalance(); // and the groups above it
    EXPECT_EQ(group->groupTotalBalance(), Decimal(17));

    // Mixed currencies give no total and no currency.
    QVTPrimaryAccount *d = account(QStringLiteral("D"), 0, m_usd);
    d->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);
    // Balances in euros and dollars cannot be added, so the answer is no value at all; zero would
    // look like a real total.
    EXPECT_EQ(group->groupTotalBalance(), std::nullopt);
    EXPECT_EQ(group->groupCurrency(), nullptr);

    // Hiding the group hides every member; showing shows them again.
    group->setHidden(true);
    for (QVTPrimaryAccount *member : group->orderedChildAccounts())
        EXPECT_TRUE(member->isHidden()) << member->name().toStdString();
    // Earlier flags are not remembered: B had been hidden by itself before, and showing the group
    // brings it back with the rest.
    group->setHidden(false);
    for (QVTPrimaryAccount *member : group->orderedChildAccounts())
        EXPECT_FALSE(member->isHidden()) << member->name().toStdString();
}

TEST_F(AccountTreeTest, SmartAccountGathersRecentLineItems)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *hidden = account(QStringLiteral("Old"));
    hidden->setHidden(true);
    QVTCategory *food = category(QStringLiteral("Food"));
    // The predicate's date variable counts back from the present, so the line items are dated
    // relative to the current time. Each lies a full day or more away from the seven-day limit.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ManagedObject *recent = lineItem(checking, now.addDays(-3), "-10");
    lineItem(checking, now.addDays(-9), "-20");
    ManagedObject *recentHidden = lineItem(hidden, now.addDays(-2), "-5");
    // Recent enough to match, but booked to a category. Smart accounts gather from source accounts
    // only, so it is missing from both lists below.
    ManagedObject *categoryLeg = lineItem(food, now.addDays(-3), "10");
    ManagedObject *sameDayLater = lineItem(checking, now.addDays(-1), "-1");

    QVTSmartAccount *smart = m_package->insertNewSmartAccount(
        QStringLiteral("Last week"), Predicate::parse(QStringLiteral("transaction.date >= $LAST_1_WEEK")), nullptr);
    ASSERT_NE(smart, nullptr);
    EXPECT_EQ(smart->accountType(), 5);
    EXPECT_EQ(smart->accountRole(), -1);
    EXPECT_FALSE(smart->dataValue(QStringLiteral("predicateData")).isEmpty());
    // The variable is kept by name and not replaced by a date, so the window moves on as the days
    // pass.
    EXPECT_EQ(smart->lineItemPredicate().predicateFormat(), QStringLiteral("transaction.date >= $LAST_1_WEEK"));

    QList<QVTLineItem *> items = smart->orderedLineItems();
    // Of the five items, the nine-day-old one fails the predicate, one belongs to a hidden account
    // and one to a category. The remaining two come in date order, three days back before one day
    // back.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(static_cast<ManagedObject *>(items[0]), recent);
    EXPECT_EQ(static_cast<ManagedObject *>(items[1]), sameDayLater);
    Q_UNUSED(categoryLeg);

    // The setting lets hidden accounts in, and drops the cache itself.
    m_package->setSmartAccountUseHiddenAccounts(true);
    EXPECT_FALSE(smart->hasCachedLineItems());
    items = smart->orderedLineItems();
    ASSERT_EQ(items.size(), 3);
    // The hidden account's item is two days old, so it sorts between the other two.
    EXPECT_EQ(static_cast<ManagedObject *>(items[1]), recentHidden);
}

TEST_F(AccountTreeTest, SmartAccountCacheFollowsOnlyLineItemsAndSourceAccounts)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    ManagedObject *item = lineItem(checking, QDateTime::currentDateTimeUtc(), "-4");
    QVTSmartAccount *smart = m_package->insertNewSmartAccount(QStringLiteral("All"), Predicate::truePredicate(), nullptr);
    // Settles the insertions before the list is read. Otherwise the new line item would be
    // reported by a later call and drop the cache for the wrong reason.
    context()->processPendingChanges();
    EXPECT_EQ(smart->orderedLineItems().size(), 1);
    EXPECT_TRUE(smart->hasCachedLineItems());

    // A payee change touches only the transaction: the list stays.
    item->toOne(QStringLiteral("transaction"))->setStringValue(QStringLiteral("title"), QStringLiteral("Grocer"));
    QVTCategory *food = category(QStringLiteral("Food"));
    context()->processPendingChanges();
    EXPECT_TRUE(smart->hasCachedLineItems());
    // So does a change of a group account.
    m_package->insertNewGroupAccount(QStringLiteral("Group"), nullptr)->setNote(QStringLiteral("x"));
    context()->processPendingChanges();
    EXPECT_TRUE(smart->hasCachedLineItems());
    // A line item's change drops it.
    item->setToOne(QStringLiteral("account"), food);
    context()->processPendingChanges();
    EXPECT_FALSE(smart->hasCachedLineItems());
    // The predicate accepts everything, but the item now belongs to a category and is no longer
    // gathered. Reading the list also fills the cache again, which the last check needs.
    EXPECT_EQ(smart->orderedLineItems().size(), 0);
    // So does a source account's.
    checking->setNote(QStringLiteral("note"));
    context()->processPendingChanges();
    EXPECT_FALSE(smart->hasCachedLineItems());
}

TEST_F(AccountTreeTest, SmartAccountSurvivesTheStore)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    // Forty days is longer than any month, so this item always falls outside the window, and two
    // days always falls inside. Both amounts are negative, so only the date separates them.
    lineItem(checking, QDateTime::currentDateTimeUtc().addDays(-40), "-4");
    lineItem(checking, QDateTime::currentDateTimeUtc().addDays(-2), "-6");
    ASSERT_NE(m_package->insertNewSmartAccount(QStringLiteral("Month"),
                                               Predicate::parse(QStringLiteral("transaction.date > $LAST_MONTH AND amount < 0")),
                                               nullptr),
              nullptr);
    ASSERT_TRUE(m_package->save(nullptr));
    // The path is read before the package is released, since it is needed to open the document
    // again.
    const QString path = m_package->packageURL();
    m_package.reset();

    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(path, std::nullopt, nullptr));
    QList<QVTSmartAccount *> smart = reopened->orderedActiveSmartAccounts();
    ASSERT_EQ(smart.size(), 1);
    // Reading the items also fills the cache, without which the check at the end would prove
    // nothing.
    const QList<QVTLineItem *> items = smart[0]->orderedLineItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->decimalValue(QStringLiteral("amount")), Decimal(-6));
    // A fetched smart account watches its context too.
    ManagedObject *item = reopened->managedObjectContext()->insertNewObject(QStringLiteral("LineItem"));
    reopened->managedObjectContext()->processPendingChanges();
    EXPECT_FALSE(smart[0]->hasCachedLineItems());
    Q_UNUSED(item);
}

TEST_F(AccountTreeTest, DateVariablesCountBackInTheUsersCalendar)
{
    const QDateTime now = QDateTime(QDate(2024, 3, 15), QTime(13, 30), Qt::UTC);
    const Calendar calendar = Calendar::current();
    // Steps back by calendar days, not by multiples of 24 hours, so the time of day holds across a
    // change of the clocks.
    auto days = [](qint64 n) {
        DateComponents c;
        c.day = n;
        return c;
    };
    DateComponents month;
    month.month = -1;
    // Taken from the user's calendar, as the local day can differ from the UTC one. For the 15th
    // the step back is 14 days, which lands on the 1st.
    const qint64 dayOfMonth = calendar.components(CalendarUnit::Day, now).day.value_or(1);
    const std::pair<const char *, DateComponents> cases[] = {{"LAST_1_WEEK", days(-7)},
                                                             {"LAST_2_WEEKS", days(-14)},
                                                             {"LAST_4_WEEKS", days(-28)},
                                                             {"LAST_MONTH", month},
                                                             {"MONTH_TO_DATE", days(-(dayOfMonth - 1))}};
    for (const auto &[name, back] : cases)
        EXPECT_EQ(QVTSmartAccount::dateForSmartAccountDateVariable(QString::fromLatin1(name), now),
                  calendar.dateByAddingComponents(back, now))
            << name;
    // Variable names are matched with their case, and an unknown name gives back the date it was
    // handed.
    EXPECT_EQ(QVTSmartAccount::dateForSmartAccountDateVariable(QStringLiteral("last_1_week"), now), now);
    // The first of the month keeps the time of day.
    const QDateTime first = QVTSmartAccount::dateForSmartAccountDateVariable(QStringLiteral("MONTH_TO_DATE"), now);
    EXPECT_EQ(calendar.components(CalendarUnit::Day, first).day, 1);
    // The same time of day means whole hours apart. Whole days would be too strict, because a
    // change of the clocks in between adds or takes an hour.
    EXPECT_EQ(first.msecsTo(now) % (3600 * 1000), 0);
}

TEST_F(AccountTreeTest, DisplayNamesAndTypedText)
{
    QVTPrimaryAccount *visa = account(QStringLiteral("Visa"), 2);
    QVTPrimaryAccount *old = account(QStringLiteral("Old Bank"));
    old->setHidden(true);
    QVTCategory *fuel = category(QStringLiteral("Auto:Fuel"));
    // The bullet marks a source account, while a category shows its full path.
    EXPECT_EQ(visa->fullyQualifiedDisplayName(), QString::fromUtf8("\u2022Visa"));
    EXPECT_EQ(fuel->fullyQualifiedDisplayName(), QStringLiteral("Auto:Fuel"));

    // Spaces around the text, case and accents do not matter, and the bullet may be left out. A
    // hidden account is not found, and a category needs its whole path, so "Fuel" alone finds
    // nothing.
    const struct
    {
        const char *typed;
        QVTAccount *found;
    } cases[] = {{"  visa  ", visa}, {"\u2022VISA", visa}, {"auto:fuel", fuel}, {"Auto:Fuél", fuel},
                 {"Old Bank", nullptr}, {"Fuel", nullptr}};
    for (const auto &c : cases)
        EXPECT_EQ(m_package->accountForFullyQualifiedDisplayName(QString::fromUtf8(c.typed)), c.found) << c.typed;

    EXPECT_TRUE(QVTPrimaryAccount::imageURLForAccountType(13).endsWith(QStringLiteral("/investments.png")));
    EXPECT_TRUE(QVTPrimaryAccount::imageURLForAccountType(99).endsWith(QStringLiteral("/checking.png")));
    EXPECT_TRUE(QVTPrimaryAccount::imageURLForAccountType(6).endsWith(QStringLiteral("/GenericFolderIcon.png")));
    EXPECT_EQ(QVTPrimaryAccount::imageNameForAccountType(6), QStringLiteral("categories"));
    EXPECT_EQ(QVTPrimaryAccount::imageNameForAccountType(10), QStringLiteral("account"));
}

TEST(ModelImagesTest, EveryAccountAndReportTypeAndTheBudgetHaveAPictureOfTheirOwn)
{
    // Types that share a picture name share the picture; every other pair
    // differs, so no type falls back to another's picture unnoticed.
    QHash<QString, QImage> byName;
    for (qint32 type = 0; type < 14; ++type) {
        const QImage image = QVTPrimaryAccount::imageForAccountType(type);
        const QString name = QVTPrimaryAccount::imageNameForAccountType(type);
        ASSERT_FALSE(image.isNull()) << type;
        EXPECT_EQ(image.size(), QSize(64, 64)) << type;
        EXPECT_TRUE(QFileInfo(QVTPrimaryAccount::imageURLForAccountType(type)).isFile()) << type;
        // Checks both directions at once: equal names must mean equal pictures, and different
        // names different ones. The current picture is added only afterwards, so it is not
        // compared with itself.
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            EXPECT_EQ(it.key() == name, it.value() == image) << type << " against " << it.key().toStdString();
        byName.insert(name, image);
    }
    // An unknown account type falls back to the picture of type 0.
    EXPECT_EQ(QVTPrimaryAccount::imageForAccountType(99), QVTPrimaryAccount::imageForAccountType(0));

    QList<QImage> reports, thumbnails;
    for (qint32 type = 0; type < 16; ++type) {
        const QImage image = QVTReport::imageForReportType(type);
        const QImage thumbnail = QVTReport::thumbnailForReportType(type);
        ASSERT_FALSE(image.isNull()) << type;
        ASSERT_FALSE(thumbnail.isNull()) << type;
        EXPECT_GT(thumbnail.width(), image.width()) << type;
        // Images compare by content, so a picture reused for a second report type is caught here.
        // The lists are extended only after the check.
        EXPECT_FALSE(reports.contains(image)) << type;
        EXPECT_FALSE(thumbnails.contains(thumbnail)) << type;
        reports.append(image);
        thumbnails.append(thumbnail);
    }
    // A type below the range gives the same picture as report type 0.
    EXPECT_EQ(QVTReport::imageForReportType(-1), reports.first());
    const QImage budget = QVTBudget::imageForBudget();
    ASSERT_FALSE(budget.isNull());
    EXPECT_FALSE(reports.contains(budget));
    EXPECT_FALSE(byName.values().contains(budget));
}

TEST_F(AccountTreeTest, CategoryImagesLiveInTheirGroup)
{
    QImage star(4, 4, QImage::Format_ARGB32);
    star.fill(Qt::yellow);
    QVTCategory *autoCategory = category(QStringLiteral("Auto"));
    QVTCategory *fuel = category(QStringLiteral("Auto:Fuel"));
    QVTCategory *home = category(QStringLiteral("Home"));
    // Neither the category nor its parent has an image yet, so there is nothing to inherit.
    EXPECT_TRUE(fuel->displayImageURL().isEmpty());
    EXPECT_TRUE(fuel->displayImage().isNull());

    ASSERT_TRUE(autoCategory->setImage(star, QStringLiteral("Star")));
    EXPECT_EQ(autoCategory->imageID(), QStringLiteral("Star.png"));
    const QString groupFolder = QDir(m_package->packageURL()).filePath(QStringLiteral("CategoryImages"));
    EXPECT_TRUE(QFileInfo(QDir(groupFolder).filePath(QStringLiteral("Star.png"))).isFile());
    // "Fuel" has no image of its own and shows its parent's.
    EXPECT_EQ(fuel->displayImageURL(), autoCategory->imageURL());
    EXPECT_EQ(fuel->displayImage().size(), QSize(4, 4));

    // Another category wanting the same name gets its own file.
    QImage moon(2, 2, QImage::Format_ARGB32);
    moon.fill(Qt::gray);
    ASSERT_TRUE(home->setImage(moon, QStringLiteral("Star.png")));
    // "Star.png" is taken, so a number goes before the extension. The extension already in the
    // requested name is not doubled.
    EXPECT_EQ(home->imageID(), QStringLiteral("Star 1.png"));
    EXPECT_EQ(autoCategory->image().size(), QSize(4, 4));

    // Replacing an image removes the old file unless another category shows it.
    fuel->setStringValue(QStringLiteral("imageID"), QStringLiteral("Star.png")); // as a copy might bring it
    // "Fuel" now names "Star.png" itself, so the old file must outlive its first owner's change.
    ASSERT_TRUE(autoCategory->setImage(moon, QStringLiteral("Moon")));
    EXPECT_EQ(autoCategory->imageID(), QStringLiteral("Moon.png"));
    EXPECT_TRUE(QFileInfo(QDir(groupFolder).filePath(QStringLiteral("Star.png"))).isFile());
    // A null image clears the category's image. No other category uses "Moon.png", so its file
    // goes too.
    ASSERT_TRUE(autoCategory->setImage(QImage(), QString()));
    EXPECT_TRUE(autoCategory->imageID().isEmpty());
    EXPECT_FALSE(QFileInfo(QDir(groupFolder).filePath(QStringLiteral("Moon.png"))).exists());

    // A nameless image gets a unique id; a hostile id reads as no image and
    // is never deleted outside the group.
    ASSERT_TRUE(autoCategory->setImage(star, QString()));
    // 36 characters for the id and four for ".png".
    EXPECT_EQ(autoCategory->imageID().size(), 36 + 4);
    const QString outside = m_dir.filePath(QStringLiteral("precious.png"));
    ASSERT_TRUE(star.save(outside));
    // Two levels up from the image folder is the temporary folder, so this id leads to the file
    // just saved. Its survival below therefore shows that clearing the image did not follow the
    // path.
    home->setStringValue(QStringLiteral("imageID"), QStringLiteral("../../precious.png"));
    EXPECT_TRUE(home->imageURL().isEmpty());
    ASSERT_TRUE(home->setImage(QImage(), QString()));
    EXPECT_TRUE(QFileInfo(outside).isFile());
    EXPECT_TRUE(QFileInfo(QDir(groupFolder).filePath(QStringLiteral("Star 1.png"))).isFile()); // not home's any more

    // A name that reaches out of the group is made a plain name inside it.
    ASSERT_TRUE(home->setImage(moon, QStringLiteral("../../evil.png")));
    EXPECT_FALSE(home->imageID().contains(QLatin1Char('/')));
    EXPECT_FALSE(home->imageID().startsWith(QLatin1Char('.')));
    // The file must lie directly in the image folder, not in some folder beneath it.
    EXPECT_TRUE(QFileInfo(home->imageURL()).absolutePath() == QFileInfo(groupFolder).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("evil.png"))));
}

TEST_F(AccountTreeTest, CategoryColoursAreKeyedArchives)
{
    QVTCategory *autoCategory = category(QStringLiteral("Auto"));
    QVTCategory *diesel = category(QStringLiteral("Auto:Fuel:Diesel"));
    EXPECT_FALSE(autoCategory->color().isValid());
    const QColor teal = QColor::fromRgbF(0.0f, 0.5f, 0.5f, 1.0f);
    // The colour is written into every category below, so "Diesel", two levels down, holds
    // archived data of its own.
    autoCategory->setColor(teal);
    EXPECT_EQ(diesel->color(), teal);
    // A keyed archive of class NSColor, readable by any keyed unarchiver.
    const QByteArray data = diesel->dataValue(QStringLiteral("colorData"));
    // The signature of a binary property list.
    EXPECT_TRUE(data.startsWith("bplist00"));
    EXPECT_TRUE(data.contains("NSColor"));
    Error error;
    // The list of allowed classes is empty, so decoding has to fail even though the data is sound.
    KeyedUnarchiver::unarchive(data, {}, &error);
    EXPECT_FALSE(error.isNull()); // the class must be allowed by name
    // An invalid colour clears the whole branch in the same way, leaving no data behind on
    // "Diesel".
    autoCategory->setColor(QColor());
    EXPECT_FALSE(diesel->color().isValid());
    EXPECT_TRUE(diesel->dataValue(QStringLiteral("colorData")).isEmpty());
    // Damaged colour data reads as no colour.
    diesel->setDataValue(QStringLiteral("colorData"), QByteArray("garbage"));
    EXPECT_FALSE(diesel->color().isValid());
}
