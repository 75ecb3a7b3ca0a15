// The layout style a line item needs, on line items of a real document.
#include "QVTLineItemLayoutStyle.h"

#include "LedgerTestSupport.h"

#include "primary/QVTSecurity.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"

namespace {

// Checks which layout style a line item gets from its transaction type, its security side and its
// currencies. The fixture builds a line item from an account, a transaction currency and an
// optional type, in the context it inherits, and the tests then ask transactionEditorLayoutStyle
// about that line or the other line of its transaction. A line on the security side is expected to
// be the investment one whatever its currencies are. Otherwise the transaction's currency is held
// against the account's.
class LayoutStyleTest : public LedgerTest
{
protected:
    QVTSecurity *security()
    {
        auto *s = context->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
        s->setStringValue(QStringLiteral("name"), QStringLiteral("Index Fund"));
        s->setToOne(QStringLiteral("currency"), usd);
        return s;
    }

    // Without a type the transaction keeps the one it was inserted with. The currency is set in
    // either case, so a test can pair a USD account with a EUR transaction or the reverse.
    QVTLineItem *lineIn(QVTPrimaryAccount *a, QVTCurrency *transactionCurrency, const char *type = nullptr)
    {
        QVTLineItem *line = a->insertNewTransaction(dayAt(2024, 4, 2));
        QVTTransaction *t = line->transaction();
        if (type)
            t->setTransactionType(QVTTransactionType::transactionTypeForIdentifier(QString::fromLatin1(type), context));
        t->setCurrency(transactionCurrency);
        return line;
    }
};

TEST_F(LayoutStyleTest, StyleByTypeSecurityAndCurrency)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0, usd);
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4, usd);
    QVTPrimaryAccount *brokerageInEuros = account(QStringLiteral("Depot"), 4, eur);

    struct Case
    {
        const char *name;
        QVTLineItem *lineItem;
        int style;
    };
    // The type counts only together with the account. "Buy" in Brokerage gives the investment
    // style even in EUR, while "Buy" in Checking falls through to the currencies, USD against USD,
    // and is plain. "Deposit" in Brokerage falls through as well and ends as foreign, EUR against
    // USD.
    const Case cases[] = {
        {"plain", lineIn(checking, usd), QVTLayoutStylePlain},
        {"transaction in another currency", lineIn(checking, eur), QVTLayoutStyleForeignCurrency},
        {"trade", lineIn(brokerage, usd, "Buy"), QVTLayoutStyleInvestment},
        {"trade in another currency", lineIn(brokerage, eur, "Buy"), QVTLayoutStyleInvestment},
        {"trade in a foreign account", lineIn(brokerageInEuros, usd, "Sell"), QVTLayoutStyleInvestment},
        {"cash type in an investment account", lineIn(brokerage, eur, "Deposit"), QVTLayoutStyleForeignCurrency},
        {"security type where no securities are held", lineIn(checking, usd, "Buy"), QVTLayoutStylePlain},
    };
    for (const Case &c : cases) {
        // The line is dereferenced next, so a null one has to end the test here.
        ASSERT_TRUE(c.lineItem) << c.name;
        EXPECT_EQ(QVTLineItemLayout::transactionEditorLayoutStyle(*c.lineItem), c.style) << c.name;
    }
}

TEST_F(LayoutStyleTest, TheSecuritySideAloneIsTheInvestmentOne)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4, usd);
    QVTPrimaryAccount *other = account(QStringLiteral("Other Brokerage"), 4, usd);
    QVTLineItem *line = lineIn(brokerage, eur, "Buy");
    // EUR against USD is hidden by the security side at first. That same difference decides the
    // style once the security has moved away.
    ASSERT_EQ(QVTLineItemLayout::transactionEditorLayoutStyle(*line), QVTLayoutStyleInvestment);

    // Once the other line carries the security, this one can no longer vary
    // a security amount and is shown by its currency.
    QVTLineItem *sibling = line->transaction()->orderedLineItems().at(1);
    sibling->setAccount(other);
    sibling->setSecurity(security());
    // These two checks secure the premise: the security now sits on the sibling and has left this
    // line. Without them the styles below could be right for another reason.
    ASSERT_TRUE(sibling->hasSecurityData());
    ASSERT_FALSE(line->canVarySecurityAmount());
    EXPECT_EQ(QVTLineItemLayout::transactionEditorLayoutStyle(*line), QVTLayoutStyleForeignCurrency);
    EXPECT_EQ(QVTLineItemLayout::transactionEditorLayoutStyle(*sibling), QVTLayoutStyleInvestment);
}

TEST_F(LayoutStyleTest, CurrenciesAreComparedAsObjectsNotCodes)
{
    // A second currency object of the same code, as a document may hold
    // after an import made one of its own.
    auto *otherDollar = context->insertNewObject<QVTCurrency>(QStringLiteral("Currency"));
    otherDollar->setCode(QStringLiteral("USD"));
    otherDollar->setName(QStringLiteral("Dollar"));
    otherDollar->setSymbol(QStringLiteral("US$"));
    otherDollar->markAsCreated();

    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), 0, usd);
    QVTLineItem *line = lineIn(checking, otherDollar);
    // A comparison of pointers: the transaction holds the second object itself. Had it been
    // swapped for usd, the next check would say nothing about objects of equal code.
    ASSERT_EQ(line->transaction()->currency(), otherDollar);
    EXPECT_EQ(QVTLineItemLayout::transactionEditorLayoutStyle(*line), QVTLayoutStyleForeignCurrency);

    // With the account's own currency object the same line turns plain, so the object alone made
    // the difference.
    line->transaction()->setCurrency(usd);
    EXPECT_EQ(QVTLineItemLayout::transactionEditorLayoutStyle(*line), QVTLayoutStylePlain);
}

} // namespace
