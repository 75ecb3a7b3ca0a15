#pragma once

#include "QVTNewAccountFIInfo.h"
#include "QVTNewAccountFIListModel.h"
#include "QVTNewAccountOFXAnswer.h"
#include "QVTNewAccountSteps.h"

#include "directory/QVTOFXAvailableServers.h"

#include <QObject>

#include <memory>

// The institution step without its window: downloads the directory list
// that fits the new account's type, filters it as the user types, fetches
// the chosen institution's detail file and chooses the next step.
class QVTNewAccountFIListController : public QObject, private QVTOFXServerInfoDelegate
{
    Q_OBJECT

public:
    enum class ListKind { Banking, Brokerage, CreditCard };

    explicit QVTNewAccountFIListController(
        qint32 accountType, QVTOFXDirectoryConfiguration configuration = QVTOFXDirectoryConfiguration::fromUserDefaults(),
        QObject *parent = nullptr);
    ~QVTNewAccountFIListController() override;

    // Brokerages for accounts that hold securities (types 4 and 13), cards
    // for type 2, banks for every other type.
    static ListKind listKindForAccountType(qint32 accountType);
    // An institution with direct download signs on; any other imports from
    // its web site. The list record decides, never the detail file.
    static QVTNewAccountStep nextStepForFIInfo(const QVTNewAccountFIInfo &info);
    static QVTNewAccountAlert unsupportedBankAlert();

    QVTNewAccountFIListModel *model() { return &m_model; }
    void setSearchString(const QString &search) { m_model.setSearchString(search); }

    // The list download (the view loaded).
    void loadList();
    // Whether an institution directory address is set at all; without one
    // the list stays empty and nothing is asked of the network.
    bool directoryConfigured() const;

    // Continue with the visible row (-1: none). Answers the step pushed at
    // once (the other-institution step), or None: a beep without a row,
    // nothing for a record without a guid, and otherwise the detail file is
    // on its way and nextStepChosen follows.
    enum class ContinueResult { Beep, OtherFI, NoGuid, FetchingDetail };
    ContinueResult next(int row);
    // The two halves of next(): the row becomes the chosen institution
    // (FetchingDetail: its detail file is wanted), then the detail file is
    // asked of the directory (false: the directory names no address for it).
    ContinueResult selectRow(int row);
    bool fetchDetail();
    // The detail file arrived (also the directory's callback): fills the
    // chosen institution, warns about an unsupported one, chooses the step.
    void didReceiveDetail(const QVariantMap &detail);

    const QVTNewAccountFIInfo &selectedFIInfo() const { return m_selectedFIInfo; }

    bool downloading() const { return m_downloading; }
    QString downloadProgressMessage() const { return m_downloadProgressMessage; }
    double downloadProgress() const { return m_downloadProgress; }
    double downloadMax() const { return m_downloadMax; }
    quint64 numberToDownload() const { return m_numberToDownload; }

    QVTOFXAvailableServers *availableServers() { return m_availableServers.get(); }

Q_SIGNALS:
    void progressChanged();
    void errorOccurred(const mirvo::Error &error);
    // Modal: the step goes on once it returns.
    void warningRequested(const QVTNewAccountAlert &alert);
    // The step to push, given the chosen institution right after.
    void nextStepChosen(QVTNewAccountStep step, const QVTNewAccountFIInfo &institution);

private:
    void setDownloading(bool downloading);
    QVTOFXAvailableServers &servers();

    void downloadingDataOfLength(QVTOFXAvailableServers &, qint64 length) override;
    void didDownloadDataOfLength(QVTOFXAvailableServers &, qint64 length) override;
    void didLoadFinancialInstitutions(QVTOFXAvailableServers &, const QList<QVariantMap> &records) override;
    void connectionDidFailWithError(QVTOFXAvailableServers &, const mirvo::Error &error) override;
    void didGetFinancialInsitutionInfo(QVTOFXServerInfo &, const QVariantMap &detail) override
    {
        didReceiveDetail(detail);
    }

    qint32 m_accountType;
    QVTOFXDirectoryConfiguration m_configuration;
    QVTNewAccountFIListModel m_model;
    QVTNewAccountFIInfo m_selectedFIInfo;
    std::unique_ptr<QVTOFXAvailableServers> m_availableServers;
    bool m_downloading = false;
    QString m_downloadProgressMessage;
    double m_downloadProgress = 0;
    double m_downloadMax = 1.0;
    quint64 m_numberToDownload = 1;
};
