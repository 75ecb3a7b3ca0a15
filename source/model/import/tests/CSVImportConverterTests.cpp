/*
 * Tests how rows of CSV text become transactions, given one code per column. Most tests pass text
 * through readText() or convert(), which split it into rows and run a converter bound to the test
 * document; a few call the converter's own functions directly. A reading has two halves, the
 * transactions and the rows left out with their line, field and text, and many tests check both,
 * so that no row vanishes unnoticed or comes in with an invented date or amount. The code numbers
 * used throughout are 1 date, 2 payee, 3 category, 4 memo, 5 amount, 6 withdrawal, 7 deposit and 8
 * check number.
 */
#include "routing/QVTCSVImportConverter.h"

#include "LedgerTestSupport.h"
#include "OutsideNumbers.h"

#include "base/CSVScanner.h"
#include "locale/Locale.h"

#include <QDateTime>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using mirvo::Decimal;

// Amounts and dates in the US conventions, whatever the machine's locale.
class CSVImportConverterTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // The locale is saved and replaced before the base set-up runs, so the ledger is already
        // built under en_US.
        m_savedLocale = mirvo::Locale::current();
        mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
        LedgerTest::SetUp();
    }
    // The current locale is shared state set through a static call; left at en_US, it would carry
    // over into later tests.
    void TearDown() override { mirvo::Locale::setCurrent(m_savedLocale); }

    QVTCSVImportConverter::Reading readText(const QString &text, const QList<int> &codes,
                                            QVTPrimaryAccount *forAccount = nullptr,
                                            const QString &dateFormat = QStringLiteral("M/d/yyyy"))
    {
        const QVTCSVImportConverter converter =
            QVTCSVImportConverter::forAccount(dateFormat, forAccount, package.get(), mirvo::Locale(QStringLiteral("en_US")));
        // Rows and line numbers are both taken from the same text. The line numbers let a left-out
        // row be named by its line in the file, which differs from its row index once there are
        // blank lines or quoted line breaks.
        return converter.read(csvRows(text), codes, csvRowLines(text));
    }
    // Drops the list of left-out rows, for tests that look only at the transactions.
    QList<QVariantMap> convert(const QString &text, const QList<int> &codes, QVTPrimaryAccount *forAccount = nullptr,
                               const QString &dateFormat = QStringLiteral("M/d/yyyy"))
    {
        return readText(text, codes, forAccount, dateFormat).transactions;
    }

private:
    mirvo::Locale m_savedLocale;
};

std::optional<Decimal> amountOf(const QVariantMap &transaction)
{
    const QVariant amount = transaction.value(QStringLiteral("amount"));
    // A missing key gives nullopt, which keeps a transaction without an amount apart from one
    // whose amount is zero.
    if (!amount.isValid())
        return std::nullopt;
    return amount.value<Decimal>();
}

TEST_F(CSVImportConverterTest, eachCodeSetsItsKey)
{
    // Codes match cells by position: the two empty cells before 1042 have code 0, and 1042 has
    // code 8.
    const QList<QVariantMap> items = convert(QStringLiteral("3/15/2026,Grocer,Food:Fruit,weekly,-12.50,,,1042\n"),
                                             {1, 2, 3, 4, 5, 0, 0, 8});
    ASSERT_EQ(items.size(), 1);
    const QVariantMap &item = items.first();
    EXPECT_EQ(item.value(QStringLiteral("date")).toDateTime().date(), QDate(2026, 3, 15));
    EXPECT_EQ(item.value(QStringLiteral("payee")).toString(), QStringLiteral("Grocer"));
    EXPECT_EQ(item.value(QStringLiteral("category")).toString(), QStringLiteral("Food:Fruit"));
    EXPECT_EQ(item.value(QStringLiteral("memo")).toString(), QStringLiteral("weekly"));
    EXPECT_EQ(amountOf(item), D("-12.50"));
    EXPECT_EQ(item.value(QStringLiteral("checkNumber")).toInt(), 1042);
    // Six keys for eight cells: the two columns with code 0 add nothing.
    EXPECT_EQ(item.size(), 6);
}

// One cell, the code of its column and the amount expected from the pair.
struct AmountCase
{
    const char *cell;
    int code;
    std::optional<const char *> amount; // nullopt: no amount key
};

TEST_F(CSVImportConverterTest, amountsBySignAndColumn)
{
    // Under code 5 the cell's sign counts. Under 6 the result is negative and under 7 positive,
    // whichever sign the cell has: 25.00 and -25.00 both withdraw 25.00, and -10 deposits 10.
    const AmountCase cases[] = {
        {"25.00", 5, "25.00"},
        {"-25.00", 5, "-25.00"},
        {"25.00", 6, "-25.00"},
        {"-25.00", 6, "-25.00"},
        {"-10", 7, "10"},
        {"10", 7, "10"},
        {"$1,234.56", 5, "1234.56"},
        // Refused by the formatter, read once the sign and the symbols are gone.
        {"+12.00", 5, "12.00"},
        {"\u20AC12.00", 5, "12.00"},
        {"+\u20AC12.00", 6, "-12.00"},
        {"abc", 5, std::nullopt},
        {"", 5, std::nullopt},
        {"2024-01", 5, std::nullopt},
    };
    for (const AmountCase &c : cases) {
        // The cell is quoted because the comma in $1,234.56 would otherwise split it in two. The x
        // before it is in a column that is not imported, so the amount alone decides the row.
        const QVTCSVImportConverter::Reading reading =
            readText(QStringLiteral("x,\"%1\"\n").arg(QString::fromUtf8(c.cell)), {0, c.code});
        if (!c.amount) {
            // Never a transaction of 0: the row is left out and said.
            EXPECT_TRUE(reading.transactions.isEmpty()) << c.cell;
            ASSERT_EQ(reading.leftOut.size(), 1) << c.cell;
            // The problem carries the cell's text as it stood in the file, not a tidied form.
            EXPECT_EQ(reading.leftOut.first(), (QVTImportProblem{1, QStringLiteral("amount"), QString::fromUtf8(c.cell)}));
            continue;
        }
        ASSERT_EQ(reading.transactions.size(), 1) << c.cell;
        EXPECT_EQ(amountOf(reading.transactions.first()), D(*c.amount)) << c.cell << " code " << c.code;
    }
}

TEST_F(CSVImportConverterTest, numbersTheDecimalCannotHoldAreMissing)
{
    // Each cell is its exact value (as the withdrawal column makes it) or
    // no amount: never not-a-number, never zero, never rounded.
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        // The withdrawal column is tried as well because it turns the sign, a further step in
        // which digits could be lost.
        for (const int code : {5, 6}) {
            SCOPED_TRACE(c.text.toStdString() + " code " + std::to_string(code));
            const QList<QVariantMap> items = convert(QStringLiteral("x,%1\n").arg(c.text), {0, code});
            // Leaving the number out is an accepted result; what follows applies only when it was
            // read.
            if (items.isEmpty()) // left out: no amount
                continue;
            ASSERT_EQ(items.size(), 1);
            const std::optional<Decimal> amount = amountOf(items.first());
            ASSERT_TRUE(amount);
            EXPECT_FALSE(amount->isNaN());
            // The second argument asks for the turned sign. It is true only for a positive number
            // in the withdrawal column, as a negative one already has the sign it needs.
            const std::optional<QString> exact = c.exactText(0, code == 6 && !c.negative);
            ASSERT_TRUE(exact) << "read as " << amount->toString().toStdString();
            EXPECT_EQ(amount->toString(), *exact);
        }
    }
    // Plain and grouped cells too long to hold: missing, not rounded.
    for (const QString &cell : {QString(39, QLatin1Char('7')), QStringLiteral("1,") + QString(200, QLatin1Char('0')),
                                QStringLiteral("$1,234.567890123456789012345678901234567891")}) {
        // The three cells have 39, 201 and 40 digits. They are quoted because two of them contain
        // a comma.
        const QVTCSVImportConverter::Reading reading = readText(QStringLiteral("x,\"%1\"\n").arg(cell), {0, 5});
        EXPECT_TRUE(reading.transactions.isEmpty()) << cell.toStdString();
        EXPECT_EQ(reading.leftOut.size(), 1) << cell.toStdString();
    }
}

TEST_F(CSVImportConverterTest, amountsFollowTheFormattersSeparators)
{
    const mirvo::Locale german(QStringLiteral("de_DE"));
    // Made without an account or a document, so no currency symbols are involved and only the
    // German locale is at work.
    const QVTCSVImportConverter converter = QVTCSVImportConverter::forAccount(QString(), nullptr, nullptr, german);
    // amountFromString() sees one cell at a time, so the marks come from the locale: in 1.234,56
    // the point groups thousands and the comma starts the decimals, giving 1234.56.
    const std::pair<const char *, const char *> cases[] = {
        {"12,50", "12.50"}, {"-12,5", "-12.5"}, {"1.234,56", "1234.56"}, {"7", "7"}};
    for (const auto &[cell, amount] : cases)
        EXPECT_EQ(converter.amountFromString(QString::fromLatin1(cell)), D(amount)) << cell;
}

// A file's amounts read as the file writes them, in either language of the
// interface. Each expected amount is worked out by hand from its text.
TEST_F(CSVImportConverterTest, aFilesAmountsReadByTheDecimalMarkTheyAreWrittenWith)
{
    // The cells form one amount column and are read together, since a cell may need its neighbours
    // to be understood. The amounts stand in the same order as the cells.
    struct FileCase
    {
        const char *what;
        QStringList cells;
        QList<std::optional<const char *>> amounts; // nullopt: left out
    };
    const FileCase cases[] = {
        {"decimal commas with thousands points", {"-1.234,56", "1.234.567,89", "0,5"},
         {"-1234.56", "1234567.89", "0.5"}},
        {"decimal commas without thousands points", {"12,5", "-7,25", "1500,00"}, {"12.5", "-7.25", "1500.00"}},
        {"the negative forms", {"-12,50", "12,50-", "(1.234,56)", "\u221212,50", "+12,50"},
         {"-12.50", "-12.50", "-1234.56", "-12.50", "12.50"}},
        {"spaces and currency signs around", {"-1.234,56 \u20AC", "\u20AC 12,50", "1\u00A0234,56"},
         {"-1234.56", "12.50", "1234.56"}},
        {"an ambiguous 1.234 decided by the other rows' decimal comma", {"1.234", "12,50"}, {"1234", "12.50"}},
        {"an ambiguous 1.234 decided by the other rows' decimal point", {"1.234", "12.50"}, {"1.234", "12.50"}},
        {"two groups of points are thousands", {"1.234.567"}, {"1234567"}},
        {"decimal points with thousands commas, as before", {"-1,234.56", "12.5", "1,234,567"},
         {"-1234.56", "12.5", "1234567"}},
        {"whole numbers only", {"7", "-12"}, {"7", "-12"}},
        {"a comma-decimal file's cell that is no amount is left out", {"12,50", "1,2,3", "n/a"},
         {"12.50", std::nullopt, std::nullopt}},
    };
    // The same expectations hold under both locales, although en_US and de_DE use point and comma
    // the opposite way round; a reading that leaned on the locale would fail in one of them.
    for (const char *localeName : {"en_US", "de_DE"}) {
        const QVTCSVImportConverter converter = QVTCSVImportConverter::forAccount(
            QString(), nullptr, package.get(), mirvo::Locale(QString::fromLatin1(localeName)));
        for (const FileCase &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in " + localeName);
            QList<QStringList> rows;
            for (const QString &cell : c.cells)
                rows.append({QStringLiteral("x"), cell});
            // The x is read as a payee and the cell as the amount.
            const QVTCSVImportConverter::Reading reading = converter.read(rows, {2, 5});
            // Walks the transactions separately from the cells, because a left-out cell has no
            // transaction: for 12,50, then 1,2,3, then n/a, it moves once while i moves three
            // times.
            qsizetype next = 0;
            for (qsizetype i = 0; i < c.cells.size(); ++i) {
                SCOPED_TRACE(c.cells.at(i).toStdString());
                if (!c.amounts.at(i))
                    continue;
                // Fatal, so that at() below is not called past the end when too few rows were
                // read.
                ASSERT_LT(next, reading.transactions.size());
                EXPECT_EQ(amountOf(reading.transactions.at(next++)), D(*c.amounts.at(i)));
            }
            // Every transaction must have been matched with a cell; one left over would mean that
            // a cell was read which should not have been.
            EXPECT_EQ(next, reading.transactions.size());
            EXPECT_EQ(reading.leftOut.size(), std::count(c.amounts.cbegin(), c.amounts.cend(), std::nullopt));
        }
    }
}

// A German bank's whole file, separator and all, read in an English
// interface: the file's text alone decides.
TEST_F(CSVImportConverterTest, aGermanBanksSemicolonFileReadsExactly)
{
    // The text is split without being told its separator. Commas occur in the amounts and in one
    // memo, so taking the comma for the separator would break the rows apart.
    const QString text = QStringLiteral("Buchungstag;Empf\u00E4nger;Verwendungszweck;Betrag\n"
                                        "01.02.2026;Hausverwaltung;Miete Februar;-1.234,56\n"
                                        "03.02.2026;B\u00E4ckerei Sonne;Br\u00F6tchen, Kuchen;-12,5\n"
                                        "28.02.2026;Arbeitgeber GmbH;Gehalt;2.500,00\n");
    // The third column gets code 4, memo; no column is a category. The fixture's converter is an
    // en_US one, so the German amounts must be recognised from the file.
    const QVTCSVImportConverter::Reading reading = readText(text, {1, 2, 4, 5}, nullptr, QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(reading.transactions.size(), 3);
    // The header fails as a row, since Buchungstag is no date, and is reported instead of being
    // skipped silently.
    ASSERT_EQ(reading.leftOut.size(), 1) << "the header";
    EXPECT_EQ(amountOf(reading.transactions.at(0)), D("-1234.56"));
    EXPECT_EQ(amountOf(reading.transactions.at(1)), D("-12.5"));
    EXPECT_EQ(amountOf(reading.transactions.at(2)), D("2500.00"));
    EXPECT_EQ(reading.transactions.at(1).value(QStringLiteral("memo")).toString(),
              QStringLiteral("Br\u00F6tchen, Kuchen"));
    EXPECT_EQ(reading.transactions.at(2).value(QStringLiteral("date")).toDateTime().date(), QDate(2026, 2, 28));
}

TEST_F(CSVImportConverterTest, aZeroCellKeepsAnAmountAlreadyRead)
{
    // Column one is withdrawal, column two deposit. In the first row the later 0.00 must not
    // replace -25.00; in the second the 10.00 must replace the earlier zero.
    const QList<QVariantMap> items =
        convert(QStringLiteral("25.00,0.00\n0.00,10.00\n0.00,0.00\n"), {6, 7});
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(amountOf(items.at(0)), D("-25.00"));
    EXPECT_EQ(amountOf(items.at(1)), D("10.00"));
    // Zeros in both columns are still an amount that was read, so the row stays a transaction of
    // 0, unlike a row whose cells are empty.
    EXPECT_EQ(amountOf(items.at(2)), D("0"));
}

TEST_F(CSVImportConverterTest, onlyCodedCellsCountAndARowOfNoneIsNoTransaction)
{
    // Codes past 8 and negative ones are not imported; cells past the codes
    // are not looked at; short rows stop at their last cell.
    const QList<QVariantMap> items =
        convert(QStringLiteral("a,b,c,d\nonly\nx,y\n,z\n"), {2, 9, -1});
    // Four rows give three transactions: in the last one the payee cell is empty and z stands
    // under code 9, so nothing is left to import.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0), (QVariantMap{{QStringLiteral("payee"), QStringLiteral("a")}}));
    EXPECT_EQ(items.at(1), (QVariantMap{{QStringLiteral("payee"), QStringLiteral("only")}}));
    EXPECT_EQ(items.at(2), (QVariantMap{{QStringLiteral("payee"), QStringLiteral("x")}}));
    // Every column left out: no empty transaction dated today.
    const QVTCSVImportConverter::Reading none = readText(QStringLiteral("Date,Payee\n3/1/2026,Shop\n"), {0, 0});
    EXPECT_TRUE(none.transactions.isEmpty());
    // With no column coded, the rows are not problems either, so nothing is reported.
    EXPECT_TRUE(none.leftOut.isEmpty());
    EXPECT_TRUE(convert(QStringLiteral("a,b\n"), {}).isEmpty());
}

TEST_F(CSVImportConverterTest, aRowWhoseDateDoesNotReadIsLeftOut)
{
    // The date is the only coded column, which shows that a date which cannot be read is enough to
    // leave out the row.
    const QVTCSVImportConverter::Reading reading =
        readText(QStringLiteral("15.03.2026\nsoon\n"), {1}, nullptr, QStringLiteral("dd.MM.yyyy"));
    ASSERT_EQ(reading.transactions.size(), 1);
    EXPECT_EQ(reading.transactions.at(0).value(QStringLiteral("date")).toDateTime().date(), QDate(2026, 3, 15));
    // The 2 is the line on which soon stands, counted from 1.
    EXPECT_EQ(reading.leftOut, (QVTImportProblems{{2, QStringLiteral("date"), QStringLiteral("soon")}}));
}

// What a bank's file holds around its transactions: a header row, blank
// lines, a footer with a total, a row whose amount is no number. Only the
// transactions come in; every other non-blank row is left out by its line
// (a quoted line break counts as the line it is).
TEST_F(CSVImportConverterTest, headersFootersAndUnreadableAmountsAreNoTransactions)
{
    // One file text with its column codes and both halves of the expected reading.
    struct Case
    {
        const char *name;
        const char *text;
        QList<int> codes;
        QStringList payees; // of the transactions, in order
        QVTImportProblems leftOut;
    };
    const Case cases[] = {
        {"header", "Date,Payee,Amount\n3/1/2026,Shop,-5.00\n", {1, 2, 5}, {"Shop"}, {{1, "date", "Date"}}},
        {"header only", "Date,Payee,Amount\n", {1, 2, 5}, {}, {{1, "date", "Date"}}},
        {"header without a date column", "Payee,Amount\nShop,-5.00\n", {2, 5}, {"Shop"}, {{1, "amount", "Amount"}}},
        {"blank lines and a blank row", "\n3/1/2026,Shop,-5.00\n\n , ,\n3/2/2026,Bakery,-2.00\n\n", {1, 2, 5},
         {"Shop", "Bakery"}, {}},
        {"a footer", "3/1/2026,Shop,-5.00\nTotal,,-5.00\n", {1, 2, 5}, {"Shop"}, {{2, "date", "Total"}}},
        {"a footer without a date", "3/1/2026,Shop,-5.00\n,Total,-5.00\n", {1, 2, 5}, {"Shop"}, {{2, "date", ""}}},
        {"a real date, an amount that is no number", "3/1/2026,Shop,n/a\n3/2/2026,Bakery,-2.00\n", {1, 2, 5},
         {"Bakery"}, {{1, "amount", "n/a"}}},
        {"a real date, no amount", "3/1/2026,Shop,\n3/2/2026,Bakery,-2.00\n", {1, 2, 5}, {"Bakery"},
         {{1, "amount", ""}}},
        {"withdrawal and deposit, one filled", "3/1/2026,Shop,5.00,\n3/2/2026,Pay,,100.00\n3/3/2026,Void,,\n",
         {1, 2, 6, 7}, {"Shop", "Pay"}, {{3, "amount", ""}}},
        {"withdrawal that is no number beside a deposit", "3/1/2026,Shop,abc,5.00\n", {1, 2, 6, 7}, {},
         {{1, "amount", "abc"}}},
        {"a quoted line break", "\"Date\",\"Payee\",\"Amount\"\n3/1/2026,\"Two\nlines\",-1.00\nTotal,,x\n", {1, 2, 5},
         {"Two\nlines"}, {{1, "date", "Date"}, {4, "date", "Total"}}},
        {"no date and no amount column", "Payee\nShop\n", {2}, {"Payee", "Shop"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVTCSVImportConverter::Reading reading = readText(QString::fromUtf8(c.text), c.codes);
        QStringList payees;
        for (const QVariantMap &transaction : reading.transactions)
            payees.append(transaction.value(QStringLiteral("payee")).toString());
        // The payees identify which rows came in and in which order, so a wrong row cannot hide
        // behind a right count.
        EXPECT_EQ(payees, c.payees);
        EXPECT_EQ(reading.leftOut, c.leftOut);
        // Every transaction that has a date column is dated, every one with
        // an amount column has its amount: nothing is dated today or made 0.
        for (const QVariantMap &transaction : reading.transactions) {
            // Checked in both directions: the key must be there when the column is coded and must
            // be absent when it is not.
            EXPECT_EQ(transaction.contains(QStringLiteral("date")), c.codes.contains(1));
            EXPECT_EQ(transaction.contains(QStringLiteral("amount")),
                      c.codes.contains(5) || c.codes.contains(6) || c.codes.contains(7));
        }
    }
}

TEST_F(CSVImportConverterTest, dateSamplesComeFromTheFirstDateColumn)
{
    // The rows include a header, one too short to have a date cell, and a footer with a word in
    // the date column.
    const QList<QStringList> rows =
        csvRows(QStringLiteral("Payee,Date,Other\na,1/2/2026,x\nshort\nb,3/4/2026,5/6/2026\nTotal,Sum\n"));
    // Columns two and three are both coded as dates, but 5/6/2026 from the third is not collected.
    // The header's Date and the footer's Sum do not appear among the samples either.
    EXPECT_EQ(QVTCSVImportConverter::dateColumnTexts(rows, {2, 1, 1}),
              (QStringList{QStringLiteral("1/2/2026"), QStringLiteral("3/4/2026")}));
    // Without a column of code 1 there are no samples.
    EXPECT_TRUE(QVTCSVImportConverter::dateColumnTexts(rows, {2, 5}).isEmpty());
}

TEST_F(CSVImportConverterTest, checkNumbersAreTheLeadingInteger)
{
    // Leading spaces are passed over and reading stops at the first character that is no digit, so
    // " 17b" gives 17. Text without a leading number gives 0, and a number too large for int gives
    // the largest int instead of wrapping round.
    const std::pair<const char *, int> cases[] = {{"1042", 1042}, {" 17b", 17}, {"-3", -3}, {"abc", 0}, {"", 0},
                                                  {"99999999999", std::numeric_limits<int>::max()}};
    for (const auto &[text, value] : cases)
        EXPECT_EQ(QVTCSVImportConverter::integerValue(QString::fromLatin1(text)), value) << text;
}

TEST_F(CSVImportConverterTest, symbolsComeFromTheDocumentsCurrencies)
{
    const QStringList symbols = QVTCSVImportConverter::activeCurrencySymbols(package.get());
    EXPECT_TRUE(symbols.contains(QStringLiteral("$")));
    EXPECT_TRUE(symbols.contains(QStringLiteral("\u20AC")));
    // Without a document there is nothing to take out.
    const QVTCSVImportConverter bare = QVTCSVImportConverter::forAccount(QString(), nullptr, nullptr);
    // The same cell reads as 12.00 in the amount table, where the converter has a document; here
    // the euro sign stays in the text and the cell is refused.
    EXPECT_EQ(bare.amountFromString(QStringLiteral("\u20AC12.00")), std::nullopt);
}

} // namespace
