/*
 * Checks what the transfer clean-up does to registers read from QIF text: doubled transfers shrink
 * to one leg, single splits are folded, investment legs are retyped and opening balances stop
 * being transfers. Most tests build a text, read it with the clean-up switched on and compare the
 * one-line string that summary makes of the result. Details that string leaves out, such as type
 * names and identifiers, are looked up in the maps themselves. The transfer test is also called
 * directly on hand-made maps, without the reader.
 */
#include "QIFTestSupport.h"

#include "readers/QIFTransferCleanup.h"

namespace {

// An account item and its section.
QString section(const char *name, const char *type, const char *transactions)
{
    const QString header = QString::fromLatin1(type) == QLatin1String("Invst") ? QStringLiteral("Invst")
                                                                                : QString::fromLatin1(type);
    // The type goes in twice, as the account item's T line and as the section header, so the two
    // agree. The transactions are appended as they are and must bring their own closing ^ lines.
    // The three-argument arg() replaces all markers in one pass, so a percent sign in an inserted
    // text is left alone.
    return QStringLiteral("!Account\nN%1\nT%2\n^\n!Type:%2\n%3").arg(QString::fromLatin1(name), header,
                                                                     QString::fromLatin1(transactions));
}

// Each register as "Name=amount@category{split categories},…" in the order
// the reader hands them out (by name, descending).
QString summary(const QIFRead &read)
{
    QStringList registers;
    for (const QVariant &value : read.registers) {
        const QVariantMap account = value.toMap();
        QStringList transactions;
        for (const QVariant &item : transactionsOf(account)) {
            const QVariantMap t = item.toMap();
            QString text = amountOf(t).toString();
            // Tests for the key, not for text: a removed category prints "100", while one left
            // behind empty would print "100@".
            if (t.contains(QStringLiteral("category")))
                text += u'@' + t.value(QStringLiteral("category")).toString();
            // Only split categories are shown, not their amounts, so splits of -30 and -20 to
            // Savings read "{Savings+Savings}".
            QStringList splits;
            for (const QVariant &split : splitsOf(t))
                splits.append(split.toMap().value(QStringLiteral("category")).toString());
            if (!splits.isEmpty())
                text += u'{' + splits.join(u'+') + u'}';
            transactions.append(text);
        }
        // A register left without transactions still prints its name, as "Savings=", and one
        // without a name starts with "=".
        registers.append(account.value(QStringLiteral("name")).toString() + u'=' + transactions.join(u','));
    }
    return registers.join(QStringLiteral(" | "));
}

// Legs pair when they share the day, name each other's account and have opposite amounts: -50 in
// Checking and 50 in Savings on 1/2 leave only the Checking leg, while 1/2 against 1/3 leaves
// both. Against a split transaction it is the plain deposit that goes, whichever was read first;
// dropping the split side would lose its Groceries part. Several splits to one account count by
// their total, so -30 and -20 match a deposit of 50. Two legs of -25 pair despite their equal
// signs when both carry check number 101.
TEST(QIFTransferCleanup, EachTransferWrittenInBothAccountsIsImportedOnce)
{
    // Entries that point at their own account are not transfers. An opening balance keeps its
    // amount and loses only the category; a split of -10 to Checking inside Checking is removed,
    // and the one split left, Food at -20, becomes the category of the -20 transaction. An opening
    // balance that names another register of the file keeps its category.
    const struct
    {
        const char *what;
        // The order of the sections is the order of reading, which decides which of two plain legs
        // stays.
        QString qif;
        const char *expected;
    } cases[] = {
        {"a transfer on one day: the leg read second goes",
         section("Checking", "Bank", "D1/2/05\nT-50\nL[Savings]\n^\n")
             + section("Savings", "Bank", "D1/2/05\nT50\nL[Checking]\n^\n"),
         "Savings= | Checking=-50@Savings"},
        {"the same legs on different days both stay",
         section("Checking", "Bank", "D1/2/05\nT-50\nL[Savings]\n^\n")
             + section("Savings", "Bank", "D1/3/05\nT50\nL[Checking]\n^\n"),
         "Savings=50@Checking | Checking=-50@Savings"},
        {"a split to Savings accounts for the deposit, split read first",
         section("Checking", "Bank", "D1/2/05\nT-50\nS[Savings]\n$-30\nSGroceries\n$-20\n^\n")
             + section("Savings", "Bank", "D1/2/05\nT30\nL[Checking]\n^\n"),
         "Savings= | Checking=-50{Savings+Groceries}"},
        {"a split to Savings accounts for the deposit, deposit read first",
         section("Savings", "Bank", "D1/2/05\nT30\nL[Checking]\n^\n")
             + section("Checking", "Bank", "D1/2/05\nT-50\nS[Savings]\n$-30\nSGroceries\n$-20\n^\n"),
         "Savings= | Checking=-50{Savings+Groceries}"},
        {"two splits to one account pair with the deposit of their total",
         section("Checking", "Bank", "D1/2/05\nT-50\nS[Savings]\n$-30\nS[Savings]\n$-20\n^\n")
             + section("Savings", "Bank", "D1/2/05\nT50\nL[Checking]\n^\n"),
         "Savings= | Checking=-50{Savings+Savings}"},
        {"an opening balance to the account itself loses its category",
         section("Checking", "Bank", "D1/1/05\nT100\nPOpening Balance\nL[Checking]\n^\n"), "Checking=100"},
        {"an opening balance naming another register of the file stays a transfer",
         section("Checking", "Bank", "D1/1/05\nT100\nPOpening Balance\nL[Savings]\n^\n")
             + section("Savings", "Bank", "D1/5/05\nT-5\nLFees\n^\n"),
         "Savings=-5@Fees | Checking=100@Savings"},
        {"a split to the account itself goes, and a single split is folded",
         section("Checking", "Bank", "D1/2/05\nT-20\nS[Checking]\n$-10\nSFood\n$-20\n^\n"), "Checking=-20@Food"},
        {"the same check number pairs equal amounts",
         section("Checking", "Bank", "D1/2/05\nN101\nT-25\nL[Savings]\n^\n")
             + section("Savings", "Bank", "D1/2/05\nN101\nT-25\nL[Checking]\n^\n"),
         "Savings= | Checking=-25@Savings"},
        {"a fund switch between two investment accounts keeps both legs",
         section("Fund A", "Invst", "D1/2/05\nNSellX\nYAcme\nQ5\nT500\nL[Fund B]\n^\n")
             + section("Fund B", "Invst", "D1/2/05\nNBuyX\nYBeta\nQ5\nT500\nL[Fund A]\n^\n"),
         "Fund B=500 | Fund A=500"},
        {"a single split to the brokerage is folded and does not pair",
         section("Brokerage", "Invst", "D1/2/05\nNBuyX\nYAcme\nQ10\nT1000\nL[Checking]\n^\n")
             + section("Checking", "Bank", "D1/2/05\nT-1000\nS[Brokerage]\n$-1000\n^\n"),
         "Checking=-1000@Brokerage | Brokerage=1000@Checking"},
    };
    // Each row is read afresh, and a failing row does not stop the ones after it.
    for (const auto &c : cases)
        EXPECT_EQ(summary(readQIF(c.qif, QStringLiteral("M/d/y"), true)), QString::fromLatin1(c.expected)) << c.what;
}

// The split of -1000 matches the purchase of 1000 although the whole withdrawal is -1010 with
// fees. Here neither leg is dropped: the cash side keeps both splits, and the brokerage leg keeps
// its amount but loses the category that pointed to Checking. In the table above, a lone split to
// the brokerage is folded first, does not pair, and the purchase stays "1000@Checking".
TEST(QIFTransferCleanup, TheCashSideOfAPurchaseMakesTheInvestmentLegAPlainBuy)
{
    const QIFRead read = readQIF(section("Brokerage", "Invst", "D1/2/05\nNBuyX\nYAcme\nQ10\nT1000\nL[Checking]\n^\n")
                                     + section("Checking", "Bank",
                                               "D1/2/05\nT-1010\nS[Brokerage]\n$-1000\nSFees\n$-10\n^\n"),
                                 QStringLiteral("M/d/y"), true);
    EXPECT_EQ(summary(read), QStringLiteral("Checking=-1010{Brokerage+Fees} | Brokerage=1000"));
    const QVariantMap purchase = transactionAt(read.registerNamed(QStringLiteral("Brokerage")), 0);
    // The text says BuyX, so this shows that the leg was retyped after pairing.
    EXPECT_EQ(purchase.value(QStringLiteral("transactionTypeName")).toString(), QStringLiteral("Buy"));
    EXPECT_EQ(purchase.value(QStringLiteral("importSecurityDistributionType")).toInt(), 1);
}

TEST(QIFTransferCleanup, GivesRegistersAndWaitingLegsTheirIdentity)
{
    const QIFRead read = readQIF(section("Checking", "Bank", "D1/2/05\nT-50\nL[Savings]\n^\nD1/3/05\nT-5\nLFood\n^\n")
                                     + section("Savings", "Bank", "D1/2/05\nT50\nL[Checking]\n^\n"),
                                 QStringLiteral("M/d/y"), true);
    const QVariantMap checking = read.registerNamed(QStringLiteral("Checking"));
    const QString registerID = checking.value(QStringLiteral("uniqueID")).toString();
    // Needed before the comparison with rootAccountID below: were both keys missing, two empty
    // strings would compare equal and that check would pass.
    EXPECT_FALSE(registerID.isEmpty());
    EXPECT_NE(registerID, read.registerNamed(QStringLiteral("Savings")).value(QStringLiteral("uniqueID")).toString());
    // The Checking leg was read first and survives the pairing, so it is still at index 0, with
    // the Food entry after it.
    const QVariantMap transfer = transactionAt(checking, 0);
    EXPECT_EQ(transfer.value(QStringLiteral("rootAccountID")).toString(), registerID);
    EXPECT_FALSE(transfer.value(QStringLiteral("uniqueID")).toString().isEmpty());
    // An ordinary entry must lack the key altogether; an empty identifier would fail here too.
    EXPECT_FALSE(transactionAt(checking, 1).contains(QStringLiteral("uniqueID")));
}

// The flag decides only whether the map may be changed; the answer has to be the same either way.
// With false the map stays untouched. With true the brackets and the spaces inside them go, so
// "[Savings]" becomes "Savings", and a name equal to the entry's own account removes the category,
// as "[ Checking ]" does in Checking.
TEST(QIFTransferCleanup, TheTransferTestRenamesOnlyWhenAsked)
{
    const struct
    {
        QVariantMap transaction;
        // A map without a category, holding just check number 0, is expected to count as a
        // transfer as well.
        bool transfer;
        QVariant renamed; // invalid: category removed
    } cases[] = {
        {{{"category", "[Savings]"}, {"account", "Checking"}}, true, QStringLiteral("Savings")},
        {{{"category", "[ Checking ]"}, {"account", "Checking"}}, true, QVariant()},
        {{{"category", "Food"}, {"account", "Checking"}}, false, QStringLiteral("Food")},
        {{{"checkNumber", 0}}, true, QVariant()},
    };
    for (const auto &c : cases) {
        // Both calls work on their own copy, since the function can write to the map it is given.
        QVariantMap unchanged = c.transaction;
        EXPECT_EQ(QIFTransferCleanup::isTransferTransaction(unchanged, false), c.transfer);
        EXPECT_EQ(unchanged, c.transaction);
        QVariantMap renamed = c.transaction;
        EXPECT_EQ(QIFTransferCleanup::isTransferTransaction(renamed, true), c.transfer);
        // A missing key reads as an invalid QVariant, which is how a removed category matches the
        // empty value in the table.
        EXPECT_EQ(renamed.value(QStringLiteral("category")), c.renamed);
    }
}

} // namespace

// A register exported on its own names its account only in its opening
// balance's brackets: that is the register's own account, not a transfer
// to another, at either end of the register and with or without headers;
// other transfers stay transfers. A register the file names keeps its
// name, and an opening balance elsewhere in the register, or under another
// payee, is a transfer like any other.
TEST(QIFTransferCleanup, AnExportedRegistersOpeningBalanceNamesItsOwnAccount)
{
    // Each fragment ends with its own ^ line, so the cases can put them together in any order.
    const char *opening = "D1/1/2025\nT1000.00\nPOpening Balance\nL[Household Checking]\n^\n";
    const char *shop = "D1/14/2025\nT-45.20\nPGrocer\nLGroceries\n^\n";
    // This entry stands first or last in several cases and must keep its category there, which
    // shows that a bracketed name at the end of a register is not enough without the payee.
    const char *transfer = "D1/20/2025\nT-200.00\nPTo the fund\nL[Trip Fund]\n^\n";
    const struct Case
    {
        const char *label;
        QString text;
        // The text before "=" is the register's name. It comes from the account item if there is
        // one, so "My Checking" wins over the bracketed name; otherwise from a qualifying opening
        // balance, trimmed, so "[ Visa ]" gives "Visa"; otherwise it stays empty.
        const char *expected;
    } cases[] = {
        {"type header, oldest first", QStringLiteral("!Type:Bank\n%1%2%3").arg(opening, shop, transfer),
         "Household Checking=1000,-45.2@Groceries,-200@Trip Fund"},
        {"type header, newest first", QStringLiteral("!Type:Bank\n%3%2%1").arg(opening, shop, transfer),
         "Household Checking=-200@Trip Fund,-45.2@Groceries,1000"},
        {"no header, oldest first", QStringLiteral("%1%2%3").arg(opening, shop, transfer),
         "Household Checking=1000,-45.2@Groceries,-200@Trip Fund"},
        {"no header, newest first, line ends of another system",
         QStringLiteral("%3%2%1").arg(opening, shop, transfer).replace(u'\n', QStringLiteral("\r\n")),
         "Household Checking=-200@Trip Fund,-45.2@Groceries,1000"},
        {"credit card, lower-case payee", QStringLiteral("!Type:CCard\nD1/1/2025\nT-80.00\nPopening balance\nL[ Visa ]\n^\n%1").arg(shop),
         "Visa=-80,-45.2@Groceries"},
        // Exported under another name than the file's account item gives:
        // still the register's own opening balance, no account of the other name.
        {"an account item names it otherwise",
         QStringLiteral("!Account\nNMy Checking\nTBank\n^\n!Type:Bank\n%1%2").arg(opening, shop),
         "My Checking=1000,-45.2@Groceries"},
        {"an account item names it otherwise, newest first",
         QStringLiteral("!Account\nNVisa\nTCCard\n^\n!Type:CCard\n%1D1/1/2025\nT-1000.00\nPOpening Balance\nL[Visa Card]\n^\n").arg(shop),
         "Visa=-45.2@Groceries,-1000"},
        {"the opening balance in the middle", QStringLiteral("!Type:Bank\n%2%1%3").arg(opening, shop, transfer),
         "=-45.2@Groceries,1000@Household Checking,-200@Trip Fund"},
        {"another payee", QStringLiteral("!Type:Bank\nD1/1/2025\nT1000.00\nPFirst deposit\nL[Household Checking]\n^\n%1").arg(shop),
         "=1000@Household Checking,-45.2@Groceries"},
        {"an unbracketed category", QStringLiteral("!Type:Bank\nD1/1/2025\nT1000.00\nPOpening Balance\nLGifts\n^\n%1").arg(shop),
         "=1000@Gifts,-45.2@Groceries"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const QIFRead read = readQIF(c.text, QStringLiteral("M/d/y"), true);
        EXPECT_EQ(summary(read), QString::fromLatin1(c.expected));
        // The bracketed name must not bring a second register into being. It stops the test on
        // failure, as the loop below looks at the first register only.
        ASSERT_EQ(read.registers.size(), 1);
        // Picks the opening balances that lost their category, in any letter case because one row
        // writes "Opening balance". Those that keep one, such as "1000@Gifts" or the one in the
        // middle of the register, are passed over.
        for (const QVariant &item : transactionsOf(read.reg(0)))
            if (item.toMap().value(QStringLiteral("payee")).toString().compare(QLatin1String("Opening Balance"), Qt::CaseInsensitive) == 0
                && !item.toMap().contains(QStringLiteral("category"))) {
                EXPECT_FALSE(item.toMap().value(QStringLiteral("categoryIsTransfer")).toBool()) << "no transfer left";
                // The sign alone decides, whatever the kind of register: -80 on the credit card is
                // a Withdrawal and 1000 in the bank register a Deposit.
                EXPECT_EQ(item.toMap().value(QStringLiteral("transactionTypeName")).toString(),
                          amountOf(item.toMap()).isNegative() ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit"))
                    << "typed by its sign, no longer a transfer";
            }
    }
}
