/*
 * Feeds one account's overview page: a pie, a bar chart, a table and a text block, all drawn from
 * the same account and its portfolio. The coordinator asks for an object by id, and the pie, chart
 * and table then call back into this class for their counts, values, labels and colours. The month
 * series and the table rows are built on the first question and kept, while the pie slices and the
 * text are worked out anew on each call. dropCaches empties what is kept, so the next question
 * rebuilds it from the account.
 */
#include "QVTProtfolioReport.h"

#include "QVTInvestmentReportFormat.h"

#include "QVTReportAxis.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportPieChart.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "notifications/NotificationCenter.h"
#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "reports/QVTReportUtilities.h"

#include <QCoreApplication>

#include <algorithm>

using mirvo::Decimal;
namespace F = QVTInvestmentReportFormat;

namespace {

constexpr quint64 kColumnCount = 6;
constexpr int kMonthCount = 12;
constexpr int kPieSecurities = 5;

QString asteriskLine()
{
    return QString(85, QLatin1Char('*')) + QLatin1Char('\n');
}

} // namespace

// An account that is null or belongs to no package gets no save observer, so its figures stay
// until the coordinator invalidates them or dropCaches is called directly. The methods that
// compute figures need a non-null account.
QVTProtfolioReport::QVTProtfolioReport(QVTPrimaryAccount *account, Clock clock)
    : m_account(account), m_clock(std::move(clock))
{
    QVTAccountsPackage *package = account ? account->accountsPackage() : nullptr;
    // The callback captures this. Its token is the last member declared, so it is destroyed before
    // the caches that the callback clears.
    if (package)
        m_saveObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTAccountsPackageDidSave), package, [this](const mirvo::Notification &) { dropCaches(); });
}

// Defined here because the header only forward declares QVTAccountPortfolio, and the unique_ptr
// member needs the complete type to delete it.
QVTProtfolioReport::~QVTProtfolioReport() = default;

QDateTime QVTProtfolioReport::now() const
{
    // Two calls can give different times, so a method that needs one instant throughout reads it
    // once into a local.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// The returned reference, and the item pointers taken from it, last until dropCaches destroys the
// portfolio. Code that holds them must not trigger an invalidation or a save in between.
QVTAccountPortfolio &QVTProtfolioReport::profolio()
{
    if (!m_portfolio)
        m_portfolio = std::make_unique<QVTAccountPortfolio>(m_account);
    m_portfolio->loadData();
    return *m_portfolio;
}

void QVTProtfolioReport::dropCaches()
{
    // A portfolio replays the line items once; an edit needs a new one.
    m_portfolio.reset();
    m_roiData.reset();
    // buildMonthSeries tests only m_cashAssets to decide whether the series exist, so it must be
    // reset whenever the other three are cleared. Otherwise the empty vectors would be served as
    // finished series.
    m_cashAssets.reset();
    m_cashLiabilities.clear();
    m_securityAssets.clear();
    m_securityLiabilities.clear();
}

// A missing price becomes zero, so the holding shows a market value of zero. Callers that must
// tell "no price" from a zero price ask F::price themselves, as buildMonthSeries does.
Decimal QVTProtfolioReport::priceOn(const QVTSecurity *security, const QDateTime &date) const
{
    return F::price(m_account->accountsPackage(), security, date, mirvo::Calendar::current()).value_or(Decimal());
}

QString QVTProtfolioReport::money(const Decimal &amount) const
{
    return F::money(amount, m_account->currency());
}

// --- coordinator --------------------------------------------------------------------

bool QVTProtfolioReport::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &, const QString &)
{
    // Nothing is loaded ahead of time; each getter builds its data when an object first asks for
    // it.
    return true;
}

void QVTProtfolioReport::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                        const QString &)
{
    dropCaches();
}

// The ids compared here must match the object ids used by the layout letter for letter, odd
// spellings included; another id gives null. The pie, table and chart get this report as their
// data source, so it has to stay alive while they ask it for data.
std::shared_ptr<QVTReportObject> QVTProtfolioReport::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &,
                                                                                           const QString &objectId)
{
    if (objectId == QLatin1String("allocationPieChart")) {
        auto pie = std::make_shared<QVTReportPieChart>(objectId);
        pie->setDataSource(this);
        return pie;
    }
    if (objectId == QLatin1String("summaryTable")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    if (objectId == QLatin1String("networthBarChart")) {
        auto chart = std::make_shared<QVTReportBarChart>(objectId);
        chart->setDataSource(this);
        return chart;
    }
    // The text is computed here and handed over as a finished string, so unlike the other three
    // objects this one keeps its content until a new object is made.
    if (objectId == QLatin1String("descrptionText"))
        return QVTReportTextFormat::newText(objectId, QVTAttributedString{reportText(), {}, {}});
    return nullptr;
}

// --- pie ----------------------------------------------------------------------------

QList<QVTProtfolioReport::Slice> QVTProtfolioReport::slices()
{
    // One instant serves the balance, the share counts and the prices, so the slices describe the
    // same moment.
    const QDateTime at = now();
    const Decimal cash = m_account->balanceByDate(at);
    // Overdrawn cash becomes a zero slice, since a pie cannot show a negative share. The slice
    // itself stays, which keeps cash at index 0 and the securities from index 1 on.
    QList<Slice> made{{qvtLocalizedString(QStringLiteral("Cash")), cash.isNegative() ? Decimal() : cash}};
    const QList<QVTPortfolioSecurityItem *> items = profolio().orderedSecurityItems();
    for (qsizetype i = 0; i < qMin<qsizetype>(items.size(), kPieSecurities); ++i) {
        const QVTSecurity *security = items[i]->security();
        const Decimal shares = items[i]->numberOfSharesOnDate(at, false);
        const auto price = F::price(m_account->accountsPackage(), security, at, mirvo::Calendar::current());
        // A short position or a security without a price also keeps its place with a value of
        // zero. With 10 shares at 25 the slice is 250; with -10 shares it is 0.
        made.append({security->name(), !shares.isNegative() && price ? shares * *price : Decimal()});
    }
    return made;
}

QString QVTProtfolioReport::reportPieChartTitle(QVTReportPieChart &)
{
    return qvtLocalizedString(QStringLiteral("Asset Allocation"));
}

quint64 QVTProtfolioReport::reportPieChartSliceCount(QVTReportPieChart &)
{
    // Must agree with the length of slices(): 3 securities give 4 slices, 8 securities give 6.
    // Only the item count is needed, so no price is looked up.
    return quint64(qMin<qsizetype>(profolio().orderedSecurityItems().size() + 1, kPieSecurities + 1));
}

double QVTProtfolioReport::reportPieChartValueForSliceIndex(QVTReportPieChart &, quint64 slice)
{
    // The whole list is rebuilt for one value, and again for its legend. An index past the end
    // gives zero here and an empty legend there.
    const QList<Slice> all = slices();
    return slice < quint64(all.size()) ? all[qsizetype(slice)].value.toDouble() : 0.0;
}

QColor QVTProtfolioReport::reportPieChartColorForSliceIndex(QVTReportPieChart &chart, quint64 slice)
{
    return F::style(chart).assetColor(slice);
}

QString QVTProtfolioReport::reportPieChartLegendForSliceIndex(QVTReportPieChart &, quint64 slice)
{
    const QList<Slice> all = slices();
    return slice < quint64(all.size()) ? all[qsizetype(slice)].legend : QString();
}

QString QVTProtfolioReport::reportPieChartNoDataString(QVTReportPieChart &)
{
    return qvtLocalizedString(QStringLiteral("No Assets"));
}

// --- months -------------------------------------------------------------------------

std::vector<QDateTime> QVTProtfolioReport::monthDates() const
{
    const mirvo::Calendar calendar = mirvo::Calendar::current();
    // The day is taken in the calendar's time zone, because near midnight the clock's own zone
    // could already be in another month.
    const QDate today = now().toTimeZone(calendar.timeZone()).date();
    std::vector<QDateTime> dates;
    // Each date is the first of the following month, which marks the end of the month it stands
    // for, oldest first. In June 2024, n = 11 gives month -4, which the calendar must carry back
    // to 1 August 2023, the end of July 2023; n = 0 gives 1 July 2024, the end of June.
    for (int n = kMonthCount - 1; n >= 0; --n) {
        mirvo::DateComponents components;
        components.year = today.year();
        components.month = today.month() + 1 - n;
        components.day = 1;
        dates.push_back(calendar.dateFromComponents(components));
    }
    return dates;
}

// Fills the four series in one pass over the months, so that they share their dates and have equal
// lengths. The axis method relies on this when it indexes them all with one counter.
void QVTProtfolioReport::buildMonthSeries()
{
    if (m_cashAssets)
        return;
    std::vector<Decimal> cashAssets, cashLiabilities, securityAssets, securityLiabilities;
    const QList<QVTPortfolioSecurityItem *> items = profolio().orderedSecurityItems();
    for (const QDateTime &date : monthDates()) {
        const Decimal cash = m_account->balanceByDate(date);
        // The balance goes to one side and a zero to the other, so each month has an entry in both
        // series. A balance of -300 gives assets 0 and liabilities -300.
        cashAssets.push_back(cash.isNegative() ? Decimal() : cash);
        cashLiabilities.push_back(cash.isNegative() ? cash : Decimal());
        Decimal assets, liabilities;
        for (const QVTPortfolioSecurityItem *item : items) {
            const Decimal shares = item->numberOfSharesOnDate(date, false);
            const auto price = F::price(m_account->accountsPackage(), item->security(), date, mirvo::Calendar::current());
            // A security that has no price on that date is left out of the month's sums instead of
            // stopping the build.
            if (shares.isZero() || !price)
                continue;
            (shares.isNegative() ? liabilities : assets) += shares * *price;
        }
        securityAssets.push_back(assets);
        securityLiabilities.push_back(liabilities);
    }
    // The members are set only after the loop has finished, so the flag in m_cashAssets never
    // announces a half-built set.
    m_cashAssets = std::move(cashAssets);
    m_cashLiabilities = std::move(cashLiabilities);
    m_securityAssets = std::move(securityAssets);
    m_securityLiabilities = std::move(securityLiabilities);
}

// Like its three siblings, returns a reference into the cache, which is valid until dropCaches
// runs.
const std::vector<Decimal> &QVTProtfolioReport::cashAssets()
{
    buildMonthSeries();
    return *m_cashAssets;
}

const std::vector<Decimal> &QVTProtfolioReport::cashLiabilities()
{
    buildMonthSeries();
    return m_cashLiabilities;
}

const std::vector<Decimal> &QVTProtfolioReport::securityAssets()
{
    buildMonthSeries();
    return m_securityAssets;
}

const std::vector<Decimal> &QVTProtfolioReport::securityLiabilities()
{
    buildMonthSeries();
    return m_securityLiabilities;
}

QString QVTProtfolioReport::reportBarChartTitle(QVTReportBarChart &)
{
    return qvtLocalizedString(QStringLiteral("Net Asset Value"));
}

quint64 QVTProtfolioReport::reportBarChartItemCount(QVTReportBarChart &)
{
    return 4;
}

quint64 QVTProtfolioReport::reportBarChartGroupCount(QVTReportBarChart &)
{
    // The number of groups is taken from the built series, so the first question about groups
    // triggers the build.
    return quint64(cashAssets().size());
}

double QVTProtfolioReport::reportBarChartValueForItem(QVTReportBarChart &, quint64 item, quint64 group)
{
    const std::vector<Decimal> *series = nullptr;
    // The item order, two asset series and then two liability series, is shared with the legend
    // titles and the colours. A change here has to be made in all three, and in the item count.
    switch (item) {
    case 0: series = &cashAssets(); break;
    case 1: series = &securityAssets(); break;
    case 2: series = &cashLiabilities(); break;
    case 3: series = &securityLiabilities(); break;
    default: return 0.0;
    }
    return group < series->size() ? (*series)[group].toDouble() : 0.0;
}

QVTReportAxis QVTProtfolioReport::reportBarChartAxisWithRequestedStepCount(QVTReportBarChart &, quint64 stepCount)
{
    double maximum = 0.0;
    double minimum = 0.0;
    // The axis must hold the stacked sums, not the single values: cash 400 and securities 600 need
    // a maximum of 1000. Both limits start at zero, so zero is always on the axis. Calling
    // cashAssets() in the condition builds all four series before the body reads the members
    // directly.
    for (std::size_t group = 0; group < cashAssets().size(); ++group) {
        maximum = std::max(maximum, (m_cashAssets->at(group) + m_securityAssets[group]).toDouble());
        minimum = std::min(minimum, (m_cashLiabilities[group] + m_securityLiabilities[group]).toDouble());
    }
    return QVTReportAxis(minimum, maximum, std::size_t(stepCount));
}

QString QVTProtfolioReport::reportBarChartLegendTitleForItem(QVTReportBarChart &, quint64 item)
{
    static const char *const legends[] = {"Cash", "Securities", "Debts", "Short Securities"};
    return item < 4 ? qvtLocalizedString(QString::fromLatin1(legends[item])) : QString();
}

// Works out the month from the group index alone and has to stay in step with monthDates. In June,
// group 0 gives (0 + 6) % 12 + 1 = 7, July of last year, and group 11 gives (11 + 6) % 12 + 1 = 6,
// June.
QString QVTProtfolioReport::labelForGroup(quint64 group) const
{
    const mirvo::Calendar calendar = mirvo::Calendar::current();
    const int currentMonth = now().toTimeZone(calendar.timeZone()).date().month();
    const int month = int((group + quint64(currentMonth)) % 12) + 1;
    // Only the month of this date matters. The middle of the month at noon keeps it clear of month
    // ends and time zone shifts.
    const QDateTime date(QDate(2001, month, 15), QTime(12, 0), calendar.timeZone());
    return QVTReportUtilities::displayLabelForDate(date, QVTFCalendarIntervalMonth, calendar);
}

QString QVTProtfolioReport::reportBarChartLabelForGroup(QVTReportBarChart &, quint64 group)
{
    return labelForGroup(group);
}

QColor QVTProtfolioReport::reportBarChartColorForItem(QVTReportBarChart &chart, quint64 item)
{
    const QVTReportStyle &style = F::style(chart);
    // Items 2 and 3 are liabilities and restart at 0 in their own colour list.
    return item < 2 ? style.assetColor(item) : style.liabilityColor(item - 2);
}

QString QVTProtfolioReport::reportBarChartLabelForYAxisStep(QVTReportBarChart &, quint64, double value)
{
    return money(Decimal::fromDouble(value));
}

// --- return table -------------------------------------------------------------------

const QList<QVTROIDataRow> &QVTProtfolioReport::returnOnInvestmentData()
{
    if (m_roiData)
        return *m_roiData;
    const mirvo::Calendar calendar = mirvo::Calendar::current();
    const QDateTime at = now();
    const QDate today = at.toTimeZone(calendar.timeZone()).date();
    // The window opens on the first of the same month a year earlier: on 17 June 2024 it starts on
    // 1 June 2023.
    mirvo::DateComponents startComponents;
    startComponents.year = today.year() - 1;
    startComponents.month = today.month();
    startComponents.day = 1;
    const QDateTime start = calendar.dateFromComponents(startComponents);

    QList<QVTROIDataRow> rows;
    for (const QVTPortfolioSecurityItem *item : profolio().orderedSecurityItems()) {
        const QVTSecurity *security = item->security();
        bool active = false;
        // The heading and the opening row are held back here, so a security with no shares at
        // either end and no trades in the window leaves no rows at all.
        QList<QVTROIDataRow> waiting;
        waiting.append({QVTROIDataRow::Heading, {}, qvtReportFormat(QStringLiteral("%@ - %@"), {security->symbol(), security->name()}),
                        {}, {}, {}, {}});
        const Decimal startShares = item->numberOfSharesOnDate(start, true);
        // The field order is date, summary, shares, cashIn, cashOut, roi. Opening values and
        // purchases fill cashOut, the Investment column; sales and closing values fill cashIn, the
        // Return column.
        waiting.append({QVTROIDataRow::Activity, F::shortDate(start), qvtLocalizedString(QStringLiteral("Beg Mkt Value")),
                        startShares.toString(),
                        {}, money(startShares * priceOn(security, start)), {}});
        active = !startShares.isZero();
        // Can be called before every row, because after the first call the waiting list is empty
        // and nothing is added twice.
        const auto flush = [&] {
            rows.append(waiting);
            waiting.clear();
        };
        for (const QVTSecurityLot *lot : item->lots()) {
            // A purchase exactly at the start counts as inside the window. Sales are tested on
            // their own below, since an older lot can still be sold within it.
            if (!(lot->purchaseDate() < start)) {
                flush();
                rows.append({QVTROIDataRow::Activity, F::shortDate(lot->purchaseDate()),
                             qvtLocalizedString(QStringLiteral("Buy")),
                             lot->numberOfPurchasedShares().value_or(Decimal()).toString(), {},
                             money(-lot->shareCost().value_or(Decimal())), {}});
                active = true;
            }
            for (const QVTSecurityLotSale *sale : lot->sales()) {
                if (sale->saleDate() < start)
                    continue;
                flush();
                rows.append({QVTROIDataRow::Activity, F::shortDate(sale->saleDate()),
                             qvtLocalizedString(QStringLiteral("Sell")),
                             sale->numberOfSoldShares().value_or(Decimal()).toString(),
                             money(sale->grossProceeds().value_or(Decimal())), {}, {}});
            }
        }
        const Decimal endShares = item->numberOfSharesOnDate(at, false);
        active = active || !endShares.isZero();
        if (!active)
            continue;
        flush();
        rows.append({QVTROIDataRow::Activity, F::shortDate(at), qvtLocalizedString(QStringLiteral("End Mkt Value")),
                     endShares.toString(),
                     money(endShares * priceOn(security, at)), {}, {}});
        rows.append({QVTROIDataRow::Total, {}, qvtLocalizedString(QStringLiteral("Total")), {}, {}, {}, {}});
    }
    m_roiData = rows;
    return *m_roiData;
}

QString QVTProtfolioReport::titleForReportTable(QVTReportTable &)
{
    return qvtLocalizedString(QStringLiteral("Return On Investment"));
}

quint64 QVTProtfolioReport::numberOfRowsInReportTable(QVTReportTable &)
{
    return quint64(returnOnInvestmentData().size());
}

quint64 QVTProtfolioReport::numberOfColumnsInReportTable(QVTReportTable &)
{
    return kColumnCount;
}

double QVTProtfolioReport::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    static const double widths[kColumnCount] = {60, 1, 50, 90, 90, 90};
    return column < kColumnCount ? widths[column] : 1;
}

QString QVTProtfolioReport::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    static const char *const headers[kColumnCount] = {"Date", "Description", "Shares", "Investment", "Return",
                                                      "Return Total"};
    if (column >= kColumnCount)
        return QString();
    // The amount put in: the catalogue's "Investment" is the account type.
    if (column == 3)
        return QCoreApplication::translate("QVTAccountOverview", QT_TRANSLATE_NOOP("QVTAccountOverview", "Investment"));
    // The English header doubles as the key for the translation lookup.
    return qvtLocalizedString(QString::fromLatin1(headers[column]));
}

QString QVTProtfolioReport::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const QList<QVTROIDataRow> &rows = returnOnInvestmentData();
    if (row >= quint64(rows.size()))
        return QString();
    const QVTROIDataRow &info = rows[qsizetype(row)];
    QString value;
    switch (column) {
    // Heading and total rows have no date, so their title takes the first column;
    // reportTableColumnExtentOfColumn widens that cell to make room for it.
    case 0: value = info.type == QVTROIDataRow::Activity ? info.date : info.summary; break;
    case 1: value = info.summary; break;
    case 2: value = info.shares; break;
    case 3: value = info.cashOut; break;
    case 4: value = info.cashIn; break;
    case 5: value = info.roi; break;
    default: break;
    }
    // Fields left unset in a row are null strings. They become empty but non-null here, which sets
    // a blank cell apart from the null returned for a row that does not exist.
    return value.isNull() ? QStringLiteral("") : value;
}

QColor QVTProtfolioReport::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64, quint64 row)
{
    const QList<QVTROIDataRow> &rows = returnOnInvestmentData();
    if (row < quint64(rows.size()) && rows[qsizetype(row)].type == QVTROIDataRow::Total)
        return F::style(table).reportTableSummaryRowBackgroundColor();
    // An invalid colour means that this row asks for no background of its own.
    return QColor();
}

QVTTextAlignment QVTProtfolioReport::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    if (column != 0)
        return QVTTextAlignment::Right;
    const QList<QVTROIDataRow> &rows = returnOnInvestmentData();
    const bool activity = row < quint64(rows.size()) && rows[qsizetype(row)].type == QVTROIDataRow::Activity;
    // Dates align right, while the titles of heading and total rows start at the left edge of
    // their wide cell.
    return activity ? QVTTextAlignment::Right : QVTTextAlignment::Left;
}

quint64 QVTProtfolioReport::reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const QList<QVTROIDataRow> &rows = returnOnInvestmentData();
    if (column != 0 || row >= quint64(rows.size()))
        return 1;
    // A heading spans all six columns. A total spans two, which covers the Description cell that
    // would otherwise repeat its title.
    switch (rows[qsizetype(row)].type) {
    case QVTROIDataRow::Heading: return kColumnCount;
    case QVTROIDataRow::Total: return 2;
    default: return 1;
    }
}

double QVTProtfolioReport::reportTableLineThicknessForRow(QVTReportTable &, quint64 row)
{
    const QList<QVTROIDataRow> &rows = returnOnInvestmentData();
    // An index past the last row gets the thick line as well, like the one at a heading.
    if (row >= quint64(rows.size()) || rows[qsizetype(row)].type == QVTROIDataRow::Heading)
        return 2;
    return 0.5;
}

// --- description --------------------------------------------------------------------

QString QVTProtfolioReport::reportText()
{
    const mirvo::Calendar calendar = mirvo::Calendar::current();
    const mirvo::DateComponents year = F::minusOneYear();
    const QDateTime at = now();
    QString text = QStringLiteral("Report\n") + asteriskLine();
    for (const QVTPortfolioSecurityItem *item : profolio().orderedSecurityItems()) {
        const QVTSecurity *security = item->security();
        text += qvtReportFormat(QStringLiteral("%@ - %@\n"), {security->symbol(), security->name()});
        for (const QVTSecurityLot *lot : item->lots()) {
            text += qvtReportFormat(QStringLiteral("\t%@ - buy %@ shares for %@ net\n"),
                                    {F::shortDate(lot->purchaseDate()),
                                     lot->numberOfPurchasedShares().value_or(Decimal()).toString(),
                                     lot->shareCost().value_or(Decimal()).toString()});
            for (const QVTSecurityLotSale *sale : lot->sales())
                text += qvtReportFormat(QStringLiteral("\t\t%@ - sold %@ shares for %@ net\n"),
                                        {F::shortDate(sale->saleDate()),
                                         sale->numberOfSoldShares().value_or(Decimal()).toString(),
                                         sale->grossProceeds().value_or(Decimal()).toString()});
        }
        text += QLatin1Char('\n');
        const Decimal currentPrice = priceOn(security, QDateTime());
        text += qvtReportFormat(QStringLiteral("%@ (%@) shares %@ cost %@ current price %@\n"),
                                {security->name(), security->symbol(), item->numberOfSharesOnDate(at, false).toString(),
                                 item->costBasisOnDate(at, false).toString(), currentPrice.toString()});
        // The one-year offset is the last bound for short gains and the one before it for long
        // gains, so the two calls split the holdings at one year. Exchanging the two positions
        // would exchange the figures.
        const Decimal realizedShort = item->realizedCapitalGainsFromDate(std::nullopt, std::nullopt, std::nullopt, year, calendar);
        const Decimal realizedLong = item->realizedCapitalGainsFromDate(std::nullopt, std::nullopt, year, std::nullopt, calendar);
        // The unrealized gains use the same split and the same price as the line above them, so
        // the printed figures belong together.
        const Decimal unrealizedShort = item->unrealizedCapitalGainsOnDate(at, currentPrice, std::nullopt, year, calendar);
        const Decimal unrealizedLong = item->unrealizedCapitalGainsOnDate(at, currentPrice, year, std::nullopt, calendar);
        text += qvtReportFormat(QStringLiteral("\tRealized short gain %@ long gain %@ total gain %@\n"),
                                {realizedShort.toString(), realizedLong.toString(), (realizedLong + realizedShort).toString()});
        text += qvtReportFormat(QStringLiteral("\tUnrealized short gain %@ long gain %@ total gain %@\n"),
                                {unrealizedShort.toString(), unrealizedLong.toString(),
                                 (unrealizedLong + unrealizedShort).toString()});
        text += asteriskLine();
    }
    return text;
}
