#include "routing/QVTQIFRegisterRouting.h"

#include "LedgerTestSupport.h"

#include "QVTImportDictionaryKeys.h"

#include <gtest/gtest.h>

namespace {

QVariantMap qifRegister(const QString &name, int type, int transactionCount)
{
    QVariantList transactions;
    for (int i = 0; i < transactionCount; ++i)
        transactions.append(QVariantMap{{QVTImportKey::payee, QStringLiteral("Payee %1").arg(i)}});
    QVariantMap dictionary{{QVTImportKey::registerType, type}, {QVTImportKey::transactions, transactions}};
    if (!name.isNull())
        dictionary.insert(QVTImportKey::name, name);
    return dictionary;
}

class QIFRegisterRoutingTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        visa = account(QStringLiteral("Visa"), 2);
    }

    QList<QVTQIFRegisterReview> route(const QVariantList &registers, QVTPrimaryAccount *selected = nullptr)
    {
        return QVTQIFRegisterRouting::reviewsForRegisters(registers, selected, package.get());
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTPrimaryAccount *visa = nullptr;
};

// A file of one register, or of registers that name nothing, keeps the one
// review for the account the import was started for, with every register.
TEST_F(QIFRegisterRoutingTest, oneReviewForTheSelectedAccountUnlessRegistersNameAccounts)
{
    const struct {
        const char *what;
        QVariantList registers;
    } cases[] = {
        {"one named register", {qifRegister(QStringLiteral("Savings"), 0, 3)}},
        {"one unnamed register", {qifRegister(QString(), 0, 3)}},
        {"two unnamed registers", {qifRegister(QString(), 0, 2), qifRegister(QString(), 1, 2)}},
        {"a named register beside a security list",
         {qifRegister(QStringLiteral("Savings"), 0, 2), qifRegister(QStringLiteral("Stocks"), 9, 2)}},
        {"named registers, all empty", {qifRegister(QStringLiteral("Savings"), 0, 0), qifRegister(QStringLiteral("Visa"), 1, 0)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<QVTQIFRegisterReview> reviews = route(c.registers, checking);
        ASSERT_EQ(reviews.size(), 1);
        EXPECT_EQ(reviews.first().account, checking);
        EXPECT_EQ(reviews.first().registers, c.registers);
        // What the review proposes is its first register's account.
        EXPECT_EQ(reviews.first().fileAccountName,
                  QVTQIFRegisterRouting::registerAccountName(c.registers.first().toMap()));
    }
}

// Each named register goes to the account of its name (full name, any
// letter case, white space around it ignored), whatever is selected.
TEST_F(QIFRegisterRoutingTest, namedRegistersEachGetTheirAccount)
{
    const QVariantList registers{qifRegister(QStringLiteral("visa"), 1, 2), qifRegister(QStringLiteral(" SAVINGS "), 0, 1),
                                 qifRegister(QStringLiteral("Checking"), 0, 4)};
    const QList<QVTQIFRegisterReview> reviews = route(registers, savings);
    ASSERT_EQ(reviews.size(), 3);
    const QList<QVTPrimaryAccount *> expected{visa, savings, checking};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reviews.at(i).account, expected.at(i));
        ASSERT_EQ(reviews.at(i).registers.size(), 1);
        EXPECT_EQ(reviews.at(i).registers.first(), registers.at(i));
        EXPECT_EQ(reviews.at(i).fileAccountName.compare(expected.at(i)->name(), Qt::CaseInsensitive), 0);
    }
}

// A register whose name no source account has (or that has no name) waits
// for the person, proposing the file's account (its name and the type its
// section kind stands for); empty sections and lists that are not reviewed
// get no review at all.
TEST_F(QIFRegisterRoutingTest, unknownNamesWaitForAnAccountAndEmptySectionsAreLeftOut)
{
    auto *category = this->category(QStringLiteral("Brokerage"));
    ASSERT_TRUE(category);
    const QVariantList registers{qifRegister(QStringLiteral("Brokerage"), 4, 2), qifRegister(QStringLiteral("Checking"), 0, 1),
                                 qifRegister(QStringLiteral("Savings"), 0, 0), qifRegister(QStringLiteral("Stocks"), 9, 3),
                                 qifRegister(QString(), 8, 1)};
    const QList<QVTQIFRegisterReview> reviews = route(registers, checking);
    ASSERT_EQ(reviews.size(), 3);
    EXPECT_EQ(reviews.at(0).account, nullptr);
    EXPECT_EQ(reviews.at(0).fileAccountName, QStringLiteral("Brokerage"));
    EXPECT_EQ(reviews.at(0).fileAccountType, 4);
    EXPECT_EQ(reviews.at(0).registers.first(), registers.at(0));
    EXPECT_EQ(reviews.at(1).account, checking);
    EXPECT_EQ(reviews.at(2).account, nullptr);
    EXPECT_EQ(reviews.at(2).fileAccountName, QString());
    EXPECT_EQ(reviews.at(2).fileAccountType, 9);
    EXPECT_EQ(reviews.at(2).registers.first(), registers.at(4));
}

// Only source accounts take a register: a category of the same name does not.
TEST_F(QIFRegisterRoutingTest, sourceAccountNamedIgnoresCategoriesAndCase)
{
    category(QStringLiteral("Wallet"));
    EXPECT_EQ(QVTQIFRegisterRouting::sourceAccountNamed(package.get(), QStringLiteral("Wallet")), nullptr);
    EXPECT_EQ(QVTQIFRegisterRouting::sourceAccountNamed(package.get(), QStringLiteral("cHeCkInG")), checking);
    EXPECT_EQ(QVTQIFRegisterRouting::sourceAccountNamed(package.get(), QString()), nullptr);
}

// Each section kind proposes its account type.
TEST_F(QIFRegisterRoutingTest, sectionKindsProposeTheirAccountTypes)
{
    const struct {
        int registerType;
        qint32 accountType;
    } cases[] = {{0, 0}, {1, 2}, {4, 4}, {6, 8}, {7, 7}, {8, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.registerType);
        EXPECT_EQ(QVTQIFRegisterRouting::accountTypeForRegister(qifRegister(QStringLiteral("X"), c.registerType, 1)),
                  c.accountType);
    }
}

} // namespace
