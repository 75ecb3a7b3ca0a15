/*
 * Drives the sign-on conversation with one institution as a chain of requests over a single
 * connection. The begin functions build a request map and hand it to post(), which records the
 * request type; the transport's callbacks turn the answer or failure into an outcome according to
 * that type. The outcome is queued, so applyOutcome() runs later from the event loop and either
 * starts the next request or emits a signal for the window. The institution has to be set before
 * the first request, because each request map and post() read it.
 */
#include "QVTNewAccountOFXSetupController.h"

#include "QVTOFXLogging.h"
#include "parser/QVTOFXParser.h"
#include "request/QVTOFXRequest.h"

#include "defaults/UserDefaults.h"

QVTNewAccountOFXSetupController::QVTNewAccountOFXSetupController(QString clientOFXUID, QString accountTypeDisplayName,
                                                                 QObject *parent)
    : QObject(parent)
    , m_clientOFXUID(std::move(clientOFXUID))
    , m_accountTypeDisplayName(std::move(accountTypeDisplayName))
    , m_usernameLabel(tr("Username:"))
    , m_passwordLabel(tr("Password:"))
    , m_zone(QTimeZone::systemTimeZone())
{
    m_connect.setDelegate(this);
}

QVTNewAccountOFXSetupController::~QVTNewAccountOFXSetupController()
{
    // The delegate is cleared before the cancel, so that cancelling cannot call back into an
    // object that is being destroyed.
    m_connect.setDelegate(nullptr);
    m_connect.cancelRequest();
}

void QVTNewAccountOFXSetupController::setUserDefaults(mirvo::UserDefaults *defaults)
{
    // Kept here as well as passed on: post() gives it to each request and the answer callback
    // reads the debug flag from it. It is not owned, so it must outlive its use here.
    m_defaults = defaults;
    m_connect.setUserDefaults(defaults);
}

void QVTNewAccountOFXSetupController::setAdditionalCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_connect.setAdditionalCaCertificates(certificates);
}

QDateTime QVTNewAccountOFXSetupController::now() const
{
    // post() hands this function to each request, so a clock set for a test also governs the times
    // the request reads.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void QVTNewAccountOFXSetupController::setFiInfo(const QVTNewAccountFIInfo &info)
{
    m_fiInfo = info;
    refreshLoginDescriptions();
}

void QVTNewAccountOFXSetupController::refreshLoginDescriptions()
{
    m_loginDescription = m_fiInfo.usesWebCredentials
        ? tr("Your login/password should be the same as those used to login to your bank's website.")
        : QString();
    // An institution without its own wording leaves the label as it is; a description of "PIN"
    // gives "PIN:".
    if (!m_fiInfo.passwordDescription.isEmpty())
        m_passwordLabel = m_fiInfo.passwordDescription + QLatin1Char(':');
    if (!m_fiInfo.userIDDescription.isEmpty())
        m_usernameLabel = m_fiInfo.userIDDescription + QLatin1Char(':');
    Q_EMIT labelsChanged();
}

void QVTNewAccountOFXSetupController::setUsername(const QString &username)
{
    // Taken before the change, so the signal goes out only when the answer flips. With a password
    // present, going from an empty name to "a" emits, and from "a" to "ab" does not.
    const bool could = canGoForward();
    m_username = username;
    if (could != canGoForward())
        Q_EMIT canGoForwardChanged(canGoForward());
}

void QVTNewAccountOFXSetupController::setPassword(const QString &password)
{
    const bool could = canGoForward();
    m_password = password;
    if (could != canGoForward())
        Q_EMIT canGoForwardChanged(canGoForward());
}

void QVTNewAccountOFXSetupController::setShowActivity(bool show)
{
    // Several paths set the same state twice, such as a begin function followed by the transport's
    // connect callback; the listener hears of it once.
    if (m_showActivity == show)
        return;
    m_showActivity = show;
    Q_EMIT showActivityChanged(show);
}

QVariantMap QVTNewAccountOFXSetupController::serverProfileRequestInfo() const
{
    // No user name or password goes into the profile request.
    return {{QVTOFXFinancialOrganization, m_fiInfo.org}, {QVTOFXFinancialInstitutionID, m_fiInfo.fid}};
}

QVariantMap QVTNewAccountOFXSetupController::accountInfoRequestInfo() const
{
    QVariantMap info {{QVTOFXUsername, m_username}, {QVTOFXPassword, m_password}};
    // The flag may have been learned from an earlier answer, since applyOutcome() copies it into
    // m_fiInfo. A repeated account request can therefore carry these three keys although the first
    // one did not.
    if (m_fiInfo.clientIDRequired) {
        info.insert(QVTOFXClientUID, m_clientOFXUID);
        info.insert(QVTOFXServerRequiresClientUID, true);
        info.insert(QVTOFXVersionNumber, QStringLiteral("103"));
    }
    info.insert(QVTOFXFinancialOrganization, m_fiInfo.org);
    info.insert(QVTOFXFinancialInstitutionID, m_fiInfo.fid);
    return info;
}

QVariantMap QVTNewAccountOFXSetupController::passwordChangeRequestInfo(const QString &newPassword) const
{
    // No client-id keys, whatever the institution needs for its sign-on.
    return {{QVTOFXUsername, m_username},
            {QVTOFXPassword, m_password},
            {QVTOFXNewPassword, newPassword},
            {QVTOFXFinancialOrganization, m_fiInfo.org},
            {QVTOFXFinancialInstitutionID, m_fiInfo.fid}};
}

void QVTNewAccountOFXSetupController::post(int requestType, const QVariantMap &info)
{
    QVTOFXRequest request;
    request.setClock([this] { return now(); });
    request.setLocalTimeZone(m_zone);
    request.setUserDefaults(m_defaults);
    request.info() = info;
    request.addRequestType(requestType);
    // Answers and failures are interpreted by this number alone, so it must name the request now
    // being sent.
    m_requestType = requestType;
    // Only one request can be in flight, as there is one connection and one recorded type; a
    // request still running is dropped before its successor is set up.
    m_connect.cancelRequest();
    // An earlier failure must not keep this request from going out.
    m_connect.setHadError(false);
    m_connect.setBankName(m_fiInfo.bankName.isEmpty() ? m_fiInfo.name : m_fiInfo.bankName);
    m_connect.setServerURL(m_fiInfo.serverURL);
    m_connect.setOFXBodyData(request.requestData());
    m_connect.postOFXRequest();
}

void QVTNewAccountOFXSetupController::beginServerProfileRequest()
{
    setShowActivity(true);
    post(5, serverProfileRequestInfo());
}

void QVTNewAccountOFXSetupController::beginAccountInfoRequest()
{
    // applyOutcome() also comes here without passing through the window, so the check cannot be
    // left to the Continue button.
    if (m_username.isEmpty() || m_password.isEmpty()) {
        // The window offers Continue only with both; a caller without them
        // gets nothing sent.
        qCWarning(qvtOFXLog) << (m_username.isEmpty() ? "we need a username" : "we need a password");
        setShowActivity(false);
        return;
    }
    setShowActivity(true);
    post(6, accountInfoRequestInfo());
}

void QVTNewAccountOFXSetupController::passwordSheetDidEnd(int returnCode, const QString &newPassword)
{
    if (returnCode != 1) {
        // Nothing is sent, so no answer would switch the activity off.
        setShowActivity(false);
        return;
    }
    // Held apart from m_password, because the change request still signs on with the old PIN. If
    // the server refuses the change, the old one remains in use.
    m_pendingNewPassword = newPassword;
    setShowActivity(true);
    post(7, passwordChangeRequestInfo(newPassword));
}

void QVTNewAccountOFXSetupController::applyOutcome(const QVTNewAccountOFXAnswerOutcome &outcome)
{
    // Copied before the switch, because the account request built below and the accountsFound
    // signal both read the flag from m_fiInfo.
    m_fiInfo.clientIDRequired = outcome.clientIDRequired;
    switch (outcome.action) {
    case QVTNewAccountOFXAnswerOutcome::ChangePassword:
        // The type and the activity are set before the signal, since a directly connected window
        // may run the sheet and call passwordSheetDidEnd() before the emit returns.
        m_requestType = 7;
        setShowActivity(true);
        Q_EMIT passwordChangeRequested();
        return;
    case QVTNewAccountOFXAnswerOutcome::ShowError:
        setShowActivity(false);
        if (outcome.alert)
            Q_EMIT alertRequested(*outcome.alert, true);
        return;
    case QVTNewAccountOFXAnswerOutcome::RequestAccountInfo:
        beginAccountInfoRequest();
        return;
    case QVTNewAccountOFXAnswerOutcome::PasswordChanged:
        if (outcome.alert)
            Q_EMIT alertRequested(*outcome.alert, false);
        // The new PIN has to take over before the account request is built, or that request would
        // sign on with the replaced one.
        m_password = m_pendingNewPassword;
        m_pendingNewPassword.clear();
        beginAccountInfoRequest();
        return;
    case QVTNewAccountOFXAnswerOutcome::ShowAccounts:
        setShowActivity(false);
        QVTOFXSetupInfo setupInfo;
        // After a PIN change this is the new PIN, so the later steps store the one the server
        // accepted.
        setupInfo.password = m_password;
        setupInfo.username = m_username;
        Q_EMIT accountsFound(m_fiInfo, outcome.accounts, setupInfo);
        return;
    }
}

void QVTNewAccountOFXSetupController::OFXConnectOFXParserDidFinishParsingOFXResponse(
    QVTOFXConnect &, QVTOFXParser &parser, const std::optional<QVariantMap> &result)
{
    // Defaults given to the controller decide alone; the standard ones are consulted only when
    // none were set.
    if (m_defaults ? m_defaults->boolForKey(QVTOFXDebugDefaultsKey)
                   : mirvo::UserDefaults::standardUserDefaults().boolForKey(QVTOFXDebugDefaultsKey))
        qCInfo(qvtOFXLog) << "parsed results" << parser.debugInfo();
    // The parser is read here, inside the callback, and only the finished outcome is queued, so
    // nothing refers to the parser afterwards.
    applyOutcomeLater(outcomeForAnswer(result, parser.isValidOFX(), parser.rawString()));
}

void QVTNewAccountOFXSetupController::OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const mirvo::Error &error)
{
    applyOutcomeLater(outcomeForFailure(error));
}

QVTNewAccountOFXAnswerOutcome QVTNewAccountOFXSetupController::outcomeForAnswer(const std::optional<QVariantMap> &result,
                                                                               bool validOFX, const QString &rawText)
{
    setShowActivity(false);
    // Uses the type recorded by the last post(), so this must run before another request is
    // posted.
    const QVTNewAccountOFXAnswer::Answer answer {m_requestType, result, validOFX, rawText};
    return QVTNewAccountOFXAnswer::handleAnswer(answer, m_fiInfo, m_accountTypeDisplayName);
}

QVTNewAccountOFXAnswerOutcome QVTNewAccountOFXSetupController::outcomeForFailure(const mirvo::Error &error)
{
    setShowActivity(false);
    // A failed profile request still lets the account request go out.
    if (m_requestType == 5)
        m_connect.setHadError(false);
    return QVTNewAccountOFXAnswer::handleConnectionFailure(m_requestType, error, m_fiInfo);
}

// The outcome is copied into the queued call. With this object as its context, Qt drops the call
// if the controller is destroyed first.
void QVTNewAccountOFXSetupController::applyOutcomeLater(const QVTNewAccountOFXAnswerOutcome &outcome)
{
    // Out of the transport's callback: the next request reuses its connection.
    QMetaObject::invokeMethod(this, [this, outcome] { applyOutcome(outcome); }, Qt::QueuedConnection);
}
