// Documents: create, open, change the password, read the settings, and the
// version of the model documents are written with.
//   {"op":"doc.create","path":"…","password":null,"currency":"USD"|absent}
//     makes an empty document as the new-document assistant does, in the
//     currency given (absent: the one the assistant proposes), with the
//     starter reports its end adds.
//   {"op":"doc.open","path":"…","password":null}
//     → {"hasPassword","passwordForm","events","upgradedFrom","readOnly","notices"}: "upgradedFrom" is
//       the model version this open upgraded the store from, null when it needed no upgrade;
//       "readOnly" is why the document opened to be read only ("folder", "storeFile", "diskFull"),
//       null when it may be written (an older store that cannot be upgraded where it is is
//       upgraded in a copy of the probe's own, as the window does); "notices" the window's
//       sentences as it opens (why it is read only, a journal set aside), in that order.
//     A file File > Open refuses is refused with the window's sentence: QVTAppErrorDomain 103 (no
//     document), 104 (damaged), 105 (not readable to this user); a wrong password stays
//     QVTAccountModelErrorsDomain 4.
//   {"op":"doc.modelVersion"} → {"versionIdentifier":"…","entities":{"<entity>":"<version hash in hex>"}}
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "CVLDocumentController.h"
#include "QVTOpenFailure.h"
#include "QVTSaveFailure.h"
#include "QVTNewDocumentBuilder.h"
#include "QVTNewDocumentCurrencyChoice.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPasswordDigest.h"

#include "store/ManagedObjectContext.h"
#include "store/PersistentStoreCoordinator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace MIRVO_PROBE_FILE_ID {

ProbeResult docCreate(const QJsonObject &request)
{
    mirvo::Error error;
    const auto path = probeRequiredString(request, "path", &error);
    std::optional<QString> password;
    if (!path || !probeReadPassword(request, "password", &password, &error))
        return ProbeResult::fail(error);
    const auto currency = probeOptionalString(request, "currency", &error);
    if (error)
        return ProbeResult::fail(error);
    ProbeDocument document;
    if (password && !document->setPassword(password, &error))
        return ProbeResult::fail(error);
    if (!document->writeToURL(*path, &error))
        return ProbeResult::fail(error);
    // As the new-document assistant makes an empty document (its currency
    // kept for display, the transaction types; no category trees for a
    // fixture) and the document controller completes it at its end.
    QVTNewDocumentSetupInfo info;
    info.savePath = *path;
    info.makeHomeCategories = false;
    info.currencyInfo = currency ? QVTNewDocumentCurrencyChoice::offered(currency->trimmed().toUpper())
                                 : QVTNewDocumentCurrencyChoice::build(QLocale(), std::nullopt).preselected;
    QVTAccountsPackage *package = document.package();
    const auto saveInPlace = [package](const QString &, mirvo::Error *saveError) { return package->save(saveError); };
    if (!QVTNewDocumentBuilder::buildEmptyDocument(*package, info, saveInPlace, &error))
        return ProbeResult::fail(error);
    CVLDocumentController::addStarterReports(*package);
    return document.answerAfterSaving(true);
}

QJsonValue readOnlyName(QVTReadOnlyCause cause)
{
    switch (cause) {
    case QVTReadOnlyCause::Folder:
        return QStringLiteral("folder");
    case QVTReadOnlyCause::StoreFile:
        return QStringLiteral("storeFile");
    case QVTReadOnlyCause::DiskFull:
        return QStringLiteral("diskFull");
    case QVTReadOnlyCause::None:
        break;
    }
    return QJsonValue();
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
    // As File > Open refuses a file, and words a failed read.
    if (const mirvo::Error refusal = CVLDocumentController::refusalToOpen(*path))
        return ProbeResult::fail(refusal);
    if (!document.read(*path, password, &error))
        return ProbeResult::fail(QVTOpenFailure::forReadFailure(*path, *path, error));
    const QString form = QVTPasswordDigest::formName(QVTPasswordDigest::formOf(document->passwordHash()));
    const bool hasPassword = document->hasPassword();
    const mirvo::PersistentStoreCoordinator &coordinator = *document.context()->persistentStoreCoordinator();
    const QString upgradedFrom = coordinator.upgradedFromVersionIdentifier();
    const QVTReadOnlyCause readOnly = document->readOnlyCause();
    QJsonArray notices;
    for (const QString &notice : {QVTOpenNotice::readOnly(*path, readOnly), QVTOpenNotice::journalSetAside(*path, coordinator)})
        if (!notice.isEmpty())
            notices.append(notice);
    if (!document->save(&error))
        return ProbeResult::fail(QVTSaveFailure::forPresentation(error));
    tokens.clear();
    document.close();
    return ProbeResult::ok(QJsonObject{{QStringLiteral("hasPassword"), hasPassword},
                                       {QStringLiteral("passwordForm"), form.isEmpty() ? QJsonValue() : QJsonValue(form)},
                                       {QStringLiteral("events"), events},
                                       {QStringLiteral("upgradedFrom"),
                                        upgradedFrom.isEmpty() ? QJsonValue() : QJsonValue(upgradedFrom)},
                                       {QStringLiteral("readOnly"), readOnlyName(readOnly)},
                                       {QStringLiteral("notices"), notices}});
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

// What a store written now records of its model, so that a store written
// by another version can be told apart.
ProbeResult docModelVersion(const QJsonObject &)
{
    const std::shared_ptr<const mirvo::ObjectModel> model = qvtAccountsObjectModel();
    QJsonObject entities;
    const QVariantMap hashes = model->entityVersionHashes();
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        entities.insert(it.key(), QString::fromLatin1(it.value().toByteArray().toHex()));
    return ProbeResult::ok(QJsonObject{{QStringLiteral("versionIdentifier"), model->versionIdentifier()},
                                       {QStringLiteral("entities"), entities}});
}

MIRVO_PROBE_OP("doc.create", docCreate);
MIRVO_PROBE_OP("doc.open", docOpen);
MIRVO_PROBE_OP("doc.setPassword", docSetPassword);
MIRVO_PROBE_OP("doc.settings", docSettings);
MIRVO_PROBE_OP("doc.modelVersion", docModelVersion);

} // namespace
