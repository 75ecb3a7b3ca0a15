#pragma once

#include "QVTOFXSetupController.h"

#include "core/Error.h"

#include <QPointer>

class QVTPrimaryAccount;

// The application's set-up window controller: the account being set up,
// whose name the window shows, and the save of a finished set-up into that
// account's records.
class CVLOFXSetupController : public QVTOFXSetupController
{
    Q_OBJECT

public:
    using QVTOFXSetupController::QVTOFXSetupController;

    QVTPrimaryAccount *currentMirvoAccount() const { return m_account; }
    // The account (not owned) and the user information's request type and
    // account type text for it.
    void setCurrentMirvoAccount(QVTPrimaryAccount *account);
    QString accountName() const override;

    void saveAccountInfo(const QVariantMap &account) override;
    // The last save's failure (a keychain that refused the password).
    mirvo::Error lastSaveError() const { return m_saveError; }

    // Closes the window and asks the document to download the account.
    void downloadTransactionsNow();

Q_SIGNALS:
    void accountNameChanged();
    void downloadRequested(QVTPrimaryAccount *account);
    void saveFailed(const mirvo::Error &error);

private:
    QVTPrimaryAccount *m_account = nullptr;
    mirvo::Error m_saveError;
};
