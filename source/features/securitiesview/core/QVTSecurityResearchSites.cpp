/*
 * Looks up research sites in the user defaults and builds the address of a security's page on one
 * of them. Nothing is cached: each lookup reads the defaults again.
 */
#include "QVTSecurityResearchSites.h"

#include "defaults/UserDefaults.h"

#include <QVariantMap>

namespace QVTSecurityResearchSites {

QVariantList onlineResources()
{
    return mirvo::UserDefaults::standardUserDefaults().arrayForKey(QString::fromLatin1(kOnlineResourcesKey));
}

QString onlineResourceAddressForName(const QString &name)
{
    // An entry without a "name" reads as an empty string, so an empty name would otherwise match
    // it.
    if (name.isEmpty())
        return {};
    QString address;
    for (const QVariant &resource : onlineResources()) {
        const QVariantMap entry = resource.toMap();
        // The loop runs on after a match, which is what lets a later entry win.
        if (entry.value(QStringLiteral("name")).toString() == name)
            address = entry.value(QStringLiteral("researchURL")).toString();
    }
    return address;
}

QString currentOnlineResourceAddress()
{
    return onlineResourceAddressForName(
        mirvo::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kOnlineResourceNameKey)));
}

QUrl researchURL(const QString &site, const QString &name)
{
    QUrl url(site.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || name.isEmpty())
        return {};
    // The site's path is kept, while its fragment and any query it had are replaced. The name
    // "A&B" gives the query s=A%26B.
    url.setFragment(QString());
    // Escaped whole, so the name cannot end the value or add a parameter.
    url.setQuery(QStringLiteral("s=") + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::StrictMode);
    return url;
}

} // namespace QVTSecurityResearchSites
