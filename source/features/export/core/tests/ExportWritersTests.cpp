/*
 * Checks the export core from booked entries to bytes on disk: cleaning text to one line, writing
 * QIF and TXF, and saving. A fixture owns an ExportTestBook; a test books entries into it,
 * describes the export in a QVTExportInfo and compares the output with a literal, or reads QIF
 * back through the project's own parser. Locale, time zone and writing date are passed in, so the
 * literals do not depend on the machine. The saving tests also list the folder afterwards, because
 * a failed export must leave nothing there. Two tests change process-wide state, the current
 * locale and TMPDIR, and set it again at their end.
 */
#include "ExportTestBook.h"

#include "QVTExportErrors.h"
#include "QVTExportFileSaver.h"
#include "QVTExportInfo.h"
#include "QVTExportText.h"
#include "QVTExportWriting.h"
#include "QVTQIFWriter.h"
#include "QVTTXFWriter.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "readers/QIFUtilities.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

// Lets gtest print a QString as readable text when a comparison fails. It must stay outside the
// anonymous namespace: gtest finds it by argument-dependent lookup, which searches the namespace
// of QString itself, the global one.
void PrintTo(const QString &text, std::ostream *os) { *os << text.toStdString(); }

namespace {

// Pins en_US and UTC, which the expected dates such as D3/1/24 and amounts such as T2,000. rest
// on, and keeps nothing but the text of the output.
QString qifOf(const QVTExportInfo &info)
{
    return QVTExportWriting::qifText(info, mirvo::Locale(QStringLiteral("en_US")), QTimeZone::utc()).text;
}

// Parses QIF text with the date order the en_US writer uses and returns the registers found. A
// parser problem is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value; the caller's own size checks then stop the test.
QVariantList readBack(const QString &qif)
{
    QIFUtilities parser(qif, QStringLiteral("M/d/yy"));
    parser.setTimeZone(QTimeZone::utc());
    // A fixed today keeps the parse independent of the day the test runs.
    parser.setToday(QDate(2026, 3, 15));
    // Transfers have to stay in the registers: the tests count entries, and BuyX and similar ones
    // would otherwise be at risk of being dropped as the other half of a transfer.
    parser.setRemovesTransferTransactions(false);
    parser.beginParsing();
    EXPECT_TRUE(parser.problems().isEmpty());
    return parser.registers();
}

// Gives an empty map when no register has the name. Its "transactions" lookup is then an empty
// list, so the ASSERT on the size fails before an element is read.
QVariantMap registerNamed(const QVariantList &registers, const QString &name)
{
    for (const QVariant &value : registers) {
        if (value.toMap().value(QStringLiteral("name")).toString() == name)
            return value.toMap();
    }
    return {};
}

// Hidden files are listed too, so a leftover working file whose name starts with a dot would be
// noticed. Folders are left out.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// --- values on one line ------------------------------------------------------

TEST(ExportText, EveryLineBreakBecomesOneBlank)
{
    // A carriage return followed by a line feed is one break and gives one blank, while two line
    // feeds are two breaks and give two. A tab is no line break and stays. The caret case shows
    // that a lone entry terminator ends up inside a line, where it no longer ends a QIF entry.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"a\nb", u"a b"},        {u"a\rb", u"a b"},         {u"a\r\nb", u"a b"},     {u"a\n\nb", u"a  b"},
        {u"a\u0085b", u"a b"},    {u"a\u2028b", u"a b"},     {u"a\u2029b", u"a b"},   {u"\r\n^\n", u" ^ "},
        {u"plain", u"plain"},     {u"tab\tstays", u"tab\tstays"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(QVTExportText::singleLine(QString::fromUtf16(value)), QString::fromUtf16(expected));
}

TEST(ExportText, ScriptLiteralsReadBackAndCannotCloseTheScript)
{
    // Holds what could end the literal, the script element or the line: a quote, a closing tag, a
    // backslash, the two Unicode separators, a line feed and a control character.
    const QString hostile = QStringLiteral("\"</script><script>alert(1)</script>&\\ \u2028\u2029\n\t\x01'");
    const QString literal = QVTExportText::scriptStringLiteral(hostile);
    for (const char *forbidden : {"</", "<", ">", "&", "\n"})
        EXPECT_FALSE(literal.contains(QLatin1String(forbidden))) << forbidden;
    EXPECT_FALSE(literal.contains(QChar(0x2028)));
    // A script string literal with these escapes is valid JSON too.
    const QJsonDocument decoded = QJsonDocument::fromJson((QLatin1Char('[') + literal + QLatin1Char(']')).toUtf8());
    // The literal was wrapped in brackets because QJsonDocument expects an array or object at the
    // top level. Reading it back equal to the input shows that the escapes lose nothing.
    ASSERT_TRUE(decoded.isArray());
    EXPECT_EQ(decoded.array().at(0).toString(), hostile);
}

// --- QIF ----------------------------------------------------------------------

TEST(QIFWriter, TypeWordsOfEveryAccountType)
{
    // The position in this array is the account type's number, so a new type needs its word at the
    // matching index and a higher loop bound.
    const char *const words[] = {"Bank", "Bank", "CCard", "Oth A", "Invst", "Oth A", "Oth A", "Oth A",
                                 "Oth L", "Cash", "Oth L", "Oth A", "Oth L", "Invst"};
    for (int type = 0; type < 14; ++type)
        EXPECT_EQ(QVTQIFWriter::qifTypeForAccountType(type), QLatin1String(words[type])) << type;
    // One past the last type and a negative number both give empty text instead of reading outside
    // the table.
    EXPECT_EQ(QVTQIFWriter::qifTypeForAccountType(14), QString());
    EXPECT_EQ(QVTQIFWriter::qifTypeForAccountType(-1), QString());
}

// A whole number still ends in the locale's separator, so 12 becomes "12." in en_US and 7 becomes
// "7," in de_DE. Fraction digits are neither rounded nor padded: 12.34567 keeps its five and
// -1012.5 does not become -1,012.50. The en_IN case groups by two after the first three digits,
// giving 12,34,567.5.
TEST(QIFWriter, NumbersKeepEveryDigitAndAlwaysShowTheSeparator)
{
    const struct {
        const char *locale;
        const char *number;
        const char *text;
    } cases[] = {
        {"en_US", "12", "12."},         {"en_US", "1000", "1,000."},        {"en_US", "-1012.5", "-1,012.5"},
        {"en_US", "10.1234", "10.1234"}, {"en_US", "12.34567", "12.34567"}, {"en_US", "0", "0."},
        {"de_DE", "1234.5", "1.234,5"}, {"de_DE", "7", "7,"},    {"en_IN", "1234567.5", "12,34,567.5"},
    };
    for (const auto &c : cases) {
        const QVTQIFWriter writer(mirvo::Locale(QString::fromLatin1(c.locale)), QTimeZone::utc());
        EXPECT_EQ(writer.numberText(Dec(c.number)), QLatin1String(c.text)) << c.locale << " " << c.number;
    }
}

// The writer formats numbers itself for speed; it must write what the
// locale's formatter writes, in every locale's grouping and signs.
TEST(QIFWriter, NumbersAsTheLocalesFormatterWritesThem)
{
    // The mix covers different grouping sizes, separators, minus signs and digits. The numbers
    // stand on both sides of the first grouping step, 999 and 1000, and include one longer than a
    // 64-bit integer can hold.
    const char *const locales[] = {"en_US", "de_DE", "fr_FR", "de_CH", "en_IN", "es_ES", "pl_PL", "ar_EG", "fa_IR", "ja_JP", "sv_SE"};
    const char *const numbers[] = {"0", "7", "-7", "12.5", "999", "1000", "-1000.25", "12345", "123456.789",
                                   "-9876543210.0123456789", "0.0001", "10.1234", "100000000000000000000"};
    for (const char *id : locales) {
        const mirvo::Locale locale{QString::fromLatin1(id)};
        const QVTQIFWriter writer(locale, QTimeZone::utc());
        mirvo::NumberFormatter reference(mirvo::NumberFormatter::Style::Decimal, locale);
        // The two settings bring the reference to the writer's rules: a separator even after a
        // whole number, and room for 38 fraction digits so that none of the numbers here, with ten
        // at most, is rounded.
        reference.setAlwaysShowsDecimalSeparator(true);
        reference.setMaximumFractionDigits(38);
        for (const char *number : numbers)
            EXPECT_EQ(writer.numberText(Dec(number)), reference.stringFromNumber(Dec(number))) << id << " " << number;
    }
}

// Gives each QIF test a fresh book, as gtest builds a new fixture object per test.
class QIFExportTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test works on a book that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(book.ok); }
    ExportTestBook book;
};

// Compares the complete file, so the order of the sections counts too: the account list between
// the AutoSwitch lines, the categories, one register per exported account with its account block
// repeated ahead of it, and the securities last.
TEST_F(QIFExportTest, WholeFileOfAccountsCategoriesRegistersAndSecurities)
{
    // The true on the checking line is what shows up as CX in the register; the entries booked
    // without it have no C line.
    QVTTransaction *pay = book.book(utcDay(2024, 3, 1), QStringLiteral("Employer"),
                                    {{book.checking, "2000", {}, true}, {book.salary, "-2000"}});
    pay->setCheckNumber(101);
    pay->setNote(QStringLiteral("March"));
    // A split is seen from both sides. In Checking the parts carry the opposite sign of their own
    // line items, -12.5 and -1,000, and add up to T-1,012.5. In Savings the parts are 1,012.5 and
    // -12.5, which add up to T1,000.
    book.book(utcDay(2024, 3, 2), QStringLiteral("Lunch"),
              {{book.checking, "-1012.50"}, {book.dining, "12.50", QStringLiteral("noodles")},
               {book.savings, "1000", QStringLiteral("saved")}});
    // The second line item has no account. The entry is still written, with an empty L line in
    // place of a category.
    book.book(utcDay(2024, 3, 3), QStringLiteral("Fee"), {{book.checking, "-3"}, {nullptr, "3"}});
    // Booked at the very instant used as the end date below. The end is exclusive, so the register
    // leaves the entry out, yet the account balance counts it: 2000 - 1012.50 - 3 - 1 = 983.50.
    book.book(utcDay(2025, 1, 1), QStringLiteral("Outside the range"), {{book.checking, "-1"}, {book.dining, "1"}});
    // A security in euros, which the expected list at the end of the file does not contain; Acme
    // Corp stands there alone.
    book.package->insertNewSecurity(QStringLiteral("Euro Fund"), QStringLiteral("EUF"), book.eur, nullptr);

    QVTExportInfo info(book.package.get());
    info.exportAccounts() = {book.checking, book.savings};
    info.setStartDate(utcDay(2024, 1, 1));
    info.setEndDate(utcDay(2025, 1, 1));
    // Balances in the account blocks are written as currency, $1,000.00, while register amounts go
    // through the writer's number format, 1,000. with the bare separator.
    EXPECT_EQ(qifOf(info), QStringLiteral("!Option:AutoSwitch\n!Account\n"
                                          "NChecking\nD\nX\nTBank\nB$983.50\n^\n"
                                          "NSavings\nD\nX\nTBank\nB$1,000.00\n^\n"
                                          "!Clear:AutoSwitch\n"
                                          "!Type:Cat\n"
                                          "NCharity\nD\nE\nR280\n^\n"
                                          "NFood\nD\nE\n^\n"
                                          "NFood:Dining\nD\nE\n^\n"
                                          "NSalary\nDmonthly pay\nT\nI\nR521\n^\n"
                                          "!Account\nNChecking\nD\nX\nTBank\nB$983.50\n^\n!Type:Bank\n"
                                          "D3/1/24\nPEmployer\nMMarch\nT2,000.\nN101\nCX\nLSalary\n^\n"
                                          "D3/2/24\nPLunch\nM\nT-1,012.5\n"
                                          "SFood:Dining\nEnoodles\n$-12.5\nS[Savings]\nEsaved\n$-1,000.\n^\n"
                                          "D3/3/24\nPFee\nM\nT-3.\nL\n^\n"
                                          "!Account\nNSavings\nD\nX\nTBank\nB$1,000.00\n^\n!Type:Bank\n"
                                          "D3/2/24\nPLunch\nM\nT1,000.\nS[Checking]\nE\n$1,012.5\nSFood:Dining\nEnoodles\n$-12.5\n^\n"
                                          "!Type:Security\nNAcme Corp\nSACME\nTStock\n^\n"));
}

// QIF is line based: a T line sets an amount and a lone ^ ends an entry. Were the breaks in this
// payee kept, the reader would see an amount of -99999 and a premature end of entry, and the lines
// after it would form another one.
TEST_F(QIFExportTest, APayeeWithLineBreaksCannotEndOrForgeAnEntry)
{
    book.book(utcDay(2024, 5, 1), QStringLiteral("Evil\nT-99999\n^"), {{book.checking, "-10"}, {book.dining, "10"}});
    QVTTransaction *second = book.book(utcDay(2024, 5, 2), QStringLiteral("Next"), {{book.checking, "-20"}, {book.dining, "20"}});
    second->setNote(QStringLiteral("line one\r\nline two\u2028three"));
    // The date range is left as the constructor sets it, and the test counts on it covering these
    // entries.
    QVTExportInfo info(book.package.get());
    info.exportAccounts() = {book.checking};

    const QVariantMap checking = registerNamed(readBack(qifOf(info)), QStringLiteral("Checking"));
    const QVariantList transactions = checking.value(QStringLiteral("transactions")).toList();
    // Fatal on purpose, since the lines below index into the list. A count of two shows that no
    // entry was split or added.
    ASSERT_EQ(transactions.size(), 2);
    EXPECT_EQ(transactions.at(0).toMap().value(QStringLiteral("payee")).toString(), QStringLiteral("Evil T-99999 ^"));
    // The amount comes from the writer's own T line, not from the text inside the payee.
    EXPECT_EQ(transactions.at(0).toMap().value(QStringLiteral("amount")).value<mirvo::Decimal>(), Dec("-10"));
    EXPECT_EQ(transactions.at(1).toMap().value(QStringLiteral("memo")).toString(), QStringLiteral("line one line two three"));
}

// Covers how the action word is chosen. A buy with a transfer to another account becomes BuyX, and
// Move Shares goes by the sign of the share count: -1 gives SellX, while 0 counts as moving in and
// gives BuyX.
TEST_F(QIFExportTest, InvestmentEntriesAndTheirActionWords)
{
    // Shares with four decimals and a price with five, so that rounding to cents anywhere between
    // the writer and the reader would show.
    QVTLineItem *buy = book.trade(book.brokerage, utcDay(2024, 1, 5), "Buy",
                                  {book.acme, "10.1234", "12.34567", "9.99", nullptr, 1});
    QVTLineItem *buyX = book.trade(book.brokerage, utcDay(2024, 1, 6), "Buy", {book.acme, "2", "10", nullptr, nullptr, 2},
                                   {{book.checking, "-20"}});
    QVTLineItem *sell = book.trade(book.brokerage, utcDay(2024, 2, 1), "Sell", {book.acme, "-1", "15", nullptr, nullptr, 1});
    QVTLineItem *moveOut = book.trade(book.brokerage, utcDay(2024, 2, 2), "Move Shares", {book.acme, "-1", nullptr});
    QVTLineItem *moveIn = book.trade(book.brokerage, utcDay(2024, 2, 3), "Move Shares", {book.acme, "0", nullptr});
    QVTLineItem *dividend = book.trade(book.brokerage, utcDay(2024, 3, 1), "Dividend", {book.acme, nullptr, nullptr, nullptr, "4.5", 1});
    // A security type without its security cannot be read back: it is left out.
    book.book(utcDay(2024, 3, 2), QStringLiteral("Orphan"), {{book.brokerage, "-5"}, {book.dining, "5"}}, "Buy");

    // Checks the words directly on the line items, apart from the register text that is compared
    // afterwards.
    const std::pair<QVTLineItem *, const char *> words[] = {{buy, "Buy"},       {buyX, "BuyX"},     {sell, "Sell"},
                                                            {moveOut, "SellX"}, {moveIn, "BuyX"}, {dividend, "Div"}};
    for (const auto &[lineItem, word] : words)
        EXPECT_EQ(QVTQIFWriter::qifTransactionTypeForLineItem(lineItem), QLatin1String(word));

    QVTExportInfo info(book.package.get());
    info.exportAccounts() = {book.brokerage};
    const QString qif = qifOf(info);
    // Cuts away the account and category sections, which leaves startsWith to test the first entry
    // of the register.
    const QString registerText = qif.mid(qif.indexOf(QLatin1String("!Type:Invst\n")));
    // The comparison stops at T, so the total of 10.1234 shares at 12.34567 plus commission is not
    // pinned here. The commission of 9.99 is written with a minus sign on the O line.
    EXPECT_TRUE(registerText.startsWith(QStringLiteral("!Type:Invst\n"
                                                       "D1/5/24\nNBuy\nYAcme Corp\nI12.34567\nQ10.1234\nO-9.99\nT")))
        << qPrintable(registerText);
    // Two shares at 10 make the total T20. without a sign, while the $ line holds the amount
    // booked to Checking, -20. The commission is absent, and its O line stays empty instead of
    // going missing.
    EXPECT_TRUE(registerText.contains(QStringLiteral("D1/6/24\nNBuyX\nYAcme Corp\nI10.\nQ2.\nO\nT20.\nL[Checking]\n$-20.\n^\n")))
        << qPrintable(registerText);
    // A dividend has no shares, price or commission, so the I, Q and O lines are empty and the
    // amount alone is filled in.
    EXPECT_TRUE(registerText.contains(QStringLiteral("D3/1/24\nNDiv\nYAcme Corp\nI\nQ\nO\nT4.5\n^\n"))) << qPrintable(registerText);
    EXPECT_FALSE(registerText.contains(QLatin1String("Orphan")));
    // 2 March is the date of the left-out entry alone, so this catches a fragment written without
    // its payee.
    EXPECT_FALSE(registerText.contains(QLatin1String("D3/2/24")));

    // The project's own reader takes every entry back with its digits.
    const QVariantMap brokerage = registerNamed(readBack(qif), QStringLiteral("Brokerage"));
    const QVariantList transactions = brokerage.value(QStringLiteral("transactions")).toList();
    // The six are the two buys, the sale, the two share moves and the dividend.
    ASSERT_EQ(transactions.size(), 6);
    EXPECT_EQ(transactions.at(0).toMap().value(QStringLiteral("numberOfShares")).value<mirvo::Decimal>(), Dec("10.1234"));
    EXPECT_EQ(transactions.at(0).toMap().value(QStringLiteral("price")).value<mirvo::Decimal>(), Dec("12.34567"));
}

// --- TXF ----------------------------------------------------------------------

class TXFExportTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(book.ok); }

    // Describes the export of one tax year, from 1 January up to but not including 1 January of
    // the next year, in UTC.
    QVTExportInfo taxInfo(QList<QVTPrimaryAccount *> accounts, QList<QVTCategory *> categories, int year)
    {
        QVTExportInfo info(book.package.get());
        info.setExportType(QVTExportInfo::TXF);
        info.exportAccounts() = accounts;
        info.exportCategories() = categories;
        info.setStartDate(utcDay(year, 1, 1));
        info.setEndDate(utcDay(year + 1, 1, 1));
        return info;
    }
    // Writes with a fixed moment of export, 1 February 2025, which is where D2/1/25 in the header
    // comes from.
    QVTExportWriting::Output txfOf(const QVTExportInfo &info)
    {
        return QVTExportWriting::txfText(info, mirvo::Calendar(QTimeZone::utc()), utcDay(2025, 2, 1, 12),
                                         mirvo::Locale(QStringLiteral("en_US")));
    }
    ExportTestBook book;
};

// Checks one TD record per entry and one TS record per category, in the order the categories were
// given, each under the category's tax code. Income is booked as a negative salary line and
// reported as positive, spending the other way round: 50 for Charity becomes $-50.
TEST_F(TXFExportTest, CategoryRecordsConvertSumAndNameMissingRates)
{
    book.rate("EUR", "USD", "1.1");
    book.book(utcDay(2024, 1, 31), QStringLiteral("Employer"), {{book.checking, "1000.10"}, {book.salary, "-1000.10"}});
    // The line break in the payee must turn into a blank, or TD would stand on a line of its own
    // and open a new record.
    book.book(utcDay(2024, 2, 29), QStringLiteral("Employer\nTD"), {{book.checking, "1000"}, {book.salary, "-1000"}});
    book.book(utcDay(2024, 3, 1), QStringLiteral("Bonus"), {{book.euros, "100.05"}, {book.salary, "-100.05"}}, nullptr, book.eur);
    book.book(utcDay(2024, 4, 1), QStringLiteral("Gift"), {{book.checking, "-50"}, {book.charity, "50"}});
    // Lies exactly on the exclusive end of 2024, so its 7 must not enter the total: 1000.10 + 1000
    // + 110.06 = 2110.16.
    book.book(utcDay(2025, 1, 1), QStringLiteral("Next year"), {{book.checking, "7"}, {book.salary, "-7"}});

    const QVTExportWriting::Output output =
        txfOf(taxInfo({book.checking, book.euros}, {book.salary, book.charity}, 2024));
    // 100.05 EUR at 1.1 is 110.055, 110.06 in dollars; the summary is the negated sum.
    EXPECT_EQ(output.text, QStringLiteral("V041\nAMirvo\nD2/1/25\n^\n"
                                          "TD\nN521\nC1\nL1\n$1000.1\nX1/31/24 Employer\n^\n"
                                          "TD\nN521\nC1\nL1\n$1000\nX2/29/24 Employer TD\n^\n"
                                          "TD\nN521\nC1\nL1\n$110.06\nX3/1/24 Bonus\n^\n"
                                          "TS\nN521\nC1\nL1\n$2110.16\n^\n"
                                          "TD\nN280\nC1\nL1\n$-50\nX4/1/24 Gift\n^\n"
                                          "TS\nN280\nC1\nL1\n$-50\n^\n"));
    EXPECT_TRUE(output.missingRates.isEmpty());

    // Without the rate the euro amount counts 1:1, and the pair is named.
    QVTExportWriting::Output unconverted;
    {
        // A second book is needed because the fixture's already has the EUR to USD rate. The
        // output is declared outside this block and is checked after the book is gone.
        ExportTestBook other;
        ASSERT_TRUE(other.ok);
        other.book(utcDay(2024, 3, 1), QStringLiteral("Bonus"), {{other.euros, "100"}, {other.salary, "-100"}}, nullptr, other.eur);
        QVTExportInfo info(other.package.get());
        info.setExportType(QVTExportInfo::TXF);
        info.exportAccounts() = {other.euros};
        info.exportCategories() = {other.salary};
        info.setStartDate(utcDay(2024, 1, 1));
        info.setEndDate(utcDay(2025, 1, 1));
        unconverted = QVTExportWriting::txfText(info, mirvo::Calendar(QTimeZone::utc()), utcDay(2025, 2, 1),
                                                mirvo::Locale(QStringLiteral("en_US")));
    }
    EXPECT_TRUE(unconverted.text.contains(QLatin1String("TS\nN521\nC1\nL1\n$100\n^\n")));
    EXPECT_EQ(unconverted.missingRates.pairs(), (QList<QVTMissingExchangeRates::Pair>{{QStringLiteral("EUR"), QStringLiteral("USD")}}));
}

// Each sale uses up exactly one lot, so a wrong lot order would show in the dates and costs. Whole
// dollars are written: 10.75 shares cost 107.5, reported as $108, and sell for 134.375, reported
// as $134. The share count is cut, not rounded: 10.75 becomes P10.
TEST_F(TXFExportTest, CapitalGainsRecordsByHoldingPeriod)
{
    // Three lots of the same security, sold first in, first out.
    book.trade(book.brokerage, utcDay(2021, 6, 1), "Buy", {book.acme, "10.75", "10", nullptr, nullptr, 1});
    // This lot costs 5 x 20 = 100 and is later sold for the same 100, the case without gain or
    // loss. The next one costs 4 x 30 = 120 and brings 4 x 35.4 = 141.6, written as $142.
    book.trade(book.brokerage, utcDay(2022, 1, 10), "Buy", {book.acme, "5", "20", nullptr, nullptr, 1});
    book.trade(book.brokerage, utcDay(2023, 9, 1), "Buy", {book.acme, "4", "30", nullptr, nullptr, 1});
    // Two years held at a gain; exactly at cost after a long hold; six months at a gain.
    book.trade(book.brokerage, utcDay(2024, 1, 1), "Sell", {book.acme, "-10.75", "12.5", nullptr, nullptr, 1});
    book.trade(book.brokerage, utcDay(2024, 3, 1), "Sell", {book.acme, "-5", "20", nullptr, nullptr, 1});
    book.trade(book.brokerage, utcDay(2024, 3, 2), "Sell", {book.acme, "-4", "35.4", nullptr, nullptr, 1});
    // At the end instant: next year's.
    book.trade(book.brokerage, utcDay(2025, 1, 1), "Buy", {book.acme, "1", "1", nullptr, nullptr, 1});
    // One share bought at 1 and sold at 2 on the first day of 2025. It must be missing from the
    // 2024 text and present in the 2025 one.
    book.trade(book.brokerage, utcDay(2025, 1, 1, 0), "Sell", {book.acme, "-1", "2", nullptr, nullptr, 1});

    const QString text = txfOf(taxInfo({book.brokerage}, {}, 2024)).text;
    EXPECT_EQ(text, QStringLiteral("V041\nAMirvo\nD2/1/25\n^\n"
                                   // The sale at midnight on 1 January belongs to the year it opens.
                                   "TD\nN323\nC1\nL1\nP10 Acme Corp\nD6/1/21\nD1/1/24\n$108\n$134\n^\n"
                                   "TD\nN321\nC1\nL1\nP5 Acme Corp\nD1/10/22\nD3/1/24\n$100\n$100\n^\n"
                                   "TD\nN321\nC1\nL1\nP4 Acme Corp\nD9/1/23\nD3/2/24\n$120\n$142\n^\n"));
    const QString next = txfOf(taxInfo({book.brokerage}, {}, 2025)).text;
    EXPECT_TRUE(next.contains(QLatin1String("P1 Acme Corp\nD1/1/25\nD1/1/25\n$1\n$2\n^\n"))) << qPrintable(next);
    // A sale of the previous year must not be repeated, even though its lots are still part of the
    // account's history.
    EXPECT_FALSE(next.contains(QLatin1String("D1/1/24")));
}

// Neither the categories nor the brokerage account have entries, so not even a summary record with
// a zero total is written.
TEST_F(TXFExportTest, NothingToReportStillWritesTheHeaderOnce)
{
    const QString text = txfOf(taxInfo({book.brokerage, book.checking}, {book.salary, book.charity}, 2024)).text;
    EXPECT_EQ(text, QStringLiteral("V041\nAMirvo\nD2/1/25\n^\n"));
}

// Walks through the order of choice: the currency of the current locale if the document has it,
// then the document's display currency, then that of the first exported account. The euro account
// is listed first, which makes the last case give euros.
TEST_F(TXFExportTest, ExportCurrencyFallsBackWhenTheDocumentLacksTheLocalesOne)
{
    const QVTExportInfo info = taxInfo({book.euros, book.checking}, {book.salary}, 2024);
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("de_DE")));
    EXPECT_EQ(QVTExportWriting::exportCurrency(info), book.eur);
    // No yen here: no display currency either, so the first exported account's.
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("ja_JP")));
    EXPECT_EQ(QVTExportWriting::exportCurrency(info), book.eur);
    book.package->setDisplayCurrency(book.usd);
    EXPECT_EQ(QVTExportWriting::exportCurrency(info), book.usd);
    // The current locale is shared by the whole process. The checks above are EXPECTs, which do
    // not leave the test, so a failed one still reaches this line.
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
}

// --- saving -------------------------------------------------------------------

TEST_F(TXFExportTest, MissingRatesWriteNothingUnlessAllowed)
{
    book.book(utcDay(2024, 3, 1), QStringLiteral("Bonus"), {{book.euros, "100"}, {book.salary, "-100"}}, nullptr, book.eur);
    const QVTExportInfo info = taxInfo({book.euros}, {book.salary}, 2024);
    const QString path = QDir(book.folder()).filePath(QStringLiteral("tax.txf"));
    // Taken before the first attempt and compared after it, so a half-written or temporary file
    // would be noticed as well as the target itself.
    const QStringList before = filesIn(book.folder());
    mirvo::Error error;
    qint64 bytes = -1;
    QVTMissingExchangeRates missing;
    // The false forbids writing with missing rates. The call must then fail, and name the pair
    // both in the error's text and in the returned set.
    EXPECT_FALSE(QVTExportWriting::writeToPath(info, path, false, mirvo::Calendar(QTimeZone::utc()), utcDay(2025, 2, 1),
                                               mirvo::Locale(QStringLiteral("en_US")), &bytes, &missing, &error));
    EXPECT_EQ(error.domain(), QLatin1String(kQVTExportErrorDomain));
    EXPECT_EQ(error.code(), QVTExportMissingExchangeRatesError);
    EXPECT_TRUE(error.localizedDescription().contains(QLatin1String("EUR to USD")));
    EXPECT_TRUE(missing.contains(QStringLiteral("EUR"), QStringLiteral("USD")));
    EXPECT_EQ(filesIn(book.folder()), before);

    // The same export with permission to go on. The rate is still missing, but the file is written
    // now.
    ASSERT_TRUE(QVTExportWriting::writeToPath(info, path, true, mirvo::Calendar(QTimeZone::utc()), utcDay(2025, 2, 1),
                                              mirvo::Locale(QStringLiteral("en_US")), &bytes, &missing, &error));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The reported count is the size on disk, in bytes.
    EXPECT_EQ(written.size(), bytes);
    EXPECT_TRUE(written.readAll().startsWith("V041\nAMirvo\n"));
}

TEST(ExportFileSaver, AFailedWriteLeavesNothingBehind)
{
    QTemporaryDir folder;
    // Nothing of an export passes through the temporary folder.
    QTemporaryDir temporary;
    // An optional tells an unset variable from one set to an empty value, so the end of the test
    // can bring back either state.
    const std::optional<QByteArray> savedTemporary =
        qEnvironmentVariableIsSet("TMPDIR") ? std::optional<QByteArray>(qgetenv("TMPDIR")) : std::nullopt;
    // Set after both folders were made, so neither of them lies inside the watched one. Whatever
    // is put into the temporary folder from here on appears in it.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // A folder already has the target's name, so the file cannot be put in place and the save has
    // to fail at that point.
    const QString target = folder.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkdir(target));
    mirvo::Error error;
    EXPECT_FALSE(QVTExportFileSaver::saveString(QStringLiteral("!Type:Cat\n"), target, nullptr, &error));
    EXPECT_EQ(error.domain(), QLatin1String(kQVTExportErrorDomain));
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    EXPECT_EQ(filesIn(folder.path()), QStringList());
    EXPECT_TRUE(QFileInfo(target).isDir());

    // A folder that does not exist: nothing is made anywhere.
    EXPECT_FALSE(QVTExportFileSaver::saveString(QStringLiteral("x"), folder.filePath(QStringLiteral("no/such.qif")), nullptr, &error));
    // The missing parent folder is not created on the way: the entry made above is still the one
    // thing here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("taken")});

    // A file there is replaced whole.
    const QString file = folder.filePath(QStringLiteral("a.qif"));
    ASSERT_TRUE(QVTExportFileSaver::saveString(QStringLiteral("old text"), file, nullptr, &error));
    qint64 bytes = 0;
    // Two characters but three bytes, since é takes two in UTF-8. The count reported is therefore
    // bytes, not characters.
    ASSERT_TRUE(QVTExportFileSaver::saveString(QStringLiteral("né"), file, &bytes, &error));
    EXPECT_EQ(bytes, 3);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    // The new text is shorter than the old one, so leftover bytes of "old text" would show up
    // here.
    EXPECT_EQ(read.readAll(), QByteArray("n\xC3\xA9"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("a.qif")});
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    if (savedTemporary)
        qputenv("TMPDIR", *savedTemporary);
    else
        qunsetenv("TMPDIR");
}
