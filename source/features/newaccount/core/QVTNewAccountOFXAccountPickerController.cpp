/*
 * Carries the selected account into the OFX setup info, compares its type with the new account's,
 * saves the settings and downloads the first statement. Control runs from selectionDidChange
 * through next and beginStatementRequest to a delegate callback, which releases the connect
 * controller, ends the activity state and emits either the next step or an alert. The statement's
 * contents reach later steps through the assistant's setup info, which is shared by pointer, while
 * m_setupInfo holds the server-side account details that are saved before the request.
 */
#include "QVTNewAccountOFXAccountPickerController.h"

#include "QVTNewAccountOFXSettingsWriter.h"

#include "parser/QVTOFXParser.h"
#include "primary/QVTPrimaryAccount.h"

#include <QTimer>

QVTNewAccountOFXAccountPickerController::QVTNewAccountOFXAccountPickerController(
    QVTNewAccountSetupInfo *newAccountSetupInfo, QObject *parent)
    : QObject(parent)
    , m_newAccountSetupInfo(newAccountSetupInfo)
{
}

QVTNewAccountOFXAccountPickerController::~QVTNewAccountOFXAccountPickerController()
{
    // The delegate goes first, so that cancelling cannot call back into an object that is being
    // destroyed.
    if (m_connectController) {
        m_connectController->setDelegate(nullptr);
        m_connectController->cancelConnection();
    }
}

QDateTime QVTNewAccountOFXAccountPickerController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void QVTNewAccountOFXAccountPickerController::setShowActivity(bool show)
{
    if (m_showActivity == show)
        return;
    m_showActivity = show;
    Q_EMIT showActivityChanged(show);
}

void QVTNewAccountOFXAccountPickerController::setAvailableAccounts(const QList<QVTOFXAvailableAccount> &accounts)
{
    m_availableAccounts = accounts;
    // The old row numbers belong to the previous list. Passing an empty selection also empties the
    // three account fields of m_setupInfo and withdraws canGoForward.
    m_selectedRows.clear();
    selectionDidChange({});
}

void QVTNewAccountOFXAccountPickerController::setSetupInfo(const QVTOFXSetupInfo &info)
{
    m_setupInfo = info;
    selectionDidChange(m_selectedRows);
}

void QVTNewAccountOFXAccountPickerController::selectionDidChange(const QList<int> &selectedRows)
{
    m_selectedRows.clear();
    for (const int row : selectedRows) {
        // Rows outside the list are dropped here, which keeps the at() below within range. With
        // three accounts, rows 1 and 5 leave row 1, and that one is then chosen.
        if (row >= 0 && row < m_availableAccounts.size())
            m_selectedRows.append(row);
    }
    const bool could = m_canGoForward;
    m_canGoForward = !m_selectedRows.isEmpty();
    if (m_canGoForward) {
        const QVTOFXAvailableAccount &chosen = m_availableAccounts.at(m_selectedRows.last());
        m_setupInfo.accountNumber = chosen.number;
        m_setupInfo.routingNumber = chosen.routingNumber;
        // The display name is stored, not the server's raw type, because next compares it with the
        // display name of the scratch account's type.
        m_setupInfo.accountTypeName = chosen.displayAccountTypeName();
    } else {
        m_setupInfo.accountNumber = QString();
        m_setupInfo.routingNumber = QString();
        m_setupInfo.accountTypeName = QString();
    }
    // The signal marks a change of the flag alone: moving from one valid row to another updates
    // m_setupInfo but emits nothing.
    if (could != m_canGoForward)
        Q_EMIT canGoForwardChanged(m_canGoForward);
}

QVTNewAccountAlert QVTNewAccountOFXAccountPickerController::differentAccountTypesAlert()
{
    return {tr("Different Account Types"),
            tr("The bank has this account set to a different type than what you chose to set up.  Mirvo will take you "
               "back to the first setup screen so you can change the account type.")};
}

void QVTNewAccountOFXAccountPickerController::next()
{
    QVTPrimaryAccount *account = m_newAccountSetupInfo ? m_newAccountSetupInfo->scratchPadAccount : nullptr;
    const QString ownType = account ? account->accountTypeDisplayName() : QString();
    // An empty type name skips the comparison and goes straight to the request. Without a scratch
    // account ownType is empty, so a named type counts as different and raises the alert.
    if (!m_setupInfo.accountTypeName.isEmpty()
        && m_setupInfo.accountTypeName.compare(ownType, Qt::CaseInsensitive) != 0) {
        Q_EMIT differentAccountTypes(differentAccountTypesAlert());
        return;
    }
    beginStatementRequest();
}

void QVTNewAccountOFXAccountPickerController::beginStatementRequest()
{
    if (!m_newAccountSetupInfo || !m_newAccountSetupInfo->scratchPadAccount)
        return;
    setShowActivity(true);
    QVTPrimaryAccount *account = m_newAccountSetupInfo->scratchPadAccount;
    mirvo::Error error;
    // The connect controller is handed just the account, so the settings have to be saved for it
    // before the download starts. If saving fails, the activity state is taken back and no request
    // is made.
    if (!QVTNewAccountOFXSettingsWriter::saveOFXInfo(account, m_fiInfo, m_setupInfo,
                                                     m_newAccountSetupInfo->clientOFXUID, now(), &error)) {
        setShowActivity(false);
        Q_EMIT alertRequested(QVTNewAccountOFXAnswer::alertForError(error));
        return;
    }
    releaseConnectController();
    m_connectController = std::make_unique<CVLOFXConnectController>(m_newAccountSetupInfo->clientOFXUID);
    // An unset clock is not passed on, so the controller keeps its own time source.
    if (m_clock)
        m_connectController->setClock(m_clock);
    m_connectController->setLocalTimeZone(m_zone);
    m_connectController->setUserDefaults(m_defaults);
    m_connectController->setAdditionalCaCertificates(m_caCertificates);
    m_connectController->setDelegate(this);
    m_connectController->getTransactionsForAccounts({account});
}

void QVTNewAccountOFXAccountPickerController::releaseConnectController()
{
    if (!m_connectController)
        return;
    // It may be inside one of its callbacks: it goes on the next pass.
    CVLOFXConnectController *controller = m_connectController.release();
    // With the delegate gone, a late callback cannot reach this object. The unique_ptr has already
    // given up ownership, so deleteLater is what frees the controller; resetting the pointer
    // instead would destroy it in the middle of its own call.
    controller->setDelegate(nullptr);
    controller->deleteLater();
}

QVTNewAccountStep QVTNewAccountOFXAccountPickerController::applyStatementResult(const QVariantMap &finalInfo,
                                                                                QVTNewAccountSetupInfo &setupInfo)
{
    QList<QVTInvestmentPositionInfo> positions;
    // A missing key yields an empty map or list, so a statement without investments stores an
    // empty position list and replaces whatever the setup info held.
    const QVariantList positionList =
        finalInfo.value(QVTOFXInvestmentTransactionsInfo).toMap().value(QVTOFXInvestmentPositions).toList();
    const auto decimal = [](const QVariant &value) -> std::optional<mirvo::Decimal> {
        // The exact type is compared too, because canConvert alone would also accept other types
        // with a registered conversion. A value that is neither a Decimal nor a string, such as a
        // double, gives none.
        if (value.canConvert<mirvo::Decimal>() && value.metaType() == QMetaType::fromType<mirvo::Decimal>())
            return value.value<mirvo::Decimal>();
        if (value.metaType().id() == QMetaType::QString) // missing unless exactly a number
            return mirvo::Decimal::fromStringExactly(value.toString());
        return std::nullopt;
    };
    for (const QVariant &item : positionList) {
        const QVariantMap position = item.toMap();
        QVTInvestmentPositionInfo info;
        // An unreadable number leaves its field without a value; the position itself is still
        // appended.
        info.numberOfShares = decimal(position.value(QStringLiteral("numberOfShares")));
        info.priceAsOf = position.value(QStringLiteral("priceAsOf")).toDateTime();
        info.securityName = position.value(QStringLiteral("securityName")).toString();
        info.securitySymbol = position.value(QStringLiteral("symbol")).toString();
        info.marketValue = decimal(position.value(QStringLiteral("marketValue")));
        positions.append(info);
    }
    setupInfo.setInvestmentPositions(positions);
    setupInfo.setImportDictionaries(finalInfo.value(QVTOFXFinalTransactions).toList());
    const std::optional<mirvo::Decimal> balance =
        decimal(finalInfo.value(QVTOFXLedgerBalanceInfo).toMap().value(QStringLiteral("balance")));
    setupInfo.setAccountBalance(balance);
    // A balance of "125.40" leads to InsertLineItems, while "0.00", a missing balance and a text
    // that is not a number all lead to SetBalance.
    return !balance || balance->isZero() ? QVTNewAccountStep::SetBalance : QVTNewAccountStep::InsertLineItems;
}

void QVTNewAccountOFXAccountPickerController::didFinishDownloadingOFXInfo(CVLOFXConnectController &,
                                                                          const QVariantMap &info, QVTPrimaryAccount *)
{
    // Deletion waits for the event loop, so the controller still exists while info is read below.
    releaseConnectController();
    const QVTNewAccountStep step = m_newAccountSetupInfo ? applyStatementResult(info, *m_newAccountSetupInfo)
                                                         : QVTNewAccountStep::SetBalance;
    Q_EMIT nextStepChosen(step);
    setShowActivity(false);
}

void QVTNewAccountOFXAccountPickerController::didFailForAccount(CVLOFXConnectController &, QVTPrimaryAccount *,
                                                                const mirvo::Error &error)
{
    releaseConnectController();
    setShowActivity(false);
    // Errors in the server's domain carry a status code, which selects the alert's wording; a
    // missing server message becomes an empty string and is left out. Other errors bring their own
    // description.
    if (error.domain() == QLatin1String(kCVLOFXServerErrorDomain))
        Q_EMIT alertRequested(QVTNewAccountOFXAnswer::alertForCode(
            error.code(), error.userInfo().value(QStringLiteral("QVTOFXServerMessage")).toString(),
            m_fiInfo.bankName));
    else
        Q_EMIT alertRequested(QVTNewAccountOFXAnswer::alertForError(error));
}
