// The new-account assistant's online-banking steps: the institution list's
// search, the chosen institution, and the sign-on step's answer rules.
//
//   {"op":"ofx.institutions","institutions":[{"name","guid","supportsOFX"}],"search":"…"|null}
//   -> {"visible":[{"name","connection"}]}           (shown order; "Other Financial Institution" included)
//
//   {"op":"ofx.fiInfo","record":{"name","guid","supportsOFX"},"details":{…}|null,"otherEntry":false}
//   -> {"fiInfo":{"name","guid","passwordDescription","userIDDescription","usesWebCredentials","serverURL",
//       "websiteLoginURL","bankName","phoneNumber","org","fid","brokerId","clientIDRequired","supportsOFX"},
//       "warning":null|"Unsupported Bank","next":"QVTNewAccountOFXSetupViewController"|…|null}
//   The record is a row of the step's list and chosen as the step's Continue chooses it: a record without a
//   guid, or with one that cannot name a detail file, fetches no detail ("next" null), whatever its name.
//   "otherEntry":true chooses the list's own other-institution row instead ("record" may be left out):
//   "next" "QVTNewAccountOtherFISetupViewController". No "details": the file never came.
//
//   {"op":"ofx.answer.newAccount","flow":"newAccount","requestType":5|6|7,"accountRequestType":1,
//    "accountType":0?,"institution":"Name","username","password","clientIDRequired":false,
//    "response":"OFX…"|null,"failed":false,"error":{"domain","code","message"}?,"newPassword"?,"serverURL"?}
//   -> {"pane":"QVTNewAccountOFXSetupViewController"|"QVTNewAccountChangeOFXPasswordWindowController"|
//       "QVTNewAccountOFXAccountPickerViewController","alert":null|{"title","text"},"next":null|6|7,
//       "clientIDRequired":…,"accounts":[{"status","number","routingNumber","accountTypeName"}],"saved":null}
//   The sign-on step's controller sends the request as the step does ("newPassword"?: the PIN sheet's new
//   PIN for 7; "serverURL"?: the institution's address, never reached), takes the answer as the transport
//   reads it (a web page or broken markup gives no result; "failed" is a failed connection, "error" its
//   error, else the transport's could-not-connect) and applies the outcome: "pane" the step it shows,
//   "next" the request it sent next (7: the PIN sheet waits). A request the step would not send (6 without
//   a username and password) is refused. "accountType" is the new account's type (else one of
//   "accountRequestType": 2 a card, 3 an investment, else checking).
#include "HeldNetwork.h"
#include "ProbeRegistry.h"
#include "ProbeValues.h"

#include "QVTNewAccountFIInfo.h"
#include "QVTNewAccountFIListController.h"
#include "QVTNewAccountFIListModel.h"
#include "QVTNewAccountOFXAnswer.h"
#include "QVTNewAccountOFXSetupController.h"
#include "QVTNewAccountSteps.h"

#include "parser/QVTOFXParser.h"
#include "primary/QVTPrimaryAccount.h"

#include "webdav/URLLoadingErrors.h"

#include <QJsonArray>
#include <QJsonObject>

namespace NewAccountOFXOpsDetail {

using mirvo::Error;

QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

QJsonValue urlOrNull(const QUrl &url)
{
    return url.isEmpty() ? QJsonValue() : QJsonValue(url.toString());
}

QJsonObject fiInfoJson(const QVTNewAccountFIInfo &info)
{
    return QJsonObject {
        {QStringLiteral("name"), textOrNull(info.name)},
        {QStringLiteral("guid"), textOrNull(info.guid)},
        {QStringLiteral("passwordDescription"), textOrNull(info.passwordDescription)},
        {QStringLiteral("userIDDescription"), textOrNull(info.userIDDescription)},
        {QStringLiteral("usesWebCredentials"), info.usesWebCredentials},
        {QStringLiteral("serverURL"), urlOrNull(info.serverURL)},
        {QStringLiteral("websiteLoginURL"), urlOrNull(info.websiteLoginURL)},
        {QStringLiteral("bankName"), textOrNull(info.bankName)},
        {QStringLiteral("phoneNumber"), textOrNull(info.phoneNumber)},
        {QStringLiteral("org"), textOrNull(info.org)},
        {QStringLiteral("fid"), textOrNull(info.fid)},
        {QStringLiteral("brokerId"), textOrNull(info.brokerId)},
        {QStringLiteral("clientIDRequired"), info.clientIDRequired},
        {QStringLiteral("supportsOFX"), info.supportsOFX},
    };
}

// A record's or detail file's values as the directory hands them: texts,
// with booleans and numbers as themselves.
QVariantMap recordMap(const QJsonObject &object)
{
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isNull() || value.isUndefined())
            continue;
        if (value.isDouble()) {
            const double number = value.toDouble();
            map.insert(it.key(), number == double(qint64(number)) ? QVariant(qint64(number)) : QVariant(number));
        } else {
            map.insert(it.key(), value.toVariant());
        }
    }
    return map;
}

ProbeResult institutions(const QJsonObject &request)
{
    const QJsonValue list = request.value(QLatin1String("institutions"));
    if (!list.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"institutions\" must be an array")));
    QList<QVariantMap> records;
    for (const QJsonValue &item : list.toArray()) {
        if (!item.isObject())
            return ProbeResult::fail(probeMalformed(QStringLiteral("Every institution must be an object")));
        records.append(recordMap(item.toObject()));
    }
    const QJsonValue search = request.value(QLatin1String("search"));
    if (!search.isUndefined() && !search.isNull() && !search.isString())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"search\" must be a string or null")));

    QVTNewAccountFIListModel model;
    model.addListRecords(records);
    model.setSearchString(search.toString());
    QJsonArray visible;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QVTNewAccountFIInfo &info = model.fiInfoAt(row);
        visible.append(QJsonObject {{QStringLiteral("name"), info.name},
                                    {QStringLiteral("connection"), info.connectionTypeDescription()}});
    }
    return ProbeResult::ok(QJsonObject {{QStringLiteral("visible"), visible}});
}

ProbeResult fiInfo(const QJsonObject &request)
{
    const QJsonValue recordJson = request.value(QLatin1String("record"));
    const bool otherEntry = request.value(QLatin1String("otherEntry")).toBool(false);
    if (!recordJson.isObject() && !otherEntry)
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"record\" must be an object")));
    const QJsonValue detailsJson = request.value(QLatin1String("details"));
    if (!detailsJson.isUndefined() && !detailsJson.isNull() && !detailsJson.isObject())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"details\" must be an object or null")));

    // The step's list holds the record beside its own other-institution row;
    // the row chosen is the record's, or that other row.
    QVTNewAccountFIListController controller(0, QVTOFXDirectoryConfiguration {});
    if (recordJson.isObject())
        controller.model()->addListRecords({recordMap(recordJson.toObject())});
    int row = -1;
    for (int candidate = 0; candidate < controller.model()->rowCount() && row < 0; ++candidate)
        if (controller.model()->isOtherFIInfo(candidate) == otherEntry)
            row = candidate;

    QJsonValue warning;
    QJsonValue next;
    QObject::connect(&controller, &QVTNewAccountFIListController::warningRequested,
                     [&warning](const QVTNewAccountAlert &alert) { warning = alert.title; });
    QObject::connect(&controller, &QVTNewAccountFIListController::nextStepChosen,
                     [&next](QVTNewAccountStep step, const QVTNewAccountFIInfo &) {
                         next = qvtNewAccountStepClassName(step);
                     });
    QVTNewAccountFIInfo info = controller.model()->fiInfoAt(row);
    switch (controller.selectRow(row)) {
    case QVTNewAccountFIListController::ContinueResult::OtherFI:
        next = qvtNewAccountStepClassName(QVTNewAccountStep::OtherFISetup);
        break;
    case QVTNewAccountFIListController::ContinueResult::FetchingDetail:
        // The detail file as the directory delivers it; none: it never came.
        if (detailsJson.isObject())
            controller.didReceiveDetail(recordMap(detailsJson.toObject()));
        info = controller.selectedFIInfo();
        break;
    case QVTNewAccountFIListController::ContinueResult::Beep:
    case QVTNewAccountFIListController::ContinueResult::NoGuid:
        break;
    }
    return ProbeResult::ok(QJsonObject {
        {QStringLiteral("fiInfo"), fiInfoJson(info)},
        {QStringLiteral("warning"), warning},
        {QStringLiteral("next"), next},
    });
}

qint32 newAccountType(const QJsonObject &request)
{
    const QJsonValue type = request.value(QLatin1String("accountType"));
    if (type.isDouble())
        return qint32(type.toInt());
    switch (request.value(QLatin1String("accountRequestType")).toInt(1)) {
    case 2:
        return 2;
    case 3:
        return 4;
    default:
        return 0;
    }
}

ProbeResult answer(const QJsonObject &request)
{
    const QJsonValue typeJson = request.value(QLatin1String("requestType"));
    if (!typeJson.isDouble())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"requestType\" must be a number")));
    const int requestType = typeJson.toInt();
    const QJsonValue response = request.value(QLatin1String("response"));
    if (!response.isUndefined() && !response.isNull() && !response.isString())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"response\" must be a text or null")));

    QVTNewAccountFIInfo institution;
    institution.name = request.value(QLatin1String("institution")).toString();
    institution.bankName = institution.name;
    institution.clientIDRequired = request.value(QLatin1String("clientIDRequired")).toBool(false);
    institution.supportsOFX = true;
    // The step sends to the institution's address; none is ever reached here.
    institution.serverURL = QUrl(request.value(QLatin1String("serverURL")).toString(QStringLiteral("https://institution.invalid/ofx")));
    const QString typeName = QVTPrimaryAccount::displayNameForAccountType(newAccountType(request));

    // The sign-on step's controller, its fields typed, its request sent as
    // the step sends it (the PIN sheet's OK for a PIN change).
    QVTNewAccountOFXSetupController controller(request.value(QLatin1String("clientUID")).toString(QStringLiteral("probe")),
                                               typeName);
    HeldNetwork network;
    controller.ofxConnect().setNetworkAccessManager(&network);
    controller.setFiInfo(institution);
    controller.setUsername(request.value(QLatin1String("username")).toString());
    controller.setPassword(request.value(QLatin1String("password")).toString());
    switch (requestType) {
    case 5:
        controller.beginServerProfileRequest();
        break;
    case 6:
        controller.beginAccountInfoRequest();
        break;
    case 7:
        controller.passwordSheetDidEnd(1, request.value(QLatin1String("newPassword")).toString());
        break;
    default:
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"requestType\" must be 5, 6 or 7")));
    }
    if (network.requestsMade() != 1)
        return ProbeResult::fail(probeMalformed(QStringLiteral("the sign-on step sends no request without a username and password")));

    QString pane = qvtNewAccountStepClassName(QVTNewAccountStep::OFXSetup);
    QJsonValue alert;
    QJsonArray accounts;
    QObject::connect(&controller, &QVTNewAccountOFXSetupController::alertRequested,
                     [&alert](const QVTNewAccountAlert &shown, bool) {
                         alert = QJsonObject {{QStringLiteral("title"), shown.title}, {QStringLiteral("text"), shown.text}};
                     });
    QObject::connect(&controller, &QVTNewAccountOFXSetupController::passwordChangeRequested,
                     [&pane] { pane = QStringLiteral("QVTNewAccountChangeOFXPasswordWindowController"); });
    QObject::connect(&controller, &QVTNewAccountOFXSetupController::accountsFound,
                     [&pane, &accounts](const QVTNewAccountFIInfo &, const QList<QVTOFXAvailableAccount> &found,
                                        const QVTOFXSetupInfo &) {
                         pane = qvtNewAccountStepClassName(QVTNewAccountStep::AccountPicker);
                         for (const QVTOFXAvailableAccount &account : found)
                             accounts.append(QJsonObject {{QStringLiteral("status"), textOrNull(account.status)},
                                                          {QStringLiteral("number"), textOrNull(account.number)},
                                                          {QStringLiteral("routingNumber"), textOrNull(account.routingNumber)},
                                                          {QStringLiteral("accountTypeName"), textOrNull(account.accountTypeName)}});
                     });

    if (request.value(QLatin1String("failed")).toBool(false)) {
        Error error(QString::fromLatin1(kQVTFURLErrorDomain), QVTFURLErrorCannotConnectToHost,
                    QStringLiteral("Could not connect to the server."));
        const QJsonValue given = request.value(QLatin1String("error"));
        if (given.isObject()) {
            const QJsonObject object = given.toObject();
            error = Error(object.value(QLatin1String("domain")).toString(QString::fromLatin1(kQVTFURLErrorDomain)),
                          object.value(QLatin1String("code")).toInt(QVTFURLErrorCannotConnectToHost),
                          object.value(QLatin1String("message")).toString(error.localizedDescription()));
        }
        controller.applyOutcome(controller.outcomeForFailure(error));
    } else {
        std::optional<QVariantMap> result;
        bool validOFX = false;
        QString rawText;
        if (response.isString()) {
            // Read as the transport reads an answer that arrived whole.
            QVTOFXParser parser(response.toString().toUtf8());
            validOFX = parser.isValidOFX();
            rawText = parser.rawString();
            if (validOFX) {
                parser.parse();
                if (parser.parseError().isNull())
                    result = parser.parsedOFXInfo();
            }
        }
        controller.applyOutcome(controller.outcomeForAnswer(result, validOFX, rawText));
    }

    // A request the answer started went out at once; the PIN's request
    // waits on its sheet.
    QJsonValue next;
    if (network.requestsMade() > 1)
        next = controller.requestType();
    else if (pane == QLatin1String("QVTNewAccountChangeOFXPasswordWindowController"))
        next = 7;
    return ProbeResult::ok(QJsonObject {
        {QStringLiteral("pane"), pane},
        {QStringLiteral("alert"), alert},
        {QStringLiteral("next"), next},
        {QStringLiteral("clientIDRequired"), controller.fiInfo().clientIDRequired},
        {QStringLiteral("accounts"), accounts},
        {QStringLiteral("saved"), QJsonValue()},
    });
}

} // namespace NewAccountOFXOpsDetail

MIRVO_PROBE_OP("ofx.institutions", NewAccountOFXOpsDetail::institutions);
MIRVO_PROBE_OP("ofx.fiInfo", NewAccountOFXOpsDetail::fiInfo);
MIRVO_PROBE_OP("ofx.answer.newAccount", NewAccountOFXOpsDetail::answer);
