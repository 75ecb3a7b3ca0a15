// Transaction types: the rules of each identifier and the lookups.
#include "PackageTestSupport.h"

#include "primary/QVTTransactionType.h"

using namespace mirvo;

namespace {

// Gives a test a package of its own, written to a temporary directory and filled with the default
// transaction types. Lookups therefore go through a real managed object context, and objects that
// one test inserts cannot reach another.
class TransactionTypeTest : public ::testing::Test
{
protected:
    // The package is written first and the default types are added to it afterwards. A fatal
    // assertion here makes GoogleTest skip the test body, so the tests can rely on the types being
    // present.
    void SetUp() override
    {
        m_package = makeDocumentPackage();
        ASSERT_TRUE(m_package->writeToURL(m_dir.filePath(QStringLiteral("Doc")), nullptr));
        ASSERT_TRUE(m_package->setupDefaultTransactionTypes());
    }
    // The result may be null when nothing matches, which is why the table loop asserts on it
    // before calling its methods.
    QVTTransactionType *type(const char *identifier)
    {
        return QVTTransactionType::transactionTypeForIdentifier(QString::fromLatin1(identifier),
                                                                m_package->managedObjectContext());
    }

    // Declared before the package because members are destroyed in reverse order: the package goes
    // first, while its directory still exists.
    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> m_package;
};

} // namespace

// Compares the resource with knownIdentifiers(), so a type added to just one of the two fails
// here.
TEST_F(TransactionTypeTest, ResourceCarriesTheTwentyOneIdentifiers)
{
    const QVariantList list = qvtDefaultTransactionTypeDictionaries();
    QStringList names;
    for (const QVariant &entry : list) {
        const QVariantMap d = entry.toMap();
        names.append(d.value(QStringLiteral("name")).toString());
        // Checks presence alone; a key with a wrong value would pass.
        for (const char *key : {"debit", "usesChecks", "shortName", "description", "securityRelated"})
            EXPECT_TRUE(d.contains(QString::fromLatin1(key))) << key;
    }
    QStringList expected = QVTTransactionType::knownIdentifiers();
    // Sorting both lists makes the order irrelevant, while a missing, extra or duplicated name
    // still breaks the equality.
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
}

TEST_F(TransactionTypeTest, RulesByIdentifier)
{
    // Columns: shares required, account debit, account credit, shares debit,
    // shares credit, income type, security required.
    const struct
    {
        const char *name;
        bool sharesRequired, accountDebit, accountCredit, sharesDebit, sharesCredit;
        // Rows that pay no income expect 0; the five income rows expect 1 to 5, a different number
        // in each.
        int income;
        bool securityRequired;
    } cases[] = {
        {"Transfer", false, true, true, false, false, 0, false},
        {"ATM", false, true, true, false, false, 0, false},
        {"Online", false, true, false, false, false, 0, false},
        {"Deposit", false, false, true, false, false, 0, false},
        {"Check", false, true, false, false, false, 0, false},
        {"Split", true, false, false, true, true, 0, true},
        {"Move Shares", true, false, false, true, true, 0, true},
        {"Dividend", false, false, false, false, true, 1, true},
        {"Interest Income", false, false, false, false, true, 2, true},
        {"Cap. Distribution", false, false, false, false, true, 3, true},
        {"Cap. Gains Short", false, false, false, false, true, 4, true},
        {"Cap. Gains Long", false, false, false, false, true, 5, true},
        {"Sell to Close", true, false, false, true, false, 0, true},
        {"Buy to Open", true, false, false, false, true, 0, true},
    };
    for (const auto &c : cases) {
        QVTTransactionType *t = type(c.name);
        // Fatal, because the following checks dereference the pointer. Those are non-fatal, so one
        // run reports each wrong rule with its type name.
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->securitySharesRequired(), c.sharesRequired) << c.name;
        EXPECT_EQ(t->accountDebit(), c.accountDebit) << c.name;
        EXPECT_EQ(t->accountCredit(), c.accountCredit) << c.name;
        EXPECT_EQ(t->sharesDebit(), c.sharesDebit) << c.name;
        EXPECT_EQ(t->sharesCredit(), c.sharesCredit) << c.name;
        EXPECT_EQ(t->securityIncomeType(), c.income) << c.name;
        EXPECT_EQ(t->securityRequired(), c.securityRequired) << c.name;
    }
    // From here on come rules that have no column in the table.
    QVTTransactionType *dividend = type("Dividend");
    EXPECT_TRUE(dividend->canTransferSecurityValue());
    EXPECT_TRUE(dividend->canReinvestSecurityValue());
    EXPECT_TRUE(type("Check")->transactionNumberRequired());
    EXPECT_TRUE(type("Check")->usesChecks());
    EXPECT_TRUE(type("Move Shares")->noSecurityCashValue());
    // Opening and closing both hold for this type, in line with its table row, where shares are
    // debited and credited.
    EXPECT_TRUE(type("Move Shares")->opensSecurityPosition());
    EXPECT_TRUE(type("Move Shares")->closesSecurityPosition());
    EXPECT_EQ(type("Online")->localizedName(), QStringLiteral("Online"));
    EXPECT_EQ(type("Buy")->localizedName(), QStringLiteral("Buy"));
}

// Shows that rules match the name exactly while the lookups ignore case: "dividend" yields income
// type 0 and no share credit, where "Dividend" yields 1 and a credit.
TEST_F(TransactionTypeTest, CaseDifferentNameGetsNoRulesButIsFound)
{
    auto *odd = dynamic_cast<QVTTransactionType *>(
        m_package->managedObjectContext()->insertNewObject(QStringLiteral("TransactionType")));
    ASSERT_NE(odd, nullptr);
    odd->setStringValue(QStringLiteral("name"), QStringLiteral("dividend"));
    EXPECT_FALSE(odd->sharesCredit());
    EXPECT_EQ(odd->securityIncomeType(), 0);
    EXPECT_EQ(odd->localizedName(), QStringLiteral("dividend"));
    // The default type or the object just inserted may answer this lookup, so just a non-null
    // result is required.
    EXPECT_NE(type("DIVIDEND"), nullptr);
    EXPECT_EQ(QVTTransactionType::transactionTypeForIdentifier(QString(), m_package->managedObjectContext()), nullptr);
    // Pointers are compared, so both lookups must reach the same object, not merely two with equal
    // names.
    EXPECT_EQ(QVTTransactionType::transactionTypeForLocaizedName(QStringLiteral("cap. gains long"),
                                                                 m_package->managedObjectContext()),
              type("Cap. Gains Long"));
}
