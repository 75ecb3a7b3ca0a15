// Transport forms made from live transactions and pasted into accounts of
// the same or another document.
#include "TransportTestSupport.h"

#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTTransactionHydrationError.h"
#include "primary/QVTTransactionType.h"

using namespace mirvo;

namespace {

// Checks that transactions survive being turned into dehydrated forms and hydrated into an account
// of the same or another document. The fixture builds and saves a document holding a split
// purchase and a transfer. Tests take forms from their line items or fill forms by hand, in
// several cases send them through pasteboard data, and hydrate them into a destination account.
// Hydration returns one line item per form, in form order, and the tests then follow it to its
// transaction, siblings, accounts and security. A refused paste comes back as an empty list with
// the error filled in.
class HydrationTest : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        checking = account("Checking");
        savings = account("Savings");
        repairs = category("Home:Repairs");
        repairs->setTaxable(true);
        repairs->setTaxCode(QStringLiteral("T-44"));
        repairs->setNote(QStringLiteral("roof and walls"));
        food = category("Food");

        // The purchase seen from Checking: -40 on this line item, balanced by 30 to Home:Repairs
        // and 10 to Food. Expected amounts and line order in the later tests rest on these
        // numbers.
        split = checking->insertNewTransaction(dayAt(2026, 4, 2));
        QVTTransaction *t = split->transaction();
        t->beginEditing();
        t->setTitle(QStringLiteral("Hardware Store"));
        t->setNote(QStringLiteral("spring"));
        t->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("POS")));
        split->setTransactionAmount(D("-40"));
        split->setCleared(true);
        // A new transaction already has a sibling line item, so the first category reuses it and
        // just the second one needs insertNewLineItem(). Inserting twice would leave an extra line
        // and break the line counts tested below.
        QVTLineItem *first = split->orderedSiblingLineItems().last();
        first->setAccount(repairs);
        first->setTransactionAmount(D("30"));
        first->setMemo(QStringLiteral("tiles"));
        QVTLineItem *second = t->insertNewLineItem();
        second->setAccount(food);
        second->setTransactionAmount(D("10"));
        t->endEditing();

        transfer = book(checking, dayAt(2026, 4, 3), "-20", savings, "To savings");
        transfer->transaction()->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Transfer")));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-built document.
        ASSERT_TRUE(save(*package));
    }

    // Through the archive, as a paste would.
    static QList<QVTDehydratedTransaction> transported(const QList<QVTDehydratedTransaction> &forms)
    {
        Error error;
        const auto back =
            QVTDehydratedTransaction::transactionsFromPasteboardData(QVTDehydratedTransaction::pasteboardData(forms), &error);
        EXPECT_TRUE(back.has_value()) << error.localizedDescription().toStdString();
        // A failed decode is reported by the expectation above and then yields an empty list, so
        // the optional is not dereferenced while empty. A test that indexes the result needs the
        // decode to have worked.
        return back.value_or(QList<QVTDehydratedTransaction>());
    }

    static qsizetype count(QVTAccountsPackage &document, const char *entity)
    {
        Error error;
        return document.managedObjectContext()->countForFetchRequest(FetchRequest(QString::fromLatin1(entity)), &error);
    }

    // (account full name or "", transaction amount) of each line item, in order.
    static QList<std::pair<QString, Decimal>> legs(const QVTTransaction *t)
    {
        // Order counts when two results are compared: the line item at index 0 is the side of the
        // account pasted into, and its siblings follow. A line without an account gives a null
        // string, which compares equal to an empty one.
        QList<std::pair<QString, Decimal>> result;
        for (const QVTLineItem *l : t->orderedLineItems())
            result.append({l->account() ? l->account()->fullName() : QString(), l->transactionAmount()});
        return result;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *repairs = nullptr;
    QVTCategory *food = nullptr;
    // The Checking side of each transaction. Forms are made from these line items rather than from
    // the transactions, because the line item decides whose point of view the form takes.
    QVTLineItem *split = nullptr;
    QVTLineItem *transfer = nullptr;
};

} // namespace

TEST_F(HydrationTest, FormsCarryTheTransactionSeenFromItsLineItem)
{
    // The same line item is passed first and last: duplicates are not folded, and each entry gets
    // a form of its own, in the order given.
    const QList<QVTDehydratedTransaction> forms = package->dehyratedTransactionsFromLineItems({split, transfer, split});
    EXPECT_EQ(forms[1].amount(), D("-20"));
    EXPECT_EQ(forms[1].orderedDehydratedLineItems().at(0).transactionAmount(), D("20"));
    ASSERT_EQ(forms.size(), 3);
    const QVTDehydratedTransaction &form = forms[0];
    EXPECT_EQ(form.title(), QStringLiteral("Hardware Store"));
    EXPECT_EQ(form.note(), QStringLiteral("spring"));
    EXPECT_EQ(form.date(), dayAt(2026, 4, 2));
    EXPECT_EQ(form.transactionTypeID(), QStringLiteral("POS"));
    EXPECT_EQ(form.amount(), D("-40"));
    EXPECT_EQ(form.exchangeRate(), D("1"));
    EXPECT_EQ(form.cleared(), std::optional<bool>(true));
    EXPECT_EQ(form.accountID(), checking->uniqueID());
    // The form's own account name carries a leading bullet, while the names in sibling references,
    // such as "Savings" below, are plain.
    EXPECT_EQ(form.accountFullName(), QStringLiteral("\u2022Checking"));
    EXPECT_TRUE(form.securityID().isNull());
    // Two, not three: the Checking line is described by the form's own amount and account fields,
    // and the list holds just its siblings.
    ASSERT_EQ(form.orderedDehydratedLineItems().size(), 2);
    const QVTDehydratedLineItem &tiles = form.orderedDehydratedLineItems()[0];
    EXPECT_EQ(tiles.memo(), QStringLiteral("tiles"));
    EXPECT_EQ(tiles.transactionAmount(), D("30"));
    ASSERT_TRUE(tiles.dehydratedAccount().has_value());
    const QVTDehydratedAccount &category = *tiles.dehydratedAccount();
    EXPECT_EQ(category.accountID(), repairs->uniqueID());
    EXPECT_EQ(category.accountFullName(), QStringLiteral("Home:Repairs"));
    EXPECT_EQ(category.accountRole(), QVTDehydratedAccount::CategoryRole);
    EXPECT_TRUE(category.debitAccount());
    EXPECT_TRUE(category.taxableAccount());
    EXPECT_EQ(category.accountTaxCode(), QStringLiteral("T-44"));
    EXPECT_EQ(category.accountNote(), QStringLiteral("roof and walls"));

    // A source account reference has no tax fields.
    const QVTDehydratedAccount &toSavings = *forms[1].orderedDehydratedLineItems().at(0).dehydratedAccount();
    EXPECT_EQ(toSavings.accountRole(), QVTDehydratedAccount::SourceAccountRole);
    EXPECT_EQ(toSavings.accountFullName(), QStringLiteral("Savings"));
    EXPECT_FALSE(toSavings.taxableAccount());
    EXPECT_TRUE(toSavings.accountTaxCode().isNull());
    // Compares by value: two forms made separately from one line item are equal.
    EXPECT_EQ(forms[2], forms[0]);
}

TEST_F(HydrationTest, PastingIntoAnotherAccountOfTheSameDocument)
{
    QVTPrimaryAccount *other = account("Other");
    // Counted before the paste, so that an unchanged count afterwards proves the categories were
    // found and not made again.
    const qsizetype categories = count(*package, "Category");
    Error error;
    const QList<QVTLineItem *> pasted = other->hydrateTransactionsFromDehyratedTransactions(
        transported(package->dehyratedTransactionsFromLineItems({split, transfer})), &error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(count(*package, "Category"), categories);

    const QVTTransaction *first = pasted[0]->transaction();
    // The pasted line belongs to the account that received the paste, not to Checking, whose id
    // the form carries. The siblings keep their own accounts.
    EXPECT_EQ(pasted[0]->account(), other);
    // Pasting makes a new transaction, even in the document the form came from.
    EXPECT_NE(first, split->transaction());
    EXPECT_EQ(first->title(), QStringLiteral("Hardware Store"));
    EXPECT_EQ(first->note(), QStringLiteral("spring"));
    EXPECT_EQ(first->date(), dayAt(2026, 4, 2));
    EXPECT_EQ(first->transactionType()->identifier(), QStringLiteral("POS"));
    EXPECT_EQ(pasted[0]->cleared(), std::optional<bool>(true));
    EXPECT_EQ(legs(first), (QList<std::pair<QString, Decimal>>{
                               {QStringLiteral("Other"), D("-40")},
                               {QStringLiteral("Home:Repairs"), D("30")},
                               {QStringLiteral("Food"), D("10")}}));
    EXPECT_EQ(first->orderedLineItems().at(1)->account(), repairs); // by unique id
    EXPECT_EQ(first->orderedLineItems().at(1)->memo(), QStringLiteral("tiles"));

    const QVTTransaction *second = pasted[1]->transaction();
    EXPECT_EQ(second->title(), QStringLiteral("To savings"));
    EXPECT_EQ(legs(second), (QList<std::pair<QString, Decimal>>{{QStringLiteral("Other"), D("-20")},
                                                                 {QStringLiteral("Savings"), D("20")}}));
    // The two pasted lines together: -40 for the purchase and -20 for the transfer.
    EXPECT_EQ(other->totalBalance(), D("-60"));
    EXPECT_TRUE(save(*package));
}

TEST_F(HydrationTest, AnotherDocumentMatchesByNameAndCreatesMissingCategories)
{
    const QList<QVTDehydratedTransaction> forms =
        transported(package->dehyratedTransactionsFromLineItems({split, transfer}));
    auto other = makeDocument(QStringLiteral("Other.mirvodoc"));
    QVTPrimaryAccount *wallet = account(*other, "Wallet");
    QVTCategory *otherFood = category(*other, "Food");
    // The parent exists beforehand, so just "Repairs" has to be made, and it must be attached to
    // this object instead of to a second "Home".
    QVTCategory *home = category(*other, "Home", false);
    // If both documents gave Food the same id, the match further down would prove nothing about
    // names.
    ASSERT_NE(otherFood->uniqueID(), food->uniqueID());

    Error error;
    const QList<QVTLineItem *> pasted = wallet->hydrateTransactionsFromDehyratedTransactions(forms, &error);
    ASSERT_EQ(pasted.size(), 2) << error.localizedDescription().toStdString();
    const QList<QVTLineItem *> lines = pasted[0]->transaction()->orderedLineItems();
    EXPECT_EQ(lines.at(2)->account(), otherFood); // by full name

    // account() gives the general account type, so the cast both reaches the category's own fields
    // and proves that a category was made. It is null if the line has no account or one of another
    // kind.
    auto *created = dynamic_cast<QVTCategory *>(lines.at(1)->account());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->fullName(), QStringLiteral("Home:Repairs"));
    EXPECT_EQ(created->parentCategory(), home);
    EXPECT_EQ(created->taxCode(), QStringLiteral("T-44"));
    EXPECT_TRUE(created->taxable());
    EXPECT_TRUE(created->debit());
    EXPECT_EQ(created->note(), QStringLiteral("roof and walls"));
    // The new category gets an id of its own and does not take over the one in the form. A later
    // paste of that form must therefore find it by full name.
    EXPECT_NE(created->uniqueID(), repairs->uniqueID());

    // There is no "Savings" here: the transfer's other side stays uncategorised.
    EXPECT_EQ(legs(pasted[1]->transaction()),
              (QList<std::pair<QString, Decimal>>{{QStringLiteral("Wallet"), D("-20")}, {QString(), D("20")}}));

    // With an account of that name it is matched by name; source accounts are never created.
    QVTPrimaryAccount *otherSavings = account(*other, "Savings");
    const QList<QVTLineItem *> again = wallet->hydrateTransactionsFromDehyratedTransactions({forms[1]}, &error);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0]->transaction()->orderedLineItems().at(1)->account(), otherSavings);
    // The form names Checking as its own account, but that does not bring the account into this
    // document; Wallet takes its place.
    EXPECT_EQ(other->primaryAccountForName(QStringLiteral("Checking")), nullptr);
    EXPECT_TRUE(save(*other));
}

TEST_F(HydrationTest, ABatchNamingAMissingCategoryTwiceMakesItOnce)
{
    const QList<QVTDehydratedTransaction> forms = transported(package->dehyratedTransactionsFromLineItems({split}));
    auto other = makeDocument(QStringLiteral("Other.mirvodoc"));
    QVTPrimaryAccount *wallet = account(*other, "Wallet");
    // Taken after the document is set up, so anything a new document already contains does not
    // affect the difference checked at the end.
    const qsizetype categories = count(*other, "Category");

    Error error;
    // Both forms go in a single call, with no save between them. The second must find the category
    // made for the first, and it can do so by name alone, since the id in the form belongs to the
    // source document.
    const QList<QVTLineItem *> pasted =
        wallet->hydrateTransactionsFromDehyratedTransactions({forms[0], forms[0]}, &error);
    ASSERT_EQ(pasted.size(), 2) << error.localizedDescription().toStdString();
    QVTAccount *first = pasted[0]->transaction()->orderedLineItems().at(1)->account();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fullName(), QStringLiteral("Home:Repairs"));
    EXPECT_EQ(pasted[1]->transaction()->orderedLineItems().at(1)->account(), first);
    // "Home", "Home:Repairs" and "Food", each made once.
    EXPECT_EQ(count(*other, "Category"), categories + 3);
    EXPECT_TRUE(save(*other));
}

TEST_F(HydrationTest, MatchingAccountReferences)
{
    QVTDehydratedAccount reference;
    reference.setAccountRole(QVTDehydratedAccount::CategoryRole);
    reference.setAccountFullName(QStringLiteral("Savings")); // a source account's name
    // The role limits the search: an account called Savings exists, but it is a source account and
    // does not answer to a category reference. The second argument says whether a missing category
    // may be made.
    EXPECT_EQ(package->hydratedAccountFromDehydratedAccount(&reference, false), nullptr);
    // Creating it fails (the name is a source account's): nothing, not the account.
    EXPECT_NE(package->hydratedAccountFromDehydratedAccount(&reference, true), savings);

    reference.setAccountFullName(QStringLiteral("Food"));
    // Id and name now point at different categories on purpose: the name says Food, the id says
    // Home:Repairs. The result shows which is tried first.
    reference.setAccountID(repairs->uniqueID()); // the id wins over the name
    EXPECT_EQ(package->hydratedAccountFromDehydratedAccount(&reference, false), repairs);

    QVTDehydratedAccount source;
    source.setAccountRole(QVTDehydratedAccount::SourceAccountRole);
    source.setAccountID(QStringLiteral("no such id"));
    source.setAccountFullName(QStringLiteral("Savings"));
    // An id that matches nothing is no failure; the search goes on by name.
    EXPECT_EQ(package->hydratedAccountFromDehydratedAccount(&source, true), savings);
    source.setAccountFullName(QStringLiteral("Nowhere"));
    // Even with creation allowed, an unknown source account gives null, and the lookup below
    // confirms that nothing was left behind.
    EXPECT_EQ(package->hydratedAccountFromDehydratedAccount(&source, true), nullptr);
    EXPECT_EQ(package->primaryAccountForName(QStringLiteral("Nowhere")), nullptr);

    QVTDehydratedAccount noRole;
    noRole.setAccountFullName(QStringLiteral("Food"));
    // Food exists and creation is allowed, yet without a role the reference resolves to nothing.
    EXPECT_EQ(package->hydratedAccountFromDehydratedAccount(&noRole, true), nullptr);
    EXPECT_EQ(package->hydratedAccountFromDehydratedAccount(nullptr, true), nullptr);
}

TEST_F(HydrationTest, SecurityInAnotherCurrencyRefusesTheWholePaste)
{
    QVTPrimaryAccount *brokerage = account("Brokerage", "EUR", 4);
    QVTDehydratedTransaction valid = package->dehyratedTransactionsFromLineItems({split}).first();
    QVTDehydratedTransaction trade = valid;
    trade.setSecurityID(QStringLiteral("S-1"));
    trade.setSecuritySymbol(QStringLiteral("ACM"));
    trade.setSecurityName(QStringLiteral("Acme"));
    trade.setSecurityCurrencyCode(QStringLiteral("USD"));
    trade.setSecurityShares(D("3"));

    const qsizetype transactions = count(*package, "Transaction");
    Error error;
    // The bad form stands between two valid ones. A paste that worked form by form would already
    // have inserted the first when it met the mismatch, and the count below would have grown.
    EXPECT_TRUE(brokerage->hydrateTransactionsFromDehyratedTransactions({valid, trade, valid}, &error).isEmpty());
    EXPECT_EQ(error.domain(), QStringLiteral("TransactionHydrationError"));
    EXPECT_EQ(error.code(), 136);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Account and Security Currencies Do Not Match."));
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("The currencies of the securities must be the same."));
    // The suggestion names the security's currency, USD, and not that of the euro account.
    EXPECT_EQ(error.localizedRecoverySuggestion(),
              QStringLiteral("Try inserting the transactions into an account with USD currency."));
    EXPECT_EQ(count(*package, "Transaction"), transactions);
    EXPECT_EQ(count(*package, "Security"), 0);

    // An account without securities takes it and drops the security data.
    error = Error();
    const QList<QVTLineItem *> pasted = checking->hydrateTransactionsFromDehyratedTransactions({trade}, &error);
    ASSERT_EQ(pasted.size(), 1);
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(pasted[0]->security(), nullptr);
    EXPECT_EQ(count(*package, "Security"), 0);
}

TEST_F(HydrationTest, SecuritiesAreFoundByIdSymbolOrNameElseMade)
{
    QVTPrimaryAccount *brokerage = account("Brokerage", "USD", 4);
    QVTSecurity *acme = package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), usd(), nullptr);
    ASSERT_NE(acme, nullptr);
    const auto form = [](const QString &id, const char *symbol, const char *name) {
        QVTDehydratedTransaction f;
        f.setDate(dayAt(2026, 5, 1));
        f.setTransactionTypeID(QStringLiteral("Buy"));
        // The amount is zero on purpose: the account amount checked at the end has to come from
        // the shares, price and commission.
        f.setAmount(D("0"));
        f.setSecurityID(id);
        f.setSecuritySymbol(QString::fromLatin1(symbol));
        f.setSecurityName(QString::fromLatin1(name));
        f.setSecurityCurrencyCode(QStringLiteral("USD"));
        f.setSecurityShares(D("2"));
        f.setSecurityPricePerShare(D("10"));
        f.setSecurityCommission(D("-1"));
        f.setSecurityDistribution(1);
        return f;
    };
    Error error;
    // One form per way of matching: by id with symbol and name empty, by symbol although the name
    // differs, by name alone, and finally with nothing that matches. "X" is no security's id here,
    // so the last three must fall past the id.
    const QList<QVTLineItem *> pasted = brokerage->hydrateTransactionsFromDehyratedTransactions(
        {form(acme->uniqueID(), "", ""), form(QStringLiteral("X"), "ACM", "Other"), form(QStringLiteral("X"), "", "Acme"),
         form(QStringLiteral("X"), "NEW", "New Fund")},
        &error);
    ASSERT_EQ(pasted.size(), 4) << error.localizedDescription().toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pasted[i]->security(), acme) << i;
    QVTSecurity *made = pasted[3]->security();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->symbol(), QStringLiteral("NEW"));
    EXPECT_EQ(made->currency(), usd());
    EXPECT_EQ(pasted[0]->securityShares(), D("2"));
    EXPECT_EQ(pasted[0]->securityPricePerShare(), D("10"));
    EXPECT_EQ(pasted[0]->securityDistribution(), 1);
    // 2 shares at 10 cost 20, and the commission of -1 takes the total to -21, despite the zero
    // amount in the form.
    EXPECT_EQ(pasted[0]->accountAmount(), D("-21"));
}

// The sibling's account decides which rate it may carry, so it is set
// before the amounts; where the rate cannot vary it is 1.
TEST_F(HydrationTest, SiblingInAnAccountOfAnotherCurrency)
{
    QVTPrimaryAccount *euroSavings = account("Euro Savings", "EUR");
    QVTLineItem *line = checking->insertNewTransaction(dayAt(2026, 4, 5));
    QVTTransaction *t = line->transaction();
    t->beginEditing();
    line->setTransactionAmount(D("-100"));
    QVTLineItem *euroLeg = line->orderedSiblingLineItems().last();
    euroLeg->setAccount(euroSavings);
    // The transaction is in dollars, so the euro leg holds 100 as its transaction amount and 100 x
    // 0.9 = 90 as its account amount.
    ASSERT_TRUE(euroLeg->setTransactionAmount(D("100"), D("0.9"), std::nullopt));
    t->endEditing();
    ASSERT_EQ(euroLeg->accountAmount(), D("90"));
    const QList<QVTDehydratedTransaction> forms = transported(package->dehyratedTransactionsFromLineItems({line}));

    // Set up before the pastes so that assertions raised while hydrating are collected. Setting a
    // rate on a line that may not carry it could otherwise go unnoticed when the final values
    // happen to be right.
    AssertionRecorder assertions;
    QVTPrimaryAccount *other = account("Other");
    Error error;
    const QList<QVTLineItem *> pasted = other->hydrateTransactionsFromDehyratedTransactions(forms, &error);
    ASSERT_EQ(pasted.size(), 1);
    QVTLineItem *pastedEuro = pasted[0]->transaction()->orderedLineItems().at(1);
    EXPECT_EQ(pastedEuro->account(), euroSavings);
    EXPECT_EQ(pastedEuro->exchangeRate(), D("0.9"));
    EXPECT_EQ(pastedEuro->transactionAmount(), D("100"));
    EXPECT_EQ(pastedEuro->accountAmount(), D("90"));
    EXPECT_EQ(pasted[0]->exchangeRate(), D("1"));
    EXPECT_TRUE(assertions.failures.isEmpty()) << assertions.failures.join(QStringLiteral("; ")).toStdString();

    // Into a euro account the transaction is in euros: the sibling's rate must be 1.
    QVTPrimaryAccount *euroCash = account("Euro Cash", "EUR");
    const QList<QVTLineItem *> inEuros = euroCash->hydrateTransactionsFromDehyratedTransactions(forms, &error);
    ASSERT_EQ(inEuros.size(), 1);
    QVTLineItem *sameCurrency = inEuros[0]->transaction()->orderedLineItems().at(1);
    EXPECT_EQ(sameCurrency->account(), euroSavings);
    // The 0.9 in the form is not carried over, as both sides are now in euros. The 100 is kept as
    // a number and not converted, so the account amount is 100 rather than 90.
    EXPECT_EQ(sameCurrency->exchangeRate(), D("1"));
    EXPECT_EQ(sameCurrency->accountAmount(), D("100"));
    EXPECT_TRUE(assertions.failures.isEmpty()) << assertions.failures.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(save(*package));
}

TEST_F(HydrationTest, BareFormsAndUnknownTypes)
{
    // No title, no line items and a type identifier the document does not know. The paste still
    // succeeds: the type stays null, and a sibling without an account balances -12.5 with 12.5.
    QVTDehydratedTransaction bare;
    bare.setDate(dayAt(2026, 6, 1));
    bare.setAmount(D("-12.5"));
    bare.setTransactionTypeID(QStringLiteral("No Such Type"));
    Error error;
    const QList<QVTLineItem *> pasted = savings->hydrateTransactionsFromDehyratedTransactions({bare}, &error);
    ASSERT_EQ(pasted.size(), 1);
    const QVTTransaction *t = pasted[0]->transaction();
    EXPECT_EQ(t->transactionType(), nullptr);
    EXPECT_EQ(legs(t), (QList<std::pair<QString, Decimal>>{{QStringLiteral("Savings"), D("-12.5")}, {QString(), D("12.5")}}));
    // An empty input also gives an empty list, but without an error. An empty result alone
    // therefore does not mean that a paste was refused; the error has to be looked at too.
    EXPECT_TRUE(savings->hydrateTransactionsFromDehyratedTransactions({}, &error).isEmpty());
    EXPECT_TRUE(error.isNull());
}
