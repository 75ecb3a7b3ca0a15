// The bank web sites derived from the accounts' addresses, over a real
// document in a temporary folder.
#include "PackageTestSupport.h"

#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTWebsiteInfoPackage.h"

#include "store/ManagedObjectContext.h"

#include <QCoreApplication>

using namespace mirvo;

namespace {

// Gives each test a saved document with one currency and the site list belonging to that document.
// Tests add or change accounts and then compare the text from sites(). The currency and the site
// list are plain pointers obtained through m_package, which the fixture keeps for the whole test.
class WebsiteInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_package = makeDocumentPackage();
        Error error;
        // A failed ASSERT in SetUp keeps the test body from running, so the tests use m_usd and
        // m_sites without checking them.
        ASSERT_TRUE(m_package->writeToURL(m_dir.filePath(QStringLiteral("Doc")), &error))
            << error.localizedDescription().toStdString();
        m_usd = m_package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), nullptr);
        ASSERT_TRUE(m_usd);
        m_sites = qvtWebsiteInfoPackage(m_package.get());
        ASSERT_TRUE(m_sites);
    }
    QVTPrimaryAccount *account(const QString &name, const QString &url, const QString &bankName = {})
    {
        QVTPrimaryAccount *made = m_package->insertNewPrimaryAccount(name, 0, m_usd, nullptr);
        EXPECT_TRUE(made);
        // An empty argument leaves the property untouched, so such an account has never been given
        // an address or bank name.
        if (!url.isEmpty())
            made->setBankWebSiteURLText(url);
        if (!bankName.isEmpty())
            made->setBankName(bankName);
        return made;
    }
    // name|url of every site, in list order.
    QStringList sites()
    {
        QStringList out;
        // Asking for the infos also brings a stale list up to date, so a test that checks for
        // staleness has to do so before calling sites().
        for (const auto &info : m_sites->websiteInfos())
            out << info->name() + QLatin1Char('|') + info->websiteURLText();
        return out;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<QVTAccountsPackage> m_package;
    QVTCurrency *m_usd = nullptr;
    QVTWebsiteInfoFeaturePackage *m_sites = nullptr;
};

// Four accounts give two sites: Cash has no address, and Checking and Savings share one. Savings
// is the later of those two, so its bank name "First Bank" names the shared site.
TEST_F(WebsiteInfoTest, OneSitePerAddressNamedAfterTheLastAccountPreferringItsBankName)
{
    account(QStringLiteral("Checking"), QStringLiteral("https://bank.example/"));
    account(QStringLiteral("Card"), QStringLiteral("https://cards.example/login"), QStringLiteral("Card Co"));
    account(QStringLiteral("Cash"), QString());
    account(QStringLiteral("Savings"), QStringLiteral("https://bank.example/"), QStringLiteral("First Bank"));
    // Account order is by name here: Card, Cash, Checking, Savings.
    EXPECT_EQ(sites(), (QStringList{QStringLiteral("Card Co|https://cards.example/login"),
                                    QStringLiteral("First Bank|https://bank.example/")}));
    EXPECT_TRUE(m_sites->cacheValid());
    const auto card = m_sites->websiteInfoForURL(QStringLiteral("https://cards.example/login"));
    ASSERT_TRUE(card);
    // The subtitle drops the scheme and keeps host and path.
    EXPECT_EQ(card->subtitle(), QStringLiteral("cards.example/login"));
    EXPECT_FALSE(m_sites->websiteInfoForURL(QStringLiteral("https://nowhere.example/")));
}

// The addresses differ only in a trailing slash, the case of the host or the case of the path.
// Five sites mean that no two were merged, so nothing normalises the text before comparing.
TEST_F(WebsiteInfoTest, AddressesAreComparedAsText)
{
    account(QStringLiteral("A"), QStringLiteral("https://bank.example"));
    account(QStringLiteral("B"), QStringLiteral("https://bank.example/"));
    account(QStringLiteral("C"), QStringLiteral("https://Bank.example/"));
    account(QStringLiteral("D"), QStringLiteral("https://bank.example/Login"));
    account(QStringLiteral("E"), QStringLiteral("https://bank.example/login"));
    EXPECT_EQ(sites().size(), 5);
}

TEST_F(WebsiteInfoTest, RebuildKeepsPlacesAndPageViewsAndDropsAddressesNoAccountCarries)
{
    QVTPrimaryAccount *first = account(QStringLiteral("First"), QStringLiteral("https://one.example/"));
    QVTPrimaryAccount *second = account(QStringLiteral("Second"), QStringLiteral("https://two.example/"));
    ASSERT_EQ(sites().size(), 2);
    // Kept to check later that the rebuilt list holds this very object.
    auto two = m_sites->websiteInfos().at(1);
    auto page = new QObject;
    two->setWebView(page);

    // "Renamed" still sorts before "Second", and "Third" comes after both, so `two` is expected to
    // stay at index 1.
    first->setName(QStringLiteral("Renamed"));
    account(QStringLiteral("Third"), QStringLiteral("https://three.example/"));
    EXPECT_EQ(sites(), (QStringList{QStringLiteral("Renamed|https://one.example/"),
                                    QStringLiteral("Second|https://two.example/"),
                                    QStringLiteral("Third|https://three.example/")}));
    EXPECT_EQ(m_sites->websiteInfos().at(1), two);
    EXPECT_EQ(two->webView(), page);

    // The only account with the first address loses it, so that site goes. The second keeps its
    // address but gains a bank name, which replaces the account name "Second" as the site's name.
    first->setBankWebSiteURLText(QString());
    second->setBankName(QStringLiteral("Second Bank"));
    EXPECT_EQ(sites(), (QStringList{QStringLiteral("Second Bank|https://two.example/"),
                                    QStringLiteral("Third|https://three.example/")}));
}

TEST_F(WebsiteInfoTest, OnlyAccountChangesInvalidateAndHiddenAccountsGiveNoSite)
{
    QVTPrimaryAccount *hidden = account(QStringLiteral("Old"), QStringLiteral("https://old.example/"));
    account(QStringLiteral("Live"), QStringLiteral("https://live.example/"));
    // Reading the list first makes the cache valid; otherwise the checks below could not tell an
    // untouched cache from one never built.
    ASSERT_EQ(sites().size(), 2);
    int told = 0;
    const ObserverToken token = m_sites->addWebsiteInfosObserver([&told] { ++told; });

    // A category change leaves the list alone.
    ASSERT_TRUE(m_package->insertNewCategoryWithFullName(QStringLiteral("Food"), true, true, nullptr));
    // Handles the insertion now, so the checks see its effect without waiting for the event loop.
    m_package->managedObjectContext()->processPendingChanges();
    EXPECT_TRUE(m_sites->cacheValid());
    EXPECT_EQ(told, 0);

    hidden->setHidden(true);
    m_package->managedObjectContext()->processPendingChanges();
    // Lets queued notifications arrive before the counter is read. The count is checked as at
    // least one, since the number of notifications per change is not part of what is tested.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_sites->cacheValid());
    EXPECT_GE(told, 1);
    EXPECT_EQ(sites(), QStringList{QStringLiteral("Live|https://live.example/")});
}

TEST_F(WebsiteInfoTest, SitesSurviveSaveAndReopen)
{
    account(QStringLiteral("Checking"), QStringLiteral("https://bank.example/"), QStringLiteral("Test Bank"));
    Error error;
    ASSERT_TRUE(m_package->save(&error)) << error.localizedDescription().toStdString();
    // A second package reads the saved document, so the result comes from disk and not from
    // objects in memory. "Test Bank" in place of "Checking" shows that the bank name was stored
    // along with the address.
    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(m_dir.filePath(QStringLiteral("Doc")), std::nullopt, &error))
        << error.localizedDescription().toStdString();
    auto *sitesOfReopened = qvtWebsiteInfoPackage(reopened.get());
    ASSERT_TRUE(sitesOfReopened);
    ASSERT_EQ(sitesOfReopened->websiteInfos().size(), 1);
    EXPECT_EQ(sitesOfReopened->websiteInfos().at(0)->name(), QStringLiteral("Test Bank"));
}

// Equality and hash must agree for use in hashed containers. The original has index 4 and a page
// view, the copy has index 0 and none, yet both compare equal, so neither value takes part in the
// comparison. A trailing slash in the address is enough to make two infos differ.
TEST(WebsiteInfo, CopyIsEqualWithTheSameHashButNoPageView)
{
    QVTWebsiteInfo info(QStringLiteral("https://bank.example/a"));
    info.setName(QStringLiteral("Bank"));
    info.setIndex(4);
    auto page = new QObject;
    info.setWebView(page);
    const auto twin = info.copy();
    EXPECT_TRUE(*twin == info);
    EXPECT_EQ(qHash(*twin), qHash(info));
    EXPECT_EQ(twin->name(), QStringLiteral("Bank"));
    EXPECT_EQ(twin->index(), 0);
    EXPECT_EQ(twin->webView(), nullptr);
    EXPECT_FALSE(twin->image().isNull());
    EXPECT_FALSE(*twin == QVTWebsiteInfo(QStringLiteral("https://bank.example/a/")));
    EXPECT_EQ(QVTWebsiteInfo(QStringLiteral("https://bank.example")).subtitle(), QStringLiteral("bank.example"));
}

} // namespace
