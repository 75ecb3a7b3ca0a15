#pragma once

#include "QVTNewAccountFIInfo.h"
#include "QVTNewAccountOFXAnswer.h"
#include "QVTNewAccountSetupInfo.h"
#include "QVTNewAccountSteps.h"
#include "QVTOFXAvailableAccount.h"

#include "CVLOFXConnectController.h"

#include <QObject>
#include <QSslCertificate>

#include <functional>
#include <memory>

namespace mirvo {
class UserDefaults;
}

// The account picker without its window: the institution's accounts, the
// chosen one carried into the setup info, the check of its type against the
// new account's, and the first statement downloaded with the settings just
// saved. What the download brought goes into the assistant's setup info
// and decides the next step.
class QVTNewAccountOFXAccountPickerController : public QObject, private CVLOFXConnectControllerDelegate
{
    Q_OBJECT

public:
    // The assistant's setup info: not owned, outlives the step.
    explicit QVTNewAccountOFXAccountPickerController(QVTNewAccountSetupInfo *newAccountSetupInfo,
                                                     QObject *parent = nullptr);
    ~QVTNewAccountOFXAccountPickerController() override;

    const QVTNewAccountFIInfo &fiInfo() const { return m_fiInfo; }
    void setFiInfo(const QVTNewAccountFIInfo &info) { m_fiInfo = info; }
    const QList<QVTOFXAvailableAccount> &availableAccounts() const { return m_availableAccounts; }
    void setAvailableAccounts(const QList<QVTOFXAvailableAccount> &accounts);
    const QVTOFXSetupInfo &setupInfo() const { return m_setupInfo; }
    void setSetupInfo(const QVTOFXSetupInfo &info);

    // The table's selection changed; the last selected row counts.
    void selectionDidChange(const QList<int> &selectedRows);
    bool canGoForward() const { return m_canGoForward; }
    bool showActivity() const { return m_showActivity; }

    // Continue. A type that differs from the new account's (ignoring case)
    // asks for the first step instead (differentAccountTypes).
    void next();
    void beginStatementRequest();

    // The download's clock, zone, defaults and trusted authorities (tests,
    // the probe); the process's own otherwise.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setLocalTimeZone(const QTimeZone &zone) { m_zone = zone; }
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_defaults = defaults; } // not owned
    void setAdditionalCaCertificates(const QList<QSslCertificate> &certificates) { m_caCertificates = certificates; }

    // What the statement's final information gives the setup info, and the
    // step that follows: the opening balance without a balance or with a
    // zero one, else the insertion of the downloaded transactions.
    static QVTNewAccountStep applyStatementResult(const QVariantMap &finalInfo, QVTNewAccountSetupInfo &setupInfo);

    static QVTNewAccountAlert differentAccountTypesAlert();

Q_SIGNALS:
    void canGoForwardChanged(bool canGoForward);
    void showActivityChanged(bool showActivity);
    // "Different Account Types": the window shows it, then pops back to
    // the first step.
    void differentAccountTypes(const QVTNewAccountAlert &alert);
    void alertRequested(const QVTNewAccountAlert &alert);
    // The download is in: push the step.
    void nextStepChosen(QVTNewAccountStep step);

private:
    void setShowActivity(bool show);
    void didFinishDownloadingTransactions(CVLOFXConnectController &, const QVariantList &, const QVariantMap &,
                                          QVTPrimaryAccount *) override
    {
    }
    void didFinishDownloadingOFXInfo(CVLOFXConnectController &, const QVariantMap &info, QVTPrimaryAccount *) override;
    void didFailForAccount(CVLOFXConnectController &, QVTPrimaryAccount *, const mirvo::Error &error) override;
    void releaseConnectController();
    QDateTime now() const;

    QVTNewAccountSetupInfo *m_newAccountSetupInfo;
    QVTNewAccountFIInfo m_fiInfo;
    QList<QVTOFXAvailableAccount> m_availableAccounts;
    QVTOFXSetupInfo m_setupInfo;
    QList<int> m_selectedRows;
    bool m_canGoForward = false;
    bool m_showActivity = false;
    std::unique_ptr<CVLOFXConnectController> m_connectController;
    std::function<QDateTime()> m_clock;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    mirvo::UserDefaults *m_defaults = nullptr;
    QList<QSslCertificate> m_caCertificates;
};
