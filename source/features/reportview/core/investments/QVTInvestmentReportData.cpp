/*
 * Builds an investment summary from the source accounts: a table of realized gains, unrealized
 * gains and income, a paragraph of text, and two pies of holdings by type and by risk. m_load is
 * given the steps of a run: startRun clears old results, processAccountSnapShot adds one account
 * to the lists and slices, and finishRun turns the lists into table rows. The table, text and pie
 * methods then read those results. The object also serves as data source for the embedded net
 * worth and ROI data and for the drill-downs a click opens, which can thus ask it for the same
 * accounts, currency and period.
 */
#include "QVTInvestmentReportData.h"

#include "QVTCapitalGainsReportTableData.h"
#include "QVTInvestmentReportFormat.h"
#include "QVTROISummaryReportTableData.h"
#include "QVTSecurityIncomeReportTableData.h"
#include "QVTSecurityReportTableData.h"

#include "QVTNetWorthReportData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportPieChart.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"

using mirvo::Decimal;
using Info = QVTReportInvestmentSummaryInfo;
namespace F = QVTInvestmentReportFormat;

namespace {

// The English literal is itself what gets looked up, so changing a wording at a call also changes
// the lookup.
QString text(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// The pies take their slices in these orders; other codes form none.
constexpr qint32 kSliceTypes[] = {3, 2, 4, 1, 5, 8, 9, 10};
// Both arrays serve as membership tests, each for its own pie. A holding of type 3 and risk 7
// counts in the pie by type and is left out of the pie by risk.
constexpr qint32 kSliceRisks[] = {2, 1, 3, 4};

} // namespace

// The steps capture this and work on members such as m_lists and m_summaryInfos, so none of them
// may run before construction is complete.
QVTInvestmentReportData::QVTInvestmentReportData()
    : m_load(*this, *this,
             QVTReportPassRun::Steps{
                 .accounts =
                     [this] {
                         // Old results must be gone before the first account is added, or its sums
                         // would land on top of the former run. The accounts are handed over as
                         // base pointers; the cast back in processAccount holds because this list
                         // contains nothing but QVTPrimaryAccount pointers.
                         startRun();
                         const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                         return std::vector<QVTAccount *>(accounts.begin(), accounts.end());
                     },
                 .processAccount =
                     [this](QVTAccount *account) { processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account)); },
                 .endOfRun = [this] { finishRun(); },
                 .hasResults = [this] { return m_summaryInfos.has_value(); },
                 .runDidEnd = {},
             },
             QVTReportContainerLoad::Embedded{[this] {
                 // Both getters create their object on first use, so asking for the embedded
                 // sources is enough to bring them into being. The raw pointers stay good as long
                 // as m_netWorth and m_roi hold the objects.
                 return std::vector<QVTReportCoordinatorDataSource *>{&netWorth(), &roi()};
             }})
{
}

QVTInvestmentReportData::~QVTInvestmentReportData() = default;

QList<QVTPrimaryAccount *> QVTInvestmentReportData::sourceAccounts() const
{
    // The getters in this group work without a data source too: no accounts, the current calendar,
    // a null currency and invalid dates. Callers must therefore be ready for a null currency.
    return m_dataSource ? m_dataSource->sourceAccountsForInvestmentReport(this) : QList<QVTPrimaryAccount *>();
}

// Applies the same test by which processAccountSnapShot skips an account, so this list matches the
// accounts that add entries to the summary lists.
QList<QVTPrimaryAccount *> QVTInvestmentReportData::investmentAccounts() const
{
    QList<QVTPrimaryAccount *> accounts;
    for (QVTPrimaryAccount *account : sourceAccounts())
        if (account->supportsSecurityLineItems())
            accounts.append(account);
    return accounts;
}

mirvo::Calendar QVTInvestmentReportData::calendar() const
{
    return m_dataSource ? m_dataSource->calendarForInvestmentReport(this) : mirvo::Calendar::current();
}

QVTCurrency *QVTInvestmentReportData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForInvestmentReport(this) : nullptr;
}

QDateTime QVTInvestmentReportData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForInvestmentReport(this) : QDateTime();
}

QDateTime QVTInvestmentReportData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForInvestmentReport(this) : QDateTime();
}

QDateTime QVTInvestmentReportData::displayEndDate() const
{
    // Besides being shown in the subtitle, this date is the one prices are looked up for, while
    // share counts and gains are taken at reportEndDate() itself.
    return QVTReportUtilities::displayDateForEndDate(reportEndDate());
}

QVTAccountsPackage *QVTInvestmentReportData::accountsPackage() const
{
    const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
    // The last source account stands for the package of the whole report. Without accounts the
    // result is null, so test it before use.
    return accounts.isEmpty() ? nullptr : accounts.last()->accountsPackage();
}

QVTReportIntervalDivision QVTInvestmentReportData::bestInterval() const
{
    return QVTReportUtilities::startDate(reportStartDate(), reportEndDate(), mirvo::Calendar::current());
}

const QVTInvestmentReportData::SummaryInfos &QVTInvestmentReportData::summaryInfos(List list) const
{
    // The list value is used directly as an index, so it must be below ListCount.
    return m_lists[list];
}

QVTNetWorthReportData &QVTInvestmentReportData::netWorth()
{
    // Made once and then reused, so the bar chart reads from the same object that was loaded as an
    // embedded source. A new object per call would leave the chart with one that had not been
    // loaded.
    if (!m_netWorth) {
        m_netWorth = std::make_shared<QVTNetWorthReportData>();
        m_netWorth->setDataSource(this);
    }
    return *m_netWorth;
}

QVTROISummaryReportTableData &QVTInvestmentReportData::roi()
{
    if (!m_roi) {
        m_roi = std::make_shared<QVTROISummaryReportTableData>();
        m_roi->setDataSource(this);
        // Set once at creation, so the embedded ROI table keeps the short form however often roi()
        // is called.
        m_roi->setShowFullDetails(false);
    }
    return *m_roi;
}

// --- loading ------------------------------------------------------------------------

bool QVTInvestmentReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                       const QString &reportId)
{
    return m_load.loadDataForLoader(loader, reportId);
}

void QVTInvestmentReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                             const QString &reportId)
{
    // Clearing the results here takes the value from m_summaryInfos, so the hasResults step
    // answers false from this point until another run has finished.
    dropResults();
    m_load.invalidate(reportId);
}

void QVTInvestmentReportData::doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource)
{
    m_load.embeddedLoadDidEnd(dataSource);
}

// Resets everything a run fills: the finished rows, the lists behind them, both sets of slices and
// the missing rates. A new result member must be cleared here as well, or its values would carry
// over into the next run.
void QVTInvestmentReportData::dropResults()
{
    m_summaryInfos.reset();
    for (SummaryInfos &list : m_lists)
        list.clear();
    m_byClass.clear();
    m_byRisk.clear();
    m_missingRates.clear();
}

void QVTInvestmentReportData::startRun()
{
    dropResults();
    // An upper bound, since accounts that do not support security line items add no entry.
    const qsizetype count = sourceAccounts().size();
    for (SummaryInfos &list : m_lists)
        list.reserve(count);
}

// Adds one account to the results. An account that supports security line items appends exactly
// one entry to each list, even when its sums are zero, so entries at the same position in
// different lists belong to the same account.
void QVTInvestmentReportData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    if (!account->supportsSecurityLineItems())
        return;
    const mirvo::DateComponents year = F::minusOneYear();
    QVTAccountPortfolio portfolio(account);
    // The slices and the sums below both read the items of this portfolio, so it is loaded once,
    // before either of them.
    portfolio.loadData();
    processSecuritiesByClassAndRiskForAccount(account, portfolio);

    QVTAccountsPackage *package = account->accountsPackage();
    // One rate, from the account's currency to the report's, serves all items of the account. The
    // call is also given m_missingRates, from which the subtitle later makes its note.
    const Decimal rate = F::rate(package, account->currency(), currency(), &m_missingRates);
    const mirvo::Calendar reportCalendar = calendar();
    const QDateTime start = reportStartDate();
    const QDateTime end = reportEndDate();
    const QDateTime priceDate = displayEndDate();
    std::array<Decimal, ListCount> sums;
    for (const QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
        // A security without a price goes in at price zero, so the account still gets its other
        // figures.
        const Decimal price = F::price(package, item->security(), priceDate, reportCalendar).value_or(Decimal());
        // The position in this array is the List value under which the sum is stored, so the order
        // must follow the enum. The gains come in pairs that differ only in which bound takes the
        // one-year offset: as upper bound for short term, as lower bound for long term.
        const std::array<Decimal, ListCount> values{
            item->realizedCapitalGainsFromDate(start, end, std::nullopt, year, reportCalendar),
            item->realizedCapitalGainsFromDate(start, end, year, std::nullopt, reportCalendar),
            item->unrealizedCapitalGainsOnDate(end, price, std::nullopt, year, reportCalendar),
            item->unrealizedCapitalGainsOnDate(end, price, year, std::nullopt, reportCalendar),
            item->securityIncome(1, 0, start, end),
            item->securityIncome(2, 0, start, end),
            item->securityIncome(3, 0, start, end),
            item->securityIncome(4, 0, start, end),
            item->securityIncome(5, 0, start, end),
        };
        for (int list = 0; list < ListCount; ++list)
            sums[list] += F::converted(values[list], rate);
    }
    // The sums are complete only after the last item, hence the second loop. Appending inside the
    // item loop would give an entry per security instead of one per account.
    for (int list = 0; list < ListCount; ++list)
        m_lists[list].append(Info{account->name(), sums[list], Info::AccountEntry});
}

// Adds the market value of the account's holdings to the slices by type and by risk. The slices
// are shared by all accounts of a run, so holdings of one type in two accounts end up in one
// slice.
void QVTInvestmentReportData::processSecuritiesByClassAndRiskForAccount(QVTPrimaryAccount *account,
                                                                        QVTAccountPortfolio &portfolio)
{
    QVTAccountsPackage *package = account->accountsPackage();
    const Decimal rate = F::rate(package, account->currency(), currency(), &m_missingRates);
    const mirvo::Calendar reportCalendar = calendar();
    const QDateTime end = reportEndDate();
    const QDateTime priceDate = displayEndDate();
    // Adds a value to the slice that matches, or makes one if there is none. Values of 100 and
    // then 50 of the same type give one slice of 150. A first value of zero makes no slice, but an
    // existing slice that falls to zero or below stays, as a later account may raise it again;
    // finishRun removes what is left.
    const auto addTo = [](QList<QVTReportSecuritySummaryInfo> &slices, const Decimal &value, auto matches, auto made) {
        auto found = std::find_if(slices.begin(), slices.end(), matches);
        const Decimal sum = F::rounded((found == slices.end() ? Decimal() : found->amount) + value);
        if (found != slices.end())
            found->amount = sum;
        else if (!sum.isZero())
            slices.append(made(sum));
    };
    for (const QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
        const QVTSecurity *security = item->security();
        const qint32 type = security->securityType();
        const qint32 risk = security->securityRiskType();
        const bool typed = std::find(std::begin(kSliceTypes), std::end(kSliceTypes), type) != std::end(kSliceTypes);
        const bool risked = std::find(std::begin(kSliceRisks), std::end(kSliceRisks), risk) != std::end(kSliceRisks);
        // Neither pie would take this holding, so the price lookup is spared.
        if (!typed && !risked)
            continue;
        const Decimal price = F::price(package, security, priceDate, reportCalendar).value_or(Decimal());
        // Price times shares is rounded in the account's currency first and converted after that.
        // Doing it the other way round could change the last digit.
        const Decimal value = F::converted(F::rounded(price * item->numberOfSharesOnDate(end, false)), rate);
        if (typed)
            addTo(m_byClass, value, [type](const auto &slice) { return slice.securityType == type; },
                  [type](const Decimal &sum) {
                      return QVTReportSecuritySummaryInfo{sum, QVTSecurity::displayNameForSecurityType(type, false), type, 0};
                  });
        // Not an else branch: a holding with both codes known counts once in each pie. The unused
        // code of a slice is set to 0.
        if (risked)
            addTo(m_byRisk, value, [risk](const auto &slice) { return slice.securityRiskType == risk; },
                  [risk](const Decimal &sum) {
                      return QVTReportSecuritySummaryInfo{sum, QVTSecurity::displayNameForSecurityRiskType(risk), 0, risk};
                  });
    }
}

// Sums one list over all accounts. An entry without an amount counts as zero, and so does an empty
// list.
Decimal QVTInvestmentReportData::listSum(List list) const
{
    Decimal sum;
    for (const Info &info : m_lists[list])
        sum += info.amount.value_or(Decimal());
    return sum;
}

// Turns the per-account lists into the table rows. Rows 0 to 8 are present in every result:
// headings at 0, 3 and 6, each followed by two lines. The click and active range methods work from
// these row numbers, so a row added or moved here must be matched there.
void QVTInvestmentReportData::finishRun()
{
    SummaryInfos rows;
    const auto heading = [&](const char *title) { rows.append(Info{text(title), std::nullopt, Info::Heading}); };
    // With always set to false a line whose sum is zero is left out, and later lines move up. If
    // the long distribution is the only one of the last three with an amount, it takes row 9
    // instead of 11.
    const auto line = [&](const char *title, List list, bool always = true) {
        const Decimal sum = listSum(list);
        if (always || !sum.isZero())
            rows.append(Info{text(title), sum, Info::AmountLine});
    };
    heading("Realized Gains");
    line("Short Term", RealizedShort);
    line("Long Term", RealizedLong);
    heading("Unrealized Gains");
    line("Short Term", UnrealizedShort);
    line("Long Term", UnrealizedLong);
    heading("Income");
    line("Dividend", DividendIncome);
    line("Interest", InterestIncome);
    line("Return of Capital", CapDistributionIncome, false);
    line("Capital Gains Distribution Short", CapGainsShortIncome, false);
    line("Capital Gains Distribution Long", CapGainsLongIncome, false);
    // This assignment is what makes hasResults true, even for a run without accounts, which gives
    // nine rows with zero amounts.
    m_summaryInfos = rows;
    // Slices of zero or less can be dropped only now that all accounts are in: -50 from one
    // account and 80 from the next leave a slice of 30, which an earlier check would have made 80.
    const auto positive = [](const QVTReportSecuritySummaryInfo &slice) { return !slice.amount.isNegative() && !slice.amount.isZero(); };
    m_byRisk.erase(std::remove_if(m_byRisk.begin(), m_byRisk.end(), std::not_fn(positive)), m_byRisk.end());
    m_byClass.erase(std::remove_if(m_byClass.begin(), m_byClass.end(), std::not_fn(positive)), m_byClass.end());
}

// --- texts --------------------------------------------------------------------------

QString QVTInvestmentReportData::investmentSummaryText() const
{
    const QVTCurrency *money = currency();
    const QVTReportIntervalDivision interval = bestInterval();
    // Income in this text means interest and dividends. Return of capital and the two capital
    // gains distributions appear in the table but not in this sum.
    const Decimal income = listSum(InterestIncome) + listSum(DividendIncome);
    const Decimal realized = listSum(RealizedShort) + listSum(RealizedLong);
    const Decimal unrealized = listSum(UnrealizedShort) + listSum(UnrealizedLong);
    // The values fill the placeholders in order: count, unit name, amount. A count of 3 with the
    // unit name "months" begins the text "Over 3 months your investments".
    QString paragraph = qvtReportFormat(
        text("Over %d %@ your investments have generated %@ in income."),
        {QString::number(interval.count),
         QVTReportUtilities::calendarUnitNameForIntervalType(interval.type, false, qint64(interval.count)),
         F::money(income, money)});
    paragraph += QStringLiteral("  ");
    // Short and long term are added before the test, so a short term gain of 100 and a long term
    // loss of 100 read as no realized gains.
    if (realized.isZero())
        paragraph += text("You do not have any realized gains.");
    else
        paragraph += qvtReportFormat(text(realized.isNegative() ? "You also realized a loss of %@." : "You also realized a gain of %@."),
                                     {F::money(realized, money)});
    paragraph += QStringLiteral("  ");
    // Unlike the realized part, a zero sum here adds no sentence at all.
    if (!unrealized.isZero())
        paragraph += qvtReportFormat(text(unrealized.isNegative() ? "Of your remaining investments you have a loss of %@."
                                                                  : "Of your remaining investments you have a gain of %@."),
                                     {F::money(unrealized, money)});
    return paragraph;
}

QVTAttributedString QVTInvestmentReportData::investmentSummaryTextWithReportStyle(const QVTReportStyle &style) const
{
    return style.reportParagrpahAttribedStringFromString(investmentSummaryText());
}

std::shared_ptr<QVTReportObject>
QVTInvestmentReportData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                               const QString &objectId)
{
    // The id decides both the kind of object and who feeds it. The summary table and the pies read
    // from this object, the bar chart and the ROI table from the embedded data, and the texts are
    // fixed at the moment they are made. An id not listed gives null.
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId, style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                       m_dataSource, this, text("%@ - Investment Summary Report"), text("Investment Summary Report"))));
    if (objectId == QLatin1String("report_subtitle")) {
        const QString line = qvtReportFormat(text("Summary Between %@ and %@"),
                                             {F::shortDate(reportStartDate()), F::shortDate(displayEndDate())});
        // The note on missing rates depends on what the run has collected, so a subtitle made
        // before the run has ended may lack currencies that turn up later.
        return QVTReportTextFormat::newText(
            objectId, style->reportSubtitleAttribedStringFromString(F::withMissingRatesNote(line, m_missingRates)));
    }
    if (objectId == QLatin1String(kSummaryTableId)) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    if (objectId == QLatin1String("investment_description"))
        return QVTReportTextFormat::newText(objectId, investmentSummaryTextWithReportStyle(*style));
    if (objectId == QLatin1String(kByClassPieId) || objectId == QLatin1String(kByRiskPieId)) {
        // Both pies share this data source; the object id given here is what slicesOf() later uses
        // to tell them apart.
        auto pie = std::make_shared<QVTReportPieChart>(objectId);
        pie->setDataSource(this);
        return pie;
    }
    if (objectId == QLatin1String("net_worth_bar_chart")) {
        auto chart = std::make_shared<QVTReportBarChart>(objectId);
        chart->setDataSource(&netWorth());
        return chart;
    }
    if (objectId == QLatin1String("roi_summary_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(&roi());
        return table;
    }
    return nullptr;
}

// --- summary table ------------------------------------------------------------------

bool QVTInvestmentReportData::isSummaryTable(const QVTReportTable &table) const
{
    return table.objectId() == QLatin1String(kSummaryTableId);
}

QString QVTInvestmentReportData::titleForReportTable(QVTReportTable &table)
{
    return isSummaryTable(table) ? text("Capital Gains") : QString();
}

quint64 QVTInvestmentReportData::numberOfRowsInReportTable(QVTReportTable &table)
{
    // Zero rows as long as no run has finished, so the table can be asked at any time.
    return isSummaryTable(table) && m_summaryInfos ? quint64(m_summaryInfos->size()) : 0;
}

quint64 QVTInvestmentReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return 2;
}

double QVTInvestmentReportData::reportTableWidthOfColumn(QVTReportTable &table, quint64, double tableWidth)
{
    return isSummaryTable(table) ? tableWidth * 0.5 : 1.0;
}

QString QVTInvestmentReportData::reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column)
{
    if (!isSummaryTable(table))
        return QStringLiteral("");
    return column == 0 ? text("Activity") : column == 1 ? text("Amount") : QString();
}

QString QVTInvestmentReportData::reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row)
{
    // The row is compared as quint64 before it is cast to the signed index type, so a huge row
    // number cannot turn into a negative index. The same test guards the extent and indentation
    // methods.
    if (!isSummaryTable(table) || !m_summaryInfos || row >= quint64(m_summaryInfos->size()))
        return QStringLiteral("");
    const Info &info = m_summaryInfos->at(qsizetype(row));
    if (column == 0)
        return info.title;
    // Headings carry no amount, so an empty optional is passed on for them.
    return column == 1 ? F::money(info.amount, currency()) : QString();
}

QColor QVTInvestmentReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64)
{
    return QColor(Qt::white);
}

QVTTextAlignment QVTInvestmentReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

quint64 QVTInvestmentReportData::reportTableColumnExtentOfColumn(QVTReportTable &table, quint64 column, quint64 row)
{
    if (!isSummaryTable(table) || column != 0 || !m_summaryInfos || row >= quint64(m_summaryInfos->size()))
        return 1;
    // A heading spans both columns; amount lines keep one column each for title and amount.
    return m_summaryInfos->at(qsizetype(row)).rowType == Info::Heading ? 2 : 1;
}

double QVTInvestmentReportData::reportTableIndentationForColumn(QVTReportTable &table, quint64 column, quint64 row)
{
    if (!isSummaryTable(table) || column != 0 || !m_summaryInfos || row >= quint64(m_summaryInfos->size()))
        return 0;
    // Amount lines are set in by 10 so that they stand under their heading, which starts at 0.
    return m_summaryInfos->at(qsizetype(row)).rowType == Info::Heading ? 0 : 10;
}

double QVTInvestmentReportData::reportTableLineThicknessForRow(QVTReportTable &, quint64)
{
    return 1;
}

QVTReportTableCellRange
QVTInvestmentReportData::reportTableActiveCellRangeForProposedRange(QVTReportTable &,
                                                                    const QVTReportTableCellRange &proposed)
{
    // Widens the proposed cell to its whole block across both columns, because any row of a block
    // opens the same drill-down. Row 4 gives 4 - 4 % 3 = 3, so rows 3 to 5 become active together.
    const quint64 row = proposed.cellLocation.row;
    // The income block starts at row 6 and is the one block whose length varies; six is its
    // heading with all five lines.
    if (row >= 6)
        return QVTReportTableCellRangeMake(0, 6, 2, 6);
    return QVTReportTableCellRangeMake(0, row - row % 3, 2, 3);
}

// Picks the detail data for a clicked row by block: up to 2 realized gains, 3 to 5 holdings with
// unrealized gains, from 6 on income. The layout name is written only when data is returned, and
// the pointer for it must not be null.
std::shared_ptr<QVTReportCoordinatorDataSource> QVTInvestmentReportData::newDrillDownForRow(quint64 row,
                                                                                           QString *layoutName)
{
    if (!m_summaryInfos || row >= quint64(m_summaryInfos->size()))
        return nullptr;
    if (row <= 2) {
        *layoutName = QStringLiteral("capital_gains_layout");
        auto gains = std::make_shared<QVTCapitalGainsReportTableData>();
        // The new data keeps a plain pointer to this object and asks it for accounts and period,
        // so this object has to outlive its use.
        gains->setDataSource(this);
        return gains;
    }
    if (row <= 5) {
        *layoutName = QStringLiteral("securities_layout");
        auto holdings = std::make_shared<QVTSecurityReportTableData>();
        holdings->setDataSource(this);
        holdings->setTableTitle(text("Unrealized Gains"));
        return holdings;
    }
    *layoutName = QStringLiteral("security_income_detail_layout");
    auto income = std::make_shared<QVTSecurityIncomeReportTableData>();
    income->setDataSource(this);
    return income;
}

void QVTInvestmentReportData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row, QObject *)
{
    if (!isSummaryTable(table))
        return;
    QString layout;
    // A row outside the results gives null, and then nothing is pushed and layout stays empty.
    if (auto data = newDrillDownForRow(row, &layout))
        F::pushLayout(table, layout, data);
}

// --- pies ---------------------------------------------------------------------------

const QList<QVTReportSecuritySummaryInfo> *QVTInvestmentReportData::slicesOf(const QVTReportPieChart &chart) const
{
    // The one place that maps a chart to its slices. Any other chart gets null, which the callers
    // turn into no slices, a value of 0 or an empty legend.
    if (chart.objectId() == QLatin1String(kByClassPieId))
        return &m_byClass;
    if (chart.objectId() == QLatin1String(kByRiskPieId))
        return &m_byRisk;
    return nullptr;
}

QString QVTInvestmentReportData::reportPieChartTitle(QVTReportPieChart &chart)
{
    if (chart.objectId() == QLatin1String(kByClassPieId))
        return text("Securities by Type");
    if (chart.objectId() == QLatin1String(kByRiskPieId))
        return text("Securities by Risk");
    return QStringLiteral("");
}

quint64 QVTInvestmentReportData::reportPieChartSliceCount(QVTReportPieChart &chart)
{
    const auto *slices = slicesOf(chart);
    return slices ? quint64(slices->size()) : 0;
}

double QVTInvestmentReportData::reportPieChartValueForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    const auto *slices = slicesOf(chart);
    // The test for null must come first, as the size is read through the pointer.
    if (!slices || slice >= quint64(slices->size()))
        return 0.0;
    return slices->at(qsizetype(slice)).amount.toDouble();
}

QColor QVTInvestmentReportData::reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    // The colour follows the position of the slice and not its type or risk code, so the same type
    // can change colour when the slices before it change.
    return F::style(chart).assetColor(slice);
}

QString QVTInvestmentReportData::reportPieChartLegendForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    const auto *slices = slicesOf(chart);
    if (!slices || slice >= quint64(slices->size()))
        return QStringLiteral("");
    const QVTReportSecuritySummaryInfo &info = slices->at(qsizetype(slice));
    // The amount is already in the report currency, as it was converted when the slice was built.
    return qvtReportFormat(QStringLiteral("%@ %@"), {info.title, F::money(info.amount, currency())});
}

QString QVTInvestmentReportData::reportPieChartNoDataString(QVTReportPieChart &)
{
    return text("No Data");
}

// Makes a holdings table limited to the type or risk code of the clicked slice and titled with the
// name of that code. Null is returned for another chart or a slice out of range.
std::shared_ptr<QVTSecurityReportTableData> QVTInvestmentReportData::newDrillDownForSlice(const QString &chartId,
                                                                                         quint64 slice)
{
    const bool byClass = chartId == QLatin1String(kByClassPieId);
    const QList<QVTReportSecuritySummaryInfo> &slices = byClass ? m_byClass : m_byRisk;
    // For an id that belongs to neither pie, slices refers to m_byRisk by default, so the id has
    // to be checked here before anything is read from it.
    if ((!byClass && chartId != QLatin1String(kByRiskPieId)) || slice >= quint64(slices.size()))
        return nullptr;
    const QVTReportSecuritySummaryInfo &info = slices.at(qsizetype(slice));
    auto holdings = std::make_shared<QVTSecurityReportTableData>();
    holdings->setDataSource(this);
    // Just one filter is set. The other code in the slice is the placeholder 0 from when it was
    // built and must not be used as a filter.
    if (byClass) {
        holdings->setSecurityTypeFilter(info.securityType);
        holdings->setTableTitle(QVTSecurity::displayNameForSecurityType(info.securityType, false));
    } else {
        holdings->setSecurityRiskFilter(info.securityRiskType);
        holdings->setTableTitle(QVTSecurity::displayNameForSecurityRiskType(info.securityRiskType));
    }
    return holdings;
}

void QVTInvestmentReportData::reportPieChartDidClickOnActiveSliceIndex(QVTReportPieChart &chart, quint64 slice, QObject *)
{
    // Both pies open the same layout; the filter and title set on the data make the difference.
    if (auto holdings = newDrillDownForSlice(chart.objectId(), slice))
        F::pushLayout(chart, QStringLiteral("securities_layout"), holdings);
}
