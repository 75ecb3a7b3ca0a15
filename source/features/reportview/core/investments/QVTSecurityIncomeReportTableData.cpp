/*
 * Flattens the incomes of the source accounts' securities into one list of rows and answers the
 * report table from that list. Loading goes through m_run, whose steps fetch the accounts, turn
 * one account at a time into rows and close the list with a grand total. Dates, currency, calendar
 * and accounts are not stored but asked of the data source whenever they are needed. A click on an
 * income row opens a list of transactions that carries two ids, and that list comes back to this
 * object for its line items.
 */
#include "QVTSecurityIncomeReportTableData.h"

#include "QVTInvestmentReportFormat.h"
#include "QVTInvestmentReportTableRows.h"

#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFAssertionHandler.h"
#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"
#include "reports/QVTReportUtilities.h"

#include <QDebug>

using mirvo::Decimal;
using Row = QVTReportSecurityIncomeInfo;
namespace F = QVTInvestmentReportFormat;
namespace Rows = QVTInvestmentReportTableRows;

namespace {

// Bounds the header array and the column checks, and gives the width of the active range. A new
// column also needs a header, a case in reportTableValueForColumn and a look at the literal
// extents in reportTableColumnExtentOfColumn.
constexpr quint64 kColumnCount = 3;

QString text(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

} // namespace

// The steps capture this, so m_run is tied to this very object and must not be carried over to a
// copy.
QVTSecurityIncomeReportTableData::QVTSecurityIncomeReportTableData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // A new run starts with no missing rates, or the title would go on
                               // naming gaps that an earlier run met.
                               m_missingRates.clear();
                               const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                               // Copied pointer by pointer because the run works on the base type
                               // QVTAccount. The source order is kept, which is what puts the last
                               // source account at the top of the table.
                               return std::vector<QVTAccount *>(accounts.begin(), accounts.end());
                           },
                       .processAccount =
                           [this](QVTAccount *account) {
                               // The cast back down holds because the accounts step above fills
                               // the run from a list of QVTPrimaryAccount pointers.
                               processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account));
                           },
                       .endOfRun = [this] { appendGrandTotal(); },
                       .hasResults = [this] { return m_rows.has_value(); },
                       .runDidEnd = {},
                   })
{
}

QVTSecurityIncomeReportTableData::~QVTSecurityIncomeReportTableData() = default;

QList<QVTPrimaryAccount *> QVTSecurityIncomeReportTableData::sourceAccounts() const
{
    return m_dataSource ? m_dataSource->sourceAccountsForSecurityIncomeReport(this) : QList<QVTPrimaryAccount *>();
}

QDateTime QVTSecurityIncomeReportTableData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForSecurityIncomeReport(this) : QDateTime();
}

QDateTime QVTSecurityIncomeReportTableData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForSecurityIncomeReport(this) : QDateTime();
}

QDateTime QVTSecurityIncomeReportTableData::displayEndDate() const
{
    // The end date itself is excluded from the period, see the test in
    // securityIncomeInfosForSecurityItem, so the title shows a display date derived from it.
    return QVTReportUtilities::displayDateForEndDate(reportEndDate(), calendar());
}

QVTCurrency *QVTSecurityIncomeReportTableData::currency() const
{
    return m_dataSource ? m_dataSource->currencySecurityIncomeReport(this) : nullptr;
}

mirvo::Calendar QVTSecurityIncomeReportTableData::calendar() const
{
    return m_dataSource ? m_dataSource->calendarForSecurityIncomeReport(this) : mirvo::Calendar::current();
}

QVTAccountsPackage *QVTSecurityIncomeReportTableData::accountsPackage() const
{
    // Asks the data source afresh, and takes the package of the last source account. Without
    // source accounts there is no package and the answer is null.
    const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
    return accounts.isEmpty() ? nullptr : accounts.last()->accountsPackage();
}

bool QVTSecurityIncomeReportTableData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                                const QString &)
{
    return m_run.loadDataForLoader(loader);
}

void QVTSecurityIncomeReportTableData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                                      const QString &)
{
    // The rows go along with the state of the run: m_rows is what hasResults looks at, so leaving
    // it filled would make old results pass for a finished load.
    m_run.invalidate();
    m_rows.reset();
    m_missingRates.clear();
}

// Appends the block of one account: for a security with income a heading, its income rows and its
// total, then one total for the account. With incomes of 12 and 8 on one security and 5 on
// another, that makes eight rows, with security totals of 20 and 5 and an account total of 25.
void QVTSecurityIncomeReportTableData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    // Created before the portfolio is looked at, so an account without income still counts as a
    // result. An empty optional after a run thus means that no account was processed.
    if (!m_rows)
        m_rows.emplace();
    QVTAccountPortfolio portfolio(account);
    portfolio.loadData();
    Decimal accountTotal;
    for (QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
        // The incomes are fetched before the heading is written, so a security with nothing in the
        // period leaves no heading and no zero total behind.
        const QList<Row> incomes = securityIncomeInfosForSecurityItem(item, account);
        if (incomes.isEmpty())
            continue;
        const QString name = item->security()->displaySymbolAndName();
        Row heading;
        heading.rowType = Row::SecurityHeading;
        heading.title = qvtReportFormat(QStringLiteral("%@ (%@)"), {name, account->name()});
        m_rows->append(heading);
        Decimal total;
        // The amounts were converted to the report currency when the rows were made, so incomes of
        // securities in different currencies can be added up further down.
        for (const Row &row : incomes)
            total += row.amount.value_or(Decimal());
        m_rows->append(incomes);
        Row securityTotal;
        securityTotal.rowType = Row::SecurityTotal;
        securityTotal.title = qvtReportFormat(QStringLiteral("%@ %@ (%@)"), {text("Total"), name, account->name()});
        securityTotal.amount = total;
        m_rows->append(securityTotal);
        accountTotal += total;
    }
    // Written even if no security had income, in which case the account shows as a single total
    // line of zero.
    Row total;
    total.rowType = Row::AccountTotal;
    total.title = qvtReportFormat(text("Total in %@"), {account->name()});
    total.amount = accountTotal;
    m_rows->append(total);
}

// Makes the income rows of one security for the report period, in the order in which the item
// lists its incomes. An empty list tells processAccountSnapShot to skip the security.
QList<Row> QVTSecurityIncomeReportTableData::securityIncomeInfosForSecurityItem(QVTPortfolioSecurityItem *item,
                                                                                QVTPrimaryAccount *account)
{
    QVTSecurity *security = item->security();
    QVTCurrency *reportCurrency = currency();
    bool found = true;
    // Looked up once per security and used for each of its incomes, whatever their dates.
    // m_missingRates is handed in by pointer, and titleForReportTable later builds its note from
    // it.
    const Decimal rate = F::rate(account->accountsPackage(), security->currency(), reportCurrency, &m_missingRates, &found);
    // A missing rate is logged and does not stop the load; the rows are still made with the rate
    // that came back.
    if (!found)
        qInfo().noquote() << qvtReportFormat(QStringLiteral("didn't find ex. rate for security currency %@ and report %@"),
                                             {security->currency() ? security->currency()->code() : QString(),
                                              reportCurrency ? reportCurrency->code() : QString()});
    const QDateTime start = reportStartDate();
    const QDateTime end = reportEndDate();
    QList<Row> rows;
    for (const QVTSecurityIncome *income : item->incomes()) {
        // The period includes its start and excludes its end. From 1 January 00:00 to 1 February
        // 00:00, an income at 31 January 18:00 counts and one at 1 February 00:00 belongs to the
        // next period, so adjoining periods never share an income.
        if (income->incomeDate() < start || !(income->incomeDate() < end))
            continue;
        Row row;
        row.rowType = Row::Income;
        // An income may lack a line item, and a line item a transaction or type, so each link is
        // tested. A broken chain leaves the title empty and still keeps the amount.
        const QVTLineItem *lineItem = income->lineItem();
        const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
        const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
        row.title = type ? type->localizedName() : QString();
        row.amount = F::converted(income->incomeAmount().value_or(Decimal()), rate);
        row.date = income->incomeDate();
        row.securityID = security->uniqueID();
        const QVTAccount *incomeAccount = lineItem ? lineItem->account() : nullptr;
        // The account of the line item goes first, as the drill-down searches by this id and has
        // to look where the transaction is booked. The account being processed stands in if the
        // line item has none.
        row.accountID = incomeAccount ? incomeAccount->uniqueID() : account->uniqueID();
        rows.append(row);
    }
    return rows;
}

// Adds up the income rows alone, because the list already holds their sums as well. With incomes
// of 12, 8 and 5 the total is 25; taking in the security totals and the account total would give
// 75.
void QVTSecurityIncomeReportTableData::appendGrandTotal()
{
    // No account was processed. Adding a row here would create results for an empty report.
    if (!m_rows)
        return;
    Decimal total;
    for (const Row &row : std::as_const(*m_rows))
        if (row.rowType == Row::Income)
            total += row.amount.value_or(Decimal());
    Row grand;
    grand.rowType = Row::GrandTotal;
    grand.title = text("Total");
    grand.amount = total;
    m_rows->append(grand);
}

// May answer null, so the table methods test the pointer and fall back to a blank text, a white
// cell or a plain extent.
const Row *QVTSecurityIncomeReportTableData::rowAt(quint64 row) const
{
    return Rows::rowAt(m_rows, row);
}

std::shared_ptr<QVTReportObject>
QVTSecurityIncomeReportTableData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                        const QString &objectId)
{
    return Rows::newTitleOrTable(coordinator, objectId, text("Security Income"), QStringLiteral("income_table"), this);
}

QString QVTSecurityIncomeReportTableData::titleForReportTable(QVTReportTable &)
{
    // The note on missing rates depends on the last load, so the title can differ before and after
    // loading even for the same dates.
    return F::withMissingRatesNote(qvtReportFormat(text("Security Income Detail %@ - %@"),
                                                   {F::shortDate(reportStartDate()), F::shortDate(displayEndDate())}),
                                   m_missingRates);
}

quint64 QVTSecurityIncomeReportTableData::numberOfRowsInReportTable(QVTReportTable &)
{
    return m_rows ? quint64(m_rows->size()) : 0;
}

quint64 QVTSecurityIncomeReportTableData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return kColumnCount;
}

double QVTSecurityIncomeReportTableData::reportTableWidthOfColumn(QVTReportTable &, quint64, double)
{
    return 1;
}

QString QVTSecurityIncomeReportTableData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    // The order has to match the column numbers in reportTableValueForColumn, where 0 is the date,
    // 1 the type and 2 the amount.
    static const char *const headers[kColumnCount] = {"Date", "Type", "Amount"};
    return column < kColumnCount ? text(headers[column]) : QString();
}

QString QVTSecurityIncomeReportTableData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    if (!info || column >= kColumnCount)
        return QString();
    // Income rows fill the three columns, with the title in column 1. The other rows have no date
    // and put their title in column 0, where reportTableColumnExtentOfColumn gives it more room.
    if (info->rowType == Row::Income) {
        switch (column) {
        case 0: return F::shortDate(info->date);
        case 1: return info->title;
        default: return F::money(info->amount, currency());
        }
    }
    if (column == 0)
        return info->title;
    // A security heading has no amount, so its last column stays blank.
    if (column == 2 && info->rowType != Row::SecurityHeading)
        return F::money(info->amount, currency());
    return QString();
}

QColor QVTSecurityIncomeReportTableData::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64,
                                                                                quint64 row)
{
    const Row *info = rowAt(row);
    const QVTReportStyle &style = F::style(table);
    if (!info)
        return QColor(Qt::white);
    // The account total has a colour of its own, while security totals and the grand total share
    // the summary colour.
    if (info->rowType == Row::AccountTotal)
        return style.reportTableTotalRowBackgroundColor();
    if (info->rowType == Row::SecurityTotal || info->rowType == Row::GrandTotal)
        return style.reportTableSummaryRowBackgroundColor();
    return QColor(Qt::white);
}

QVTTextAlignment QVTSecurityIncomeReportTableData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column,
                                                                                     quint64)
{
    return column == 2 ? QVTTextAlignment::Right : QVTTextAlignment::Left;
}

quint64 QVTSecurityIncomeReportTableData::reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    if (!info || column != 0 || info->rowType == Row::Income)
        return 1;
    // A heading runs across the whole row. A total covers the first two columns and leaves the
    // third free for its amount.
    return info->rowType == Row::SecurityHeading ? 3 : 2;
}

double QVTSecurityIncomeReportTableData::reportTableIndentationForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    // Insets the dates of the income rows, which sets them off from the heading above and the
    // total below.
    return info && column == 0 && info->rowType == Row::Income ? 15 : 0;
}

double QVTSecurityIncomeReportTableData::reportTableLineThicknessForRow(QVTReportTable &, quint64 row)
{
    return Rows::lineThicknessBelowSecurityTotals(m_rows, row);
}

QVTReportTableCellRange
QVTSecurityIncomeReportTableData::reportTableActiveCellRangeForProposedRange(QVTReportTable &,
                                                                             const QVTReportTableCellRange &proposed)
{
    return Rows::runOfRowsAround(m_rows, proposed.cellLocation.row, Row::Income, kColumnCount);
}

std::shared_ptr<QVTSecurityIncomeReportLineItemSubreportData>
QVTSecurityIncomeReportTableData::newLineItemSubReportForRow(quint64 row)
{
    // Headings and totals open nothing, and neither does an income row that lacks one of the two
    // ids, since the line items could not be found again without them.
    const Row *info = rowAt(row);
    if (!info || info->rowType != Row::Income || info->securityID.isEmpty() || info->accountID.isEmpty())
        return nullptr;
    auto list = std::make_shared<QVTSecurityIncomeReportLineItemSubreportData>();
    // Makes the new list come back to lineItemsForLineItemTable of this object, which reads the
    // two ids set below.
    list->setDataSource(this);
    list->securityID = info->securityID;
    list->accountID = info->accountID;
    return list;
}

void QVTSecurityIncomeReportTableData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row,
                                                                         QObject *)
{
    // The row alone decides; the clicked column plays no part. A null answer means the row has no
    // transactions to show.
    if (auto list = newLineItemSubReportForRow(row))
        F::pushLayout(table, QStringLiteral("transactions_layout"), list);
}

quint64 QVTSecurityIncomeReportTableData::reportTableRegionBreakRowForRowIndex(QVTReportTable &, quint64 rowIndex,
                                                                               quint64 count)
{
    return Rows::regionBreakRowKeepingSecurityTotals(m_rows, rowIndex, count);
}

QList<QVTLineItem *> QVTSecurityIncomeReportTableData::lineItemsForLineItemTable(QVTLineItemTableData &table)
{
    // The ids live in the subclass, so a table of another type cannot be answered. It is reported
    // as a failed assertion and gets an empty list.
    const auto *list = dynamic_cast<const QVTSecurityIncomeReportLineItemSubreportData *>(&table);
    if (!list) {
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(
            QStringLiteral("lineItemsForLineItemTable"), this, QStringLiteral(__FILE__), __LINE__,
            QStringLiteral("We should always have our custom subclass"));
        return {};
    }
    // Only the income lines, as the table lists them.
    return Rows::securityLineItems(accountsPackage(), list->accountID, list->securityID, reportStartDate(),
                                   reportEndDate(), [](const QVTLineItem &lineItem) {
                                       // Two conditions must hold together: the distribution code
                                       // is 1 or 3, and the line item has a security income
                                       // attached.
                                       const qint32 distribution = lineItem.securityDistribution();
                                       return (distribution == 1 || distribution == 3) && lineItem.securityIncome();
                                   });
}
