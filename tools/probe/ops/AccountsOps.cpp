// Documents: create, open, change the password and read the settings.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPasswordDigest.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

ProbeResult docCreate(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    std::optional<QString> password;
    if (!path || !probeReadPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (password && !document->setPassword(password, &error))
        return ProbeResult::fail(error);
    if (!document->writeToURL(*path, &error) || !document->setupDefaultTransactionTypes(&error))
        return ProbeResult::fail(error);
    return document.answerAfterSaving(true);
}

ProbeResult docOpen(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    std::optional<QString> password;
    if (!path || !probeReadPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    ProbeDocument document;
    QJsonArray events;
    std::vector<mirvo::ObserverToken> tokens;
    for (const char *name : {QVTAccountsPackageDidChange, QVTAccountsPackageDidLoad, QVTAccountsPackageDidSave})
        tokens.push_back(mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(name), document.package(),
            [&events](const mirvo::Notification &n) { events.append(n.name); }));
    if (!document.read(*path, password, &error))
        return ProbeResult::fail(error);
    const QString form = QVTPasswordDigest::formName(QVTPasswordDigest::formOf(document->passwordHash()));
    const bool hasPassword = document->hasPassword();
    if (!document->save(&error))
        return ProbeResult::fail(error);
    tokens.clear();
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("hasPassword"), hasPassword},
                                       {QStringLiteral("passwordForm"), form.isEmpty() ? QJsonValue() : QJsonValue(form)},
                                       {QStringLiteral("events"), events}});
}

ProbeResult docSetPassword(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    std::optional<QString> password;
    std::optional<QString> replacement;
    if (!path || !probeReadPassword(request, "password", &password, &error)
        || !probeReadPassword(request, "new", &replacement, &error))
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (!document.read(*path, password, &error) || !document->setPassword(replacement, &error))
        return ProbeResult::fail(error);
    return document.answerAfterSaving(true);
}

ProbeResult docSettings(const QJsonObject &request)
{
    mirvo::Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    return document.answerAfterSaving(probeJsonFromValue(document->settings()));
}

MIRVO_PROBE_OP("doc.create", docCreate);
MIRVO_PROBE_OP("doc.open", docOpen);
MIRVO_PROBE_OP("doc.setPassword", docSetPassword);
MIRVO_PROBE_OP("doc.settings", docSettings);

} // namespace
