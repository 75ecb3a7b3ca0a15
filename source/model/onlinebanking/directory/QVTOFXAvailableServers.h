#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QVTOFXAvailableServers;
class QVTOFXServerInfo;

inline constexpr auto kQVTOFXDirectoryBaseURLKey = "OFXDirectoryBaseURL";
inline constexpr auto kQVTOFXDirectoryUsernameKey = "OFXDirectoryUsername";
// Where earlier builds kept the password in the clear; read once, moved
// into the keychain and removed.
inline constexpr auto kQVTOFXDirectoryLegacyPasswordKey = "OFXDirectoryPassword";

// Where the institution directory lives and the credential its server asks
// for. Nothing is built in: the address and the user name are user
// defaults (OFXDirectoryBaseURL, OFXDirectoryUsername); the password is an
// internet password of the keychain for that address and user name.
struct QVTOFXDirectoryConfiguration
{
    QUrl baseURL;
    QString username;
    QString password;

    static QVTOFXDirectoryConfiguration fromUserDefaults();
    // Stores the password for the address and user name of the defaults
    // (an empty one removes it); false when the keychain refused.
    static bool storePassword(const QString &password);
};

// Told about the directory's transfers and what they brought, on the
// thread that started them. Every callback is optional.
class QVTOFXAvailableServersDelegate
{
public:
    virtual ~QVTOFXAvailableServersDelegate() = default;
    // A file's answer has begun; -1 when the server gives no length.
    virtual void downloadingDataOfLength(QVTOFXAvailableServers &, qint64) {}
    virtual void didDownloadDataOfLength(QVTOFXAvailableServers &, qint64) {}
    // The records one list file added to financialInstitutions().
    virtual void didLoadFinancialInstitutions(QVTOFXAvailableServers &, const QList<QVariantMap> &) {}
    virtual void connectionDidFailWithError(QVTOFXAvailableServers &, const mirvo::Error &) {}
    // Whether didLoadFinancialInstitutions is answered (else it is logged).
    virtual bool respondsToDidLoadFinancialInstitutions() const { return true; }
};

class QVTOFXServerInfoDelegate : public QVTOFXAvailableServersDelegate
{
public:
    // The fields of one institution's detail file.
    virtual void didGetFinancialInsitutionInfo(QVTOFXServerInfo &, const QVariantMap &) {}
};

// The institution directory: fetches the bank, brokerage and credit-card
// list files one after another over HTTPS, reads their `prov` records and
// hands each file's new records to the delegate; detail files of single
// institutions go through the one QVTOFXServerInfo it keeps.
//
// The directory's credential is offered to its own scheme, host and port
// only, and once per transfer: a server that refuses it gets it no second
// time. Addresses that are not https fail before anything is sent.
class QVTOFXAvailableServers
{
public:
    static constexpr auto kBankListPath = "/mirvo/fis/bank.xml";
    static constexpr auto kBrokerageListPath = "/mirvo/fis/brokerage.xml";
    static constexpr auto kCreditCardListPath = "/mirvo/fis/creditcard.xml";
    static constexpr auto kDetailPathFormat = "/mirvo/fis/fi/%1.xml";

    explicit QVTOFXAvailableServers(
        QVTOFXDirectoryConfiguration configuration = QVTOFXDirectoryConfiguration::fromUserDefaults());
    virtual ~QVTOFXAvailableServers();
    QVTOFXAvailableServers(const QVTOFXAvailableServers &) = delete;
    QVTOFXAvailableServers &operator=(const QVTOFXAvailableServers &) = delete;

    const QVTOFXDirectoryConfiguration &configuration() const { return m_configuration; }

    void setDelegate(QVTOFXAvailableServersDelegate *delegate) { m_delegate = delegate; }
    QVTOFXAvailableServersDelegate *delegate() const { return m_delegate; }

    const QList<QVariantMap> &financialInstitutions() const { return m_financialInstitutions; }
    void setFinancialInstitutions(const QList<QVariantMap> &records);
    bool includeNonOFXFIs() const { return m_includeNonOFXFIs; }
    void setIncludeNonOFXFIs(bool include) { m_includeNonOFXFIs = include; }

    qint64 numberOfFilesToDownload() const { return 3; }
    qint64 numberOfDownloadedFiles() const { return m_numberOfDownloadedFiles; }
    bool fetchingDataFromURL() const { return m_fetching; }

    // Queue the three lists (bank, brokerage, credit card) or one of them,
    // and start the next queued file when none is on its way.
    void getFinancialInstitutionInfo();
    void getBankingFinancialInstitutions();
    void getBrokerageFinancialInstitutions();
    void getCreditCardFinancialInstitutions();
    void loadNextFileURL();

    // Fetches and reads one file. With ignoreCache nothing cached is used
    // (callers pass true when the user holds the Option key).
    void loadAndParseXMLFileAtURL(const QUrl &url, bool ignoreCache = false);
    // Has the detail object (made on first use) load the detail file at
    // the URL for the delegate.
    void loadAndParseBankInfoXMLFileAtURL(const QUrl &url, QVTOFXServerInfoDelegate *delegate,
                                          bool ignoreCache = false);
    QVTOFXServerInfo *serverInfo();

    // The address of a list file or of an institution's detail file. A
    // guid becomes exactly one path segment: characters that would end or
    // leave it are encoded, and guids that would climb out ("..", a slash)
    // or are empty are refused.
    std::optional<QUrl> listURL(const char *path, mirvo::Error *error = nullptr) const;
    std::optional<QUrl> detailURLForGuid(const QString &guid, mirvo::Error *error = nullptr) const;
    // Whether a guid can name a detail file at all, whatever the address.
    static bool guidNamesDetailFile(const QString &guid, mirvo::Error *error = nullptr);

    // Cancels the transfer in progress; queued files stay queued.
    void cancel();

    // What a transfer does with a file that has arrived: read it (tidied
    // first unless it is well-formed) and hand its records (or fields) to
    // the delegate.
    void readDownloadedData(const QByteArray &data);

    // Reading a list file's text (already tidied XML) into its records.
    // False on a parse error.
    static bool readListRecords(const QByteArray &xml, QList<QVariantMap> *records, mirvo::Error *error = nullptr);
    // Reading a detail file's text into its fields.
    static bool readDetailFields(const QByteArray &xml, QVariantMap *fields, mirvo::Error *error = nullptr);

protected:
    // Reads one fetched file; the list reader here, the detail reader in
    // QVTOFXServerInfo.
    virtual void readDownloadedFile(const QByteArray &xml);
    // Reads a file that needs no tidying; false (nothing read) otherwise.
    virtual bool readWellFormedFile(const QByteArray &data);
    void reportFailure(const mirvo::Error &error);

private:
    void enqueue(const char *path);
    void deliverRecords(QList<QVariantMap> records);
    void finishTransfer(QNetworkReply *reply);

    QVTOFXDirectoryConfiguration m_configuration;
    QVTOFXAvailableServersDelegate *m_delegate = nullptr;
    QList<QVariantMap> m_financialInstitutions;
    QSet<QString> m_deliveredGuids;
    bool m_includeNonOFXFIs = false;
    qint64 m_numberOfDownloadedFiles = 0;
    bool m_fetching = false;
    struct QueuedFile
    {
        QUrl url; // empty when the address could not be made
        mirvo::Error error; // why not
    };
    QList<QueuedFile> m_queue;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QNetworkReply *m_currentConnection = nullptr;
    QByteArray m_receivedData;
    std::unique_ptr<QVTOFXServerInfo> m_serverInfo;
};

// One institution's detail file, read into one flat dictionary.
class QVTOFXServerInfo : public QVTOFXAvailableServers
{
public:
    explicit QVTOFXServerInfo(
        QVTOFXDirectoryConfiguration configuration = QVTOFXDirectoryConfiguration::fromUserDefaults());

    void setServerInfoDelegate(QVTOFXServerInfoDelegate *delegate);
    QVTOFXServerInfoDelegate *serverInfoDelegate() const { return m_serverInfoDelegate; }

protected:
    void readDownloadedFile(const QByteArray &xml) override;
    bool readWellFormedFile(const QByteArray &data) override;

private:
    QVTOFXServerInfoDelegate *m_serverInfoDelegate = nullptr;
};
