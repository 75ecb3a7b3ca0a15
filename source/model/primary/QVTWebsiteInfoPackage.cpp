/*
 * Derives the bank sites from the addresses of the package's active source accounts and caches the
 * list. A change notice that touches an account, or a package load, marks the list invalid and
 * tells the observers; the next websiteInfos() call rebuilds it. The context watch is set up on
 * demand at load, at a read and when an observer is added, so a replaced context is noticed at
 * those points. Entries are reused by address across rebuilds, which keeps their page views.
 */
#include "primary/QVTWebsiteInfoPackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"

#include <QHash>
#include <QSet>

using namespace mirvo;

namespace {

// Whether a change inserts, updates or deletes a source account; only
// those can change the sites.
bool changeTouchesPrimaryAccounts(const Notification &change)
{
    for (const char *key : {kUpdatedObjectsKey, kInsertedObjectsKey, kDeletedObjectsKey}) {
        const auto found = change.userInfo.constFind(QString::fromLatin1(key));
        if (found == change.userInfo.constEnd())
            continue;
        // The entity name is compared exactly; null objects and objects without an entity are
        // passed over.
        for (const ManagedObject *object : found->value<ManagedObjectList>())
            if (object && object->entity() && object->entity()->name() == QLatin1String("PrimaryAccount"))
                return true;
    }
    return false;
}

QString siteNameForAccount(const QVTPrimaryAccount *account)
{
    const QString bankName = account->bankName();
    return bankName.isEmpty() ? account->name() : bankName;
}

} // namespace

QVTWebsiteInfoFeaturePackage::QVTWebsiteInfoFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTWebsiteInfoFeatureIdentifer))
    , m_observers(std::make_shared<detail::ObserverList<EveryChange, bool>>())
{
}

QVTWebsiteInfoFeaturePackage::~QVTWebsiteInfoFeaturePackage() = default;

void QVTWebsiteInfoFeaturePackage::observeContext()
{
    // Without an accounts package the context counts as null, which ends the watch below.
    ManagedObjectContext *context = accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
    if (context == m_observedContext)
        return;
    m_observedContext = context;
    m_contextChanges = {};
    m_cacheValid = false;
    if (!context)
        return;
    // The handler captures this, so the token is a member and goes when the package goes.
    m_contextChanges = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), context,
        [this](const Notification &change) { managedObjectContextDidChange(change); });
}

void QVTWebsiteInfoFeaturePackage::managedObjectContextDidChange(const Notification &change)
{
    if (changeTouchesPrimaryAccounts(change))
        clearWebsiteInfos();
}

void QVTWebsiteInfoFeaturePackage::accountsPackageDidLoad(const Notification &)
{
    // The clear follows even when the context is the same as before, so observers hear of each
    // load.
    observeContext();
    clearWebsiteInfos();
}

void QVTWebsiteInfoFeaturePackage::clearWebsiteInfos()
{
    // The flag falls before the post, so an observer that reads websiteInfos() in its handler gets
    // a rebuilt list.
    m_cacheValid = false;
    m_observers->post(true);
}

ObserverToken QVTWebsiteInfoFeaturePackage::addWebsiteInfosObserver(std::function<void()> handler)
{
    // Without this, an observer added before the first load or read would miss account changes, as
    // nothing watches the context yet.
    observeContext();
    return m_observers->addWithToken(EveryChange(), nullptr, [handler = std::move(handler)](const bool &) { handler(); });
}

const QList<std::shared_ptr<QVTWebsiteInfo>> &QVTWebsiteInfoFeaturePackage::websiteInfos()
{
    // The returned reference is to the member list itself, so a later rebuild changes what the
    // caller sees.
    observeContext();
    // Changes not yet announced are announced now, so they invalidate first.
    if (ManagedObjectContext *context = accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr)
        context->processPendingChanges();
    if (!m_cacheValid)
        recreateWebsiteInfos();
    return m_websiteInfos;
}

void QVTWebsiteInfoFeaturePackage::recreateWebsiteInfos()
{
    // With no package there are no accounts, and the removal at the end then empties the list.
    QVTAccountsPackage *package = accountsPackage();
    const QList<QVTPrimaryAccount *> accounts = package ? package->orderedActiveSourceAccounts()
                                                        : QList<QVTPrimaryAccount *>();
    // The entries by address; an address has at most one entry, since new
    // ones are made only for addresses without one.
    QHash<QString, QVTWebsiteInfo *> byURL;
    byURL.reserve(m_websiteInfos.size() + accounts.size());
    for (const auto &info : std::as_const(m_websiteInfos))
        byURL.insert(info->websiteURLText(), info.get());
    QSet<QString> carried;
    carried.reserve(accounts.size());
    // Accounts A, B and C with addresses x, y and x give two new entries, x then y, and x ends up
    // with C's name.
    for (const QVTPrimaryAccount *account : accounts) {
        const QString url = account->bankWebSiteURLText();
        if (url.isEmpty())
            continue;
        carried.insert(url);
        if (QVTWebsiteInfo *existing = byURL.value(url)) {
            // The last account in order names the site.
            existing->setName(siteNameForAccount(account));
            continue;
        }
        auto info = std::make_shared<QVTWebsiteInfo>(url);
        info->setName(siteNameForAccount(account));
        // The map points at the entry and not at its slot in the list, so appending cannot break
        // it.
        byURL.insert(url, info.get());
        m_websiteInfos.append(std::move(info));
    }
    // Removal keeps the order: surviving entries hold their places and new ones stand at the end.
    m_websiteInfos.removeIf([&carried](const std::shared_ptr<QVTWebsiteInfo> &info) {
        return !carried.contains(info->websiteURLText());
    });
    m_cacheValid = true;
}

std::shared_ptr<QVTWebsiteInfo> QVTWebsiteInfoFeaturePackage::websiteInfoForURL(const QString &websiteURL)
{
    const auto &infos = websiteInfos();
    for (auto it = infos.crbegin(); it != infos.crend(); ++it)
        if ((*it)->websiteURLText() == websiteURL)
            return *it;
    return nullptr;
}

QVTWebsiteInfoFeaturePackage *qvtWebsiteInfoPackage(const QVTAccountsPackage *package)
{
    return package ? dynamic_cast<QVTWebsiteInfoFeaturePackage *>(package->websiteInfoPackage()) : nullptr;
}
