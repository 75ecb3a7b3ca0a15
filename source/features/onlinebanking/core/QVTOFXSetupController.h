#pragma once

#include "QVTOFXSetupAnswer.h"

#include "directory/QVTOFXAvailableServers.h"
#include "transport/QVTOFXConnect.h"

#include <QDateTime>
#include <QObject>
#include <QSslCertificate>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace mirvo {
class UserDefaults;
}

// The set-up window without its widgets: the institution list from the
// directory, the user's sign-on, then, by the server's answers, the found
// accounts, a forced password change or the account number by hand with a
// test download. One OFX request is in flight at a time; the next starts
// from the answer to the one before. What the user is shown goes out
// through the signals; the window shows the panes and alerts.
class QVTOFXSetupController : public QObject, private QVTOFXConnectDelegate, private QVTOFXServerInfoDelegate
{
    Q_OBJECT

public:
    explicit QVTOFXSetupController(QString clientUID, QObject *parent = nullptr);
    ~QVTOFXSetupController() override;

    // Where the directory is (made again with it), the defaults, what the
    // requests read for "now" and the zone, and the authorities trusted
    // besides the system's (tests, the probe).
    void setDirectoryConfiguration(const QVTOFXDirectoryConfiguration &configuration);
    void setUserDefaults(mirvo::UserDefaults *defaults); // not owned
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setLocalTimeZone(const QTimeZone &zone) { m_zone = zone; }
    void setAdditionalCaCertificates(const QList<QSslCertificate> &certificates);

    QString clientUID() const { return m_clientUID; }
    QVTOFXSetupPane currentPane() const { return m_pane; }
    const QList<QVariantMap> &financialInstitutions() const { return m_financialInstitutions; }
    // Sorted by "name".
    void setFinancialInstitutions(QList<QVariantMap> records);
    QVariantMap selectedFinancialInstitutionInfo() const { return m_selectedInfo; }
    // New details: "OFXHeaderVer" "200" warns "Unsupported Bank" first.
    void setSelectedFinancialInstitutionInfo(const QVariantMap &details);
    QVariantMap usersAccountInfo() const { return m_usersAccountInfo; }
    void setUsersAccountInfo(const QVariantMap &info);
    void setUsersAccountInfoValue(const QString &key, const QVariant &value);
    QVariantMap activityInfo() const { return m_activityInfo; }
    QVariantList foundAccounts() const { return m_foundAccounts; }
    virtual QString accountName() const { return QString(); }
    // "Card #" for a credit card, else "Account #".
    QString accountNumberLabel() const;
    // A bank statement asks for the routing number too.
    bool currentRequestUsesRoutingNumber() const;
    // The type of the request in flight (or last sent), 0 before any.
    int requestType() const { return m_requestType; }
    // The selected institution's "ProviderURL"; empty without one.
    QUrl serverURL() const;

    // The user default doNotShowOFXOverview: start at the institution list.
    bool doNotShowOverview() const;
    void setDoNotShowOverview(bool skip);

    void showAppropriateFirstPane();
    void getAvailableOFXServers();
    // The institution table's selection changed to `row` (none: cleared).
    void selectFinancialInstitution(std::optional<int> row);
    void advanceFromFIPane(bool optionHeld = false);
    void beginConnectionRoutine(bool optionHeld = false);
    void beginAccountInfoRequest();
    void beginStatementRequestToTestSetup();
    void changePassword(const QString &password, const QString &passwordVerify);
    void cancelPasswordChange() { showPaneMatchingTag(int(QVTOFXSetupPane::Credentials)); }
    void linkAccountWithSelected(std::optional<int> row);
    void cancelConnection();
    void showPaneMatchingTag(int tag);
    // Both only close the window; nothing is saved.
    void done() { Q_EMIT closeRequested(); }
    void cancel() { Q_EMIT closeRequested(); }

    // Called with the institution's account when the set-up succeeds; the
    // application's subclass writes it into the account.
    virtual void saveAccountInfo(const QVariantMap &account) { Q_UNUSED(account); }

    // The request information of each request, as posted.
    QVariantMap profileRequestInfo() const;
    QVariantMap accountInfoRequestInfo() const;
    QVariantMap testDownloadRequestInfo() const;
    QVariantMap passwordChangeRequestInfo(const QString &newPassword) const;

    // What the answer rules decide for the request in flight: its answer as
    // the transport read it, or its failure.
    QVTOFXSetupAnswerOutcome outcomeForAnswer(const std::optional<QVariantMap> &result, const QString &ofxVersion) const;
    QVTOFXSetupAnswerOutcome outcomeForFailure(const mirvo::Error &error);
    // Applies what the answer rules decided.
    void applyOutcome(const QVTOFXSetupAnswerOutcome &outcome);

    // The transport the requests go out on.
    QVTOFXConnect &ofxConnect() { return m_connect; }

Q_SIGNALS:
    void paneChanged(QVTOFXSetupPane pane);
    void activityInfoChanged();
    void usersAccountInfoChanged();
    void financialInstitutionsChanged();
    void selectedFinancialInstitutionInfoChanged();
    void foundAccountsChanged();
    // A modal alert; critical ones are errors, the others notices.
    void alertRequested(const QVTOFXSetupAlert &alert, bool critical);
    void beepRequested();
    void closeRequested();

protected:
    QDateTime now() const;

private:
    void OFXConnectWillTryToConnect(QVTOFXConnect &) override;
    void OFXConnectWillLoadDataOfSize(QVTOFXConnect &, qint64 expectedLength) override;
    void OFXConnectDidLoadDataOfSize(QVTOFXConnect &, qint64 length) override;
    void OFXConnectOFXParserDidFinishParsingOFXResponse(QVTOFXConnect &, QVTOFXParser &parser,
                                                        const std::optional<QVariantMap> &result) override;
    void OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const mirvo::Error &error) override;

    void downloadingDataOfLength(QVTOFXAvailableServers &, qint64 length) override;
    void didDownloadDataOfLength(QVTOFXAvailableServers &, qint64 length) override;
    void didLoadFinancialInstitutions(QVTOFXAvailableServers &, const QList<QVariantMap> &records) override;
    void connectionDidFailWithError(QVTOFXAvailableServers &, const mirvo::Error &error) override;
    void didGetFinancialInsitutionInfo(QVTOFXServerInfo &, const QVariantMap &details) override;

    void setActivity(const QVariantMap &changes);
    void beginRequestActivity();
    bool post(int requestType, const QVariantMap &info);
    void addClientIDKeys(QVariantMap &info) const;
    QVTOFXSetupAnswer::State answerState() const;
    void applyOutcomeLater(const QVTOFXSetupAnswerOutcome &outcome);

    QString m_clientUID;
    std::unique_ptr<QVTOFXAvailableServers> m_directory;
    QVTOFXConnect m_connect;
    mirvo::UserDefaults *m_defaults = nullptr;
    std::function<QDateTime()> m_clock;
    QTimeZone m_zone;
    QVTOFXSetupPane m_pane = QVTOFXSetupPane::Overview;
    QList<QVariantMap> m_financialInstitutions;
    QVariantMap m_selectedInfo;
    QVariantMap m_usersAccountInfo;
    QVariantMap m_activityInfo;
    QVariantList m_foundAccounts;
    QString m_pendingNewPassword;
    int m_requestType = 0;
};
