/*
 * Adds up the line items of the source accounts by payee and serves the sums, sorted, as the rows
 * of a report table. The steps handed to m_run carry a load: one clears the running totals and
 * sees to m_lineItemQuery, one adds an account's amounts to m_cachedPayeeInfos and
 * m_untitledPayee, and finishRows turns these into m_payeeInfos, from which alone the table
 * methods take their rows. A click on a row goes another way: its payee becomes the title of a
 * sub-report, whose line items are fetched from the accounts' packages again.
 */
#include "QVTPayeeReportTableData.h"

#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportLineItemQuery.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportFormat.h"
#include "QVTReportTextFormat.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReportDataSources.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "reports/QVTReportUtilities.h"

#include "base/QVTFAssertionHandler.h"

#include <QDebug>

#include <algorithm>

using mirvo::Decimal;

namespace PayeeTable {
// The values are the column numbers the table methods receive, and PayeeColumnCount comes last so
// that it equals the number of columns, 2. A new column goes before it.
enum Column : quint64 { PayeeColumn, AmountColumn, PayeeColumnCount };
} // namespace PayeeTable
using namespace PayeeTable;

namespace {

// A transaction's payee; none when it has no title at all (an empty title
// is a payee of its own).
std::optional<QString> payeeOfLineItem(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem->transaction();
    if (!transaction)
        return std::nullopt;
    const QString title = transaction->title();
    if (title.isNull())
        return std::nullopt;
    return title;
}

} // namespace

bool QVTPayeeInfo::comparePayee(const QVTPayeeInfo &a, const QVTPayeeInfo &b)
{
    // With a nameless side the result is true only if that side is a alone: (none, "Cafe") is
    // true, ("Cafe", none) and (none, none) are false. std::stable_sort needs this, since no row
    // may come before its equal.
    if (!a.payee || !b.payee)
        return !a.payee && b.payee;
    return a.payee->compare(*b.payee, Qt::CaseInsensitive) < 0;
}

// The steps capture this and work on the other members. m_run is declared last in the class, so
// those members exist before it is built and are still there while it is destroyed.
QVTPayeeReportTableData::QVTPayeeReportTableData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // A run starts its totals afresh.
                               m_cachedPayeeInfos.clear();
                               m_untitledPayee.reset();
                               const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                               // The first account's package stands for the whole list. An empty
                               // list or a null first entry gives a null package, which is passed
                               // on to the query as it is.
                               QVTAccountsPackage *package =
                                   accounts.isEmpty() || !accounts.front() ? nullptr : accounts.front()->accountsPackage();
                               // Loaded again with nothing changed, the amounts read last time stand.
                               if (!m_lineItemQuery
                                   || !m_lineItemQuery->answersFor(package, reportStartDate(), reportEndDate(), accounts)) {
                                   m_lineItemQuery = std::make_shared<QVTReportLineItemQuery>(
                                       package, reportStartDate(), reportEndDate(), accounts,
                                       QVTReportLineItemQuery::Reads::AmountsAndPayees, true);
                                   // A fresh pad of an unchanged document takes the rows the last one read.
                                   if (const QVTReportsFeaturePackage *reports =
                                           package ? QVTAccountsPackageReports::reportsFeaturePackage(
                                                         *package->mainAccountsPackage())
                                                   : nullptr)
                                       m_lineItemQuery->setSavedRowsCache(reports->savedRowsCache());
                               }
                               return std::vector<QVTAccount *>(accounts.begin(), accounts.end());
                           },
                       .processAccount =
                           [this](QVTAccount *account) {
                               // The list returned above was built from QVTPrimaryAccount pointers
                               // only, which is what makes this static_cast back from QVTAccount
                               // valid.
                               processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account));
                           },
                       .endOfRun = [this] { finishRows(); },
                       .hasResults = [this] { return m_payeeInfos.has_value(); },
                       .runDidEnd = {},
                   })
{
}

QVTPayeeReportTableData::~QVTPayeeReportTableData() = default;

void QVTPayeeReportTableData::setDataSource(QVTPayeeReportTableDataSource *dataSource)
{
    if (dataSource == m_dataSource)
        return;
    m_dataSource = dataSource;
    m_lineItemQuery.reset();
}

// This getter and the three after it ask the data source at each call and store nothing. Without a
// data source they answer an empty list, invalid dates and a null currency.
QList<QVTPrimaryAccount *> QVTPayeeReportTableData::sourceAccounts() const
{
    return m_dataSource ? m_dataSource->sourceAccountsForPayeeReport(this) : QList<QVTPrimaryAccount *>();
}

QDateTime QVTPayeeReportTableData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForPayeeReport(this) : QDateTime();
}

QDateTime QVTPayeeReportTableData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForPayeeReport(this) : QDateTime();
}

QVTCurrency *QVTPayeeReportTableData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForPayeeReport(this) : nullptr;
}

QList<QVTLineItem *> QVTPayeeReportTableData::lineItemsInPeriod(QVTPrimaryAccount *account) const
{
    QVTAccountsPackage *package = account ? account->accountsPackage() : nullptr;
    if (!package)
        return {};
    // Only transactions touching a source account count; the account asked
    // about is one, so every transaction of its own does, and the costly
    // check per line item can go.
    const QList<QVTPrimaryAccount *> sources = sourceAccounts();
    if (sources.contains(account))
        return package->lineItemsFromAccount(account, reportStartDate(), reportEndDate());
    return package->lineItemsFromAccount(account, reportStartDate(), reportEndDate(), sources);
}

// Adds to the running totals and never replaces them, so an account must be processed once a run
// and the totals cleared before the next: an account with one line of 10 handled twice would give
// 20.
void QVTPayeeReportTableData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    if (!account || !m_lineItemQuery)
        return;
    const Decimal rate = QVTReportTextFormat::exchangeRate(account, currency());
    // One rate serves the whole account. At a rate of 1 the amounts are added as they stand; at
    // 0.5, lines of 10 and -4 add 5 and -2, which makes 3.
    const bool converted = rate != Decimal(1);
    // Every transaction of a source account touches one: no line item of
    // the account's is left out, and they come in register order.
    for (const QVTReportLineItemQuery::Amount &line : m_lineItemQuery->amounts(account)) {
        QVTPayeeInfo *total = nullptr;
        if (line.payee) {
            // Payees differing only in case share the row of the first met.
            const QString key = line.payee->toLower();
            // The lower-case key finds the row while the value keeps the spelling: "Cafe" with 5
            // and then "CAFE" with -2 share the key "cafe" and give one row "Cafe" of 3.
            auto found = m_cachedPayeeInfos.find(key);
            if (found == m_cachedPayeeInfos.end())
                found = m_cachedPayeeInfos.insert(key, QVTPayeeInfo{*line.payee, Decimal()});
            // An insert into the hash may move its values, so this pointer is used for the current
            // line only and looked up again for the next.
            total = &found.value();
        } else {
            if (!m_untitledPayee)
                m_untitledPayee = QVTPayeeInfo{std::nullopt, Decimal()};
            total = &*m_untitledPayee;
        }
        // The row has been made by now, so a payee with nothing but NaN amounts is still listed,
        // while the NaN is kept out of the sum it would spoil.
        if (line.amount.isNaN())
            continue;
        total->amount += converted ? line.amount * rate : line.amount;
    }
}

// Ends a load by moving the totals into m_payeeInfos. Even with no payee at all this sets an empty
// list, which hasResults tells apart from no result.
void QVTPayeeReportTableData::finishRows()
{
    QList<QVTPayeeInfo> rows;
    rows.reserve(m_cachedPayeeInfos.size() + 1);
    if (m_untitledPayee)
        rows.append(*std::exchange(m_untitledPayee, std::nullopt));
    for (const QVTPayeeInfo &info : std::as_const(m_cachedPayeeInfos))
        rows.append(info);
    m_cachedPayeeInfos.clear();
    // QHash iterates in no dependable order, so this sort decides the row order. It has to come
    // before m_payeeInfos is set, as rows are addressed by index from then on.
    std::stable_sort(rows.begin(), rows.end(), QVTPayeeInfo::comparePayee);
    m_payeeInfos = std::move(rows);
}

QList<QVTLineItem *> QVTPayeeReportTableData::lineItemsForPayee(const std::optional<QString> &payee) const
{
    QList<QVTLineItem *> kept;
    for (QVTPrimaryAccount *account : sourceAccounts()) {
        for (QVTLineItem *lineItem : lineItemsInPeriod(account)) {
            const std::optional<QString> itemPayee = payeeOfLineItem(lineItem);
            // The matching follows the grouping of the rows: "CAFE" is found for "Cafe", and no
            // payee matches only line items without one, not those with an empty title.
            const bool same = payee ? itemPayee && itemPayee->compare(*payee, Qt::CaseInsensitive) == 0 : !itemPayee;
            if (same)
                kept.append(lineItem);
        }
    }
    return kept;
}

// Drops the finished rows and the half-built totals, so the table has 0 rows until a load ends.
// m_lineItemQuery stays: the next run asks it through answersFor whether its amounts can be used
// again.
void QVTPayeeReportTableData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                             const QString &)
{
    m_run.invalidate();
    m_payeeInfos.reset();
    m_cachedPayeeInfos.clear();
    m_untitledPayee.reset();
}

bool QVTPayeeReportTableData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                       const QString &)
{
    return m_run.loadDataForLoader(loader);
}

std::shared_ptr<QVTReportObject>
QVTPayeeReportTableData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                               const QString &objectId)
{
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId, style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                                     m_dataSource, this, qvtLocalizedString(QStringLiteral("%@ - Payee Report")),
                                     qvtLocalizedString(QStringLiteral("Payee Report")))));
    if (objectId == QLatin1String("report_subtitle")) {
        const QString text = qvtReportFormat(
            qvtLocalizedString(QStringLiteral("Summary Between %@ and %@")),
            {QVTReportTextFormat::shortDate(reportStartDate()),
             QVTReportTextFormat::shortDate(QVTReportUtilities::displayDateForEndDate(reportEndDate()))});
        return QVTReportTextFormat::newText(objectId, style->reportSubtitleAttribedStringFromString(text));
    }
    if (objectId == QLatin1String("payee_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    return nullptr;
}

QString QVTPayeeReportTableData::titleForReportTable(QVTReportTable &)
{
    return qvtLocalizedString(QStringLiteral("Payee Summary"));
}

quint64 QVTPayeeReportTableData::numberOfRowsInReportTable(QVTReportTable &)
{
    return m_payeeInfos ? quint64(m_payeeInfos->size()) : 0;
}

quint64 QVTPayeeReportTableData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return PayeeColumnCount;
}

double QVTPayeeReportTableData::reportTableWidthOfColumn(QVTReportTable &, quint64, double)
{
    return 1.0; // equal shares
}

QString QVTPayeeReportTableData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    // Valid rows run from 0 to size - 1: of 3 rows, 2 is read and 3 gives a null string. The test
    // also covers a table that asks after the rows were dropped.
    if (!m_payeeInfos || row >= quint64(m_payeeInfos->size()))
        return QString();
    const QVTPayeeInfo &info = m_payeeInfos->at(qsizetype(row));
    if (column == PayeeColumn)
        return info.payee ? *info.payee : qvtLocalizedString(QStringLiteral("No Payee"));
    if (column == AmountColumn)
        return QVTReportTextFormat::amount(info.amount, currency());
    return QStringLiteral("");
}

QString QVTPayeeReportTableData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    if (column == PayeeColumn)
        return qvtLocalizedString(QStringLiteral("Payee"));
    if (column == AmountColumn)
        return qvtLocalizedString(QStringLiteral("Amount"));
    return QStringLiteral("");
}

QColor QVTPayeeReportTableData::reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64)
{
    return QColor(Qt::white);
}

QVTTextAlignment QVTPayeeReportTableData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    return column == AmountColumn ? QVTTextAlignment::Right : QVTTextAlignment::Left;
}

std::shared_ptr<QVTPayeeLineItemSubReportData> QVTPayeeReportTableData::newLineItemSubReportForRow(quint64 row)
{
    if (!m_payeeInfos || row >= quint64(m_payeeInfos->size()))
        return nullptr;
    auto list = std::make_shared<QVTPayeeLineItemSubReportData>();
    list->setDataSource(this);
    // The payee is stored, not the row number, so the list does not depend on the row order of a
    // later load.
    list->setTitle(m_payeeInfos->at(qsizetype(row)).payee);
    list->setDisplayStyle(QVTLineItemTableData::RegisterStyle);
    list->setShowAccount(true);
    return list;
}

void QVTPayeeReportTableData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row, QObject *)
{
    QVTReportCoordinator *coordinator = table.reportCoordinator();
    // The list is null when the row no longer exists, and the click then does nothing.
    auto list = newLineItemSubReportForRow(row);
    if (!coordinator || !list)
        return;
    mirvo::Error error;
    auto layout = qvtShippedReportLayout(QStringLiteral("transactions_layout"), &error);
    if (!layout) {
        qWarning() << "The transaction list layout could not be read:" << error.localizedDescription();
        return;
    }
    coordinator->pushReportLayout(std::move(layout), list);
}

QList<QVTLineItem *> QVTPayeeReportTableData::lineItemsForLineItemTable(QVTLineItemTableData &table)
{
    // Only the subclass carries the payee that tells which line items to fetch.
    const auto *list = dynamic_cast<const QVTPayeeLineItemSubReportData *>(&table);
    if (!list) {
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(
            QStringLiteral("lineItemsForLineItemTable"), this, QStringLiteral(__FILE__), __LINE__,
            QStringLiteral("We should always have our custom subclass"));
        return {};
    }
    return lineItemsForPayee(list->title());
}
