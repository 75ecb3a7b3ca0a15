// Securities with unique symbols, their prices by day, exchange rates both
// ways and the common currencies.
#include "TransportTestSupport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTFeaturePackages.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTCurrencyInfo.h"
#include "securities/QVTSecurityPrice.h"

#include "store/ManagedObjectContext.h"

#include <QDir>

#include <random>

#include <sqlite3.h>

using mirvo::Decimal;
using mirvo::Error;

namespace {

// The helpers work in the package's main context and save nothing, so the tests see their objects
// at once and choose for themselves when a save, with its validation, takes place.
class SecuritiesTest : public TransportTest
{
protected:
    // Returns null when the symbol is refused, so tests use it both to create securities and to
    // provoke the error.
    QVTSecurity *security(const QString &name, const QString &symbol, Error *error = nullptr)
    {
        return package->insertNewSecurity(name, symbol, usd(), error);
    }
    // The package hands out a general feature interface; the cast reaches the concrete class that
    // has the price look-ups. rates() does the same for currencies.
    QVTSecurityFeaturePackage *prices() const
    {
        return dynamic_cast<QVTSecurityFeaturePackage *>(package->securityFeaturePackage());
    }
    QVTCurrencyFeaturePackage *rates() const
    {
        return dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage());
    }
    // Only the closing price is set, which makes it the mark by which the tests recognise a price.
    QVTSecurityPrice *price(QVTSecurity *s, const QDateTime &date, const char *close)
    {
        QVTSecurityPrice *p =
            QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(s->uniqueID(), date, package->managedObjectContext());
        p->setClosingPrice(D(close));
        return p;
    }
};

} // namespace

TEST_F(SecuritiesTest, SymbolsAreUniqueIgnoringCaseAndBlanks)
{
    // The trailing blank is cut off before the symbol is stored, but the case stays as typed. The
    // two type numbers below are what a new security starts with.
    QVTSecurity *first = security(QStringLiteral("Alpha"), QStringLiteral("abc "));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->symbol(), QStringLiteral("abc"));
    EXPECT_EQ(first->securityType(), 1);
    EXPECT_EQ(first->securityRiskType(), 2);

    Error error;
    EXPECT_EQ(security(QStringLiteral("Beta"), QStringLiteral("ABC"), &error), nullptr);
    EXPECT_EQ(error.domain(), QStringLiteral("QVTAccountModelErrorsDomain"));
    EXPECT_EQ(error.code(), 1);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Invalid security symbol"));

    // The edited security is the only match of its own symbol.
    QString renamed = QStringLiteral(" ABC");
    // The text is passed by pointer and is trimmed in place when it is accepted. Passing the
    // edited security takes it out of the search; otherwise a change from "abc" to "ABC" would
    // clash with itself.
    EXPECT_TRUE(QVTSecurity::validateSymbol(&renamed, first, package->managedObjectContext(), &error));
    EXPECT_EQ(renamed, QStringLiteral("ABC"));
    QVTSecurity *other = security(QStringLiteral("Gamma"), QStringLiteral("XYZ"));
    QString taken = QStringLiteral("abc");
    // Cleared so that the details checked next cannot stem from the earlier refusal.
    error = Error();
    EXPECT_FALSE(QVTSecurity::validateSymbol(&taken, other, package->managedObjectContext(), &error));
    // The error names the security being edited, not the one that already holds the symbol.
    EXPECT_EQ(error.userInfo().value(QString::fromLatin1(kQVTAccountModelErrorsSecurityKey)).toString(), other->uniqueID());
    EXPECT_EQ(taken, QStringLiteral("abc"));

    // Two empty symbols conflict; null ones never do.
    ASSERT_NE(security(QStringLiteral("Empty"), QStringLiteral("  ")), nullptr);
    EXPECT_EQ(security(QStringLiteral("Empty too"), QStringLiteral("")), nullptr);
    ASSERT_NE(security(QStringLiteral("No symbol"), QString()), nullptr);
    ASSERT_NE(security(QStringLiteral("No symbol either"), QString()), nullptr);
    QString none;
    EXPECT_TRUE(QVTSecurity::validateSymbol(&none, nullptr, package->managedObjectContext(), &error));
    // A blank symbol finds nothing, although a security with an empty symbol exists at this point.
    EXPECT_EQ(QVTSecurity::securityWithSymbol(QStringLiteral("   "), package->managedObjectContext()), nullptr);

    // A save validates too: a symbol set around the rule is refused.
    other->setSymbol(QStringLiteral("ABC"));
    EXPECT_FALSE(package->save(&error));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Invalid security symbol"));
    // The refused change is still in the context, so the old symbol has to be put back before a
    // save can succeed.
    other->setSymbol(QStringLiteral("XYZ"));
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

    // Two stored empty symbols (a document of an older build) do not block
    // other edits; a new clash still does.
    security(QStringLiteral("Blank one"), QStringLiteral("B1"));
    security(QStringLiteral("Blank two"), QStringLiteral("B2"));
    ASSERT_TRUE(package->save(&error));
    // The path is read before the package is released. The document must be closed before the
    // database file is changed directly below, and after that each pointer from the old package is
    // dead.
    const QString path = package->packageURL();
    package.reset();
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QDir(path).filePath(QString::fromLatin1(kQVTAccountsDataFileName)).toUtf8().constData(), &db),
                  SQLITE_OK);
        // Written with plain SQL because the model itself would refuse to save two empty symbols.
        // The change count then proves that both rows were really hit.
        EXPECT_EQ(sqlite3_exec(db, "UPDATE \"Security\" SET \"symbol\" = '' WHERE \"symbol\" IN ('B1', 'B2')", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_changes(db), 2);
        sqlite3_close(db);
    }
    package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    // Looked up again by name, since the objects used so far belonged to the released package.
    QVTSecurity *blank = package->securityWithName(QStringLiteral("Blank one"));
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->symbol(), QString());
    blank->setName(QStringLiteral("Blank 1"));
    EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    package->securityWithName(QStringLiteral("Alpha"))->setSymbol(QString::fromLatin1(""));
    // This time the symbol itself was changed, from "abc" to an empty but not null one, so it is
    // checked against the stored empty symbols and refused.
    EXPECT_FALSE(package->save(&error));
}

TEST_F(SecuritiesTest, ExchangesAndQuotesByRule)
{
    struct Case
    {
        const char *symbol;
        qint32 type;
        const char *exchange;
        bool quotes;
    };
    // Type and the form of the symbol decide: among stocks, three letters give NYSE, four give
    // NASDAQ, and five letters or a dot give Other. A blank inside the symbol rules an exchange
    // out. In this table a quote can be downloaded in just those rows that do not say "No
    // Exchange".
    const Case cases[] = {
        {"IBM", 1, "NYSE", true},        {"MSFT", 1, "NASDAQ", true}, {"BRK.B", 1, "Other", true},
        {"GOOGL", 1, "Other", true},     {"BRK.", 1, "Other", true},  {"A B", 1, "No Exchange", false},
        {"T1", 3, "No Exchange", false}, {"VFIAX", 4, "Mutual Fund", true}, {"GLD", 8, "No Exchange", false},
    };
    int i = 0;
    for (const Case &c : cases) {
        QVTSecurity *s = security(QStringLiteral("S%1").arg(i++), QString::fromLatin1(c.symbol));
        ASSERT_NE(s, nullptr) << c.symbol;
        s->setSecurityType(c.type);
        EXPECT_EQ(s->exchange(), QString::fromLatin1(c.exchange)) << c.symbol;
        EXPECT_EQ(s->canDownloadStockQuote(), c.quotes) << c.symbol;
    }
    // Numbers 0 and 12 are both shown as stock; the flag chooses between singular and plural.
    EXPECT_EQ(QVTSecurity::displayNameForSecurityType(0, false), QStringLiteral("Stock"));
    EXPECT_EQ(QVTSecurity::displayNameForSecurityType(12, true), QStringLiteral("Stocks"));
    EXPECT_EQ(QVTSecurity::displayNameForSecurityRiskType(0), QStringLiteral("Income"));
}

TEST_F(SecuritiesTest, PricesByCalendarDay)
{
    QVTSecurity *s = security(QStringLiteral("Acme"), QStringLiteral("ACM"));
    price(s, QDateTime(QDate(2026, 5, 3), QTime(10, 0), QTimeZone::utc()), "10");
    price(s, QDateTime(QDate(2026, 5, 5), QTime(16, 0), QTimeZone::utc()), "12");
    const mirvo::Calendar calendar(QTimeZone::utc());
    const QString id = s->uniqueID();
    // With exact set, only a price of the very same calendar day counts; without it, the latest
    // price up to the end of that day does. An empty result covers both a missing price and a
    // price without a close.
    auto close = [&](const std::optional<QDateTime> &date, bool exact) -> std::optional<Decimal> {
        const QVTSecurityPrice *p = prices()->securityPriceForSecurityWithId(id, date, exact, calendar);
        return p ? p->closingPrice() : std::nullopt;
    };
    // Asked for 09:00, the look-up still returns the price of 16:00, because the limit is the end
    // of the day and not the moment asked for.
    EXPECT_EQ(close(QDateTime(QDate(2026, 5, 5), QTime(9, 0), QTimeZone::utc()), false), D("12"));
    EXPECT_EQ(close(dayAt(2026, 5, 4), false), D("10"));
    // No date means the newest price, but only for the inexact question; the exact one has no day
    // to match and finds nothing.
    EXPECT_EQ(close(std::nullopt, false), D("12"));
    EXPECT_EQ(close(dayAt(2026, 5, 4), true), std::nullopt);
    EXPECT_EQ(close(dayAt(2026, 5, 3, 23), true), D("10"));
    EXPECT_EQ(close(std::nullopt, true), std::nullopt);
    EXPECT_EQ(close(dayAt(2026, 5, 2), false), std::nullopt);
    // An invalid date is treated like no date here and gives the newest price.
    EXPECT_EQ(prices()->priceForSecurityWithId(id, QDateTime(), calendar), D("12"));
    ASSERT_EQ(s->orderedSecurityPrices().size(), 2);
    EXPECT_EQ(s->orderedSecurityPrices().first()->closingPrice(), D("10"));
    EXPECT_EQ(s->orderedSecurityPrices().first()->security(), s);
}

// The price look-ups answer from an index kept in memory; here they are
// checked against the fetch they replace, through random inserts, date
// changes, deletions, saves and rollbacks, asked at once after each change
// (before any change processing) and by every kind of question.
TEST_F(SecuritiesTest, PriceLookUpsAgreeWithTheFetchThroughChanges)
{
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    // This zone changes its clocks on 8 March 2026, inside the range of days used below, so one of
    // the days has 23 hours.
    const mirvo::Calendar calendar(QTimeZone(QByteArrayLiteral("America/New_York")));
    const QStringList ids = {security(QStringLiteral("A"), QStringLiteral("AAA"))->uniqueID(),
                             security(QStringLiteral("B"), QStringLiteral("BBB"))->uniqueID(),
                             security(QStringLiteral("C"), QStringLiteral("CCC"))->uniqueID()};
    // Answers the same question by a plain fetch and serves as the reference. Its conditions must
    // follow the meaning of the look-up exactly, including the null for an exact question without
    // a date.
    const auto fetched = [&](const QString &id, const std::optional<QDateTime> &date, bool exact) -> QVTSecurityPrice * {
        if (!date && exact)
            return nullptr;
        mirvo::Predicate predicate = mirvo::Predicate::parse(QStringLiteral("securityID == %@"), {id});
        if (date) {
            QDateTime start;
            qint64 length = 0;
            EXPECT_TRUE(calendar.rangeOfUnit(mirvo::CalendarUnit::Day, *date, &start, &length));
            // The end of the day comes from the calendar's length, not from a fixed 24 hours; on
            // the short day a fixed length would take in the first hour of the next one.
            const QDateTime next = start.addMSecs(length);
            predicate = exact ? mirvo::Predicate::parse(QStringLiteral("securityID == %@ AND date >= %@ AND date < %@"),
                                                        {id, start, next})
                              : mirvo::Predicate::parse(QStringLiteral("securityID == %@ AND date < %@"), {id, next});
        }
        // Sorted by date with the latest first and limited to one, so the result is the last price
        // inside the range.
        mirvo::FetchRequest request(QStringLiteral("Price"), predicate, {{QStringLiteral("date"), false}});
        request.fetchLimit = 1;
        const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, nullptr);
        return found.isEmpty() ? nullptr : dynamic_cast<QVTSecurityPrice *>(found.first());
    };

    // The seed is fixed and the numbers are taken by remainder, so each run goes through the same
    // steps and a failing step number can be reproduced.
    std::mt19937 random(20261217);
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    const QDateTime origin(QDate(2026, 3, 1), QTime(0, 0), calendar.timeZone());
    int minute = 0; // every price its own moment, so no two tie
    // Each step draws one moment at most, so the minute stays at 600 or less and does not wrap at
    // 1440. Two prices on the same day therefore differ in their minute.
    const auto someMoment = [&] { return origin.addDays(pick(40)).addSecs(60 * (++minute % 1440)); };
    const auto allPrices = [&] {
        return context->executeFetchRequest(mirvo::FetchRequest(QStringLiteral("Price")), nullptr);
    };
    int asked = 0;
    for (int step = 0; step < 600; ++step) {
        // Out of 20 draws, 10 insert, 4 move a date, 3 delete, 2 save and 1 rolls back. Inserts
        // outweigh deletions, so the set grows over the run.
        const int action = pick(20);
        if (action < 10) {
            QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(ids[pick(3)], someMoment(), context);
        } else if (action < 14) {
            const QList<mirvo::ManagedObject *> prices = allPrices();
            // An empty list has to be skipped, because pick(0) would divide by zero.
            if (!prices.isEmpty())
                dynamic_cast<QVTSecurityPrice *>(prices[pick(int(prices.size()))])->setDate(someMoment());
        } else if (action < 17) {
            const QList<mirvo::ManagedObject *> prices = allPrices();
            if (!prices.isEmpty())
                context->deleteObject(prices[pick(int(prices.size()))]);
        } else if (action < 19) {
            Error error;
            ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        } else {
            context->rollback();
        }
        for (int question = 0; question < 6; ++question) {
            const QString id = ids[pick(3)];
            const bool exact = pick(2) == 0;
            // One question in eight has no date. The others reach from two days before the first
            // possible price to two days after the last, so both open ends of the index are asked
            // as well.
            const std::optional<QDateTime> date =
                pick(8) == 0 ? std::nullopt : std::optional<QDateTime>(origin.addDays(pick(44) - 2).addSecs(pick(86400)));
            // Pointers are compared, so the index has to return the very object that the fetch
            // finds, not just an equal price.
            ASSERT_EQ(prices()->securityPriceForSecurityWithId(id, date, exact, calendar), fetched(id, date, exact))
                << "step " << step << " " << (date ? date->toString(Qt::ISODate).toStdString() : "no date")
                << (exact ? " exact" : "");
            ++asked;
        }
    }
    // Guards against a run that compared nothing but empty answers.
    EXPECT_FALSE(allPrices().isEmpty());
}

TEST_F(SecuritiesTest, DeletingTakesThePricesAndRefusesASecurityInUse)
{
    QVTSecurity *held = security(QStringLiteral("Held"), QStringLiteral("HLD"));
    QVTSecurity *unused = security(QStringLiteral("Unused"), QStringLiteral("UNU"));
    price(unused, dayAt(2026, 1, 1), "1");
    price(unused, dayAt(2026, 1, 2), "2");
    price(held, dayAt(2026, 1, 1), "3");
    // This purchase is what makes the security count as in use; a stored price alone does not, as
    // the other security shows.
    buy(account("Brokerage", "USD", 4), held, dayAt(2026, 1, 3), "1", "3");

    Error error;
    EXPECT_FALSE(held->canDeleteSecurity(&error));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Can not delete security"));
    EXPECT_FALSE(package->deleteSecurity(held, &error));
    EXPECT_FALSE(held->isDeleted());

    // Copied beforehand because the ID is needed after the save, when the deleted object must no
    // longer be asked.
    const QString unusedID = unused->uniqueID();
    EXPECT_TRUE(package->deleteSecurity(unused, &error));
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(QVTSecurityPrice::pricesForSecurityWithID(unusedID, package->managedObjectContext()).isEmpty());
    const mirvo::FetchRequest all(QStringLiteral("Price"));
    // The one price left is that of the held security, so the deletion took both prices of the
    // other and nothing more.
    EXPECT_EQ(package->managedObjectContext()->executeFetchRequest(all, &error).size(), 1);
}

TEST_F(SecuritiesTest, RatesBothWaysMatchingCodesIgnoringCase)
{
    mirvo::ManagedObjectContext *context = package->managedObjectContext();
    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("USD"), QStringLiteral("EUR"), D("0.8"), context);
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("USD"), QStringLiteral("EUR")), D("0.8"));
    // Only USD to EUR is stored; the opposite way is worked out as 1 / 0.8 = 1.25.
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD")), D("1.25"));
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("eur"), QStringLiteral("usd")), D("1.25"));
    // A currency against itself has no rate here, not 1, so callers have to handle equal codes
    // themselves.
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("USD"), QStringLiteral("USD")), std::nullopt);
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("GBP"), QStringLiteral("EUR")), std::nullopt);
    EXPECT_EQ(rates()->exchangeRateFrom(QString(), QStringLiteral("EUR")), std::nullopt);
    EXPECT_NE(rates()->currencyExchangeRateFrom(QStringLiteral("usd"), QStringLiteral("Eur")), nullptr);

    // The inverse is not rounded to currency places.
    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("JPY"), QStringLiteral("CHF"), D("3"), context);
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("CHF"), QStringLiteral("JPY")), Decimal(1).divide(D("3")));

    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("GBP"), QStringLiteral("CAD"), D("0"), context);
    // The inverse of a zero rate is given as zero, so no division by zero takes place.
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("CAD"), QStringLiteral("GBP")), D("0"));
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("GBP"), QStringLiteral("CAD")), D("0"));
    // Changed and deleted records are seen at once, saved or not.
    rates()->currencyExchangeRateFrom(QStringLiteral("GBP"), QStringLiteral("CAD"))->setDecimalValue(QStringLiteral("exchangeRate"), D("2"));
    // The changed rate of 2 is read back at once as 1 / 2, without a save in between.
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("CAD"), QStringLiteral("GBP")), D("0.5"));
    context->deleteObject(rates()->currencyExchangeRateFrom(QStringLiteral("GBP"), QStringLiteral("CAD")));
    EXPECT_EQ(rates()->exchangeRateFrom(QStringLiteral("GBP"), QStringLiteral("CAD")), std::nullopt);

    // The display currency is its own base; another currency has the stored rate, or none.
    QVTCurrency *base = package->displayCurrency() ? package->displayCurrency() : package->defaultCurrencyCreate(true);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->baseExchangeRate(), D("1"));
    // Picks a currency that surely differs from the base. With USD as base this is EUR, whose
    // expected rate is the derived 1.25.
    QVTCurrency *other = base == usd() ? eur() : usd();
    EXPECT_EQ(other->baseExchangeRate(), rates()->exchangeRateFrom(other->code(), base->code()));
}

TEST(CurrencyInfoTests, CommonCurrenciesByName)
{
    const QList<QVTCurrencyInfo> &infos = QVTCurrencyInfo::commonCurrencyInfos();
    ASSERT_GT(infos.size(), 100);
    // Each call returns the same list object, so pointers to its entries may be kept.
    EXPECT_EQ(&infos, &QVTCurrencyInfo::commonCurrencyInfos());
    // No entry may sort before the one in front of it; equal names are allowed.
    for (qsizetype i = 1; i < infos.size(); ++i)
        EXPECT_FALSE(infos[i].nameLessThan(infos[i - 1])) << infos[i].name.toStdString();
    const QVTCurrencyInfo *euro = QVTCurrencyInfo::commonCurrencyInfoForCode(QStringLiteral("EUR"));
    ASSERT_NE(euro, nullptr);
    EXPECT_FALSE(euro->name.isEmpty());
    EXPECT_FALSE(euro->symbol.isEmpty());
    EXPECT_EQ(euro->displayName(), euro->name + QLatin1Char(' ') + euro->symbol);
    EXPECT_EQ(QVTCurrencyInfo::commonCurrencyInfoForCode(QStringLiteral("ZZZ")), nullptr);
    // Codes are matched by exact case here, unlike in the look-up of exchange rates.
    EXPECT_EQ(QVTCurrencyInfo::commonCurrencyInfoForCode(QStringLiteral("eur")), nullptr);
}
