// Online banking set-up of an existing account: the account-type table, the
// save of a finished set-up (from the set-up window or from the new-account
// steps), the settings an account keeps, switching off, and the set-up
// window's answer rules.
//
//   {"op":"ofx.accountTypes","types":[0,13]}
//   -> {"rows":[{"type","statementRequestType","accountTypeString"|null}]}
//
//   {"op":"ofx.saveSetup","path","account","clientUID","via":"setupWindow","details":{"ProviderURL","FID","Org"},
//    "user":{"username","password"?,"clientIDRequired"},"found":{"ACCTID","BANKID",…},"now"?}
//   {"op":"ofx.saveSetup","path","account","clientUID","via":"newAccount",
//    "fiInfo":{"serverURL","fid","org","brokerId","clientIDRequired"},
//    "setupInfo":{"username","password"?,"accountNumber","routingNumber"},"now"}
//   -> as ofx.settings; the document is saved and the password goes to the session's Secret Service.
//
//   {"op":"ofx.settings","path","account"}
//   -> {"settings":null|{"serverURL","bankID","financialInstitutionID","financialOrganization","username",
//       "keychainKey","accountNumber","statementRequestType","validSetup","hasPasswordData"},
//       "importAttributes":{…},"lastImportDate":"YYYY-MM-DD"|null}          (never a password)
//   {"op":"ofx.disable","path","account"} -> {"deleted":true|false}
//
//   {"op":"ofx.answer","flow":"setupWindow","requestType":1…7,"accountRequestType":1,"institution":"Name",
//    "username","password","clientIDRequired","response":"OFX"|null,"failed":false,
//    "newPassword"?,"accountNumber"?,"routingNumber"?,"accountTypeString"?,"details"?:{"BrokerID",…}}
//    "path"?,"password"?,"account"?,"clientUID"?,"now"?,"keychain"?:"memory"}
//   -> {"pane":0…7,"alert":null|{"title","text"},"next":null|6|7,"clientIDRequired","accounts":[{…}],
//       "saved":null|{…},"account"?:{as ofx.settings}}
//   The set-up window's controller sends the request as the window's button does (an address of its own
//   when "details" has no "ProviderURL"; nothing leaves the machine), takes "response" (or the failed
//   connection) as its answer and applies the outcome: "pane" is the pane it then shows, "accounts" the
//   found accounts it lists, "next" the request it sent next (7: the new-password pane waits). With
//   "path" and "account" the controller is the document's account's: its request type and account type
//   text come from the account, a finished set-up is saved into it ("account": its settings after), its
//   password into the session's Secret Service ("keychain":"memory": one kept for the call alone).
//   "flow":"newAccount" answers as ofx.answer.newAccount.
#include "DocumentOpSupport.h"
#include "HeldNetwork.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "CVLOFXSetupAccountWriter.h"
#include "CVLOFXSetupController.h"
#include "QVTNewAccountOFXSettingsWriter.h"
#include "QVTOFXSetupAnswer.h"

#include "import/settings/AccountImportAttributes.h"
#include "onlinebanking/settings/CVLOFXSetupAccountTypes.h"
#include "onlinebanking/settings/OFXSettings.h"
#include "parser/QVTOFXParser.h"
#include "request/QVTOFXRequest.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "keychain/QVTFMemoryKeychainBackend.h"
#include "webdav/URLLoadingErrors.h"

#include <QJsonArray>
#include <QJsonObject>

namespace OFXSetupOpsDetail {

using mirvo::Error;

// Only a null QString becomes JSON null. An empty text stays "", so the answer tells "not set"
// from "set to nothing".
QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// Gives one row for each requested type, in the same order and with repeats kept. A single bad
// element fails the whole call, and an empty array gives empty rows.
ProbeResult accountTypes(const QJsonObject &request)
{
    const QJsonValue types = request.value(QLatin1String("types"));
    if (!types.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"types\" must be an array of account types")));
    QJsonArray rows;
    for (const QJsonValue &type : types.toArray()) {
        // toInt() gives 0 for a number that is not whole, so the comparison finds fractions: 1.5
        // becomes 0, which differs from 1.5, and is refused, while 13 equals 13.0 and passes.
        if (!type.isDouble() || type.toDouble() != double(type.toInt()))
            return ProbeResult::fail(probeMalformed(QStringLiteral("every account type must be a whole number")));
        const int accountType = type.toInt();
        rows.append(QJsonObject {
            {QStringLiteral("type"), accountType},
            {QStringLiteral("statementRequestType"),
             CVLOFXSetupAccountTypes::statementRequestTypeForAccountType(accountType)},
            {QStringLiteral("accountTypeString"),
             textOrNull(CVLOFXSetupAccountTypes::accountTypeAsStringForAccountType(accountType))},
        });
    }
    return ProbeResult::ok(QJsonObject {{QStringLiteral("rows"), rows}});
}

// The source account named by "account".
QVTPrimaryAccount *namedAccount(const QJsonObject &request, ProbeDocument &document, Error *error)
{
    // A null result comes with the error set, for a missing name as well as an unknown one. The
    // document must already be open.
    const auto name = probeRequiredString(request, "account", error);
    if (!name)
        return nullptr;
    QVTPrimaryAccount *account = document->primaryAccountForName(*name);
    if (!account)
        mirvo::setError(error, probeMalformed(QStringLiteral("no source account named \"%1\"").arg(*name)));
    return account;
}

// The common description behind ofx.settings, ofx.saveSetup and ofx.answer. It only reads, and it
// needs the document still open because the account and the package belong to it. The import
// attributes and the last import date are reported even when the account has no online banking
// record.
QJsonObject describeSettings(QVTPrimaryAccount *account, QVTAccountsPackage *package)
{
    OFXSettings *settings = OFXSettings::recordForAccount(account);
    // Starts as JSON null and remains so when the account has no record.
    QJsonValue settingsJson;
    if (settings) {
        // The request type is optional in the record. An unset one is reported as null so that it
        // can't be mistaken for type 0.
        const std::optional<qint64> requestType = settings->statementRequestType();
        const QUrl server = settings->serverURL();
        settingsJson = QJsonObject {
            {QStringLiteral("serverURL"), server.isEmpty() ? QJsonValue() : QJsonValue(server.toString())},
            {QStringLiteral("bankID"), textOrNull(settings->bankID())},
            {QStringLiteral("financialInstitutionID"), textOrNull(settings->financialInstitutionID())},
            {QStringLiteral("financialOrganization"), textOrNull(settings->financialOrganization())},
            {QStringLiteral("username"), textOrNull(settings->username())},
            {QStringLiteral("keychainKey"), textOrNull(settings->keychainKey())},
            {QStringLiteral("accountNumber"), textOrNull(settings->accountNumber())},
            {QStringLiteral("statementRequestType"), requestType ? QJsonValue(qint64(*requestType)) : QJsonValue()},
            {QStringLiteral("validSetup"), settings->validSetup()},
            {QStringLiteral("hasPasswordData"), !settings->passwordData().isEmpty()},
        };
    }
    // Unlike the settings, missing attributes are reported as an empty object and not as null.
    AccountImportAttributes *attributes = AccountImportAttributes::recordForAccount(account);
    // The instant is turned into the zone of the document's calendar before the day is cut out of
    // it, since the day depends on the zone: 23:30 UTC on 2024-03-01 is already 2024-03-02 in
    // Berlin.
    const QDateTime lastImport = account->lastImportDate();
    return QJsonObject {
        {QStringLiteral("settings"), settingsJson},
        {QStringLiteral("importAttributes"),
         attributes ? probeJsonFromValue(attributes->settingsDictionary()) : QJsonValue(QJsonObject())},
        {QStringLiteral("lastImportDate"),
         lastImport.isValid()
             ? QJsonValue(lastImport.toTimeZone(package->packageCalendar().timeZone()).toString(QStringLiteral("yyyy-MM-dd")))
             : QJsonValue()},
    };
}

// Reads only: the document is closed without the save that the changing ops make through
// answerAfterSaving().
ProbeResult settings(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = namedAccount(request, document, &error);
    if (!account)
        return ProbeResult::fail(error);
    // The description is built before close() because it reads from objects of the open document.
    const QJsonObject answer = describeSettings(account, document.package());
    document.close();
    return ProbeResult::ok(answer);
}

// The writer's answer is passed on as "deleted". False is not an error: the call succeeds and the
// document goes through the same save.
ProbeResult disable(const QJsonObject &request)
{
    Error error;
    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = namedAccount(request, document, &error);
    if (!account)
        return ProbeResult::fail(error);
    const bool deleted = CVLOFXSetupAccountWriter::disableOnlineBanking(account);
    return document.answerAfterSaving(QJsonObject {{QStringLiteral("deleted"), deleted}});
}

// A JSON object of texts, flags and numbers as the dictionaries of the
// set-up hold them.
std::optional<QVariantMap> objectField(const QJsonObject &request, const char *key, bool required, Error *error)
{
    // Returns an empty map for an absent optional key, the map for an object, and nothing, with
    // the error set, for the rest. JSON null is not the same as absent here, so it is refused even
    // when the key is optional.
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() && !required)
        return QVariantMap();
    if (!value.isObject()) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"%1\" must be an object").arg(QLatin1String(key))));
        return std::nullopt;
    }
    // This is Qt's plain conversion, not the typed reader of the other ops: a "$date" object would
    // arrive as a nested map and not as a date.
    return value.toObject().toVariantMap();
}

// "password" absent or null is no password; any other value must be text.
bool readSetupPassword(const QVariantMap &object, QString *password, Error *error)
{
    // Leaves the caller's text untouched when there is no password, so a freshly declared QString
    // stays null and "no password" can be told from an empty one.
    const QVariant value = object.value(QStringLiteral("password"));
    if (!value.isValid() || value.isNull())
        return true;
    // The type is checked because toString() would quietly turn the number 1234 into the text
    // "1234". Only real text is accepted.
    if (value.metaType().id() != QMetaType::QString) {
        mirvo::setError(error, probeMalformed(QStringLiteral("\"password\" must be text or null")));
        return false;
    }
    *password = value.toString();
    return true;
}

// Takes one of two writers by "via", each with its own input dictionaries, and brings both back to
// one result. The answer describes the account after the save, read from the document and not
// echoed from the request.
ProbeResult saveSetup(const QJsonObject &request)
{
    Error error;
    // The three reads share one error, tested once after them. "via" has to be present; the other
    // two may be missing but not of the wrong type.
    const auto via = probeRequiredString(request, "via", &error);
    const auto clientUID = probeOptionalString(request, "clientUID", &error);
    const auto nowText = probeOptionalString(request, "now", &error);
    if (!via || error)
        return ProbeResult::fail(error);
    // Refused before the document is opened, so an unknown way never touches the file.
    if (*via != QLatin1String("setupWindow") && *via != QLatin1String("newAccount"))
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"via\" must be \"setupWindow\" or \"newAccount\"")));
    const bool fromWindow = *via == QLatin1String("setupWindow");

    ProbeDocument document;
    if (!document.open(request, &error))
        return ProbeResult::fail(error);
    QVTPrimaryAccount *account = namedAccount(request, document, &error);
    if (!account)
        return ProbeResult::fail(error);
    // The current time is used unless "now" is given. A given one can only be read after the
    // document is open, as its reading takes the package.
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (nowText) {
        now = probeReadDocumentDate(*nowText, document.package());
        if (!now.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"now\" must be a date or a date and time")));
    }

    bool saved = false;
    if (fromWindow) {
        // All three dictionaries are required, even if empty: {} passes here, while a missing key
        // or null does not.
        const auto details = objectField(request, "details", true, &error);
        const auto user = objectField(request, "user", true, &error);
        const auto found = objectField(request, "found", true, &error);
        if (!details || !user || !found)
            return ProbeResult::fail(error);
        // A copy whose password entry is replaced by the checked one. An absent or null password
        // thereby reaches the writer as a null text under the same key, not as a missing key or a
        // JSON null.
        QVariantMap usersAccountInfo = *user;
        QString password;
        if (!readSetupPassword(*user, &password, &error))
            return ProbeResult::fail(error);
        usersAccountInfo.insert(QStringLiteral("password"), password);
        saved = CVLOFXSetupAccountWriter::saveAccountInfo(account, *found, *details, usersAccountInfo, now, &error);
    } else {
        const auto fiInfo = objectField(request, "fiInfo", true, &error);
        const auto setupInfo = objectField(request, "setupInfo", true, &error);
        if (!fiInfo || !setupInfo)
            return ProbeResult::fail(error);
        // Keys missing from "fiInfo" are not errors at this point: texts become null strings, the
        // address an empty QUrl and the flag false. What is acceptable is left to the writer.
        QVTNewAccountFIInfo institution;
        institution.serverURL = QUrl(fiInfo->value(QStringLiteral("serverURL")).toString());
        institution.fid = fiInfo->value(QStringLiteral("fid")).toString();
        institution.org = fiInfo->value(QStringLiteral("org")).toString();
        institution.brokerId = fiInfo->value(QStringLiteral("brokerId")).toString();
        institution.clientIDRequired = fiInfo->value(QStringLiteral("clientIDRequired")).toBool();
        QVTOFXSetupInfo info;
        info.username = setupInfo->value(QStringLiteral("username")).toString();
        if (!readSetupPassword(*setupInfo, &info.password, &error))
            return ProbeResult::fail(error);
        info.accountNumber = setupInfo->value(QStringLiteral("accountNumber")).toString();
        info.routingNumber = setupInfo->value(QStringLiteral("routingNumber")).toString();
        // A missing "clientUID" is handed on as a null text. The password was checked above, so
        // the writer is not reached with one of the wrong type.
        saved = QVTNewAccountOFXSettingsWriter::saveOFXInfo(account, institution, info, clientUID.value_or(QString()),
                                                            now, &error);
    }
    // Leaves before answerAfterSaving(), so a save the writer refused is not followed by a save of
    // the document.
    if (!saved)
        return ProbeResult::fail(error);
    // The description is an argument, so it is complete before answerAfterSaving() starts and
    // reads the account while the document is open.
    return document.answerAfterSaving(describeSettings(account, document.package()));
}

QJsonValue alertJson(const std::optional<QVTOFXSetupAlert> &alert)
{
    if (!alert)
        return QJsonValue();
    return QJsonObject {{QStringLiteral("title"), alert->title}, {QStringLiteral("text"), alert->text}};
}

// Swaps the process-wide keychain backend for an empty one in memory and puts the old one back
// when the scope ends, on every return path. Without that, later calls in the same process would
// go on using the memory keychain. With false it does nothing.
class KeychainScope
{
public:
    explicit KeychainScope(bool inMemory)
    {
        if (inMemory)
            m_previous = qvtfSetKeychainBackend(std::make_shared<QVTFMemoryKeychainBackend>());
        // Kept apart from the pointer because the previous backend may be null, and a null one has
        // to be put back as well.
        m_replaced = inMemory;
    }
    ~KeychainScope()
    {
        if (m_replaced)
            qvtfSetKeychainBackend(m_previous);
    }
    // A copy would restore the backend a second time, possibly while the first scope is still in
    // use.
    KeychainScope(const KeychainScope &) = delete;
    KeychainScope &operator=(const KeychainScope &) = delete;

private:
    std::shared_ptr<QVTFKeychainBackend> m_previous;
    bool m_replaced = false;
};

// The person's act that sends a request of this type from the set-up window.
void sendFromWindow(QVTOFXSetupController &controller, int requestType, const QString &newPassword)
{
    // Maps a request type to the act that sends it. Types without a case of their own go the way
    // of the statement request, so the caller must compare the type the controller really sent
    // with the one asked for.
    switch (requestType) {
    case QVTOFXServerProfileRequest:
        controller.beginConnectionRoutine();
        break;
    case QVTOFXAccountInfoRequest:
        controller.beginAccountInfoRequest();
        break;
    case QVTOFXPasswordChangeRequest:
        // The same text is given for both arguments, so the two always agree.
        controller.changePassword(newPassword, newPassword);
        break;
    default:
        controller.beginStatementRequestToTestSetup();
        break;
    }
}

// Drives the real controller through one exchange. It checks the request, opens the document if
// one is named, sets up the controller on a held network, and has it send the asked request. The
// answer or failure is then turned into an outcome, the outcome is applied, and the controller's
// state is read. The order matters: the controller must have sent a request of the right type
// before an answer to it makes sense.
ProbeResult setupWindowAnswer(const QJsonObject &request)
{
    const QJsonValue typeJson = request.value(QLatin1String("requestType"));
    if (!typeJson.isDouble())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"requestType\" must be a number")));
    const int requestType = typeJson.toInt();
    // Absent and null mean the same: an answer arrived without usable content. A connection that
    // failed is asked for with "failed" instead.
    const QJsonValue response = request.value(QLatin1String("response"));
    if (!response.isUndefined() && !response.isNull() && !response.isString())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"response\" must be a text or null")));
    const QJsonValue details = request.value(QLatin1String("details"));
    if (!details.isUndefined() && !details.isNull() && !details.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"details\" must be an object or null")));

    // With a document, the window's controller for that account, which
    // saves a finished set-up into it.
    Error error;
    ProbeDocument document;
    QVTPrimaryAccount *account = nullptr;
    // The presence of "path" alone decides. Without it the account stays null, nothing is saved
    // and the answer has no "account" key; with it, "account" is required too.
    const bool withDocument = request.contains(QLatin1String("path"));
    if (withDocument) {
        if (!document.open(request, &error))
            return ProbeResult::fail(error);
        account = namedAccount(request, document, &error);
        if (!account)
            return ProbeResult::fail(error);
    }
    // "now" is applied only with a document, since reading it takes the package. Otherwise the
    // controller's clock stands at the current time.
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (const auto nowText = probeOptionalString(request, "now", &error); nowText && withDocument) {
        now = probeReadDocumentDate(*nowText, document.package());
        if (!now.isValid())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"now\" must be a date or a date and time")));
    }

    // "keychain":"memory": the password stays in this call (no Secret Service on the machine).
    KeychainScope keychain(request.value(QLatin1String("keychain")).toString() == QLatin1String("memory"));
    // Declared after the keychain scope and so destroyed before it: the controller is gone by the
    // time the previous backend returns.
    CVLOFXSetupController controller(request.value(QLatin1String("clientUID")).toString(QStringLiteral("probe")));
    // The clock is fixed to a copied instant, so all times the controller takes during the
    // exchange are the same.
    controller.setClock([now] { return now; });
    HeldNetwork network;
    // Has to be set before anything is sent, since it is what keeps the requests on this machine
    // and counts them for the checks below.
    controller.ofxConnect().setNetworkAccessManager(&network);

    QVariantMap institution = details.toObject().toVariantMap();
    // Inserted after the conversion of "details", so "institution" wins over a "Name" given there.
    // If it is absent, the name is empty.
    institution.insert(QStringLiteral("Name"), request.value(QLatin1String("institution")).toString());
    // The window sends nothing without an address; none is ever reached here.
    if (institution.value(QStringLiteral("ProviderURL")).toString().isEmpty())
        institution.insert(QStringLiteral("ProviderURL"), QStringLiteral("https://institution.invalid/ofx"));
    controller.setSelectedFinancialInstitutionInfo(institution);
    // Falls back to 1 when the key is absent or not a whole number.
    const int accountRequestType = request.value(QLatin1String("accountRequestType")).toInt(1);
    QVariantMap usersAccountInfo = {
        {QStringLiteral("requestType"), accountRequestType},
        {QStringLiteral("username"), request.value(QLatin1String("username")).toString()},
        {QStringLiteral("password"), request.value(QLatin1String("password")).toString()},
        {QStringLiteral("clientIDRequired"), request.value(QLatin1String("clientIDRequired")).toBool(false)},
    };
    // Only texts are taken over. An absent key or one of another type stays out of the dictionary,
    // so the controller sees it as not given and not as empty.
    for (const char *key : {"accountNumber", "routingNumber", "accountTypeString"}) {
        const QJsonValue value = request.value(QLatin1String(key));
        if (value.isString())
            usersAccountInfo.insert(QLatin1String(key), value.toString());
    }
    controller.setUsersAccountInfo(usersAccountInfo);
    if (account)
        controller.setCurrentMirvoAccount(account);

    sendFromWindow(controller, requestType, request.value(QLatin1String("newPassword")).toString());
    // Exactly one request must have gone out, and of the asked type. Zero means that the
    // controller declined to send. A type unknown to sendFromWindow() went by its default branch
    // and is refused here unless it matches what was sent.
    if (network.requestsMade() != 1 || controller.requestType() != requestType)
        return ProbeResult::fail(probeMalformed(
            QStringLiteral("the set-up window sends no request of type %1 for this account").arg(requestType)));

    std::optional<QVTOFXSetupAlert> alert;
    // Connected after the request is sent and before the outcome is applied, so just the alerts of
    // the answer are caught. Each alert overwrites the one before, so the last one shown is
    // reported.
    QObject::connect(&controller, &QVTOFXSetupController::alertRequested,
                     [&alert](const QVTOFXSetupAlert &shown, bool) { alert = shown; });
    // The controller reports a failed save by signal while the outcome is applied. The error is
    // kept here and looked at once the answer is built.
    Error saveError;
    QObject::connect(&controller, &CVLOFXSetupController::saveFailed,
                     [&saveError](const Error &failure) { saveError = failure; });
    std::optional<QVariantMap> saved;
    QVTOFXSetupAnswerOutcome outcome;
    // "failed" wins over "response": with both given, the text is never parsed. The error carries
    // the URL loading domain and the cannot-connect code, as a refused connection would.
    if (request.value(QLatin1String("failed")).toBool(false)) {
        const Error failure(QString::fromLatin1(kQVTFURLErrorDomain), QVTFURLErrorCannotConnectToHost,
                            QStringLiteral("Could not connect to the server."));
        outcome = controller.outcomeForFailure(failure);
    } else {
        // Stays empty when there is no response, when the text is not valid OFX, or when parsing
        // ends in an error. The controller then gets no result rather than a partial one.
        std::optional<QVariantMap> result;
        QString ofxVersion;
        if (response.isString()) {
            // Read as the transport reads an answer that arrived whole.
            QVTOFXParser parser(response.toString().toUtf8());
            // Read before the validity test, so the controller learns the version even when the
            // rest of the text is refused.
            ofxVersion = parser.ofxVersion();
            if (parser.isValidOFX()) {
                parser.parse();
                if (parser.parseError().isNull())
                    result = parser.parsedOFXInfo();
            }
        }
        // This step decides what the answer means; applyOutcome() below carries it out. The split
        // allows "saved" to be taken from the outcome itself, in between.
        outcome = controller.outcomeForAnswer(result, ofxVersion);
    }
    saved = outcome.saved;
    // Everything read from the controller from here on, such as pane, accounts and request type,
    // is its state after this call. It must run after the two signals are connected, or an alert
    // or a failed save would go unnoticed.
    controller.applyOutcome(outcome);

    // A request the answer started went out at once; the new password's
    // request waits on its pane.
    QJsonValue next;
    // The first request is the one sent above, so a count of 2 means that the answer set off a
    // follow-up, and the controller's request type is then that of the follow-up. With a count of
    // 1, the new-password pane stands for a request still to come; on any other pane "next" stays
    // null.
    if (network.requestsMade() > 1)
        next = controller.requestType();
    else if (controller.currentPane() == QVTOFXSetupPane::NewPassword)
        next = QVTOFXPasswordChangeRequest;
    QJsonArray accounts;
    for (const QVariant &found : controller.foundAccounts())
        accounts.append(probeJsonFromValue(found));
    // "clientIDRequired" is taken from the controller and not from the request, so a change made
    // by the answer is visible.
    QJsonObject answer {
        {QStringLiteral("pane"), int(controller.currentPane())},
        {QStringLiteral("alert"), alertJson(alert)},
        {QStringLiteral("next"), next},
        {QStringLiteral("clientIDRequired"), controller.usersAccountInfo().value(QStringLiteral("clientIDRequired")).toBool()},
        {QStringLiteral("accounts"), accounts},
        {QStringLiteral("saved"), saved ? probeJsonFromValue(*saved) : QJsonValue()},
    };
    if (!withDocument)
        return ProbeResult::ok(answer);
    // Tested before answerAfterSaving(), so a set-up that could not be written is reported as an
    // error and the document is not saved after it.
    if (saveError)
        return ProbeResult::fail(saveError);
    // Described after the outcome was applied, so a set-up finished by this answer already shows
    // in the settings.
    answer.insert(QStringLiteral("account"), describeSettings(account, document.package()));
    return document.answerAfterSaving(answer);
}

// Chooses the handler by "flow" and passes the request on unchanged. A missing "flow" reads as an
// empty text, matches neither name and ends in the error.
ProbeResult answer(const QJsonObject &request)
{
    const QString flow = request.value(QLatin1String("flow")).toString();
    if (flow == QLatin1String("setupWindow"))
        return setupWindowAnswer(request);
    if (flow == QLatin1String("newAccount")) {
        // The new-account steps keep their own rules; one op serves both flows.
        if (const ProbeHandler *newAccount = ProbeRegistry::instance().find(QStringLiteral("ofx.answer.newAccount")))
            return (*newAccount)(request);
    }
    return ProbeResult::fail(probeMalformed(QStringLiteral("\"flow\" must be \"setupWindow\" or \"newAccount\"")));
}

} // namespace OFXSetupOpsDetail

// The names are what callers send as "op", so renaming one breaks its callers, while the functions
// behind them can be renamed freely.
MIRVO_PROBE_OP("ofx.accountTypes", OFXSetupOpsDetail::accountTypes);
MIRVO_PROBE_OP("ofx.saveSetup", OFXSetupOpsDetail::saveSetup);
MIRVO_PROBE_OP("ofx.settings", OFXSetupOpsDetail::settings);
MIRVO_PROBE_OP("ofx.disable", OFXSetupOpsDetail::disable);
MIRVO_PROBE_OP("ofx.answer", OFXSetupOpsDetail::answer);
