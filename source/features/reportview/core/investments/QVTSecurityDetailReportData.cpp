/*
 * Reports on one security held in one account: a title, a one-row table of the holding's figures
 * and a detailed return table limited to the same security. The steps handed to m_load find the
 * account and value the holding into m_info, which the table callbacks then only read and format.
 * The object is also the data source of the embedded return table and answers it from its own
 * account, dates, currency and calendar, so both tables describe the same holding. Invalidating
 * drops the cached account, figures and missing rates, and the next load builds them again.
 */
#include "QVTSecurityDetailReportData.h"

#include "QVTInvestmentReportFormat.h"
#include "QVTROISummaryReportTableData.h"

#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFNSDecimalNumber_Utils.h"
#include "locale/NumberFormatter.h"
#include "portfolio/QVTAccountPortfolio.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTSecurity.h"
#include "reports/QVTReportUtilities.h"

#include <QDebug>

using mirvo::Decimal;
namespace F = QVTInvestmentReportFormat;

namespace {

// Shared by the column count and the header array. The cases in reportTableValueForColumn, the
// widths and the alignments depend on the same column order, so a new column has to be added in
// each of them.
constexpr quint64 kColumnCount = 7;

QString text(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

} // namespace

QVTSecurityDetailReportData::QVTSecurityDetailReportData()
    : m_load(*this, *this,
             QVTReportPassRun::Steps{
                 .accounts =
                     [this] {
                         // Emptied at the start of a run, so the note in the table title speaks
                         // only of rates missed in this run.
                         m_missingRates.clear();
                         QVTPrimaryAccount *account = sourceAccount();
                         // Only a QVTPrimaryAccount is ever put in this list, which is what the
                         // static_cast in the next step relies on.
                         return account ? std::vector<QVTAccount *>{account} : std::vector<QVTAccount *>{};
                     },
                 .processAccount =
                     [this](QVTAccount *account) { processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account)); },
                 // Without an account the page is empty, but loaded.
                 .endOfRun = [this] { if (!m_info) m_info.emplace(); },
                 .hasResults = [this] { return m_info.has_value(); },
                 .runDidEnd = {},
             },
             QVTReportContainerLoad::Embedded{[this] {
                 // The return table is created on the first request for it, not while this object
                 // is being constructed.
                 return std::vector<QVTReportCoordinatorDataSource *>{&roiTable()};
             }})
{
}

QVTSecurityDetailReportData::~QVTSecurityDetailReportData() = default;

// Creates the embedded table on first use and hands back the same one afterwards. The limit to one
// security is set only at creation, so m_securityID has to be in place before the first call; with
// an empty ID no limit is set.
QVTROISummaryReportTableData &QVTSecurityDetailReportData::roiTable()
{
    if (!m_roi) {
        m_roi = std::make_shared<QVTROISummaryReportTableData>();
        m_roi->setShowFullDetails(true);
        m_roi->setDataSource(this);
        if (!m_securityID.isEmpty())
            m_roi->setLimitToSecuritiesWithIDs({m_securityID});
    }
    return *m_roi;
}

QVTPrimaryAccount *QVTSecurityDetailReportData::sourceAccount()
{
    // The optional tells "not asked yet" from "asked, and there is none": a null answer is stored
    // too, and the data source isn't asked again until invalidation resets it.
    if (!m_sourceAccount)
        m_sourceAccount = m_dataSource ? m_dataSource->securityDetailReportPrimaryAccountForId(this, m_accountID) : nullptr;
    return *m_sourceAccount;
}

// Looks the security up through the account's package, so without an account or a package the
// result is null even when m_securityID is set.
QVTSecurity *QVTSecurityDetailReportData::security()
{
    QVTPrimaryAccount *account = sourceAccount();
    QVTAccountsPackage *package = account ? account->accountsPackage() : nullptr;
    return package ? package->securityForId(m_securityID) : nullptr;
}

QVTCurrency *QVTSecurityDetailReportData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForSecurityDetail(this) : nullptr;
}

mirvo::Calendar QVTSecurityDetailReportData::calendar() const
{
    return m_dataSource ? m_dataSource->calendarForSecurityDetail(this) : mirvo::Calendar::current();
}

QDateTime QVTSecurityDetailReportData::displayEndDate() const
{
    const QDateTime end = m_dataSource ? m_dataSource->endDateForSecurityDetail(this) : QDateTime();
    return QVTReportUtilities::displayDateForEndDate(end, calendar());
}

// --- loading ------------------------------------------------------------------------

bool QVTSecurityDetailReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                           const QString &reportId)
{
    return m_load.loadDataForLoader(loader, reportId);
}

void QVTSecurityDetailReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                                 const QString &reportId)
{
    // The account is dropped along with the figures, so the next load asks the data source for it
    // again. m_roi stays, since report tables are given a plain pointer to it.
    m_sourceAccount.reset();
    m_info.reset();
    m_missingRates.clear();
    m_load.invalidate(reportId);
}

// Passes the end of the return table's load on to m_load, which was given that table as its
// embedded source in the constructor.
void QVTSecurityDetailReportData::doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource)
{
    m_load.embeddedLoadDidEnd(dataSource);
}

// Values the holding at the end date in the report currency. Figures are gathered in a local info
// and stored in m_info at the end, or early if the account doesn't hold the security.
void QVTSecurityDetailReportData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    QVTSecurityDetailInfo info;
    QVTAccountsPackage *package = account->accountsPackage();
    const mirvo::Calendar packageCalendar = package->packageCalendar();
    const mirvo::DateComponents year = F::minusOneYear();
    QVTSecurity *held = security();
    QVTAccountPortfolio portfolio(account);
    portfolio.loadData();
    if (held) {
        info.riskName = held->riskTypeName();
        info.typeName = held->securityTypeName();
    }
    QVTPortfolioSecurityItem *item = nullptr;
    for (QVTPortfolioSecurityItem *candidate : portfolio.orderedSecurityItems())
        if (candidate->security() == held)
            item = candidate;
    // With no holding, only the type and risk names are kept. The amounts stay unset, and m_info
    // still gets a value, so the load counts as having results.
    if (!item) {
        m_info = info;
        return;
    }
    // Relies on m_dataSource being set: the account was obtained through it, and without it
    // sourceAccount() gives null.
    const QDateTime end = m_dataSource->endDateForSecurityDetail(this);
    const Decimal shares = item->numberOfSharesOnDate(end, false);
    QVTCurrency *reportCurrency = currency();
    bool found = true;
    // A missing rate is recorded in m_missingRates for the title's note and logged below, but the
    // calculation goes on with the rate returned.
    const Decimal rate = F::rate(package, held->currency(), reportCurrency, &m_missingRates, &found);
    if (!found)
        qInfo().noquote() << qvtReportFormat(QStringLiteral("didn't get ex. rate for %@"),
                                             {held->currency() ? held->currency()->code() : QString()});
    // The price is looked up for the display end date, while shares, cost and gains use the end
    // date itself. With no price, zero is used, so the value shows as zero rather than blank.
    const Decimal price = F::price(package, held, displayEndDate(), calendar()).value_or(Decimal());
    // If a price of 50 converts to 60, then 10 shares give a total value of 600.
    const Decimal convertedPrice = F::converted(price, rate);
    info.price = convertedPrice;
    info.totalValue = shares * convertedPrice;
    info.heldShares = shares;
    // The sign is turned, so at a rate of 1 a basis of -400 becomes a cost of 400, or 40 a share
    // for 10 shares.
    const Decimal cost = F::converted(-item->costBasisOnDate(end, false), rate);
    // With zero shares the cost per share stays unset, which avoids dividing by zero and also
    // leaves the fractional gain unset below.
    if (!shares.isZero())
        info.costPerShare = F::rounded(qvtfDecimalNumberByDividingBy(cost, shares));
    // Takes the unconverted price and converts the resulting gain; passing convertedPrice here
    // would apply the rate twice. The two calls put the one-year bound on opposite sides, and only
    // their sum is kept.
    const Decimal shortGain =
        F::converted(item->unrealizedCapitalGainsOnDate(end, price, std::nullopt, year, packageCalendar), rate);
    const Decimal longGain =
        F::converted(item->unrealizedCapitalGainsOnDate(end, price, year, std::nullopt, packageCalendar), rate);
    info.gain = shortGain + longGain;
    // The fraction is of the total cost, not of the cost per share: a gain of 100 on a cost of 400
    // gives 0.25. It is narrowed to single precision on the way.
    if (info.costPerShare && !info.costPerShare->isZero() && !cost.isZero())
        info.fractionalGain = double(float(qvtfDecimalNumberByDividingBy(*info.gain, cost).toDouble()));
    m_info = info;
}

// --- objects ------------------------------------------------------------------------

std::shared_ptr<QVTReportObject>
QVTSecurityDetailReportData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                   const QString &objectId)
{
    if (objectId == QLatin1String("security_detail_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    if (objectId == QLatin1String("security_roi_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        // The table gets a plain pointer, and m_roi keeps the ownership, so this object has to
        // outlive the table's use of it.
        table->setDataSource(&roiTable());
        return table;
    }
    if (objectId == QLatin1String("report_title")) {
        const QVTSecurity *shown = security();
        const QString name = shown ? shown->displaySymbolAndName() : QString();
        // An empty name covers both a missing security and one without a symbol or name to show.
        const QString title = name.isEmpty()
                                  ? text("No Security")
                                  : qvtReportFormat(text("%@ as of %@"), {name, F::shortDate(displayEndDate())});
        return QVTReportTextFormat::newText(objectId, coordinator.reportStyle()->reportMainTitleAttribedStringFromString(title));
    }
    return nullptr;
}

QList<QVTPrimaryAccount *> QVTSecurityDetailReportData::sourceAccountsForROISummaryReport(QVTReportAsker)
{
    QVTPrimaryAccount *account = sourceAccount();
    return account ? QList<QVTPrimaryAccount *>{account} : QList<QVTPrimaryAccount *>{};
}

mirvo::Calendar QVTSecurityDetailReportData::calendarForROISummaryReport(QVTReportAsker)
{
    return calendar();
}

QVTCurrency *QVTSecurityDetailReportData::currencyForROISummaryReport(QVTReportAsker)
{
    return currency();
}

// Hands over the end date itself, not the display date; the return table has a displayEndDate() of
// its own.
QDateTime QVTSecurityDetailReportData::endDateForROISummaryReport(QVTReportAsker)
{
    return m_dataSource ? m_dataSource->endDateForSecurityDetail(this) : QDateTime();
}

QDateTime QVTSecurityDetailReportData::startDateForROISummaryReport(QVTReportAsker)
{
    return m_dataSource ? m_dataSource->startDateForSecurityDetail(this) : QDateTime();
}

QString QVTSecurityDetailReportData::titleForReportTable(QVTReportTable &)
{
    QVTPrimaryAccount *account = sourceAccount();
    const QString name = account ? account->name() : QString();
    const QString title = name.isEmpty() ? text("No Account") : qvtReportFormat(text("Held in %@"), {name});
    // m_missingRates is filled during the load, so the note is complete only once the load has
    // run.
    return F::withMissingRatesNote(title, m_missingRates);
}

quint64 QVTSecurityDetailReportData::numberOfRowsInReportTable(QVTReportTable &)
{
    // The row exists even before loading or without an account; its cells are then empty.
    return 1;
}

quint64 QVTSecurityDetailReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return kColumnCount;
}

double QVTSecurityDetailReportData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    // Two scales are mixed: 60 for Type, Risk and Shares, and 1/7, about 0.143, for the four money
    // columns. The table width passed in isn't used.
    return column <= 2 ? 60 : 1.0 / 7;
}

QString QVTSecurityDetailReportData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    static const char *const headers[kColumnCount] = {"Type", "Risk", "Shares", "Cost/Share", "Price", "Value", "Gain"};
    return column < kColumnCount ? text(headers[column]) : QString();
}

QString QVTSecurityDetailReportData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64)
{
    if (!m_info)
        return QString();
    const QVTCurrency *money = currency();
    switch (column) {
    case 0: return m_info->typeName;
    case 1: return m_info->riskName;
    case 2: {
        if (!m_info->heldShares)
            return QString();
        const mirvo::NumberFormatter decimal(mirvo::NumberFormatter::Style::Decimal);
        return decimal.stringFromNumber(*m_info->heldShares);
    }
    case 3: return F::money(m_info->costPerShare, money);
    case 4: return F::money(m_info->price, money);
    case 5: return F::money(m_info->totalValue, money);
    case 6:
        // The gain is unset when the account doesn't hold the security; returning here keeps empty
        // brackets out of the cell.
        if (!m_info->gain)
            return QString();
        return qvtReportFormat(QStringLiteral("%@ (%@)"), {F::money(*m_info->gain, money), F::percent(m_info->fractionalGain)});
    default: return QString();
    }
}

QColor QVTSecurityDetailReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64)
{
    return QColor(Qt::white);
}

QVTTextAlignment QVTSecurityDetailReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    return column <= 1 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}
