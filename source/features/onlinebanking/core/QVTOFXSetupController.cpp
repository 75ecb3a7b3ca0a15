/*
 * Drives online banking set-up as a chain of asynchronous steps: the directory supplies
 * institutions, the user picks one and signs on, and OFX requests go out through a single
 * transport object. Each begin function builds its request information from the selected
 * institution and the user's entries, then hands it to post(), which remembers the request type.
 * When the answer or failure arrives, QVTOFXSetupAnswer turns that type and a copy of the current
 * state into an outcome. applyOutcome() runs later from the event loop, stores the result, and
 * either sends the account request or shows a pane. Progress is kept in one map shared by
 * directory and transport callbacks.
 */
#include "QVTOFXSetupController.h"

#include "QVTOFXLogging.h"
#include "parser/QVTOFXParser.h"
#include "request/QVTOFXRequest.h"

#include "defaults/UserDefaults.h"

#include <algorithm>

namespace {

// Keys of m_activityInfo, the progress map that a window reads through activityInfo() after
// activityInfoChanged.
const QString kCurrentActivity = QStringLiteral("currentActivity");
const QString kMessageTitle = QStringLiteral("messageTitle");
const QString kAdditionalInfo = QStringLiteral("additionalInfo");
const QString kIsIndeterminate = QStringLiteral("isIndeterminate");
const QString kAnimate = QStringLiteral("animate");
const QString kValue = QStringLiteral("value");
const QString kMaxValue = QStringLiteral("maxValue");
const QString kGettingBankInfo = QStringLiteral("gettingBankInfo");

// Values of currentActivity. cancelConnection() picks the object to stop by them, so each activity
// must set its value when it starts.
constexpr int kLoadingLists = 0;
constexpr int kRunningRequest = 1;

} // namespace

// Only the transport gets its delegate here. The directory stays without one until
// getAvailableOFXServers() starts a download.
QVTOFXSetupController::QVTOFXSetupController(QString clientUID, QObject *parent)
    : QObject(parent)
    , m_clientUID(std::move(clientUID))
    , m_directory(std::make_unique<QVTOFXAvailableServers>())
    , m_zone(QTimeZone::systemTimeZone())
{
    m_connect.setDelegate(this);
}

QVTOFXSetupController::~QVTOFXSetupController()
{
    // Delegates are detached before cancelling, so nothing the cancel sets off can call back into
    // an object that is being destroyed.
    m_connect.setDelegate(nullptr);
    m_connect.cancelRequest();
    m_directory->setDelegate(nullptr);
    m_directory->cancel();
}

// Replaces the directory, stopping the old one first. The new one has no delegate until
// getAvailableOFXServers(), and institutions already loaded stay in the list.
void QVTOFXSetupController::setDirectoryConfiguration(const QVTOFXDirectoryConfiguration &configuration)
{
    m_directory->setDelegate(nullptr);
    m_directory->cancel();
    m_directory = std::make_unique<QVTOFXAvailableServers>(configuration);
}

// The pointer is shared with the transport and later with each request, so it must stay valid
// while the controller uses it. With null, the controller's own reads and writes fall back to the
// standard defaults.
void QVTOFXSetupController::setUserDefaults(mirvo::UserDefaults *defaults)
{
    m_defaults = defaults;
    m_connect.setUserDefaults(defaults);
}

void QVTOFXSetupController::setAdditionalCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_connect.setAdditionalCaCertificates(certificates);
}

QDateTime QVTOFXSetupController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

bool QVTOFXSetupController::doNotShowOverview() const
{
    const mirvo::UserDefaults &defaults = m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
    return defaults.boolForKey(QStringLiteral("doNotShowOFXOverview"));
}

void QVTOFXSetupController::setDoNotShowOverview(bool skip)
{
    mirvo::UserDefaults &defaults = m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
    defaults.setBool(skip, QStringLiteral("doNotShowOFXOverview"));
}

void QVTOFXSetupController::setFinancialInstitutions(QList<QVariantMap> records)
{
    // The order is QString's plain, case-sensitive comparison: "Zeta" comes before "alpha".
    // Records with equal names keep their incoming order. Rows passed to
    // selectFinancialInstitution() count in this sorted list.
    std::stable_sort(records.begin(), records.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("name")).toString() < b.value(QStringLiteral("name")).toString();
    });
    m_financialInstitutions = std::move(records);
    Q_EMIT financialInstitutionsChanged();
}

void QVTOFXSetupController::setSelectedFinancialInstitutionInfo(const QVariantMap &details)
{
    // The warning does not stop the selection: the details are stored below either way. A directly
    // connected slot still sees the previous details while it handles this alert.
    if (details.value(QStringLiteral("OFXHeaderVer")).toString() == QLatin1String("200"))
        Q_EMIT alertRequested(
            {tr("Unsupported Bank"),
             tr("The bank you selected is probably not supported.  You can continue trying to setup online account "
                "access, but it might not work.  We hope to support more banks in the future.")},
            false);
    m_selectedInfo = details;
    Q_EMIT selectedFinancialInstitutionInfoChanged();
}

void QVTOFXSetupController::setUsersAccountInfo(const QVariantMap &info)
{
    m_usersAccountInfo = info;
    Q_EMIT usersAccountInfoChanged();
}

void QVTOFXSetupController::setUsersAccountInfoValue(const QString &key, const QVariant &value)
{
    // An invalid QVariant removes the key. An empty string is a valid QVariant, so it is stored as
    // an empty value.
    if (value.isValid())
        m_usersAccountInfo.insert(key, value);
    else
        m_usersAccountInfo.remove(key);
    Q_EMIT usersAccountInfoChanged();
}

QString QVTOFXSetupController::accountNumberLabel() const
{
    // A missing requestType converts to 0, which gives "Account #".
    return m_usersAccountInfo.value(QStringLiteral("requestType")).toInt() == 2 ? tr("Card #") : tr("Account #");
}

bool QVTOFXSetupController::currentRequestUsesRoutingNumber() const
{
    return m_usersAccountInfo.value(QStringLiteral("requestType")).toInt() == 1;
}

QUrl QVTOFXSetupController::serverURL() const
{
    const QString text = m_selectedInfo.value(QStringLiteral("ProviderURL")).toString();
    return text.isEmpty() ? QUrl() : QUrl(text);
}

// Merges changes into the progress map: keys not named keep their values, and an invalid QVariant
// deletes its key. The signal goes out once for the whole batch, so related values should be
// passed together.
void QVTOFXSetupController::setActivity(const QVariantMap &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isValid())
            m_activityInfo.insert(it.key(), it.value());
        else
            m_activityInfo.remove(it.key());
    }
    Q_EMIT activityInfoChanged();
}

// paneChanged goes out only when the pane differs from the current one. Clearing the typed numbers
// comes before that check, so asking for the advanced pane again empties them even while it is
// already showing.
void QVTOFXSetupController::showPaneMatchingTag(int tag)
{
    const QVTOFXSetupPane pane = qvtOFXSetupPaneForTag(tag);
    if (pane == QVTOFXSetupPane::AdvancedSetup) {
        // The typed numbers never carry over to another try.
        m_usersAccountInfo.remove(QStringLiteral("routingNumber"));
        m_usersAccountInfo.remove(QStringLiteral("accountNumber"));
        Q_EMIT usersAccountInfoChanged();
    }
    if (pane == m_pane)
        return;
    m_pane = pane;
    Q_EMIT paneChanged(pane);
}

// m_pane starts as Overview, so on a fresh controller the Overview branch emits no paneChanged;
// the first pane has to be read from currentPane().
void QVTOFXSetupController::showAppropriateFirstPane()
{
    if (doNotShowOverview())
        getAvailableOFXServers();
    else
        showPaneMatchingTag(int(QVTOFXSetupPane::Overview));
}

void QVTOFXSetupController::getAvailableOFXServers()
{
    // Records already held are reused without a new download, whether they came from the directory
    // or from setFinancialInstitutions().
    if (!m_financialInstitutions.isEmpty()) {
        showPaneMatchingTag(int(QVTOFXSetupPane::FinancialInstitutions));
        return;
    }
    // Must come before the download starts, because a newly made directory has no delegate to
    // report its lists or errors to.
    m_directory->setDelegate(this);
    // The count names the list being fetched, not those finished: with 0 of 3 downloaded, the text
    // reads "1 of 3".
    setActivity({{kCurrentActivity, kLoadingLists},
                 {kIsIndeterminate, true},
                 {kAnimate, true},
                 {kMessageTitle, tr("Getting Financial Institutions")},
                 {kAdditionalInfo, tr("%1 of %2 bank lists downloading")
                                       .arg(m_directory->numberOfDownloadedFiles() + 1)
                                       .arg(m_directory->numberOfFilesToDownload())}});
    m_directory->getFinancialInstitutionInfo();
    showPaneMatchingTag(int(QVTOFXSetupPane::Activity));
}

void QVTOFXSetupController::selectFinancialInstitution(std::optional<int> row)
{
    // The old details go first, so serverURL() is empty until new ones arrive and no request can
    // go to the previously selected institution. A missing or out-of-range row therefore leaves
    // nothing selected.
    m_selectedInfo.clear();
    Q_EMIT selectedFinancialInstitutionInfoChanged();
    if (!row || *row < 0 || *row >= m_financialInstitutions.size())
        return;
    mirvo::Error error;
    const std::optional<QUrl> url =
        m_directory->detailURLForGuid(m_financialInstitutions.at(*row).value(QStringLiteral("guid")).toString(), &error);
    if (!url) {
        qCWarning(qvtOFXLog).noquote() << error.localizedDescription();
        return;
    }
    // Stays true until didGetFinancialInsitutionInfo() or connectionDidFailWithError() sets it
    // back, so it is set only once there is a URL to load.
    setActivity({{kGettingBankInfo, true}});
    m_directory->loadAndParseBankInfoXMLFileAtURL(*url, this, true);
}

void QVTOFXSetupController::advanceFromFIPane(bool optionHeld)
{
    showPaneMatchingTag(int(optionHeld ? QVTOFXSetupPane::AdvancedSetup : QVTOFXSetupPane::Credentials));
}

// The value returns to 0 because the transport callbacks add to it. The bar stays indeterminate
// until the server's expected length is known.
void QVTOFXSetupController::beginRequestActivity()
{
    setActivity({{kCurrentActivity, kRunningRequest},
                 {kMessageTitle, tr("Connecting to %1").arg(m_selectedInfo.value(QStringLiteral("Name")).toString())},
                 {kValue, 0},
                 {kIsIndeterminate, true},
                 {kAnimate, true}});
    showPaneMatchingTag(int(QVTOFXSetupPane::Activity));
}

// Sends one request, replacing any still running. Callers check serverURL() first; this function
// does not, and its result is true in every case.
bool QVTOFXSetupController::post(int requestType, const QVariantMap &info)
{
    QVTOFXRequest request;
    request.setClock([this] { return now(); });
    request.setLocalTimeZone(m_zone);
    request.setUserDefaults(m_defaults);
    request.info() = info;
    request.addRequestType(requestType);
    // The answer carries no type of its own here: outcomeForAnswer() and outcomeForFailure() read
    // it from this member, so it must match the request being posted.
    m_requestType = requestType;
    m_connect.cancelRequest();
    // An earlier failure must not keep this request from going out.
    m_connect.setHadError(false);
    m_connect.setBankName(m_selectedInfo.value(QStringLiteral("Name")).toString());
    // The address and body have to be in place before postOFXRequest(). The body is taken from a
    // local request object that ends with this function.
    m_connect.setServerURL(serverURL());
    m_connect.setOFXBodyData(request.requestData());
    m_connect.postOFXRequest();
    return true;
}

// Adds the client ID only when clientIDRequired is set in the user's information, which
// applyOutcome() updates from each outcome. The version is raised to "103" together with the ID,
// so the three keys appear together or not at all.
void QVTOFXSetupController::addClientIDKeys(QVariantMap &info) const
{
    if (!m_usersAccountInfo.value(QStringLiteral("clientIDRequired")).toBool())
        return;
    info.insert(QVTOFXClientUID, m_clientUID);
    info.insert(QVTOFXServerRequiresClientUID, true);
    info.insert(QVTOFXVersionNumber, QStringLiteral("103"));
}

// Base of all the request dictionaries. It holds no credentials, so the profile request goes out
// without the user's name or password.
QVariantMap QVTOFXSetupController::profileRequestInfo() const
{
    return {{QVTOFXFinancialOrganization, m_selectedInfo.value(QStringLiteral("Org")).toString()},
            {QVTOFXFinancialInstitutionID, m_selectedInfo.value(QStringLiteral("FID")).toString()}};
}

QVariantMap QVTOFXSetupController::accountInfoRequestInfo() const
{
    QVariantMap info = profileRequestInfo();
    info.insert(QVTOFXUsername, m_usersAccountInfo.value(QStringLiteral("username")).toString());
    info.insert(QVTOFXPassword, m_usersAccountInfo.value(QStringLiteral("password")).toString());
    addClientIDKeys(info);
    return info;
}

// Extends the account request with what identifies one account. Optional keys are left out rather
// than sent empty: account type and broker when blank, routing number unless requestType is 1.
QVariantMap QVTOFXSetupController::testDownloadRequestInfo() const
{
    QVariantMap info = accountInfoRequestInfo();
    const QString typeText = m_usersAccountInfo.value(QStringLiteral("accountTypeString")).toString();
    if (!typeText.isEmpty())
        info.insert(QVTOFXAccountType, typeText);
    info.insert(QVTOFXAccountNumber, m_usersAccountInfo.value(QStringLiteral("accountNumber")).toString());
    // The period starts at the present moment, so an answer may well hold no transactions; the
    // answer rules accept a statement status of 0 instead.
    info.insert(QVTOFXStartDate, now());
    if (m_usersAccountInfo.value(QStringLiteral("requestType")).toInt() == 1)
        info.insert(QVTOFXRoutingNumber, m_usersAccountInfo.value(QStringLiteral("routingNumber")).toString());
    const QString broker = m_selectedInfo.value(QStringLiteral("BrokerID")).toString();
    if (!broker.isEmpty())
        info.insert(QVTOFXBankOrBrokerID, broker);
    return info;
}

QVariantMap QVTOFXSetupController::passwordChangeRequestInfo(const QString &newPassword) const
{
    // The current password stays in the information for the sign-on; the new one travels beside it
    // under its own key.
    QVariantMap info = accountInfoRequestInfo();
    info.insert(QVTOFXNewPassword, newPassword);
    return info;
}

// First step of the chain: the profile request. Its outcome, even after a failed transfer, can
// lead to the account request. Without a server URL nothing is sent and the pane stays as it is.
void QVTOFXSetupController::beginConnectionRoutine(bool optionHeld)
{
    if (optionHeld) {
        showPaneMatchingTag(int(QVTOFXSetupPane::AdvancedSetup));
        return;
    }
    if (serverURL().isEmpty()) {
        qCWarning(qvtOFXLog) << "we have a nil server URL, can't connect.";
        return;
    }
    beginRequestActivity();
    post(QVTOFXServerProfileRequest, profileRequestInfo());
}

// Does not set up the activity pane, since applyOutcome() calls it while the pane of the preceding
// profile or password request is still up.
void QVTOFXSetupController::beginAccountInfoRequest()
{
    if (serverURL().isEmpty()) {
        qCWarning(qvtOFXLog) << "we have a nil server URL, can't connect.";
        return;
    }
    post(QVTOFXAccountInfoRequest, accountInfoRequestInfo());
}

void QVTOFXSetupController::beginStatementRequestToTestSetup()
{
    if (serverURL().isEmpty()) {
        qCWarning(qvtOFXLog) << "we have a nil server URL, can't connect.";
        return;
    }
    beginRequestActivity();
    // The type comes from the user's information; 1 is used only when the key is absent.
    post(m_usersAccountInfo.value(QStringLiteral("requestType"), 1).toInt(), testDownloadRequestInfo());
}

void QVTOFXSetupController::changePassword(const QString &password, const QString &passwordVerify)
{
    if (password != passwordVerify) {
        Q_EMIT beepRequested();
        Q_EMIT alertRequested({tr("Passwords Do Not Match"),
                               tr("The passwords you entered are not the same. Please try entering them again.")},
                              true);
        return;
    }
    if (serverURL().isEmpty()) {
        qCWarning(qvtOFXLog) << "we have a nil server URL, can't connect.";
        return;
    }
    // Kept apart from the stored password until the server accepts it. If the change fails, later
    // requests still sign on with the old one.
    m_pendingNewPassword = password;
    beginRequestActivity();
    post(QVTOFXPasswordChangeRequest, passwordChangeRequestInfo(password));
}

void QVTOFXSetupController::linkAccountWithSelected(std::optional<int> row)
{
    if (!row || *row < 0 || *row >= m_foundAccounts.size()) {
        Q_EMIT beepRequested();
        return;
    }
    // Saving comes before the success pane, so a subclass has written the account by the time
    // SetupOK is announced.
    saveAccountInfo(m_foundAccounts.at(*row).toMap());
    showPaneMatchingTag(int(QVTOFXSetupPane::SetupOK));
}

void QVTOFXSetupController::cancelConnection()
{
    // The default of -1 matches neither activity, so cancelling before anything has started stops
    // no download or request.
    const int activity = m_activityInfo.value(kCurrentActivity, -1).toInt();
    if (activity == kRunningRequest)
        m_connect.cancelRequest();
    else if (activity == kLoadingLists)
        m_directory->cancel();
    setActivity({{kIsIndeterminate, true}, {kAnimate, false}, {kValue, 0}});
    // Users who skip the overview have no pane to return to, so for them cancelling closes the
    // window.
    if (doNotShowOverview())
        cancel();
    else
        showPaneMatchingTag(int(QVTOFXSetupPane::Overview));
}

// Returns copies, so an outcome is worked out from the state at the moment the answer arrived,
// even though it is applied later.
QVTOFXSetupAnswer::State QVTOFXSetupController::answerState() const
{
    return {m_usersAccountInfo, m_selectedInfo, m_pendingNewPassword};
}

// The order matters: the client ID flag and accepted password are stored first, because the
// account request started further down reads both from m_usersAccountInfo.
void QVTOFXSetupController::applyOutcome(const QVTOFXSetupAnswerOutcome &outcome)
{
    m_usersAccountInfo.insert(QStringLiteral("clientIDRequired"), outcome.clientIDRequired);
    if (outcome.changedPassword) {
        m_usersAccountInfo.insert(QStringLiteral("password"), *outcome.changedPassword);
        m_pendingNewPassword.clear();
    }
    Q_EMIT usersAccountInfoChanged();
    // Only an account information answer that lists something replaces the found accounts; after
    // other answers the earlier list stays available to linkAccountWithSelected().
    if (m_requestType == QVTOFXAccountInfoRequest && !outcome.foundAccounts.isEmpty()) {
        m_foundAccounts = outcome.foundAccounts;
        Q_EMIT foundAccountsChanged();
    }
    if (outcome.alert) {
        // Success notices are the only alerts that start a further request.
        const bool notice = outcome.changedPassword.has_value();
        Q_EMIT alertRequested(*outcome.alert, !notice);
    }
    if (outcome.saved)
        saveAccountInfo(*outcome.saved);
    // A password change waits for the user's new password on its pane.
    if (outcome.nextRequestType == QVTOFXAccountInfoRequest) {
        // The outcome's pane is skipped here, so the activity pane stays up between the two
        // requests. An outcome with no next request, or with a password change next, goes on to
        // show its pane.
        beginAccountInfoRequest();
        return;
    }
    showPaneMatchingTag(int(outcome.pane));
}

// The outcome is copied into the queued call. With this object as the call's context, Qt drops it
// if the controller is destroyed first.
void QVTOFXSetupController::applyOutcomeLater(const QVTOFXSetupAnswerOutcome &outcome)
{
    // Out of the transport's callback: the next request reuses its object.
    QMetaObject::invokeMethod(this, [this, outcome] { applyOutcome(outcome); }, Qt::QueuedConnection);
}

void QVTOFXSetupController::OFXConnectWillTryToConnect(QVTOFXConnect &)
{
    setActivity({{kIsIndeterminate, true}, {kAnimate, true}});
}

void QVTOFXSetupController::OFXConnectWillLoadDataOfSize(QVTOFXConnect &, qint64 expectedLength)
{
    setActivity({{kMaxValue, expectedLength}, {kIsIndeterminate, false}});
}

void QVTOFXSetupController::OFXConnectDidLoadDataOfSize(QVTOFXConnect &, qint64 length)
{
    // Each call reports a further piece, so the lengths add up: pieces of 400 and 600 bytes bring
    // the value to 1000.
    setActivity({{kValue, m_activityInfo.value(kValue).toLongLong() + length}});
}

void QVTOFXSetupController::OFXConnectOFXParserDidFinishParsingOFXResponse(QVTOFXConnect &, QVTOFXParser &parser,
                                                                          const std::optional<QVariantMap> &result)
{
    const mirvo::UserDefaults &defaults = m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(QVTOFXDebugDefaultsKey))
        qCInfo(qvtOFXLog) << "Finished parsing" << parser.debugInfo();
    // The outcome is decided now, while m_requestType still belongs to this answer; only applying
    // it is put off.
    applyOutcomeLater(outcomeForAnswer(result, parser.ofxVersion()));
}

void QVTOFXSetupController::OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const mirvo::Error &error)
{
    applyOutcomeLater(outcomeForFailure(error));
}

QVTOFXSetupAnswerOutcome QVTOFXSetupController::outcomeForAnswer(const std::optional<QVariantMap> &result,
                                                                const QString &ofxVersion) const
{
    return QVTOFXSetupAnswer::handleAnswer({m_requestType, result, ofxVersion}, answerState());
}

// Unlike outcomeForAnswer(), this changes state: it stops the animation and, for a profile
// request, clears the transport's error flag.
QVTOFXSetupAnswerOutcome QVTOFXSetupController::outcomeForFailure(const mirvo::Error &error)
{
    setActivity({{kAnimate, false}});
    // A failed profile request still lets the account request go out.
    if (m_requestType == QVTOFXServerProfileRequest)
        m_connect.setHadError(false);
    return QVTOFXSetupAnswer::handleConnectionFailure(m_requestType, error, answerState());
}

void QVTOFXSetupController::downloadingDataOfLength(QVTOFXAvailableServers &, qint64 length)
{
    // The value restarts at 0 for each reported download, so the bar measures one file rather than
    // all the lists together.
    setActivity({{kIsIndeterminate, false}, {kMaxValue, length}, {kValue, 0}});
}

void QVTOFXSetupController::didDownloadDataOfLength(QVTOFXAvailableServers &, qint64 length)
{
    setActivity({{kValue, m_activityInfo.value(kValue).toLongLong() + length}});
}

void QVTOFXSetupController::didLoadFinancialInstitutions(QVTOFXAvailableServers &servers,
                                                         const QList<QVariantMap> &records)
{
    // Still indeterminate means no download length has been reported, so the bar gets a fixed
    // range instead.
    if (m_activityInfo.value(kIsIndeterminate).toBool())
        setActivity({{kIsIndeterminate, false}, {kMaxValue, 3}, {kValue, 0}});
    // Lists arrive one by one and setFinancialInstitutions() replaces the whole list, so the new
    // records are joined to the old and sorted again. Rows can shift with each arrival, and
    // records found in two lists appear twice.
    QList<QVariantMap> all = m_financialInstitutions;
    all.append(records);
    setFinancialInstitutions(std::move(all));
    // The institution pane waits for the last list. Until then the text moves on: with 1 of 3 done
    // it reads "2 of 3".
    if (servers.numberOfDownloadedFiles() >= servers.numberOfFilesToDownload()) {
        setActivity({{kAdditionalInfo, QVariant()}});
        showPaneMatchingTag(int(QVTOFXSetupPane::FinancialInstitutions));
    } else {
        setActivity({{kAdditionalInfo, tr("%1 of %2 bank lists downloading")
                                           .arg(servers.numberOfDownloadedFiles() + 1)
                                           .arg(servers.numberOfFilesToDownload())}});
    }
}

// Clears both progress flags, whichever load was running, and returns to Overview even for users
// who skip it at the start. Institutions already received are kept.
void QVTOFXSetupController::connectionDidFailWithError(QVTOFXAvailableServers &, const mirvo::Error &error)
{
    setActivity({{kAnimate, false}, {kGettingBankInfo, false}});
    Q_EMIT alertRequested({tr("Connection Failed"), error.localizedDescription()}, true);
    showPaneMatchingTag(int(QVTOFXSetupPane::Overview));
}

void QVTOFXSetupController::didGetFinancialInsitutionInfo(QVTOFXServerInfo &, const QVariantMap &details)
{
    // Details are stored before gettingBankInfo drops, so an observer that sees the flag go false
    // already finds the server URL in place.
    setSelectedFinancialInstitutionInfo(details);
    setActivity({{kGettingBankInfo, false}});
}
