/*
 * Exercises the logic behind a securities view: turning stored prices into graph points and month
 * sections, filtering securities by text, building a quote page address and choosing a picture
 * name. The fixture inserts securities and prices into a document package, and dataOf then hands a
 * security's ordered prices to the graph data. The quote page and picture tests work without a
 * package.
 */
#include "PackageTestSupport.h"

#include "QVTSecuritiesViewGraphData.h"
#include "QVTSecurityQuotePage.h"
#include "QVTSecurityTypeImage.h"
#include "QVTSecuritySearch.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"

#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using mirvo::Decimal;

namespace {

// A fixed locale keeps section titles such as "March 2010" the same on machines with other
// language settings.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

class SecuritiesViewCoreTest : public ::testing::Test
{
protected:
    // GoogleTest constructs a new fixture for each test, so no test sees the securities of
    // another.
    std::shared_ptr<QVTAccountsPackage> package = makeDocumentPackage();

    QVTSecurity *security(const char *name, const char *symbol)
    {
        mirvo::Error error;
        QVTSecurity *made = package->insertNewSecurity(QString::fromUtf8(name), QString::fromUtf8(symbol),
                                                       package->defaultCurrencyCreate(true), &error);
        // EXPECT_TRUE records a failure but does not stop, so a failed insert still returns null
        // to the caller.
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    // Noon of the day in the package's calendar, so the day is unambiguous.
    QVTSecurityPrice *price(QVTSecurity *of, QDate day, const char *close, const char *open = nullptr)
    {
        const QDateTime when(day, QTime(12, 0), package->packageCalendar().timeZone());
        // The price is linked to its security through the unique ID, not through a pointer.
        QVTSecurityPrice *made = QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(
            of->uniqueID(), when, package->managedObjectContext());
        // Null text leaves the price unset, which is not the same as storing zero.
        if (close)
            made->setClosingPrice(Decimal::fromString(QString::fromLatin1(close)));
        if (open)
            made->setOpeningPrice(Decimal::fromString(QString::fromLatin1(open)));
        return made;
    }

    // Takes the price list as it stands at this moment, so tests insert and edit their prices
    // before calling.
    QVTSecuritiesViewGraphData dataOf(QVTSecurity *of)
    {
        QVTSecuritiesViewGraphData data;
        data.setPrices(of->orderedSecurityPrices(), package->packageCalendar(), kEnglish);
        return data;
    }

    // Reduces each section to its title and length, which lets a whole list be compared in one
    // expectation.
    static QList<std::pair<QString, quint64>> sectionsOf(const QVTSecuritiesViewGraphData &data)
    {
        QList<std::pair<QString, quint64>> sections;
        for (const QVTHiLoCloseGraphSectionInfo &info : data.sections())
            sections.append({info.sectionTitle(), info.range().length});
        return sections;
    }
};

TEST_F(SecuritiesViewCoreTest, OnePriceIsOneSectionWithoutFirstAndLastDates)
{
    QVTSecurity *fund = security("Index Fund", "IDX");
    price(fund, QDate(2010, 3, 17), "12.5");
    const QVTSecuritiesViewGraphData data = dataOf(fund);

    EXPECT_EQ(sectionsOf(data), (QList<std::pair<QString, quint64>>{{QStringLiteral("March 2010"), 1}}));
    // A single price has a date, yet neither end of the history is reported. The test with three
    // prices below expects both.
    EXPECT_FALSE(data.firstHistoricalDate());
    EXPECT_FALSE(data.lastHistoricalDate());
    EXPECT_EQ(data.dataPoints(), (QList<QVTHiLoCloseDataPoint>{QVTHiLoCloseDataPointMake(0, 12.5, 0, 0)}));
}

TEST_F(SecuritiesViewCoreTest, SectionsAreRunsOfOneMonthOfOneYear)
{
    struct Case
    {
        const char *what;
        QList<QDate> days;
        QList<std::pair<QString, quint64>> sections;
    };
    // Grouping by month alone would merge the three January prices into one section. 30 April and
    // 1 May are neighbouring days and still fall into different sections.
    const QList<Case> cases = {
        {"January of two consecutive years",
         {QDate(2011, 1, 3), QDate(2011, 1, 28), QDate(2012, 1, 2)},
         {{QStringLiteral("January 2011"), 2}, {QStringLiteral("January 2012"), 1}}},
        {"consecutive months",
         {QDate(2012, 4, 30), QDate(2012, 5, 1), QDate(2012, 5, 2), QDate(2012, 5, 31), QDate(2012, 6, 1)},
         {{QStringLiteral("April 2012"), 1}, {QStringLiteral("May 2012"), 3}, {QStringLiteral("June 2012"), 1}}},
        {"a gap of months", {QDate(2013, 2, 1), QDate(2013, 9, 1)},
         {{QStringLiteral("February 2013"), 1}, {QStringLiteral("September 2013"), 1}}},
        {"no prices", {}, {}},
    };
    for (const Case &c : cases) {
        package = makeDocumentPackage();
        // The stock goes into the package just created for this case, so prices of earlier cases
        // cannot add to its sections.
        QVTSecurity *stock = security("Stock", "STK");
        for (const QDate &day : c.days)
            price(stock, day, "10");
        const QVTSecuritiesViewGraphData data = dataOf(stock);
        EXPECT_EQ(sectionsOf(data), c.sections) << c.what;
        quint64 total = 0;
        for (const auto &section : c.sections)
            total += section.second;
        // Each price must be counted in exactly one section: the April to June case gives 1 + 3 +
        // 1 = 5 for its five prices, and the empty case gives 0.
        EXPECT_EQ(total, quint64(data.count())) << c.what;
    }
}

TEST_F(SecuritiesViewCoreTest, GraphDataComesStraightFromTheDecimals)
{
    QVTSecurity *stock = security("Big", "BIG");
    price(stock, QDate(2012, 5, 1), "1234567.89", "1234567.81");
    // This record has a date but no price of any kind, so its graph point below is all zeros while
    // it still counts as a point.
    QVTSecurityPrice *second = price(stock, QDate(2012, 5, 2), nullptr);
    price(stock, QDate(2012, 5, 3), "0.1");
    // The ordered list runs from oldest to newest, so last() is the price of 3 May and first()
    // that of 1 May. Both lows have to be set before dataOf reads the prices.
    stock->orderedSecurityPrices().last()->setLowPrice(Decimal::fromString(QStringLiteral("0.1")));
    stock->orderedSecurityPrices().first()->setLowPrice(Decimal::fromString(QStringLiteral("1234567.8")));
    QVTSecuritiesViewGraphData data = dataOf(stock);

    // Through single precision these would be 1234567.875 and 0.100000001.
    EXPECT_EQ(data.hiLoCloseGraphDataPointForIndex(nullptr, 0), QVTHiLoCloseDataPointMake(1234567.81, 1234567.89, 0, 1234567.8));
    EXPECT_EQ(data.hiLoCloseGraphDataPointForIndex(nullptr, 1), QVTHiLoCloseDataPointMake(0, 0, 0, 0));
    // With no high prices stored, the maximum has to come from the other kinds, here the close of
    // the first day.
    EXPECT_EQ(data.hiLoCloseGraphMaxValue(nullptr), 1234567.89);
    // No price has a high price: that kind counts as 0 and is the smallest.
    EXPECT_EQ(data.hiLoCloseGraphMinValue(nullptr), 0);
    EXPECT_EQ(data.hiLoCloseGraphNumberOfDataPoints(nullptr), 3u);
    EXPECT_EQ(data.hiLoGraphNumberOfBackgroundSections(nullptr), 1u);
    EXPECT_EQ(data.indexOfPrice(second), 1);
    EXPECT_EQ(data.priceAtIndex(1), second);
    // Three prices fill indexes 0 to 2. An index past the end, or the -1 a graph uses for no
    // selection, gives null instead of failing.
    EXPECT_EQ(data.priceAtIndex(3), nullptr);
    EXPECT_EQ(data.priceAtIndex(-1), nullptr);
    // Stops the test when either date is missing, because the next lines dereference both.
    ASSERT_TRUE(data.firstHistoricalDate() && data.lastHistoricalDate());
    EXPECT_EQ(data.firstHistoricalDate()->date(), QDate(2012, 5, 1));
    // The instant is converted to the package's time zone before its day is taken, since the same
    // instant can fall on another day elsewhere.
    EXPECT_EQ(data.lastHistoricalDate()->toTimeZone(package->packageCalendar().timeZone()).date(), QDate(2012, 5, 3));
}

TEST_F(SecuritiesViewCoreTest, SearchLooksInNameAndSymbolIgnoringCase)
{
    QVTSecurity *apple = security("Apple Computer", "AAPL");
    QVTSecurity *micro = security("Microsoft", "MSFT");
    QVTSecurity *quoted = security("O'Brien \"Gold\" 100%", "OBG");
    const QList<QVTSecurity *> all{apple, micro, quoted};
    struct Case
    {
        std::optional<QString> search;
        QList<QVTSecurity *> visible;
    };
    // A missing or empty search shows everything, and matches keep the order of the input. "O"
    // also finds the lower-case o in Computer and Microsoft. Quotes, the percent sign and the OR
    // text are matched as plain characters, so the OR case finds nothing.
    const QList<Case> cases = {
        {std::nullopt, all},
        {QString(), all},
        {QStringLiteral("apple"), {apple}},
        {QStringLiteral("msf"), {micro}},
        {QStringLiteral("O"), {apple, micro, quoted}},
        {QStringLiteral("'brien \"g"), {quoted}},
        {QStringLiteral("100%"), {quoted}},
        {QStringLiteral("x' OR name != '"), {}},
        {QStringLiteral("zzz"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTSecuritySearch::visibleSecurities(all, c.search), c.visible)
            << c.search.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(SecurityQuotePageTest, TheNameIsOneQueryValue)
{
    struct Case
    {
        const char *base;
        const char *name;
        const char *url;
    };
    // One slash joins the base and "q", whether or not the base ends with one. The plus sign must
    // become %2B because form decoding commonly reads a bare plus as a space. Characters outside
    // ASCII are escaped byte by byte in UTF-8: é takes two bytes and € three. The bases that are
    // not http or https addresses give an empty URL.
    const Case cases[] = {
        {"http://h", "A&B", "http://h/q?s=A%26B"},
        {"https://quotes.example.org/", "MSFT", "https://quotes.example.org/q?s=MSFT"},
        {"http://h/finance", "a=b c#d?e", "http://h/finance/q?s=a%3Db%20c%23d%3Fe"},
        {"http://h", "Café+€", "http://h/q?s=Caf%C3%A9%2B%E2%82%AC"},
        {"javascript:alert(1)", "X", ""},
        {"file:///etc/passwd", "X", ""},
        {"not a url", "X", ""},
    };
    for (const Case &c : cases) {
        const QUrl url = QVTSecurityQuotePage::quotePageURL(QString::fromUtf8(c.base), QString::fromUtf8(c.name));
        // FullyEncoded keeps the percent escapes in the text, so the comparison sees the address
        // as it would be sent.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.url) << c.base << " " << c.name;
        if (!url.isEmpty()) {
            const QUrlQuery query(url);
            // An unescaped "A&B" would split into two items, s=A and B. A count of one and an
            // unchanged decoded value show that the name stayed whole.
            EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1) << c.name;
            EXPECT_EQ(query.queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded), QString::fromUtf8(c.name));
        }
    }
}

TEST(SecurityQuotePageTest, TheBaseComesFromTheUserDefault)
{
    mirvo::UserDefaults &defaults = mirvo::UserDefaults::standardUserDefaults();
    // A defaults file of this test's own: test programs running beside it
    // read the shared one.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The defaults object is shared by the whole process, so its path is kept here and put back at
    // the end.
    const QString sharedPath = defaults.persistentDomainPath();
    defaults.setPersistentDomainPath(folder.filePath(QStringLiteral("defaults.ini")));
    const QString key = QString::fromLatin1(QVTSecurityQuotePage::kQuotePageURLKey);
    defaults.setString(QStringLiteral("http://127.0.0.1:8123"), key);
    EXPECT_EQ(QVTSecurityQuotePage::quotePageBase(), QStringLiteral("http://127.0.0.1:8123"));
    // With the key removed the base must be empty, and the empty base must in turn give an empty
    // URL.
    defaults.removeObjectForKey(key);
    EXPECT_TRUE(QVTSecurityQuotePage::quotePageBase().isEmpty()) << "no site is built in";
    EXPECT_TRUE(QVTSecurityQuotePage::quotePageURL(QVTSecurityQuotePage::quotePageBase(), QStringLiteral("IBM")).isEmpty());
    // Has to be reached even when a check above fails, which is why those checks are EXPECT and
    // not ASSERT. It also runs before the temporary folder is deleted at the end of the scope.
    defaults.setPersistentDomainPath(sharedPath);
}

} // namespace

namespace {

TEST(SecurityTypeImageTest, EachTypeHasItsPicture)
{
    // Types 1 to 11 share eight pictures: 4 and 6, 5 and 11, and 7 and 10 use the same one. The
    // values 0, 12 and -1 lie outside that range and give an empty name.
    const std::pair<qint32, const char *> cases[] = {
        {1, "stock_security.png"},        {2, "cd_security.png"},       {3, "bond_security.png"},
        {4, "mutual_fund_security.png"},  {5, "other_security.png"},    {6, "mutual_fund_security.png"},
        {7, "index_security.png"},        {8, "precious_metal_security.png"},
        {9, "commodity_security.png"},    {10, "index_security.png"},   {11, "other_security.png"},
        {0, ""},                          {12, ""},                     {-1, ""},
    };
    for (const auto &[type, name] : cases)
        EXPECT_EQ(QVTSecurityTypeImage::imageName(type), QString::fromLatin1(name)) << type;
}

} // namespace
