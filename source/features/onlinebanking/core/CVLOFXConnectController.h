#pragma once

#include "core/Error.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CVLOFXConnectController;
class QVTOFXConnect;
class QVTOFXKeyMapping;
class QVTOFXRequest;
class QVTPrimaryAccount;

namespace mirvo {
class UserDefaults;
}

// What the sheet shows of one download. A row whose answer arrived but was
// no statement reads as failed: not complete, with the server's message.
struct CVLOFXConnectionState
{
    QString bankName;
    bool waitingInQueue = false;
    bool establishingConnection = false;
    bool connectionEstablished = false;
    bool downloadComplete = false;
    bool hadError = false;
    qint64 downloadSize = 0;
    qint64 maxDownloadSize = 0;
    QString errorMessage;
    QString buttonImage;
};

// Told, on the main thread, what each account's download brought.
class CVLOFXConnectControllerDelegate
{
public:
    virtual ~CVLOFXConnectControllerDelegate() = default;
    // One account's answer held at least one transaction. The balance is
    // the mapped ledger (else investment) balance, empty when there is none.
    virtual void didFinishDownloadingTransactions(CVLOFXConnectController &controller, const QVariantList &transactions,
                                                  const QVariantMap &ledgerBalanceInfo, QVTPrimaryAccount *account) = 0;
    // One account's answer was read and accepted, with or without transactions.
    virtual void didFinishDownloadingOFXInfo(CVLOFXConnectController &, const QVariantMap &, QVTPrimaryAccount *) {}
    // One account's download failed: its answer was refused (domain
    // kCVLOFXServerErrorDomain, the sign-on code, the server's message as the
    // description), the transfer failed (the transport's error), or the
    // account could not be asked at all (kCVLOFXConnectControllerErrorDomain).
    // Callers that show no sheet learn of the failure only here.
    virtual void didFailForAccount(CVLOFXConnectController &, QVTPrimaryAccount *, const mirvo::Error &) {}
};

// The refused answer's error: its code is the sign-on status code (2000 when
// the answer has none, -100 when it could not be read).
inline constexpr auto kCVLOFXServerErrorDomain = "QVTOFXServerErrorDomain";
inline constexpr int kCVLOFXUnreadableAnswerCode = -100;
inline constexpr int kCVLOFXMissingStatusCode = 2000;
// Accounts left out of a download: no server address, no password.
inline constexpr auto kCVLOFXConnectControllerErrorDomain = "CVLOFXConnectControllerErrorDomain";
enum CVLOFXConnectControllerErrorCode : int { CVLOFXNoServerURLError = 1, CVLOFXNoPasswordError = 2 };

// Downloads the current statements of accounts set up for direct download:
// one request per account, built from its OFXSettings and the password in
// the keychain, at most `numberOfAllowedConnections` in flight and the next
// ones paced by `delayBetweenOFXConnections`. Each answer is mapped into
// import dictionaries and handed to the delegate as soon as it is in.
//
// This is the download sheet's presenter: the sheet lists connections()
// and calls cancelConnection(); everything else happens here, so the
// download also runs without a window.
//
// An answer is accepted only when it parsed whole, carries a sign-on status
// code, came with an HTTP status below 400 and its severity is not ERROR;
// any other answer fails its row with the server's message, and nothing of
// it reaches the delegate.
class CVLOFXConnectController : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kPasswordAlertTitle = "Couldn't Get Password";

    explicit CVLOFXConnectController(QString clientUID, QObject *parent = nullptr);
    ~CVLOFXConnectController() override;

    void setDelegate(CVLOFXConnectControllerDelegate *delegate) { m_delegate = delegate; } // not owned
    CVLOFXConnectControllerDelegate *delegate() const { return m_delegate; }
    const QString &clientUID() const { return m_clientUID; }

    // What the requests read for "now", the local zone and the user
    // defaults; the process's own unless set (tests, the probe).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setLocalTimeZone(const QTimeZone &zone) { m_localZone = zone; }
    void setUserDefaults(mirvo::UserDefaults *defaults); // not owned
    // Certificate authorities the transfers trust besides the system's
    // (tests' and the probe's own).
    void setAdditionalCaCertificates(const QList<QSslCertificate> &certificates) { m_caCertificates = certificates; }
    // Shows a modal alert (title, informative text); the sheet installs a
    // message box, headless callers record them.
    void setAlertPresenter(std::function<void(const QString &title, const QString &text)> presenter)
    {
        m_alertPresenter = std::move(presenter);
    }

    qint64 numberOfAllowedConnections() const { return m_numberOfAllowedConnections; }
    qint64 numberOfAccountsToDownload() const { return m_numberOfAccountsToDownload; }
    QVariantMap &activityInfo() { return m_activityInfo; }

    // The transport objects of the last download, one per account that
    // could be asked, in the accounts' order.
    qsizetype connectionCount() const { return qsizetype(m_connections.size()); }
    QVTOFXConnect *connectionAt(qsizetype index) const;
    CVLOFXConnectionState connectionState(qsizetype index) const;
    QVTPrimaryAccount *accountAt(qsizetype index) const;

    // Starts the downloads.
    void getTransactionsForAccounts(const QList<QVTPrimaryAccount *> &accounts);
    // The sheet's cancel: stops every transfer, drops the rows, closes.
    void cancelConnection();

    // The sheet is shown while downloads run and closes by itself once
    // every row completed without failure.
    bool isSheetOpen() const { return m_sheetOpen; }
    void beginSheet();

    // Whether any row is still queued, connecting or receiving, or a paced
    // start is pending.
    bool isBusy() const;

    // The request of one account: every key the request
    // builder reads, password from the keychain.
    std::unique_ptr<QVTOFXRequest> requestForAccount(QVTPrimaryAccount *account);
    static QVariantMap keyMappingDictionary();

    // The most requests in flight that a defaults value allows: 1 to 50, else 3.
    static qint64 allowedConnectionsFromDefaultsValue(const QVariant &value);

Q_SIGNALS:
    // The list of rows was replaced.
    void connectionsChanged();
    // One row's state changed.
    void connectionChanged(qsizetype row);
    // Every row completed without failure: the sheet ends.
    void sheetShouldClose();

private:
    class Row;
    friend class Row;

    std::unique_ptr<Row> connectForAccount(QVTPrimaryAccount *account, mirvo::Error *whyNot);
    void reportFailure(QVTPrimaryAccount *account, const mirvo::Error &error);
    void postRow(Row &row);
    void beginDelayedNextRequest();
    void beginNextRequest();
    void rowDidFinish(Row &row, const std::optional<QVariantMap> &result, class QVTOFXParser *parser);
    void rowDidFail(Row &row, const mirvo::Error &error);
    qsizetype indexOf(const Row &row) const;
    void closeSheetIfDone();
    void retireRows();
    bool debugging() const;
    mirvo::UserDefaults &defaults() const;
    QDateTime now() const;

    QString m_clientUID;
    QList<QSslCertificate> m_caCertificates;
    CVLOFXConnectControllerDelegate *m_delegate = nullptr;
    std::function<QDateTime()> m_clock;
    QTimeZone m_localZone;
    mirvo::UserDefaults *m_defaults = nullptr;
    std::function<void(const QString &, const QString &)> m_alertPresenter;
    qint64 m_numberOfAllowedConnections = 3;
    qint64 m_numberOfAccountsToDownload = 0;
    QVariantMap m_activityInfo;
    std::vector<std::unique_ptr<Row>> m_connections;
    std::vector<std::unique_ptr<Row>> m_retiredRows;
    int m_pendingDelayedStarts = 0;
    quint64 m_generation = 0; // a paced start from before a cancel finds nothing
    bool m_sheetOpen = false;
};
