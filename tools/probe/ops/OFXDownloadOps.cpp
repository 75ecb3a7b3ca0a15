// Online banking: statement downloads and the institution directory.
//
//   {"op":"ofx.download","accounts":[{"name":"Checking","type":0,"serverURL":"https://…","password":"pw"|null,
//     "lastImportDate":"ISO"|null,"clientIDRequired":false,"username":"…","bankID":"…",
//     "financialInstitutionID":"…","financialOrganization":"…","accountNumber":"…","keychainKey":"…",
//     "statementRequestType":1,"validSetup":true}],"clientUID":"…",
//     "now":"ISO","timeZone":"UTC","defaults":{…},"caFile":"/path/ca.pem"}
//   -> {"rows":[{"bankName","downloadComplete","hadError","errorMessage"}],"alerts":[{"title","text"}],
//       "delivered":[{"account","transactions","balanceInfo"}],"sheetOpen":…}
//
//   {"op":"ofx.directory","baseURL":"https://…","username":"…","password":"…","lists":["bank"],
//     "includeNonOFXFIs":false,"detail":"guid"|null,"defaults":{…},"caFile":"…"}
//   -> {"delivered":[[…]],"financialInstitutions":[…],"detail":{…}|null,"errors":[…]}
//
// The download runs in a temporary document whose accounts are set up as
// given, with the passwords in an in-memory keychain ("password" null: no
// keychain item). "now", "timeZone", "defaults" (user defaults) and
// "caFile" (certificate authorities trusted besides the system's) hold for
// the one call. Values are as ProbeValues.h writes them.
#include "DocumentOpSupport.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "CVLOFXConnectController.h"
#include "import/settings/AccountImportAttributes.h"
#include "onlinebanking/directory/QVTOFXAvailableServers.h"
#include "onlinebanking/settings/OFXSettings.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include "defaults/UserDefaults.h"
#include "keychain/QVTFMemoryKeychainBackend.h"
#include "keychain/QVTKeychain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimeZone>

#include <ctime>

namespace OFXDownloadOpsDetail {

using mirvo::Error;

// This bounds one waitUntil call, not a whole request. 300000 ms is five minutes, and a directory
// request waits once for each list and once more for the detail, so three lists and a detail can
// take four such waits.
constexpr int kLongestCallMs = 300000;

// What holds for one call: the trusted authorities, the keychain, the
// process's user defaults.
class CallScope
{
public:
    // Undoes what begin and useMemoryKeychain changed in the process. Each part has its own
    // marker, so a begin that stopped halfway has only the steps it reached undone. The operations
    // declare the scope before their documents, controllers and servers, which are therefore
    // destroyed while the call's settings still hold.
    ~CallScope()
    {
        if (m_zoneSet) {
            if (m_hadTZ)
                qputenv("TZ", m_previousTZ);
            else
                qunsetenv("TZ");
            // The C library keeps the zone it last worked out, so a change to TZ has to be
            // followed by tzset, here as in begin.
            tzset();
        }
        if (m_trusting)
            QSslConfiguration::setDefaultConfiguration(m_previousSsl);
        // The test is on the backend installed for the call, not on the earlier one, so an earlier
        // backend that was null is put back too.
        if (m_keychain)
            qvtfSetKeychainBackend(m_previousKeychain);
        mirvo::UserDefaults &standard = mirvo::UserDefaults::standardUserDefaults();
        // The map has an entry just for the keys that begin was about to overwrite, so defaults
        // the request did not name are left alone.
        for (auto it = m_previousDefaults.cbegin(); it != m_previousDefaults.cend(); ++it)
            standard.setObject(it.value(), it.key());
    }

    // Applies the request's call-wide settings and must run before anything that depends on them.
    // The error has to be null on entry, because the steps tell failure by testing it. After a
    // false return the caller only reports the error; the destructor takes back the settings
    // already made.
    bool begin(const QJsonObject &request, Error *error)
    {
        if (!m_scratch.isValid()) {
            *error = probeMalformed(QStringLiteral("No scratch folder for the call"));
            return false;
        }
        defaults = std::make_unique<mirvo::UserDefaults>(m_scratch.filePath(QStringLiteral("defaults.ini")));
        const QJsonValue given = request.value(QLatin1String("defaults"));
        if (!given.isUndefined() && !given.isNull()) {
            if (!given.isObject()) {
                *error = probeMalformed(QStringLiteral("\"defaults\" must be an object"));
                return false;
            }
            mirvo::UserDefaults &standard = mirvo::UserDefaults::standardUserDefaults();
            const QJsonObject values = given.toObject();
            for (auto it = values.begin(); it != values.end(); ++it) {
                const QVariant value = probeValueFromJson(it.value(), error);
                if (!error->isNull())
                    return false;
                defaults->setObject(value, it.key());
                // Parts that read the process's defaults see them too.
                m_previousDefaults.insert(it.key(), standard.objectForKey(it.key()));
                // The earlier value has to be saved before this write. Keys in a JSON object are
                // unique, so no second pass over the same key can replace the saved value with the
                // call's own.
                standard.setObject(value, it.key());
            }
        }
        const std::optional<QString> caFile = probeOptionalString(request, "caFile", error);
        if (!error->isNull())
            return false;
        if (caFile) {
            authorities = QSslCertificate::fromPath(*caFile, QSsl::Pem);
            // fromPath gives an empty list both for a file that cannot be read and for one without
            // a certificate, so both end in this message.
            if (authorities.isEmpty()) {
                *error = probeMalformed(QStringLiteral("\"caFile\" holds no PEM certificate: %1").arg(*caFile));
                return false;
            }
            m_previousSsl = QSslConfiguration::defaultConfiguration();
            QSslConfiguration trusting = m_previousSsl;
            // The authorities are added to a copy of the current default configuration, so those
            // it already trusts stay trusted. The directory operation hands its servers object no
            // authorities, unlike download, so this process-wide default is the one route the
            // operation gives them.
            trusting.addCaCertificates(authorities);
            QSslConfiguration::setDefaultConfiguration(trusting);
            m_trusting = true;
        }
        const std::optional<QString> zoneId = probeOptionalString(request, "timeZone", error);
        if (!error->isNull())
            return false;
        // QTimeZone answers an unknown identifier with an invalid zone instead of an error, hence
        // the validity test that follows.
        zone = zoneId ? QTimeZone(zoneId->toUtf8()) : QTimeZone::systemTimeZone();
        if (!zone.isValid()) {
            *error = probeMalformed(QStringLiteral("Unknown \"timeZone\": %1").arg(*zoneId));
            return false;
        }
        if (zoneId) {
            // What reads the local zone itself (the answers' dates) reads this one.
            m_previousTZ = qgetenv("TZ");
            // qgetenv returns an empty array both for a missing TZ and for an empty one. The flag
            // keeps the two apart, because the C library treats them differently and the
            // destructor must remove a variable that was not there.
            m_hadTZ = qEnvironmentVariableIsSet("TZ");
            qputenv("TZ", zoneId->toUtf8());
            tzset();
            m_zoneSet = true;
        }
        // This has to come after the zone is settled, since readDate places a text without an
        // offset in that zone.
        const QJsonValue nowJson = request.value(QLatin1String("now"));
        if (!nowJson.isUndefined() && !nowJson.isNull()) {
            now = readDate(nowJson, error);
            if (!now.isValid())
                return false;
        }
        return true;
    }

    // Call this before any account is set up, because setUpAccount stores passwords through
    // QVTKeychain. Call it once per scope: a second call would record the first in-memory backend
    // as the previous one, and the process's own would not come back.
    void useMemoryKeychain()
    {
        m_keychain = std::make_shared<QVTFMemoryKeychainBackend>();
        m_previousKeychain = qvtfSetKeychainBackend(m_keychain);
    }

    // An ISO 8601 text (a zone-less one in the call's zone) or {"$date":…}.
    QDateTime readDate(const QJsonValue &json, Error *error) const
    {
        if (json.isString()) {
            QDateTime date = QDateTime::fromString(json.toString(), Qt::ISODateWithMs);
            // Qt marks a text without an offset as local time. Its date and clock time are kept
            // and only the zone is replaced, with no conversion: in Asia/Tokyo,
            // "2024-03-01T09:00:00" becomes 09:00 there, which is 00:00 UTC.
            // "2024-03-01T09:00:00Z" carries its own offset and stays 09:00 UTC.
            if (date.isValid() && date.timeSpec() == Qt::LocalTime)
                date = QDateTime(date.date(), date.time(), zone);
            if (!date.isValid())
                *error = probeMalformed(QStringLiteral("Not an ISO 8601 date: %1").arg(json.toString()));
            return date;
        }
        const QVariant value = probeValueFromJson(json, error);
        // probeValueFromJson also accepts values that are not dates, so the type is checked here;
        // a plain number, for example, must not pass as a date.
        if (error->isNull() && value.metaType().id() != QMetaType::QDateTime)
            *error = probeMalformed(QStringLiteral("A date must be an ISO 8601 text or {\"$date\":…}"));
        return error->isNull() ? value.toDateTime() : QDateTime();
    }

    // The controller receives this as a raw pointer, so the scope has to outlive it.
    std::unique_ptr<mirvo::UserDefaults> defaults;
    QTimeZone zone;
    // Stays invalid when the request gives no "now"; download then leaves the controller's clock
    // as it is.
    QDateTime now;
    QList<QSslCertificate> authorities;

private:
    QTemporaryDir m_scratch;
    bool m_zoneSet = false;
    bool m_hadTZ = false;
    QByteArray m_previousTZ;
    bool m_trusting = false;
    QSslConfiguration m_previousSsl;
    std::shared_ptr<QVTFKeychainBackend> m_keychain;
    std::shared_ptr<QVTFKeychainBackend> m_previousKeychain;
    QVariantMap m_previousDefaults;
};

// Used for failures that directory lists under "errors" in an answer that still succeeds, as
// opposed to those that end the call through ProbeResult::fail.
QJsonObject errorJson(const Error &error)
{
    return QJsonObject {{QStringLiteral("domain"), error.domain()},
                        {QStringLiteral("code"), error.code()},
                        {QStringLiteral("message"), error.localizedDescription()}};
}

// A missing key and a null both give nullopt and leave the error alone, while a value of another
// type gives nullopt and sets it. Callers must therefore test the error to tell the cases apart.
// An empty string counts as a given value.
std::optional<QString> optionalText(const QJsonObject &object, const char *key, Error *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a string or null").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return value.toString();
}

// Collects what the controller delivers during the call. The controller holds only a pointer to
// it, so it has to be declared before the controller and be destroyed after it.
class DeliveryRecorder final : public CVLOFXConnectControllerDelegate
{
public:
    void didFinishDownloadingTransactions(CVLOFXConnectController &, const QVariantList &transactions,
                                          const QVariantMap &balance, QVTPrimaryAccount *account) override
    {
        // Each callback adds one entry. An empty balance is written as null rather than as an
        // empty object, and a missing account as an empty name.
        delivered.append(QJsonObject {
            {QStringLiteral("account"), account ? account->name() : QString()},
            {QStringLiteral("transactions"), probeJsonFromValue(transactions)},
            {QStringLiteral("balanceInfo"), balance.isEmpty() ? QJsonValue() : probeJsonFromValue(balance)},
        });
    }
    QJsonArray delivered;
};

// Inserts one account with its online banking settings and, where a password is given, its
// keychain item. The error must be null on entry. On failure "made" is not set and the half-built
// account stays in the document, which is acceptable because the caller then gives up the
// temporary document.
bool setUpAccount(QVTAccountsPackage &package, QVTCurrency *currency, const QJsonObject &given, int index,
                  QVTPrimaryAccount **made, Error *error)
{
    // The index counts from zero and the names from one, so the first account without a name
    // becomes "Account 1". A name that is not a string gets the same default.
    const QString name = given.value(QLatin1String("name")).toString(QStringLiteral("Account %1").arg(index + 1));
    auto *account =
        package.managedObjectContext()->insertNewObject<QVTPrimaryAccount>(QStringLiteral("PrimaryAccount"));
    account->setStringValue(QStringLiteral("name"), name);
    account->setStringValue(QStringLiteral("fullName"), name);
    account->setIntegerValue(QStringLiteral("type"), given.value(QLatin1String("type")).toInteger(0));
    account->setToOne(QStringLiteral("currency"), currency);
    account->setBoolValue(QStringLiteral("includeInTotal"), true);
    account->markAsCreated();

    OFXSettings *settings = OFXSettings::recordForAccountCreatingIfNeeded(account);
    if (!settings) {
        *error = probeMalformed(QStringLiteral("No settings record for %1").arg(name));
        return false;
    }
    const std::optional<QString> server = optionalText(given, "serverURL", error);
    if (server)
        settings->setServerURL(QUrl(*server));
    for (const char *key : {"username", "bankID", "financialInstitutionID", "financialOrganization"}) {
        if (const std::optional<QString> text = optionalText(given, key, error))
            settings->setStringValue(QString::fromLatin1(key), *text);
    }
    if (const std::optional<QString> number = optionalText(given, "accountNumber", error))
        settings->setAccountNumber(*number);
    // An absent key leaves the record's own value, whereas an explicit null counts as present and
    // sets 0.
    if (given.contains(QLatin1String("statementRequestType")))
        settings->setStatementRequestType(given.value(QLatin1String("statementRequestType")).toInteger());
    settings->setValidSetup(given.value(QLatin1String("validSetup")).toBool(true));
    // One test covers all the optional texts above, because optionalText does not clear an earlier
    // error. If several are of the wrong type, the last one read is reported: with both "username"
    // and "accountNumber" given as numbers, the message names "accountNumber".
    if (!error->isNull())
        return false;

    const std::optional<QString> password = optionalText(given, "password", error);
    std::optional<QString> key = optionalText(given, "keychainKey", error);
    if (!error->isNull())
        return false;
    // The account's number is appended so that accounts set up in quick succession get different
    // keys even if newKeychainKey returns the same text for them; otherwise they would share one
    // keychain item. The key is made from the real time, not from the request's "now".
    if (password && !key)
        key = OFXSettings::newKeychainKey(QDateTime::currentDateTimeUtc()) + QStringLiteral(" #%1").arg(index + 1);
    // The key is recorded even when there is no password, so a request can describe an account
    // whose settings name a keychain item that is not added here.
    if (key)
        settings->setKeychainKey(*key);
    if (password && key && !key->isEmpty())
        QVTKeychain::addKeychainItem(QString::fromLatin1(kQVTOnlineBankingKeychainItem),
                                     QString::fromLatin1(kQVTOnlineBankingKeychainItemKind), *key, *password);

    const QJsonValue required = given.value(QLatin1String("clientIDRequired"));
    // Absent or null creates no attributes record here, while an explicit false does create one
    // and stores false in it.
    if (!required.isUndefined() && !required.isNull()) {
        AccountImportAttributes *attributes = AccountImportAttributes::recordForAccountCreatingIfNeeded(account);
        if (!attributes
            || !attributes->updateSettingsDictionary(
                {{QString::fromLatin1(AccountImportAttributes::kClientIDRequiredKey), required.toBool()}}, error))
            return false;
    }
    *made = account;
    return true;
}

// Runs the event loop on this thread until the condition holds or the time is up, testing the
// condition before each pass, so a condition that already holds processes no events. It returns
// false on a timeout; both operations ignore that and answer with whatever has arrived by then.
bool waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(kLongestCallMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

ProbeResult download(const QJsonObject &request)
{
    Error error;
    CallScope scope;
    if (!scope.begin(request, &error))
        return ProbeResult::fail(error);
    const QJsonValue accountsJson = request.value(QLatin1String("accounts"));
    if (!accountsJson.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"accounts\" must be an array")));
    const std::optional<QString> clientUID = probeOptionalString(request, "clientUID", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    // From here to the end of the call, passwords go to the in-memory backend instead of the
    // process's own keychain.
    scope.useMemoryKeychain();

    // Declared before the document so that the document is destroyed first and the folder holding
    // its file is removed afterwards.
    QTemporaryDir folder;
    ProbeDocument document;
    if (!folder.isValid() || !document->writeToURL(folder.filePath(QStringLiteral("Download.mirvo")), &error)
        || !document->setupDefaultTransactionTypes(&error))
        return ProbeResult::fail(error);
    // All accounts of the call share this one currency; the request has no field for another.
    QVTCurrency *currency = QVTCurrency::insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"),
                                                           QStringLiteral("$"), document.context(), nullptr);
    QList<QVTPrimaryAccount *> accounts;
    const QJsonArray given = accountsJson.toArray();
    for (int i = 0; i < given.size(); ++i) {
        if (!given.at(i).isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("Every account must be an object")));
        QVTPrimaryAccount *account = nullptr;
        if (!setUpAccount(*document.package(), currency, given.at(i).toObject(), i, &account, &error))
            return ProbeResult::fail(error);
        // Read here rather than in setUpAccount because a date without an offset needs the scope's
        // zone.
        const QJsonValue lastImport = given.at(i).toObject().value(QLatin1String("lastImportDate"));
        if (!lastImport.isUndefined() && !lastImport.isNull()) {
            const QDateTime date = scope.readDate(lastImport, &error);
            if (!error.isNull())
                return ProbeResult::fail(error);
            account->setLastImportDate(date);
        }
        accounts.append(account);
    }

    QJsonArray alerts;
    DeliveryRecorder recorder;
    CVLOFXConnectController controller(clientUID.value_or(QStringLiteral("00000000-0000-0000-0000-000000000000")));
    controller.setUserDefaults(scope.defaults.get());
    controller.setAdditionalCaCertificates(scope.authorities);
    controller.setLocalTimeZone(scope.zone);
    if (scope.now.isValid()) {
        // The call's clock runs on from the given instant.
        const QDateTime start = scope.now;
        QElapsedTimer elapsed;
        elapsed.start();
        // Start and timer are captured by value, and a copied QElapsedTimer keeps its starting
        // point, so the clock goes on working after this block ends. With "now" at 12:00:00.000, a
        // reading 1500 ms later gives 12:00:01.500.
        controller.setClock([start, elapsed] { return start.addMSecs(elapsed.elapsed()); });
    }
    controller.setDelegate(&recorder);
    // The presenter writes to the local array by reference, so the array is declared ahead of the
    // controller. The presenter, the delegate and the call's settings are all in place before the
    // download starts.
    controller.setAlertPresenter([&alerts](const QString &title, const QString &text) {
        alerts.append(QJsonObject {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}});
    });
    controller.beginSheet();
    controller.getTransactionsForAccounts(accounts);
    // If the time runs out, the rows below show the connections as they stand at that moment, and
    // cancelConnection then ends what is still running.
    waitUntil([&] { return !controller.isBusy(); });

    QJsonArray rows;
    for (qsizetype i = 0; i < controller.connectionCount(); ++i) {
        const CVLOFXConnectionState row = controller.connectionState(i);
        rows.append(QJsonObject {
            {QStringLiteral("bankName"), row.bankName},
            {QStringLiteral("downloadComplete"), row.downloadComplete},
            {QStringLiteral("hadError"), row.hadError},
            {QStringLiteral("errorMessage"), row.errorMessage.isEmpty() ? QJsonValue() : QJsonValue(row.errorMessage)},
        });
    }
    // Taken before cancelConnection, so the answer tells how the download itself left the sheet
    // and not what cancelling did to it.
    const bool sheetOpen = controller.isSheetOpen();
    controller.cancelConnection();
    // Lets events posted by the cancellation run while the document is still open. Alerts and
    // deliveries are read after this pass, so any that arrive in it are still part of the answer;
    // the rows are not taken again.
    QCoreApplication::processEvents();
    document.close();
    return ProbeResult::ok(QJsonObject {{QStringLiteral("rows"), rows},
                                        {QStringLiteral("alerts"), alerts},
                                        {QStringLiteral("delivered"), recorder.delivered},
                                        {QStringLiteral("sheetOpen"), sheetOpen}});
}

// Serves as delegate both for the lists and for the detail of one institution. Its flags let the
// waiting code in directory see how a request ended.
class DirectoryRecorder final : public QVTOFXServerInfoDelegate
{
public:
    void didLoadFinancialInstitutions(QVTOFXAvailableServers &, const QList<QVariantMap> &records) override
    {
        QVariantList list;
        for (const QVariantMap &record : records)
            list.append(record);
        // Each callback adds its records as one inner array, so the answer keeps separate
        // deliveries apart.
        delivered.append(probeJsonFromValue(list));
        ++finishedFiles;
    }
    void connectionDidFailWithError(QVTOFXAvailableServers &, const Error &error) override
    {
        errors.append(errorJson(error));
        failed = true;
    }
    void didGetFinancialInsitutionInfo(QVTOFXServerInfo &, const QVariantMap &fields) override
    {
        detail = probeJsonFromValue(fields);
        gotDetail = true;
    }

    QJsonArray delivered;
    QJsonArray errors;
    QJsonValue detail;
    int finishedFiles = 0;
    bool failed = false;
    bool gotDetail = false;
};

// Fetches the chosen lists one after another, then the detail if one is asked for. Malformed
// requests fail the call, while errors met during fetching are collected in the recorder and
// returned beside whatever did arrive.
ProbeResult directory(const QJsonObject &request)
{
    Error error;
    CallScope scope;
    if (!scope.begin(request, &error))
        return ProbeResult::fail(error);
    const std::optional<QString> base = probeOptionalString(request, "baseURL", &error);
    const std::optional<QString> username = probeOptionalString(request, "username", &error);
    const std::optional<QString> password = probeOptionalString(request, "password", &error);
    const std::optional<QString> detailGuid = optionalText(request, "detail", &error);
    if (!error.isNull())
        return ProbeResult::fail(error);
    QStringList lists {QStringLiteral("bank"), QStringLiteral("brokerage"), QStringLiteral("creditcard")};
    const QJsonValue listsJson = request.value(QLatin1String("lists"));
    if (!listsJson.isUndefined() && !listsJson.isNull()) {
        if (!listsJson.isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"lists\" must be an array")));
        // Clearing the defaults first means that an empty "lists" array fetches no list at all,
        // which leaves a request for the detail alone.
        lists.clear();
        for (const QJsonValue &name : listsJson.toArray()) {
            // An entry that is not a string turns into empty text here and is refused as unknown.
            // Names are not checked for repeats, so a list named twice is fetched twice.
            const QString list = name.toString();
            if (list != QLatin1String("bank") && list != QLatin1String("brokerage")
                && list != QLatin1String("creditcard"))
                return ProbeResult::fail(probeMalformed(QStringLiteral("Unknown list \"%1\"").arg(list)));
            lists.append(list);
        }
    }

    // Has to follow begin, which writes the request's "defaults" into the process's own. The
    // explicit fields below then take precedence over what the configuration found.
    QVTOFXDirectoryConfiguration configuration = QVTOFXDirectoryConfiguration::fromUserDefaults();
    if (base)
        configuration.baseURL = QUrl(*base);
    if (username)
        configuration.username = *username;
    if (password)
        configuration.password = *password;
    QVTOFXAvailableServers servers(configuration);
    DirectoryRecorder recorder;
    servers.setDelegate(&recorder);
    servers.setIncludeNonOFXFIs(request.value(QLatin1String("includeNonOFXFIs")).toBool(false));

    for (const QString &list : std::as_const(lists)) {
        // The first failure ends the round: if "bank" fails, the default "brokerage" and
        // "creditcard" are not requested. The detail below is still tried.
        if (recorder.failed)
            break;
        // One list at a time: a file that brings nothing still ends its turn.
        if (list == QLatin1String("bank"))
            servers.getBankingFinancialInstitutions();
        else if (list == QLatin1String("brokerage"))
            servers.getBrokerageFinancialInstitutions();
        else
            servers.getCreditCardFinancialInstitutions();
        waitUntil([&] { return !servers.fetchingDataFromURL(); });
    }

    QJsonValue detail;
    if (detailGuid) {
        const std::optional<QUrl> url = servers.detailURLForGuid(*detailGuid, &error);
        if (!url) {
            // A guid that yields no URL becomes an entry under "errors", so lists already fetched
            // are not lost.
            recorder.errors.append(errorJson(error));
        } else {
            // Without this reset, a failure left over from the lists would satisfy the wait below
            // at once, and the detail would be read before it could arrive.
            recorder.failed = false;
            servers.loadAndParseBankInfoXMLFileAtURL(*url, &recorder);
            QVTOFXServerInfo *info = servers.serverInfo();
            // The last condition ends the wait when loading stops without either callback, and the
            // detail is then answered as null.
            waitUntil([&] { return recorder.gotDetail || recorder.failed || !info->fetchingDataFromURL(); });
        }
        detail = recorder.gotDetail ? recorder.detail : QJsonValue();
    }

    QVariantList all;
    // This is the collection the servers object holds once all fetching is over, in contrast to
    // "delivered", which is split by callback.
    for (const QVariantMap &record : servers.financialInstitutions())
        all.append(record);
    return ProbeResult::ok(QJsonObject {{QStringLiteral("delivered"), recorder.delivered},
                                        {QStringLiteral("financialInstitutions"), probeJsonFromValue(all)},
                                        {QStringLiteral("detail"), detail},
                                        {QStringLiteral("errors"), recorder.errors}});
}

} // namespace OFXDownloadOpsDetail

MIRVO_PROBE_OP("ofx.download", OFXDownloadOpsDetail::download);
MIRVO_PROBE_OP("ofx.directory", OFXDownloadOpsDetail::directory);
