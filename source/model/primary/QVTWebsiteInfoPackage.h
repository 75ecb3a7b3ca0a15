#pragma once

#include "primary/QVTFeaturePackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTWebsiteInfo.h"

#include "notifications/ObserverList.h"
#include "notifications/ObserverToken.h"

#include <QList>

#include <functional>
#include <memory>

namespace mirvo {
class ManagedObjectContext;
}

inline constexpr auto kWebsiteInfosKeyPath = "websiteInfos";
inline constexpr auto kWebsiteInfosKeyConext = "websiteInfosContext";

// The bank web sites of one accounts package, derived from its accounts'
// web-site addresses: nothing is stored. The list is rebuilt lazily at the
// first read after an account changed, keeping the entries (and their page
// views) whose address some account still carries, in their places.
class QVTWebsiteInfoFeaturePackage : public QVTFeaturePackageOf<QVTWebsiteInfoFeaturePackage>
{
public:
    QVTWebsiteInfoFeaturePackage();
    ~QVTWebsiteInfoFeaturePackage() override;

    // The sites in list order, rebuilt first when the list is not valid.
    const QList<std::shared_ptr<QVTWebsiteInfo>> &websiteInfos();
    // The last site of that address text, or none.
    std::shared_ptr<QVTWebsiteInfo> websiteInfoForURL(const QString &websiteURL);

    // Marks the list out of date and tells the observers; the entries stay
    // so the next rebuild starts from them.
    void clearWebsiteInfos();
    void recreateWebsiteInfos();
    bool cacheValid() const { return m_cacheValid; }

    // Told whenever the list goes out of date, so a bound view reads again.
    [[nodiscard]] mirvo::ObserverToken addWebsiteInfosObserver(std::function<void()> handler);

    void accountsPackageDidLoad(const mirvo::Notification &notification) override;

private:
    // Watches the package's current context; a new context invalidates.
    void observeContext();
    void managedObjectContextDidChange(const mirvo::Notification &change);

    QList<std::shared_ptr<QVTWebsiteInfo>> m_websiteInfos;
    bool m_cacheValid = false;
    const mirvo::ManagedObjectContext *m_observedContext = nullptr;
    mirvo::ObserverToken m_contextChanges;
    struct EveryChange
    {
        bool matches(const bool &) const { return true; }
    };
    std::shared_ptr<mirvo::detail::ObserverList<EveryChange, bool>> m_observers;
};

// The accounts package's web-site feature, or none when it has none.
QVTWebsiteInfoFeaturePackage *qvtWebsiteInfoPackage(const QVTAccountsPackage *package);
