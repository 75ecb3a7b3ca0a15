/*
 * Computes what each investment account's securities returned over a period and presents it as a
 * table, either one row per account or every movement in detail. The pass run asks for the
 * accounts, calls processAccountSnapShot for each and ends with appendGrandTotal; all of them
 * append to m_rows, which the table methods then read. Amounts are converted to the report
 * currency on the way in, and currencies without a rate are gathered in m_missingRates for the
 * title. A click on the summary opens a detail table, and a click on a detail movement opens its
 * transactions.
 */
#include "QVTROISummaryReportTableData.h"

#include "QVTInvestmentReportFormat.h"
#include "QVTInvestmentReportTableRows.h"

#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNSDecimalNumber_Utils.h"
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

#include <algorithm>

using mirvo::Decimal;
using Row = QVTReportROISummaryInfo;
namespace F = QVTInvestmentReportFormat;
namespace Rows = QVTInvestmentReportTableRows;

namespace {

constexpr quint64 kColumnCount = 6;

QString text(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// The start belongs to the period and the end does not. For 1 January to 1 February, a sale at
// midnight on 1 January counts and one at midnight on 1 February falls into the next period, so
// adjoining periods never share an event.
bool inPeriod(const QDateTime &date, const QDateTime &start, const QDateTime &end)
{
    return !(date < start) && date < end;
}

// Any link from the line item to its type may be missing; the empty name then lets the caller
// choose another title.
QString transactionTypeName(const QVTLineItem *lineItem)
{
    const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    return type ? type->localizedName() : QString();
}

// The line item's own account wins. The fallback is dereferenced when there is none, so it must
// not be null.
QString accountIDOf(const QVTLineItem *lineItem, const QVTPrimaryAccount *fallback)
{
    const QVTAccount *account = lineItem ? lineItem->account() : nullptr;
    return account ? account->uniqueID() : fallback->uniqueID();
}

// Returns a fraction, not a percentage: a gain of 50 on 200 gives 0.25. A base of zero gives 0
// instead of a division by zero, so a return without any investment shows no rate. Passing through
// float limits the result to about seven digits.
double percentFor(const Decimal &gain, const Decimal &base)
{
    if (base.isZero())
        return 0.0;
    return double(float(qvtfDecimalNumberByDividingBy(gain, base).toDouble()));
}

} // namespace

QVTROISummaryReportTableData::QVTROISummaryReportTableData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // The missing rates are gathered afresh for each run, so the
                               // title's note does not carry over currencies from an earlier one.
                               m_missingRates.clear();
                               const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                               // The accounts are handed over in the reverse of the data source's
                               // order. Rows are appended as accounts are processed, so the order
                               // of processing decides the order in the table.
                               return std::vector<QVTAccount *>(accounts.rbegin(), accounts.rend());
                           },
                       .processAccount =
                           [this](QVTAccount *account) {
                               // The cast holds because the accounts step above hands out nothing
                               // but QVTPrimaryAccount pointers.
                               processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account));
                           },
                       .endOfRun = [this] { appendGrandTotal(); },
                       .hasResults = [this] { return m_rows.has_value(); },
                       .runDidEnd = {},
                   })
{
}

QVTROISummaryReportTableData::~QVTROISummaryReportTableData() = default;

// Without a data source this and the getters below fall back to neutral values: no accounts, the
// current calendar, no currency and invalid dates.
QList<QVTPrimaryAccount *> QVTROISummaryReportTableData::sourceAccounts() const
{
    return m_dataSource ? m_dataSource->sourceAccountsForROISummaryReport(this) : QList<QVTPrimaryAccount *>();
}

mirvo::Calendar QVTROISummaryReportTableData::calendar() const
{
    return m_dataSource ? m_dataSource->calendarForROISummaryReport(this) : mirvo::Calendar::current();
}

QVTCurrency *QVTROISummaryReportTableData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForROISummaryReport(this) : nullptr;
}

QDateTime QVTROISummaryReportTableData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForROISummaryReport(this) : QDateTime();
}

QDateTime QVTROISummaryReportTableData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForROISummaryReport(this) : QDateTime();
}

// The period's end is exclusive, so the title and the closing row show the date derived from it,
// while the period tests use reportEndDate itself.
QDateTime QVTROISummaryReportTableData::displayEndDate() const
{
    return QVTReportUtilities::displayDateForEndDate(reportEndDate(), calendar());
}

// Takes the package of the last source account to stand for all of them; null when there are no
// accounts.
QVTAccountsPackage *QVTROISummaryReportTableData::accountsPackage() const
{
    const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
    return accounts.isEmpty() ? nullptr : accounts.last()->accountsPackage();
}

// --- loading ------------------------------------------------------------------------

bool QVTROISummaryReportTableData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                            const QString &)
{
    return m_run.loadDataForLoader(loader);
}

void QVTROISummaryReportTableData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                                  const QString &)
{
    // The run, the rows and the missing rates go together, because the rows tell the run whether
    // it has results. Pointers from rowAt are invalid after this.
    m_run.invalidate();
    m_rows.reset();
    m_missingRates.clear();
}

bool QVTROISummaryReportTableData::includeSecurityWithID(const QString &securityID) const
{
    // An empty list means no restriction, not that nothing is included.
    return m_limitToSecuritiesWithIDs.isEmpty() || m_limitToSecuritiesWithIDs.contains(securityID);
}

// Adds one account to the results. The account row is computed from the same detail rows in both
// modes, so summary and detail agree; only what gets appended differs.
void QVTROISummaryReportTableData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    // Created even if the account yields no rows, since hasResults looks only at whether the list
    // exists.
    if (!m_rows)
        m_rows.emplace();
    Row accountRow;
    accountRow.rowType = Row::Account;
    accountRow.title = account->name();
    const QList<Row> rows = roiSummaryInfosForAccount(account);
    Decimal start, end, invested, returned;
    // Only opening, closing and activity rows are summed. The security totals in the same list
    // already contain these amounts and would count them twice.
    for (const Row &row : rows) {
        if (row.rowType == Row::Beginning)
            start += row.amountInvested.value_or(Decimal());
        else if (row.rowType == Row::Ending)
            end += row.amountReturned.value_or(Decimal());
        else if (row.rowType == Row::Activity) {
            invested += row.amountInvested.value_or(Decimal());
            returned += row.amountReturned.value_or(Decimal());
        }
    }
    accountRow.startMarketValue = start;
    accountRow.amountInvested = invested;
    accountRow.endMarketValue = end;
    // Holds the money that came back during the period from sales and income, without the closing
    // value. The summary shows it in the Cash Out column.
    accountRow.realizedGain = returned;
    accountRow.amountReturned = returned + end;
    // With an opening value of 1000, purchases of 200, sales of 300 and a closing value of 1100,
    // the gain is (300 + 1100) - (200 + 1000) = 200, and the return is 200 / 1200, about 0.167.
    accountRow.totalGain = (returned + end) - (invested + start);
    accountRow.percentReturn = percentFor(*accountRow.totalGain, invested + start);
    if (!m_showFullDetails) {
        m_rows->append(accountRow);
        return;
    }
    m_rows->append(rows);
    accountRow.title = qvtReportFormat(text("Total in %@"), {account->name()});
    // The detail table has no column for the opening value, so it is added to the invested amount
    // here. The summary keeps the two apart in Beg. Mkt. and Cash In.
    accountRow.amountInvested = invested + start;
    m_rows->append(accountRow);
}

// Wraps the rows of each security in a heading and a total. The portfolio is local to this call,
// so its item pointers end with it; the rows carry ids and values instead.
QList<Row> QVTROISummaryReportTableData::roiSummaryInfosForAccount(QVTPrimaryAccount *account)
{
    QList<Row> rows;
    QVTAccountPortfolio portfolio(account);
    portfolio.loadData();
    for (QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
        QVTSecurity *security = item->security();
        if (!includeSecurityWithID(security->uniqueID()))
            continue;
        const QList<Row> itemRows = roiSummaryInfosForSecurityItem(item, account);
        // A security with nothing to report gets neither heading nor total.
        if (itemRows.isEmpty())
            continue;
        const QStringList names{security->displaySymbolAndName(), account->name()};
        Row heading;
        heading.rowType = Row::SecurityHeading;
        heading.title = qvtReportFormat(QStringLiteral("%@ (%@)"), names);
        rows.append(heading);
        Decimal invested, returned;
        // The opening value counts as money invested and the closing value as money returned, so
        // the gain is simply the difference between the two sums.
        for (const Row &row : itemRows) {
            invested += row.amountInvested.value_or(Decimal());
            returned += row.amountReturned.value_or(Decimal());
        }
        rows.append(itemRows);
        Row total;
        total.rowType = Row::SecurityTotal;
        total.title = qvtReportFormat(text("%@ (%@) Total"), names);
        total.amountInvested = invested;
        total.amountReturned = returned;
        total.totalGain = returned - invested;
        total.percentReturn = percentFor(*total.totalGain, invested);
        rows.append(total);
    }
    return rows;
}

// Returns the opening row, the activity in date order and the closing row for one security, or an
// empty list when there was neither a holding nor any activity.
QList<Row> QVTROISummaryReportTableData::roiSummaryInfosForSecurityItem(QVTPortfolioSecurityItem *item,
                                                                        QVTPrimaryAccount *account)
{
    QVTSecurity *security = item->security();
    QVTAccountsPackage *package = account->accountsPackage();
    QVTCurrency *reportCurrency = currency();
    const mirvo::Calendar reportCalendar = calendar();
    const QDateTime start = reportStartDate();
    const QDateTime end = reportEndDate();
    bool found = true;
    // One rate converts the opening value, every movement and the closing value, so currency
    // movements within the period do not show up as gain or loss. A missing rate is logged here
    // and also recorded for the title.
    const Decimal rate = F::rate(package, security->currency(), reportCurrency, &m_missingRates, &found);
    if (!found)
        qInfo().noquote() << qvtReportFormat(QStringLiteral("didn't find ex. rate for security currency %@ and report %@"),
                                             {security->currency() ? security->currency()->code() : QString(),
                                              reportCurrency ? reportCurrency->code() : QString()});

    Row beginning;
    beginning.rowType = Row::Beginning;
    beginning.title = text("Beg. Mkt. Value");
    beginning.shares = item->numberOfSharesOnDate(start, false);
    // Without a price at the start the opening value is zero, although the share count is still
    // shown.
    beginning.amountInvested =
        F::converted(*beginning.shares * F::price(package, security, start, reportCalendar).value_or(Decimal()), rate);
    beginning.date = start;

    QList<Row> activity;
    const auto activityRow = [&](const QDateTime &date, const QVTLineItem *lineItem, std::optional<Decimal> shares) {
        Row row;
        row.rowType = Row::Activity;
        row.date = date;
        row.shares = shares;
        row.title = transactionTypeName(lineItem);
        // Splits and other share changes may have no named transaction type. Income passes no
        // shares, so it never gets this title.
        if (row.title.isEmpty() && shares)
            row.title = text("Share Adjustment");
        // The two ids are what newLineItemSubReportForRow later needs to find the transactions
        // behind the row.
        row.securityID = security->uniqueID();
        row.accountID = accountIDOf(lineItem, account);
        return row;
    };
    for (const QVTSecurityLot *lot : item->lots()) {
        if (inPeriod(lot->purchaseDate(), start, end)) {
            Row purchase = activityRow(lot->purchaseDate(), lot->lineItem(), lot->numberOfPurchasedShares());
            // The cost basis is negated on its way into the invested amount, which the sums above
            // add up and subtract from the returns.
            purchase.amountInvested = F::converted(-lot->costBasis(), rate);
            activity.append(purchase);
        }
        // A split changes the share count only. Its row has no amounts and adds zero to every sum.
        for (const QVTSecurityLotSplit *split : lot->splits())
            if (inPeriod(split->splitDate(), start, end))
                activity.append(activityRow(split->splitDate(), split->lineItem(), split->shareAdjustment()));
        // Sales are tested by their own date, outside the purchase test, so selling a lot bought
        // before the period is still reported.
        for (const QVTSecurityLotSale *sale : lot->sales()) {
            if (!inPeriod(sale->saleDate(), start, end))
                continue;
            Row row = activityRow(sale->saleDate(), sale->lineItem(), sale->numberOfSoldShares());
            row.amountReturned = F::converted(sale->netProceeds(), rate);
            activity.append(row);
        }
    }
    for (const QVTSecurityIncome *income : item->incomes()) {
        if (!inPeriod(income->incomeDate(), start, end))
            continue;
        Row row = activityRow(income->incomeDate(), income->lineItem(), std::nullopt);
        // Income has an amount but no shares, and it counts as money returned just as sale
        // proceeds do.
        row.amountReturned = F::converted(income->incomeAmount().value_or(Decimal()), rate);
        activity.append(row);
    }
    // By date, then by the amount put in; rows without one after those with
    // one on the same day, in the order met.
    std::stable_sort(activity.begin(), activity.end(), [](const Row &a, const Row &b) {
        if (a.date != b.date)
            return a.date < b.date;
        // For one day with a sale and purchases of 500 and 200, the order becomes 200, 500, sale.
        // The comparison must stay strict, giving false for two rows without an amount, or the
        // sort has no defined result.
        if (a.amountInvested && b.amountInvested)
            return *a.amountInvested < *b.amountInvested;
        return a.amountInvested.has_value() && !b.amountInvested.has_value();
    });

    Row ending;
    ending.rowType = Row::Ending;
    ending.title = text("End Mkt. Value");
    ending.shares = item->numberOfSharesOnDate(end, false);
    // The shares are counted at the exclusive end, but the price is looked up on the displayed end
    // date, the same date the row shows.
    ending.amountReturned = F::converted(
        *ending.shares * F::price(package, security, displayEndDate(), reportCalendar).value_or(Decimal()), rate);
    ending.date = displayEndDate();

    // All three conditions are needed: a holding that was not traded still has market values to
    // report, and one bought and sold within the period has only activity.
    if (activity.isEmpty() && beginning.shares->isZero() && ending.shares->isZero())
        return {};
    QList<Row> rows{beginning};
    rows.append(activity);
    rows.append(ending);
    return rows;
}

// Runs after the last account and adds the sum over all accounts. With a single account the total
// would only repeat that account's row, so it is left out.
void QVTROISummaryReportTableData::appendGrandTotal()
{
    if (!m_rows || sourceAccounts().size() <= 1)
        return;
    Row total;
    total.rowType = Row::GrandTotal;
    total.title = text("Total");
    Decimal invested, returned, start, realized, end;
    for (const Row &row : std::as_const(*m_rows)) {
        // Each mode counts one level of rows only. In the detail table the account totals repeat
        // the security totals, so adding both would double the result.
        const bool counts = m_showFullDetails ? row.rowType == Row::SecurityTotal : row.rowType == Row::Account;
        if (!counts)
            continue;
        invested += row.amountInvested.value_or(Decimal());
        returned += row.amountReturned.value_or(Decimal());
        start += row.startMarketValue.value_or(Decimal());
        realized += row.realizedGain.value_or(Decimal());
        end += row.endMarketValue.value_or(Decimal());
    }
    total.amountInvested = invested;
    total.amountReturned = returned;
    total.startMarketValue = start;
    total.realizedGain = realized;
    total.endMarketValue = end;
    // Works for both modes. Security totals already include the opening value in the invested
    // amount and leave the start unset, so start adds zero; account rows keep it apart. Opening
    // 1000 with purchases of 200 gives a base of 1200 either way.
    const Decimal base = invested + start;
    total.totalGain = returned - base;
    total.percentReturn = percentFor(*total.totalGain, base);
    m_rows->append(total);
}

// --- objects and table --------------------------------------------------------------

const Row *QVTROISummaryReportTableData::rowAt(quint64 row) const
{
    return Rows::rowAt(m_rows, row);
}

std::shared_ptr<QVTReportObject>
QVTROISummaryReportTableData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                    const QString &objectId)
{
    return Rows::newTitleOrTable(coordinator, objectId, text("Return on Investment (ROI)"), QStringLiteral("roi_table"), this);
}

QString QVTROISummaryReportTableData::titleForReportTable(QVTReportTable &)
{
    const char *format = m_showFullDetails ? "Return on Investment (ROI) Detail %@ - %@"
                                           : "Return on Investment (ROI) Summary %@ - %@";
    // Any currencies that lacked a rate are mentioned in the title, as the totals depend on them.
    return F::withMissingRatesNote(
        qvtReportFormat(text(format), {F::shortDate(reportStartDate()), F::shortDate(displayEndDate())}), m_missingRates);
}

quint64 QVTROISummaryReportTableData::numberOfRowsInReportTable(QVTReportTable &)
{
    // Before the first account has been processed there is no list, and the table is empty.
    return m_rows ? quint64(m_rows->size()) : 0;
}

quint64 QVTROISummaryReportTableData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return kColumnCount;
}

double QVTROISummaryReportTableData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    if (m_showFullDetails)
        return column == 0 || column == 2 ? 60 : 1;
    return column == 5 ? 60 : 1;
}

QString QVTROISummaryReportTableData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    // Both header sets use the same six indexes, so each has to match its branch in
    // reportTableValueForColumn.
    static const char *const summary[kColumnCount] = {"Account", "Beg. Mkt.", "Cash In", "Cash Out", "End Mkt.", "Return"};
    static const char *const detail[kColumnCount] = {"Date", "Description", "Shares", "Invest.", "Return", "Return Total"};
    if (column >= kColumnCount)
        return QString();
    return text(m_showFullDetails ? detail[column] : summary[column]);
}

QString QVTROISummaryReportTableData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    if (!info)
        return QString();
    const QVTCurrency *money = currency();
    if (!m_showFullDetails) {
        switch (column) {
        case 0: return info->title;
        case 1: return F::money(info->startMarketValue, money);
        case 2: return F::money(info->amountInvested, money);
        case 3: return F::money(info->realizedGain, money);
        case 4: return F::money(info->endMarketValue, money);
        case 5: return F::percent(info->percentReturn, 3);
        default: return QString();
        }
    }
    // Titled rows have no date, so they show their title in the first column; the remaining rows
    // show the date there and the title under Description.
    const bool titled = info->rowType == Row::SecurityHeading || info->rowType == Row::SecurityTotal
                        || info->rowType == Row::Account || info->rowType == Row::GrandTotal;
    const bool totals = info->rowType == Row::SecurityTotal || info->rowType == Row::Account
                        || info->rowType == Row::GrandTotal;
    switch (column) {
    case 0: return titled ? info->title : F::shortDate(info->date);
    case 1:
        // The title of these rows already stands in column 0, so it is not repeated here.
        return info->rowType == Row::SecurityHeading || info->rowType == Row::SecurityTotal ? QString() : info->title;
    case 2: return F::shares(info->shares);
    case 3: return F::money(info->amountInvested, money);
    case 4: return F::money(info->amountReturned, money);
    // A rate of return makes sense only for a sum, so single movements leave the column blank.
    case 5: return totals ? F::percent(info->percentReturn) : QString();
    default: return QString();
    }
}

QColor QVTROISummaryReportTableData::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64, quint64 row)
{
    const Row *info = rowAt(row);
    const QVTReportStyle &style = F::style(table);
    if (!info)
        return QColor(Qt::white);
    // In the summary an account is an ordinary row and stays white; in the detail table the same
    // row type is a total and is coloured as one.
    if (!m_showFullDetails)
        return info->rowType == Row::GrandTotal ? style.reportTableTotalRowBackgroundColor() : QColor(Qt::white);
    if (info->rowType == Row::SecurityTotal)
        return style.reportTableSubtotalRowBackgroundColor();
    if (info->rowType == Row::Account || info->rowType == Row::GrandTotal)
        return style.reportTableTotalRowBackgroundColor();
    return QColor(Qt::white);
}

QVTTextAlignment QVTROISummaryReportTableData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

std::optional<QFont> QVTROISummaryReportTableData::reportTableValueFontForColumn(QVTReportTable &table, quint64,
                                                                                 quint64 row)
{
    const Row *info = rowAt(row);
    if (!info)
        return std::nullopt;
    const QVTReportStyle &style = F::style(table);
    const qreal size = style.reportTableValueFontNormalSize();
    // Follows the same distinction as the background: an account row is set as a total only in the
    // detail table.
    if (info->rowType == Row::GrandTotal || (m_showFullDetails && info->rowType == Row::Account))
        return style.reportTableValueTotalFontForSize(size);
    if (m_showFullDetails && info->rowType == Row::SecurityHeading)
        return style.reportTableValueInfoFontForSize(size);
    return std::nullopt;
}

quint64 QVTROISummaryReportTableData::reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    if (!m_showFullDetails || !info)
        return 1;
    // The heading's title takes the whole row. Totals take three columns, Date, Description and
    // Shares, because they carry no share count, and leave the amounts from column 3 on in place.
    if (info->rowType == Row::SecurityHeading)
        return column == 0 ? kColumnCount : 1;
    const bool total = info->rowType == Row::SecurityTotal || info->rowType == Row::Account || info->rowType == Row::GrandTotal;
    return column == 0 && total ? 3 : 1;
}

double QVTROISummaryReportTableData::reportTableIndentationForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    if (!info)
        return 0;
    const bool periodRow = info->rowType == Row::Activity || info->rowType == Row::Beginning || info->rowType == Row::Ending;
    if (column == 0 && periodRow)
        return 10;
    // Indents the amounts of movements and security totals, so that the account and grand totals
    // stand out from them.
    if (m_showFullDetails && column >= 3 && (periodRow || info->rowType == Row::SecurityTotal))
        return 10;
    return 0;
}

double QVTROISummaryReportTableData::reportTableLineThicknessForRow(QVTReportTable &, quint64 row)
{
    return Rows::lineThicknessBelowSecurityTotals(m_rows, row);
}

QVTReportTableCellRange
QVTROISummaryReportTableData::reportTableActiveCellRangeForProposedRange(QVTReportTable &,
                                                                         const QVTReportTableCellRange &proposed)
{
    const quint64 count = m_rows ? quint64(m_rows->size()) : 0;
    // In the summary the whole table is one active area, because a click on any row opens the same
    // detail table. In the detail table only a run of activity rows is active, as only those have
    // transactions to show.
    if (!m_showFullDetails)
        return count == 0 ? QVTReportTableCellRangeMake(0, 0, 0, 0) : QVTReportTableCellRangeMake(0, 0, kColumnCount, count);
    return Rows::runOfRowsAround(m_rows, proposed.cellLocation.row, Row::Activity, kColumnCount);
}

// The new table shares the data source, and with it the accounts, period and currency, but starts
// without rows and needs a run of its own.
std::shared_ptr<QVTROISummaryReportTableData> QVTROISummaryReportTableData::newDetailTable() const
{
    auto detail = std::make_shared<QVTROISummaryReportTableData>();
    detail->setDataSource(m_dataSource);
    detail->setShowFullDetails(true);
    return detail;
}

// Gives null for rows that have no transactions behind them, such as headings, totals and market
// values. The list gets this table as its data source and asks it for its line items, so this
// table must outlive it.
std::shared_ptr<QVTROIReportLineItemSubreportData> QVTROISummaryReportTableData::newLineItemSubReportForRow(quint64 row)
{
    const Row *info = rowAt(row);
    if (!m_showFullDetails || !info || info->rowType != Row::Activity || info->securityID.isEmpty()
        || info->accountID.isEmpty())
        return nullptr;
    auto list = std::make_shared<QVTROIReportLineItemSubreportData>();
    list->setDataSource(this);
    list->securityID = info->securityID;
    list->accountID = info->accountID;
    return list;
}

void QVTROISummaryReportTableData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row, QObject *)
{
    if (!m_showFullDetails) {
        F::pushLayout(table, QStringLiteral("roi_detail_layout"), newDetailTable());
        return;
    }
    // A null list means there is nothing to open, and the click has no effect.
    if (auto list = newLineItemSubReportForRow(row))
        F::pushLayout(table, QStringLiteral("transactions_layout"), list);
}

quint64 QVTROISummaryReportTableData::reportTableRegionBreakRowForRowIndex(QVTReportTable &, quint64 rowIndex,
                                                                           quint64 count)
{
    return Rows::regionBreakRowKeepingSecurityTotals(m_rows, rowIndex, count);
}

QList<QVTLineItem *> QVTROISummaryReportTableData::lineItemsForLineItemTable(QVTLineItemTableData &table)
{
    // The account and security ids exist only on the subclass made by newLineItemSubReportForRow.
    // Another kind of table is reported through the assertion handler and gets an empty list.
    const auto *list = dynamic_cast<const QVTROIReportLineItemSubreportData *>(&table);
    if (!list) {
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(
            QStringLiteral("lineItemsForLineItemTable"), this, QStringLiteral(__FILE__), __LINE__,
            QStringLiteral("We should always have our custom subclass"));
        return {};
    }
    // Passes the raw period limits, not the displayed end date, so the list is asked for the same
    // period that the rows were built from.
    return Rows::securityLineItems(accountsPackage(), list->accountID, list->securityID, reportStartDate(),
                                   reportEndDate());
}
