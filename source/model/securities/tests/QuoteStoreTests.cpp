// Answers of the quote service read into day records and stored as the
// prices of a real document on disk, by the operation and by the updaters.
#include "CannedHttpServer.h"
#include "LedgerTestSupport.h"
#include "OutsideNumbers.h"
#include "TransportTestSupport.h"

#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTCurrencyExchangeRateUpdater.h"
#include "securities/QVTHistoricalStockQuoteInfo.h"
#include "securities/QVTSecurityPrice.h"
#include "securities/QVTSecurityQuoteOperation.h"
#include "securities/QVTSecurityQuoteUpdater.h"

#include "notifications/NotificationCenter.h"
#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"
#include "store/ManagedObjectContext.h"

#include <QTest>

using mirvo::Decimal;
using mirvo::Error;
using mirvo::testing::CannedHttpServer;

namespace {

using Parser = QVTSecurityQuoteParser;

// The moment that counts as now is passed in rather than read from the clock, so each test decides
// for itself which quote is today's.
Parser::Options parserOptions(const char *symbol, const QDateTime &now, bool fundsAs1 = false)
{
    Parser::Options options;
    options.symbol = QString::fromLatin1(symbol);
    options.now = now;
    options.reportFundsAs1 = fundsAs1;
    return options;
}

// Its time of day differs from midnight, so a date that carries the time can be told from one that
// was cut to the start of its day.
const QDateTime kNoon(QDate(2012, 5, 14), QTime(12, 34, 56));

} // namespace

TEST(QuoteParserTest, CurrentQuoteFieldsByPosition)
{
    // Fields are read by place: symbol, last price, date, time, change, open, high, low and a
    // ninth one. The symbol ends in ".L", so the prices are divided by 100: 1234.5 becomes 12.345
    // and 1200 becomes 12. The ninth field, 5000 here, does not reach the record, which is why the
    // volume is expected to be missing.
    const auto info = Parser::parseCurrentQuote(
        QStringLiteral("\"VOD.L\",1234.5,\"5/11/2012\",\"4:00pm\",+1.0,1200,1300,1100,5000"),
        parserOptions("VOD.L", kNoon));
    EXPECT_EQ(info.closingPrice, D("12.345")) << "pence are stored as pounds";
    EXPECT_EQ(info.openingPrice, D("12"));
    EXPECT_EQ(info.highPrice, D("13"));
    EXPECT_EQ(info.lowPrice, D("11"));
    EXPECT_FALSE(info.volume);
    // 11 May lies three days before kNoon, so the "4:00pm" of the line is dropped and the record
    // is dated at midnight.
    EXPECT_EQ(info.date, QDateTime(QDate(2012, 5, 11), QTime(0, 0)));
}

TEST(QuoteParserTest, PercentPricesAndMissingFields)
{
    struct Case
    {
        const char *line;
        bool fundsAs1;
        std::optional<Decimal> close, open, high, low;
    };
    // The first two rows differ only in the option: a price given in percent closes at 1 when
    // funds are reported as 1 and is missing otherwise, while open, high and low are read either
    // way. The third row shows that N/A and an empty field both mean missing. In the fourth a word
    // is missing too, but an exponent (1e1 is 10) and a negative number are accepted.
    const Case cases[] = {
        {"F,2.50%,\"5/11/2012\",x,x,1,2,3,4", true, D("1"), D("1"), D("2"), D("3")},
        {"F,2.50%,\"5/11/2012\",x,x,1,2,3,4", false, std::nullopt, D("1"), D("2"), D("3")},
        {"F,12.5,\"5/11/2012\",x,x,N/A,N/A,,4", false, D("12.5"), std::nullopt, std::nullopt, std::nullopt},
        {"F,N/A,\"5/11/2012\",x,x,abc,1e1,-2", false, std::nullopt, std::nullopt, D("10"), D("-2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto info = Parser::parseCurrentQuote(QString::fromLatin1(c.line), parserOptions("F", kNoon, c.fundsAs1));
        EXPECT_EQ(info.closingPrice, c.close);
        EXPECT_EQ(info.openingPrice, c.open);
        EXPECT_EQ(info.highPrice, c.high);
        EXPECT_EQ(info.lowPrice, c.low);
    }
    // An empty answer is no failure of the parser: it still returns a record, with an invalid date
    // and no price. Whoever takes the record has to look at its date first.
    const auto empty = Parser::parseCurrentQuote(QString(), parserOptions("F", kNoon));
    EXPECT_FALSE(empty.date.isValid());
    EXPECT_FALSE(empty.closingPrice);
}

TEST(QuoteParserTest, OnlyTodaysQuoteCarriesTheTimeOfDay)
{
    struct Case
    {
        const char *date;
        QDateTime expected;
    };
    // The whole date has to match the day of the options' now for the time 12:34:56 to be kept;
    // one day earlier already gives midnight. Month 13 and N/A give an invalid date instead of
    // falling back to today.
    const Case cases[] = {
        {"\"5/14/2012\"", kNoon},
        {"\"5/13/2012\"", QDateTime(QDate(2012, 5, 13), QTime(0, 0))},
        {"\"5/14/2011\"", QDateTime(QDate(2011, 5, 14), QTime(0, 0))}, // the same day a year ago: midnight
        {"\"13/14/2012\"", QDateTime()},
        {"\"N/A\"", QDateTime()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        // The line stops after the date, so this also shows that the date is read when the fields
        // behind it are absent.
        const auto info = Parser::parseCurrentQuote(QStringLiteral("X,1,") + QString::fromLatin1(c.date),
                                                    parserOptions("X", kNoon));
        EXPECT_EQ(info.date, c.expected);
    }
}

TEST(QuoteParserTest, HistoryRowsRunOldestFirstWithoutHeadersOrShortLines)
{
    // The answer runs newest first, mixes both kinds of line ending, repeats the header in the
    // middle and holds a line without commas. Three data rows are left, and the parser turns them
    // round: the bottom line, 1 May, becomes rows[0] and the top one, 3 May, rows[2].
    const QString text = QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\r\n"
                                        "2012-05-03,3,3.5,2.5,3.25,300,3.2\r\n"
                                        "Date,Open,High,Low,Close,Volume,Adj Close\r\n"
                                        "2012-05-02,2,2.5,1.5,2.25,200,2.2\n"
                                        "short\n"
                                        "2012-05-01,1,1.5,0.5,1.25,100,1.2\n");
    const auto rows = Parser::parseHistory(text, parserOptions("IBM", kNoon));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].date.date(), QDate(2012, 5, 1));
    EXPECT_EQ(rows[1].date.date(), QDate(2012, 5, 2));
    EXPECT_EQ(rows[2].date.date(), QDate(2012, 5, 3));
    EXPECT_EQ(rows[0].date.time(), QTime(0, 0));
    EXPECT_EQ(rows[2].closingPrice, D("3.25"));
    EXPECT_EQ(rows[2].volume, D("300"));
    EXPECT_EQ(rows[2].adjustedClose, D("3.2"));

    // The suffix counts in lower case as well: "BP.l" is quoted in pence, so a close of 150 is
    // stored as 1.5.
    const auto pence = Parser::parseHistory(QStringLiteral("h\n2012-05-01,100,200,50,150,1000,150\n"),
                                            parserOptions("BP.l", kNoon));
    ASSERT_EQ(pence.size(), 1);
    EXPECT_EQ(pence[0].closingPrice, D("1.5"));
    EXPECT_EQ(pence[0].volume, D("1000")) << "the volume is never divided";
    EXPECT_TRUE(Parser::parseHistory(QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\n"),
                                     parserOptions("IBM", kNoon))
                    .isEmpty());
}

TEST(QuoteParserTest, NumbersTheDecimalCannotHoldAreMissing)
{
    // Each price is the field's exact value (in pounds for a ".L" symbol)
    // or missing: never not-a-number, never rounded.
    const auto expected = [](const mirvo::testing::OutsideNumber &c, bool pence) -> std::optional<Decimal> {
        // Both texts are needed. The field must be held exactly as it was sent, and then once more
        // when moved down two powers of ten for pounds; if either step has no exact form the price
        // is expected to be missing. The volume check further down passes false and so skips the
        // second step.
        const std::optional<QString> read = c.exactText();
        const std::optional<QString> pounds = pence ? c.exactText(-2) : read;
        if (!read || !pounds)
            return std::nullopt;
        return Decimal::fromString(*pounds);
    };
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        SCOPED_TRACE(c.text.toStdString());
        const QString t = c.text;
        for (const char *symbol : {"IBM", "VOD.L"}) {
            SCOPED_TRACE(symbol);
            const bool pence = QByteArray(symbol).endsWith(".L");
            // QString::arg replaces each occurrence of %1, so one call puts the same number into
            // the price, open, high, low and ninth fields. A single odd number is thereby tried in
            // every place where the parser reads one.
            const auto quote = Parser::parseCurrentQuote(
                QStringLiteral("X,%1,\"5/11/2012\",x,x,%1,%1,%1,%1").arg(t), parserOptions(symbol, kNoon));
            // Pointers are listed so that the loop looks at the record's own fields without
            // copying them.
            for (const auto *price : {&quote.closingPrice, &quote.openingPrice, &quote.highPrice, &quote.lowPrice})
                EXPECT_EQ(*price, expected(c, pence));
            EXPECT_FALSE(quote.volume);

            const auto rows = Parser::parseHistory(QStringLiteral("h\n2012-05-01,%1,%1,%1,%1,%1,%1\n").arg(t),
                                                   parserOptions(symbol, kNoon));
            // The row has to survive even when none of its numbers can be held: a bad number
            // empties its field and does not drop the day.
            ASSERT_EQ(rows.size(), 1);
            for (const auto *price : {&rows[0].openingPrice, &rows[0].highPrice, &rows[0].lowPrice,
                                      &rows[0].closingPrice, &rows[0].adjustedClose})
                EXPECT_EQ(*price, expected(c, pence));
            EXPECT_EQ(rows[0].volume, expected(c, false)) << "the volume is never divided";
        }
    }
}

TEST(QuoteParserTest, APenceQuoteTooSmallForPoundsIsMissing)
{
    // What the quote fuzzer found: -3.005E-127 has digits below exponent
    // -128, so it is missing rather than rounded, and its pounds are not
    // not-a-number. A price that is held but whose pounds fall below the
    // range is missing too.
    static const char kFound[] = "Date\0\0\0s1\n02en_US,,-.03005E-125,";
    // The text has zero bytes in it, so the length is given explicitly; without it the array would
    // end after "Date". The subtraction leaves out the terminator that the compiler adds to the
    // literal.
    const QByteArray found(kFound, sizeof kFound - 1);
    const auto rows = Parser::parseHistory(QString::fromLatin1(found), parserOptions("VOD.L", kNoon));
    // The second line has no usable day in front and ends after four fields, yet it counts as a
    // row. Its third field is the high price -.03005E-125, which is -3.005E-127, and the empty
    // field before it is the opening price.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0].highPrice);
    EXPECT_FALSE(rows[0].openingPrice);

    // The four prices sit on both sides of the limit once they are divided by 100. 1e-127 becomes
    // 1e-129 and 1E-128 becomes 1e-130, both too small. 5e-126 becomes 5e-128, which just fits,
    // and 12.5e-125 becomes 1.25e-126, whose last digit stands at exponent -128 and fits as well.
    const auto small = Parser::parseHistory(QStringLiteral("h\n2012-05-01,1e-127,5e-126,1E-128,12.5e-125,1,1\n"),
                                            parserOptions("VOD.L", kNoon));
    ASSERT_EQ(small.size(), 1);
    EXPECT_FALSE(small[0].openingPrice) << "1e-129 pounds is below the range";
    EXPECT_EQ(small[0].highPrice, D("5e-128"));
    EXPECT_FALSE(small[0].lowPrice);
    EXPECT_EQ(small[0].closingPrice, D("1.25e-126"));
}

// --- storing -----------------------------------------------------------------

namespace {

// Gives each storing test a document that already holds the security IBM. Tests parse a text, hand
// the records to the store and then read the result back through the ibm pointer, so what they
// check is the state of the main context and not the returned counts alone.
class QuoteStoreTest : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        Error error;
        ibm = package->insertNewSecurity(QStringLiteral("IBM"), QStringLiteral("IBM"), usd(), &error);
        ASSERT_TRUE(ibm);
        // The security is saved before a test begins because the background operation works on
        // what has been saved; an IBM that existed only in the main context would not be found
        // there.
        ASSERT_TRUE(package->save(&error));
    }
    // The price is tied to the security by its ID and is left unsaved; a test that needs it on
    // disk has to save the package itself.
    QVTSecurityPrice *addPrice(const QDateTime &date, const char *open, const char *close)
    {
        auto *price =
            QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(ibm->uniqueID(), date, package->managedObjectContext());
        price->setOpeningPrice(D(open));
        price->setClosingPrice(D(close));
        return price;
    }
    // Parses and stores on the calling thread, without a queue, so the result and the prices can
    // be checked as soon as the call returns.
    QVTSecurityQuoteOperation::StoreResult storeHistory(const QString &text)
    {
        return QVTSecurityQuoteOperation::storeRecords(package.get(), QStringLiteral("IBM"),
                                                       Parser::parseHistory(text, parserOptions("IBM", kNoon)));
    }
    // Borrowed from the package, which has to outlive its use; the fixture does not delete it.
    QVTSecurity *ibm = nullptr;
};

} // namespace

TEST_F(QuoteStoreTest, HistoryRowsBecomePricesOfTheirDays)
{
    const auto result = storeHistory(QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\n"
                                                    "2012-05-03,3,3.5,2.5,3.25,300,3.2\n"
                                                    "2012-05-02,2,2.5,1.5,2.25,200,2.2\n"
                                                    "2012-05-01,1,1.5,0.5,1.25,100,1.2\n"));
    EXPECT_TRUE(result.saved);
    EXPECT_EQ(result.inserted, 3);
    // The prices come back ordered by date, so index 0 is 1 May, although the text lists that day
    // last.
    const auto prices = ibm->orderedSecurityPrices();
    ASSERT_EQ(prices.size(), 3);
    EXPECT_EQ(prices[0]->date().date(), QDate(2012, 5, 1));
    EXPECT_EQ(prices[0]->closingPrice(), D("1.25"));
    EXPECT_EQ(prices[2]->highPrice(), D("3.5"));
    EXPECT_EQ(prices[2]->lowPrice(), D("2.5"));
}

TEST_F(QuoteStoreTest, MissingValuesKeepWhatIsStored)
{
    addPrice(QDateTime(QDate(2012, 5, 1), QTime(0, 0)), "1", "1.25");
    // The opening field is N/A and the high field is empty, while low and close carry numbers.
    // Only fields with a value may be written over the stored day; the row counts as an update,
    // since its day already has a price.
    const auto result = storeHistory(QStringLiteral("h\n2012-05-01,N/A,,0.5,1.5,100,1.2\n"));
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(result.inserted, 0);
    const auto prices = ibm->orderedSecurityPrices();
    ASSERT_EQ(prices.size(), 1);
    EXPECT_EQ(prices[0]->openingPrice(), D("1")) << "N/A leaves the day's opening price";
    EXPECT_EQ(prices[0]->closingPrice(), D("1.5"));
    EXPECT_EQ(prices[0]->lowPrice(), D("0.5"));
}

TEST_F(QuoteStoreTest, ADayRepeatedInOneAnswerUpdatesThePriceJustInserted)
{
    // The bottom row, all ones, is handled first and inserted. The top row, all twos, then has to
    // find that new price and update it. If the store looked only at prices that existed before
    // the call, the day would end up with two.
    const auto result = storeHistory(QStringLiteral("h\n2012-05-01,2,2,2,2,1,2\n2012-05-01,1,1,1,1,1,1\n"));
    EXPECT_EQ(result.inserted, 1);
    EXPECT_EQ(result.updated, 1);
    const auto prices = ibm->orderedSecurityPrices();
    ASSERT_EQ(prices.size(), 1);
    EXPECT_EQ(prices[0]->closingPrice(), D("2")) << "rows run oldest (last) first: the top row wins";
}

TEST_F(QuoteStoreTest, TodaysQuoteUpdatesTodaysStoredPriceInPlace)
{
    // The clock is read once, and the stored price, the quote's date and the parser options are
    // all made from that value. Reading it again for each of them could give two different days
    // around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // The stored price is dated at midnight while the quote will carry the current time. They must
    // still meet as one price, because the store matches by calendar day and not by moment.
    addPrice(QDateTime(now.date(), QTime(0, 0)), "1", "1");
    // The format has no leading zeros, like the other quote dates here. The opening field is N/A,
    // so the stored opening price of 1 has to remain.
    const QString line = QStringLiteral("IBM,190.5,\"%1\",x,x,N/A,191,189,5").arg(now.date().toString(QStringLiteral("M/d/yyyy")));
    const auto info = Parser::parseCurrentQuote(line, parserOptions("IBM", now));
    EXPECT_EQ(info.date, now);
    QVTSecurityQuoteOperation::storeRecords(package.get(), QStringLiteral("IBM"), {info});
    const auto prices = ibm->orderedSecurityPrices();
    ASSERT_EQ(prices.size(), 1);
    EXPECT_EQ(prices[0]->closingPrice(), D("190.5"));
    EXPECT_EQ(prices[0]->openingPrice(), D("1"));
    EXPECT_EQ(prices[0]->highPrice(), D("191"));
}

TEST_F(QuoteStoreTest, NothingIsStoredForHeadersUnknownSymbolsOrUndatedRecords)
{
    // A header alone gives no records. The security is still reported as found, so a caller can
    // tell "nothing to store" from "unknown symbol" although nothing is saved in either case.
    const auto header = storeHistory(QStringLiteral("Date,Open,High,Low,Close,Volume,Adj Close\n"));
    EXPECT_FALSE(header.saved);
    EXPECT_TRUE(header.securityFound);
    const auto unknown = QVTSecurityQuoteOperation::storeRecords(
        package.get(), QStringLiteral("MSFT"), Parser::parseHistory(QStringLiteral("h\n2012-05-01,1,1,1,1,1,1\n"), {}));
    EXPECT_FALSE(unknown.securityFound);
    // Month 13 gives a row with an invalid date. Such a record belongs to no day and is passed
    // over, so there is nothing to save.
    const auto undated = storeHistory(QStringLiteral("h\n2012-13-01,1,1,1,1,1,1\n"));
    EXPECT_FALSE(undated.saved);
    EXPECT_TRUE(ibm->orderedSecurityPrices().isEmpty());
}

namespace {
// Counts the finish calls and notes the thread of the latest one. The fields are plain and
// unlocked, which is enough only because the operation reports on the main thread, where the test
// reads them.
class FinishCounter : public QVTSecurityQuoteOperationDelegate
{
public:
    void securityQuoteOperationDidFinish(QVTSecurityQuoteOperation *) override
    {
        ++calls;
        onMainThread = mirvo::isMainThread();
    }
    int calls = 0;
    bool onMainThread = false;
};
} // namespace

TEST_F(QuoteStoreTest, TheOperationStoresInTheBackgroundAndTellsTheMainThread)
{
    // Declared before the queue, so it is destroyed after it; the operations hold only its
    // address.
    FinishCounter counter;
    mirvo::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    // The second text holds no data row, yet its operation has to report as well, or the wait for
    // two calls would run out of time. The symbol is given as "ibm" to show that the stored IBM is
    // found whatever the case.
    for (const char *text : {"h\n2012-05-01,1,1.5,0.5,1.25,100,1.2\n", "Date,Open\n"}) {
        auto operation = std::make_shared<QVTSecurityQuoteOperation>();
        operation->setSecuritySymbol(QStringLiteral("ibm"));
        operation->setIsHistoricalQuote(true);
        operation->setPricesString(QString::fromLatin1(text));
        operation->setAccountsPackage(package);
        operation->setDelegate(&counter);
        queue.addOperation(operation);
    }
    // The wait keeps the event loop running. The finish call is delivered through that loop, so a
    // blocking wait on the main thread would never see it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.calls == 2; }, 10000));
    EXPECT_TRUE(counter.onMainThread);
    // The background save reaches the main context through the merge.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ibm->orderedSecurityPrices().size() == 1; }, 5000));
    EXPECT_EQ(ibm->orderedSecurityPrices()[0]->closingPrice(), D("1.25"));
}

// --- the quote updater ---------------------------------------------------------

namespace {

// Chooses the answer by path first and symbol second. Every symbol gets the same two days of
// history, 1 and 2 May, and a current quote for 3 May, so a full download leaves three prices.
// "FAIL" gets its history like the others; only its current quote is answered with 503.
QByteArray cannedQuoteAnswer(const QByteArray &request)
{
    const QString symbol = CannedHttpServer::queryValues(request, QStringLiteral("s")).value(0);
    if (CannedHttpServer::target(request).contains("/table.csv"))
        return CannedHttpServer::csv("Date,Open,High,Low,Close,Volume,Adj Close\n2012-05-02,2,2.5,1.5,2.25,200,2.2\n"
                                     "2012-05-01,1,1.5,0.5,1.25,100,1.2\n");
    if (symbol == QLatin1String("FAIL"))
        return CannedHttpServer::status(503, "Service Unavailable");
    return CannedHttpServer::csv(symbol.toUtf8() + ",3.5,\"5/3/2012\",\"4:00pm\",+0.1,3,4,2,100\r\n");
}

// Adds an updater whose two service addresses both point at the local server. Members are
// destroyed in reverse order, so the observer token goes before the updater it watches, and the
// updater before the server it may still be talking to.
class QuoteUpdaterTest : public QuoteStoreTest
{
protected:
    void SetUp() override
    {
        QuoteStoreTest::SetUp();
        updater.setAccountsPackage(package.get());
        updater.setServiceAddresses(QVTQuoteServiceAddresses{server.url(QString()).toString(), server.url(QString()).toString()});
        // The updater is given as the sender, so the count is tied to this updater's batches.
        token = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTSecurityQuoteUpdaterDidDownloadQuotesNotification), &updater,
            [this](const mirvo::Notification &) { ++batchesEnded; });
    }
    // The security is not saved here. A test that wants its downloads stored has to save the
    // package before it starts the batch.
    QVTSecurity *addSecurity(const char *symbol, qint32 type)
    {
        Error error;
        QVTSecurity *security = package->insertNewSecurity(QString::fromLatin1(symbol), QString::fromLatin1(symbol), usd(), &error);
        EXPECT_TRUE(security);
        security->setSecurityType(type);
        return security;
    }
    CannedHttpServer server{cannedQuoteAnswer};
    QVTSecurityQuoteUpdater updater;
    mirvo::ObserverToken token;
    int batchesEnded = 0;
};

constexpr qint32 kStockType = 1;
constexpr qint32 kBondType = 3;

} // namespace

TEST_F(QuoteUpdaterTest, EmptyBatchesAndUnquotableSecurities)
{
    updater.downloadQuotesForSecuritiesWithIDs({});
    EXPECT_EQ(batchesEnded, 0) << "an empty batch announces nothing";

    QVTSecurity *bond = addSecurity("BND", kBondType);
    ASSERT_FALSE(bond->canDownloadStockQuote());
    // Each ID counts as two steps, one for the history and one for the current quote, even if the
    // security cannot be quoted or does not exist. Two IDs therefore give 4 to process and 4
    // processed, without a single request.
    updater.downloadQuotesForSecuritiesWithIDs({bond->uniqueID(), QStringLiteral("no-such-id")});
    EXPECT_EQ(batchesEnded, 1) << "nothing quotable ends inside the call";
    EXPECT_EQ(updater.numberOfSecuritiesToProcess(), 4u);
    EXPECT_EQ(updater.numberOfProcessedSecurities(), 4u);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(QuoteUpdaterTest, ABatchEndsWhenEveryDownloadIsCounted)
{
    ibm->setSecurityType(kStockType);
    QVTSecurity *msft = addSecurity("MSFT", kStockType);
    QVTSecurity *bond = addSecurity("BND", kBondType);
    Error error;
    ASSERT_TRUE(package->save(&error)); // the store works on what is saved, as after the autosave
    updater.downloadQuotesForSecuritiesWithIDs({ibm->uniqueID(), bond->uniqueID(), msft->uniqueID()});
    // Three securities make six steps. The bond's two are counted before the call returns, and the
    // other four are the requests that the server sees.
    EXPECT_EQ(updater.numberOfSecuritiesToProcess(), 6u);
    EXPECT_EQ(updater.numberOfProcessedSecurities(), 2u) << "the bond counts at once";
    ASSERT_TRUE(QTest::qWaitFor([&] { return batchesEnded == 1; }, 10000));
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_EQ(updater.numberOfProcessedSecurities(), 6u);
    // This is a wait of its own because the end of the batch does not promise that the background
    // saves have already been merged into the main context. The three prices are two days of
    // history and the quote of 3 May.
    ASSERT_TRUE(QTest::qWaitFor([&] { return msft->orderedSecurityPrices().size() == 3; }, 5000));
    EXPECT_EQ(msft->orderedSecurityPrices().last()->closingPrice(), D("3.5"));
    // Leaves the event loop running a little longer, so that a second announcement of the same
    // batch would be counted.
    QTest::qWait(50);
    EXPECT_EQ(batchesEnded, 1);
}

TEST_F(QuoteUpdaterTest, ABatchStartedWhileOneRunsJoinsIt)
{
    ibm->setSecurityType(kStockType);
    QVTSecurity *fail = addSecurity("FAIL", kStockType);
    updater.downloadQuotesForSecuritiesWithIDs({ibm->uniqueID()});
    // No event loop runs between the two calls, so the first batch cannot have ended yet. Its two
    // steps and the two new ones are added up to 4.
    updater.downloadQuotesForSecuritiesWithIDs({fail->uniqueID()});
    EXPECT_EQ(updater.numberOfSecuritiesToProcess(), 4u);
    auto item = updater.progressItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return batchesEnded == 1; }, 10000));
    // The 503 counts as a processed step like a success does. If failures were left out, the count
    // would stop at 3 and the batch would never end.
    EXPECT_EQ(updater.numberOfProcessedSecurities(), 4u);
    EXPECT_EQ(item->currentValue(), 1);
    EXPECT_TRUE(item->message().contains(QLatin1String("503"))) << item->message().toStdString();
    QTest::qWait(50);
    EXPECT_EQ(batchesEnded, 1) << "one end for the joined batch";
}

TEST_F(QuoteUpdaterTest, ReleasingTheUpdaterMidBatchCancelsEverythingSilently)
{
    // The server takes requests but holds back its answers, so both downloads are certain to be
    // open when the updater is destroyed. It is declared outside the inner block, as is the
    // counter, because both must outlive the updater.
    CannedHttpServer silent([](const QByteArray &) { return CannedHttpServer::withhold(); });
    ibm->setSecurityType(kStockType);
    int ended = 0;
    {
        QVTSecurityQuoteUpdater running;
        running.setAccountsPackage(package.get());
        running.setServiceAddresses(QVTQuoteServiceAddresses{silent.url(QString()).toString(), silent.url(QString()).toString()});
        const mirvo::ObserverToken observer = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTSecurityQuoteUpdaterDidDownloadQuotesNotification), &running,
            [&ended](const mirvo::Notification &) { ++ended; });
        running.downloadQuotesForSecuritiesWithIDs({ibm->uniqueID()});
        // Waiting for both requests, history and quote, makes sure that the updater is released
        // during running downloads and not before they start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return silent.requests().size() == 2; }, 10000));
        EXPECT_TRUE(running.isUpdating());
    }
    // The loop runs on with the updater gone, so a callback left behind by a cancelled download
    // would be run here.
    QTest::qWait(50);
    EXPECT_EQ(ended, 0);
}

TEST_F(QuoteUpdaterTest, HistoryStartsTheDayAfterTheLastPriceOrFromTheFirstTransaction)
{
    const QDateTime now(QDate(2012, 5, 10), QTime(15, 0));
    // With neither a price nor a transaction the history begins at midnight 365 days before now;
    // 29 February 2012 lies in between, hence 11 May and not 10 May.
    EXPECT_EQ(QVTSecurityQuoteUpdater::historyStartDate(ibm, now), QDateTime(QDate(2011, 5, 11), QTime(0, 0)));

    QVTPrimaryAccount *brokerage = account("Brokerage", "USD", 3);
    QVTLineItem *old = QVTTransaction::insertNewTransactionWithPrimaryAcccount(
        brokerage, QDateTime(QDate(2009, 3, 2), QTime(9, 0)), package->managedObjectContext());
    old->setSecurity(ibm);
    // A transaction moves the start back to its own moment, with 09:00 kept and not cut to
    // midnight.
    EXPECT_EQ(QVTSecurityQuoteUpdater::historyStartDate(ibm, now), QDateTime(QDate(2009, 3, 2), QTime(9, 0)));

    addPrice(QDateTime(QDate(2012, 5, 10), QTime(9, 0)), "1", "1");
    // A stored price takes precedence over the older transaction. The result is midnight of the
    // day after it, which here lies later than now itself.
    EXPECT_EQ(QVTSecurityQuoteUpdater::historyStartDate(ibm, now), QDateTime(QDate(2012, 5, 11), QTime(0, 0)));
}

// --- the rate updater ----------------------------------------------------------

namespace {
// Joins both codes and the message into one string, so a test can check the direction of the
// failed pair by its beginning.
class RateFailures : public QVTCurrencyExchangeRateUpdaterDelegate
{
public:
    void currencyExchangeRateUpdaterDidFail(QVTCurrencyExchangeRateUpdater *, const QString &from, const QString &to,
                                            const Error &error) override
    {
        failed.append(from + to + QLatin1Char(' ') + error.localizedDescription());
    }
    QStringList failed;
};
} // namespace

TEST_F(QuoteStoreTest, RatesAreStoredPerOrderedPairAndAnnounced)
{
    // The pair arrives with a trailing plus in the decoded query value, so the comparison has to
    // include it. EUR to USD gets a well-formed answer whose rate is N/A; any other pair gets
    // 80.85.
    CannedHttpServer server([](const QByteArray &request) {
        const QString pair = CannedHttpServer::queryValues(request, QStringLiteral("s")).value(0);
        if (pair == QLatin1String("EURUSD=X+"))
            return CannedHttpServer::csv("\"EURUSD=X\",N/A,N/A");
        return CannedHttpServer::csv("\"USDEUR=X\",80.85,\"5/14/2012\"");
    });
    auto *rates = dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage());
    // Both directions are stored beforehand, so the test can show that a download for one ordered
    // pair changes that record and leaves the opposite one alone.
    QVTCurrencyExchangeRate *stored = QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(
        QStringLiteral("USD"), QStringLiteral("EUR"), D("0.5"), package->managedObjectContext());
    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD"), D("2"),
                                                               package->managedObjectContext());
    RateFailures failures;
    QVTCurrencyExchangeRateUpdater updater;
    updater.setAccountsPackage(package.get());
    updater.setDelegate(&failures);
    updater.setServiceAddresses(QVTQuoteServiceAddresses{server.url(QString()).toString(), QString()});
    QList<mirvo::ObjectID> announced;
    const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification), &updater,
        [&](const mirvo::Notification &n) {
            announced.append(n.userInfo.value(QString::fromLatin1(QVTCurrencyExchangeRateUpdaterCurrencyExchangeRateKey))
                                 .value<mirvo::ObjectID>());
        });
    auto item = updater.progressItem();
    // The test sets up the progress item itself before it starts the downloads. Each finished
    // download, failed or not, moves it on by one, which gives 2 at the end.
    item->updateValue(0, 0, 2);
    updater.downloadExchangeBetweenCurrencyCode(QStringLiteral("USD"), QStringLiteral("EUR"));
    updater.downloadExchangeBetweenCurrencyCode(QStringLiteral("EUR"), QStringLiteral("USD"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return updater.downloadsInFlight() == 0; }, 10000));
    EXPECT_EQ(item->currentValue(), 2);
    // Compared as text because 80.85 has no exact binary form; a detour through a double could
    // show up in the digits.
    EXPECT_EQ(stored->exchangeRate()->toString(), QStringLiteral("80.85")) << "updated in place, exactly";
    ASSERT_EQ(announced.size(), 1);
    // The same object ID shows that the existing record was changed and not replaced by a new one.
    // The failed pair is not announced.
    EXPECT_EQ(announced[0], stored->objectID());
    ASSERT_EQ(failures.failed.size(), 1);
    EXPECT_TRUE(failures.failed[0].startsWith(QLatin1String("EURUSD ")));
    EXPECT_EQ(rates->currencyExchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD"))->exchangeRate(), D("2"))
        << "a missing rate is never stored";
}
