// Requests to the quote service, the downloaders against a canned server on
// 127.0.0.1, and the reading of answers into day records.
#include "CannedHttpServer.h"
#include "OutsideNumbers.h"

#include "securities/QVTExchangeRate.h"
#include "securities/QVTHistoricalStockQuoteInfo.h"
#include "securities/QVTQuoteService.h"
#include "securities/QVTStockQuote.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using mirvo::Decimal;
using mirvo::Error;
using mirvo::testing::CannedHttpServer;

namespace {

// Keeps the last call's text and error beside the number of calls, so that a second call shows in
// the count even when it brings the same content.
struct QuoteAnswer
{
    int calls = 0;
    QString text;
    Error error;
};

// Both protocols end in note(), so one recorder serves current quotes and histories, and a test
// reads the result from answer in either case.
class RecordingQuoteDelegate : public QVTStockQuoteDelegateProtocol, public QVTHistoricalStockQuoteDelegateProtocol
{
public:
    void stockQuoteDidDownloadPricesString(QVTStockQuote *, const QString &text, const Error &error) override
    {
        note(text, error);
    }
    void historicalStockQuotesDidDownloadPricesString(QVTHistoricalStockQuote *, const QString &text,
                                                      const Error &error) override
    {
        note(text, error);
    }
    QuoteAnswer answer;

private:
    void note(const QString &text, const Error &error)
    {
        ++answer.calls;
        answer.text = text;
        answer.error = error;
    }
};

QDateTime localDay(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

QByteArray rawQueryValue(const QUrl &url, const QByteArray &key)
{
    // What remains of the address is the question mark and the query; mid(1) drops the mark. The
    // value comes back still percent-encoded: ?s=%5EDJI&a=0 gives %5EDJI for s, and an absent key
    // gives an empty array.
    for (const QByteArray &pair : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemovePath)
                                      .mid(1)
                                      .split('&'))
        if (pair.startsWith(key + '='))
            return pair.mid(key.size() + 1);
    return {};
}

QStringList decodedQueryValues(const QUrl &url, const QString &key)
{
    // The address is dressed as a request line so that the canned server's parser can read it. A
    // list comes back, so a field sent twice would show.
    return CannedHttpServer::queryValues("GET " + url.toEncoded() + " HTTP/1.1\r\n\r\n", key);
}

} // namespace

TEST(QuoteRequestTest, HistoryRequestCarriesTheDaysWithZeroBasedMonths)
{
    Error error;
    const QUrl url = QVTQuoteService::historyURL(QStringLiteral("http://history.test/q"), QStringLiteral("IBM"), false,
                                                 localDay(2012, 1, 31), localDay(2012, 3, 5), &error);
    ASSERT_FALSE(error) << error.localizedDescription().toStdString();
    // Only the months count from zero: 31 January is a=0 and b=31, 5 March is d=2 and e=5.
    EXPECT_EQ(url.toEncoded(),
              QByteArray("http://history.test/q/table.csv?s=IBM&a=0&b=31&c=2012&d=2&e=5&f=2012&g=d&ignore=.csv"));
}

TEST(QuoteRequestTest, SymbolsAreOneQueryValueEqualToTheSymbol)
{
    struct Case
    {
        const char *symbol;
        bool isIndex;
        const char *encodedInHistory;
    };
    // The index flag adds a caret where one is missing and does not double one that is there. Were
    // the ampersand in A&f=x sent as it is, x would arrive as a separate f field.
    const Case cases[] = {
        {"^DJI", true, "%5EDJI"},
        {"DJI", true, "%5EDJI"},
        {"^DJI", false, "%5EDJI"},
        {"A&f=x", false, "A%26f%3Dx"},
        {"S_DD", false, "S_DD"},
        {"a b+c#d/e?f", false, "a%20b%2Bc%23d%2Fe%3Ff"},
        {"NESN.SW", false, "NESN.SW"},
        {"Ä€", false, "%C3%84%E2%82%AC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromUtf8(c.symbol);
        Error error;
        const QUrl history = QVTQuoteService::historyURL(QStringLiteral("http://h.test"), symbol, c.isIndex,
                                                         localDay(2012, 1, 31), localDay(2012, 3, 5), &error);
        ASSERT_FALSE(error);
        EXPECT_EQ(rawQueryValue(history, "s"), QByteArray(c.encodedInHistory));
        // Expected value for an index: remove the carets, then put one in front, so ^DJI and DJI
        // both become ^DJI.
        const QString sent = c.isIndex ? QLatin1Char('^') + QString(symbol).remove(QLatin1Char('^')) : symbol;
        // Comparing with a list of one also proves that s occurs once.
        EXPECT_EQ(decodedQueryValues(history, QStringLiteral("s")), QStringList{sent});
        // The date fields stay as written, whatever the symbol holds.
        EXPECT_EQ(decodedQueryValues(history, QStringLiteral("b")), QStringList{QStringLiteral("31")});
        EXPECT_EQ(decodedQueryValues(history, QStringLiteral("f")), QStringList{QStringLiteral("2012")});

        // The current-quote address takes no index flag, so the symbol is expected unchanged, DJI
        // without a caret included.
        const QUrl current = QVTQuoteService::currentQuoteURL(QStringLiteral("http://q.test"), symbol, &error);
        ASSERT_FALSE(error);
        EXPECT_EQ(decodedQueryValues(current, QStringLiteral("s")), QStringList{symbol});
        EXPECT_EQ(decodedQueryValues(current, QStringLiteral("f")), QStringList{QStringLiteral("sl1d1t1c1ohgv")});
    }
    Error error;
    // Checked in raw form as well, because the decoded comparison cannot tell an encoded caret
    // from a bare one.
    EXPECT_EQ(rawQueryValue(QVTQuoteService::currentQuoteURL(QStringLiteral("http://q.test"), QStringLiteral("^DJI"), &error),
                            "s"),
              QByteArray("%5EDJI"));
}

TEST(QuoteRequestTest, RatesAskOnlyCodesOfThreeLetters)
{
    Error error;
    // The base ends in a slash here, and the path still has only one.
    EXPECT_EQ(QVTQuoteService::exchangeRateURL(QStringLiteral("http://q.test/"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                               &error)
                  .toEncoded(),
              QByteArray("http://q.test/d?s=USDEUR=X+&f=sl1d1t1ba"));
    // Four of these have three characters and are still refused, so length alone does not make a
    // code.
    for (const char *bad : {"US", "USDX", "U&D", "ÄUR", "", "U D", "12A"}) {
        Error refused;
        EXPECT_FALSE(QVTQuoteService::exchangeRateURL(QStringLiteral("http://q.test"), QString::fromUtf8(bad),
                                                      QStringLiteral("EUR"), &refused)
                         .isValid())
            << bad;
        EXPECT_EQ(refused.code(), QVTQuoteServiceBadCurrencyCode) << bad;
    }
}

TEST(QuoteRequestTest, AnAddressMustBeSetAndBeAnHttpAddress)
{
    // Missing, blank, of another scheme or without one, or already carrying a query or fragment:
    // each is refused with the same code, so a caller sees one kind of address failure.
    for (const char *base : {"", "  ", "ftp://q.test", "q.test", "http://q.test/?x=1", "http://q.test/#frag"}) {
        Error error;
        EXPECT_FALSE(QVTQuoteService::currentQuoteURL(QString::fromLatin1(base), QStringLiteral("IBM"), &error).isValid())
            << base;
        EXPECT_EQ(error.code(), QVTQuoteServiceNoAddress) << base;
    }
}

TEST(QuoteRequestTest, AnswersDecodeByMarkThenUtf8ThenLatin1)
{
    EXPECT_EQ(QVTQuoteService::decodeAnswer("\xEF\xBB\xBFIBM,1"), QStringLiteral("IBM,1"));
    // The length is given because the bytes contain zeros, at the first of which a plain C string
    // would end: two for the mark and two for each of three letters make 8.
    EXPECT_EQ(QVTQuoteService::decodeAnswer(QByteArray("\xFF\xFEI\0B\0M\0", 8)), QStringLiteral("IBM"));
    EXPECT_EQ(QVTQuoteService::decodeAnswer("Z\xC3\xBCrich"), QString::fromUtf8("Zürich"));
    // FC on its own is not valid UTF-8, so the whole answer is read as Latin-1, where it is ü.
    EXPECT_EQ(QVTQuoteService::decodeAnswer("Z\xFCrich"), QString::fromUtf8("Zürich"));
    // A UTF-8 sequence cut off at the end is not UTF-8: nothing is dropped.
    EXPECT_EQ(QVTQuoteService::decodeAnswer("IBM,1\xC3"), QString::fromLatin1("IBM,1\xC3"));
}

class QuoteDownloadTest : public ::testing::Test
{
protected:
    // Starts the download and turns the event loop until the delegate is called. The wait looks
    // for any call, so delegate.answer must be reset before a second run in one test, or it would
    // not wait for the new answer.
    QuoteAnswer run(QVTStockQuote &quote)
    {
        quote.beginDownload();
        EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.answer.calls > 0; }, 10000));
        QTest::qWait(20); // a second call would come now
        return delegate.answer;
    }
    // No end date is set, so beginDownload fills in the present moment. The quote keeps a plain
    // pointer to the fixture's delegate and must not outlive it.
    std::unique_ptr<QVTHistoricalStockQuote> history(const CannedHttpServer &server, const QString &symbol)
    {
        auto quote = std::make_unique<QVTHistoricalStockQuote>();
        quote->setSymbol(symbol);
        quote->setStartDate(localDay(2012, 1, 31));
        quote->setServiceURL(server.url(QStringLiteral("/h")).toString());
        quote->setDelegate(static_cast<QVTHistoricalStockQuoteDelegateProtocol *>(&delegate));
        return quote;
    }
    std::unique_ptr<QVTStockQuote> current(const CannedHttpServer &server, const QString &symbol)
    {
        auto quote = std::make_unique<QVTStockQuote>(symbol, &delegate);
        quote->setServiceURL(server.url(QString()).toString());
        return quote;
    }
    RecordingQuoteDelegate delegate;
};

TEST_F(QuoteDownloadTest, TheServerSeesOneSymbolValueEqualToTheSymbol)
{
    CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::csv("IBM,190.5\r\n"); });
    // Holds an ampersand, an equals sign, a space, a caret and a slash, characters that could
    // split or bend the query if sent unencoded.
    const QString symbol = QStringLiteral("A&f=x S_DD^/");
    auto quote = current(server, symbol);
    EXPECT_EQ(run(*quote).text, QStringLiteral("IBM,190.5\r\n"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(CannedHttpServer::queryValues(server.requests()[0], QStringLiteral("s")), QStringList{symbol});
    EXPECT_EQ(CannedHttpServer::queryValues(server.requests()[0], QStringLiteral("f")).size(), 1);

    delegate.answer = {};
    auto table = history(server, symbol);
    run(*table);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(CannedHttpServer::queryValues(server.requests()[1], QStringLiteral("s")), QStringList{symbol});
    EXPECT_EQ(CannedHttpServer::queryValues(server.requests()[1], QStringLiteral("b")), QStringList{QStringLiteral("31")});
    EXPECT_TRUE(CannedHttpServer::target(server.requests()[1]).startsWith("/h/table.csv?s="));
}

TEST_F(QuoteDownloadTest, HistoryAnswersThatAreWebPagesGiveNeitherTextNorError)
{
    struct Case
    {
        const char *body;
        bool text;
    };
    // The test for a page is exact about case and length: only the lower-case form longer than ten
    // characters yields null text, the others arrive unchanged.
    const Case cases[] = {
        {"<!doctype html><html></html>", false},
        {"<!DOCTYPE html><html></html>", true},
        {"<!doctype>", true}, // exactly ten characters
        {"Date,Open,High,Low,Close,Volume,Adj Close\n2012-05-01,1,2,0.5,1.5,100,1.5\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const QByteArray body(c.body);
        // Each body goes through html(), the table too, so the outcome can only follow from the
        // body.
        CannedHttpServer server([body](const QByteArray &) { return CannedHttpServer::html(body); });
        delegate.answer = {};
        auto quote = history(server, QStringLiteral("IBM"));
        const QuoteAnswer answer = run(*quote);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_FALSE(answer.error);
        EXPECT_EQ(!answer.text.isNull(), c.text);
        if (c.text)
            EXPECT_EQ(answer.text, QString::fromLatin1(body));
    }
}

TEST_F(QuoteDownloadTest, FailuresEndInOneCallWithAnErrorAndNoText)
{
    struct Case
    {
        const char *name;
        QByteArray answer;
        const char *inMessage;
    };
    // Two answers have a status to name, two end without one. An empty inMessage is contained in
    // any string, so for those only the presence of an error is checked.
    const Case cases[] = {
        {"503", CannedHttpServer::status(503, "Service Unavailable"), "503"},
        {"404", CannedHttpServer::status(404, "Not Found"), "404"},
        {"dropped", CannedHttpServer::closeWithoutReply(), ""},
        {"withheld", CannedHttpServer::withhold(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray canned = c.answer;
        CannedHttpServer server([canned](const QByteArray &) { return canned; });
        for (bool historical : {false, true}) {
            delegate.answer = {};
            std::unique_ptr<QVTStockQuote> quote = historical ? std::unique_ptr<QVTStockQuote>(history(server, QStringLiteral("IBM")))
                                                              : current(server, QStringLiteral("IBM"));
            // Ends the withheld case from the client's side after 300 ms, well within the 10
            // seconds run() waits.
            quote->setTimeout(std::chrono::milliseconds(300));
            const QuoteAnswer answer = run(*quote);
            EXPECT_EQ(answer.calls, 1);
            EXPECT_TRUE(answer.text.isNull()) << "an error page is never a quote";
            ASSERT_TRUE(answer.error);
            EXPECT_TRUE(answer.error.localizedDescription().contains(QLatin1String(c.inMessage)))
                << answer.error.localizedDescription().toStdString();
        }
    }
}

TEST_F(QuoteDownloadTest, AServerThatGivesUpOnAWithheldAnswerIsAFailure)
{
    CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::withhold(); });
    // The server gives up after 100 ms while the client keeps its default timeout, so the failure
    // here comes from the server's side, not from the client's limit.
    server.setWithholdTimeout(100);
    auto quote = current(server, QStringLiteral("IBM"));
    const QuoteAnswer answer = run(*quote); // the client would wait its full minute
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.error);
    EXPECT_TRUE(answer.text.isNull());
}

TEST(QuoteRequestTest, TheAddressesShipEmpty)
{
    const QVariantMap defaults = QVTQuoteServiceAddresses::defaultSettings();
    // The size check makes a setting added to the defaults show up here.
    EXPECT_EQ(defaults.size(), 2);
    EXPECT_EQ(defaults.value(QStringLiteral("QuoteServiceURL")), QVariant(QString()));
    EXPECT_EQ(defaults.value(QStringLiteral("QuoteHistoryURL")), QVariant(QString()));
}

TEST_F(QuoteDownloadTest, ARequestThatCannotBeMadeAnswersAtOnce)
{
    QVTStockQuote quote(QStringLiteral("IBM"), &delegate);
    quote.beginDownload(); // no address set
    // Checked with no event loop in between: the call must come from inside beginDownload.
    EXPECT_EQ(delegate.answer.calls, 1);
    EXPECT_EQ(delegate.answer.error.code(), QVTQuoteServiceNoAddress);
    EXPECT_TRUE(delegate.answer.text.isNull());

    QVTHistoricalStockQuote table;
    table.setDelegate(static_cast<QVTHistoricalStockQuoteDelegateProtocol *>(&delegate));
    table.setSymbol(QStringLiteral("IBM"));
    table.setServiceURL(QStringLiteral("http://127.0.0.1:9"));
    // The address is well formed this time, so it is the missing date that stops the request. The
    // count goes on to 2 because answer is not reset.
    table.beginDownload(); // no start date
    EXPECT_EQ(delegate.answer.calls, 2);
    EXPECT_TRUE(delegate.answer.error);
    // Filled in by prepareDownload, which runs before the request is refused.
    EXPECT_TRUE(table.endDate().isValid()) << "a missing end becomes the moment of the download";
}

TEST_F(QuoteDownloadTest, BeginningAgainCancelsTheFirstTransferSilently)
{
    CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::csv("IBM,1"); });
    auto quote = current(server, QStringLiteral("IBM"));
    quote->beginDownload();
    // run() begins again before the event loop has turned, so the first transfer is still open and
    // must end without a call.
    const QuoteAnswer answer = run(*quote);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.text, QStringLiteral("IBM,1"));

    delegate.answer = {};
    quote->beginDownload();
    quote->cancel();
    QTest::qWait(200);
    EXPECT_EQ(delegate.answer.calls, 0) << "a cancelled download says nothing";
}

TEST_F(QuoteDownloadTest, AnswersAreReadInMemoryAndNoFileIsWritten)
{
    CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::csv("EVIL,\xFC"); });
    // Where a file named after the symbol would land: ../evil.csv seen from the temporary
    // directory, and evil.csv if the path part were dropped.
    const QString outside = QFileInfo(QDir::temp().filePath(QStringLiteral("../evil.csv"))).absoluteFilePath();
    const QString inside = QDir::temp().filePath(QStringLiteral("evil.csv"));
    // A file left by an earlier run would fail the last check. The one outside is not removed,
    // only compared before and after, as it may belong to something else.
    QFile::remove(inside);
    const bool outsideBefore = QFileInfo::exists(outside);
    auto quote = current(server, QStringLiteral("../evil"));
    EXPECT_EQ(run(*quote).text, QString::fromUtf8("EVIL,ü")) << "Latin-1 when the bytes are not UTF-8";
    delegate.answer = {};
    auto table = history(server, QStringLiteral("../evil"));
    EXPECT_FALSE(run(*table).text.isNull());
    EXPECT_EQ(QFileInfo::exists(outside), outsideBefore);
    EXPECT_FALSE(QFileInfo::exists(inside));
}

// --- rates -------------------------------------------------------------------

TEST(ExchangeRateReadTest, TheSecondFieldIsReadAsADecimalAboveZero)
{
    struct Case
    {
        const char *answer;
        const char *rate; // null: refused
    };
    // Fields after the second do not matter, nor whether the line ends in a break. Refused are a
    // value that is no number, zero, a negative one, a missing second field, no answer and a web
    // page.
    const Case cases[] = {
        {"\"USDEUR=X\",80.85,\"5/14/2012\",\"4:00pm\",80.84,80.86\r\n", "80.85"},
        {"\"USDEUR=X\",0.7654,\"5/14/2012\"", "0.7654"},
        {"\"USDJPY=X\",0.00012345,x", "0.00012345"},
        {"\"USDEUR=X\",N/A,N/A", nullptr},
        {"\"USDEUR=X\",0,x", nullptr},
        {"\"USDEUR=X\",-1.2,x", nullptr},
        {"\"USDEUR=X\"", nullptr},
        {"", nullptr},
        {"<html>503</html>", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        Error error;
        const auto rate = QVTExchangeRate::readRate(QString::fromLatin1(c.answer), QStringLiteral("USD"),
                                                    QStringLiteral("EUR"), &error);
        if (c.rate) {
            ASSERT_TRUE(rate);
            EXPECT_EQ(rate->toString(), QString::fromLatin1(c.rate));
            EXPECT_FALSE(error);
        } else {
            EXPECT_FALSE(rate);
            EXPECT_EQ(error.code(), QVTQuoteServiceNoRate);
            EXPECT_TRUE(error.localizedDescription().contains(QLatin1String("USD")));
        }
    }
}

TEST(ExchangeRateReadTest, ARateTheDecimalCannotHoldIsNoRate)
{
    for (const mirvo::testing::OutsideNumber &c : mirvo::testing::outsideNumbers()) {
        SCOPED_TRACE(c.text.toStdString());
        Error error;
        const auto rate = QVTExchangeRate::readRate(QStringLiteral("\"USDEUR=X\",%1,\"5/14/2012\"").arg(c.text),
                                                    QStringLiteral("USD"), QStringLiteral("EUR"), &error);
        // Holds the expected text when Decimal can represent the number, else nothing. A negative
        // number is refused as a rate even when it can be held, hence both conditions.
        const std::optional<QString> exact = c.exactText();
        if (exact && !c.negative) {
            ASSERT_TRUE(rate);
            EXPECT_EQ(rate->toString(), *exact);
            EXPECT_FALSE(error);
        } else {
            EXPECT_FALSE(rate) << "read as " << rate.value_or(Decimal()).toString().toStdString();
            EXPECT_EQ(error.code(), QVTQuoteServiceNoRate);
        }
    }
}

namespace {
// Keeps the last call's rate and error and counts the calls; a failure is expected to leave rate
// empty.
class RecordingRateDelegate : public QVTExchangeRateDownloadProtocol
{
public:
    void exchangeRateDidRetreiveExchangeRate(QVTExchangeRate *, const std::optional<Decimal> &r, const Error &e) override
    {
        ++calls;
        rate = r;
        error = e;
    }
    int calls = 0;
    std::optional<Decimal> rate;
    Error error;
};
} // namespace

TEST(ExchangeRateDownloadTest, StatusOutsideSuccessIsAnErrorNamingIt)
{
    CannedHttpServer server([](const QByteArray &request) {
        // Only the one pair gets a rate, every other request a 503, so one server plays both
        // success and failure. value(0) gives an empty string if s is absent.
        if (CannedHttpServer::queryValues(request, QStringLiteral("s")).value(0) == QLatin1String("USDEUR=X+"))
            return CannedHttpServer::csv("\"USDEUR=X\",0.7654,\"5/14/2012\"");
        return CannedHttpServer::status(503, "Service Unavailable");
    });
    RecordingRateDelegate delegate;
    QVTExchangeRate good(QStringLiteral("USD"), QStringLiteral("EUR"));
    good.setDelegate(&delegate);
    good.setServiceURL(server.url(QString()).toString());
    good.beginDownload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.calls == 1; }, 10000));
    EXPECT_EQ(delegate.rate, Decimal::fromString(u"0.7654"));

    QVTExchangeRate bad(QStringLiteral("EUR"), QStringLiteral("USD"));
    bad.setDelegate(&delegate);
    bad.setServiceURL(server.url(QString()).toString());
    bad.beginDownload();
    // The delegate is shared and not reset, so the counts run on: 1, 2, then 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.calls == 2; }, 10000));
    EXPECT_FALSE(delegate.rate);
    EXPECT_EQ(delegate.error.code(), 503);
    EXPECT_TRUE(delegate.error.localizedDescription().contains(QLatin1String("503")));

    QVTExchangeRate code(QStringLiteral("US$"), QStringLiteral("EUR"));
    code.setDelegate(&delegate);
    code.setServiceURL(server.url(QString()).toString());
    code.beginDownload();
    // No wait before this check: a code with a sign in it is refused inside beginDownload.
    EXPECT_EQ(delegate.calls, 3) << "a bad code fails at once";
    EXPECT_EQ(delegate.error.code(), QVTQuoteServiceBadCurrencyCode);
    // Still two: the refused code never reached the server.
    EXPECT_EQ(server.requests().size(), 2);
}
