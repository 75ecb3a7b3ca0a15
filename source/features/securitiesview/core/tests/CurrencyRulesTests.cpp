/*
 * Tests the currency rules on document packages in temporary folders: what is offered, which
 * inserts are refused, what keeps a currency from being deleted and which trackers a deletion
 * leaves. The fixture saves a document with two currencies before each test body. Tests of stored
 * state save, replace the package with one read from the same file, and look the currencies up
 * again by code. The test of the message texts needs no document.
 */
#include "QVTCurrencyDeletion.h"
#include "QVTCurrencyUsage.h"
#include "QVTOfferedCurrencies.h"

#include "PackageTestSupport.h"

#include "budgets/QVTBudgetFeaturePackage.h"
#include "locale/NumberFormatter.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/SyncedEntityTracker.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QStringList>

using namespace mirvo;
using Kind = QVTCurrencyUsage::Kind;

namespace {

// A document package on disk with US dollars and euros, reopened from
// its file so that every check reads what SQLite holds.
class CurrencyRulesTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the package and
    // both currencies without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("Currencies.mirvo"));
        package = openPackage(path, true);
        Error error;
        usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
        eur = package->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), &error);
        ASSERT_TRUE(usd && eur) << error.localizedDescription().toStdString();
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // Returns a value, so it can only use EXPECT checks: ASSERT needs a function returning void.
    // Taking the path as an argument lets a test open a second document beside the fixture's.
    static std::shared_ptr<QVTAccountsPackage> openPackage(const QString &file, bool create)
    {
        auto made = makeDocumentPackage();
        Error error;
        if (create) {
            // A new document is written to its file first; the transaction types are added
            // afterwards and need the save that follows.
            EXPECT_TRUE(made->writeToURL(file, &error)) << error.localizedDescription().toStdString();
            EXPECT_TRUE(made->setupDefaultTransactionTypes(&error));
            EXPECT_TRUE(made->save(&error));
        } else {
            EXPECT_TRUE(made->readFromURL(file, std::nullopt, &error)) << error.localizedDescription().toStdString();
        }
        return made;
    }

    // Asks the current package's context, so an insert counts before it is saved.
    int currencyCount() const
    {
        Error error;
        return int(package->managedObjectContext()->executeFetchRequest(FetchRequest(QStringLiteral("Currency")), &error).size());
    }

    // Every tracker, or those matching the predicate.
    int trackers(const QString &predicate = QString()) const
    {
        Error error;
        // An empty text means no filter and is not handed to the parser.
        const FetchRequest request(QStringLiteral("SyncedEntityTracker"),
                                   predicate.isEmpty() ? Predicate::truePredicate() : Predicate::parse(predicate));
        return int(package->managedObjectContext()->executeFetchRequest(request, &error).size());
    }

    // Adds an account without saving it; a test that reopens the file has to save first.
    QVTPrimaryAccount *account(const QString &name, QVTCurrency *currency)
    {
        Error error;
        QVTPrimaryAccount *made = package->insertNewPrimaryAccount(name, 0, currency, &error);
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    // Declared before the package so that it is destroyed after it: members go in reverse order,
    // and the package is released before the folder is removed.
    QTemporaryDir folder;
    QString path;
    std::shared_ptr<QVTAccountsPackage> package;
    // Both pointers come from the package opened in SetUp. Once a test has replaced that package,
    // it has to fetch the currency again by its code.
    QVTCurrency *usd = nullptr;
    QVTCurrency *eur = nullptr;
};

// Keeps the order of the entries, so the codes stand as they were offered.
QStringList codesOf(const QList<QVTCurrencyInfo> &infos)
{
    QStringList codes;
    for (const QVTCurrencyInfo &info : infos)
        codes.append(info.code);
    return codes;
}

} // namespace

TEST_F(CurrencyRulesTest, OffersWhatTheDocumentLacksByNameIgnoringCase)
{
    // A fixed locale keeps names, symbols and sorting independent of the machine's settings.
    const Locale locale(QStringLiteral("en_US"));
    const QList<QVTCurrencyInfo> offered = QVTOfferedCurrencies::offeredCurrencies(package.get(), locale);
    const QStringList codes = codesOf(offered);
    // Guards the checks that follow: in an empty or tiny list, the absence of USD and EUR would
    // prove nothing.
    ASSERT_GT(codes.size(), 100);
    EXPECT_FALSE(codes.contains(QStringLiteral("USD")));
    EXPECT_FALSE(codes.contains(QStringLiteral("EUR")));
    EXPECT_TRUE(codes.contains(QStringLiteral("GBP")));
    EXPECT_TRUE(codes.contains(QStringLiteral("JPY")));
    // Comparing each neighbouring pair is enough to prove the whole order. Equal names are
    // allowed, hence "less or equal".
    for (qsizetype i = 1; i < offered.size(); ++i)
        EXPECT_LE(offered[i - 1].name.compare(offered[i].name, Qt::CaseInsensitive), 0)
            << offered[i - 1].name.toStdString() << " before " << offered[i].name.toStdString();
    for (const QVTCurrencyInfo &info : offered)
        EXPECT_FALSE(info.name.isEmpty() || info.symbol.isEmpty() || info.code.isEmpty()) << info.code.toStdString();

    // Two documents: each is offered what it lacks, and an insert into one
    // changes only what that one is offered.
    QTemporaryDir otherFolder;
    // This document does not go through SetUp, so it has neither dollars nor euros and should be
    // offered both.
    auto other = openPackage(otherFolder.filePath(QStringLiteral("Other.mirvo")), true);
    Error error;
    ASSERT_TRUE(other->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("British Pound"), QStringLiteral("£"), &error));
    const QStringList otherCodes = codesOf(QVTOfferedCurrencies::offeredCurrencies(other.get(), locale));
    EXPECT_TRUE(otherCodes.contains(QStringLiteral("USD")) && otherCodes.contains(QStringLiteral("EUR")));
    EXPECT_FALSE(otherCodes.contains(QStringLiteral("GBP")));
    // The first document still lacks GBP, although the other one now holds it.
    EXPECT_TRUE(codesOf(QVTOfferedCurrencies::offeredCurrencies(package.get(), locale)).contains(QStringLiteral("GBP")));
}

// The entry chosen is added; one the document cannot take (its code held
// in another case, its name used) is refused in one sentence naming what
// the document holds, and nothing is added.
TEST_F(CurrencyRulesTest, AnOfferedCurrencyTheDocumentCannotTakeIsRefusedInOneSentence)
{
    Error error;
    // The lower-case code is deliberate: choosing CHF later has to collide with it despite the
    // different case.
    ASSERT_TRUE(package->insertNewCurrency(QStringLiteral("chf"), QStringLiteral("Old Francs"), QStringLiteral("Fr"), &error));
    // Only the name collides with the GBP entry below. The code differs, so that refusal can come
    // from the name alone.
    ASSERT_TRUE(package->insertNewCurrency(QStringLiteral("XCP"), QStringLiteral("Pound Sterling"), QStringLiteral("P"), &error));
    const struct
    {
        QVTCurrencyInfo info;
        const char *refusal; // null: added
    } cases[] = {
        {{QStringLiteral("JPY"), QStringLiteral("Japanese Yen"), QStringLiteral("¥")}, nullptr},
        {{QStringLiteral("CHF"), QStringLiteral("Swiss Franc"), QStringLiteral("CHF")},
         "“Swiss Franc” can't be added: the document already holds the currency “Old Francs” with the code “chf”."},
        {{QStringLiteral("GBP"), QStringLiteral("Pound Sterling"), QStringLiteral("£")},
         "“Pound Sterling” can't be added: the document already holds a currency of that name."},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.info.code.toStdString());
        // Counted afresh for each entry, because the accepted one raises the number for those
        // after it.
        const int before = currencyCount();
        Error refused;
        QVTCurrency *made = QVTOfferedCurrencies::insertOfferedCurrency(package.get(), each.info, &refused);
        // The accepted entry has no refusal text to compare, so its checks end here.
        if (!each.refusal) {
            ASSERT_TRUE(made) << refused.localizedDescription().toStdString();
            EXPECT_EQ(made->code(), each.info.code);
            EXPECT_EQ(currencyCount(), before + 1);
            continue;
        }
        EXPECT_FALSE(made);
        // Compared as UTF-8 text, since the sentences contain curly quotes.
        EXPECT_EQ(refused.localizedDescription().toStdString(), each.refusal);
        // An unchanged count shows that the refusal left no half-made currency in the context.
        EXPECT_EQ(currencyCount(), before);
    }
}

// Checks both routes to a symbol: the locale's own currency must agree with the currency
// formatter, and the entry in the offered list must agree with the one looked up by code.
TEST_F(CurrencyRulesTest, TheLocalesOwnCurrencyHasTheFormattersSymbol)
{
    struct Case
    {
        const char *locale;
        const char *ownCode;
        const char *otherCode;
    };
    // None of the own codes is USD or EUR, which the fixture's document holds; otherwise the
    // search in the offered list would not find them.
    const Case cases[] = {{"de_CH", "CHF", "GBP"}, {"ja_JP", "JPY", "GBP"}, {"en_IN", "INR", "CHF"}, {"en_GB", "GBP", "CHF"}};
    for (const Case &c : cases) {
        const Locale locale{QString::fromLatin1(c.locale)};
        const QVTCurrencyInfo own = QVTOfferedCurrencies::currencyInfoForCode(QString::fromLatin1(c.ownCode), locale);
        EXPECT_EQ(own.symbol, NumberFormatter(NumberFormatter::Style::Currency, locale).currencySymbol()) << c.locale;
        EXPECT_FALSE(own.name.isEmpty()) << c.locale;
        const QList<QVTCurrencyInfo> offered = QVTOfferedCurrencies::offeredCurrencies(package.get(), locale);
        const auto found = std::find_if(offered.begin(), offered.end(),
                                        [&](const QVTCurrencyInfo &info) { return info.code == QLatin1String(c.ownCode); });
        // Fatal, because the lines below dereference the iterator.
        ASSERT_NE(found, offered.end()) << c.locale;
        EXPECT_EQ(found->symbol, own.symbol) << c.locale;
        EXPECT_EQ(found->name, own.name) << c.locale;
        // Another currency takes the locale's symbol name, not the formatter's.
        const QVTCurrencyInfo other = QVTOfferedCurrencies::currencyInfoForCode(QString::fromLatin1(c.otherCode), locale);
        EXPECT_FALSE(other.symbol.isEmpty()) << c.locale;
        // Would fail if the formatter's symbol were given to every code and not just to the
        // locale's own.
        EXPECT_NE(other.symbol, own.symbol) << c.locale;
    }
    // A code no locale can name is never offered.
    EXPECT_TRUE(QVTOfferedCurrencies::currencyInfoForCode(QStringLiteral("QQQ"), Locale(QStringLiteral("en_US"))).name.isEmpty());
}

// Works on texts alone, so it uses no fixture and creates no document.
TEST(CurrencyUsageText, KindsAreJoinedWithCommasAndTheLastWithAnd)
{
    struct Case
    {
        QList<Kind> kinds;
        const char *text;
    };
    // The cases run from one kind to five: a single kind stands alone, two are joined by "and",
    // and longer lists have commas but none before "and".
    const Case cases[] = {
        {{Kind::Transactions}, "transactions"},
        {{Kind::Accounts, Kind::Securities}, "accounts and securities"},
        {{Kind::Accounts, Kind::Transactions, Kind::Reports}, "accounts, transactions and reports"},
        {{Kind::Accounts, Kind::Reports, Kind::Budgets}, "accounts, reports and budgets"},
        {{Kind::Accounts, Kind::Transactions, Kind::Reports, Kind::Securities, Kind::Budgets},
         "accounts, transactions, reports, securities and budgets"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTCurrencyUsage::kindListText(c.kinds), QString::fromUtf8(c.text));
    EXPECT_EQ(QVTCurrencyUsage::inUseTitle(), QStringLiteral("Cannot Delete Currency"));
    EXPECT_EQ(QVTCurrencyUsage::inUseMessage({Kind::Transactions}),
              QStringLiteral("The selected currency is in use by: transactions. It cannot be deleted."));
}

// Gives each currency a different mix of uses, so that a kind credited to the wrong currency shows
// up in at least one expected list.
TEST_F(CurrencyRulesTest, EveryKindOfUseIsFoundInItsOrder)
{
    Error error;
    QVTCurrency *gbp = package->insertNewCurrency(QStringLiteral("GBP"), QStringLiteral("British Pound"), QStringLiteral("£"), &error);
    QVTCurrency *chf = package->insertNewCurrency(QStringLiteral("CHF"), QStringLiteral("Swiss Franc"), QStringLiteral("Fr."), &error);
    // Nothing below uses the yen, which makes it the case with an empty list.
    QVTCurrency *jpy = package->insertNewCurrency(QStringLiteral("JPY"), QStringLiteral("Yen"), QStringLiteral("¥"), &error);
    QVTCurrency *cad = package->insertNewCurrency(QStringLiteral("CAD"), QStringLiteral("Canadian Dollar"), QStringLiteral("CA$"), &error);
    ASSERT_TRUE(gbp && chf && jpy && cad);

    // USD: an account, its transaction, a security and a budget.
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"), usd);
    ASSERT_TRUE(checking->insertNewTransaction(QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACME"), usd, &error));
    // The cast gives null if the package is of another type, and the check below then ends the
    // test.
    auto *budgets = dynamic_cast<QVTBudgetFeaturePackage *>(package->budgetFeaturePackage());
    ASSERT_TRUE(budgets);
    ASSERT_TRUE(budgets->insertNewBudgetWithName(QStringLiteral("Home"), usd, QVTFCalendarIntervalMonth,
                                                 QDateTime::currentDateTimeUtc(), &error));
    // EUR: only a transaction (its account is in GBP).
    QVTLineItem *line = account(QStringLiteral("Pounds"), gbp)->insertNewTransaction(QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(line);
    // Moves the transaction, but not its account, to euros. That is why EUR is expected to show
    // only transactions and GBP only accounts.
    line->transaction()->setCurrency(eur);
    // CHF: an account, a security and a saved report.
    account(QStringLiteral("Francs"), chf);
    ASSERT_TRUE(package->insertNewSecurity(QStringLiteral("Swiss"), QStringLiteral("SWS"), chf, &error));
    QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
    ASSERT_TRUE(reports);
    ASSERT_TRUE(reports->insertNewReportName(QStringLiteral("Swiss Spending"), 0, chf));
    // CAD: only a saved report.
    ASSERT_TRUE(reports->insertNewReportName(QStringLiteral("Canada Net Worth"), 1, cad));
    // The file has to hold all of this before it is opened again below.
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

    // Read back from the file.
    package = openPackage(path, false);
    struct Case
    {
        const char *code;
        QList<Kind> kinds;
    };
    // The lists are compared in order. For CHF the report was added after the security yet is
    // expected before it, so the order follows the kinds and not the inserts.
    const Case cases[] = {
        {"USD", {Kind::Accounts, Kind::Transactions, Kind::Securities, Kind::Budgets}},
        {"EUR", {Kind::Transactions}},
        {"GBP", {Kind::Accounts}},
        {"CHF", {Kind::Accounts, Kind::Reports, Kind::Securities}},
        {"CAD", {Kind::Reports}},
        {"JPY", {}},
    };
    for (const Case &c : cases) {
        // The pointers from before the reopening belong to the earlier package, so each currency
        // is fetched anew.
        QVTCurrency *currency = package->currencyForCurrencyCode(QString::fromLatin1(c.code));
        ASSERT_TRUE(currency) << c.code;
        EXPECT_EQ(QVTCurrencyUsage::kindsUsingCurrency(package.get(), currency), c.kinds) << c.code;
    }
}

// One account in euros is enough to refuse the deletion, and the refusal must leave neither a
// change nor a tracker behind.
TEST_F(CurrencyRulesTest, ACurrencyInUseStaysAndNoTrackerIsRecorded)
{
    account(QStringLiteral("Checking"), eur);
    Error error;
    ASSERT_TRUE(package->save(&error));

    const QVTCurrencyDeletion refused = QVTCurrencyDeletion::deleteCurrency(package.get(), eur);
    EXPECT_FALSE(refused.deleted);
    EXPECT_EQ(refused.inUseMessage(), QStringLiteral("The selected currency is in use by: accounts. It cannot be deleted."));
    // Saving after the refusal matters: a deletion left pending in the context would reach the
    // file here and be seen after the reopening.
    ASSERT_TRUE(package->save(&error));
    package = openPackage(path, false);
    EXPECT_TRUE(package->currencyForCurrencyCode(QStringLiteral("EUR")));
    EXPECT_EQ(trackers(), 0);
}

TEST_F(CurrencyRulesTest, AnUnusedCurrencyGoesWithOneTrackerFromTheHooks)
{
    // Copied before the deletion, because the currency object should not be read afterwards and
    // the tracker is looked up by this id.
    const QString id = eur->uniqueID();
    const QVTCurrencyDeletion done = QVTCurrencyDeletion::deleteCurrency(package.get(), eur);
    EXPECT_TRUE(done.deleted);
    EXPECT_FALSE(done.inUse());
    // With no use found there is nothing to explain, so the message is empty.
    EXPECT_TRUE(done.inUseMessage().isEmpty());
    Error error;
    ASSERT_TRUE(package->save(&error));

    package = openPackage(path, false);
    EXPECT_FALSE(package->currencyForCurrencyCode(QStringLiteral("EUR")));
    // The other currency must survive, which shows that only the chosen one was removed.
    EXPECT_TRUE(package->currencyForCurrencyCode(QStringLiteral("USD")));
    // The two counts work together: one tracker in all and one matching this id mean that no other
    // was recorded.
    EXPECT_EQ(trackers(), 1);
    EXPECT_EQ(trackers(QStringLiteral("type == 4 AND action == 0 AND uniqueID == '%1'").arg(id)), 1);
}

// Takes one currency through both outcomes: refused while a saved report uses it, deleted once
// that report is gone.
TEST_F(CurrencyRulesTest, AReportsCurrencyStaysUntilTheReportIsDeleted)
{
    QVTReportsFeaturePackage *reports = QVTAccountsPackageReports::reportsFeaturePackage(*package);
    ASSERT_TRUE(reports);
    QVTReport *report = reports->insertNewReportName(QStringLiteral("Euro Trip"), 0, eur);
    ASSERT_TRUE(report);
    Error error;
    ASSERT_TRUE(package->save(&error));

    // The report is the only use of the euro here, so the message has to name that one kind.
    const QVTCurrencyDeletion refused = QVTCurrencyDeletion::deleteCurrency(package.get(), eur);
    EXPECT_FALSE(refused.deleted);
    EXPECT_EQ(refused.inUseMessage(), QStringLiteral("The selected currency is in use by: reports. It cannot be deleted."));
    // Checked in the open package, before any further save, so a tracker recorded during the
    // refused attempt would already count.
    EXPECT_EQ(trackers(), 0);

    // The report goes first and that is saved; only then is the second attempt made.
    ASSERT_TRUE(reports->deleteReport(report));
    ASSERT_TRUE(package->save(&error));
    // The same pointer is used again: the refusal left the currency in place, and the uses are
    // looked for anew.
    EXPECT_TRUE(QVTCurrencyDeletion::deleteCurrency(package.get(), eur).deleted);
    ASSERT_TRUE(package->save(&error));
    package = openPackage(path, false);
    // Read from the reopened file, so this shows that the deletion was stored and not merely made
    // in memory.
    EXPECT_FALSE(package->currencyForCurrencyCode(QStringLiteral("EUR")));
}
