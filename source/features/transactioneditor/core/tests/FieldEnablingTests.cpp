// Which editor controls take input for which transaction type.
#include "FieldTestSupport.h"

#include "QVTEditorDistributionChoice.h"
#include "QVTEditorEnabling.h"
#include "QVTEditorLayoutFlags.h"
#include "QVTTransactionEditorDefaults.h"
#include "QVTTransactionEditorLayoutHelper.h"

#include "defaults/UserDefaults.h"

using namespace mirvo;

namespace {

using EnablingTest = FieldTest;

// credit, debit, shares in, shares out, price and commission, details.
struct Expected
{
    // Filled by position in the tables below, so the order matters. One flag stands for both price
    // and commission, which are expected to open and close together.
    bool credit, debit, sharesIn, sharesOut, priceAndCommission, details;
};

// Compares every flag of Expected with its control. It stops at no mismatch, so one run shows all
// the wrong controls of a case. The caller's trace supplies the name.
void expectEnabling(const QVTEditorEnabling &enabling, const Expected &expected)
{
    EXPECT_EQ(enabling.creditField, expected.credit);
    EXPECT_EQ(enabling.debitField, expected.debit);
    EXPECT_EQ(enabling.securitySharesInField, expected.sharesIn);
    EXPECT_EQ(enabling.securitySharesOutField, expected.sharesOut);
    EXPECT_EQ(enabling.securityPriceField, expected.priceAndCommission);
    EXPECT_EQ(enabling.securityCommissionField, expected.priceAndCommission);
    EXPECT_EQ(enabling.detailsTable, expected.details);
}

// Every line is asked twice, once by its type alone and once with the preference that enables all
// fields. The preference opens the opposite direction of a pair, but doesn't turn a cash
// transaction into a share transaction or the reverse.
TEST_F(EnablingTest, TheTypeOpensTheFieldsItAllows)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    const struct
    {
        const char *name;
        QVTLineItem *line;
        // A deposit takes only credit by its type and gains debit through the preference. A buy
        // gains shares out in the same way, while credit and debit stay closed. The details table
        // of a buy depends on its distribution: closed for cash, open for a transfer.
        Expected plain, allFields;
    } cases[] = {
        {"deposit", booked(checking, "Deposit", "5"), {true, false, false, false, true, true},
         {true, true, false, false, true, true}},
        {"check", booked(checking, "Check", "-5"), {false, true, false, false, true, true},
         {true, true, false, false, true, true}},
        {"ATM", booked(checking, "ATM", "-5"), {true, true, false, false, true, true},
         {true, true, false, false, true, true}},
        {"buy", trade(brokerage, "Buy", "2", QVTSecurityDistributionCash), {false, false, true, false, true, false},
         {false, false, true, true, true, false}},
        {"buy by transfer", trade(brokerage, "Buy", "2", QVTSecurityDistributionTransfer),
         {false, false, true, false, true, true}, {false, false, true, true, true, true}},
        {"move shares", trade(brokerage, "Move Shares", "2", QVTSecurityDistributionTransfer),
         {false, false, true, true, false, false}, {false, false, true, true, false, false}},
        // A reinvesting type takes shares in only when it reinvests, and
        // the preference leaves its shares alone.
        {"dividend paid out", trade(brokerage, "Dividend", "1", QVTSecurityDistributionCash),
         {false, false, false, false, true, false}, {false, false, false, false, true, false}},
        {"dividend reinvested", trade(brokerage, "Dividend", "1", QVTSecurityDistributionReinvest),
         {false, false, true, false, true, false}, {false, false, true, false, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("as the type says");
            // Empty options leave every choice at its default.
            expectEnabling(QVTEditorEnabling::forLineItem(*c.line, {}), c.plain);
        }
        SCOPED_TRACE("with every field enabled");
        // Only the first option is set, so the difference from the previous check comes from that
        // preference alone.
        expectEnabling(QVTEditorEnabling::forLineItem(*c.line, {true, false, false}), c.allFields);
    }
}

// The category field needs all three conditions at once: details closed, a single split line and a
// transaction that has a cash value. Each row after the first breaks exactly one of them.
TEST_F(EnablingTest, TheCategoryFieldIsForAPlainTransactionWithClosedDetails)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTLineItem *simple = booked(checking, "Withdrawal", "-30", food);
    QVTLineItem *split = booked(checking, "Withdrawal", "-30", food);
    addSplitLine(split, category(QStringLiteral("Drinks")), "10");
    // Guards the premise of the split row. Were the transaction not split, that row would test the
    // plain case again.
    ASSERT_TRUE(split->transaction()->isSplit());
    QVTLineItem *moveShares = trade(account(QStringLiteral("Brokerage"), 4), "Move Shares", "2", 2);

    const struct
    {
        const char *name;
        QVTLineItem *line;
        bool showDetails;
        bool category;
    } cases[] = {
        {"plain", simple, false, true},
        {"details shown", simple, true, false},
        {"split", split, false, false},
        {"no cash value", moveShares, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New options for each row, with only showDetails changed from its default.
        QVTEditorEnabling::Options options;
        options.showDetails = c.showDetails;
        EXPECT_EQ(QVTEditorEnabling::forLineItem(*c.line, options).categoryField, c.category);
    }
}

TEST_F(EnablingTest, RevertTitleAndMultiCurrencyDetails)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *euroAccount = account(QStringLiteral("Konto"), 0, eur);
    QVTLineItem *home = booked(checking, "Withdrawal", "-30", category(QStringLiteral("Food")));
    // Transfers to the account kept in euros, which is what makes the multi-currency details
    // appear. The line before it goes to a category and shows none.
    QVTLineItem *abroad = booked(checking, "Transfer", "-30", euroAccount);

    // The same line gets another button title depending on this option alone: "Revert" for an
    // existing transaction, "Cancel" for one still being entered.
    QVTEditorEnabling::Options entering;
    entering.editingNewTransaction = true;
    EXPECT_EQ(QVTEditorEnabling::forLineItem(*home, {}).revertButtonTitle, QStringLiteral("Revert"));
    EXPECT_EQ(QVTEditorEnabling::forLineItem(*home, entering).revertButtonTitle, QStringLiteral("Cancel"));
    EXPECT_FALSE(QVTEditorEnabling::forLineItem(*home, {}).showMultiCurrencyDetails);
    EXPECT_TRUE(QVTEditorEnabling::forLineItem(*abroad, {}).showMultiCurrencyDetails);
}

TEST_F(EnablingTest, ThePreferencesAreReadFromTheDefaults)
{
    // The defaults get their own file in a temporary directory, so stored preferences of the
    // person running the test can't influence the result. The directory is declared first and
    // therefore removed last, after the defaults object that uses it is gone.
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    const QString enableAll = QString::fromLatin1(kQVTTransactionEditorEnableAllFieldsPrefKey);
    const QString imagesHidden = QString::fromLatin1(kQVTRegisterImageColumnHiddenPrefKey);

    // Neither is registered: absent means NO.
    EXPECT_FALSE(QVTEditorEnabling::enableAllFields(defaults));
    // The stored key says hidden while the function answers shown, so an absent key, read as
    // false, means the icons are visible.
    EXPECT_TRUE(QVTEditorLayoutPreferences::showTransactionIcons(defaults));
    // Runs true before false, so the second round also proves that a stored value can be switched
    // off again and not only be absent.
    for (bool value : {true, false}) {
        SCOPED_TRACE(value);
        defaults.setObject(value, enableAll);
        defaults.setObject(value, imagesHidden);
        EXPECT_EQ(QVTEditorEnabling::enableAllFields(defaults), value);
        // Inverted for the same reason as above: storing true for hidden must give false for
        // shown.
        EXPECT_EQ(QVTEditorLayoutPreferences::showTransactionIcons(defaults), !value);
    }
}

} // namespace
