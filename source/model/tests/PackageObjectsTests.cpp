// The package's lookups, cached lists, inserts and deletes, with the
// feature packages' delete hooks, against a real document.
#include "PackageTestSupport.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTUniqueBankID.h"
#include "primary/SyncedEntityTracker.h"

#include "locale/Locale.h"

using namespace mirvo;

namespace {

// Records the delete hooks it hears, in order.
class HookRecorder : public QVTFeaturePackageOf<HookRecorder>
{
public:
    // Registered as an ordinary feature package, so it hears exactly what the real features hear.
    // Hooks that are not overridden here leave no entry.
    HookRecorder() : QVTFeaturePackageOf(QStringLiteral("hook recorder")) { }
    // Reads the name inside the hook, so the hooks must run while the object still has its fields.
    // Each entry starts with the kind, which makes one list enough to check order across kinds.
    void willDeleteCategory(QVTCategory *c) override { heard.append(QStringLiteral("category ") + c->name()); }
    void willDeletePrimaryAccount(QVTPrimaryAccount *a) override { heard.append(QStringLiteral("account ") + a->name()); }
    void willDeleteGroupAccount(QVTGroupAccount *g) override { heard.append(QStringLiteral("group ") + g->name()); }
    void willDeleteSmartAccount(QVTSmartAccount *s) override { heard.append(QStringLiteral("smart ") + s->name()); }
    void willDeleteCurrency(QVTCurrency *c) override { heard.append(QStringLiteral("currency ") + c->code()); }
    void willDeleteSecurity(QVTSecurity *s) override { heard.append(QStringLiteral("security ") + s->symbol()); }
    QStringList heard;
};

// Builds on the package's own insert functions, unlike LedgerTest, so names and duplicates go
// through its checks. No default transaction types are loaded; tests that need them call the setup
// themselves.
class PackageObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_package = makeDocumentPackage();
        m_recorder = std::make_shared<HookRecorder>();
        // Added before anything is inserted or deleted. The fixture keeps its own shared pointer
        // so that tests can read what was heard.
        m_package->addFeaturePackage(m_recorder);
        ASSERT_TRUE(m_package->writeToURL(m_dir.filePath(QStringLiteral("Doc")), nullptr));
        m_usd = m_package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), nullptr);
        ASSERT_NE(m_usd, nullptr);
    }
    ManagedObjectContext *context() const { return m_package->managedObjectContext(); }
    QVTPrimaryAccount *account(const QString &name) { return m_package->insertNewPrimaryAccount(name, 0, m_usd, nullptr); }
    // Colons separate the levels. Missing parents are created on the way: \"Food:Dining\" also
    // makes \"Food\". The result is the innermost category.
    QVTCategory *category(const QString &fullName)
    {
        return m_package->insertNewCategoryWithFullName(fullName, true, true, nullptr);
    }
    // A transaction whose line items go to the accounts with the amounts.
    ManagedObject *transaction(const QList<std::pair<QVTAccount *, const char *>> &legs)
    {
        // Puts the objects together by hand, which needs no transaction types and lets a test
        // choose the legs freely. The caller must see to it that the amounts balance where that
        // matters.
        ManagedObject *t = context()->insertNewObject(QStringLiteral("Transaction"));
        t->setDateValue(QStringLiteral("date"), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
        static_cast<QVTModelObject *>(t)->markAsCreated();
        // A null account is allowed and leaves that leg uncategorised.
        for (const auto &[account, amount] : legs) {
            ManagedObject *item = context()->insertNewObject(QStringLiteral("LineItem"));
            item->setToOne(QStringLiteral("transaction"), t);
            item->setToOne(QStringLiteral("account"), account);
            item->setDecimalValue(QStringLiteral("amount"), Decimal::fromString(QString::fromLatin1(amount)));
            static_cast<QVTModelObject *>(item)->markAsCreated();
        }
        return t;
    }
    // These records point to the account by its id as text and not by a relation, so no relation
    // rule could remove them along with the account.
    ManagedObject *record(const char *entity, const QString &accountID)
    {
        ManagedObject *r = context()->insertNewObject(QString::fromLatin1(entity));
        r->setStringValue(QStringLiteral("accountID"), accountID);
        return r;
    }
    // An envelope on the account, in a budget of its own.
    void envelope(QVTAccount *account)
    {
        // Called once per account, and each call makes another budget of the same name; one
        // account's envelope is therefore independent of the next one's.
        QVTBudget *budget = QVTAccountsPackageBudget::budgetFeaturePackage(*m_package)->insertNewBudgetWithName(
            QStringLiteral("Household"), m_usd, QVTFCalendarIntervalMonth, QDateTime(), nullptr);
        // A fatal assertion in a helper leaves only the helper. The test that called it goes on,
        // with the failure recorded.
        ASSERT_NE(budget, nullptr);
        ASSERT_NE(budget->currentSnapShot()->budgetItemForAccount(account, true), nullptr);
    }
    qsizetype count(const char *entity, const QString &format = QString(), const QVariantList &args = {})
    {
        Error error;
        // An empty format gives a default predicate, which counts all objects of the entity;
        // otherwise the arguments fill in the parsed format.
        return context()->countForFetchRequest(
            FetchRequest(QString::fromLatin1(entity), format.isEmpty() ? Predicate() : Predicate::parse(format, args)), &error);
    }
    // Works for lists of any account class because it needs only fullName(). Comparing names makes
    // a wrong order readable in the failure output.
    static QStringList names(const auto &accounts)
    {
        QStringList out;
        for (const auto *a : accounts)
            out.append(a->fullName());
        return out;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> m_package;
    std::shared_ptr<HookRecorder> m_recorder;
    QVTCurrency *m_usd = nullptr;
};

} // namespace

TEST_F(PackageObjectsTest, LookupsByIdNameAndCode)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTCategory *dining = category(QStringLiteral("Food:Dining"));
    QVTSecurity *acme = m_package->insertNewSecurity(QStringLiteral("Acme Corp"), QStringLiteral("ACME"), m_usd, nullptr);
    ASSERT_NE(acme, nullptr);
    ManagedObject *t = transaction({{checking, "-5"}});
    // Saved first, so the lookups run against stored objects and not only fresh inserts.
    ASSERT_TRUE(m_package->save(nullptr));

    EXPECT_EQ(m_package->primaryAccountForId(checking->uniqueID()), checking);
    EXPECT_EQ(m_package->categoryForId(food->uniqueID()), food);
    EXPECT_EQ(m_package->currencyForId(m_usd->uniqueID()), m_usd);
    EXPECT_EQ(m_package->securityForId(acme->uniqueID()), acme);
    EXPECT_EQ(static_cast<ManagedObject *>(m_package->transactionForId(static_cast<QVTModelObject *>(t)->uniqueID())), t);
    // An id of another entity is not found; nor is no id at all.
    EXPECT_EQ(m_package->categoryForId(checking->uniqueID()), nullptr);
    // A null id has to give null and not the first object that happens to match.
    EXPECT_EQ(m_package->primaryAccountForId(QString()), nullptr);
    // A category is found under the entity \"Account\" as well, so the search covers the entities
    // derived from the one asked for.
    EXPECT_EQ(qvtManagedObjectWithID(context(), food->uniqueID(), QStringLiteral("Account")), food);

    // Matches the last part of the name within the given parent, ignoring case.
    EXPECT_EQ(m_package->categoryForName(QStringLiteral("DINING"), food), dining);
    // A null parent means the top level, not anywhere: Dining exists, but below Food.
    EXPECT_EQ(m_package->categoryForName(QStringLiteral("Dining"), nullptr), nullptr);
    EXPECT_EQ(m_package->categoryForFullName(QStringLiteral("food:dining")), dining);
    EXPECT_EQ(m_package->currencyForCurrencyCode(QStringLiteral("usd")), m_usd);
    // Spaces and line breaks around a symbol are dropped and case is ignored. What is blank after
    // trimming finds nothing.
    EXPECT_EQ(m_package->securityWithSymbol(QStringLiteral(" acme\n")), acme);
    EXPECT_EQ(m_package->securityWithSymbol(QStringLiteral("  ")), nullptr);
    EXPECT_EQ(m_package->securityWithName(QStringLiteral("ACME CORP")), acme);

    Error error;
    // Differs from the existing symbol only in case, so it counts as a duplicate and nothing is
    // inserted.
    EXPECT_EQ(m_package->insertNewSecurity(QStringLiteral("Other"), QStringLiteral("acme"), m_usd, &error), nullptr);
    EXPECT_EQ(error.code(), 1);
    // Defaults of a new security when the caller gives only name, symbol and currency.
    EXPECT_EQ(acme->securityType(), 1);
    EXPECT_EQ(acme->securityRiskType(), 2);
    EXPECT_EQ(acme->currency(), m_usd);
}

TEST_F(PackageObjectsTest, CachedListsAndTheirOrder)
{
    // Created in an order that is not alphabetical, so the lists sorted by name can be told from
    // the one in source-list order.
    QVTPrimaryAccount *zed = account(QStringLiteral("Zed"));
    QVTPrimaryAccount *alpha = account(QStringLiteral("Alpha"));
    QVTPrimaryAccount *hidden = account(QStringLiteral("Hidden"));
    hidden->setHidden(true);
    QVTGroupAccount *group = m_package->insertNewGroupAccount(QStringLiteral("Group"), nullptr);
    m_package->insertNewSmartAccount(QStringLiteral("Smart"), Predicate::truePredicate(), nullptr);
    category(QStringLiteral("Food:Dining"));
    category(QStringLiteral("Auto"));
    QVTCategory *secret = category(QStringLiteral("Secret"));
    secret->setHidden(true);
    // One leg has no account, which gives the uncategorised list exactly one entry to find.
    ManagedObject *loose = transaction({{alpha, "5"}, {nullptr, "-5"}});

    // Source-list order for the top level, by name for the source accounts.
    EXPECT_EQ(names(m_package->orderedActiveTopLevelPrimaryAccounts()),
              (QStringList{QStringLiteral("Zed"), QStringLiteral("Alpha"), QStringLiteral("Group"), QStringLiteral("Smart")}));
    // Groups and smart accounts are left out: they appear at the top level but are not source
    // accounts.
    EXPECT_EQ(names(m_package->orderedActiveSourceAccounts()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zed")}));
    EXPECT_EQ(names(m_package->orderedAllSourceAccounts()),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Hidden"), QStringLiteral("Zed")}));
    // Secret is still listed although it was hidden, so hiding does not filter categories the way
    // it filters accounts. The same holds for the destination lists below.
    EXPECT_EQ(names(m_package->orderedActiveTopLevelCategories()),
              (QStringList{QStringLiteral("Auto"), QStringLiteral("Food"), QStringLiteral("Secret")}));
    const QStringList categories{QStringLiteral("Auto"), QStringLiteral("Food"), QStringLiteral("Food:Dining"),
                                 QStringLiteral("Secret")};
    // Categories come first, sorted by full name so that children follow their parent, and then
    // the accounts by name.
    EXPECT_EQ(names(m_package->orderedActiveDestinationAccounts()),
              (categories + QStringList{QStringLiteral("Alpha"), QStringLiteral("Zed")}));
    EXPECT_EQ(names(m_package->orderedAllDestinationAccounts()),
              (categories + QStringList{QStringLiteral("Alpha"), QStringLiteral("Hidden"), QStringLiteral("Zed")}));
    EXPECT_EQ(names(m_package->orderedActiveGroupAccounts()), QStringList{QStringLiteral("Group")});
    // The list was read just above, so a stale cached copy would still contain the group.
    group->setHidden(true);
    EXPECT_TRUE(m_package->orderedActiveGroupAccounts().isEmpty());
    // The list of all groups keeps the hidden one.
    EXPECT_EQ(m_package->orderedAllGroupAccounts().size(), 1);
    EXPECT_EQ(m_package->orderedActiveSmartAccounts().size(), 1);
    const QList<QVTLineItem *> uncategorised = m_package->orderedUncategoirzedLineItems();
    ASSERT_EQ(uncategorised.size(), 1);
    EXPECT_EQ(uncategorised[0]->toOne(QStringLiteral("transaction")), loose);
    Q_UNUSED(zed);

    // Every change drops all nine lists, in order, then posts the change.
    context()->processPendingChanges();
    QStringList dropped;
    // The observer captures a local by reference, so it has to be removed before the test ends.
    const int observer = m_package->addListObserver([&dropped](const QString &name) { dropped.append(name); });
    NotificationRecorder recorder(m_package.get());
    category(QStringLiteral("Books"));
    context()->processPendingChanges();
    m_package->removeListObserver(observer);
    EXPECT_EQ(dropped.size(), 9);
    EXPECT_EQ(dropped.first(), QStringLiteral("orderedActiveTopLevelPrimaryAccounts"));
    EXPECT_EQ(dropped.last(), QStringLiteral("orderedActiveCurrencies"));
    // One notification for the whole batch, even though nine lists were dropped.
    EXPECT_EQ(recorder.names, QStringList{QStringLiteral("QVTAccountsPackageDidChange")});
    // Read again after the drop, the lists are rebuilt and contain the new category.
    EXPECT_TRUE(names(m_package->orderedActiveDestinationAccounts()).contains(QStringLiteral("Books")));
    EXPECT_TRUE(names(m_package->orderedAllDestinationAccounts()).contains(QStringLiteral("Books")));
}

TEST_F(PackageObjectsTest, ChangesNeverTouchTheTransactionTypeCache)
{
    ASSERT_TRUE(m_package->setupDefaultTransactionTypes());
    // Fills the cache before the counter is read, so a later fetch can only come from a cache that
    // was dropped.
    m_package->transactionTypeForIdentifier(QStringLiteral("Deposit"));
    const int fetches = m_package->transactionTypeFetchCount();
    account(QStringLiteral("Checking"));
    context()->processPendingChanges();
    EXPECT_NE(m_package->transactionTypeForIdentifier(QStringLiteral("Deposit")), nullptr);
    // An equal count proves that the lookup above was answered from the cache after a change that
    // drops the object lists.
    EXPECT_EQ(m_package->transactionTypeFetchCount(), fetches);
}

TEST_F(PackageObjectsTest, DefaultCurrencyOfTheLocale)
{
    // The current locale is shared by the whole process, so it is put back at the end for the
    // tests that follow.
    const Locale saved = Locale::current();
    Locale::setCurrent(Locale(QStringLiteral("de_CH")));
    // False only looks: with no CHF in the document the answer is null, and the size below shows
    // that nothing was added to the dollars.
    EXPECT_EQ(m_package->defaultCurrencyCreate(false), nullptr);
    EXPECT_EQ(m_package->orderedActiveCurrencies().size(), 1);

    // A currency already bears the locale's name for CHF: the new one is numbered.
    QVTCurrency *chf = m_package->defaultCurrencyCreate(true);
    ASSERT_NE(chf, nullptr);
    const QString name = chf->name();
    EXPECT_EQ(chf->code(), QStringLiteral("CHF"));
    EXPECT_FALSE(chf->symbol().isEmpty());
    // A second call finds the currency by its code and returns the same object instead of making
    // another.
    EXPECT_EQ(m_package->defaultCurrencyCreate(true), chf);
    // Frees the code CHF but leaves the name in use. The next call therefore finds no CHF, makes a
    // new one and has to avoid the taken name, which gives the suffix \" 1\".
    chf->setCode(QStringLiteral("XCH"));
    QVTCurrency *second = m_package->defaultCurrencyCreate(true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), name + QStringLiteral(" 1"));

    // A locale without a currency makes none.
    Locale::setCurrent(Locale(QStringLiteral("en")));
    // \"en\" names a language without a region, so there is nothing to derive a currency from,
    // even with creation allowed.
    EXPECT_EQ(m_package->defaultCurrencyCreate(true), nullptr);
    Locale::setCurrent(saved);
}

TEST_F(PackageObjectsTest, DeletingAnAccountLeavesItsLineItemsUncategorised)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    QVTCategory *food = category(QStringLiteral("Food"));
    // Checking has the negative leg in both transactions. The sign then identifies the leg later,
    // when its account is gone.
    ManagedObject *purchase = transaction({{checking, "-12.34"}, {food, "12.34"}});
    ManagedObject *transfer = transaction({{checking, "-100"}, {savings, "100"}});
    // One record for each feature that keeps data per account; each has to be removed by that
    // feature's own delete hook.
    for (const char *entity : {"AccountImportAttributes", "OFXSettings", "PrintCheck", "LoanDetails", "ScheduleMatchTemplate"})
        record(entity, checking->uniqueID());
    envelope(checking);
    // The second envelope is the control: it must survive the deletion of the other account.
    envelope(savings);
    ASSERT_TRUE(m_package->save(nullptr));

    EXPECT_TRUE(m_package->deletePrimaryAccount(checking, nullptr));
    // A single hook call. The transactions and their other accounts are not deleted, so nothing
    // else is heard.
    EXPECT_EQ(m_recorder->heard, QStringList{QStringLiteral("account Checking")});
    ASSERT_TRUE(m_package->save(nullptr));

    // Both transactions stay; the account's legs lose the account, keep their amounts.
    for (ManagedObject *t : {purchase, transfer}) {
        ASSERT_FALSE(t->isDeleted());
        qsizetype loose = 0;
        for (ManagedObject *item : t->toMany(QStringLiteral("lineItems")))
            if (!item->toOne(QStringLiteral("account"))) {
                ++loose;
                // Makes sure that the leg which lost its account is the one from checking, since
                // the legs of food and savings are positive.
                EXPECT_TRUE(item->decimalValue(QStringLiteral("amount"))->isNegative());
            }
        // Exactly one leg per transaction; a deletion that also detached the other side would give
        // 2.
        EXPECT_EQ(loose, 1);
    }
    // One leg from each of the two transactions.
    EXPECT_EQ(m_package->orderedUncategoirzedLineItems().size(), 2);
    EXPECT_EQ(food->toMany(QStringLiteral("lineItems")).size(), 1u);
    EXPECT_EQ(savings->toMany(QStringLiteral("lineItems")).size(), 1u);

    // The features cleaned up after it, and sync knows.
    for (const char *entity : {"AccountImportAttributes", "OFXSettings", "PrintCheck", "LoanDetails", "ScheduleMatchTemplate"})
        EXPECT_EQ(count(entity), 0) << entity;
    // Two envelopes existed and one is left, that of savings.
    EXPECT_EQ(count("BudgetItem"), 1);
    // The deletion leaves one tracker record of this type and action, which tells sync what
    // disappeared.
    EXPECT_EQ(count("SyncedEntityTracker", QStringLiteral("type == 2 AND action == 0")), 1);
    auto *sync = dynamic_cast<QVTMobileSyncPackage *>(m_package->mobileSyncFeaturePackage());
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->entityWasDeleted());
}

TEST_F(PackageObjectsTest, DeletingACategoryWithOrWithoutItsChildren)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = category(QStringLiteral("Food"));
    // Makes Dining on the way to Lunch, so Food ends up with two children, one of which has a
    // child of its own.
    category(QStringLiteral("Food:Dining:Lunch"));
    category(QStringLiteral("Food:Groceries"));
    // Occupies the name at the top level, so that Food's own Groceries collides when it moves up.
    category(QStringLiteral("Groceries"));
    ManagedObject *t = transaction({{checking, "-20"}, {food, "20"}});
    envelope(food);

    // False keeps the children. They are not deleted, so the recorder hears Food alone.
    EXPECT_TRUE(m_package->deleteCategory(food, false, nullptr));
    EXPECT_EQ(m_recorder->heard, QStringList{QStringLiteral("category Food")});
    EXPECT_EQ(count("BudgetItem"), 0);
    EXPECT_EQ(count("SyncedEntityTracker", QStringLiteral("type == 3")), 1);
    // The children move to the top level; a taken name is numbered.
    QVTCategory *dining = m_package->categoryForFullName(QStringLiteral("Dining"));
    ASSERT_NE(dining, nullptr);
    EXPECT_EQ(dining->parentCategory(), nullptr);
    // Only direct children change parent. Lunch stays below Dining and its full name gets shorter
    // with it.
    EXPECT_NE(m_package->categoryForFullName(QStringLiteral("Dining:Lunch")), nullptr);
    // The child that moved up gets the number; the category that was there first keeps its name.
    EXPECT_NE(m_package->categoryForFullName(QStringLiteral("Groceries 1")), nullptr);
    EXPECT_NE(m_package->categoryForFullName(QStringLiteral("Groceries")), nullptr);
    qsizetype loose = 0;
    for (ManagedObject *item : t->toMany(QStringLiteral("lineItems")))
        loose += item->toOne(QStringLiteral("account")) ? 0 : 1;
    // The leg that was in food is loose now, while the one in checking keeps its account.
    EXPECT_EQ(loose, 1);
    ASSERT_TRUE(m_package->save(nullptr));

    // Emptied so that the next comparison sees the second deletion alone.
    m_recorder->heard.clear();
    EXPECT_TRUE(m_package->deleteCategory(dining, true, nullptr));
    // The parent is announced before its child, and each by its own name, not the full one.
    EXPECT_EQ(m_recorder->heard, (QStringList{QStringLiteral("category Dining"), QStringLiteral("category Lunch")}));
    EXPECT_EQ(m_package->categoryForFullName(QStringLiteral("Dining:Lunch")), nullptr);
    ASSERT_TRUE(m_package->save(nullptr));
    EXPECT_EQ(names(m_package->orderedActiveTopLevelCategories()),
              (QStringList{QStringLiteral("Groceries"), QStringLiteral("Groceries 1")}));

    // A child named like the deleted parent keeps its name.
    QVTCategory *books = category(QStringLiteral("Books:Books"))->parentCategory();
    EXPECT_TRUE(m_package->deleteCategory(books, false, nullptr));
    // The name of the parent being deleted does not count as taken, so the child becomes \"Books\"
    // and not \"Books 1\".
    QVTCategory *moved = m_package->categoryForFullName(QStringLiteral("Books"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->parentCategory(), nullptr);
    ASSERT_TRUE(m_package->save(nullptr));
}

TEST_F(PackageObjectsTest, DeletingAGroupKeepsOrDeletesItsMembers)
{
    // The group is created between First and Last, so its place in the list is known when its
    // members have to take it over.
    QVTPrimaryAccount *first = account(QStringLiteral("First"));
    QVTGroupAccount *group = m_package->insertNewGroupAccount(QStringLiteral("Banks"), nullptr);
    QVTPrimaryAccount *last = account(QStringLiteral("Last"));
    QVTPrimaryAccount *a = account(QStringLiteral("A"));
    QVTPrimaryAccount *b = account(QStringLiteral("B"));
    a->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);
    b->moveToGroupAccount(group, QVTPrimaryAccount::kAppendIndex);

    EXPECT_TRUE(m_package->deleteGroupAccount(group, false, nullptr));
    // A and B were created after Last but now stand before it: they take the group's place, in
    // their order within the group.
    EXPECT_EQ(names(QVTPrimaryAccount::orderedPrimaryAccountsWithParent(nullptr, false, context())),
              (QStringList{QStringLiteral("First"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Last")}));
    EXPECT_EQ(m_recorder->heard, QStringList{QStringLiteral("group Banks")});
    Q_UNUSED(first);
    Q_UNUSED(last);

    // Builds Outer with A, Inner and Smart in that order, and B inside Inner, so the deletion
    // meets all three kinds and one nested level.
    QVTGroupAccount *outer = m_package->insertNewGroupAccount(QStringLiteral("Outer"), nullptr);
    QVTGroupAccount *inner = m_package->insertNewGroupAccount(QStringLiteral("Inner"), nullptr);
    QVTSmartAccount *smart = m_package->insertNewSmartAccount(QStringLiteral("Smart"), Predicate::truePredicate(), nullptr);
    a->moveToGroupAccount(outer, QVTPrimaryAccount::kAppendIndex);
    inner->moveToGroupAccount(outer, QVTPrimaryAccount::kAppendIndex);
    smart->moveToGroupAccount(outer, QVTPrimaryAccount::kAppendIndex);
    b->moveToGroupAccount(inner, QVTPrimaryAccount::kAppendIndex);
    // Drops the entry of the first deletion before the next one is recorded.
    m_recorder->heard.clear();
    // True deletes the members too. The group is announced first; then Smart, Inner and A go from
    // last to first, and B follows directly after Inner because a nested group is finished before
    // the next member.
    EXPECT_TRUE(m_package->deleteGroupAccount(outer, true, nullptr));
    // Members in reverse order, each by its kind.
    EXPECT_EQ(m_recorder->heard, (QStringList{QStringLiteral("group Outer"), QStringLiteral("smart Smart"),
                                              QStringLiteral("group Inner"), QStringLiteral("account B"),
                                              QStringLiteral("account A")}));
    ASSERT_TRUE(m_package->save(nullptr));
    EXPECT_EQ(names(QVTPrimaryAccount::orderedPrimaryAccountsWithParent(nullptr, false, context())),
              (QStringList{QStringLiteral("First"), QStringLiteral("Last")}));
}

TEST_F(PackageObjectsTest, DeletingSmartAccountsSecuritiesAndCurrencies)
{
    QVTSecurity *acme = m_package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACME"), m_usd, nullptr);
    // Linked to the security by its id as text, so clearing the link is work for a delete hook.
    ManagedObject *price = context()->insertNewObject(QStringLiteral("Price"));
    price->setStringValue(QStringLiteral("securityID"), acme->uniqueID());
    QVTSmartAccount *smart = m_package->insertNewSmartAccount(QStringLiteral("Smart"), Predicate::truePredicate(), nullptr);
    QVTCurrency *eur = m_package->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), nullptr);
    ASSERT_TRUE(m_package->save(nullptr));

    EXPECT_TRUE(m_package->deleteSmartAccount(smart, nullptr));
    EXPECT_TRUE(m_package->deleteSecurity(acme, nullptr));
    Error error;
    // Possible here because nothing uses the euro: the accounts and the security of this test are
    // in dollars or already gone.
    EXPECT_TRUE(m_package->deleteCurrency(eur, &error));
    EXPECT_EQ(m_recorder->heard, (QStringList{QStringLiteral("smart Smart"), QStringLiteral("security ACME"),
                                              QStringLiteral("currency EUR")}));
    ASSERT_TRUE(m_package->save(nullptr));
    // The price object stays and only loses its link, unlike the records that are removed with an
    // account.
    EXPECT_TRUE(price->stringValue(QStringLiteral("securityID")).isEmpty());
    // One tracker record of each of the two types, so neither deletion is missed or recorded
    // twice.
    EXPECT_EQ(count("SyncedEntityTracker", QStringLiteral("type == 5")), 1);
    EXPECT_EQ(count("SyncedEntityTracker", QStringLiteral("type == 4")), 1);
    EXPECT_EQ(count("Security"), 0);
    EXPECT_EQ(count("SmartAccount"), 0);
    EXPECT_EQ(m_package->currencyForCurrencyCode(QStringLiteral("EUR")), nullptr);
    // The dollar is left; the cached list has followed the deletion.
    EXPECT_EQ(m_package->orderedActiveCurrencies().size(), 1);
}

TEST_F(PackageObjectsTest, NamesAreCheckedAgainWhenSaved)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    account(QStringLiteral("Savings"));
    // A successful save first shows that the names were acceptable before the rename.
    ASSERT_TRUE(m_package->save(nullptr));
    // A rename that skipped validation is refused by the save, which keeps the change.
    checking->setName(QStringLiteral("savings"));
    Error error;
    EXPECT_FALSE(m_package->save(&error));
    EXPECT_EQ(error.domain(), QLatin1String(kQVTAccountModelErrorsDomain));
    // The same code as the error for names that are not unique, so \"savings\" and \"Savings\"
    // count as equal.
    EXPECT_EQ(error.code(), 2);
    // Repairs the refused change in place, without a rollback. The spaces are there to show that
    // saving also trims the name.
    checking->setName(QStringLiteral(" Current "));
    ASSERT_TRUE(m_package->save(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(checking->name(), QStringLiteral("Current"));
}

TEST_F(PackageObjectsTest, DeletedAccountsLegsKeepTheirAmountsAndTheOtherBalances)
{
    // Needed here because insertNewTransaction is used instead of the fixture's hand-built
    // transactions.
    ASSERT_TRUE(m_package->setupDefaultTransactionTypes());
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    QVTCategory *food = category(QStringLiteral("Food"));
    const QDateTime day(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    // Goes through the editing calls of the model so that balances are maintained. The other
    // account is set before the amount, and the counter line receives the opposite amount: -12.34
    // in checking gives 12.34 in food.
    auto book = [](QVTPrimaryAccount *a, const QDateTime &date, const char *amount, QVTAccount *other) {
        QVTLineItem *line = a->insertNewTransaction(date);
        QVTTransaction *t = line->transaction();
        t->beginEditing();
        t->orderedLineItems().at(1)->setAccount(other);
        line->setTransactionAmount(Decimal::fromString(QString::fromLatin1(amount)));
        t->endEditing();
        return t;
    };
    QVTTransaction *purchase = book(checking, day, "-12.34", food);
    // A day later than the purchase, so the order of the two is fixed.
    QVTTransaction *transfer = book(checking, day.addDays(1), "-100", savings);
    ASSERT_TRUE(m_package->save(nullptr));
    // A fatal check, because the comparison after the deletion means nothing unless the balance
    // was right before.
    ASSERT_EQ(savings->totalBalance(), Decimal(100));
    // Kept by value; the line is asked again after the deletion and must give the same answer.
    const std::optional<Decimal> savingsRunning = savings->orderedLineItems().at(0)->runningBalance();

    ASSERT_TRUE(m_package->deletePrimaryAccount(checking, nullptr));
    ASSERT_TRUE(m_package->save(nullptr));
    for (QVTTransaction *t : {purchase, transfer}) {
        ASSERT_FALSE(t->isDeleted());
        const QList<QVTLineItem *> legs = t->orderedLineItems();
        // Both legs must still exist before they are addressed by index.
        ASSERT_EQ(legs.size(), 2);
        // The order of the legs survives as well: the line that belonged to the deleted account is
        // still first.
        EXPECT_EQ(legs[0]->account(), nullptr);
        EXPECT_TRUE(legs[0]->transactionAmount().isNegative());
    }
    // The food leg is untouched, so the purchase still sums to zero: -12.34 + 12.34.
    EXPECT_EQ(purchase->orderedLineItems().at(1)->transactionAmount(), Decimal::fromString(u"12.34"));
    // Savings received its 100 from the deleted account and must not lose it.
    EXPECT_EQ(savings->totalBalance(), Decimal(100));
    EXPECT_EQ(savings->orderedLineItems().at(0)->runningBalance(), savingsRunning);
    EXPECT_EQ(m_package->orderedUncategoirzedLineItems().size(), 2);
}
