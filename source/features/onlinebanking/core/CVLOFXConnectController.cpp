/*
 * Downloads statements over OFX for a list of accounts, a few at a time, and hands each outcome to
 * a delegate. Every account that can be asked gets a Row, which owns its transport and passes the
 * transport's callbacks back to the controller. getTransactionsForAccounts builds the rows, queues
 * those past the limit and posts the first ones; each finish or failure then starts the next
 * waiting row, after an optional delay. m_generation goes up at every new start and every cancel,
 * so that timers and loops of an earlier run can tell they are stale and stop.
 */
#include "CVLOFXConnectController.h"

#include "QVTOFXLogging.h"
#include "onlinebanking/settings/CVLOFXSetupAccountTypes.h"
#include "onlinebanking/settings/OFXSettings.h"
#include "mapping/QVTOFXKeyMapping.h"
#include "parser/QVTOFXParser.h"
#include "request/QVTOFXRequest.h"
#include "transport/QVTOFXConnect.h"

#include "import/settings/AccountImportAttributes.h"
#include "primary/QVTPrimaryAccount.h"

#include "defaults/UserDefaults.h"
#include "keychain/QVTKeychain.h"

#include <QTimer>

using mirvo::Error;

namespace OFXConnectControllerDetail {

// 630,720,000 seconds after 1970: the start of an account never imported.
const QDateTime kFirstDownloadStart = QDateTime::fromSecsSinceEpoch(630720000, QTimeZone::utc());

// Runs of spaces and line breaks become single spaces and the ends are trimmed, so a message of
// blanks alone comes back empty and rowDidFinish falls back to its own wording.
QString plainServerMessage(const QString &message)
{
    // Server texts are shown as they are, never as markup or a format.
    QString text = message.simplified();
    return text;
}

} // namespace OFXConnectControllerDetail

using namespace OFXConnectControllerDetail;

// One account's download: its transport object, whose delegate it is.
class CVLOFXConnectController::Row final : public QVTOFXConnectDelegate
{
public:
    // The transport keeps a pointer to this row and the lambda captures it, so a row must never
    // move in memory. That is why the controller holds rows through unique_ptr: its vector can
    // grow or hand them over without changing their addresses.
    Row(CVLOFXConnectController &controller, QVTPrimaryAccount *account)
        : controller(controller)
        , account(account)
    {
        connect.setDelegate(this);
        connect.setAccount(account);
        QObject::connect(&connect, &QVTOFXConnect::stateChanged, &controller, [this] { changed(); });
    }

    void OFXConnectWillTryToConnect(QVTOFXConnect &) override { changed(); }
    void OFXConnectWillLoadDataOfSize(QVTOFXConnect &, qint64) override { changed(); }
    void OFXConnectDidLoadDataOfSize(QVTOFXConnect &, qint64) override { changed(); }
    void OFXConnectOFXParserDidFinishParsingOFXResponse(QVTOFXConnect &, QVTOFXParser &parser,
                                                        const std::optional<QVariantMap> &result) override
    {
        controller.rowDidFinish(*this, result, &parser);
    }
    void OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const Error &error) override
    {
        controller.rowDidFail(*this, error);
    }

    // A retired row is no longer in the list, so indexOf gives -1 and late callbacks from its
    // transport announce nothing.
    void changed()
    {
        const qsizetype index = controller.indexOf(*this);
        if (index >= 0)
            Q_EMIT controller.connectionChanged(index);
    }

    CVLOFXConnectController &controller;
    QVTPrimaryAccount *account;
    QVTOFXConnect connect;
    // An answer that arrived but was no statement: the row failed although
    // its transfer completed.
    bool refused = false;
    QString refusal;
};

CVLOFXConnectController::CVLOFXConnectController(QString clientUID, QObject *parent)
    : QObject(parent)
    , m_clientUID(std::move(clientUID))
    , m_localZone(QTimeZone::systemTimeZone())
{
    // Passing null selects the standard defaults, and the call also reads the connection limit,
    // which would otherwise not be set from them.
    setUserDefaults(nullptr);
}

CVLOFXConnectController::~CVLOFXConnectController()
{
    // Only the current rows need cancelling: both callers of retireRows cancel the requests before
    // they retire the rows.
    for (const std::unique_ptr<Row> &row : m_connections)
        row->connect.cancelRequest();
}

// The pointer is kept, not owned, so the object must stay valid while the controller uses it. The
// connection limit is read here once; a later change to that default has no effect until this is
// called again, whereas the delay between connections is read afresh each time.
void CVLOFXConnectController::setUserDefaults(mirvo::UserDefaults *defaults)
{
    m_defaults = defaults;
    m_numberOfAllowedConnections =
        allowedConnectionsFromDefaultsValue(this->defaults().objectForKey(QStringLiteral("maxNumberOFXConnections")));
    if (debugging())
        qCInfo(qvtOFXLog).noquote()
            << QStringLiteral("max number of concurrent ofx connections is %1").arg(m_numberOfAllowedConnections);
}

mirvo::UserDefaults &CVLOFXConnectController::defaults() const
{
    return m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
}

bool CVLOFXConnectController::debugging() const
{
    return defaults().boolForKey(QVTOFXDebugDefaultsKey);
}

QDateTime CVLOFXConnectController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Accepts 1 to 50 and answers 3 for everything else; values out of range are replaced, not
// clamped. The string " 10 " gives 10, while "0", "51" and "abc" each give 3.
qint64 CVLOFXConnectController::allowedConnectionsFromDefaultsValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 3;
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok && number >= 1 && number <= 50 ? number : 3;
    }
    const qint64 number = mirvo::userDefaultsIntegerValue(value);
    return number >= 1 && number <= 50 ? number : 3;
}

QVTOFXConnect *CVLOFXConnectController::connectionAt(qsizetype index) const
{
    return index >= 0 && index < connectionCount() ? &m_connections[size_t(index)]->connect : nullptr;
}

CVLOFXConnectionState CVLOFXConnectController::connectionState(qsizetype index) const
{
    // An index out of range yields the default-constructed state, so a view that asks with an
    // outdated index gets no error.
    CVLOFXConnectionState state;
    if (index < 0 || index >= connectionCount())
        return state;
    const Row &row = *m_connections[size_t(index)];
    const QVTOFXConnect &c = row.connect;
    state.bankName = c.bankName();
    state.waitingInQueue = c.waitingInQueue();
    state.establishingConnection = c.establishingConnection();
    state.connectionEstablished = c.connectionEstablished();
    // A refused row did complete its transfer, so the transport alone would report success. The
    // refused flag overrides that here, and the refusal text takes the place of the transport's
    // own message below.
    state.downloadComplete = c.downloadComplete() && !row.refused;
    state.hadError = c.hadError();
    state.downloadSize = c.downloadSize();
    state.maxDownloadSize = c.maxDownloadSize();
    state.errorMessage = row.refused ? row.refusal : c.errorMessage();
    state.buttonImage = c.buttonImage();
    return state;
}

QVTPrimaryAccount *CVLOFXConnectController::accountAt(qsizetype index) const
{
    return index >= 0 && index < connectionCount() ? m_connections[size_t(index)]->account : nullptr;
}

qsizetype CVLOFXConnectController::indexOf(const Row &row) const
{
    for (size_t i = 0; i < m_connections.size(); ++i) {
        if (m_connections[i].get() == &row)
            return qsizetype(i);
    }
    return -1;
}

QVariantMap CVLOFXConnectController::keyMappingDictionary()
{
    return QVTOFXKeyMapping::builtInDictionary();
}

void CVLOFXConnectController::beginSheet()
{
    // Arms sheetShouldClose. The flag is cleared before that signal goes out, so it is emitted at
    // most once for each call of this method.
    m_sheetOpen = true;
}

bool CVLOFXConnectController::isBusy() const
{
    // A start that waits on its timer counts as busy even while no transfer is running. Rows still
    // in the queue count too, as they are neither complete nor failed.
    if (m_pendingDelayedStarts > 0)
        return true;
    for (const std::unique_ptr<Row> &row : m_connections) {
        const QVTOFXConnect &c = row->connect;
        if (!c.downloadComplete() && !c.hadError())
            return true;
    }
    return false;
}

// Replaces any run in progress: the old rows are cancelled and retired before new ones are built.
// Accounts that cannot be asked are reported to the delegate after the new rows are in place; null
// entries are skipped without a report.
void CVLOFXConnectController::getTransactionsForAccounts(const QList<QVTPrimaryAccount *> &accounts)
{
    if (debugging()) {
        QStringList names;
        for (const QVTPrimaryAccount *account : accounts)
            names.append(account ? account->name() : QString());
        qCInfo(qvtOFXLog).noquote() << QStringLiteral("going to try and get transactions for accounts %1")
                                           .arg(names.join(QStringLiteral(", ")));
    }
    for (const std::unique_ptr<Row> &row : m_connections)
        row->connect.cancelRequest();
    // Raised before anything is rebuilt, so a delayed start from the previous run finds a
    // different number and does not post one of the new rows. The pending count restarts at 0
    // because those old timers return without lowering it.
    ++m_generation;
    m_pendingDelayedStarts = 0;
    m_numberOfAccountsToDownload = accounts.size();
    retireRows();
    QList<QPair<QVTPrimaryAccount *, Error>> leftOut;
    for (QVTPrimaryAccount *account : accounts) {
        Error whyNot;
        if (std::unique_ptr<Row> row = connectForAccount(account, &whyNot))
            m_connections.push_back(std::move(row));
        else if (account)
            leftOut.append({account, whyNot});
    }
    Q_EMIT connectionsChanged();
    const quint64 asked = m_generation;
    for (const auto &[account, whyNot] : std::as_const(leftOut)) {
        // The delegate may cancel or start a new run from inside reportFailure. The remaining
        // reports then belong to a dead run and are dropped.
        if (asked != m_generation)
            return;
        reportFailure(account, whyNot);
    }

    // The later rows are queued before the first ones go out, so that an
    // answer or failure that comes back at once finds them waiting.
    const quint64 generation = m_generation;
    // The loop above tests before each report, so this catches a restart made during the last one.
    if (generation != asked)
        return;
    // With a limit of 3 and five rows, rows 3 and 4 are marked as waiting here and rows 0 to 2 are
    // posted below. The sizes 0 and 1 make a waiting row read as nothing loaded yet, with a
    // maximum that is not zero.
    for (size_t i = size_t(qMax<qint64>(0, m_numberOfAllowedConnections)); i < m_connections.size(); ++i) {
        Row &row = *m_connections[i];
        row.connect.setDownloadSize(0);
        row.connect.setMaxDownloadSize(1);
        row.connect.setWaitingInQueue(true);
        row.connect.setEstablishingConnection(true);
        row.changed();
    }
    for (size_t i = 0; i < m_connections.size() && qint64(i) < m_numberOfAllowedConnections; ++i) {
        // A post can be answered at once, and the delegate may then replace m_connections. Without
        // this test the loop would go on to post rows of the new run a second time.
        if (generation != m_generation)
            return;
        postRow(*m_connections[i]);
    }
}

// Returns a row ready to be posted, or null with the reason in whyNot. For an account that is not
// null, whyNot must point to an Error, as it is written without a check.
std::unique_ptr<CVLOFXConnectController::Row> CVLOFXConnectController::connectForAccount(QVTPrimaryAccount *account,
                                                                                        Error *whyNot)
{
    if (!account)
        return nullptr;
    OFXSettings *settings = OFXSettings::recordForAccount(account);
    const QUrl serverURL = settings ? settings->serverURL() : QUrl();
    if (serverURL.isEmpty()) {
        qCWarning(qvtOFXLog) << "we don't have a server URL, can't post ofx request";
        *whyNot = Error(QString::fromLatin1(kCVLOFXConnectControllerErrorDomain), CVLOFXNoServerURLError,
                        tr("%1 has no online banking server address.").arg(account->name()));
        return nullptr;
    }
    if (debugging())
        qCInfo(qvtOFXLog).noquote() << QStringLiteral("account is %1 and ofx URL is %2")
                                           .arg(account->name(), serverURL.toString(QUrl::RemoveUserInfo));
    // This request serves only to find out whether a password is available; it is dropped on
    // return, and postRow builds the one that is sent.
    const std::unique_ptr<QVTOFXRequest> request = requestForAccount(account);
    auto row = std::make_unique<Row>(*this, account);
    row->connect.setBankName(account->name());
    row->connect.setServerURL(serverURL);
    row->connect.setUserDefaults(&defaults());
    row->connect.setAdditionalCaCertificates(m_caCertificates);
    const QString password = request->info().value(QVTOFXPassword).toString();
    if (!password.isEmpty())
        return row;

    qCWarning(qvtOFXLog).noquote()
        << QStringLiteral("We don't have a password, we are not going to try and connect to this account.  "
                          "The user should try setting up %1 again.")
               .arg(account->name());
    const QString text = QStringLiteral("Mirvo couldn't retrieve the password from the Keychain for %1. Please try "
                                        "setting up online access for this account again.")
                             .arg(account->name());
    // The alert is shown while the rows are still being built; the same text reaches the delegate
    // later through reportFailure.
    if (m_alertPresenter)
        m_alertPresenter(QString::fromLatin1(kPasswordAlertTitle), text);
    *whyNot = Error(QString::fromLatin1(kCVLOFXConnectControllerErrorDomain), CVLOFXNoPasswordError, text);
    return nullptr;
}

// Collects all the request needs from the account's import attributes, its OFX settings and the
// keychain. It runs again for each post, so a row that waited in the queue goes out with the
// settings and end date of that moment. Missing settings are tolerated: the fields that depend on
// them are left out.
std::unique_ptr<QVTOFXRequest> CVLOFXConnectController::requestForAccount(QVTPrimaryAccount *account)
{
    auto request = std::make_unique<QVTOFXRequest>();
    request->setClock([this] { return now(); });
    request->setLocalTimeZone(m_localZone);
    request->setUserDefaults(&defaults());
    QVariantMap &info = request->info();

    if (AccountImportAttributes *attributes = AccountImportAttributes::recordForAccount(account)) {
        Error error;
        const QVariantMap dictionary = attributes->settingsDictionary(&error);
        if (!error.isNull()) {
            qCWarning(qvtOFXLog) << "couldn't decode archive";
        } else {
            // The flag is passed on as stored, and version 103 is requested only when it reads as
            // true. If the attributes cannot be decoded, neither entry is made and the request is
            // still built.
            const QVariant required =
                dictionary.value(QString::fromLatin1(AccountImportAttributes::kClientIDRequiredKey));
            info.insert(QVTOFXServerRequiresClientUID, required);
            if (mirvo::userDefaultsBoolValue(required))
                info.insert(QVTOFXVersionNumber, QStringLiteral("103"));
        }
    }
    info.insert(QVTOFXClientUID, m_clientUID);
    const QString accountType = CVLOFXSetupAccountTypes::accountTypeAsStringForAccount(*account);
    if (!accountType.isNull())
        info.insert(QVTOFXAccountType, accountType);

    OFXSettings *settings = OFXSettings::recordForAccount(account);
    const QString keychainKey = settings ? settings->keychainKey() : QString();
    // No key, no item: the keychain is not asked.
    if (!keychainKey.isEmpty())
        info.insert(QVTOFXPassword,
                    QVTKeychain::getPasswordFromKeychainItem(QString::fromLatin1(kQVTOnlineBankingKeychainItem),
                                                             QString::fromLatin1(kQVTOnlineBankingKeychainItemKind),
                                                             keychainKey));
    const QString accountNumber = settings ? settings->accountNumber() : QString();
    // Only a null number is left out; an empty one that is not null is still sent along.
    if (accountNumber.isNull())
        qCWarning(qvtOFXLog) << "We have nil account number for OFX request, the request probably won't work";
    else
        info.insert(QVTOFXAccountNumber, accountNumber);
    const QDateTime lastImport = account->lastImportDate();
    // An account never imported starts at 630,720,000 / 86,400 = 7,300 days after 1970, which is
    // 27 December 1989.
    info.insert(QVTOFXStartDate, lastImport.isValid() ? lastImport : kFirstDownloadStart);
    info.insert(QVTOFXEndDate, now());
    if (settings) {
        info.insert(QVTOFXUsername, settings->username());
        if (!settings->bankID().isEmpty())
            info.insert(QVTOFXBankOrBrokerID, settings->bankID());
        if (!settings->financialOrganization().isEmpty())
            info.insert(QVTOFXFinancialOrganization, settings->financialOrganization());
        if (!settings->financialInstitutionID().isEmpty())
            info.insert(QVTOFXFinancialInstitutionID, settings->financialInstitutionID());
    }
    request->addRequestType(CVLOFXSetupAccountTypes::statementRequestTypeForAccount(*account));
    return request;
}

void CVLOFXConnectController::postRow(Row &row)
{
    // Built anew for every post, so that each carries fresh identifiers.
    const std::unique_ptr<QVTOFXRequest> request = requestForAccount(row.account);
    row.connect.setOFXBodyData(request->requestData());
    row.connect.postOFXRequest();
    row.changed();
}

// The delay is in seconds and may be a fraction: 1.5 waits 1,500 milliseconds. Unset, zero or
// negative values start the next request at once, within the current call.
void CVLOFXConnectController::beginDelayedNextRequest()
{
    const QVariant delay = defaults().objectForKey(QStringLiteral("delayBetweenOFXConnections"));
    const double seconds = delay.isValid() ? mirvo::userDefaultsDoubleValue(delay) : 0.0;
    if (seconds > 0.0) {
        ++m_pendingDelayedStarts;
        const quint64 generation = m_generation;
        QTimer::singleShot(int(seconds * 1000.0), this, [this, generation] {
            // The return must come before the decrement: a new run or a cancel has already set the
            // counter to 0, and lowering it again would make it negative.
            if (generation != m_generation)
                return;
            --m_pendingDelayedStarts;
            beginNextRequest();
        });
        return;
    }
    beginNextRequest();
}

void CVLOFXConnectController::beginNextRequest()
{
    // Rows go out in list order, one per call, so each finished or failed row frees exactly one
    // place.
    for (const std::unique_ptr<Row> &row : m_connections) {
        const QVTOFXConnect &c = row->connect;
        if (c.waitingInQueue() && !c.downloadComplete() && !c.hadError()) {
            postRow(*row);
            return;
        }
    }
}

// Called once a response has gone through the parser, whether or not that worked. The next row is
// started first, so a bad answer or a slow delegate does not hold up the queue. The answer is then
// judged, and either refused and reported or converted and delivered.
void CVLOFXConnectController::rowDidFinish(Row &row, const std::optional<QVariantMap> &result, QVTOFXParser *parser)
{
    if (debugging() && parser)
        qCInfo(qvtOFXLog).noquote() << "We got an OFX Connect response, parser info" << parser->debugInfo();
    beginDelayedNextRequest();
    Q_EMIT connectionsChanged();

    // An answer that did not parse whole, has no sign-on status, came with
    // an HTTP error or says ERROR is a failure, not an empty statement.
    QString failure;
    int failureCode = kCVLOFXUnreadableAnswerCode;
    const int status = row.connect.statusCode();
    QVariantMap signOn;
    if (result && parser)
        signOn = parser->signOnInfo();
    const QString message = plainServerMessage(signOn.value(QStringLiteral("MESSAGE")).toString());
    // The order of these tests decides the message. An unreadable answer comes first, as its
    // sign-on fields cannot be relied on; then the HTTP status, then a missing code, and last a
    // severity of ERROR. Other severities pass as success.
    if (!result || !parser || !parser->parseError().isNull()) {
        failure = status >= 400 ? tr("The server answered %1 and sent no statement.").arg(status)
                                : tr("The server's answer could not be read.");
    } else if (status >= 400) {
        failure = message.isEmpty() ? tr("The server answered %1.").arg(status) : message;
    } else if (signOn.value(QStringLiteral("CODE")).toString().trimmed().isEmpty()) {
        failure = message.isEmpty() ? tr("The server's answer has no sign-on status.") : message;
        failureCode = kCVLOFXMissingStatusCode;
    } else if (signOn.value(QStringLiteral("SEVERITY"))
                   .toString()
                   .trimmed()
                   .compare(QLatin1String("ERROR"), Qt::CaseInsensitive)
               == 0) {
        failure = message.isEmpty()
            ? tr("The server reported error %1.").arg(signOn.value(QStringLiteral("CODE")).toString().trimmed())
            : message;
    }
    if (!failure.isEmpty()) {
        row.refused = true;
        row.refusal = failure;
        // The transport saw a completed transfer, so the error has to be set by hand; queue and
        // busy checks look at this flag, not at refused.
        row.connect.setHadError(true);
        row.changed();
        bool numeric = false;
        const int code = signOn.value(QStringLiteral("CODE")).toString().trimmed().toInt(&numeric);
        // The server's code replaces the general one only if it says more. HTTP 200 with CODE 2000
        // reports 2000, but HTTP 500 with CODE 0 keeps the general code, since 0 or 1 would not
        // explain the HTTP error.
        if (numeric && failureCode == kCVLOFXUnreadableAnswerCode && (status < 400 || code > 1))
            failureCode = code;
        Error error(QString::fromLatin1(kCVLOFXServerErrorDomain), failureCode, failure);
        // The server's own words, unset when it gave none.
        error.setUserInfoValue(QStringLiteral("QVTOFXServerMessage"), message.isEmpty() ? QVariant() : message);
        reportFailure(row.account, error);
        return;
    }

    // The conversion has to run first, because the final info read on the next line is its result.
    parser->convertParsedOFXInfoUsingKeyMappingDictionary(QVTOFXKeyMapping::fromDictionary(keyMappingDictionary()));
    const QVariantMap finalInfo = parser->finalParsedOFXInfo();
    const QVariantList transactions = finalInfo.value(QVTOFXFinalTransactions).toList();
    QVTPrimaryAccount *account = row.account;
    // Taken after the next request was started and just before the delegate is called, so that a
    // change seen below comes from the delegate.
    const quint64 generation = m_generation;
    if (m_delegate) {
        if (!transactions.isEmpty())
            m_delegate->didFinishDownloadingTransactions(*this, transactions,
                                                         parser->balanceInfo().value_or(QVariantMap()), account);
        else
            qCInfo(qvtOFXLog) << "We didn't get any transactions, not going to show import window.";
        // A delegate that cancelled or started anew has replaced the rows.
        if (generation == m_generation)
            m_delegate->didFinishDownloadingOFXInfo(*this, finalInfo, account);
    }
    if (generation != m_generation)
        return;
    row.changed();
    closeSheetIfDone();
}

// Unlike a refused answer, the transport reports this failure itself, so the row needs no flag or
// text of its own. The sheet is left open.
void CVLOFXConnectController::rowDidFail(Row &row, const Error &error)
{
    beginDelayedNextRequest();
    row.changed();
    reportFailure(row.account, error);
}

void CVLOFXConnectController::reportFailure(QVTPrimaryAccount *account, const Error &error)
{
    if (m_delegate)
        m_delegate->didFailForAccount(*this, account, error);
}

void CVLOFXConnectController::retireRows()
{
    // A row may be inside one of its transport's callbacks: it goes on the
    // next pass of the event loop, not now.
    for (std::unique_ptr<Row> &row : m_connections)
        m_retiredRows.push_back(std::move(row));
    m_connections.clear();
    if (!m_retiredRows.empty())
        QTimer::singleShot(0, this, [this] { m_retiredRows.clear(); });
}

// Closes the sheet only when every row has completed with an accepted answer. One failed or
// refused row keeps it open, so that its error stays visible until the user cancels.
void CVLOFXConnectController::closeSheetIfDone()
{
    for (const std::unique_ptr<Row> &row : m_connections) {
        if (!row->connect.downloadComplete() || row->refused)
            return;
    }
    if (m_sheetOpen) {
        m_sheetOpen = false;
        Q_EMIT sheetShouldClose();
    }
}

// Stops the run without reporting the cancelled accounts to the delegate. Raising the generation
// also disarms delayed starts that are already scheduled, and the sheet is asked to close whatever
// state the rows were in.
void CVLOFXConnectController::cancelConnection()
{
    for (const std::unique_ptr<Row> &row : m_connections)
        row->connect.cancelRequest();
    ++m_generation;
    m_pendingDelayedStarts = 0;
    retireRows();
    Q_EMIT connectionsChanged();
    if (m_sheetOpen) {
        m_sheetOpen = false;
        Q_EMIT sheetShouldClose();
    }
}
