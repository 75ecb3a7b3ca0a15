/*
 * Binds the set-up window to one account, passing its type into the user information and handing
 * the finished set-up to the account writer.
 */
#include "CVLOFXSetupController.h"

#include "CVLOFXDocumentActions.h"
#include "CVLOFXSetupAccountWriter.h"

#include "primary/QVTPrimaryAccount.h"

void CVLOFXSetupController::setCurrentMirvoAccount(QVTPrimaryAccount *account)
{
    m_account = account;
    // With a null account the user information stays as it was, but the name change is still
    // signalled.
    if (account)
        setUsersAccountInfo(CVLOFXDocumentActions::usersAccountInfoForSetup(*account, usersAccountInfo()));
    Q_EMIT accountNameChanged();
}

QString CVLOFXSetupController::accountName() const
{
    return m_account ? m_account->name() : QString();
}

void CVLOFXSetupController::saveAccountInfo(const QVariantMap &account)
{
    // Cleared first, so that after a successful save lastSaveError() does not return an older
    // failure.
    m_saveError = mirvo::Error();
    if (!CVLOFXSetupAccountWriter::saveAccountInfo(m_account, account, selectedFinancialInstitutionInfo(),
                                                   usersAccountInfo(), now(), &m_saveError))
        Q_EMIT saveFailed(m_saveError);
}

void CVLOFXSetupController::downloadTransactionsNow()
{
    done();
    if (m_account)
        Q_EMIT downloadRequested(m_account);
}
