/*
 * Adds up the amounts of a report's selected accounts and serves the results to two pie charts, a
 * bar chart, text regions and an embedded category table. m_load drives the pass: each account
 * feeds the per-period arrays and the slice lists, then endRun adds the uncategorized amounts,
 * sorts and folds. The charts read those results, so they need a finished load. Parameters come
 * from m_dataSource; for a detail opened by a click this object is itself the data source and
 * narrows its own parameters. Spending is positive and income negative until a summary drops the
 * sign.
 */
#include "QVTExpenseReportData.h"

#include "QVTExpenseReportLineItemSubreportData.h"
#include "QVTExpenseReportSubreportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportNotFound.h"
#include "QVTReportPieChart.h"
#include "QVTReportStyle.h"
#include "QVTReportText.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "locale/DateFormatter.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportUtilities.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace {

QString expenseText(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// These ids are used both where the pie charts are created and in the callbacks that serve the two
// charts from one object. summariesOfChart tells the charts apart by them.
constexpr auto kExpensePieChartId = "expense_pie_chart";
constexpr auto kIncomePieChartId = "income_pie_chart";
constexpr auto kExpenseReportLayout = "expense_report_layout";

// Fills each "%@" in turn, after translation.
QString filled(const QString &format, const QStringList &values)
{
    QString result;
    qsizetype from = 0;
    for (const QString &value : values) {
        // The search runs over the format only and resumes after the placeholder, so a "%@" inside
        // a value isn't filled again. "%@ - %@" with the values "A" and "B" gives "A - B"; surplus
        // values are dropped and surplus placeholders stay as text.
        const qsizetype at = format.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        result += format.mid(from, at - from) + value;
        from = at + 2;
    }
    return result + format.mid(from);
}

bool isCategory(const QVTAccount *account)
{
    return account && account->accountRole() == 2;
}

} // namespace

const QVTExpenseReportData::SummaryInfos QVTExpenseReportData::kNoSummaries;

// Hands m_load the stages of a pass as callbacks: the accounts to visit, the work for one account,
// the closing step and the test whether results exist, which goes by m_expenses. The callbacks
// capture this, so in a copied or moved object they would still point at the old one.
QVTExpenseReportData::QVTExpenseReportData()
    : m_load(*this, *this,
             QVTReportPassRun::Steps{
                 [this] {
                     const QList<QVTAccount *> accounts = filteredParentChildDestinationAccounts();
                     return std::vector<QVTAccount *>(accounts.begin(), accounts.end());
                 },
                 [this](QVTAccount *account) {
                     processAccountThroughTime(account);
                     processAccountSnapShot(account);
                 },
                 [this] { endRun(); },
                 [this] { return m_expenses.has_value(); },
                 {}},
             QVTReportContainerLoad::Embedded{
                 [this] {
                     // The table adds up the same line items: it reads them once with this report.
                     lineItemQuery();
                     // The call above is made for its side effect: it fills m_lineItemQuery, which
                     // could otherwise still be null when it's passed on here.
                     profitLossTable().setLineItemQuery(m_lineItemQuery);
                     return std::vector<QVTReportCoordinatorDataSource *>{&profitLossTable()};
                 }})
{
}

// Builds the query on first use from the package, dates and source accounts of that moment. Later
// changes to these parameters aren't seen until an invalidation drops the query. The pointer is
// shared because the embedded table reads through the same object.
QVTReportLineItemQuery &QVTExpenseReportData::lineItemQuery() const
{
    if (!m_lineItemQuery)
        m_lineItemQuery = std::make_shared<QVTReportLineItemQuery>(accountsPackage(), reportStartDate(), reportEndDate(),
                                                                   sourceAccounts());
    return *m_lineItemQuery;
}

// Creates the embedded table on first use, so that the load and the region "expense_table_0" work
// on the same object. The table gets its parameters from this report through the
// ForExpenseTableReport methods.
QVTExpenseTableReportData &QVTExpenseReportData::profitLossTable()
{
    if (!m_profitLossData) {
        m_profitLossData = std::make_shared<QVTExpenseTableReportData>();
        m_profitLossData->setDataSource(this);
        m_profitLossData->setTableTitle(expenseText("Income & Expenses by Category"));
    }
    return *m_profitLossData;
}

QVTExpenseReportData::~QVTExpenseReportData() = default;

// Parameters

QList<QVTPrimaryAccount *> QVTExpenseReportData::sourceAccounts() const
{
    // The asker tells the data source which report wants the value. A parent that serves several
    // details needs it to find the right one, see subreportForAsker. Without a data source this
    // getter and the ones below return an empty, null or false value, and calendar() the current
    // calendar.
    return m_dataSource ? m_dataSource->sourceAccountsForExpenseReport(asker()) : QList<QVTPrimaryAccount *>();
}

QVTCurrency *QVTExpenseReportData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForExpenseReport(asker()) : nullptr;
}

QVTCategory *QVTExpenseReportData::rootAccount() const
{
    return m_dataSource ? m_dataSource->rootCategoryForExpenseReport(asker()) : nullptr;
}

bool QVTExpenseReportData::includeUncategorizedLineItems() const
{
    return m_dataSource && m_dataSource->includeUncategorizedLineItemsExpenseReport(asker());
}

QDateTime QVTExpenseReportData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForExpenseReport(asker()) : QDateTime();
}

QDateTime QVTExpenseReportData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForExpenseReport(asker()) : QDateTime();
}

QString QVTExpenseReportData::reportTitle() const
{
    return m_dataSource ? m_dataSource->titleForExpenseReport(asker()) : QString();
}

mirvo::Calendar QVTExpenseReportData::calendar() const
{
    return m_dataSource ? m_dataSource->calendarForExpenseReport(asker()) : mirvo::Calendar::current();
}

// Keeps the list after the first call, since isDestination needs it at each step of the category
// walks. The returned reference is good until an invalidation resets the cache.
const QList<QVTAccount *> &QVTExpenseReportData::destinationAccounts() const
{
    if (!m_destinationAccountsCache)
        m_destinationAccountsCache = m_dataSource ? m_dataSource->destinationAccountsForExpenseReport(asker())
                                                  : QList<QVTAccount *>();
    return *m_destinationAccountsCache;
}

QVTAccountsPackage *QVTExpenseReportData::accountsPackage() const
{
    // The package comes from the currency alone. Without a report currency it is null, and the
    // methods that collect amounts then return nothing.
    QVTCurrency *reportCurrency = currency();
    return reportCurrency ? reportCurrency->accountsPackage() : nullptr;
}

bool QVTExpenseReportData::isDestination(const QVTAccount *account) const
{
    const QList<QVTAccount *> &destinations = destinationAccounts();
    return std::find(destinations.begin(), destinations.end(), account) != destinations.end();
}

// Periods

QVTFCalendarIntervalType QVTExpenseReportData::bestIntervalType() const
{
    return QVTReportUtilities::startDate(reportStartDate(), reportEndDate(), calendar()).type;
}

// Comes from the same calculation as bestIntervalType, so type and count describe the same split
// of the range.
quint64 QVTExpenseReportData::bestIntervalCount() const
{
    return QVTReportUtilities::startDate(reportStartDate(), reportEndDate(), calendar()).count;
}

QDateTime QVTExpenseReportData::endDateForDate(const QDateTime &date) const
{
    return QVTReportUtilities::nextDateForDate(date, bestIntervalType(), calendar());
}

// Gives the bounds of one period. The first starts at the report's own start date, which may lie
// inside a month or year; later ones start where dateForIntervalIndex puts them. The end is
// exclusive, and processAccountThroughTime relies on that.
std::pair<QDateTime, QDateTime> QVTExpenseReportData::periodBounds(quint64 index) const
{
    const QVTFCalendarIntervalType type = bestIntervalType();
    const mirvo::Calendar reportCalendar = calendar();
    const QDateTime start = reportStartDate();
    const QDateTime end = reportEndDate();
    QDateTime periodStart;
    QDateTime periodEnd;
    if (index == 0) {
        periodStart = start;
        periodEnd = QVTReportUtilities::dateForIntervalIndex(0, type, 0, reportCalendar, start);
    } else {
        periodStart = QVTReportUtilities::dateForIntervalIndex(qint64(index), type, 1, reportCalendar, start);
        periodEnd = QVTReportUtilities::nextDateForDate(periodStart, type, reportCalendar);
    }
    // Cuts a period back to the report's end: one that would run to 1 April ends on 10 March if
    // the report does.
    if (periodEnd > end)
        periodEnd = end;
    return {periodStart, periodEnd};
}

// For display only: the report's end date is an exclusive bound, and this gives the date to show
// for it.
QDateTime QVTExpenseReportData::displayEndDate() const
{
    return QVTReportUtilities::displayDateForEndDate(reportEndDate(), calendar());
}

// Slices

QList<QVTAccount *> QVTExpenseReportData::filteredParentChildDestinationAccounts() const
{
    // Reduces the destinations to the accounts that get a slice of their own. With Food,
    // Food:Restaurants and Travel selected, Food and Travel remain. Accounts that aren't
    // categories and categories without a parent are kept as they are; source accounts are taken
    // out at the end, whichever way they got in.
    QVTCategory *root = rootAccount();
    QList<QVTAccount *> result;
    for (QVTAccount *account : destinationAccounts()) {
        auto *category = dynamic_cast<QVTCategory *>(account);
        QVTCategory *parent = category ? category->parentCategory() : nullptr;
        if (!isCategory(account) || !parent) {
            result.append(account);
            continue;
        }
        // A reported parent's slice holds the child's amounts.
        if (isDestination(parent))
            continue;
        result.append(account);
        // Line items booked on the root itself need a slice too, so the root joins the list once,
        // after its first listed child. It can't double the children's amounts, because the walks
        // that collect amounts don't descend from the root.
        if (parent == root && !result.contains(root))
            result.append(root);
    }
    const QList<QVTPrimaryAccount *> sources = sourceAccounts();
    result.removeIf([&](QVTAccount *account) {
        return std::find(sources.begin(), sources.end(), account) != sources.end();
    });
    return result;
}

// Null stands for the uncategorized line items. Without a root category the report's setting
// decides about them; with one, null is looked up in the filtered list like an account.
bool QVTExpenseReportData::visibleAccount(const QVTAccount *account) const
{
    if (!account && !rootAccount())
        return includeUncategorizedLineItems();
    const QList<QVTAccount *> filtered = filteredParentChildDestinationAccounts();
    return std::find(filtered.begin(), filtered.end(), account) != filtered.end();
}

// Collects the line items behind a slice: the account's own and, for a category, those of its
// selected children, level by level. The root is the exception and gives only its own. Null asks
// the query for the uncategorized ones, and without a package the list is empty.
QList<QVTLineItem *> QVTExpenseReportData::lineItemsToIncludeFromAccount(QVTAccount *account) const
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return {};
    const auto ownLineItems = [&](QVTAccount *of) { return lineItemQuery().lineItems(of); };
    auto *category = dynamic_cast<QVTCategory *>(account);
    if (!category || account == rootAccount())
        return ownLineItems(account);
    QList<QVTLineItem *> lineItems = ownLineItems(account);
    // A child left out of the report takes its whole subtree with it.
    for (QVTCategory *child : category->childCategories()) {
        if (isDestination(child))
            lineItems.append(lineItemsToIncludeFromAccount(child));
    }
    return lineItems;
}

// Walks the same accounts as lineItemsToIncludeFromAccount, but hands each amount to the visitor
// instead of building lists. The two walks have to agree, or a slice's total would differ from the
// line items listed after a click on it.
template <typename Visit>
void QVTExpenseReportData::forEachAmountToInclude(QVTAccount *account, const Visit &visit) const
{
    if (!accountsPackage())
        return;
    for (const QVTReportLineItemQuery::Amount &amount : lineItemQuery().amounts(account))
        visit(amount);
    auto *category = dynamic_cast<QVTCategory *>(account);
    if (!category || account == rootAccount())
        return;
    for (QVTCategory *child : category->childCategories()) {
        if (isDestination(child))
            forEachAmountToInclude(child, visit);
    }
}

// Nets the amounts of one account's slice in the report currency and picks the side from the sign.
// Amounts of 120 and -20 give an expense of 100; a total of -3000 gives an income with a
// convertedAmount of 3000, so both lists hold positive amounts. There is no summary for a total of
// zero or NaN, or without a package.
std::optional<QVTExpenseReportSummaryInfo> QVTExpenseReportData::summaryInfoForDestinationAccount(QVTAccount *account) const
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return std::nullopt;
    QVTAccountsPackage::AccountAmountTotal sum(package, 0, currency());
    forEachAmountToInclude(account, [&](const QVTReportLineItemQuery::Amount &line) { sum.add(line.amount, line.currency); });
    const mirvo::Decimal total = sum.total();
    if (total.isZero() || total.isNaN())
        return std::nullopt;
    QVTExpenseReportSummaryInfo summary;
    summary.title = account ? account->fullName() : expenseText("Uncategorized");
    summary.account = account;
    summary.type = account ? QVTExpenseReportSummaryInfo::Account : QVTExpenseReportSummaryInfo::Uncategorized;
    summary.expense = total.sign() > 0;
    summary.convertedAmount = summary.expense ? total : total.negated();
    return summary;
}

// Keeps the amounts above zero, the same test uncategorizedExpensesSummaryInfo uses, so the list
// opened from the slice matches its total.
QList<QVTLineItem *> QVTExpenseReportData::uncategorizedExpenseLineItems() const
{
    QList<QVTLineItem *> lineItems = lineItemsToIncludeFromAccount(nullptr);
    lineItems.removeIf([](const QVTLineItem *line) { return line->accountAmount().sign() <= 0; });
    return lineItems;
}

QList<QVTLineItem *> QVTExpenseReportData::uncategorizedIncomeLineItems() const
{
    QList<QVTLineItem *> lineItems = lineItemsToIncludeFromAccount(nullptr);
    lineItems.removeIf([](const QVTLineItem *line) { return line->accountAmount().sign() >= 0; });
    return lineItems;
}

// Uncategorized line items aren't netted against each other as a category's are. Amounts of 80 and
// -200 give an expense slice of 80 here and an income slice of 200 from the counterpart below,
// where netting would show 120 of income and hide the spending.
std::optional<QVTExpenseReportSummaryInfo> QVTExpenseReportData::uncategorizedExpensesSummaryInfo() const
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return std::nullopt;
    QVTAccountsPackage::AccountAmountTotal total(package, 2, currency());
    forEachAmountToInclude(nullptr, [&](const QVTReportLineItemQuery::Amount &line) {
        if (line.amount.sign() > 0)
            total.add(line.amount, line.currency);
    });
    const mirvo::Decimal sum = total.total();
    if (sum.sign() <= 0)
        return std::nullopt;
    return QVTExpenseReportSummaryInfo{expenseText("Uncategorized"), sum, nullptr, true,
                                       QVTExpenseReportSummaryInfo::Uncategorized};
}

std::optional<QVTExpenseReportSummaryInfo> QVTExpenseReportData::uncategorizedIncomesSummaryInfo() const
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return std::nullopt;
    QVTAccountsPackage::AccountAmountTotal total(package, 1, currency());
    forEachAmountToInclude(nullptr, [&](const QVTReportLineItemQuery::Amount &line) {
        if (line.amount.sign() < 0)
            total.add(line.amount, line.currency);
    });
    // The sum of negative amounts can't rise above zero, so zero here means there was nothing to
    // add. It is negated for the summary: -200 is stored as 200.
    const mirvo::Decimal sum = total.total();
    if (sum.sign() >= 0)
        return std::nullopt;
    return QVTExpenseReportSummaryInfo{expenseText("Uncategorized"), sum.negated(), nullptr, false,
                                       QVTExpenseReportSummaryInfo::Uncategorized};
}

// Works the total out again from the accounts instead of adding up the folded summaries.
// Uncategorized line items need a flag of their own, because they have no account that could stand
// in the list.
QVTExpenseReportSummaryInfo QVTExpenseReportData::otherExpenseSummaryInfoForAccounts(const QList<QVTAccount *> &accounts,
                                                                                     bool includeUncategorized) const
{
    mirvo::Decimal amount;
    for (QVTAccount *account : accounts) {
        const auto summary = summaryInfoForDestinationAccount(account);
        if (summary && summary->expense)
            amount = amount.add(summary->convertedAmount, QVTCurrency::decimalBehavior());
    }
    if (includeUncategorized) {
        if (const auto uncategorized = uncategorizedExpensesSummaryInfo())
            amount = amount.add(uncategorized->convertedAmount, QVTCurrency::decimalBehavior());
    }
    return QVTExpenseReportSummaryInfo{expenseText("Other"), amount, nullptr, true, QVTExpenseReportSummaryInfo::Other};
}

QVTExpenseReportSummaryInfo QVTExpenseReportData::otherIncomeSummaryInfoForAccounts(const QList<QVTAccount *> &accounts,
                                                                                    bool includeUncategorized) const
{
    mirvo::Decimal amount;
    for (QVTAccount *account : accounts) {
        const auto summary = summaryInfoForDestinationAccount(account);
        // convertedAmount is positive on both sides, so only the expense flag keeps spending out
        // of this sum.
        if (summary && !summary->expense)
            amount = amount.add(summary->convertedAmount, QVTCurrency::decimalBehavior());
    }
    if (includeUncategorized) {
        if (const auto uncategorized = uncategorizedIncomesSummaryInfo())
            amount = amount.add(uncategorized->convertedAmount, QVTCurrency::decimalBehavior());
    }
    return QVTExpenseReportSummaryInfo{expenseText("Other"), amount, nullptr, false, QVTExpenseReportSummaryInfo::Other};
}

// Adds up the slices as displayed. Folding loses nothing here, because "Other" carries the sum of
// the slices it replaced.
mirvo::Decimal QVTExpenseReportData::expensesSummary() const
{
    mirvo::Decimal sum;
    for (const auto &summary : expenses())
        sum = sum.add(summary.convertedAmount, QVTCurrency::decimalBehavior());
    return sum;
}

mirvo::Decimal QVTExpenseReportData::incomesSummary() const
{
    mirvo::Decimal sum;
    for (const auto &summary : incomes())
        sum = sum.add(summary.convertedAmount, QVTCurrency::decimalBehavior());
    return sum;
}

// Passes

void QVTExpenseReportData::processAccountThroughTime(QVTAccount *account)
{
    // Both arrays get one entry per period before the account is checked for visibility, so a
    // report without any amounts still has its groups in the bar chart.
    const quint64 count = bestIntervalCount();
    if (m_expensesThroughTime.size() < count || m_incomesThroughTime.size() < count) {
        QVTFAssert(m_expensesThroughTime.size() == m_incomesThroughTime.size(),
                   QStringLiteral("The income and expense arrays should both be the same size"));
        m_expensesThroughTime.resize(std::size_t(count));
        m_incomesThroughTime.resize(std::size_t(count));
    }
    if (!visibleAccount(account) || count == 0)
        return;

    // One query for the whole range, sorted into periods: the same sums as
    // a query per period, without asking the store count times.
    std::vector<qint64> periodEnds;
    periodEnds.reserve(std::size_t(count));
    const qint64 start = qvtReportInstant(reportStartDate());
    // Dates become integers here, so that sorting a line into its period takes plain comparisons.
    // The ends are in ascending order, which the binary search below relies on.
    for (quint64 index = 0; index < count; ++index)
        periodEnds.push_back(qvtReportInstant(periodBounds(index).second));
    QVTAccountsPackage *package = accountsPackage();
    QVTCurrency *reportCurrency = currency();
    std::vector<QVTAccountsPackage::AccountAmountTotal> byPeriod;
    byPeriod.reserve(std::size_t(count));
    for (quint64 index = 0; index < count; ++index)
        byPeriod.emplace_back(package, 0, reportCurrency);
    std::vector<char> reached(std::size_t(count), 0);
    forEachAmountToInclude(account, [&](const QVTReportLineItemQuery::Amount &line) {
        // Lines before the report's start have to be dropped here, since the search below would
        // put them in the first period.
        if (line.date < start)
            return;
        // Finds the first end later than the date, which makes the ends exclusive. With ends of
        // 10, 20 and 30, the dates 10 and 19 both go to the second period, while 30 belongs to
        // none and is dropped.
        const auto period = std::upper_bound(periodEnds.begin(), periodEnds.end(), line.date);
        if (period == periodEnds.end())
            return;
        const std::size_t index = std::size_t(period - periodEnds.begin());
        byPeriod[index].add(line.amount, line.currency);
        reached[index] = 1;
    });
    for (std::size_t index = 0; index < byPeriod.size(); ++index) {
        if (!reached[index])
            continue;
        const mirvo::Decimal amount = byPeriod[index].total();
        // Subtracting turns the signs round for the bar chart: spending of 50 leaves -50 in the
        // expense entry, and an income of -200 leaves 200 in the income entry. The side is chosen
        // per period, so one category can count as an expense in one month and as income in the
        // next.
        if (amount.sign() > 0)
            m_expensesThroughTime[index] = m_expensesThroughTime[index].subtract(amount, QVTCurrency::decimalBehavior());
        else
            m_incomesThroughTime[index] = m_incomesThroughTime[index].subtract(amount, QVTCurrency::decimalBehavior());
    }
}

// Files one account's summary under expenses or incomes. A null account stands for the
// uncategorized line items, which can add a slice to both lists, and it also closes the pass: only
// then are the lists sorted and folded, so the null call has to come last.
void QVTExpenseReportData::processAccountSnapShot(QVTAccount *account)
{
    // Both lists are created together, even if the account turns out to have no amounts, because
    // the constructor's test takes a filled m_expenses as the sign that results exist.
    if (!m_expenses) {
        m_expenses.emplace();
        m_incomes.emplace();
    }
    if (visibleAccount(account)) {
        if (account) {
            if (auto summary = summaryInfoForDestinationAccount(account))
                (summary->expense ? *m_expenses : *m_incomes).push_back(std::move(*summary));
        } else {
            if (auto summary = uncategorizedExpensesSummaryInfo())
                m_expenses->push_back(std::move(*summary));
            if (auto summary = uncategorizedIncomesSummaryInfo())
                m_incomes->push_back(std::move(*summary));
        }
    }
    if (account)
        return;
    const auto largestFirst = [](const QVTExpenseReportSummaryInfo &a, const QVTExpenseReportSummaryInfo &b) {
        return a.convertedAmount > b.convertedAmount;
    };
    // Folding takes the tail of each list, so the largest amounts must come first by then. The
    // sort is stable: equal amounts keep the order in which their accounts were visited.
    std::stable_sort(m_expenses->begin(), m_expenses->end(), largestFirst);
    std::stable_sort(m_incomes->begin(), m_incomes->end(), largestFirst);
    foldSmallestSlices(*m_expenses, m_otherExpenseSummaryInfos, true);
    foldSmallestSlices(*m_incomes, m_otherIncomeSummaryInfos, false);
}

// Replaces the smallest slices with one "Other" slice and keeps the replaced ones in others, which
// a click on "Other" reads. Expects summaries sorted with the largest first. With 5 slices to
// display and 8 summaries, the first 4 stay and the last 4 fold, which makes 5 again; 5 or fewer
// are left alone.
void QVTExpenseReportData::foldSmallestSlices(SummaryInfos &summaries, SummaryInfos &others, bool expense)
{
    // At least one slice stays: "Other" itself.
    const std::size_t slices = std::size_t(std::max<quint64>(m_numberOfSlicesToDisplay, 1));
    // Cleared before the early return, so that a pass without folding keeps no entries from an
    // earlier one.
    others.clear();
    if (summaries.size() <= slices)
        return;
    QList<QVTAccount *> accounts;
    bool includesUncategorized = false;
    for (auto taken = summaries.begin() + std::ptrdiff_t(slices - 1); taken != summaries.end(); ++taken) {
        if (taken->account) {
            others.push_back(*taken);
            accounts.append(taken->account);
        } else if (taken->type == QVTExpenseReportSummaryInfo::Uncategorized) {
            others.push_back(*taken);
            includesUncategorized = true;
        }
    }
    summaries.erase(summaries.begin() + std::ptrdiff_t(slices - 1), summaries.end());
    summaries.push_back(expense ? otherExpenseSummaryInfoForAccounts(accounts, includesUncategorized)
                                : otherIncomeSummaryInfoForAccounts(accounts, includesUncategorized));
}

// The null calls are made whether or not the report includes uncategorized line items, because the
// second one also sorts and folds the lists. They must follow the last account, or its summary
// would miss the sort.
void QVTExpenseReportData::endRun()
{
    processAccountThroughTime(nullptr);
    processAccountSnapShot(nullptr);
}

// Loading

bool QVTExpenseReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                    const QString &reportId)
{
    return m_load.loadDataForLoader(loader, reportId);
}

// Drops what was derived from the parameters: the account list, the query and the results. Without
// m_expenses the constructor's test for results fails again, and the next use of lineItemQuery
// builds a query with the dates then in force.
void QVTExpenseReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                          const QString &reportId)
{
    invalidateCaches();
    m_destinationAccountsCache.reset();
    m_lineItemQuery.reset();
    m_expenses.reset();
    m_incomes.reset();
    m_expensesThroughTime.clear();
    m_incomesThroughTime.clear();
    m_otherExpenseSummaryInfos.clear();
    m_otherIncomeSummaryInfos.clear();
    m_load.invalidate(reportId);
}

// Passes the end of an embedded load on to m_load, which was given the embedded table in the
// constructor.
void QVTExpenseReportData::doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource)
{
    m_load.embeddedLoadDidEnd(dataSource);
}

// Regions

std::shared_ptr<QVTReportObject> QVTExpenseReportData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                                             const QString &objectId)
{
    // Shared by the title and the description, which differ only in the attributes they take from
    // the coordinator's style.
    const auto text = [&](const QString &content, bool mainTitle) {
        auto object = std::make_shared<QVTReportText>(objectId);
        const auto &style = coordinator.reportStyle();
        object->textStorage().beginEditing();
        object->textStorage().setAttributedString(mainTitle ? style->reportMainTitleAttribedStringFromString(content)
                                                            : style->reportSubtitleAttribedStringFromString(content));
        object->textStorage().endEditing();
        return object;
    };
    if (objectId == QLatin1String("report_description")) {
        mirvo::DateFormatter formatter;
        formatter.setDateStyle(mirvo::DateFormatter::Style::Short);
        formatter.setTimeStyle(mirvo::DateFormatter::Style::None);
        // Both dates are shown in the calendar's time zone; in another zone, a range that starts
        // at midnight could show the day before.
        formatter.setTimeZone(calendar().timeZone());
        return text(filled(expenseText("Summary Between %@ and %@"),
                           {formatter.format(reportStartDate()), formatter.format(displayEndDate())}),
                    false);
    }
    if (objectId == QLatin1String("report_title")) {
        const QString title = reportTitle();
        // A null title, which reportTitle gives without a data source, is shown as "Untitled".
        return text(filled(expenseText("%@ - Income & Expense Report"), {title.isNull() ? expenseText("Untitled") : title}), true);
    }
    if (objectId == QLatin1String(kExpensePieChartId) || objectId == QLatin1String(kIncomePieChartId)) {
        auto chart = std::make_shared<QVTReportPieChart>(objectId);
        // Both pies ask this object for their data and pass themselves along, so the callbacks can
        // tell from the object id which list is meant.
        chart->setDataSource(this);
        return chart;
    }
    if (objectId == QLatin1String("bar_chart")) {
        // One period has nothing to compare.
        if (bestIntervalCount() < 2)
            return nullptr;
        auto chart = std::make_shared<QVTReportBarChart>(objectId);
        chart->setDataSource(this);
        return chart;
    }
    if (objectId == QLatin1String("expense_table_0")) {
        return profitLossTable().reportCoordinatorNewReportObjectForId(coordinator, objectId);
    }
    return nullptr;
}

// The parameters of details

QVTExpenseReportSubreportData *QVTExpenseReportData::subreportForAsker(QVTReportAsker report) const
{
    // Finds the detail that is asking among those still alive; the lock skips the ones that are
    // gone. The returned pointer holds no share in the detail, so it is good only while something
    // else keeps the detail alive.
    for (const auto &kept : m_subreports) {
        if (const auto subreport = kept.lock(); subreport && subreport->askingObject() == report)
            return subreport.get();
    }
    QVTFAssert(false, QStringLiteral("We should always have our custom subclass"));
    return nullptr;
}

std::shared_ptr<QVTExpenseReportSubreportData> QVTExpenseReportData::newSubreport()
{
    // A detail keeps its parent alive when the parent is shared.
    auto subreport = std::make_shared<QVTExpenseReportSubreportData>(weak_from_this().lock());
    // The detail asks this report for its parameters through the ForExpenseReport methods, and
    // these recognise it only if it is listed in m_subreports.
    subreport->setDataSource(this);
    // The list holds weak references: a detail can own its parent, and a strong reference back
    // would keep both alive for good. Entries of details that are gone are swept out whenever a
    // new one is made.
    std::erase_if(m_subreports, [](const auto &kept) { return kept.expired(); });
    m_subreports.push_back(subreport);
    return subreport;
}

QList<QVTPrimaryAccount *> QVTExpenseReportData::sourceAccountsForExpenseReport(QVTReportAsker)
{
    return sourceAccounts();
}

// Works out the accounts of a detail. With a category as sub-root these are its descendants.
// Otherwise the stored ids are looked up, first as a category and then as a primary account, and
// ids that match nothing are skipped. A category found by id brings its descendants along, so that
// a click in the detail can go down a further level.
QList<QVTAccount *> QVTExpenseReportData::destinationAccountsForExpenseReport(QVTReportAsker report)
{
    QVTExpenseReportSubreportData *subreport = subreportForAsker(report);
    QVTAccountsPackage *package = accountsPackage();
    if (!subreport || !package)
        return {};
    QList<QVTAccount *> candidates;
    if (auto *root = dynamic_cast<QVTCategory *>(subreport->subRootAccount())) {
        for (QVTCategory *descendant : root->allDescendentCategories())
            candidates.append(descendant);
    } else {
        QVTCategory *ownRoot = rootAccount();
        for (const QString &id : subreport->subDestinationAccountIDs()) {
            QVTAccount *account = package->categoryForId(id);
            if (!account)
                account = package->primaryAccountForId(id);
            if (!account)
                continue;
            candidates.append(account);
            // The report's own root isn't expanded, because that would bring in the whole tree
            // below it. Its id can turn up here when its slice was folded into "Other".
            if (auto *category = dynamic_cast<QVTCategory *>(account); category && category != ownRoot) {
                for (QVTCategory *descendant : category->allDescendentCategories())
                    candidates.append(descendant);
            }
        }
    }
    // A detail never covers more than its parent.
    const QList<QVTAccount *> &own = destinationAccounts();
    const QSet<QVTAccount *> ownSet(own.begin(), own.end());
    candidates.removeIf([&](QVTAccount *account) { return !ownSet.contains(account); });
    return candidates;
}

// Both sides have to agree: the detail must cover the uncategorized line items, and this report
// must include them itself.
bool QVTExpenseReportData::includeUncategorizedLineItemsExpenseReport(QVTReportAsker report)
{
    const QVTExpenseReportSubreportData *subreport = subreportForAsker(report);
    return subreport && subreport->inculdeUncategoriezed() && includeUncategorizedLineItems();
}

QVTCurrency *QVTExpenseReportData::currencyForExpenseReport(QVTReportAsker)
{
    return currency();
}

mirvo::Calendar QVTExpenseReportData::calendarForExpenseReport(QVTReportAsker)
{
    return calendar();
}

// A detail opened on a category has that category as its root, so the children get slices of their
// own and the category counts only what is booked directly on it. Other details inherit this
// report's root.
QVTCategory *QVTExpenseReportData::rootCategoryForExpenseReport(QVTReportAsker report)
{
    const QVTExpenseReportSubreportData *subreport = subreportForAsker(report);
    if (!subreport)
        return nullptr;
    if (auto *root = dynamic_cast<QVTCategory *>(subreport->subRootAccount()))
        return root;
    return rootAccount();
}

// A detail opened from a bar has dates of its own. One opened from a slice has none set, so this
// report's range applies.
QDateTime QVTExpenseReportData::startDateForExpenseReport(QVTReportAsker report)
{
    const QVTExpenseReportSubreportData *subreport = subreportForAsker(report);
    return subreport && subreport->subReportStartDate().isValid() ? subreport->subReportStartDate() : reportStartDate();
}

QDateTime QVTExpenseReportData::endDateForExpenseReport(QVTReportAsker report)
{
    const QVTExpenseReportSubreportData *subreport = subreportForAsker(report);
    return subreport && subreport->subReportEndDate().isValid() ? subreport->subReportEndDate() : reportEndDate();
}

QString QVTExpenseReportData::titleForExpenseReport(QVTReportAsker)
{
    return reportTitle();
}

QVTFCalendarIntervalType QVTExpenseReportData::durationIntervalForExpenseReport(QVTReportAsker)
{
    return bestIntervalType();
}

quint64 QVTExpenseReportData::durationIntervalCountForExpenseReport(QVTReportAsker)
{
    return bestIntervalCount();
}

// The parameters of the embedded table

QList<QVTPrimaryAccount *> QVTExpenseReportData::sourceAccountsForExpenseTableReport(QVTReportAsker)
{
    return sourceAccounts();
}

// The table gets the full selection with its subcategories instead of the filtered slices, and the
// root too, so that line items booked on it are covered. Appending works on a copy and leaves the
// cached list as it was.
QList<QVTAccount *> QVTExpenseReportData::destinationAccountsForExpenseTableReport(QVTReportAsker)
{
    QList<QVTAccount *> accounts = destinationAccounts();
    if (QVTCategory *root = rootAccount(); root && !accounts.contains(root))
        accounts.append(root);
    return accounts;
}

QVTCurrency *QVTExpenseReportData::currencyForExpenseTableReport(QVTReportAsker)
{
    return currency();
}

QDateTime QVTExpenseReportData::startDateForExpenseTableReport(QVTReportAsker)
{
    return reportStartDate();
}

QDateTime QVTExpenseReportData::endDateForExpenseTableReport(QVTReportAsker)
{
    return reportEndDate();
}

bool QVTExpenseReportData::includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker)
{
    return includeUncategorizedLineItems();
}

quint64 QVTExpenseReportData::maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker)
{
    return 1;
}

// Pies

QString QVTExpenseReportData::formatted(const mirvo::Decimal &amount) const
{
    // Without a report currency there is no formatter to ask, so the bare number is shown.
    QVTCurrency *reportCurrency = currency();
    return reportCurrency ? reportCurrency->currencyFormatter().stringFromNumber(amount) : amount.toString();
}

namespace {
// Maps a chart id to its result list. Null means an unknown id, which the callbacks below answer
// with zero, an empty string or no colour. The pointer leads to the report's own list, so it
// mustn't be kept past an invalidation.
const QVTExpenseReportData::SummaryInfos *summariesOfChart(const QVTExpenseReportData &data, const QString &chartId)
{
    if (chartId == QLatin1String(kExpensePieChartId))
        return &data.expenses();
    if (chartId == QLatin1String(kIncomePieChartId))
        return &data.incomes();
    return nullptr;
}
} // namespace

QString QVTExpenseReportData::reportPieChartTitle(QVTReportPieChart &chart)
{
    if (chart.objectId() == QLatin1String(kExpensePieChartId))
        return filled(expenseText("Expenses\n%@"), {formatted(expensesSummary())});
    if (chart.objectId() == QLatin1String(kIncomePieChartId))
        return filled(expenseText("Income\n%@"), {formatted(incomesSummary())});
    return QString();
}

quint64 QVTExpenseReportData::reportPieChartSliceCount(QVTReportPieChart &chart)
{
    const SummaryInfos *summaries = summariesOfChart(*this, chart.objectId());
    return summaries ? quint64(summaries->size()) : 0;
}

double QVTExpenseReportData::reportPieChartValueForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    const SummaryInfos *summaries = summariesOfChart(*this, chart.objectId());
    return summaries && slice < summaries->size() ? (*summaries)[slice].convertedAmount.toDouble() : 0.0;
}

QColor QVTExpenseReportData::reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    const SummaryInfos *summaries = summariesOfChart(*this, chart.objectId());
    if (!summaries)
        return QColor();
    // A category's own colour is used only if the user setting is on and the colour is valid.
    // Uncategorized and "Other" slices have no account, so the cast gives null and they take the
    // style's colour for their position.
    if (slice < summaries->size()
        && mirvo::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("drawCategoryBackgroundColors"))) {
        if (const auto *category = dynamic_cast<const QVTCategory *>((*summaries)[slice].account)) {
            if (const QColor color = category->color(); color.isValid())
                return color;
        }
    }
    const auto &style = chart.reportStyle();
    if (!style)
        return QColor();
    return chart.objectId() == QLatin1String(kExpensePieChartId) ? style->liabilityColor(slice)
                                                                  : style->assetColor(slice);
}

QString QVTExpenseReportData::reportPieChartLegendForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    const SummaryInfos *summaries = summariesOfChart(*this, chart.objectId());
    if (!summaries || slice >= summaries->size())
        return QString();
    const auto &summary = (*summaries)[slice];
    return filled(QStringLiteral("%@ %@"), {summary.title, formatted(summary.convertedAmount)});
}

QString QVTExpenseReportData::reportPieChartNoDataString(QVTReportPieChart &)
{
    return QString();
}

void QVTExpenseReportData::reportPieChartDidClickOnActiveSliceIndex(QVTReportPieChart &chart, quint64 slice, QObject *)
{
    pushDetail(detailForSlice(chart.objectId(), slice), chart.reportCoordinator());
}

// Bars

QString QVTExpenseReportData::reportBarChartTitle(QVTReportBarChart &)
{
    return expenseText("Spending");
}

quint64 QVTExpenseReportData::reportBarChartItemCount(QVTReportBarChart &)
{
    // Each period has two bars: item 0 for expenses and item 1 for income. The value, colour and
    // legend methods rely on the same order.
    return 2;
}

quint64 QVTExpenseReportData::reportBarChartGroupCount(QVTReportBarChart &)
{
    // Counts the entries the pass has filled, so the chart has no groups before a load.
    return quint64(m_expensesThroughTime.size());
}

double QVTExpenseReportData::reportBarChartValueForItem(QVTReportBarChart &, quint64 item, quint64 group)
{
    const auto &values = item == 0 ? m_expensesThroughTime : m_incomesThroughTime;
    return item < 2 && group < values.size() ? values[group].toDouble() : 0.0;
}

QVTReportAxis QVTExpenseReportData::reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &, quint64)
{
    // Both limits start at zero, so the axis takes in the zero line. Expenses are stored as
    // negative values and set only the minimum, incomes only the maximum: expenses of -300 and
    // -500 with incomes of 200 and 900 give an axis from -500 to 900.
    double minimum = 0;
    double maximum = 0;
    for (const auto &value : m_expensesThroughTime)
        minimum = std::min(minimum, value.toDouble());
    for (const auto &value : m_incomesThroughTime)
        maximum = std::max(maximum, value.toDouble());
    return QVTReportAxis(minimum, maximum, 5);
}

QString QVTExpenseReportData::reportBarChartLegendTitleForItem(QVTReportBarChart &, quint64 item)
{
    return item == 0 ? expenseText("Expenses") : expenseText("Income");
}

QString QVTExpenseReportData::reportBarChartLabelForGroup(QVTReportBarChart &, quint64 group)
{
    const QVTFCalendarIntervalType type = bestIntervalType();
    const mirvo::Calendar reportCalendar = calendar();
    const auto [start, end] = periodBounds(group);
    // The days are taken in the calendar's time zone, because the same instant can fall on another
    // day elsewhere and would upset the tests for the 1st below.
    const QDate startDay = start.toTimeZone(reportCalendar.timeZone()).date();
    const QDate endDay = end.toTimeZone(reportCalendar.timeZone()).date();
    const bool last = group + 1 >= bestIntervalCount();
    bool partial = false;
    QString label;
    switch (type) {
    case QVTFCalendarIntervalMonth:
    case QVTFCalendarIntervalQuarter:
        label = QVTReportUtilities::displayLabelForDate(start, type, reportCalendar);
        // A whole month starts on the 1st and, as the end is exclusive, ends on the 1st of the
        // next. A monthly report from 15 January to 1 April marks its first group as partial but
        // not its last.
        partial = (group == 0 && startDay.day() != 1) || (last && endDay.day() != 1);
        break;
    case QVTFCalendarIntervalYear:
        label = QVTReportUtilities::displayLabelForDate(start, type, reportCalendar);
        // A whole year runs from 1 January to 1 January, so the month is tested as well: a last
        // group that ends on 1 July is partial.
        partial = (group == 0 && (startDay.day() != 1 || startDay.month() != 1))
                  || (last && (endDay.day() != 1 || endDay.month() != 1));
        break;
    default:
        // Weeks and days are named by their last day.
        label = QVTReportUtilities::displayLabelForDate(end, QVTFCalendarIntervalDay, reportCalendar);
        break;
    }
    return partial ? label + QLatin1Char('\n') + expenseText("(partial)") : label;
}

QColor QVTExpenseReportData::reportBarChartColorForItem(QVTReportBarChart &chart, quint64 item)
{
    const auto &style = chart.reportStyle();
    if (!style)
        return QColor();
    return item == 0 ? style->liabilityColor(0) : style->assetColor(1);
}

QString QVTExpenseReportData::reportBarChartLabelForYAxisStep(QVTReportBarChart &, quint64, double value)
{
    return formatted(mirvo::Decimal::fromDouble(value));
}

int QVTExpenseReportData::reportBarChartSelectionTypeForItem(QVTReportBarChart &, quint64 item, quint64 group)
{
    // A position that misses either the item or the group gets 0; both must be known for a bar to
    // count as hit.
    return item == QVTReportNotFound || group == QVTReportNotFound ? 0 : 2;
}

void QVTExpenseReportData::reportBarChartDidClickOnActiveGroup(QVTReportBarChart &chart, quint64 group, quint64,
                                                               QObject *)
{
    // Goes by the group alone, so both bars of a period open the same detail.
    pushDetail(detailForBar(group), chart.reportCoordinator());
}

// Details

std::optional<QVTExpenseReportData::Detail> QVTExpenseReportData::detailForSlice(const QString &chartId, quint64 slice)
{
    // Chooses what a click on a slice opens. An account with subcategories worth showing gives
    // another expense report, other accounts and the uncategorized slice give a list of line
    // items, and "Other" gives an expense report over the slices folded into it. An unknown chart
    // or a slice out of range opens nothing.
    const SummaryInfos *summaries = summariesOfChart(*this, chartId);
    if (!summaries || slice >= summaries->size())
        return std::nullopt;
    const QVTExpenseReportSummaryInfo summary = (*summaries)[slice];
    if (summary.account) {
        if (canDrillDownIntoSummaryInfo(summary)) {
            auto subreport = newSubreport();
            auto *category = static_cast<QVTCategory *>(summary.account); // a category, checked above
            const QList<QVTCategory *> children = category->childCategories();
            // Children and root are both stored: destinationAccountsForExpenseReport goes by the
            // root if it resolves to a category, and by the child ids otherwise.
            subreport->setSubDestinationAccountIDsFromAccounts(QList<QVTAccount *>(children.begin(), children.end()));
            subreport->setSubRootAccountID(category->uniqueID());
            return Detail{QString::fromLatin1(kExpenseReportLayout), subreport};
        }
        return lineItemDetail(summary.title, summary.account, false);
    }
    // Both pies can have an uncategorized slice, so the flag passes on which side was clicked.
    if (summary.type == QVTExpenseReportSummaryInfo::Uncategorized)
        return lineItemDetail(expenseText("Uncategorized Transactions"), nullptr, summary.expense);
    if (summary.type == QVTExpenseReportSummaryInfo::Other) {
        const SummaryInfos &others = summary.expense ? m_otherExpenseSummaryInfos : m_otherIncomeSummaryInfos;
        if (others.empty())
            return std::nullopt;
        auto subreport = newSubreport();
        subreport->setSubDestinationAccountIDsFromSummaryInfos(others);
        return Detail{QString::fromLatin1(kExpenseReportLayout), subreport};
    }
    return std::nullopt;
}

std::optional<QVTExpenseReportData::Detail> QVTExpenseReportData::detailForBar(quint64 group)
{
    // A bar opens this report again for one period, with the same accounts and root and the
    // period's bounds as dates. The range is checked first because periodBounds has no check of
    // its own.
    if (group >= m_expensesThroughTime.size())
        return std::nullopt;
    const auto [start, end] = periodBounds(group);
    auto subreport = newSubreport();
    subreport->setSubReportStartDate(start);
    subreport->setSubReportEndDate(end);
    subreport->setSubDestinationAccountIDsFromAccounts(destinationAccounts());
    if (QVTCategory *root = rootAccount())
        subreport->setSubRootAccountID(root->uniqueID());
    return Detail{QString::fromLatin1(kExpenseReportLayout), subreport};
}

// Tells whether a detail by subcategory is worth opening. Children outside the selection or with a
// slice of their own don't count, and at least one of the others must net to the same side as the
// slice. If Food is an expense and its only selected child nets to income, the answer is false and
// the click lists line items instead.
bool QVTExpenseReportData::canDrillDownIntoSummaryInfo(const QVTExpenseReportSummaryInfo &summary) const
{
    auto *category = dynamic_cast<QVTCategory *>(summary.account);
    if (!category)
        return false;
    const QList<QVTAccount *> filtered = filteredParentChildDestinationAccounts();
    for (QVTCategory *child : category->childCategories()) {
        if (filtered.contains(child) || !isDestination(child))
            continue;
        const auto childSummary = summaryInfoForDestinationAccount(child);
        if (childSummary && childSummary->expense == summary.expense)
            return true;
    }
    return false;
}

// Does nothing if the detail, the coordinator or the layout is missing. newSubreport keeps only a
// weak reference, so the shared pointer handed over here is what can keep a detail alive after the
// click.
void QVTExpenseReportData::pushDetail(const std::optional<Detail> &detail, QVTReportCoordinator *coordinator)
{
    if (!detail || !coordinator)
        return;
    auto layout = qvtShippedReportLayout(detail->layoutName);
    if (!layout)
        return;
    coordinator->pushReportLayout(std::move(layout), detail->data);
}

// Report types

void qvtRegisterExpenseReportTypes()
{
    // Both the income and expense report and its expenses-only form.
    for (const int type : {0, 1}) {
        // Both types get the same data class and layout, so the registration itself sets up no
        // difference between them.
        QVTReportDataTypes::registerType(
            type, QVTReportDataTypes::entryOf<QVTExpenseReportData>(QString::fromLatin1(kExpenseReportLayout)));
    }
}

// The list stores the account's id instead of a pointer, and lineItemsForLineItemTable looks it up
// when the list asks. uncategorizedExpenses matters only without an account. These lists aren't
// entered in m_subreports: they pass themselves as the argument, so no search by asker is needed.
std::optional<QVTExpenseReportData::Detail> QVTExpenseReportData::lineItemDetail(const QString &title, QVTAccount *account,
                                                                                 bool uncategorizedExpenses)
{
    auto list = std::make_shared<QVTExpenseReportLineItemSubreportData>(weak_from_this().lock());
    list->setDataSource(this);
    list->setDisplayStyle(QVTLineItemTableData::CategoryStyle);
    list->setTableTitle(title);
    if (account)
        list->setAccountID(account->uniqueID());
    else
        list->setUseUncategorizedExpensesLineItems(uncategorizedExpenses);
    return Detail{QStringLiteral("transactions_layout"), list};
}

// Answers with the line items behind the clicked slice, using the same walk over accounts as its
// total. The id is tried as a primary account first and then as a category. A list made without an
// account has no id, and its flag picks the expense or income side.
QList<QVTLineItem *> QVTExpenseReportData::lineItemsForLineItemTable(QVTLineItemTableData &table)
{
    auto *list = dynamic_cast<QVTExpenseReportLineItemSubreportData *>(&table);
    if (!list) {
        QVTFAssert(false, QStringLiteral("We should always have our custom subclass"));
        return {};
    }
    if (QVTAccountsPackage *package = accountsPackage(); package && !list->accountID().isEmpty()) {
        QVTAccount *account = package->primaryAccountForId(list->accountID());
        if (!account)
            account = package->categoryForId(list->accountID());
        if (account)
            return lineItemsToIncludeFromAccount(account);
    }
    // An account gone since the click lists the uncategorized side instead.
    return list->useUncategorizedExpensesLineItems() ? uncategorizedExpenseLineItems() : uncategorizedIncomeLineItems();
}
