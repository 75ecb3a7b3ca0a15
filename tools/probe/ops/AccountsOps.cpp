// Documents: create, open, change the password and read the settings.
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPasswordDigest.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace {

std::shared_ptr<QVTAccountsPackage> makePackage()
{
    auto package = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        package->addFeaturePackage(feature);
    return package;
}

// "password": null or absent is no password; a string is that password.
bool readPassword(const QJsonObject &request, const char *key, std::optional<QString> *password, mirvo::Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        password->reset();
        return true;
    }
    if (!value.isString()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a string or null").arg(QLatin1String(key)));
        return false;
    }
    *password = value.toString();
    return true;
}

// Releases the package and lets queued releases run, so each request
// leaves nothing open behind it.
void close(std::shared_ptr<QVTAccountsPackage> &package)
{
    package.reset();
    QCoreApplication::processEvents();
}

ProbeResult docCreate(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    std::optional<QString> password;
    if (!path || !readPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    auto package = makePackage();
    if (password && !package->setPassword(password, &error))
        return ProbeResult::fail(error);
    if (!package->writeToURL(*path, &error) || !package->setupDefaultTransactionTypes(&error) || !package->save(&error))
        return ProbeResult::fail(error);
    close(package);
    return ProbeResult::ok(true);
}

ProbeResult docOpen(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    std::optional<QString> password;
    if (!path || !readPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    auto package = makePackage();
    QJsonArray events;
    std::vector<mirvo::ObserverToken> tokens;
    for (const char *name : {QVTAccountsPackageDidChange, QVTAccountsPackageDidLoad, QVTAccountsPackageDidSave})
        tokens.push_back(mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(name), package.get(), [&events](const mirvo::Notification &n) { events.append(n.name); }));
    if (!package->readFromURL(*path, password, &error))
        return ProbeResult::fail(error);
    const QString form = QVTPasswordDigest::formName(QVTPasswordDigest::formOf(package->passwordHash()));
    const bool hasPassword = package->hasPassword();
    if (!package->save(&error))
        return ProbeResult::fail(error);
    tokens.clear();
    close(package);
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
    if (!path || !readPassword(request, "password", &password, &error) || !readPassword(request, "new", &replacement, &error))
        return ProbeResult::fail(error);
    auto package = makePackage();
    if (!package->readFromURL(*path, password, &error) || !package->setPassword(replacement, &error)
        || !package->save(&error))
        return ProbeResult::fail(error);
    close(package);
    return ProbeResult::ok(true);
}

ProbeResult docSettings(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    std::optional<QString> password;
    if (!path || !readPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    auto package = makePackage();
    if (!package->readFromURL(*path, password, &error))
        return ProbeResult::fail(error);
    const QJsonValue settings = probeJsonFromValue(package->settings());
    if (!package->save(&error))
        return ProbeResult::fail(error);
    close(package);
    return ProbeResult::ok(settings);
}

MIRVO_PROBE_OP("doc.create", docCreate);
MIRVO_PROBE_OP("doc.open", docOpen);
MIRVO_PROBE_OP("doc.setPassword", docSetPassword);
MIRVO_PROBE_OP("doc.settings", docSettings);

} // namespace
