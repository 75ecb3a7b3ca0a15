// The currency and distribution pop-ups and the layout flags that follow
// from them, on a real document.
#include "FieldTestSupport.h"

#include "QVTEditorCurrencyChoice.h"
#include "QVTEditorDistributionChoice.h"
#include "QVTEditorLayoutFlags.h"

#include "QVTLineItemLayoutStyle.h"
#include "QVTTransactionEditorLayoutHelper.h"

#include "primary/QVTAccountModelErrors.h"

using namespace mirvo;

namespace {

using PopUpTest = FieldTest;

// Covers both directions of the currency pop-up: what it lists for a line item, and what a choice
// does to the scratch-pad copy while the document keeps its own currency.
TEST_F(PopUpTest, TheCurrencyPopUpListsTheActiveCurrenciesAndTakesOnlyThose)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTLineItem *original = booked(checking, "Withdrawal", "-20");
    // A currency with neither code nor symbol has nothing to show.
    auto *blank = context->insertNewObject<QVTCurrency>(QStringLiteral("Currency"));
    blank->setName(QStringLiteral("Nameless"));
    blank->markAsCreated();

    const QVTEditorPopUpContents contents = QVTEditorCurrencyChoice::currencyPopUpContents(*original);
    QStringList expected;
    // The expected list keeps the package's own order and leaves out a currency whose display name
    // is null, as the nameless one's is. The comparison therefore checks order and omission
    // together.
    for (ManagedObject *object : package->orderedActiveCurrencies())
        if (const QString title = static_cast<QVTCurrency *>(object)->codeAndSymbolDisplayName(); !title.isNull())
            expected.append(title);
    EXPECT_EQ(contents.titles(), expected);
    EXPECT_TRUE(contents.titles().contains(QStringLiteral("EUR €")));
    ASSERT_NE(contents.selectedItem(), nullptr);
    EXPECT_EQ(contents.selectedItem()->representedObject, usd);

    // The document would not store it.
    context->deleteObject(blank);
    QVTLineItem *copy = editingCopy(original);
    ASSERT_NE(copy, nullptr);
    Error error;
    // The chosen currency belongs to the document's context, while the copy lives in the scratch
    // pad. Applying it has to find the pad's counterpart, which the context comparison below
    // proves; a direct link would join objects of two contexts.
    ASSERT_TRUE(QVTEditorCurrencyChoice::applyCurrency(*copy, eur, &error)) << error.localizedDescription().toStdString();
    ASSERT_NE(copy->transaction()->currency(), nullptr);
    EXPECT_EQ(copy->transaction()->currency()->code(), QStringLiteral("EUR"));
    EXPECT_EQ(copy->transaction()->currency()->managedObjectContext(), copy->managedObjectContext());
    EXPECT_EQ(original->transaction()->currency(), usd);
    EXPECT_EQ(QVTEditorCurrencyChoice::currencyPopUpContents(*copy).selectedItem()->title, QStringLiteral("EUR €"));

    // A null currency has no counterpart to find, so the call fails and the EUR set before must
    // survive.
    EXPECT_FALSE(QVTEditorCurrencyChoice::applyCurrency(*copy, nullptr, &error));
    EXPECT_EQ(error, fieldError(QVTEditorFieldErrorNoCounterpart));
    EXPECT_EQ(copy->transaction()->currency()->code(), QStringLiteral("EUR"));
}

// The pop-up is built from the transaction type, so the same brokerage account gets three, two,
// one or no items. A type that offers none must also report no selected item.
TEST_F(PopUpTest, TheDistributionPopUpOffersWhatTheTypeCanDo)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    const QString cash = qvtLocalizedString(QStringLiteral("Cash"));
    const QString transfer = qvtLocalizedString(QStringLiteral("Transfer"));
    const QString reinvest = qvtLocalizedString(QStringLiteral("Reinvest"));
    const struct
    {
        const char *type;
        int distribution;
        QStringList titles;
        // Runs parallel to the titles: cash is 1, transfer 2 and reinvest 3. A tag is the
        // distribution value itself and not a position, so Move Shares has its single item at
        // index 0 with tag 2.
        QList<int> tags;
    } cases[] = {
        {"Dividend", 3, {cash, transfer, reinvest}, {1, 2, 3}},
        {"Buy", 2, {cash, transfer}, {1, 2}},
        {"Move Shares", 2, {transfer}, {2}},
        {"Split", 0, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        QVTLineItem *line = trade(brokerage, c.type, "2", c.distribution);
        const QVTEditorPopUpContents contents = QVTEditorDistributionChoice::distributionPopUpContents(*line);
        EXPECT_EQ(contents.titles(), c.titles);
        QList<int> tags;
        for (const QVTEditorPopUpItem &item : contents.items)
            tags.append(item.tag);
        EXPECT_EQ(tags, c.tags);
        if (contents.items.isEmpty()) {
            EXPECT_EQ(contents.selectedItem(), nullptr);
        } else {
            ASSERT_NE(contents.selectedItem(), nullptr) << "the line item's distribution is selected";
            // The selection follows the value stored in the line item. A dividend booked with
            // distribution 3 must have the item with tag 3 selected, which is the third one.
            EXPECT_EQ(contents.selectedItem()->tag, line->securityDistribution());
        }
    }
}

TEST_F(PopUpTest, AChosenDistributionIsSetWhenOfferedAndRefusedOtherwise)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    QVTLineItem *copy = editingCopy(trade(brokerage, "Buy", "2", 1));
    ASSERT_NE(copy, nullptr);

    QVTEditorFieldFixUpResult fixUp;
    Error error;
    ASSERT_TRUE(QVTEditorDistributionChoice::applyDistribution(*copy, QVTSecurityDistributionTransfer, &fixUp, &error));
    EXPECT_EQ(copy->securityDistribution(), QVTSecurityDistributionTransfer);

    // Reinvest is a real distribution, but a Buy offers only tags 1 and 2. The values 0, 9 and -1
    // belong to no item at all. Every one gets the same error and leaves the transfer chosen above
    // in place, so a refused choice cannot half apply.
    for (int refused : {int(QVTSecurityDistributionReinvest), 0, 9, -1}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(QVTEditorDistributionChoice::applyDistribution(*copy, refused, nullptr, &error));
        EXPECT_EQ(error, fieldError(QVTEditorFieldErrorDistributionNotOffered));
        EXPECT_EQ(copy->securityDistribution(), QVTSecurityDistributionTransfer);
    }
}

TEST_F(PopUpTest, LayoutFlagsFollowTheTypeTheSecurityAndTheCurrencies)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    // The fixture's two active currencies are a precondition: the withdrawal's last flag,
    // showCurrencyControlls, is expected to be true only because there is a choice between them.
    ASSERT_EQ(package->orderedActiveCurrencies().size(), 2);

    QVTLineItem *plain = booked(checking, "Withdrawal", "-5");
    QVTLineItem *dividend = trade(brokerage, "Dividend", "1", 3);
    QVTLineItem *moveShares = trade(brokerage, "Move Shares", "2", 2);
    // Inserted directly because trade() always sets a security, and this case needs a dividend
    // without one.
    QVTLineItem *noSecurity = brokerage->insertNewTransaction(dayAt(2026, 5, 1));
    noSecurity->transaction()->setTransactionType(type("Dividend"));

    const struct
    {
        const char *name;
        QVTLineItem *line;
        QVTEditorLayoutFlags flags;
    } cases[] = {
        {"a withdrawal", plain, {QVTLayoutStylePlain, false, false, true}},
        {"a dividend", dividend, {QVTLayoutStyleInvestment, true, true, false}},
        {"one distribution is no choice", moveShares, {QVTLayoutStyleInvestment, false, false, false}},
        {"no security yet", noSecurity, {QVTLayoutStyleInvestment, false, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QVTEditorLayoutFlags::forLineItem(*c.line), c.flags);
    }

    // With one active currency there is nothing to choose.
    context->deleteObject(eur);
    // The deletion is processed before the currencies are counted again, and the assertion makes
    // sure that the flag is then read with exactly one left.
    context->processPendingChanges();
    ASSERT_EQ(package->orderedActiveCurrencies().size(), 1);
    EXPECT_FALSE(QVTEditorLayoutFlags::forLineItem(*plain).showCurrencyControlls);
}

// applyTo returns whether the editor would look different, not whether a stored value changed. The
// steps build on one helper, so their order matters.
TEST_F(PopUpTest, ApplyingFlagsReportsWhatTheEditorShowsDifferently)
{
    auto helper = QVTTransactionEditorLayoutHelper::withoutUserDefaults();
    const QVTEditorLayoutFlags plain{QVTLayoutStylePlain, false, false, true};
    const QVTEditorLayoutFlags dividend{QVTLayoutStyleInvestment, true, true, false};

    EXPECT_TRUE(plain.applyTo(helper));
    EXPECT_TRUE(helper.showCurrencyControlls());
    EXPECT_FALSE(plain.applyTo(helper)) << "the same flags again";

    EXPECT_TRUE(dividend.applyTo(helper));
    EXPECT_EQ(helper.editorLayoutStyle(), QVTLayoutStyleInvestment);
    EXPECT_TRUE(helper.showDistributionControlls());
    EXPECT_TRUE(helper.showSecurityIncome());
    EXPECT_FALSE(helper.showCurrencyControlls());

    // Investment-only flags change nothing visible in the plain style, but
    // are kept for when it returns.
    const QVTEditorLayoutFlags plainWithIncome{QVTLayoutStylePlain, true, true, false};
    // Reports a change because the style goes from investment back to plain. The two
    // investment-only flags are stored as true along the way.
    EXPECT_TRUE(plainWithIncome.applyTo(helper));
    const QVTEditorLayoutFlags plainWithoutIncome{QVTLayoutStylePlain, false, false, false};
    // Only the investment-only flags differ from the previous call, and the plain style does not
    // show them, so the result is false even though they are stored.
    EXPECT_FALSE(plainWithoutIncome.applyTo(helper));
    helper.setEditorLayoutStyle(QVTLayoutStyleInvestment);
    // Switching the style alone reveals what was stored. If the call that returned false had
    // skipped the values as well, the income flag would still be true here.
    EXPECT_FALSE(helper.showSecurityIncome());
}

} // namespace
