#include "QVTExpenseTableReportData.h"

#include "QVTReportTable.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReportDataSources.h"


#include <algorithm>

namespace {
QString tableText(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}
} // namespace

QVTExpenseTableReportData::QVTExpenseTableReportData()
    : m_run(*this, QVTReportPassRun::Steps{
                       [this] {
                           const QList<QVTAccount *> accounts = destinationAccounts();
                           return std::vector<QVTAccount *>(accounts.begin(), accounts.end());
                       },
                       [this](QVTAccount *account) { processAccount(account); },
                       [this] { finishRows(); },
                       [this] { return m_loaded; },
                       {}})
{
}

QVTExpenseTableReportData::~QVTExpenseTableReportData() = default;

QList<QVTAccount *> QVTExpenseTableReportData::destinationAccounts() const
{
    return m_dataSource ? m_dataSource->destinationAccountsForExpenseTableReport(this) : QList<QVTAccount *>();
}

void QVTExpenseTableReportData::processAccount(QVTAccount *account)
{
    if (!m_pendingRows)
        m_pendingRows.emplace();
    QVTCurrency *currency = m_dataSource ? m_dataSource->currencyForExpenseTableReport(this) : nullptr;
    QVTAccountsPackage *package = currency ? currency->accountsPackage() : nullptr;
    if (!package)
        return;
    const QList<QVTPrimaryAccount *> sources = m_dataSource->sourceAccountsForExpenseTableReport(this);
    // A source account among the destinations counts only as a transfer
    // target outside the report's own accounts.
    if (account && std::find(sources.begin(), sources.end(), account) != sources.end())
        return;
    if (!m_lineItemQuery)
        m_lineItemQuery = std::make_shared<QVTReportLineItemQuery>(
            package, m_dataSource->startDateForExpenseTableReport(this), m_dataSource->endDateForExpenseTableReport(this),
            sources);
    const QList<QVTLineItem *> &lineItems = m_lineItemQuery->lineItems(account);
    const mirvo::Decimal total = package->totalLineItems(lineItems, 0, currency);
    if (total.isZero() || total.isNaN())
        return;
    m_pendingRows->push_back(Row{account ? account->fullName() : tableText("Uncategorized"), account, total.negated()});
}

void QVTExpenseTableReportData::finishRows()
{
    if (!m_pendingRows)
        m_pendingRows.emplace();
    // The passes ran from the last account to the first.
    std::reverse(m_pendingRows->begin(), m_pendingRows->end());
    if (m_dataSource && m_dataSource->includeUncategorizedLineItemsForExpenseTableReport(this))
        processAccount(nullptr);
    m_rows = std::move(*m_pendingRows);
    m_lineItemQuery.reset(); // the rows hold what the table shows
    m_pendingRows.reset();
    m_loaded = true;
}

mirvo::Decimal QVTExpenseTableReportData::netTotal() const
{
    mirvo::Decimal total;
    for (const Row &row : m_rows)
        total = total.add(row.amount, QVTCurrency::decimalBehavior());
    return total;
}

void QVTExpenseTableReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                               const QString &)
{
    m_run.invalidate();
    m_lineItemQuery.reset();
    m_pendingRows.reset();
    m_rows.clear();
    m_loaded = false;
}

bool QVTExpenseTableReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                         const QString &)
{
    return m_run.loadDataForLoader(loader);
}

std::shared_ptr<QVTReportObject> QVTExpenseTableReportData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &,
                                                                                                 const QString &objectId)
{
    // The whole range is one table: there is only the first.
    if (objectId != QLatin1String("expense_table_0"))
        return nullptr;
    auto table = std::make_shared<QVTReportTable>(objectId);
    table->setDataSource(this);
    return table;
}

QString QVTExpenseTableReportData::formatted(const mirvo::Decimal &amount) const
{
    QVTCurrency *currency = m_dataSource ? m_dataSource->currencyForExpenseTableReport(this) : nullptr;
    return currency ? currency->currencyFormatter().stringFromNumber(amount) : amount.toString();
}

QString QVTExpenseTableReportData::titleForReportTable(QVTReportTable &)
{
    return m_tableTitle;
}

quint64 QVTExpenseTableReportData::numberOfRowsInReportTable(QVTReportTable &)
{
    // The net total closes the table; an empty range shows only it.
    return quint64(m_rows.size()) + 1;
}

quint64 QVTExpenseTableReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return 2;
}

double QVTExpenseTableReportData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    return column == 0 ? 0.65 : 0.35;
}

QString QVTExpenseTableReportData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    if (row > m_rows.size() || column > 1)
        return QString();
    if (row == m_rows.size())
        return column == 0 ? tableText("Net Total") : formatted(netTotal());
    return column == 0 ? m_rows[row].title : formatted(m_rows[row].amount);
}

QString QVTExpenseTableReportData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    return column == 0 ? tableText("Category") : tableText("Amount");
}

QColor QVTExpenseTableReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64)
{
    return QColor();
}

QVTTextAlignment QVTExpenseTableReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}
