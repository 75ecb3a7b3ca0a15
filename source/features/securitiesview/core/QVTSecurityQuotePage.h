#pragma once

#include <QString>
#include <QUrl>

class QVTSecurity;

// The finance web site's quote page of a security: "/q?s=<name>" on the
// site named by the user default "QuotePageURL".
namespace QVTSecurityQuotePage {

inline constexpr auto kQuotePageURLKey = "QuotePageURL";

// The base from the user default; empty until the user sets one (the
// program ships no site).
QString quotePageBase();
// The name is one query value, whatever it holds: "A&B" stays one "s"
// and adds no parameter. Invalid for a base that is not an absolute
// http or https address.
QUrl quotePageURL(const QString &base, const QString &name);
// The page of the security's short display name on the user's site.
QUrl quotePageURLForSecurity(const QVTSecurity &security);

} // namespace QVTSecurityQuotePage
