/*
 * Builds an income and expense timeline, with a row per account or category and a column per time
 * interval, and serves it to a report engine as one or more tables. A load runs through m_run:
 * processAccountSnapShot files the rows of one top-level account at a time under income or
 * expenses, and finishLoad adds headings and totals and cuts the intervals into table managers.
 * Parameters are asked of the data source on every use, while the line item query, the interval
 * bounds and the selection are kept until the load ends or is invalidated. The table callbacks
 * read the finished rows through managerForTable, so they have content to show only after a load.
 * A click on a row opens a line item list that uses this object as its data source.
 */
#include "QVTExpenseTableReportData.h"

#include "QVTCategoryReportAccounts.h"
#include "QVTExpenseTableReportLineItemSubreportData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportFormat.h"
#include "QVTReportLayout.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReportDataSources.h"
#include "reports/QVTReportUtilities.h"

#include <QDebug>

#include <algorithm>

using mirvo::Decimal;
using Row = QVTExpenseTableCategoryInfo;
using CashFlows = QList<QVTExpenseTableCategoryCashFlowInfo>;

namespace {

// Taken off the table width before reportTableWidthOfColumn shares the rest among the other
// columns.
constexpr double kCategoryColumnWidth = 190;

// A null account gives false, because dynamic_cast passes null through. isRowDrillable relies on
// this for ids it cannot resolve.
bool isCategoryWithChildren(const QVTAccount *account)
{
    const auto *category = dynamic_cast<const QVTCategory *>(account);
    return category && !category->childCategories().isEmpty();
}

} // namespace

// The steps capture this, so they are bound to this very object. hasResults asks whether the
// managers were created, not whether there are any: a load that ends with zero tables still counts
// as done.
QVTExpenseTableReportData::QVTExpenseTableReportData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // The run takes the last entry first; the rows
                               // follow the order of the top-level accounts.
                               const QList<QVTAccount *> accounts = filteredDestinationAccounts();
                               return std::vector<QVTAccount *>(accounts.rbegin(), accounts.rend());
                           },
                       .processAccount = [this](QVTAccount *account) { processAccountSnapShot(account); },
                       .endOfRun = [this] { finishLoad(); },
                       .hasResults = [this] { return m_tableDataManagers.has_value(); },
                       .runDidEnd = {},
                   })
{
}

QVTExpenseTableReportData::~QVTExpenseTableReportData() = default;

// --- parameters -------------------------------------------------------------------

QVTCurrency *QVTExpenseTableReportData::currency() const
{
    // Without a data source the parameters fall back to null, empty lists, false or invalid dates,
    // and the code further down has to cope with those.
    return m_dataSource ? m_dataSource->currencyForExpenseTableReport(this) : nullptr;
}

QList<QVTPrimaryAccount *> QVTExpenseTableReportData::sourceAccounts() const
{
    return m_dataSource ? m_dataSource->sourceAccountsForExpenseTableReport(this) : QList<QVTPrimaryAccount *>();
}

QList<QVTAccount *> QVTExpenseTableReportData::destinationAccounts() const
{
    return m_dataSource ? m_dataSource->destinationAccountsForExpenseTableReport(this) : QList<QVTAccount *>();
}

bool QVTExpenseTableReportData::includeUncategorizedLineItems() const
{
    return m_dataSource && m_dataSource->includeUncategorizedLineItemsForExpenseTableReport(this);
}

QDateTime QVTExpenseTableReportData::startDate() const
{
    return m_dataSource ? m_dataSource->startDateForExpenseTableReport(this) : QDateTime();
}

QDateTime QVTExpenseTableReportData::endDate() const
{
    return m_dataSource ? m_dataSource->endDateForExpenseTableReport(this) : QDateTime();
}

QVTAccountsPackage *QVTExpenseTableReportData::accountsPackage() const
{
    // Derived anew from the currency and the accounts on each call, and possibly null; callers
    // test it before use.
    return QVTCategoryReportAccounts::accountsPackage(currency(), sourceAccounts(), destinationAccounts());
}

mirvo::Calendar QVTExpenseTableReportData::calendar() const
{
    // Interval borders depend on the calendar, so bounds, labels and drill-down dates must all
    // come from this one. The current calendar stands in when there is no package.
    QVTAccountsPackage *package = accountsPackage();
    return package ? package->packageCalendar() : mirvo::Calendar::current();
}

QList<QVTAccount *> QVTExpenseTableReportData::filteredDestinationAccounts() const
{
    // The accounts the load walks through. A selected category that is not in this list can still
    // get a row as a child, through categoryInfosForAccount.
    return QVTCategoryReportAccounts::topLevelDestinations(destinationAccounts(), sourceAccounts());
}

// --- intervals ------------------------------------------------------------------------

QVTReportIntervalDivision QVTExpenseTableReportData::division() const
{
    // Every call works the division out again from the current parameters. Loops therefore read
    // the count once, and ensureIntervals keeps the bounds for the length of a load.
    const QDateTime start = startDate();
    const QDateTime end = endDate();
    const mirvo::Calendar cal = calendar();
    QVTReportIntervalDivision division = QVTReportUtilities::startDate(start, end, cal);
    // A range starting inside an interval and ending on an earlier day of a
    // later one is counted one interval short; the days after the last
    // interval would count nowhere, so the intervals go on to the end.
    if (division.count > 0 && end.isValid()) {
        // Two rounds at most, so dates that never reach the end cannot keep the loop going. Say a
        // monthly range from 15 January to 10 March was counted as 2: the last interval starts on
        // 1 February and ends on 1 March, before the end, so the count becomes 3. The next round
        // ends on 1 April and stops.
        for (int guard = 0; guard < 2; ++guard) {
            // With one interval the flag 0 already yields that interval's end, as in
            // intervalBounds; with more, the flag 1 yields the start of the last one, and its end
            // has to be worked out from there.
            const QDateTime last = QVTReportUtilities::dateForIntervalIndex(qint64(division.count - 1), division.type,
                                                                            division.count == 1 ? 0 : 1, cal, start);
            const QDateTime lastEnd =
                division.count == 1 ? last : QVTReportUtilities::nextDateForDate(last, division.type, cal);
            if (!lastEnd.isValid() || lastEnd >= end)
                break;
            ++division.count;
        }
    }
    return division;
}

QVTFCalendarIntervalType QVTExpenseTableReportData::intervalType() const
{
    return division().type;
}

quint64 QVTExpenseTableReportData::intervalCount() const
{
    return division().count;
}

bool QVTExpenseTableReportData::isSingleTotalForm() const
{
    // A limit of one data column selects the short form: the category and its total over the whole
    // range, with no interval columns.
    return m_dataSource && m_dataSource->maxNumberOfDataColumnsForExpenseTableReport(this) == 1;
}

quint64 QVTExpenseTableReportData::numberOfTables() const
{
    // Division rounded up, so a remainder gets a table of its own: 13 intervals at 6 columns a
    // table give (13 + 5) / 6 = 3 tables.
    const quint64 tables = (intervalCount() + maxNumberOfDataColumns() - 1) / maxNumberOfDataColumns();
    const quint64 allowed = m_dataSource ? m_dataSource->maxNumberOfDataColumnsForExpenseTableReport(this) : 0;
    // The data source's limit also caps the number of tables. The short form, with its limit of 1,
    // thus gets one table at most, and without a data source there are none.
    return std::min(tables, allowed);
}

std::pair<QDateTime, QDateTime> QVTExpenseTableReportData::intervalBounds(quint64 index) const
{
    // The bounds are half open: a line item dated exactly at the second one belongs to the next
    // interval.
    const QDateTime start = startDate();
    const QDateTime end = endDate();
    const mirvo::Calendar cal = calendar();
    const QVTFCalendarIntervalType type = intervalType();
    QDateTime from;
    QDateTime to;
    // The first interval begins at the report's start, even in the middle of a month or year; the
    // later ones begin on a border of the calendar.
    if (index == 0) {
        from = start;
        to = QVTReportUtilities::dateForIntervalIndex(qint64(0), type, 0, cal, start);
    } else {
        from = QVTReportUtilities::dateForIntervalIndex(qint64(index), type, 1, cal, start);
        to = QVTReportUtilities::nextDateForDate(from, type, cal);
    }
    // Cuts the last interval at the report's end, and also closes an interval whose own end could
    // not be computed.
    if (end.isValid() && (!to.isValid() || end < to))
        to = end;
    return {from, to};
}

QStringList QVTExpenseTableReportData::headerLabels() const
{
    const QDateTime start = startDate();
    const QDateTime end = endDate();
    const mirvo::Calendar cal = calendar();
    const QVTReportIntervalDivision intervals = division();
    QStringList labels;
    for (quint64 index = 0; index < intervals.count; ++index) {
        // One label per interval, in the same order as the amounts of a row. isLastTable counts on
        // the two having equal length.
        const QDateTime from = QVTReportUtilities::dateForIntervalIndex(qint64(index), intervals.type, 1, cal, start);
        QDateTime to = QVTReportUtilities::nextDateForDate(from, intervals.type, cal);
        if (end.isValid() && end < to)
            to = end;
        // The label is made from the interval's end, after the cut to the report's end, and not
        // from its start. Should no label come back for that moment, its short date is used.
        const QDateTime moment = QVTReportUtilities::displayDateForEndDate(to, cal);
        QString label = QVTReportUtilities::displayLabelForDate(moment, intervals.type, cal);
        if (label.isEmpty())
            label = QVTReportTextFormat::shortDate(moment);
        labels.append(label);
    }
    return labels;
}

// --- rows ----------------------------------------------------------------------------------

QVTReportLineItemQuery &QVTExpenseTableReportData::lineItemQuery()
{
    // Created on first use with the parameters of that moment and then shared by every account of
    // the load. Changed parameters take effect only after finishLoad or an invalidation has
    // dropped it.
    if (!m_lineItemQuery)
        m_lineItemQuery =
            std::make_shared<QVTReportLineItemQuery>(accountsPackage(), startDate(), endDate(), sourceAccounts());
    return *m_lineItemQuery;
}

const std::vector<std::pair<qint64, qint64>> &QVTExpenseTableReportData::ensureIntervals()
{
    // Bounds are kept as plain instants, so that sorting line items into intervals compares
    // integers. The optional is filled even when there are no intervals, which keeps an empty
    // result from being computed again.
    if (!m_intervals) {
        m_intervals.emplace();
        for (quint64 index = 0, count = intervalCount(); index < count; ++index) {
            const auto [from, to] = intervalBounds(index);
            m_intervals->push_back({qvtReportInstant(from), qvtReportInstant(to)});
        }
    }
    return *m_intervals;
}

CashFlows QVTExpenseTableReportData::cashFlowInfosForAccount(QVTAccount *account, qint32 sumType)
{
    // A null account stands for the uncategorized line items. The result is either empty or has
    // exactly one amount per interval, zeros included, and the readers of a row depend on that.
    QVTAccountsPackage *package = accountsPackage();
    if (!package || !m_dataSource) {
        qWarning() << "accountsPackage and datasource are nil - will not calculate";
        return {};
    }
    // One fetch for the whole range, bucketed by interval: the same line
    // items as a fetch per interval, since the intervals tile the range.
    const QVTReportLineItemQuery::Amounts &amounts = lineItemQuery().amounts(account);
    // Empty means that the account had no line items at all, which is not the same as a row of
    // zeros: categoryInfosForAccount adds no row of its own for such an account.
    if (amounts.empty())
        return {};
    const auto &intervals = ensureIntervals();
    QVTCurrency *reportCurrency = currency();
    std::vector<QVTAccountsPackage::AccountAmountTotal> buckets;
    buckets.reserve(intervals.size());
    // One running total per interval, in the report currency. Currency pairs without a rate are
    // gathered in m_missingRates for the report description and the warning in finishLoad.
    for (size_t index = 0; index < intervals.size(); ++index)
        buckets.emplace_back(package, sumType, reportCurrency, &m_missingRates);
    for (const QVTReportLineItemQuery::Amount &line : amounts) {
        // The last interval starting at or before the date.
        auto after = std::upper_bound(intervals.begin(), intervals.end(), line.date,
                                      [](qint64 date, const auto &bounds) { return date < bounds.first; });
        // The date lies before the first interval. With intervals starting at 0, 10 and 20, a date
        // of 12 finds the one at 20, and the step back lands on the one at 10.
        if (after == intervals.begin())
            continue;
        const auto holder = std::prev(after);
        // The search looked at the starts alone, so the end is tested here; a date at or after the
        // end of the last interval is dropped.
        if (line.date < holder->second)
            buckets[size_t(holder - intervals.begin())].add(line.amount, line.currency);
    }
    CashFlows cashFlows;
    cashFlows.reserve(qsizetype(buckets.size()));
    // The sign is turned around: line items that total 50 in an interval show as -50.
    // processAccountSnapShot takes a negative sum for an expense.
    for (const QVTAccountsPackage::AccountAmountTotal &bucket : buckets)
        cashFlows.append({bucket.total().negated()});
    return cashFlows;
}

QVTExpenseTableReportData::RowList QVTExpenseTableReportData::categoryInfosForAccount(QVTAccount *account)
{
    // Returns the rows of the descendants first and the account's own row last. Descendants of any
    // depth end up in one flat list, since each level passes on the rows of the level below.
    RowList rows;
    if (!account)
        return rows;
    Row own;
    own.cashFlowInfos = cashFlowInfosForAccount(account, 0);
    own.accountID = account->uniqueID();
    own.title = account->fullName();
    if (auto *category = dynamic_cast<QVTCategory *>(account)) {
        const QList<QVTCategory *> children = category->childCategories();
        if (!children.isEmpty()) {
            // The own row of a category with children holds just the line items booked directly on
            // it, so it gets a title of its own. The row carrying the full name is the summary
            // that processAccountSnapShot adds.
            own.title = qvtReportFormat(qvtLocalizedString(QStringLiteral("%@ - Other")), {account->fullName()});
            own.rowType = Row::ChildRow;
        }
        // The recursion tests every child against both lists, so they are turned into sets once
        // per load.
        if (!m_selection) {
            const QList<QVTAccount *> destinations = destinationAccounts();
            const QList<QVTAccount *> topLevel = filteredDestinationAccounts();
            m_selection.emplace(Selection{QSet<const QVTAccount *>(destinations.begin(), destinations.end()),
                                          QSet<const QVTAccount *>(topLevel.begin(), topLevel.end())});
        }
        for (QVTCategory *child : children) {
            // A child that was not selected gets no row, and its own children are not visited
            // either. A child that is also a top-level account is processed by the run itself and
            // would be counted twice here.
            if (!m_selection->destinations.contains(child) || m_selection->topLevel.contains(child))
                continue;
            // A child without children comes back as a top-level row and must be changed to a
            // child row; otherwise the section totals would add it on top of its parent's summary.
            // Rows that sum to zero over the range are left out.
            for (Row childRow : categoryInfosForAccount(child)) {
                childRow.rowType = Row::ChildRow;
                if (!childRow.convertedValuesSum().isZero())
                    rows.append(std::move(childRow));
            }
        }
    } else {
        own.title = account->name();
    }
    // Tests for line items and not for a zero sum, unlike the test on the child rows above.
    if (!own.cashFlowInfos.isEmpty())
        rows.append(std::move(own));
    return rows;
}

CashFlows QVTExpenseTableReportData::cashFlowsByVerticalSummingCategoryInfos(const RowList &rows, qint32 rowType) const
{
    // During a load the kept bounds give the count without working out the division again. The
    // result has an amount for every interval, even if no row matches, so total rows are always
    // full length.
    const quint64 count = m_intervals ? quint64(m_intervals->size()) : intervalCount();
    CashFlows sums;
    sums.reserve(qsizetype(count));
    for (quint64 index = 0; index < count; ++index) {
        Decimal sum;
        for (const Row &row : rows) {
            // The row type decides what is added. Section totals pass the top-level type, which
            // leaves out child rows already contained in their parent's summary. Rows without
            // amounts are skipped by the size test.
            if (row.rowType == rowType && quint64(row.cashFlowInfos.size()) > index)
                sum = sum.add(row.cashFlowInfos.at(qsizetype(index)).amount);
        }
        sums.append({sum});
    }
    return sums;
}

Row QVTExpenseTableReportData::uncategorizeExpenseTableCategoryInfo(qint32 sumType)
{
    // Called with sum type 1 for income and 2 for expenses. Without an account id the row is told
    // apart from headings and totals by its top-level type, which isRowDrillable tests.
    Row row;
    row.title = qvtLocalizedString(QStringLiteral("Uncategorized"));
    row.rowType = Row::TopLevelRow;
    row.cashFlowInfos = cashFlowInfosForAccount(nullptr, sumType);
    return row;
}

void QVTExpenseTableReportData::processAccountSnapShot(QVTAccount *account)
{
    // Created here so that finishLoad can tell nothing apart: it treats a section that was never
    // created as an empty one.
    if (!m_incomeInfos)
        m_incomeInfos.emplace();
    if (!m_expenseInfos)
        m_expenseInfos.emplace();
    const RowList rows = categoryInfosForAccount(account);
    // This also covers a null account, which yields no rows; the code below uses the pointer
    // without a test.
    if (rows.isEmpty())
        return;
    const bool parent = isCategoryWithChildren(account);
    // For a category with children all rows are child rows, its own "%@ - Other" included; any
    // other account has a single top-level row.
    const qint32 summed = parent ? Row::ChildRow : Row::TopLevelRow;
    Decimal sum;
    for (const Row &row : rows) {
        if (row.rowType == summed)
            sum = sum.add(row.convertedValuesSum());
    }
    RowList *section = nullptr;
    // With this setting the kind of account picks the section, whatever the amounts. Without it
    // the sign of the sum decides, and an account that sums to zero is left out of the report.
    if (mirvo::UserDefaults::standardUserDefaults().boolForKey(
            QString::fromLatin1(QVTCategoryDetailReportCategoryLocationBasedOnType))) {
        section = account->debit() ? &*m_expenseInfos : &*m_incomeInfos;
    } else if (sum.isNegative()) {
        section = &*m_expenseInfos;
    } else if (!sum.isZero()) {
        section = &*m_incomeInfos;
    }
    if (!section)
        return;
    // The summary goes in front of its child rows. If a child has -30 and the category itself -10,
    // the summary shows -40, and the section total adds that -40 but neither of the two child
    // rows.
    if (parent) {
        Row summary;
        summary.title = account->fullName();
        summary.accountID = account->uniqueID();
        summary.rowType = Row::TopLevelRow;
        summary.cashFlowInfos = cashFlowsByVerticalSummingCategoryInfos(rows, Row::ChildRow);
        section->append(std::move(summary));
    }
    section->append(rows);
}

void QVTExpenseTableReportData::finishLoad()
{
    // Must come first: with no accounts to process nothing has filled the bounds yet, and the
    // totals below take their length from them.
    ensureIntervals();
    RowList income = m_incomeInfos.value_or(RowList());
    RowList expenses = m_expenseInfos.value_or(RowList());
    // Added before the totals are computed, and as top-level rows, so that the uncategorized
    // amounts are part of them.
    if (includeUncategorizedLineItems()) {
        income.append(uncategorizeExpenseTableCategoryInfo(1));
        expenses.append(uncategorizeExpenseTableCategoryInfo(2));
    }
    Row incomeHeading{qvtLocalizedString(QStringLiteral("Income")), {}, Row::HeadingRow, {}};
    Row incomeTotal{qvtLocalizedString(QStringLiteral("Income Total")), cashFlowsByVerticalSummingCategoryInfos(income, Row::TopLevelRow),
                    Row::SectionTotalRow, {}};
    Row expenseHeading{qvtLocalizedString(QStringLiteral("Expenses")), {}, Row::HeadingRow, {}};
    Row expenseTotal{qvtLocalizedString(QStringLiteral("Expenses Total")), cashFlowsByVerticalSummingCategoryInfos(expenses, Row::TopLevelRow),
                     Row::SectionTotalRow, {}};
    // Amounts keep their signs, so adding both sections gives the net result: income of 100 and
    // expenses of -40 make 60.
    Row total{qvtLocalizedString(QStringLiteral("TOTAL")), cashFlowsByVerticalSummingCategoryInfos(expenses + income, Row::TopLevelRow),
              Row::GrandTotalRow, {}};

    auto rows = std::make_shared<RowList>();
    // The five extra rows are two headings, two section totals and the grand total.
    rows->reserve(income.size() + expenses.size() + 5);
    rows->append(incomeHeading);
    rows->append(income);
    rows->append(incomeTotal);
    rows->append(expenseHeading);
    rows->append(expenses);
    rows->append(expenseTotal);
    rows->append(total);
    // The managers share this list and get no copies. It must not change from here on, as row
    // numbers handed to the report engine point into it.
    m_categoryInfos = rows;
    m_incomeInfos.reset();
    m_expenseInfos.reset();

    // The total rows have an amount for each interval, so the widest row gives the number of
    // interval columns to share out.
    quint64 widest = 0;
    for (const Row &row : *rows)
        widest = std::max(widest, quint64(row.cashFlowInfos.size()));
    const QStringList labels = headerLabels();
    // From here on hasResults reports a finished load, even if the loop below adds no table.
    m_tableDataManagers.emplace();
    for (quint64 table = 0, tables = numberOfTables(); table < tables; ++table) {
        QVTExpenseTableDataReportTableManager manager;
        manager.categoryInfos = rows;
        manager.headerLabels = labels;
        manager.dataRange.location = table * maxNumberOfDataColumns();
        manager.dataRange.length = maxNumberOfDataColumns();
        // Shortens the last table to what is left. With 13 intervals and 6 columns a table the
        // ranges start at 0, 6 and 12 and are 6, 6 and 1 long.
        if (manager.dataRange.location + manager.dataRange.length > widest)
            manager.dataRange.length = widest > manager.dataRange.location ? widest - manager.dataRange.location : 0;
        m_tableDataManagers->push_back(std::move(manager));
    }
    // The rows hold what the tables show.
    m_lineItemQuery.reset();
    // Dropped so that the next load takes its bounds from the parameters of its own time.
    // m_missingRates stays, because the report description reads it later.
    m_intervals.reset();
    m_selection.reset();
    if (!m_missingRates.isEmpty()) {
        QStringList pairs;
        for (const auto &pair : m_missingRates.pairs())
            pairs.append(pair.first + QLatin1Char('/') + pair.second);
        qWarning().noquote() << "Expense timeline: converted without an exchange rate:" << pairs.join(QStringLiteral(", "));
    }
}

const QVTExpenseTableReportData::RowList &QVTExpenseTableReportData::categoryInfos() const
{
    // Gives callers a valid reference to an empty list before the first load and after an
    // invalidation.
    static const RowList none;
    return m_categoryInfos ? *m_categoryInfos : none;
}

// --- loading ------------------------------------------------------------------------------

void QVTExpenseTableReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                               const QString &)
{
    // Drops the results along with the working data, so hasResults turns false and the next
    // request loads again. Tables handed out earlier lose their manager, and managerForTable then
    // returns null for them.
    m_run.invalidate();
    m_lineItemQuery.reset();
    m_intervals.reset();
    m_selection.reset();
    m_tableDataManagers.reset();
    m_categoryInfos.reset();
    m_incomeInfos.reset();
    m_expenseInfos.reset();
}

bool QVTExpenseTableReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                         const QString &)
{
    // The loader may ask again during a run or after it. Clearing the pairs then would lose those
    // already found, so it happens only when a load is about to start.
    if (!m_run.isRunning() && !m_tableDataManagers)
        m_missingRates.clear(); // a new load collects its own
    return m_run.loadDataForLoader(loader);
}

// --- region objects ---------------------------------------------------------------------

std::shared_ptr<QVTReportObject> QVTExpenseTableReportData::reportCoordinatorNewReportObjectForId(
    QVTReportCoordinator &coordinator, const QString &objectId)
{
    if (objectId.contains(QLatin1String("expense_table_"), Qt::CaseInsensitive)) {
        if (!m_tableDataManagers)
            return nullptr;
        std::shared_ptr<QVTReportTable> found;
        // Tables are handed out in the order of the requests: a new id takes the first manager
        // without a table and so the next group of intervals. Managers with a table always come
        // before those without, so a known id is found before the first free one is reached. Once
        // none is free, an unknown id gets null.
        for (QVTExpenseTableDataReportTableManager &manager : *m_tableDataManagers) {
            if (!manager.reportTable) {
                if (found)
                    return found;
                auto table = std::make_shared<QVTReportTable>(objectId);
                table->setDataSource(this);
                manager.reportTable = table;
                manager.reportObjectID = objectId;
                return table;
            }
            if (manager.reportObjectID == objectId)
                found = manager.reportTable;
        }
        return found;
    }
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId,
                                            style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                                                m_dataSource, this, qvtLocalizedString(QStringLiteral("%@ - Expense Timeline")),
                                                qvtLocalizedString(QStringLiteral("Expense Timeline")))));
    if (objectId == QLatin1String("report_description")) {
        // The end of the range is exclusive, so it is converted to a date fit for display. The
        // currency pairs without a rate go into the text too, which is complete only after a load.
        const QString description = QVTReportTextFormat::summaryDescription(
            startDate(), QVTReportUtilities::displayDateForEndDate(endDate(), calendar()), m_missingRates);
        return QVTReportTextFormat::newText(objectId, style->reportSubtitleAttribedStringFromString(description));
    }
    return nullptr;
}

// --- tables -------------------------------------------------------------------------------

const QVTExpenseTableDataReportTableManager *QVTExpenseTableReportData::managerForTable(const QVTReportTable &table) const
{
    if (!m_tableDataManagers)
        return nullptr;
    // Tables are matched by address, not by id. The pointer returned leads into
    // m_tableDataManagers and is void once a load or an invalidation replaces that list.
    for (const QVTExpenseTableDataReportTableManager &manager : *m_tableDataManagers) {
        if (manager.reportTable.get() == &table)
            return &manager;
    }
    return nullptr;
}

bool QVTExpenseTableReportData::isLastTable(const QVTExpenseTableDataReportTableManager &manager) const
{
    // The labels cover all intervals, so the last table is the one whose range ends where they
    // end: 13 labels and a range of 12 + 1.
    return quint64(manager.headerLabels.size()) == manager.dataRange.location + manager.dataRange.length;
}

bool QVTExpenseTableReportData::isTotalColumn(const QVTExpenseTableDataReportTableManager &manager,
                                              quint64 column) const
{
    // Column 0 holds the titles, so the total stands in column 1 of the short form, and otherwise
    // right after the interval columns of the last table.
    if (isSingleTotalForm())
        return column == 1;
    return isLastTable(manager) && column == manager.dataRange.length + 1;
}

QString QVTExpenseTableReportData::formatted(const Decimal &amount) const
{
    // Without a currency there is no formatter, and the plain number is shown.
    QVTCurrency *reportCurrency = currency();
    return reportCurrency ? reportCurrency->currencyFormatter().stringFromNumber(amount) : amount.toString();
}

QString QVTExpenseTableReportData::titleForReportTable(QVTReportTable &table)
{
    QString title = qvtLocalizedString(QStringLiteral("Expense Timeline"));
    if (const auto *manager = managerForTable(table)) {
        // One interval is named by its label alone, several by the first and the last. A title set
        // in m_tableTitle overrides both.
        const QStringList labels = manager->rangeLabels();
        if (labels.size() == 1)
            title = qvtReportFormat(qvtLocalizedString(QStringLiteral("%@ %@")), {qvtLocalizedString(QStringLiteral("Income & Expenses")), labels.first()});
        else if (labels.size() > 1)
            title = qvtReportFormat(qvtLocalizedString(QStringLiteral("%@ %@-%@")), {qvtLocalizedString(QStringLiteral("Income & Expenses")), labels.first(), labels.last()});
    }
    if (!m_tableTitle.isEmpty())
        title = m_tableTitle;
    return title;
}

quint64 QVTExpenseTableReportData::numberOfRowsInReportTable(QVTReportTable &)
{
    if (!m_tableDataManagers || m_tableDataManagers->empty())
        return 0;
    // All managers share one list of rows, so the first can answer for any table.
    return quint64(m_tableDataManagers->front().categoryInfos->size());
}

quint64 QVTExpenseTableReportData::numberOfColumnsInReportTable(QVTReportTable &table)
{
    const auto *manager = managerForTable(table);
    if (!manager) {
        qWarning() << "nil table manager, return 8 coumns";
        return 8;
    }
    if (isSingleTotalForm())
        return 2;
    // The category column, the table's intervals and, in the last table alone, the total.
    return manager->dataRange.length + 1 + (isLastTable(*manager) ? 1 : 0);
}

double QVTExpenseTableReportData::reportTableWidthOfColumn(QVTReportTable &table, quint64 column, double tableWidth)
{
    if (column == 0)
        return kCategoryColumnWidth;
    if (isSingleTotalForm())
        return 1.0;
    // A single table shares the width among its real columns: six intervals and the total at a
    // width of 890 get (890 - 190) / 7 = 100 each. With several tables the divisor depends on the
    // interval count and not on the table at hand, so their columns are equally wide.
    quint64 columns = 0;
    if (m_tableDataManagers && m_tableDataManagers->size() == 1)
        columns = numberOfColumnsInReportTable(table) - 1;
    else
        columns = intervalCount() % maxNumberOfDataColumns() == 0 ? 7 : 6;
    // Keeps the division below from dividing by zero when the table has no column besides the
    // category.
    columns = std::max<quint64>(columns, 1);
    return (tableWidth - kCategoryColumnWidth) / double(columns);
}

QString QVTExpenseTableReportData::reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row)
{
    const auto *manager = managerForTable(table);
    if (!manager || row >= quint64(manager->categoryInfos->size()))
        return QString();
    const Row &info = manager->categoryInfos->at(qsizetype(row));
    if (column == 0)
        return info.title;
    // The sum runs over the whole row and not just this table's intervals, so the last table shows
    // the total of the full range.
    if (isTotalColumn(*manager, column))
        return formatted(info.convertedValuesSum());
    CashFlows cashFlows = info.cashFlowInfos;
    const QVTExpenseTableDataRange &range = manager->dataRange;
    // Cuts the row down to this table's intervals. A row without amounts fails the test, stays
    // empty and gives blank cells.
    if (quint64(cashFlows.size()) >= range.location + range.length)
        cashFlows = cashFlows.mid(qsizetype(range.location), qsizetype(range.length));
    // Column 0 has returned above, so the unsigned subtraction cannot wrap around.
    if (column - 1 < quint64(cashFlows.size()))
        return formatted(cashFlows.at(qsizetype(column - 1)).amount);
    return QStringLiteral("");
}

QString QVTExpenseTableReportData::reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column)
{
    if (column == 0)
        return qvtLocalizedString(QStringLiteral("Category"));
    const auto *manager = managerForTable(table);
    if (!manager)
        return QStringLiteral("");
    const QStringList labels = manager->rangeLabels();
    // The short form skips the interval labels, although its range may have one, so that its
    // second column is headed "Total".
    if (!isSingleTotalForm() && column - 1 < quint64(labels.size()))
        return labels.at(qsizetype(column - 1));
    return column + 1 == numberOfColumnsInReportTable(table) ? qvtLocalizedString(QStringLiteral("Total")) : QStringLiteral("");
}

QVTTextAlignment QVTExpenseTableReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column,
                                                                             quint64)
{
    return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

double QVTExpenseTableReportData::reportTableIndentationForColumn(QVTReportTable &table, quint64 column, quint64 row)
{
    const auto *manager = managerForTable(table);
    if (!manager || row >= quint64(manager->categoryInfos->size()))
        return 0;
    if (manager->categoryInfos->at(qsizetype(row)).rowType != Row::ChildRow)
        return 0;
    return column == 0 ? 25.0 : 16.0;
}

quint64 QVTExpenseTableReportData::reportTableColumnExtentOfColumn(QVTReportTable &table, quint64 column, quint64 row)
{
    const auto *manager = managerForTable(table);
    // A heading has no amounts, so its title stretches over the full width of the table.
    if (column == 0 && manager && row < quint64(manager->categoryInfos->size())
        && manager->categoryInfos->at(qsizetype(row)).rowType == Row::HeadingRow)
        return numberOfColumnsInReportTable(table);
    return 1;
}

QColor QVTExpenseTableReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64, quint64 row)
{
    const auto *manager = managerForTable(table);
    if (!manager || row >= quint64(manager->categoryInfos->size()) || !table.reportStyle())
        return QColor(Qt::white);
    switch (manager->categoryInfos->at(qsizetype(row)).rowType) {
    case Row::SectionTotalRow:
        return table.reportStyle()->reportTableSubtotalRowBackgroundColor();
    case Row::GrandTotalRow:
        return table.reportStyle()->reportTableTotalRowBackgroundColor();
    default:
        return QColor(Qt::white);
    }
}

std::optional<QFont> QVTExpenseTableReportData::reportTableValueFontForColumn(QVTReportTable &table, quint64 column,
                                                                            quint64 row)
{
    const auto *manager = managerForTable(table);
    const auto &style = table.reportStyle();
    if (!manager || !style || row >= quint64(manager->categoryInfos->size()))
        return std::nullopt;
    const qint32 type = manager->categoryInfos->at(qsizetype(row)).rowType;
    // The grand total font applies to the whole row, the subtotal font just to the title cell of a
    // section total.
    if (type == Row::GrandTotalRow)
        return style->reportTableValueTotalFontForSize(style->reportTableValueFontNormalSize());
    if (type == Row::SectionTotalRow && column == 0)
        return style->reportTableValueSubtotalFontForSize(style->reportTableValueFontNormalSize());
    return std::nullopt;
}

double QVTExpenseTableReportData::reportTableLineThicknessForColumn(QVTReportTable &table, quint64 column)
{
    const auto *manager = managerForTable(table);
    // Sets the total column apart from the intervals with a thicker line; the short form has no
    // intervals to part it from.
    if (manager && !isSingleTotalForm() && isLastTable(*manager) && column == manager->dataRange.length + 1)
        return 2.0;
    return 1.0;
}

// --- drill-down ----------------------------------------------------------------------------

bool QVTExpenseTableReportData::isRowDrillable(const Row &row, bool alsoPrimaryAccounts) const
{
    // Headings and totals have no account id either, but their row types differ.
    if (row.accountID.isEmpty())
        return row.rowType == Row::TopLevelRow; // an "Uncategorized" row
    QVTAccountsPackage *package = accountsPackage();
    QVTAccount *account = package ? package->categoryForId(row.accountID) : nullptr;
    if (!account && alsoPrimaryAccounts && package)
        account = package->primaryAccountForId(row.accountID);
    // An id that resolves to no category counts as drillable, so a primary account passes whether
    // or not it was looked up.
    if (!isCategoryWithChildren(account))
        return true;
    // A parent's summary and its "%@ - Other" row carry the same account id, and the row type
    // tells them apart. Only the latter opens a list, of the line items booked on the category
    // itself.
    return row.rowType == Row::ChildRow;
}

QVTReportTableCellRange QVTExpenseTableReportData::reportTableActiveCellRangeForProposedRange(
    QVTReportTable &table, const QVTReportTableCellRange &proposed)
{
    const auto *manager = managerForTable(table);
    if (!manager)
        return proposed;
    const quint64 row = proposed.cellLocation.row;
    if (row >= quint64(manager->categoryInfos->size()) || !isRowDrillable(manager->categoryInfos->at(qsizetype(row)), false))
        return QVTReportTableCellRangeEmpty;
    QVTReportTableCellRange active = proposed;
    const quint64 columns = numberOfColumnsInReportTable(table);
    // A click on an amount opens that one interval, so just its cell becomes active. The title
    // stands for the whole range and activates the full row.
    if (proposed.cellLocation.column != 0)
        active.cellSpan.width = columns > 2 ? 1 : columns;
    else
        active.cellSpan.width = columns;
    return active;
}

void QVTExpenseTableReportData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64 column, quint64 row,
                                                                QObject *)
{
    const auto *manager = managerForTable(table);
    if (!manager || row >= quint64(manager->categoryInfos->size()))
        return;
    const Row &info = manager->categoryInfos->at(qsizetype(row));
    if (!isRowDrillable(info, true))
        return;
    QVTReportCoordinator *coordinator = table.reportCoordinator();
    if (!coordinator)
        return;
    // weak_from_this().lock() gives null if no shared pointer owns this object, where
    // shared_from_this() would throw.
    auto list = std::make_shared<QVTExpenseTableReportLineItemSubreportData>(weak_from_this().lock());
    list->setDataSource(this);
    list->setTableTitle(info.title);
    list->setAccountID(info.accountID);
    QVTAccountsPackage *package = accountsPackage();
    QVTAccount *account = nullptr;
    if (package && !info.accountID.isEmpty()) {
        account = package->categoryForId(info.accountID);
        if (!account)
            account = package->primaryAccountForId(info.accountID);
    }
    // The uncategorized row has no account but is listed in the category style, while a primary
    // account is listed as a register.
    const bool category = info.accountID.isEmpty() || dynamic_cast<QVTCategory *>(account);
    list->setDisplayStyle(category ? QVTLineItemTableData::CategoryStyle : QVTLineItemTableData::RegisterStyle);

    QDateTime from = startDate();
    QDateTime to = endDate();
    // True for the interval columns alone. The title and total columns keep the full range set
    // above.
    const bool intervalColumn = !isSingleTotalForm() && column >= 1 && column <= manager->dataRange.length
        && column - 1 < quint64(manager->rangeLabels().size());
    if (intervalColumn) {
        const mirvo::Calendar cal = calendar();
        const QVTFCalendarIntervalType type = intervalType();
        // Turns the table's column into an interval index of the whole report: column 3 of a table
        // starting at 6 gives 3 + 6 - 1 = 8, the ninth interval.
        const qint64 index = qint64(column + manager->dataRange.location - 1);
        QDateTime intervalStart = QVTReportUtilities::dateForIntervalIndex(index, type, 1, cal, startDate());
        QDateTime intervalEnd = QVTReportUtilities::nextDateForDate(intervalStart, type, cal);
        // Both ends are held within the report's range, so the list covers the same period as the
        // cell that was clicked.
        if (intervalStart < from)
            intervalStart = from;
        if (to.isValid() && intervalEnd > to)
            intervalEnd = to;
        from = intervalStart;
        to = intervalEnd;
    }
    list->setStartDate(from);
    list->setEndDate(to);

    mirvo::Error error;
    // The list is fully set up by now, but without a layout nothing is pushed and the timeline
    // stays on screen.
    auto layout = qvtShippedReportLayout(QStringLiteral("transactions_layout"), &error);
    if (!layout) {
        qWarning() << "The transaction list layout could not be read:" << error.localizedDescription();
        return;
    }
    coordinator->pushReportLayout(std::move(layout), list);
}

QList<QVTLineItem *> QVTExpenseTableReportData::lineItemsForLineItemTable(QVTLineItemTableData &table)
{
    // The account id and dates of the clicked cell travel in this subclass; any other table has
    // nothing to select line items by.
    const auto *list = dynamic_cast<const QVTExpenseTableReportLineItemSubreportData *>(&table);
    if (!list) {
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(
            QStringLiteral("lineItemsForLineItemTable"), this, QStringLiteral(__FILE__), __LINE__,
            QStringLiteral("We should always have our custom subclass"));
        return {};
    }
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return {};
    const QList<QVTPrimaryAccount *> sources = sourceAccounts();
    // An empty id comes from an "Uncategorized" row, and the null account asks for those line
    // items, as in cashFlowInfosForAccount.
    if (list->accountID().isEmpty())
        return package->lineItemsFromAccount(nullptr, list->startDate(), list->endDate(), sources);
    QVTAccount *account = nullptr;
    // Top-level accounts are searched first, then every selected account, which is where child
    // rows are found. An id that is no longer selected gives an empty list.
    for (QVTAccount *candidate : filteredDestinationAccounts()) {
        if (candidate->uniqueID() == list->accountID()) {
            account = candidate;
            break;
        }
    }
    if (!account) {
        for (QVTAccount *candidate : destinationAccounts()) {
            if (candidate && candidate->uniqueID() == list->accountID()) {
                account = candidate;
                break;
            }
        }
    }
    if (!account)
        return {};
    return package->lineItemsFromAccount(account, list->startDate(), list->endDate(), sources);
}

// --- page breaks ---------------------------------------------------------------------------

quint64 QVTExpenseTableReportData::reportTableRegionBreakRowForRowIndex(QVTReportTable &table, quint64 rowIndex,
                                                                       quint64 count)
{
    const auto *manager = managerForTable(table);
    if (!manager)
        return rowIndex;
    const RowList &rows = *manager->categoryInfos;
    quint64 first = rowIndex;
    quint64 fitting = count;
    // Looks for a break among the last rows that fit. From row 10 with 20 fitting, the window
    // starts at 10 + 20 - 6 = 24 and the search runs from row 28 back to 24. With five or fewer
    // the window starts at rowIndex itself.
    if (fitting > 5) {
        first = first + fitting - 6;
        fitting = 5;
    }
    auto isChild = [&rows](quint64 index) {
        // An index past the last row counts as no child row, so the search stops there without
        // reading outside the list.
        return index < quint64(rows.size()) && rows.at(qsizetype(index)).rowType == Row::ChildRow;
    };
    quint64 candidate = first + fitting;
    do {
        --candidate;
    } while (isChild(candidate) && candidate > first);
    // Prefers the last row in the window that is not a child row, so a break does not fall among
    // the children of a category. If the window holds nothing but child rows, the break goes right
    // after it, to row 29 in the example above.
    return isChild(candidate) ? first + fitting : candidate;
}
