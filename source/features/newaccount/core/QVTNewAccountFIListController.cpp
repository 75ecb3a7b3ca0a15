/*
 * Runs the choice of an institution: it asks the directory for the list matching the account type,
 * takes the chosen row, fetches that institution's detail file and announces the next step. The
 * directory client is created on first use and reports back through delegate calls, which update
 * the progress state and emit signals. The chosen institution is kept between the request and its
 * answer, so a row must be selected before its detail is fetched.
 */
#include "QVTNewAccountFIListController.h"

QVTNewAccountFIListController::QVTNewAccountFIListController(qint32 accountType,
                                                             QVTOFXDirectoryConfiguration configuration,
                                                             QObject *parent)
    : QObject(parent)
    , m_accountType(accountType)
    , m_configuration(std::move(configuration))
{
}

QVTNewAccountFIListController::~QVTNewAccountFIListController()
{
    // The delegates are cleared before anything is cancelled, so a transfer being stopped has no
    // way back into an object that is being destroyed. Without a client there was never a request
    // to stop.
    if (m_availableServers) {
        m_availableServers->setDelegate(nullptr);
        m_availableServers->serverInfo()->setServerInfoDelegate(nullptr);
        m_availableServers->cancel();
        m_availableServers->serverInfo()->cancel();
    }
}

QVTNewAccountFIListController::ListKind QVTNewAccountFIListController::listKindForAccountType(qint32 accountType)
{
    switch (accountType) {
    case 4:
    case 13:
        return ListKind::Brokerage;
    case 2:
        return ListKind::CreditCard;
    default:
        return ListKind::Banking;
    }
}

QVTNewAccountStep QVTNewAccountFIListController::nextStepForFIInfo(const QVTNewAccountFIInfo &info)
{
    return info.supportsOFX ? QVTNewAccountStep::OFXSetup : QVTNewAccountStep::WebImport;
}

QVTNewAccountAlert QVTNewAccountFIListController::unsupportedBankAlert()
{
    return {tr("Unsupported Bank"),
            tr("The bank you selected is probably not supported.  You can continue trying to setup online account "
               "access, but it might not work.  We hope to support more banks in the future.")};
}

// Creates the client on the first call and hands out the same one afterwards, so the list and
// detail requests share its delegate and settings.
QVTOFXAvailableServers &QVTNewAccountFIListController::servers()
{
    if (!m_availableServers) {
        m_availableServers = std::make_unique<QVTOFXAvailableServers>(m_configuration);
        m_availableServers->setDelegate(this);
        m_availableServers->setIncludeNonOFXFIs(true);
    }
    return *m_availableServers;
}

void QVTNewAccountFIListController::setDownloading(bool downloading)
{
    m_downloading = downloading;
    Q_EMIT progressChanged();
}

bool QVTNewAccountFIListController::directoryConfigured() const
{
    const QUrl &base = m_configuration.baseURL;
    // The host is checked as well because a URL can be valid without one, as a plain relative path
    // is.
    return !base.isEmpty() && base.isValid() && !base.host().isEmpty();
}

void QVTNewAccountFIListController::loadList()
{
    // No directory: the step offers its other roads, with one quiet note.
    if (!directoryConfigured())
        return;
    // The busy state is set before the request goes out, so that an answer arriving at once would
    // still have the last word.
    setDownloading(true);
    switch (listKindForAccountType(m_accountType)) {
    case ListKind::Brokerage:
        servers().getBrokerageFinancialInstitutions();
        break;
    case ListKind::CreditCard:
        servers().getCreditCardFinancialInstitutions();
        break;
    case ListKind::Banking:
        servers().getBankingFinancialInstitutions();
        break;
    }
}

QVTNewAccountFIListController::ContinueResult QVTNewAccountFIListController::next(int row)
{
    // FetchingDetail from the selection only means that the file is wanted. The request is made
    // below, and a missing address for it is reported as NoGuid too.
    const ContinueResult result = selectRow(row);
    if (result != ContinueResult::FetchingDetail)
        return result;
    return fetchDetail() ? ContinueResult::FetchingDetail : ContinueResult::NoGuid;
}

QVTNewAccountFIListController::ContinueResult QVTNewAccountFIListController::selectRow(int row)
{
    // This also covers -1, the value for no row. Neither this case nor the other-institution row
    // changes the earlier selection.
    if (row < 0 || row >= m_model.rowCount())
        return ContinueResult::Beep;
    if (m_model.isOtherFIInfo(row))
        return ContinueResult::OtherFI;
    // The selection is replaced before its guid is checked, so after NoGuid it already holds the
    // new row.
    m_selectedFIInfo = m_model.fiInfoAt(row);
    // A guid that cannot name a directory file is no guid.
    if (!QVTOFXAvailableServers::guidNamesDetailFile(m_selectedFIInfo.guid))
        return ContinueResult::NoGuid;
    return ContinueResult::FetchingDetail;
}

bool QVTNewAccountFIListController::fetchDetail()
{
    const std::optional<QUrl> url = servers().detailURLForGuid(m_selectedFIInfo.guid);
    if (!url)
        return false;
    m_downloadProgressMessage = tr("Getting info...");
    setDownloading(true);
    // The answer comes back to this object as the server info delegate and ends in
    // didReceiveDetail.
    servers().loadAndParseBankInfoXMLFileAtURL(*url, this, true);
    return true;
}

void QVTNewAccountFIListController::didReceiveDetail(const QVariantMap &detail)
{
    // The warning doesn't end the flow. A directly connected modal handler returns before the next
    // step is announced.
    if (QVTNewAccountFIInfo::detailWantsUnsupportedWarning(detail))
        Q_EMIT warningRequested(unsupportedBankAlert());
    m_selectedFIInfo.applyDetail(detail);
    setDownloading(false);
    Q_EMIT nextStepChosen(nextStepForFIInfo(m_selectedFIInfo), m_selectedFIInfo);
}

void QVTNewAccountFIListController::downloadingDataOfLength(QVTOFXAvailableServers &, qint64 length)
{
    // The count is 1 until the list has loaded, so this text belongs to the list download.
    // Afterwards it is 0 and "Getting info..." stays in place for the detail file.
    if (m_numberToDownload > 0)
        m_downloadProgressMessage = tr("Downloading...");
    m_downloadMax = double(length);
    Q_EMIT progressChanged();
}

void QVTNewAccountFIListController::didDownloadDataOfLength(QVTOFXAvailableServers &, qint64 length)
{
    // Lengths add up as pieces arrive: 400 and then 600 make 1000, measured against the announced
    // length.
    m_downloadProgress += double(length);
    Q_EMIT progressChanged();
}

void QVTNewAccountFIListController::didLoadFinancialInstitutions(QVTOFXAvailableServers &,
                                                                 const QList<QVariantMap> &records)
{
    m_downloadProgress = 0;
    m_downloadMax = 0;
    m_model.addListRecords(records);
    // The count is unsigned, so taking one from 0 would wrap to a huge number and the busy state
    // would never end. With the starting count of 1, the first list brings it to 0.
    if (m_numberToDownload > 0)
        --m_numberToDownload;
    if (m_numberToDownload == 0)
        m_downloading = false;
    Q_EMIT progressChanged();
}

void QVTNewAccountFIListController::connectionDidFailWithError(QVTOFXAvailableServers &, const mirvo::Error &error)
{
    // The step would otherwise stay busy until the user leaves it.
    m_downloading = false;
    // The idle state is announced before the error, so whoever handles the error already finds the
    // step no longer busy.
    m_downloadProgressMessage.clear();
    Q_EMIT progressChanged();
    Q_EMIT errorOccurred(error);
}
