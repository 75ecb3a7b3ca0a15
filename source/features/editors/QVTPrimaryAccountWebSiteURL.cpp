/*
 * Converts an account's bank address between URL and text, checks typed text, and works out which
 * kind of online access to display. Callers validate first and then store the adjusted text,
 * because the setter reports no error and stores an empty address for text it cannot parse.
 */
#include "QVTPrimaryAccountWebSiteURL.h"

#include "QVTEditorSupport.h"

#include "primary/QVTPrimaryAccount.h"

#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QUrl>

namespace {

QUrl urlFromText(const QString &text)
{
    if (text.isEmpty())
        return QUrl();
    // Strict mode refuses malformed text instead of repairing it. Failures become an empty QUrl,
    // which is itself invalid, so callers need only one isValid test.
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace

QString qvtBankWebSiteURLString(const QVTPrimaryAccount *account)
{
    if (!account)
        return QString();
    const QUrl url = account->bankWebSiteURL();
    return url.isValid() ? url.toString() : QString();
}

void qvtSetBankWebSiteURLString(QVTPrimaryAccount *account, const QString &text)
{
    if (account)
        account->setBankWebSiteURL(urlFromText(text));
}

bool qvtValidateBankWebSiteURLString(std::optional<QString> *value, mirvo::Error *error)
{
    // With no value there is nothing to check, which counts as valid.
    if (!value || !value->has_value())
        return true;
    const QString trimmed = (*value)->trimmed();
    if (trimmed.isEmpty()) {
        *value = std::nullopt;
        return true;
    }
    QString text = trimmed;
    if (!text.contains(QLatin1String("http://")) && !text.contains(QLatin1String("https://")))
        text = QStringLiteral("http://%1").arg(text);
    // The adjusted text is written back only on success; refused input leaves the caller's value
    // as typed.
    if (urlFromText(text).isValid()) {
        *value = text;
        return true;
    }
    mirvo::setError(error, mirvo::Error(QString::fromLatin1(kQVTBankWebSiteURLErrorDomain),
                                        kQVTBankWebSiteURLErrorCode));
    return false;
}

bool qvtAccountHasOFXSettings(const QVTPrimaryAccount *account)
{
    if (!account || !account->managedObjectContext() || account->uniqueID().isEmpty())
        return false;
    // Settings are matched by the account's unique ID, hence the guard against an empty one. Only
    // existence matters, so one result is enough.
    mirvo::FetchRequest request(QStringLiteral("OFXSettings"),
                                mirvo::Predicate::parse(QStringLiteral("accountID == %@"), {account->uniqueID()}));
    request.fetchLimit = 1;
    return !account->managedObjectContext()->executeFetchRequest(request, nullptr).isEmpty();
}

QString qvtOnlineAccessMethod(const QVTPrimaryAccount *account)
{
    if (qvtAccountHasOFXSettings(account))
        return qvtEditorText("OFX (direct connect)");
    if (account && account->bankWebSiteURL().isValid())
        return qvtEditorText("Web browser");
    return qvtEditorText("Not set up");
}
