/*
 * Checks how QIF text turns into registers, transactions and problems. Most tests parse a literal
 * through readQIF with a date pattern and look fields up by key; some drive QIFUtilities
 * themselves, to reach the category list, the delegate or a file. Much depends on what came
 * earlier in the text: an account item names the section after it, and one investment action
 * changes how the records behind it are read. The tests go from sections to single fields, dates,
 * unreadable records, files and large numbers, and end with two parses at once.
 */
#include "OutsideNumbers.h"
#include "QIFTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

namespace {

const QString kKeyName = QStringLiteral("name");
// In the tests below 0 is the type of a !Type:Bank section, 4 of a !Type:Invst section and 9 of a
// securities list.
const QString kKeyType = QStringLiteral("registerType");

TEST(QIFReaderSections, ASingleBankSectionIsOneUnnamedRegister)
{
    const QIFRead read = readQIF(QStringLiteral("!Type:Bank\nD1/2/05\nT-5.00\nPShop\n^\nD1/3/05\nT7\n^\n"));
    ASSERT_EQ(read.registers.size(), 1);
    const QVariantMap bank = read.reg(0);
    EXPECT_EQ(bank.value(kKeyType).toInt(), 0);
    // No account item came before the section, so the name key is absent, not present with an
    // empty value.
    EXPECT_FALSE(bank.contains(kKeyName));
    ASSERT_EQ(transactionsOf(bank).size(), 2);
    const QVariantMap first = transactionAt(bank, 0);
    // The section's header line stays with its first transaction, filed under its own first
    // character like any other field.
    EXPECT_EQ(first.value(QStringLiteral("!")).toString(), QStringLiteral("Type:Bank"));
    EXPECT_EQ(first.value(QStringLiteral("date")).toDateTime(), utcDay(2005, 1, 2));
    EXPECT_EQ(amountOf(first), D("-5"));
    EXPECT_EQ(first.value(QStringLiteral("payee")).toString(), QStringLiteral("Shop"));
    // Neither an action nor a category is written, so the sign of the amount names the type: -5 is
    // a Withdrawal, 7 a Deposit.
    EXPECT_EQ(first.value(QStringLiteral("transactionTypeName")).toString(), QStringLiteral("Withdrawal"));
    EXPECT_EQ(transactionAt(bank, 1).value(QStringLiteral("transactionTypeName")).toString(), QStringLiteral("Deposit"));
    EXPECT_TRUE(first.value(QStringLiteral("import")).toBool());
    EXPECT_TRUE(read.problems.isEmpty());
}

TEST(QIFReaderSections, AccountItemsNameTheSectionsThatFollow)
{
    // The block between the two AutoSwitch lines only lists the accounts. Each one comes again
    // right before its own section, and two registers are expected in all, so the list entries
    // make none of their own.
    const QIFRead read = readQIF(QStringLiteral("!Option:AutoSwitch\n!Account\nNChecking\nTBank\n^\nNSavings\nTBank\n^\n"
                                                "!Clear:AutoSwitch\n"
                                                "!Account\nNChecking\nTBank\nB100.00\n^\n!Type:Bank\nD1/2/05\nT-5\n^\n"
                                                "!Account\nNSavings \nTBank\n^\n!Type:Bank\nD1/2/05\nT5\n^\n"));
    ASSERT_EQ(read.registers.size(), 2);
    // Sorted by name, descending.
    EXPECT_EQ(read.reg(0).value(kKeyName).toString(), QStringLiteral("Savings "));
    EXPECT_EQ(read.reg(1).value(kKeyName).toString(), QStringLiteral("Checking"));
    // The balance comes from the B line of the account item, not from a transaction.
    EXPECT_EQ(amountOf(read.reg(1), QStringLiteral("balance")), D("100"));
    // The register's name, trimmed, is each transaction's account.
    EXPECT_EQ(transactionAt(read.reg(0), 0).value(QStringLiteral("account")).toString(), QStringLiteral("Savings"));
    EXPECT_EQ(transactionsOf(read.reg(1)).size(), 1);
}

TEST(QIFReaderSections, CategoryListsAreSkippedOnlyWhenWrittenAsTheHeaderIs)
{
    // The two list items leave neither a register nor a transaction behind; only the bank record
    // after them counts.
    const QIFRead leading = readQIF(QStringLiteral("!Type:Cat\nNFood\nE\n^\nNRent\n^\n!Type:Bank\nD1/2/05\nT-5\n^\n"));
    ASSERT_EQ(leading.registers.size(), 1);
    EXPECT_EQ(leading.reg(0).value(kKeyType).toInt(), 0);
    EXPECT_EQ(transactionsOf(leading.reg(0)).size(), 1);

    // Written in lower case, the header does not start a list to skip. Its item joins the bank
    // register, the register's type becomes 2, and D is read as a description and not as a date.
    const QIFRead lower = readQIF(QStringLiteral("!Type:Bank\nD1/2/05\nT-5\n^\n!type:cat\nNFood\nDGroceries\n^\n"));
    ASSERT_EQ(lower.registers.size(), 1);
    EXPECT_EQ(lower.reg(0).value(kKeyType).toInt(), 2);
    ASSERT_EQ(transactionsOf(lower.reg(0)).size(), 2);
    const QVariantMap food = transactionAt(lower.reg(0), 1);
    EXPECT_EQ(food.value(kKeyName).toString(), QStringLiteral("Food"));
    EXPECT_EQ(food.value(QStringLiteral("description")).toString(), QStringLiteral("Groceries"));
}

TEST(QIFReaderSections, TheCategoryListMakesNoRegisterButItsKindsAreKept)
{
    const QIFRead read = readQIF(QStringLiteral("!Type:Cat\nNSalary\nDWages\nI\n^\nNRent\nE\n^\nNOther\n^\n"
                                                "!Type:Bank\nD1/2/05\nT-5\nLRent\n^\n"));
    ASSERT_EQ(read.registers.size(), 1);
    EXPECT_EQ(read.reg(0).value(kKeyType).toInt(), 0);
    // A parser of its own is used here, because the list is asked of the parser and is not among
    // its registers.
    QIFUtilities parser(QStringLiteral("!Type:Cat\nNSalary\nDWages\nI\n^\nNRent\nE\n^\nNOther\n^\n"
                                       "!Type:Bank\nD1/2/05\nT-5\nLRent\n^\nD1/3/05\nT5\n^\n"),
                        QStringLiteral("M/d/yy"));
    parser.parseWithNoCallback();
    const QList<QVariantMap> list = parser.categoryList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(0).value(kKeyName).toString(), QStringLiteral("Salary"));
    EXPECT_TRUE(list.at(0).contains(QStringLiteral("I")));
    EXPECT_EQ(list.at(1).value(kKeyName).toString(), QStringLiteral("Rent"));
    EXPECT_TRUE(list.at(1).contains(QStringLiteral("E")));
    EXPECT_FALSE(list.at(1).contains(QStringLiteral("I")));
    EXPECT_FALSE(list.at(2).contains(QStringLiteral("I")) || list.at(2).contains(QStringLiteral("E")));
    // A bank record after the list is no entry of it.
    EXPECT_EQ(parser.parsedRegisters().size(), 1);
}

TEST(QIFReaderSections, ShortItemsAndBalanceOnlyRegistersGo)
{
    // A lone T line is three keys (import, splits, amount) in an unnamed
    // register, four in a named one.
    const QIFRead unnamed = readQIF(QStringLiteral("!Type:Bank\nD1/2/05\nT1\n^\nT2\n^\n"));
    EXPECT_EQ(transactionsOf(unnamed.reg(0)).size(), 1);
    const QIFRead named =
        readQIF(QStringLiteral("!Account\nNCash box\nTCash\n^\n!Type:Cash\nD1/2/05\nT1\n^\nT2\n^\n"));
    // The fourth key is the account, which each transaction takes from its register's name. It is
    // enough to keep the same lone T2 that was dropped above.
    EXPECT_EQ(transactionsOf(named.reg(0)).size(), 2);

    const QIFRead balanceOnly = readQIF(QStringLiteral("!Type:Bank\nD1/2/05\nT1\n^\n"
                                                       "!Account\nNOld\nTBank\n^\n!Type:Bank\nBOpening\n^\n"));
    // The Old register held nothing but an opening balance and is gone. That the one left has no
    // name shows it is the first section.
    ASSERT_EQ(balanceOnly.registers.size(), 1);
    EXPECT_FALSE(balanceOnly.reg(0).contains(kKeyName));
}

TEST(QIFReaderSections, TextWithoutHeadersIsReadAsOneBankRegister)
{
    const QIFRead read = readQIF(QStringLiteral("D1/2/05\nT-5\n^\n"));
    ASSERT_EQ(read.registers.size(), 1);
    EXPECT_EQ(read.reg(0).value(kKeyType).toInt(), 0);
    EXPECT_EQ(transactionsOf(read.reg(0)).size(), 1);
    // A null text still gives one register, with no transactions in it.
    const QIFRead empty = readQIF(QString());
    ASSERT_EQ(empty.registers.size(), 1);
    EXPECT_TRUE(transactionsOf(empty.reg(0)).isEmpty());
}

// One transaction's fields in a bank register.
QVariantMap bankTransaction(const QString &fields, std::optional<int> limit = 31)
{
    // The fields must end in a newline, since the closing ^ is put right behind them and would
    // otherwise become part of the last field. The date is already supplied, so a case names only
    // what it is about.
    const QIFRead read = readQIF(QStringLiteral("!Type:Bank\nD1/2/05\n") + fields + QStringLiteral("^\n"),
                                 QStringLiteral("M/d/y"), false, limit);
    EXPECT_TRUE(read.problems.isEmpty()) << fields.toStdString();
    return transactionAt(read.reg(0), 0);
}

TEST(QIFReaderFields, EachFieldIsReadByItsCode)
{
    const QString forty = QString(40, u'A');
    // What a field means depends on its text: N1001 is check number 1001, while NATM gives check
    // number 0 and the type Transfer. In a category a leading * is dropped and a slash stays, but
    // text before a bracketed account goes, so "/Business[Savings]" becomes "[Savings]". With the
    // limit of 31, a bracketed name of 40 letters is cut to 30: the opening bracket and the
    // letters make up the 31, and the closing bracket comes on top.
    const struct
    {
        QString fields;
        const char *key;
        QVariant value;
    } cases[] = {
        {QStringLiteral("T1,234.56\n"), "amount", QVariant::fromValue(D("1234.56"))},
        {QStringLiteral("T12,345,678,901,234,567.89\n"), "amount", QVariant::fromValue(D("12345678901234567.89"))},
        {QStringLiteral("T-5\nO9.95\n"), "commission", QVariant::fromValue(D("-9.95"))},
        {QStringLiteral("T-5\nNATM\n"), "checkNumber", 0},
        {QStringLiteral("T-5\nNATM\n"), "transactionTypeName", QStringLiteral("Transfer")},
        {QStringLiteral("T-5\nN1001\n"), "checkNumber", 1001},
        {QStringLiteral("T-5\nN1001\nLRent\n"), "transactionTypeName", QStringLiteral("Check")},
        {QStringLiteral("T-5\nL*Groceries\n"), "category", QStringLiteral("Groceries")},
        {QStringLiteral("T-5\nLFood/Personal\n"), "category", QStringLiteral("Food/Personal")},
        {QStringLiteral("T-5\nL/Business[Savings]\n"), "category", QStringLiteral("[Savings]")},
        {QStringLiteral("T-5\nL[Savings]\n"), "transactionTypeName", QStringLiteral("Transfer")},
        {QStringLiteral("T-5\nL[") + forty + QStringLiteral("]\n"), "category",
         QString(u'[' + QString(30, u'A') + u']')},
        {QStringLiteral("T-5\nVPayment\n"), "transactionTypeName", QStringLiteral("Payment")},
        {QStringLiteral("T-5\nMrent; March\n"), "memo", QStringLiteral("rent; March")},
        {QStringLiteral("T-5\nMsee ^ below\n"), "memo", QStringLiteral("see ^ below")},
        {QStringLiteral("T-5\nCX\n"), "C", QStringLiteral("X")},
        // A positive amount written in a withdrawal's action is made negative.
        {QStringLiteral("T5\nLRent\nVWithdrawal\n"), "amount", QVariant::fromValue(D("-5"))},
    };
    for (const auto &c : cases) {
        const QVariantMap transaction = bankTransaction(c.fields);
        EXPECT_EQ(transaction.value(QString::fromLatin1(c.key)), c.value) << c.fields.toStdString();
    }
    // Passing nullopt turns the limit off, so all 40 letters come back.
    const QVariantMap unlimited = bankTransaction(QStringLiteral("T-5\nL[") + forty + QStringLiteral("]\n"), std::nullopt);
    EXPECT_EQ(unlimited.value(QStringLiteral("category")).toString(), u'[' + forty + u']');
}

TEST(QIFReaderFields, SplitLinesMakeOneSplitEach)
{
    // Each S line opens a split, and the E and $ lines after it belong to that split until the
    // next S. The three amounts, -30, -15 and -5, add up to the -50 of the transaction.
    const QVariantMap transaction =
        bankTransaction(QStringLiteral("T-50\nSFood\nEweekly\n$-30\nE\nS[Savings]\n$-15\nS\n$-5\n"));
    const QVariantList splits = splitsOf(transaction);
    ASSERT_EQ(splits.size(), 3);
    const QVariantMap food = splits.at(0).toMap();
    EXPECT_EQ(food.value(QStringLiteral("category")).toString(), QStringLiteral("Food"));
    EXPECT_EQ(food.value(QStringLiteral("memo")).toString(), QStringLiteral("weekly"));
    EXPECT_EQ(amountOf(food), D("-30"));
    EXPECT_TRUE(food.value(QStringLiteral("isSplit")).toBool());
    EXPECT_FALSE(food.contains(QStringLiteral("transfer")));
    const QVariantMap savings = splits.at(1).toMap();
    // In a split the brackets are taken off and the transfer flag says what they meant. The
    // category of a whole transaction keeps them, as the table above shows.
    EXPECT_EQ(savings.value(QStringLiteral("category")).toString(), QStringLiteral("Savings"));
    EXPECT_TRUE(savings.value(QStringLiteral("transfer")).toBool());
    // A lone E is too short to be a field: the memo stays with the first split.
    EXPECT_FALSE(savings.contains(QStringLiteral("memo")));
    // A bare S still opens a split. Without that, its -5 would fall to the Savings split before
    // it.
    EXPECT_EQ(splits.at(2).toMap().value(QStringLiteral("category")).toString(), QString());
    // The split lines now live in the list of splits, so their raw codes must not stay on the
    // transaction as well.
    EXPECT_FALSE(transaction.contains(QStringLiteral("S")));
    EXPECT_FALSE(transaction.contains(QStringLiteral("$")));
}

// One transaction's fields in an investment register.
QVariantMap investmentTransaction(const QString &fields)
{
    const QIFRead read = readQIF(QStringLiteral("!Type:Invst\nD1/2/05\n") + fields + QStringLiteral("^\n"));
    // The type is checked on each use, so a case cannot pass while its lines are read with their
    // bank meanings.
    EXPECT_EQ(read.reg(0).value(kKeyType).toInt(), 4);
    return transactionAt(read.reg(0), 0);
}

TEST(QIFReaderFields, InvestmentActionsAndQuantities)
{
    const struct
    {
        const char *fields;
        const char *type;
        const char *shares; // nullptr: none
        // The order of lines matters. With NSellX ahead of Q10 the sale is known and the shares
        // become -10 at once. With Q10 first they stay at 10, and the flag says that the sign
        // still has to be turned.
        bool flipLeft;
        int distribution;
    } cases[] = {
        {"NSellX\nQ10\nT100\n", "Sell", "-10", false, 2},
        {"Q10\nNSellX\nT100\n", "Sell", "10", true, 2},
        {"NShrsOut\nQ5\n", "Move Shares", "-5", false, 0},
        {"NSell\nQ3\nT30\n", "Sell", "-3", false, 1},
        {"NBuy\nQ3\nT-30\n", "Buy", "3", false, 1},
        {"NStkSplit\nQ20\n", "Split", "20", false, 0},
        {"NDiv\nT5\n", "Dividend", nullptr, false, 1},
        {"NReinvDiv\nT5\n", "Dividend", nullptr, false, 3},
        {"NMiscExp\nT-5\n", "Withdrawal", nullptr, false, 2},
        {"NXIn\nT5\n", "Transfer", nullptr, false, 2},
        {"NFancyAction\nT5\n", "FancyAction", nullptr, false, 0},
    };
    for (const auto &c : cases) {
        const QVariantMap t = investmentTransaction(QString::fromLatin1(c.fields));
        EXPECT_EQ(t.value(QStringLiteral("transactionTypeName")).toString(), QString::fromLatin1(c.type)) << c.fields;
        // The action as written is cut out of the case itself: what follows the first capital N,
        // up to the end of that line. "Q10, NSellX, T100" on three lines gives SellX. A new case
        // must therefore have no capital N ahead of its N line.
        EXPECT_EQ(t.value(QStringLiteral("originalTransactionTypeName")).toString(),
                  QString::fromLatin1(c.fields).section(u'N', 1).section(u'\n', 0, 0))
            << c.fields;
        if (c.shares)
            EXPECT_EQ(amountOf(t, QStringLiteral("numberOfShares")), D(c.shares)) << c.fields;
        else
            EXPECT_FALSE(t.contains(QStringLiteral("numberOfShares"))) << c.fields;
        EXPECT_EQ(t.value(QStringLiteral("flipQuantitySign")).toBool(), c.flipLeft) << c.fields;
        // A missing key reads as 0 here, just as a missing flag reads as false above, so these two
        // checks do not tell an absent key from a stored 0 or false.
        EXPECT_EQ(t.value(QStringLiteral("importSecurityDistributionType")).toInt(), c.distribution) << c.fields;
    }
    EXPECT_TRUE(investmentTransaction(QStringLiteral("NStkSplit\nQ20\n"))
                    .value(QStringLiteral("calculateStockSplitQuantity"))
                    .toBool());
    // Cash: the sign of the amount decides.
    const QVariantMap deposit = investmentTransaction(QStringLiteral("NCash\nT100\n"));
    // The action Cash says nothing about direction, and the amount keeps its sign: 100 stays 100
    // and -100 stays -100.
    EXPECT_EQ(deposit.value(QStringLiteral("transactionTypeName")).toString(), QStringLiteral("Deposit"));
    EXPECT_EQ(amountOf(deposit), D("100"));
    const QVariantMap withdrawal = investmentTransaction(QStringLiteral("NCash\nT-100\n"));
    EXPECT_EQ(withdrawal.value(QStringLiteral("transactionTypeName")).toString(), QStringLiteral("Withdrawal"));
    EXPECT_EQ(amountOf(withdrawal), D("-100"));
}

TEST(QIFReaderFields, ABuyInABankRegisterSwitchesToInvestmentActions)
{
    // The first record is read as a bank one, so N12 is a check number. NBuy in the second turns
    // the register to investments, and NSellX in the third is then an action. The first keeps what
    // it was read as.
    const QIFRead read = readQIF(QStringLiteral("!Type:Bank\nD1/2/05\nT-5\nN12\n^\nD1/3/05\nNBuy\nYAcme\nQ2\nT-20\n^\n"
                                                "D1/4/05\nNSellX\nQ1\n^\n"));
    ASSERT_EQ(read.registers.size(), 1);
    EXPECT_EQ(read.reg(0).value(kKeyType).toInt(), 4);
    EXPECT_EQ(transactionAt(read.reg(0), 0).value(QStringLiteral("checkNumber")).toInt(), 12);
    const QVariantMap sale = transactionAt(read.reg(0), 2);
    EXPECT_EQ(sale.value(QStringLiteral("transactionTypeName")).toString(), QStringLiteral("Sell"));
    EXPECT_FALSE(sale.contains(QStringLiteral("checkNumber")));
}

TEST(QIFReaderFields, SecuritiesGiveTheirSymbols)
{
    // The list writes the name with a space at its end and the Y line without one. They match only
    // because the space is trimmed.
    const QIFRead read = readQIF(QStringLiteral("!Type:Security\nNAcme Corp \nSACME\nTStock\n^\n"
                                                "!Type:Invst\nD1/2/05\nNBuy\nYAcme Corp\nQ2\nT-20\n^\n"
                                                "D1/3/05\nNBuy\nYOther\nQ2\nT-20\n^\n"));
    ASSERT_EQ(read.registers.size(), 2);
    // The test does not rely on the order of the two registers and tells them apart by their type.
    const QVariantMap securities = read.reg(0).value(kKeyType).toInt() == 9 ? read.reg(0) : read.reg(1);
    const QVariantMap investments = read.reg(0).value(kKeyType).toInt() == 9 ? read.reg(1) : read.reg(0);
    const QVariantMap acme = transactionAt(securities, 0);
    EXPECT_EQ(acme.value(kKeyName).toString(), QStringLiteral("Acme Corp"));
    EXPECT_EQ(acme.value(QStringLiteral("symbol")).toString(), QStringLiteral("ACME"));
    EXPECT_EQ(acme.value(QStringLiteral("securityType")).toString(), QStringLiteral("Stock"));
    EXPECT_EQ(transactionAt(investments, 0).value(QStringLiteral("symbol")).toString(), QStringLiteral("ACME"));
    // Other is not in the list, so the symbol key is absent, not empty.
    EXPECT_FALSE(transactionAt(investments, 1).contains(QStringLiteral("symbol")));
}

TEST(QIFReaderDates, DatesAreReadByTheFormatAlone)
{
    // The format is not guessed from the text, but it is read with some give: "1/ 5'01" fits both
    // M/d'yy and M/d/yy, with the apostrophe as a separator and the space as padding. A dot where
    // the format has a slash is refused, so "25.12.2005" fits d.M.y only. Two-digit years fall in
    // two centuries: 99 is 1999 and 05 is 2005.
    const struct
    {
        const char *format;
        const char *text;
        QDate date; // null: reported
    } cases[] = {
        {"M/d'yy", "1/ 5'01", QDate(2001, 1, 5)},
        {"M/d/yy", "1/ 5'01", QDate(2001, 1, 5)},
        {"M/d/y", "12/25/99", QDate(1999, 12, 25)},
        {"M/d/y", "12/25/05", QDate(2005, 12, 25)},
        {"d.M.y", "25.12.2005", QDate(2005, 12, 25)},
        {"M/d/y", "13/45/05", QDate()},
        {"M/d/y", "25.12.2005", QDate()},
        // Before the first trusted day.
        {"M/d/yyyy", "8/31/1969", QDate()},
        {"M/d/yyyy", "9/2/1969", QDate(1969, 9, 2)},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // The second record has no date on purpose. When the first one is refused, it is the one
        // transaction left, which shows that a bad date costs only its own record.
        const QIFRead read = readQIF(QStringLiteral("!Type:Bank\nD") + text + QStringLiteral("\nT-5\n^\nPSecond\nT1\n^\n"),
                                     QString::fromLatin1(c.format));
        const QVariantList transactions = transactionsOf(read.reg(0));
        if (c.date.isValid()) {
            EXPECT_TRUE(read.problems.isEmpty()) << c.format << " " << c.text;
            EXPECT_EQ(transactions.value(0).toMap().value(QStringLiteral("date")).toDateTime(),
                      c.date.startOfDay(QTimeZone::utc()))
                << c.format << " " << c.text;
        } else {
            EXPECT_EQ(read.problems, (QVTImportProblems{{2, QStringLiteral("date"), text}})) << c.format << " " << c.text;
            EXPECT_EQ(transactions.size(), 1) << c.format << " " << c.text;
        }
    }
}

TEST(QIFReaderDates, WithoutAFormatDatesStayAsWrittenUntilOneIsChosen)
{
    QIFUtilities parser(QStringLiteral("!Type:Cat\nNFood\n^\n!Type:Bank\nD25/12/05\nT-5\n^\n"));
    parser.setTimeZone(QTimeZone::utc());
    int callbacks = 0;
    QVariantList delivered;
    // The delegate counts its calls as well as keeping the registers, so a delivery that comes too
    // early or twice is noticed.
    parser.setDelegate([&](QIFUtilities &, const QVariantList &registers) {
        ++callbacks;
        delivered = registers;
    });
    parser.beginParsing();
    // No format was given, so parsing stops short of delivering. The caller can look at a date
    // from the text and choose.
    EXPECT_EQ(callbacks, 0);
    // The sample date is the text as written. The format offered, M/d/yy, does not fit 25/12/05,
    // which is why the caller sets another before going on.
    EXPECT_EQ(parser.QIFDateString(), QStringLiteral("25/12/05"));
    EXPECT_EQ(parser.dateFormat(), QStringLiteral("M/d/yy"));
    parser.setDateFormat(QStringLiteral("d/M/yy"));
    // This goes on with the same text, which is not given again. The one delivery then has its
    // dates read by the new format.
    parser.continueParse();
    EXPECT_EQ(callbacks, 1);
    // The category list at the top of the text makes no register, so only the bank section is
    // delivered.
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(transactionAt(delivered.at(0).toMap(), 0).value(QStringLiteral("date")).toDateTime(),
              utcDay(2005, 12, 25));
}

TEST(QIFReaderProblems, UnreadableRecordsAreSkippedAndReported)
{
    const QString text = QStringLiteral("!Type:Bank\n"     // 1
                                        "D1/2/05\nT-5\n^\n" // 2-4
                                        "D1/3/05\nTabc\nQnone\n^\n" // 5-8, one report
                                        "D1/4/05\nT-1\nSFood\n$lots\n^\n" // 9-13
                                        "D1/5/05\nT-2\n^\n" // 14-16
                                        "D1/6/05\nT-3\nPLast"); // 17-19, never ended
    const QIFRead read = readQIF(text);
    EXPECT_EQ(read.problems, (QVTImportProblems{{6, QStringLiteral("amount"), QStringLiteral("abc")},
                                                {12, QStringLiteral("amount"), QStringLiteral("lots")},
                                                {19, QStringLiteral("unterminated"), QStringLiteral("PLast")}}));
    const QVariantList transactions = transactionsOf(read.reg(0));
    ASSERT_EQ(transactions.size(), 2);
    EXPECT_EQ(amountOf(transactions.at(0).toMap()), D("-5"));
    EXPECT_EQ(amountOf(transactions.at(1).toMap()), D("-2"));
}

TEST(QIFReaderProblems, ASkippedRecordStillSwitchesToInvestmentActions)
{
    // The Buy record is lost to its date, 13/45/05, but its action must still count. Otherwise
    // NSellX in the next record would be read by the bank rules, with no Sell and no shares of -5.
    const QIFRead read = readQIF(QStringLiteral("!Type:Bank\nD1/2/05\nT-5\n^\nD13/45/05\nNBuy\nQ5\n^\n"
                                                "D1/3/05\nNSellX\nQ5\n^\n"));
    EXPECT_EQ(read.problems, (QVTImportProblems{{5, QStringLiteral("date"), QStringLiteral("13/45/05")}}));
    EXPECT_EQ(read.reg(0).value(kKeyType).toInt(), 4);
    // The skipped record takes no place in the list, so the sale is at index 1 and not 2.
    const QVariantMap sale = transactionAt(read.reg(0), 1);
    EXPECT_EQ(sale.value(QStringLiteral("transactionTypeName")).toString(), QStringLiteral("Sell"));
    EXPECT_EQ(amountOf(sale, QStringLiteral("numberOfShares")), D("-5"));
}

TEST(QIFReaderFiles, FilesAreReadThroughTheImportTextReader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cafe.qif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes E9 and E8 are é and è in Latin-1 and do not form valid UTF-8 here, so reading the
    // file as plain UTF-8 would spoil the payee. The CRLF line ends must not leave a carriage
    // return on the fields.
    file.write("!Type:Bank\r\nD1/2/05\r\nT-5\r\nPCaf\xE9 Cr\xE8me\r\n^\r\n");
    file.close();
    mirvo::Error error;
    // This only makes the parser. Nothing is delivered until beginParsing runs, and the optional
    // has to be checked before it is used.
    std::optional<QIFUtilities> parser = QIFUtilities::fromFileAtPath(path, QStringLiteral("M/d/y"), &error);
    ASSERT_TRUE(parser);
    parser->beginParsing();
    EXPECT_EQ(transactionAt(parser->registers().value(0).toMap(), 0).value(QStringLiteral("payee")).toString(),
              QStringLiteral("Café Crème"));

    // A file that is not there gives no parser at all, so the reason can only come back through
    // the error argument.
    const std::optional<QIFUtilities> missing =
        QIFUtilities::fromFileAtPath(dir.filePath(QStringLiteral("none.qif")), QStringLiteral("M/d/y"), &error);
    EXPECT_FALSE(missing);
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(error.code(), 260);
}

// Each number the decimal holds is its exact value; any other leaves its
// field missing: never not-a-number, never zero, never rounded.
void expectExactOrMissing(const QVariantMap &dictionary, const char *key, const std::optional<QString> &exact)
{
    // The expected text is handed in, not taken from the number here, because the commission is
    // compared with a different text from the other fields.
    SCOPED_TRACE(key);
    const QString name = QString::fromLatin1(key);
    ASSERT_EQ(dictionary.contains(name), exact.has_value());
    if (exact) {
        // The type is checked before the text, so a value kept as a string does not pass for a
        // decimal.
        ASSERT_EQ(dictionary.value(name).metaType(), QMetaType::fromType<mirvo::Decimal>());
        EXPECT_EQ(amountOf(dictionary, name).toString(), *exact);
    }
}

TEST(QIFReaderAmounts, NumbersTheDecimalCannotHoldAreMissing)
{
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        SCOPED_TRACE(c.text.toStdString());
        // The same number stands in three places that are read apart from each other: the
        // account's balance, the transaction's amount and the split's amount.
        const QIFRead bank = readQIF(
            QStringLiteral("!Account\nNChecking\nTBank\nB%1\n^\n!Type:Bank\nD1/2/05\nT%1\nSFood\n$%1\n^\n").arg(c.text));
        // A number too large or too long is not treated like "abc": nothing is reported, the
        // record stays and only the field is missing.
        EXPECT_TRUE(bank.problems.isEmpty());
        ASSERT_EQ(bank.registers.size(), 1);
        expectExactOrMissing(bank.reg(0), "balance", c.exactText());
        const QVariantMap payment = transactionAt(bank.reg(0), 0);
        expectExactOrMissing(payment, "amount", c.exactText());
        ASSERT_EQ(splitsOf(payment).size(), 1) << "a split whose amount is missing is still a split";
        expectExactOrMissing(splitsOf(payment).at(0).toMap(), "amount", c.exactText());

        const QIFRead investment =
            readQIF(QStringLiteral("!Type:Invst\nD1/2/05\nNBuy\nYAcme\nI%1\nQ%1\nO%1\nT%1\n^\n").arg(c.text));
        EXPECT_TRUE(investment.problems.isEmpty());
        const QVariantMap buy = transactionAt(investment.reg(0), 0);
        expectExactOrMissing(buy, "price", c.exactText());
        expectExactOrMissing(buy, "numberOfShares", c.exactText());
        // A commission is stored with its sign turned, as O9.95 is read as -9.95, so its expected
        // text is its own.
        expectExactOrMissing(buy, "commission", c.exactText(0, true));
        expectExactOrMissing(buy, "amount", c.exactText());
    }
}

TEST(QIFReaderAmounts, APlainAmountTooLongToHoldIsMissing)
{
    // Digits alone, past the largest number or past 38 significant digits:
    // missing, where the plain reading gave not-a-number or rounded.
    const QString huge = QLatin1Char('1') + QString(200, QLatin1Char('0'));
    const QString wide = QString(39, QLatin1Char('7'));
    // The first number is a 1 with 200 zeros: one significant digit, but out of range. The second
    // has 39 digits. The third has 38 before the point, and the .50 takes it past what can be
    // held, so it must not be rounded to fit.
    const QIFRead read = readQIF(QStringLiteral("!Type:Bank\nD1/2/05\nT%1\nPA\n^\nD1/2/05\nT-%2\nPB\n^\nD1/2/05\nT-%3.50\nPC\n^\n")
                                     .arg(huge, wide, QString(38, QLatin1Char('1'))));
    EXPECT_TRUE(read.problems.isEmpty());
    // All three records stay, each with its date and payee; only their amounts are gone.
    ASSERT_EQ(transactionsOf(read.reg(0)).size(), 3);
    EXPECT_FALSE(transactionAt(read.reg(0), 0).contains(QStringLiteral("amount")));
    EXPECT_FALSE(transactionAt(read.reg(0), 1).contains(QStringLiteral("amount")));
    EXPECT_FALSE(transactionAt(read.reg(0), 2).contains(QStringLiteral("amount")));
}

TEST(QIFReaderThreads, ParsesOnTwoThreadsKeepTheirOwnFormats)
{
    QString monthFirst = QStringLiteral("!Type:Bank\n");
    QString dayFirst = QStringLiteral("!Type:Bank\n");
    // The days run from 1 to 28, the length of February 2005. Both texts therefore name the same
    // dates, once as 2/5/05 and once as 5/2/05.
    for (int i = 0; i < 400; ++i) {
        monthFirst += QStringLiteral("D2/%1/05\nT-1\n^\n").arg(i % 28 + 1);
        dayFirst += QStringLiteral("D%1/2/05\nT-1\n^\n").arg(i % 28 + 1);
    }
    QVariantList first;
    QVariantList second;
    // Each thread fills its own list, and the lists are read only after both joins, so they need
    // no lock.
    std::thread a([&] { first = readQIF(monthFirst, QStringLiteral("M/d/yy")).registers; });
    std::thread b([&] { second = readQIF(dayFirst, QStringLiteral("d/M/yy")).registers; });
    a.join();
    b.join();
    for (const QVariantList *registers : {&first, &second}) {
        const QVariantList transactions = transactionsOf(registers->value(0).toMap());
        // A pattern leaking from one parse to the other would show here or below. Read day first,
        // 2/13/05 has month 13 and would be dropped from the 400, while 2/5/05 would turn into the
        // 2nd of May.
        ASSERT_EQ(transactions.size(), 400);
        // Record i has the same day in both texts: i = 30 gives 30 % 28 + 1 = 3, the 3rd of
        // February.
        for (qsizetype i = 0; i < transactions.size(); ++i)
            EXPECT_EQ(transactions.at(i).toMap().value(QStringLiteral("date")).toDateTime(),
                      utcDay(2005, 2, int(i % 28 + 1)));
    }
}

} // namespace
