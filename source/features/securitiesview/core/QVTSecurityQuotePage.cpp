#include "QVTSecurityQuotePage.h"

#include "defaults/UserDefaults.h"
#include "primary/QVTSecurity.h"


QString QVTSecurityQuotePage::quotePageBase()
{
    return mirvo::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kQuotePageURLKey)).trimmed();
}

QUrl QVTSecurityQuotePage::quotePageURL(const QString &base, const QString &name)
{
    QUrl url(base.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/q"));
    url.setFragment(QString());
    // Every character that means something in a query is escaped, so the
    // name cannot end the value or start another parameter.
    url.setQuery(QStringLiteral("s=") + QString::fromLatin1(QUrl::toPercentEncoding(name)), QUrl::StrictMode);
    return url;
}

QUrl QVTSecurityQuotePage::quotePageURLForSecurity(const QVTSecurity &security)
{
    return quotePageURL(quotePageBase(), security.displayNameShort());
}
