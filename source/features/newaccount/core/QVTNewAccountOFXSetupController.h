#pragma once

#include "QVTNewAccountFIInfo.h"
#include "QVTNewAccountOFXAnswer.h"
#include "QVTOFXAvailableAccount.h"

#include "transport/QVTOFXConnect.h"

#include <QDateTime>
#include <QObject>
#include <QSslCertificate>
#include <QTimeZone>

#include <functional>

namespace mirvo {
class UserDefaults;
}

// The sign-on step without its window: asks the institution's server for
// its profile (5), then for the user's accounts (6), and changes the PIN (7)
// when the server demands it. What the user is shown goes out through the
// signals; the window answers the PIN sheet with passwordSheetDidEnd().
class QVTNewAccountOFXSetupController : public QObject, private QVTOFXConnectDelegate
{
    Q_OBJECT

public:
    // The document's OFX client id and the display name of the new
    // account's type.
    QVTNewAccountOFXSetupController(QString clientOFXUID, QString accountTypeDisplayName, QObject *parent = nullptr);
    ~QVTNewAccountOFXSetupController() override;

    const QVTNewAccountFIInfo &fiInfo() const { return m_fiInfo; }
    void setFiInfo(const QVTNewAccountFIInfo &info);

    QString usernameLabel() const { return m_usernameLabel; }
    QString passwordLabel() const { return m_passwordLabel; }
    QString loginDescription() const { return m_loginDescription; }
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    void setUsername(const QString &username);
    void setPassword(const QString &password);
    // Both fields hold text.
    bool canGoForward() const { return !m_username.isEmpty() && !m_password.isEmpty(); }
    bool showActivity() const { return m_showActivity; }
    int requestType() const { return m_requestType; }

    // What the requests read for "now", the zone and the defaults, and the
    // authorities trusted besides the system's (tests, the probe).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setLocalTimeZone(const QTimeZone &zone) { m_zone = zone; }
    void setUserDefaults(mirvo::UserDefaults *defaults); // not owned
    void setAdditionalCaCertificates(const QList<QSslCertificate> &certificates);

    // Continue: starts again with the profile request.
    void next() { beginServerProfileRequest(); }
    void beginServerProfileRequest();
    void beginAccountInfoRequest();
    // The PIN sheet ended: code 1 with the new PIN sends request 7; any
    // other code sends nothing.
    void passwordSheetDidEnd(int returnCode, const QString &newPassword);

    // The request information of each request, as posted.
    QVariantMap serverProfileRequestInfo() const;
    QVariantMap accountInfoRequestInfo() const;
    QVariantMap passwordChangeRequestInfo(const QString &newPassword) const;

    // What the answer rules decide for the request in flight: its answer as
    // the transport read it, or its failure.
    QVTNewAccountOFXAnswerOutcome outcomeForAnswer(const std::optional<QVariantMap> &result, bool validOFX,
                                                   const QString &rawText);
    QVTNewAccountOFXAnswerOutcome outcomeForFailure(const mirvo::Error &error);
    // Applies one outcome (the answer rules); public for the transport's
    // callbacks and headless callers alike.
    void applyOutcome(const QVTNewAccountOFXAnswerOutcome &outcome);

    QVTOFXConnect &ofxConnect() { return m_connect; }

Q_SIGNALS:
    void labelsChanged();
    void canGoForwardChanged(bool canGoForward);
    void showActivityChanged(bool showActivity);
    // A modal alert (an error, or the PIN change's success); the step goes
    // on when it returns.
    void alertRequested(const QVTNewAccountAlert &alert, bool isError);
    // The PIN sheet: the window shows it and calls passwordSheetDidEnd.
    void passwordChangeRequested();
    // The picker with the institution (client-id flag learned), the
    // accounts in the server's order and the user's credentials.
    void accountsFound(const QVTNewAccountFIInfo &institution, const QList<QVTOFXAvailableAccount> &accounts,
                       const QVTOFXSetupInfo &setupInfo);

private:
    void refreshLoginDescriptions();
    void setShowActivity(bool show);
    void post(int requestType, const QVariantMap &info);
    void applyOutcomeLater(const QVTNewAccountOFXAnswerOutcome &outcome);
    QDateTime now() const;

    void OFXConnectWillTryToConnect(QVTOFXConnect &) override { setShowActivity(true); }
    void OFXConnectWillLoadDataOfSize(QVTOFXConnect &, qint64) override {}
    void OFXConnectDidLoadDataOfSize(QVTOFXConnect &, qint64) override { setShowActivity(false); }
    void OFXConnectOFXParserDidFinishParsingOFXResponse(QVTOFXConnect &, QVTOFXParser &parser,
                                                        const std::optional<QVariantMap> &result) override;
    void OFXConnectConnectionDidFailWithError(QVTOFXConnect &, const mirvo::Error &error) override;

    QString m_clientOFXUID;
    QString m_accountTypeDisplayName;
    QVTNewAccountFIInfo m_fiInfo;
    QString m_usernameLabel;
    QString m_passwordLabel;
    QString m_loginDescription;
    QString m_username;
    QString m_password;
    QString m_pendingNewPassword;
    bool m_showActivity = false;
    int m_requestType = 0;
    std::function<QDateTime()> m_clock;
    QTimeZone m_zone;
    mirvo::UserDefaults *m_defaults = nullptr;
    QVTOFXConnect m_connect;
};
