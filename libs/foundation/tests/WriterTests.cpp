/*
 * Checks three groups of code by their results: a writer of tab-separated text, a registry of
 * named value transformers, and a writer of QIF records. The writer tests make a series of calls
 * and mostly compare the whole output with a literal, so a change of field order, number format or
 * line ending shows up at once. The QIF tests share a fixture that fixes the locale and points the
 * writer at a memory buffer, which is then read back. Account and category calls write complete
 * records, while a transaction stays open for further lines until endTransaction adds the caret
 * line.
 */
#include "writers/QVTFNegateDecimalNumberTransformer.h"
#include "writers/QVTFQIFDataWriter.h"
#include "writers/QVTFTabularDataWriter.h"
#include "writers/ValueTransformer.h"

#include "base/QVTFAssertionHandler.h"
#include "locale/Locale.h"
#include "locale/TextEncoding.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using mirvo::Decimal;
using mirvo::Error;

// --- tab-separated text -------------------------------------------------------

TEST(TabularDataWriter, EncodesValues)
{
    struct Case
    {
        const char16_t *value;
        const char16_t *encoded;
    };
    // A tab, a double quote, a line feed or a carriage return makes the whole value quoted, and
    // inner quotes are doubled. A lone quote therefore becomes four: one on each side and two for
    // itself. Commas, semicolons and spaces do not cause quoting, and an empty value stays empty
    // instead of becoming a pair of quotes.
    const Case cases[] = {
        {u"a\"b", u"\"a\"\"b\""},
        {u"x\ty", u"\"x\ty\""},
        {u"\"", u"\"\"\"\""},
        {u"say \"hi\"\tnow", u"\"say \"\"hi\"\"\tnow\""},
        {u"first line\nsecond line", u"\"first line\nsecond line\""},
        {u"old\rmac", u"\"old\rmac\""},
        {u"say \"hi\"\r\n", u"\"say \"\"hi\"\"\r\n\""},
        {u"plain, text; 12.50", u"plain, text; 12.50"},
        {u"", u""},
    };
    for (const Case &c : cases) {
        // The raw value is printed on failure because the table rows carry no names of their own.
        EXPECT_EQ(QVTFTabularDataWriter::encodeValue(QString::fromUtf16(c.value)), QString::fromUtf16(c.encoded))
            << qPrintable(QString::fromUtf16(c.value));
    }
}

// The number passed with a value is how many tabs follow it, and the number passed to writeNewRow
// is how many line feeds are added.
TEST(TabularDataWriter, CellsSpansAndRows)
{
    QVTFTabularDataWriter writer;
    EXPECT_TRUE(writer.string().isNull());
    // A count of zero drops the value itself as well, so the string is still null afterwards, not
    // merely empty.
    writer.writeColumnValue(QStringLiteral("ignored"), 0);
    writer.writeNewRow(0);
    EXPECT_TRUE(writer.string().isNull());

    writer.writeColumnValue(QStringLiteral("a\"b"), 1);
    EXPECT_EQ(writer.string(), QStringLiteral("\"a\"\"b\"\t"));

    // A span of 3 gives "Total" and three tabs, and two new rows give two line feeds, so the
    // second row is blank.
    writer.writeColumnValue(QStringLiteral("Total"), 3);
    writer.writeNewRow(2);
    writer.writeColumnValue(QStringLiteral("x"), 1);
    writer.writeNewRow(1);
    EXPECT_EQ(writer.string(), QStringLiteral("\"a\"\"b\"\tTotal\t\t\t\n\nx\t\n"));

    // A two-line note stays inside its row: the row's only bare line feed
    // is the one that ends it.
    QVTFTabularDataWriter note;
    note.writeColumnValue(QStringLiteral("Rent\nMarch"), 1);
    note.writeColumnValue(QStringLiteral("12.50"), 1);
    note.writeNewRow(1);
    EXPECT_EQ(note.string(), QStringLiteral("\"Rent\nMarch\"\t12.50\t\n"));

    QVTFTabularDataWriter empty;
    // A null value still takes up its column: the tab is written, which also turns the null string
    // into a real one.
    empty.writeColumnValue(QString(), 1);
    EXPECT_EQ(empty.string(), QStringLiteral("\t"));
    EXPECT_FALSE(empty.string().isNull());
}

// --- value transformers -----------------------------------------------------------

TEST(ValueTransformers, NegateIsRegisteredAndReversible)
{
    // The test registers nothing itself, so the lookup succeeds only if the transformer is already
    // known under this exact name.
    const auto transformer = mirvo::ValueTransformer::valueTransformerForName(
        QStringLiteral("QVTFNegateDecimalNumberTransformer"));
    ASSERT_TRUE(transformer);
    EXPECT_TRUE(transformer->allowsReverseTransformation());
    EXPECT_EQ(transformer->transformedValueType(), QMetaType::fromType<Decimal>());

    const QVariant value = QVariant::fromValue(Decimal::fromString(u"-12.34"));
    EXPECT_EQ(transformer->transformedValue(value).value<Decimal>(), Decimal::fromString(u"12.34"));
    // Negation is its own inverse, so forward and reverse give the same 12.34 for -12.34, and
    // applying it twice returns the start value.
    EXPECT_EQ(transformer->reverseTransformedValue(value).value<Decimal>(), Decimal::fromString(u"12.34"));
    EXPECT_EQ(transformer->transformedValue(transformer->transformedValue(value)).value<Decimal>(),
              Decimal::fromString(u"-12.34"));
    EXPECT_FALSE(transformer->transformedValue(QVariant()).isValid());
    // Text that looks like a number is not converted. Only a variant holding a Decimal is negated;
    // this one gives an invalid variant, as an empty one does.
    EXPECT_FALSE(transformer->transformedValue(QVariant(QStringLiteral("12"))).isValid());
}

TEST(ValueTransformers, RegistryReplacesAndRemoves)
{
    // Overrides only the type and the forward direction, so the reverse calls below exercise the
    // defaults of the base class.
    class Upper : public mirvo::ValueTransformer
    {
    public:
        QMetaType transformedValueType() const override { return QMetaType::fromType<QString>(); }
        QVariant transformedValue(const QVariant &value) const override { return value.toString().toUpper(); }
    };
    const QString name = QStringLiteral("UpperTestTransformer");
    // The name must be free at the start. The registry outlives this test, so the removal at the
    // end is also what lets the test run again in the same process.
    EXPECT_FALSE(mirvo::ValueTransformer::valueTransformerForName(name));
    mirvo::ValueTransformer::setValueTransformer(std::make_shared<Upper>(), name);
    const auto upper = mirvo::ValueTransformer::valueTransformerForName(name);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->transformedValue(QStringLiteral("ab")).toString(), QStringLiteral("AB"));
    EXPECT_FALSE(upper->allowsReverseTransformation());
    // The default reverse hands the value back unchanged. It does not fall back on the forward
    // direction, which would give "AB".
    EXPECT_EQ(upper->reverseTransformedValue(QStringLiteral("ab")).toString(), QStringLiteral("ab"));
    EXPECT_TRUE(mirvo::ValueTransformer::valueTransformerNames().contains(name));
    // Storing a null transformer is how a name is removed.
    mirvo::ValueTransformer::setValueTransformer(nullptr, name);
    EXPECT_FALSE(mirvo::ValueTransformer::valueTransformerForName(name));
}

// --- QIF ------------------------------------------------------------------------------

namespace {

// Gives each test a fresh writer on its own memory buffer under a fixed locale, with beginWriting
// already called. Tests therefore start directly with records, and whatever they find in the
// buffer comes from their own calls.
class QIFWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts contain US dates and digit grouping, so the current locale is pinned.
        // The writer member is already constructed at this point, under whatever locale was
        // current before.
        previousLocale = mirvo::Locale::current();
        mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
        // The buffer is handed over unopened; the fixture leaves opening it to the writer.
        buffer = std::make_shared<QBuffer>();
        writer.setStream(buffer);
        // A fatal failure here makes the test framework skip the test body but still run TearDown,
        // so the locale is put back either way.
        ASSERT_TRUE(writer.beginWriting(nullptr));
    }
    // The current locale is shared state, so leaving en_US in place would leak into tests that run
    // later.
    void TearDown() override { mirvo::Locale::setCurrent(previousLocale); }

    // Suits only output that is valid UTF-8. The Mac Roman check below compares raw bytes instead.
    QString written() const { return QString::fromUtf8(buffer->data()); }
    // Noon UTC is the same calendar day in every time zone the tests run in.
    static QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0), QTimeZone::utc()); }
    // The result is an optional to fit the amount parameters, which also take std::nullopt for a
    // figure that is not given.
    static std::optional<Decimal> dec(const char16_t *text) { return Decimal::fromString(text); }

    mirvo::Locale previousLocale;
    std::shared_ptr<QBuffer> buffer;
    QVTFQIFDataWriter writer;
};

} // namespace

TEST_F(QIFWriterTest, TypeWords)
{
    // The position in this array is the account type number, so the order matters.
    const char *const accountWords[] = {"Bank", "Cash", "CCard", "Invst", "MutualFund", "401k/403B", "Oth A", "Oth L"};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(QVTFQIFDataWriter::stringForAccountType(type), QString::fromLatin1(accountWords[type]));
    // Numbers just outside 0 to 7, on either side, fall back to the word for type 0.
    EXPECT_EQ(QVTFQIFDataWriter::stringForAccountType(8), QStringLiteral("Bank"));
    EXPECT_EQ(QVTFQIFDataWriter::stringForAccountType(-1), QStringLiteral("Bank"));

    struct Action
    {
        int number;
        const char *word;
    };
    // A sample of the numbers, not the full list. It includes both ends of the range, 0 and 34,
    // and the values 35 and -3 outside it, which give "Cash" just as 0 does.
    const Action actions[] = {{0, "Cash"},      {1, "Buy"},      {2, "BuyX"},     {6, "BuyToCoverX"}, {12, "CGMidX"},
                              {13, "CGShort"},  {16, "DivX"},    {21, "RtnCap"},  {25, "ReinvLg"},    {27, "ReinvSh"},
                              {28, "XIn"},      {29, "XOut"},    {33, "MiscIncX"}, {34, "StkSplit"},  {35, "Cash"},
                              {-3, "Cash"}};
    // Several rows share the word "Cash", so the number is printed to tell which one failed.
    for (const Action &a : actions)
        EXPECT_EQ(QVTFQIFDataWriter::stringForInvestmentAction(a.number), QString::fromLatin1(a.word)) << a.number;
}

TEST_F(QIFWriterTest, AccountAndCategoryLists)
{
    Error error;
    ASSERT_TRUE(writer.beginAccountList(&error));
    // Amounts in account records are written plainly: 1234.5 stays "$1234.5", without the grouping
    // and padding that transaction amounts get. The two missing figures produce no lines.
    ASSERT_TRUE(writer.writeAccountName(QStringLiteral("Checking"), 0, QStringLiteral("Main account"), dec(u"1234.5"),
                                        std::nullopt, std::nullopt, &error));
    // The lines do not follow the argument order. The balance is passed first but written last,
    // after the rate (R0.075) and the limit (L5000).
    ASSERT_TRUE(writer.writeAccountName(QStringLiteral("Visa"), 2, QString(QLatin1String("")), dec(u"-20"),
                                        dec(u"5000"), dec(u"0.075"), &error));
    ASSERT_TRUE(writer.endAccountList(&error));
    ASSERT_TRUE(writer.beginCategoryList(&error));
    // Type 1 gives the line I, the true flag gives a bare T, and "521" follows as R521.
    ASSERT_TRUE(writer.writeCategoryName(QStringLiteral("Salary"), 1, QStringLiteral("Pay"), true,
                                         QStringLiteral("521"), &error));
    ASSERT_TRUE(writer.writeCategoryName(QStringLiteral("Food"), 0, QString(), false, QString(), &error));
    ASSERT_TRUE(writer.writeCategoryName(QStringLiteral("Gifts"), 2, QString(), false, QString(), &error));
    ASSERT_TRUE(writer.writeCategoryName(QStringLiteral("Odd"), 7, QString(), false, QString(), &error));
    ASSERT_TRUE(writer.endCategoryList(&error));
    ASSERT_TRUE(writer.endWriting(&error));

    // endAccountList adds the "!Clear:AutoSwitch" line, whereas endCategoryList and endWriting add
    // no text: the output stops at the caret of the last category.
    EXPECT_EQ(written(), QStringLiteral("!Option:AutoSwitch\n!Account\n"
                                        "NChecking\nTBank\nDMain account\n$1234.5\n^\n"
                                        "NVisa\nTCCard\nR0.075\nL5000\n$-20\n^\n"
                                        "!Clear:AutoSwitch\n"
                                        "!Type:Cat\n"
                                        "NSalary\nI\nDPay\nT\nR521\n^\n"
                                        "NFood\nE\n^\n"
                                        "NGifts\nE\n^\n"
                                        "NOdd\n^\n"));
    EXPECT_TRUE(buffer->isOpen()); // ending leaves the stream open
}

TEST_F(QIFWriterTest, TransactionListHeaders)
{
    // Each call writes a complete account record and then the type line for the transactions to
    // come. Types 4 and 5 keep their own words in the record but share "!Type:Invst", while type 1
    // uses "Cash" in both places.
    ASSERT_TRUE(writer.beginTransactionListAccountName(QStringLiteral("Fund"), 4, nullptr));
    ASSERT_TRUE(writer.beginTransactionListAccountName(QStringLiteral("401k"), 5, nullptr));
    ASSERT_TRUE(writer.beginTransactionListAccountName(QStringLiteral("Wallet"), 1, nullptr));
    // The two strings are joined as "!Type:Memorized", and no caret line follows because a header
    // is not a record.
    ASSERT_TRUE(writer.writeExportHeaderName(QStringLiteral("Type"), QStringLiteral("Memorized"), nullptr));
    EXPECT_EQ(written(), QStringLiteral("!Account\nNFund\nTMutualFund\n^\n!Type:Invst\n"
                                        "!Account\nN401k\nT401k/403B\n^\n!Type:Invst\n"
                                        "!Account\nNWallet\nTCash\n^\n!Type:Cash\n"
                                        "!Type:Memorized\n"));
}

TEST_F(QIFWriterTest, BankTransactionsAndSplits)
{
    const QDateTime date = day(2024, 3, 7);
    // Transaction amounts are grouped and padded to two decimals, so -1234.5 becomes "T-1,234.50".
    // Status 0 leaves out the C line; 1 gives "Cc" and 2 gives "CR".
    ASSERT_TRUE(writer.writeNonInvesmtmentTransactionAmount(dec(u"-1234.5"), date, 0, QStringLiteral("101"),
                                                            QStringLiteral("Grocer"), QStringLiteral("weekly"),
                                                            QStringLiteral("1 Main St"), QStringLiteral("Food"), nullptr));
    ASSERT_TRUE(writer.endTransaction(nullptr));
    // A transfer puts the other account in square brackets on the L line, which sets it apart from
    // a category. The null strings give no lines at all.
    ASSERT_TRUE(writer.writeNonInvesmtmentTransferAmount(dec(u"50"), date, 1, QString(), QString(), QString(), QString(),
                                                         QStringLiteral("Savings"), nullptr));
    ASSERT_TRUE(writer.endTransaction(nullptr));
    // A missing total is still written, as "T0.00". No L line appears here, since the split items
    // that follow carry the categories.
    ASSERT_TRUE(writer.writeNonInvesmtmentSplitTransactionAmount(std::nullopt, date, 2, QString(),
                                                                 QStringLiteral("Shop"), QString(), QString(), nullptr));
    // Split amounts are written with the opposite sign: 25 becomes "$-25.00" and -5 becomes
    // "$5.00". The items belong to the open transaction, so they must come before its
    // endTransaction call.
    ASSERT_TRUE(writer.writeNonInvesmtmentSplitItemAmount(dec(u"25"), QStringLiteral("part"), QStringLiteral("Home"),
                                                          nullptr));
    ASSERT_TRUE(writer.writeNonInvesmtmentSplitTransferItemAmount(dec(u"-5"), QString(), QStringLiteral("Cash"), nullptr));
    ASSERT_TRUE(writer.writeRawNonInvesmtmentSplitItemAmount(std::nullopt, QString(), QString(), nullptr));
    ASSERT_TRUE(writer.endTransaction(nullptr));
    // Ending the list adds no text; the last caret comes from endTransaction.
    ASSERT_TRUE(writer.endTransactionList(nullptr));

    EXPECT_EQ(written(), QStringLiteral("D3/7/24\nT-1,234.50\nN101\nPGrocer\nMweekly\nLFood\n^\n"
                                        "D3/7/24\nT50.00\nCc\nL[Savings]\n^\n"
                                        "D3/7/24\nT0.00\nCR\nPShop\n"
                                        "$-25.00\nEpart\nSHome\n"
                                        "$5.00\nS[Cash]\n"
                                        "$0.00\n^\n"));
}

TEST_F(QIFWriterTest, InvestmentTransactions)
{
    const QDateTime date = day(2023, 12, 31);
    // The figures fit together: 10 times 12.3456 is 123.456, and adding 4.95 gives 128.406, or
    // 128.41 rounded. The price line keeps up to three decimals (I12.346), and the 4.95 is written
    // last, as the O line.
    ASSERT_TRUE(writer.writeInvesmtmentTransactionType(1, QStringLiteral("ACME"), date, dec(u"12.3456"), dec(u"10"),
                                                       dec(u"4.95"), dec(u"128.41"), 1, QStringLiteral("Broker"),
                                                       QStringLiteral("buy"), nullptr));
    ASSERT_TRUE(writer.endTransaction(nullptr));
    // A stock split has no price or total line. The ratio 2 goes out as the quantity, "Q2.00".
    ASSERT_TRUE(writer.writeInvesmtmentSplitSecurity(QStringLiteral("ACME"), date, dec(u"2"), 0, QStringLiteral("2:1"),
                                                     nullptr));
    ASSERT_TRUE(writer.endTransaction(nullptr));
    // The last amount follows the bracketed account and is written plainly as "$15000.1", while
    // the total on the T line is grouped. The missing amount leaves out the O line.
    ASSERT_TRUE(writer.writeInvesmtmentTransferType(4, QStringLiteral("ACME"), date, dec(u"15"), dec(u"1000"),
                                                    std::nullopt, dec(u"15000"), 2, QString(), QString(),
                                                    QStringLiteral("Checking"), dec(u"15000.1"), nullptr));
    ASSERT_TRUE(writer.endTransaction(nullptr));

    EXPECT_EQ(written(), QStringLiteral("D12/31/23\nNBuy\nYACME\nI12.346\nQ10.00\nT128.41\nCc\nPBroker\nMbuy\nO4.95\n^\n"
                                        "D12/31/23\nNStkSplit\nYACME\nQ2.00\nM2:1\n^\n"
                                        "D12/31/23\nNSellX\nYACME\nI15.00\nQ1,000.00\nT15,000.00\nCR\nL[Checking]\n"
                                        "$15000.1\n^\n"));
}

TEST_F(QIFWriterTest, FormattersCanBeReplaced)
{
    mirvo::NumberFormatter amounts(mirvo::NumberFormatter::Style::Decimal, mirvo::Locale(QStringLiteral("de_DE")));
    // Without this minimum the amount could end in a single decimal; the expected text has
    // "1.234,50".
    amounts.setMinimumFractionDigits(2);
    writer.setAmountFormatter(amounts);
    mirvo::DateFormatter dates(mirvo::Locale(QStringLiteral("en_US")));
    dates.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    dates.setTimeZone(QTimeZone::utc());
    // Both formatters are replaced after beginWriting, so the writer has to use them for records
    // written from now on.
    writer.setDateFormatter(dates);

    // endTransaction is not called, which is why the expected text has no caret line.
    ASSERT_TRUE(writer.writeRawNonInvesmtmentTransactionAmount(dec(u"1234.5"), day(2024, 1, 2), 0, QString(), QString(),
                                                               QString(), QString(), QString(), nullptr));
    EXPECT_EQ(written(), QStringLiteral("D2024-01-02\nT1.234,50\n"));
}

TEST_F(QIFWriterTest, UnencodableRecordWritesNothing)
{
    writer.setEncoding(mirvo::TextEncoding::ASCII);
    ASSERT_TRUE(writer.writeCategoryName(QStringLiteral("Plain"), 0, QString(), false, QString(), nullptr));
    Error error;
    // The accented letter has no ASCII form. The record must be refused as a whole: had its lines
    // been sent one by one, part of it could already be in the buffer.
    EXPECT_FALSE(writer.writeCategoryName(QStringLiteral("Café"), 0, QStringLiteral("long description"), false,
                                          QString(), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("NSCocoaErrorDomain"));
    EXPECT_EQ(error.code(), 517);
    // The error carries the number of the encoding in use, here 1 for ASCII, so a caller can tell
    // which one could not hold the text.
    EXPECT_EQ(error.userInfo().value(QStringLiteral("NSStringEncodingErrorKey")).toUInt(), 1u);
    EXPECT_EQ(written(), QStringLiteral("NPlain\nE\n^\n"));

    // The same record in Mac Roman goes through, in Mac Roman bytes.
    writer.setEncoding(mirvo::TextEncoding::MacRoman);
    ASSERT_TRUE(writer.writeCategoryName(QStringLiteral("Café"), 0, QString(), false, QString(), nullptr));
    // Byte 8E is the accented e in Mac Roman. Only the end is compared because the earlier ASCII
    // record is still in the buffer.
    EXPECT_TRUE(buffer->data().endsWith(QByteArray("NCaf\x8E\nE\n^\n")));

    // An encoding number nobody knows cannot encode anything.
    writer.setEncoding(12345);
    // Even the plain caret line fails under an unknown encoding, and the error now reports that
    // number instead of the earlier one.
    EXPECT_FALSE(writer.endTransaction(&error));
    EXPECT_EQ(error.userInfo().value(QStringLiteral("NSStringEncodingErrorKey")).toUInt(), 12345u);
}

TEST_F(QIFWriterTest, StreamFailuresAreReported)
{
    auto readOnly = std::make_shared<QBuffer>();
    // The buffer is opened for reading beforehand and beginWriting is not called again, so the
    // write itself is what fails.
    readOnly->open(QIODevice::ReadOnly);
    writer.setStream(readOnly);
    Error error;
    EXPECT_FALSE(writer.endTransaction(&error));
    EXPECT_EQ(error.domain(), QStringLiteral("NSPOSIXErrorDomain"));
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

namespace {
// Collects assertion failures instead of acting on them, so a test can count them and look at
// their text while the writer carries on.
class RecordingHandler : public QVTFAssertionHandler
{
public:
    void handleFailure(const QString &assertion, const QString &contextLine) override
    {
        failures.append(assertion + QLatin1String(" | ") + contextLine);
    }
    QStringList failures;
};
} // namespace

TEST_F(QIFWriterTest, MissingNamesAssertAndStillWrite)
{
    RecordingHandler handler;
    // The handler is a local object known to the thread by pointer, so it is taken out again
    // below, once the last write is done.
    QVTFAssertionHandler::setCurrentThreadHandler(&handler);
    ASSERT_TRUE(writer.writeAccountName(QString(), 0, QString(), std::nullopt, std::nullopt, std::nullopt, nullptr));
    ASSERT_TRUE(writer.writeCategoryName(QString(QLatin1String("")), 0, QString(), false, QString(), nullptr));
    ASSERT_TRUE(writer.beginTransactionListAccountName(QString(), 1, nullptr));
    ASSERT_TRUE(writer.writeCategoryName(QStringLiteral("Named"), 0, QString(), false, QString(), nullptr));
    QVTFAssertionHandler::setCurrentThreadHandler(nullptr);

    // Three of the four calls lack a name. The fourth has one and must add no failure.
    ASSERT_EQ(handler.failures.size(), 3);
    for (const QString &failure : handler.failures) {
        // The wording is the same for accounts and categories, so the category call is expected to
        // report an account name too.
        EXPECT_TRUE(failure.startsWith(QStringLiteral("We have to have an account name | [")));
        EXPECT_TRUE(failure.contains(QStringLiteral(" at QVTFQIFDataWriter:"))) << qPrintable(failure);
    }
    // A missing name still produces its N line, only empty, and each record stays complete up to
    // its caret.
    EXPECT_EQ(written(), QStringLiteral("N\nTBank\n^\nN\nE\n^\n!Account\nN\nTCash\n^\n!Type:Cash\nNNamed\nE\n^\n"));
}

TEST(QIFWriter, DefaultsAndFileOutput)
{
    QVTFQIFDataWriter writer;
    EXPECT_EQ(writer.encoding(), 4u);
    // Without a stream set, an in-memory one is made and opened.
    ASSERT_TRUE(writer.beginWriting(nullptr));
    ASSERT_TRUE(writer.writeExportHeaderName(QStringLiteral("Type"), QStringLiteral("Bank"), nullptr));
    // The cast shows that the stream made by the writer is a QBuffer, which also gives access to
    // its bytes.
    auto memory = std::dynamic_pointer_cast<QBuffer>(writer.stream());
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->data(), QByteArray("!Type:Bank\n"));

    // Declared before the file writer so that it is destroyed after it; the folder is deleted only
    // once the writer is gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.qif"));
    QVTFQIFDataWriter fileWriter;
    fileWriter.setStream(std::make_shared<QFile>(path));
    ASSERT_TRUE(fileWriter.beginWriting(nullptr));
    ASSERT_TRUE(fileWriter.beginCategoryList(nullptr));
    ASSERT_TRUE(fileWriter.writeCategoryName(QStringLiteral("Zürich"), 1, QString(), false, QString(), nullptr));
    // QFile buffers its output. Closing the stream pushes the bytes out before the second QFile
    // reads them.
    fileWriter.stream()->close();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The default encoding writes the accented u as the two UTF-8 bytes C3 BC. A hex escape takes
    // in every hex digit that follows, and this one ends properly because "r" is not one.
    EXPECT_EQ(file.readAll(), QByteArray("!Type:Cat\nNZ\xC3\xBCrich\nI\n^\n"));
}
