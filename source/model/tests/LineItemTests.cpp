// The amount triple, its validation and the security rules of line items.
#include "LedgerTestSupport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"

using namespace mirvo;

namespace {

using OptionalDecimal = QVTLineItem::OptionalDecimal;

class LineItemTest : public LedgerTest
{
protected:
    // A EUR transaction from a EUR account with a second line in `other`.
    QVTLineItem *euroLineIn(QVTAccount *other)
    {
        // The counter gives each call its own account name, \"Euros 1\", \"Euros 2\" and so on, so
        // one test can ask for several legs.
        QVTPrimaryAccount *euros = account(QStringLiteral("Euros %1").arg(++m_accounts), 0, eur);
        QVTLineItem *main = euros->insertNewTransaction(dayAt(2024, 3, 1));
        // Index 0 is the euro account's own line; index 1 is the counter line that moves to the
        // given account.
        QVTLineItem *leg = main->transaction()->orderedLineItems().at(1);
        leg->setAccount(other);
        return leg;
    }

    int m_accounts = 0;
};

TEST_F(LineItemTest, TriplesCompleteAndRefuseAsTheRulesSay)
{
    // The two legs cover both sides of the rate rule. The dollar account differs from the euro
    // transaction, so its rate is free; a category has no differing currency, so its rate must be
    // 1.
    QVTPrimaryAccount *dollars = account(QStringLiteral("Dollars"), 0, usd);
    QVTLineItem *foreign = euroLineIn(dollars);
    QVTLineItem *inCategory = euroLineIn(category(QStringLiteral("Food")));

    struct Case {
        const char *name;
        QVTLineItem *lineItem;
        // Transaction amount, exchange rate and account amount as entered. An empty one is left
        // for the validation to fill in.
        OptionalDecimal t, r, a;
        int code; // 0: accepted
        OptionalDecimal expectT, expectR, expectA;
    };
    // In the first row 120 / 100 gives the rate 1.2. In the inconsistent row 100 at 1.2 would have
    // to be 120, so an account amount of 100 is refused. The 10.005 rows show rounding to the
    // currency's two places, with the rounded amount used on both sides.
    const std::vector<Case> cases = {
        {"rate from the amounts", foreign, D("100"), std::nullopt, D("120"), 0, D("100"), D("1.2"), D("120")},
        {"zero rate", foreign, D("100"), D("0"), std::nullopt, QVTInternalErrorExchangeRateNotPositive, {}, {}, {}},
        {"negative rate", foreign, D("100"), D("-1.5"), std::nullopt, QVTInternalErrorExchangeRateNotPositive, {}, {}, {}},
        {"rate in the transaction currency", inCategory, D("100"), D("1.2"), std::nullopt, QVTInternalErrorExchangeRateNotOne, {}, {}, {}},
        {"signs differ", inCategory, D("10"), std::nullopt, D("-10"), QVTInternalErrorAmountSigns, {}, {}, {}},
        {"inconsistent account amount", foreign, D("100"), D("1.2"), D("100"), QVTInternalErrorAccountAmountInconsistent, {}, {}, {}},
        {"rounds half away from zero", inCategory, D("10.005"), std::nullopt, std::nullopt, 0, D("10.01"), D("1"), D("10.01")},
        {"rounds negative too", inCategory, D("-10.005"), std::nullopt, std::nullopt, 0, D("-10.01"), D("1"), D("-10.01")},
        {"account amount alone, same currency", inCategory, std::nullopt, std::nullopt, D("25"), 0, D("25"), D("1"), D("25")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, because the validation writes the completed values back through the pointers and
        // the table is const.
        OptionalDecimal t = c.t, r = c.r, a = c.a;
        Error error;
        const bool accepted = c.lineItem->validateTransactionAmount(&t, &r, &a, &error);
        EXPECT_EQ(accepted, c.code == 0);
        if (c.code) {
            EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTInternalErrorDomain));
            EXPECT_EQ(error.code(), c.code);
            // These refusals carry a domain and a code but no texts, unlike the account model
            // errors.
            EXPECT_TRUE(error.userInfo().isEmpty());
        } else {
            EXPECT_EQ(t, c.expectT);
            EXPECT_EQ(r, c.expectR);
            EXPECT_EQ(a, c.expectA);
        }
    }

    // Stored: 100 EUR as 120 USD gives rate 1.2; entering -120 then keeps the rate.
    ASSERT_TRUE(foreign->setTransactionAmount(D("100"), std::nullopt, D("120")));
    EXPECT_EQ(foreign->exchangeRate(), D("1.2"));
    EXPECT_EQ(foreign->accountAmount(), D("120"));
    // The sign flips while the size stays 120, so the transaction amount follows at the stored
    // rate: -120 / 1.2 = -100.
    foreign->setAccountAmount(D("-120"));
    EXPECT_EQ(foreign->transactionAmount(), D("-100"));
    EXPECT_EQ(foreign->exchangeRate(), D("1.2"));
    // A same-sign account amount moves the rate and keeps the transaction amount.
    foreign->setAccountAmount(D("-130"));
    // Both amounts are negative already, so -130 is taken as a new rate: -130 / -100 = 1.3.
    EXPECT_EQ(foreign->transactionAmount(), D("-100"));
    EXPECT_EQ(foreign->exchangeRate(), D("1.3"));
    // The other line has to follow each of these changes for the sum to stay zero.
    EXPECT_TRUE(foreign->transaction()->isTransactionBalanced());
}

TEST_F(LineItemTest, ARefusedTripleIsReportedAndChangesNothing)
{
    QVTLineItem *line = euroLineIn(category(QStringLiteral("Food")));
    // Gives the transaction non-zero amounts first; with zeros everywhere a wrongly changed line
    // would be harder to tell from an untouched one.
    line->setTransactionAmount(D("7"));
    QVTTransaction *t = line->transaction();
    const QList<QVTLineItem *> before = t->orderedLineItems();
    QList<Decimal> amounts;
    for (QVTLineItem *l : before)
        amounts.append(l->transactionAmount());

    // Has to be in place before the refused call, which reports through the assertion handler as
    // well as returning false.
    AssertionRecorder recorder;
    // In a category both amounts share a currency, so 10 against -10 breaks the sign rule.
    EXPECT_FALSE(line->setTransactionAmount(D("10"), std::nullopt, D("-10")));
    ASSERT_EQ(recorder.failures.size(), 1);
    // Matches the message letter for letter, including its spelling, so a correction there has to
    // be made here too.
    EXPECT_TRUE(recorder.failures.first().startsWith(QStringLiteral("Inviald parameters to setTransactionAmount:10")));
    // Compares pointers: the refusal must neither replace nor reorder the line items.
    EXPECT_EQ(t->orderedLineItems(), before);
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i]->transactionAmount(), amounts[i]);
    EXPECT_EQ(line->exchangeRate(), D("1"));
}

TEST_F(LineItemTest, SecurityTradesLockTheAccountAmount)
{
    // The account type decides the transaction type a new transaction starts with; type 4 gives
    // \"Buy\", which the assertion below checks because the security fields depend on it.
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4, usd);
    auto *security = context->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
    security->setStringValue(QStringLiteral("name"), QStringLiteral("Index Fund"));
    security->setToOne(QStringLiteral("currency"), usd);
    QVTLineItem *trade = brokerage->insertNewTransaction(dayAt(2024, 2, 1));
    QVTTransaction *t = trade->transaction();
    ASSERT_EQ(t->transactionType()->name(), QStringLiteral("Buy"));
    EXPECT_TRUE(trade->canVarySecurityAmount());

    // The five security fields are set as one edit, so the amounts are checked only after
    // endEditing, when all of them are present.
    t->beginEditing();
    trade->setSecurity(security);
    trade->setSecurityShares(D("10"));
    trade->setSecurityPricePerShare(D("5.00"));
    trade->setSecurityCommission(D("-1.00"));
    trade->setSecurityDistribution(1);
    t->endEditing();
    // Ten shares at 5.00 cost 50.00 and the commission takes another 1.00, so the cash effect is
    // -(10 * 5.00) - 1.00 = -51.00.
    EXPECT_EQ(trade->securityAmount(), D("-51.00"));
    EXPECT_EQ(trade->accountAmount(), D("-51.00"));
    // With distribution 1 the cash stays in the brokerage account: the account amount carries all
    // of it and nothing is left for the other line.
    EXPECT_EQ(trade->transactionAmount(), D("0"));
    EXPECT_TRUE(trade->accountAmountLockedToSecuriyAmount());
    EXPECT_EQ(brokerage->totalBalance(), D("-51.00"));

    // A zero transaction amount against the locked -51.00 has no rate: 1009.
    OptionalDecimal zero = D("0"), noRate, noAmount;
    Error error;
    // Rate and account amount are left empty, so the refusal comes from the locked amount and not
    // from a conflicting entry.
    EXPECT_FALSE(trade->validateTransactionAmount(&zero, &noRate, &noAmount, &error));
    EXPECT_EQ(error.code(), QVTInternalErrorAccountAmountInconsistent);

    // Paid from another account: the cash moves into the transaction amount.
    trade->setSecurityDistribution(2);
    // The same -51.00 trade now leaves the account at 0, and 51.00 appears as the transaction
    // amount with the opposite sign, for the other line to balance.
    EXPECT_EQ(trade->accountAmount(), D("0"));
    EXPECT_EQ(trade->transactionAmount(), D("51.00"));
    EXPECT_TRUE(t->isTransactionBalanced());
    EXPECT_EQ(brokerage->totalBalance(), D("0"));

    // Field rules for a type without securities.
    QVTLineItem *plain = account(QStringLiteral("Checking"))->insertNewTransaction(dayAt(2024, 2, 2));
    OptionalDecimal price = D("3"), none, zeroShares = D("0");
    // The same value 3 is refused by three fields in turn, each with its own code, so the caller
    // can tell which field was wrong.
    EXPECT_FALSE(plain->validateSecurityPricePerShare(&price, &error));
    EXPECT_EQ(error.code(), QVTInternalErrorPricePerShare);
    EXPECT_FALSE(plain->validateSecurityShares(&price, &error));
    EXPECT_EQ(error.code(), QVTInternalErrorShares);
    EXPECT_FALSE(plain->validateSecurityCommission(&price, &error));
    EXPECT_EQ(error.code(), QVTInternalErrorCommission);
    // Empty and zero both count as having no shares, so they pass even where shares are not
    // allowed.
    EXPECT_TRUE(plain->validateSecurityShares(&none, &error));
    EXPECT_TRUE(plain->validateSecurityShares(&zeroShares, &error));
    // Refusing the security itself uses the account model domain, not the internal one of the
    // numeric fields.
    EXPECT_FALSE(plain->validateSecurity(security, &error));
    EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTAccountModelErrorsDomain));

    // Moving the trade to a checking account clears what that account cannot hold.
    trade->setAccount(account(QStringLiteral("Cash"), 9));
    EXPECT_FALSE(trade->security());
    EXPECT_FALSE(trade->securityShares());
    EXPECT_FALSE(trade->securityPricePerShare());
    // Reads the stored field rather than securityCommission(), which can hide a value that is
    // still there, as the income test shows.
    EXPECT_FALSE(trade->decimalValue(QStringLiteral("commission")));
}

TEST_F(LineItemTest, IncomeTypesAndTypesWithoutCashValue)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 13, usd);
    QVTLineItem *income = brokerage->insertNewTransaction(dayAt(2024, 2, 1));
    income->transaction()->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Dividend")));
    // Stored by key, past the setter, to plant a commission that a dividend should not have.
    income->setDecimalValue(QStringLiteral("commission"), D("-2"));
    income->setSecurityIncome(D("20.00"));
    income->setSecurityDistribution(1);
    // The getter reports no commission for this type, and the amount below is the full 20.00, not
    // 18.00.
    EXPECT_FALSE(income->securityCommission());
    EXPECT_EQ(income->accountAmount(), D("20.00"));

    // These types move shares without cash, so ten shares at 5 still give 0 rather than 50 in
    // either direction.
    for (const char *type : {"Split", "Move Shares"}) {
        QVTLineItem *l = brokerage->insertNewTransaction(dayAt(2024, 2, 2));
        l->transaction()->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(type)));
        l->setDecimalValue(QStringLiteral("shares"), D("10"));
        l->setDecimalValue(QStringLiteral("price"), D("5"));
        EXPECT_EQ(l->securityAmount(), D("0")) << type;
    }
}

TEST_F(LineItemTest, ChangingTheAccountKeepsOrResetsTheRate)
{
    QVTPrimaryAccount *dollars = account(QStringLiteral("Dollars"), 0, usd);
    QVTPrimaryAccount *moreDollars = account(QStringLiteral("More Dollars"), 1, usd);
    QVTLineItem *leg = euroLineIn(dollars);
    ASSERT_TRUE(leg->setTransactionAmount(D("100"), std::nullopt, D("120")));
    // Both accounts are in dollars, so the rate of 1.2 still means the same and is kept. The 120
    // moves from one balance to the other.
    leg->setAccount(moreDollars);
    EXPECT_EQ(leg->transactionAmount(), D("100"));
    EXPECT_EQ(leg->exchangeRate(), D("1.2"));
    EXPECT_EQ(moreDollars->totalBalance(), D("120"));
    EXPECT_EQ(dollars->totalBalance(), D("0"));
    leg->setAccount(category(QStringLiteral("Travel")));
    EXPECT_EQ(leg->transactionAmount(), D("100"));
    // A category takes the transaction's currency, so the rate returns to 1 while the 100 euros
    // stay.
    EXPECT_EQ(leg->exchangeRate(), D("1"));
    EXPECT_EQ(moreDollars->totalBalance(), D("0"));
}

TEST_F(LineItemTest, ReconciledStateClearedAndUncategorisedList)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTLineItem *line = book(checking, dayAt(2024, 1, 2), "-9");
    QVTTransaction *t = line->transaction();
    EXPECT_EQ(line->reconciledState(), 0);
    // An old date planted as a marker: if it is still there after a call, the call did not touch
    // the transaction.
    const QDateTime stamp = dayAt(2000, 1, 1);
    t->setDateValue(QStringLiteral("modificationDate"), stamp);
    // The line was not cleared to begin with, so this changes nothing and must not count as a
    // modification.
    line->setCleared(false);
    EXPECT_EQ(t->dateValue(QStringLiteral("modificationDate")), stamp);
    line->setCleared(true);
    EXPECT_EQ(line->reconciledState(), 1);
    EXPECT_NE(t->dateValue(QStringLiteral("modificationDate")), stamp);

    // Booked without another account, like the first, so each transaction contributes one
    // uncategorised line: the counter line, not the one in checking.
    QVTLineItem *later = book(checking, dayAt(2024, 1, 5), "4");
    const QList<QVTLineItem *> uncategorised = QVTLineItem::orderedUncategoirzedLineItemsForManadedObjectContext(context);
    ASSERT_EQ(uncategorised.size(), 2);
    // Ordered by date, 2 January before 5 January.
    EXPECT_EQ(uncategorised[0]->transaction(), t);
    EXPECT_EQ(uncategorised[1]->transaction(), later->transaction());
    EXPECT_EQ(QVTLineItem::lineItemForId(line->uniqueID(), context), line);
    // A valid id of an object that is not a line item gives null rather than a wrongly typed
    // pointer.
    EXPECT_EQ(QVTLineItem::lineItemForId(t->uniqueID(), context), nullptr);
}

} // namespace
