/*
 * Lists the sales of securities made in the report's period with their short and long term gains,
 * and serves them to a report table. The pass run takes the steps given in the constructor: fetch
 * the accounts, turn each one's portfolio into rows, then add the grand total. All rows go into
 * one optional list, whose absence means that nothing has been computed. The table methods compute
 * no gains themselves; they look a row up by index and choose text, colour, span and click
 * behaviour mainly from its row type. Accounts, period, currency and calendar come from the data
 * source.
 */
#include "QVTCapitalGainsReportTableData.h"

#include "QVTInvestmentReportFormat.h"
#include "QVTInvestmentReportTableRows.h"

#include "QVTLineItemTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <QCoreApplication>

using mirvo::Decimal;
using Row = QVTReportCapGainsInfo;
namespace F = QVTInvestmentReportFormat;
namespace Rows = QVTInvestmentReportTableRows;

namespace {

constexpr quint64 kColumnCount = 8;

QString text(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// A gain that is not set counts as zero, so a sale with only a long term gain leaves the short
// term sum as it was.
void addGains(const Row &row, Decimal &shortGain, Decimal &longGain)
{
    shortGain += row.shortGain.value_or(Decimal());
    longGain += row.longGain.value_or(Decimal());
}

} // namespace

QVTCapitalGainsReportTableData::QVTCapitalGainsReportTableData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // Processing the accounts adds to this collection, so it starts
                               // empty; otherwise the title would still name rates that only an
                               // earlier pass lacked.
                               m_missingRates.clear();
                               const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                               return std::vector<QVTAccount *>(accounts.begin(), accounts.end());
                           },
                       .processAccount =
                           [this](QVTAccount *account) {
                               // The cast back is valid because the accounts step above hands out
                               // primary accounts only.
                               processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account));
                           },
                       .endOfRun = [this] { appendGrandTotal(); },
                       .hasResults = [this] { return m_rows.has_value(); },
                       .runDidEnd = {},
                   })
{
}

QVTCapitalGainsReportTableData::~QVTCapitalGainsReportTableData() = default;

QList<QVTPrimaryAccount *> QVTCapitalGainsReportTableData::sourceAccounts() const
{
    // Without a data source this answers no accounts, and the getters below fall back to the
    // current calendar, a null currency and null dates.
    return m_dataSource ? m_dataSource->sourceAccountsForCapitalGainsReport(this) : QList<QVTPrimaryAccount *>();
}

mirvo::Calendar QVTCapitalGainsReportTableData::calendar() const
{
    return m_dataSource ? m_dataSource->calendarForCapitalGainsReport(this) : mirvo::Calendar::current();
}

QVTCurrency *QVTCapitalGainsReportTableData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForCapitalGainsReport(this) : nullptr;
}

QDateTime QVTCapitalGainsReportTableData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForCapitalGainsReport(this) : QDateTime();
}

QDateTime QVTCapitalGainsReportTableData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForCapitalGainsReport(this) : QDateTime();
}

bool QVTCapitalGainsReportTableData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                              const QString &)
{
    return m_run.loadDataForLoader(loader);
}

void QVTCapitalGainsReportTableData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                                    const QString &)
{
    m_run.invalidate();
    // Reset to no value rather than to an empty list: the run's results check asks whether the
    // list exists, and an empty one would still count as computed.
    m_rows.reset();
    m_missingRates.clear();
}

void QVTCapitalGainsReportTableData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    // The list is made even for an account that turns out to have no sales, so a pass over such
    // accounts still has results and ends with a grand total of zero. With no accounts at all it
    // stays unset.
    if (!m_rows)
        m_rows.emplace();
    QVTAccountPortfolio portfolio(account);
    portfolio.loadData();
    QList<Row> rows;
    for (QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems())
        rows.append(realizedCapGainsInfoForPortfolioSecurityItem(item, account));
    // An account without sales in the period adds nothing, not even a total row of its own.
    if (rows.isEmpty())
        return;
    Decimal shortGain, longGain;
    // Only the security totals are summed, since the sale rows beside them hold the same amounts.
    // Sales of 30 and 20 with their total of 50 give 50 here; summing every row would give 100.
    for (const Row &row : std::as_const(rows))
        if (row.rowType == Row::SecurityTotal)
            addGains(row, shortGain, longGain);
    Row total;
    total.rowType = Row::AccountTotal;
    total.title = qvtReportFormat(text("%@ Total"), {account->name()});
    total.shortGain = shortGain;
    total.longGain = longGain;
    rows.append(total);
    m_rows->append(rows);
}

// Returns the block of one security in one account: a heading, its sales in lot order, then a
// total; or nothing when no sale falls into the period. Amounts are converted into the report's
// currency sale by sale, so the totals built from these rows need no conversion.
QList<Row> QVTCapitalGainsReportTableData::realizedCapGainsInfoForPortfolioSecurityItem(QVTPortfolioSecurityItem *item,
                                                                                       QVTPrimaryAccount *account)
{
    const mirvo::DateComponents year = F::minusOneYear();
    const mirvo::Calendar reportCalendar = calendar();
    const QDateTime start = reportStartDate();
    const QDateTime end = reportEndDate();
    // One rate serves every sale of the block. The collection passed along is the one from which
    // the table title builds its note on missing rates.
    const Decimal rate = F::rate(account->accountsPackage(), account->currency(), currency(), &m_missingRates);

    // Every sale in the period is listed, also when the gains of the
    // security net to zero: a tax listing must not lose real sales.
    QList<Row> sales;
    for (const QVTSecurityLot *lot : item->lots()) {
        for (const QVTSecurityLotSale *sale : lot->sales()) {
            // The period is half open: a sale exactly at the start is listed, one exactly at the
            // end is not, so adjoining periods that share a boundary never list the same sale
            // twice.
            if (sale->saleDate() < start || !(sale->saleDate() < end))
                continue;
            Row row;
            row.rowType = Row::Sale;
            // The two calls differ only in whether the year is passed as the third or the fourth
            // argument. Swapping them would swap the S Gain and L Gain columns.
            const Decimal longPart = sale->realizedCapitalGainsFromDate(start, end, year, std::nullopt, reportCalendar);
            const Decimal shortPart = sale->realizedCapitalGainsFromDate(start, end, std::nullopt, year, reportCalendar);
            // The line item, its transaction and the transaction's type may each be null; the
            // activity text is then empty, but the sale is still listed.
            const QVTTransaction *transaction = sale->lineItem() ? sale->lineItem()->transaction() : nullptr;
            const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
            row.activity = type ? type->localizedName() : QString();
            row.lineItem = sale->lineItem();
            row.sellDate = sale->saleDate();
            row.proceeds = F::converted(sale->grossProceeds().value_or(Decimal()), rate);
            row.cost = F::converted(sale->costBasis(), rate);
            row.openDate = lot->purchaseDate();
            row.quantity = sale->numberOfSoldShares();
            // At most one of the two gains is set, the long one being tried first. When both are
            // zero, both stay unset and the sale adds nothing to the totals.
            if (!longPart.isZero())
                row.longGain = F::converted(longPart, rate);
            else if (!shortPart.isZero())
                row.shortGain = F::converted(shortPart, rate);
            sales.append(row);
        }
    }
    if (sales.isEmpty())
        return {};
    const QStringList names{item->security()->displayNameLong(), account->name()};
    Row heading;
    heading.rowType = Row::SecurityHeading;
    heading.title = qvtReportFormat(QStringLiteral("%@ (%@)"), names);
    Row total;
    total.rowType = Row::SecurityTotal;
    total.title = qvtReportFormat(text("%@ (%@) Total"), names);
    Decimal shortGain, longGain;
    for (const Row &row : std::as_const(sales))
        addGains(row, shortGain, longGain);
    total.shortGain = shortGain;
    total.longGain = longGain;
    // The order matters: the total closes the block, and the region break method looks for totals
    // so as not to return one as the break row.
    QList<Row> rows{heading};
    rows.append(sales);
    rows.append(total);
    return rows;
}

// Runs as the last step of a pass, after all accounts have appended their rows, so the total
// covers them all and ends the list.
void QVTCapitalGainsReportTableData::appendGrandTotal()
{
    if (!m_rows)
        return;
    Decimal shortGain, longGain;
    // Sales only, because each gain appears again in its security total and its account total. A
    // single sale of 50 would otherwise count as 150.
    for (const Row &row : std::as_const(*m_rows))
        if (row.rowType == Row::Sale)
            addGains(row, shortGain, longGain);
    Row total;
    total.rowType = Row::GrandTotal;
    total.title = text("Total");
    total.shortGain = shortGain;
    total.longGain = longGain;
    m_rows->append(total);
}

const Row *QVTCapitalGainsReportTableData::rowAt(quint64 row) const
{
    return Rows::rowAt(m_rows, row);
}

std::shared_ptr<QVTReportObject>
QVTCapitalGainsReportTableData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                      const QString &objectId)
{
    return Rows::newTitleOrTable(coordinator, objectId, text("Capital Gains"), QStringLiteral("capital_gains_table"), this);
}

QString QVTCapitalGainsReportTableData::titleForReportTable(QVTReportTable &)
{
    // The note depends on what the pass has collected, so the title can differ before and after
    // the data is loaded.
    return F::withMissingRatesNote(text("Realized Short & Long Term Capital Gains"), m_missingRates);
}

quint64 QVTCapitalGainsReportTableData::numberOfRowsInReportTable(QVTReportTable &)
{
    return m_rows ? quint64(m_rows->size()) : 0;
}

quint64 QVTCapitalGainsReportTableData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return kColumnCount;
}

double QVTCapitalGainsReportTableData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    if (column == 0)
        return 60;
    // Shares of what the first column leaves; fractions of the whole width
    // taken as points would run past the table's right edge.
    return column == 7 ? 1.0 / 6 : 1.0 / 7;
}

QString QVTCapitalGainsReportTableData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    static const char *const headers[kColumnCount] = {"Security", "Quantity", "Open", "Cost", "Close", "Proceeds",
                                                      "S Gain", "L Gain"};
    // The lot's opening and closing dates: the catalogue's "Open" and
    // "Close" are the commands, so these are looked up in a context of their own.
    static const char *const dates[kColumnCount] = {
        nullptr, nullptr, QT_TRANSLATE_NOOP("QVTCapitalGainsReport", "Open"), nullptr,
        QT_TRANSLATE_NOOP("QVTCapitalGainsReport", "Close"), nullptr, nullptr, nullptr};
    // Has to come before the lookups below, which index both arrays by column.
    if (column >= kColumnCount)
        return QString();
    // Only columns 2 and 4 have an entry among the dates; the other columns take their header from
    // the general catalogue.
    return dates[column] ? QCoreApplication::translate("QVTCapitalGainsReport", dates[column]) : text(headers[column]);
}

QString QVTCapitalGainsReportTableData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    if (!info)
        return QString();
    const QVTCurrency *money = currency();
    switch (column) {
    // Sale rows carry an activity and no title; headings and totals carry a title and no activity.
    case 0: return info->rowType == Row::Sale ? info->activity : info->title;
    case 1: return info->quantity ? info->quantity->toString() : QString();
    case 2: return F::shortDate(info->openDate);
    case 3: return F::money(info->cost, money);
    case 4: return F::shortDate(info->sellDate);
    case 5: return F::money(info->proceeds, money);
    case 6: return F::money(info->shortGain, money);
    case 7: return F::money(info->longGain, money);
    default: return QString();
    }
}

QColor QVTCapitalGainsReportTableData::saleWithoutLineItemColor()
{
    return QColor::fromRgbF(1.0f, 0.0f, 0.0f, 0.2f);
}

QColor QVTCapitalGainsReportTableData::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64, quint64 row)
{
    const Row *info = rowAt(row);
    if (!info)
        return QColor(Qt::white);
    const QVTReportStyle &style = F::style(table);
    switch (info->rowType) {
    // Security totals and the grand total share the summary colour, while account totals have one
    // of their own. A sale without a line item is tinted translucent red, and it cannot be clicked
    // either.
    case Row::SecurityTotal:
    case Row::GrandTotal: return style.reportTableSummaryRowBackgroundColor();
    case Row::AccountTotal: return style.reportTableTotalRowBackgroundColor();
    case Row::Sale: return info->lineItem ? QColor(Qt::white) : saleWithoutLineItemColor();
    default: return QColor(Qt::white);
    }
}

QVTTextAlignment QVTCapitalGainsReportTableData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column,
                                                                                   quint64)
{
    return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

quint64 QVTCapitalGainsReportTableData::reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    if (!info)
        return 1;
    if (info->rowType == Row::SecurityHeading)
        return kColumnCount;
    // The title spreads over columns 0 to 5, which totals leave empty, and stops short of columns
    // 6 and 7, where the two gains stand. A heading has no figures and takes the whole width.
    if (column == 0 && (info->rowType == Row::SecurityTotal || info->rowType == Row::AccountTotal))
        return 6;
    return 1;
}

double QVTCapitalGainsReportTableData::reportTableIndentationForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const Row *info = rowAt(row);
    if (!info || info->rowType != Row::Sale)
        return 0;
    // The indent in the first column sets the sales in under their security's heading, which has
    // none.
    return column == 0 ? 10 : column == 7 ? 12 : 0;
}

double QVTCapitalGainsReportTableData::reportTableLineThicknessForRow(QVTReportTable &, quint64 row)
{
    return Rows::lineThicknessBelowSecurityTotals(m_rows, row);
}

QVTReportTableCellRange
QVTCapitalGainsReportTableData::reportTableActiveCellRangeForProposedRange(QVTReportTable &,
                                                                           const QVTReportTableCellRange &proposed)
{
    const Row *info = rowAt(proposed.cellLocation.row);
    // Of the rows built here only sales can have a line item, so only they become active, always
    // over the full row whichever cell was proposed. Other rows get an empty range.
    if (info && info->lineItem)
        return QVTReportTableCellRangeMake(0, proposed.cellLocation.row, kColumnCount, 1);
    return QVTReportTableCellRangeMake(0, 0, 0, 0);
}

void QVTCapitalGainsReportTableData::reportTableDidClickOnActiveColumn(QVTReportTable &, quint64, quint64 row,
                                                                       QObject *view)
{
    const Row *info = rowAt(row);
    if (!info || !info->lineItem)
        return;
    QVTLineItemTableData::displayClickedLineItem(info->lineItem, view);
}

// Looks backwards through at most five rows for one that is not a security total, so that a break
// does not part a total from the sales above it. With rowIndex 10 and count 20, s is 24 and m is
// 5: rows 28 down to 24 are tried, and if 28 is a security total, 27 is returned. With rowIndex 10
// and count 4, rows 13 down to 10 are tried.
quint64 QVTCapitalGainsReportTableData::reportTableRegionBreakRowForRowIndex(QVTReportTable &, quint64 rowIndex,
                                                                             quint64 count)
{
    const quint64 s = count <= 5 ? rowIndex : rowIndex + count - 6;
    const quint64 m = count <= 5 ? count : 5;
    // The comparison comes before the decrement, so row s is still tried and the unsigned index is
    // not used after wrapping when s is 0.
    for (quint64 row = s + m; row-- > s;) {
        const Row *info = rowAt(row);
        // An index without a row ends the search as well and is returned as it is.
        if (!info || info->rowType != Row::SecurityTotal)
            return row;
    }
    // Reached when every row tried is a security total, or when count is 0; in the latter case the
    // result is rowIndex itself.
    return s + m;
}
