#pragma once

#include <QString>
#include <QUrl>
#include <QVariantList>

// The web sites a security can be researched on: the user's list (entries
// with "name" and "researchURL", user default "onlineResources") and the
// one chosen (user default "onlineResourceName"). Both are empty until the
// user adds a site on the Online page of Preferences.
namespace QVTSecurityResearchSites {

inline constexpr auto kOnlineResourcesKey = "onlineResources";
inline constexpr auto kOnlineResourceNameKey = "onlineResourceName";

QVariantList onlineResources();
// The address of the site of that name (a later entry replacing an earlier
// one); empty for no such site.
QString onlineResourceAddressForName(const QString &name);
// The chosen site's address; empty while none is chosen.
QString currentOnlineResourceAddress();
// The site's page of the security: the name is the one query value "s",
// whatever it holds. Invalid for a site that is not an http or https address.
QUrl researchURL(const QString &site, const QString &name);

} // namespace QVTSecurityResearchSites
