#pragma once

#include <QList>
#include <QString>

class QVTPrimaryAccount;
class QVTWebsiteInfo;

inline constexpr auto kQVTWebBrowserUserAgentIdentifierTypeKey = "WebBrowserIdentifierType";

namespace QVTBankWebsite {

// The application name the engine appends to its user agent: the
// browser's own for any type but 0, Mirvo's for 0.
QString applicationNameForIdentifierType(qint64 type);
// From the user default; an unset default is the registered 1.
QString applicationName();

// The account downloads go to by default: the first of `accounts` (the
// package's ordered active source accounts) carrying the site's address
// whose name or bank name is the site's name; none without a match or
// without an address.
QVTPrimaryAccount *bestMatchingPrimaryAccount(const QVTWebsiteInfo *site, const QList<QVTPrimaryAccount *> &accounts);

} // namespace QVTBankWebsite
