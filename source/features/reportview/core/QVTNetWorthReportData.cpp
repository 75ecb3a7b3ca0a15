/*
 * Adds up the cash and security balances of a set of accounts in one report currency, as sums for
 * each interval of a period, and builds a balance sheet by currency and totals by account type.
 * The load run hands over one account at a time, and processAccountSnapShot adds it to the series.
 * The sheet and the type lists do not read the series: they query the accounts again and stay
 * cached until dropResults. Conversions take their rate from rateForAccount. The object is also
 * the data source of its own drill-downs, answering with its parameters narrowed to an account
 * type or an interval.
 */
#include "QVTNetWorthReportData.h"

#include "QVTNetWorthReportSubreportData.h"
#include "QVTReportFormat.h"

#include "base/QVTFAssertionHandler.h"
#include "base/QVTFNumberFormatter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"

#include <QLoggingCategory>

#include <algorithm>

using mirvo::Decimal;

Q_LOGGING_CATEGORY(qvtNetWorthLog, "mirvo.reports.networth")

namespace {


// Amounts converted and added in the report currency's rounding; an
// overflow, which no real balance reaches, leaves the sum unchanged.
Decimal netWorthConverted(const Decimal &amount, const Decimal &rate)
{
    // At a rate of one the amount passes through as it is, without the rounding of a
    // multiplication, so amounts already in the report currency keep the digits the account gave
    // them.
    if (rate == Decimal::one())
        return amount;
    return QVTCurrency::multiply(amount, rate).value_or(amount);
}

Decimal netWorthAdded(const Decimal &sum, const Decimal &amount)
{
    return QVTCurrency::add(sum, amount).value_or(sum);
}

double netWorthToDouble(const Decimal &value)
{
    // Goes through the decimal text, so the result is the double nearest to the printed value. It
    // serves charts and texts; sums are made in Decimal first and turned into a double last.
    return value.toString().toDouble();
}

QString netWorthFormatted(const QVTCurrency *currency, const Decimal &amount)
{
    // Without a currency there is no formatter to ask, and the plain digits stand in.
    return currency ? currency->currencyFormatter().stringFromNumber(amount) : amount.toString();
}

// The values index the headings and totals arrays in groupSummaryInfos, so the order here and in
// both arrays must stay the same.
enum SheetGroup { CashAssetsGroup, SecurityAssetsGroup, CashLiabilitiesGroup, SecurityLiabilitiesGroup };

} // namespace

// The steps are given by position: the accounts to run over, the work on one account, and the test
// for results; the two empty ones are left out. The lambdas capture this, which ties the run to
// this one object.
QVTNetWorthReportData::QVTNetWorthReportData()
    : m_run(*this, QVTReportPassRun::Steps{
                       [this] {
                           // The run deals in QVTAccount, so the list is copied into base class
                           // pointers. processAccountSnapShot casts them back, which holds only as
                           // long as this step supplies primary accounts alone.
                           const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                           return std::vector<QVTAccount *>(accounts.cbegin(), accounts.cend());
                       },
                       [this](QVTAccount *account) { processAccountSnapShot(account); },
                       {},
                       [this] { return m_madeSeries; },
                       {}})
{
}

QVTNetWorthReportData::~QVTNetWorthReportData() = default;

// --- parameters ---------------------------------------------------------------------

QList<QVTPrimaryAccount *> QVTNetWorthReportData::sourceAccounts() const
{
    // The asker's address goes along with each question. When the data source is itself a report
    // of this class, it uses that address to find which of its drill-downs is asking.
    return m_dataSource ? m_dataSource->sourceAccountsForNetWorthReport(asker()) : QList<QVTPrimaryAccount *>();
}

mirvo::Calendar QVTNetWorthReportData::calendar() const
{
    // Without a data source the parameters fall back to an empty account list, the current
    // calendar, a null currency and null dates, so callers must be ready for a null currency.
    return m_dataSource ? m_dataSource->calendarForNetWorthReport(asker()) : mirvo::Calendar::current();
}

QVTCurrency *QVTNetWorthReportData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForNetWorthReport(asker()) : nullptr;
}

QDateTime QVTNetWorthReportData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForNetWorthReport(asker()) : QDateTime();
}

QDateTime QVTNetWorthReportData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForNetWorthReport(asker()) : QDateTime();
}

QVTAccountsPackage *QVTNetWorthReportData::accountsPackage() const
{
    const QVTCurrency *reportCurrency = currency();
    // Reached through the report currency, and therefore null whenever that is. The balance sheet
    // takes the package of the last source account instead.
    return reportCurrency ? reportCurrency->accountsPackage() : nullptr;
}

QVTReportIntervalDivision QVTNetWorthReportData::bestInterval() const
{
    // The helper is called startDate, but what it returns is the division of the period: the type
    // of interval and how many there are.
    return QVTReportUtilities::startDate(reportStartDate(), reportEndDate(), calendar());
}

QDateTime QVTNetWorthReportData::dateForIntervalIndex(qint64 index, qint32 roundDirection) const
{
    // The interval type is worked out anew from the data source on each call. The loop in
    // processAccountSnapShot calls the utility directly to reuse one division for all its dates.
    return QVTReportUtilities::dateForIntervalIndex(index, bestIntervalType(), roundDirection, calendar(),
                                                    reportStartDate());
}

QString QVTNetWorthReportData::calendarUnitName(bool capitalize, qint64 unitCount) const
{
    return QVTReportUtilities::calendarUnitNameForIntervalType(bestIntervalType(), capitalize, unitCount);
}

QDateTime QVTNetWorthReportData::displayEndDate() const
{
    return QVTReportUtilities::displayDateForEndDate(reportEndDate(), calendar());
}

// --- loading --------------------------------------------------------------------------

bool QVTNetWorthReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                     const QString &)
{
    return m_run.loadDataForLoader(loader);
}

void QVTNetWorthReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                           const QString &)
{
    m_run.invalidate();
    dropResults();
}

void QVTNetWorthReportData::dropResults()
{
    // processAccountSnapShot adds to whatever the series and start sums hold, so they must be
    // emptied before another load or each account would count twice. The cached lists are reset
    // here as well, which ends the life of any reference their getters returned. The log is kept.
    m_cashAssets.clear();
    m_cashLiabilities.clear();
    m_securityAssets.clear();
    m_securityLiabilities.clear();
    m_balanceDates.clear();
    m_madeSeries = false;
    m_startCashAssets.reset();
    m_startCashLiabilities.reset();
    m_startSecurityAssets.reset();
    m_startSecurityLiabilities.reset();
    m_currencyCount.reset();
    m_missingRates.clear();
    m_netWorthSummaryInfos.reset();
    m_assetsByType.reset();
    m_liabilitiesByType.reset();
}

Decimal QVTNetWorthReportData::rateForAccount(const QVTPrimaryAccount &account, const char *missingLine,
                                              QVTMissingExchangeRates *missing)
{
    // Currencies are compared by address, here and where accounts are grouped, not by code. An
    // account without a currency, one in the report currency, or a report without a currency
    // converts at one and logs nothing.
    QVTCurrency *accountCurrency = account.currency();
    QVTCurrency *reportCurrency = currency();
    if (!accountCurrency || accountCurrency == reportCurrency || !reportCurrency)
        return Decimal::one();
    QVTAccountsPackage *package = account.accountsPackage();
    auto *rates = package ? dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage()) : nullptr;
    const std::optional<Decimal> rate =
        rates ? rates->exchangeRateFrom(accountCurrency->code(), reportCurrency->code(), missing) : std::nullopt;
    // With no currency package there is no lookup to hand `missing` to, so the pair is recorded
    // here. Otherwise exchangeRateFrom receives `missing` itself.
    if (!rates && missing)
        missing->add(accountCurrency->code(), reportCurrency->code());
    if (rate)
        return *rate;
    // Each failed lookup adds a line, so an account in a currency without a rate can appear in the
    // log several times: once from the load, and again from the sheet and the type lists.
    const QString line = qvtReportFormat(QString::fromLatin1(missingLine), {accountCurrency->code(), reportCurrency->code()});
    m_log.append(line);
    qCInfo(qvtNetWorthLog).noquote() << line;
    return Decimal::one();
}

void QVTNetWorthReportData::processAccountSnapShot(QVTAccount *sourceAccount)
{
    auto *account = static_cast<QVTPrimaryAccount *>(sourceAccount); // the run holds source accounts only
    // Set before any figure is made, so an account counts as a result even when the period has no
    // intervals or its balances are all zero.
    m_madeSeries = true;
    // The series rest on a missing rate only where this account adds
    // something to them: one that held nothing converts nothing.
    QVTMissingExchangeRates accountMissing;
    // Looked up once for the account and used for the start and every interval. The lookup takes
    // no date, so a change along the series comes from the balances and not from exchange rates.
    const Decimal rate =
        rateForAccount(*account, "conversion rate is nil, ex. rates probably need to be updated.", &accountMissing);
    bool converted = false;
    // The first account turns all four start sums from absent to zero together. beginningNetWorth
    // relies on this when it tests only one of them.
    for (auto *start : {&m_startCashAssets, &m_startCashLiabilities, &m_startSecurityAssets, &m_startSecurityLiabilities})
        if (!*start)
            *start = Decimal(0);

    const QDateTime start = reportStartDate();
    const QDateTime end = reportEndDate();
    const bool securities = account->supportsSecurityLineItems();
    const QVTReportIntervalDivision division = bestInterval();
    const mirvo::Calendar reportCalendar = calendar();
    const std::size_t count = std::size_t(division.count);
    // The start, then each interval's date: the securities are valued at
    // all of them from one replay of the account.
    std::vector<QDateTime> dates{start};
    for (std::size_t i = 0; i < count; ++i) {
        // An interval's date may lie past the end of the period, and it is then cut back to the
        // end. The last bar of a period that stops in mid-interval thus shows the balance at the
        // period's end.
        QDateTime date = QVTReportUtilities::dateForIntervalIndex(qint64(i), division.type, 0, reportCalendar, start);
        dates.push_back(date < end ? date : end);
    }
    // Index 0 is the start and index i + 1 is interval i, so 12 intervals make 13 values. Accounts
    // without securities get zeros of the same length, which lets the loop below treat both kinds
    // alike.
    const std::vector<Decimal> values =
        securities ? account->securitiesValuesOnDates(dates) : std::vector<Decimal>(dates.size(), Decimal(0));

    const Decimal cash = account->balanceByDate(start);
    converted = converted || !cash.isZero();
    // The sign of the balance picks the side, account by account and date by date, and liabilities
    // keep their minus sign. Accounts of 500 and -200 give assets 500 and liabilities -200, not
    // assets 300, and net worth is then the plain sum of the four figures.
    auto &cashSide = cash.isNegative() ? m_startCashLiabilities : m_startCashAssets;
    *cashSide = netWorthAdded(*cashSide, netWorthConverted(cash, rate));
    if (securities) {
        const Decimal value = values.front();
        converted = converted || !value.isZero();
        auto &side = value.isNegative() ? m_startSecurityLiabilities : m_startSecurityAssets;
        *side = netWorthAdded(*side, netWorthConverted(value, rate));
    }

    // The first account sizes the series; later ones find them long enough and add to the sums
    // already there. All five vectors grow together, so an index valid in one is valid in the
    // others.
    if (m_cashAssets.size() < count) {
        for (auto *series : {&m_cashAssets, &m_cashLiabilities, &m_securityAssets, &m_securityLiabilities})
            series->resize(count, Decimal(0));
        m_balanceDates.resize(count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const QDateTime &date = dates[i + 1];
        const Decimal balance = account->balanceByDate(date);
        const Decimal value = values[i + 1];
        converted = converted || !balance.isZero() || !value.isZero();
        // Cash and securities choose their sides separately, so an account with an overdrawn
        // balance of -100 and securities worth 900 adds to both the cash liabilities and the
        // security assets of the interval.
        auto &valueSide = value.isNegative() ? m_securityLiabilities[i] : m_securityAssets[i];
        valueSide += netWorthConverted(value, rate);
        auto &balanceSide = balance.isNegative() ? m_cashLiabilities[i] : m_cashAssets[i];
        balanceSide += netWorthConverted(balance, rate);
        m_balanceDates[i] = date;
    }
    // Done last, when the start and every interval have been seen: a single non-zero figure is
    // enough for the account's missing pair to mark the loaded figures.
    if (converted)
        m_missingRates.unite(accountMissing);
}

// --- figures --------------------------------------------------------------------------

double QVTNetWorthReportData::beginningNetWorth() const
{
    if (!m_startCashAssets)
        return 0;
    return netWorthToDouble(*m_startCashAssets + m_startCashLiabilities.value_or(Decimal(0)) +
                    m_startSecurityAssets.value_or(Decimal(0)) + m_startSecurityLiabilities.value_or(Decimal(0)));
}

double QVTNetWorthReportData::endingNetWorth() const
{
    // One test covers all four series, since they are resized and cleared together.
    if (m_cashAssets.empty())
        return 0;
    return netWorthToDouble(m_cashAssets.back() + m_cashLiabilities.back() + m_securityAssets.back() +
                    m_securityLiabilities.back());
}

double QVTNetWorthReportData::recentIntervalNetWorth() const
{
    const qint64 n = qint64(m_cashAssets.size());
    // Counts back from the last interval. With 12 intervals and a count of 3 the index is 12 - 1 -
    // 3 = 8, the ninth. A negative count would point past the end, which the upper bound in the
    // test below catches.
    const qint64 index = n - 1 - m_recentChangeIntervalCount;
    if (n == 0 || index < 0 || index >= n)
        return 0;
    const auto i = std::size_t(index);
    return netWorthToDouble(m_cashAssets[i] + m_cashLiabilities[i] + m_securityAssets[i] + m_securityLiabilities[i]);
}

bool QVTNetWorthReportData::isMultiCurrency()
{
    // Counted once and kept until dropResults, because it walks the accounts for each active
    // currency.
    if (!m_currencyCount) {
        const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
        const QVTCurrency *reportCurrency = currency();
        int count = 0;
        if (!accounts.isEmpty() && accounts.last()->accountsPackage()) {
            for (mirvo::ManagedObject *object : accounts.last()->accountsPackage()->orderedActiveCurrencies()) {
                const auto *used = dynamic_cast<QVTCurrency *>(object);
                if (used && std::any_of(accounts.cbegin(), accounts.cend(),
                                        [used](const QVTPrimaryAccount *a) { return a->currency() == used; }))
                    ++count;
            }
        }
        // Accounts outside the report currency are added to the currencies in use, so the number
        // is a threshold and not a count of currencies. Accounts all in the report currency give 1
        // and the answer false; a single euro account in a dollar report gives 1 + 1 = 2 and the
        // answer true, since its figures are converted.
        for (const QVTPrimaryAccount *account : accounts)
            if (account->currency() != reportCurrency)
                ++count;
        m_currencyCount = count;
    }
    return *m_currencyCount > 1;
}

// --- the balance sheet ------------------------------------------------------------------

QList<QVTNetWorthSummaryInfo> QVTNetWorthReportData::groupSummaryInfos(QVTCurrency *groupCurrency,
                                                                       const QDateTime &date, int group)
{
    // Marked for the translation tools: they are looked up by index below.
    static const char *const headings[] = {
        QT_TRANSLATE_NOOP("Localizable", "Cash Assets - %@"), QT_TRANSLATE_NOOP("Localizable", "Security Assets - %@"),
        QT_TRANSLATE_NOOP("Localizable", "Cash Liabilities - %@"), QT_TRANSLATE_NOOP("Localizable", "Security Liabilities - %@")};
    static const char *const totals[] = {
        QT_TRANSLATE_NOOP("Localizable", "Total Cash Assets - %@"), QT_TRANSLATE_NOOP("Localizable", "Total Security Assets - %@"),
        QT_TRANSLATE_NOOP("Localizable", "Total Cash Liabilities - %@"),
        QT_TRANSLATE_NOOP("Localizable", "Total Security Liabilities - %@")};
    QList<QVTPrimaryAccount *> accounts;
    for (QVTPrimaryAccount *account : sourceAccounts())
        if (account->currency() == groupCurrency)
            accounts.append(account);
    // The currency needs its own test: accounts without a currency would match a null group
    // currency and leave the list filled, and its name is read below.
    if (accounts.isEmpty() || !groupCurrency)
        return {};

    const QVTCurrency *reportCurrency = currency();
    QList<QVTNetWorthSummaryInfo> rows;
    QVTNetWorthSummaryInfo heading;
    heading.title = qvtReportFormat(qvtLocalizedString(QString::fromLatin1(headings[group])), {groupCurrency->name()});
    rows.append(heading);
    Decimal total(0);
    Decimal convertedTotal(0);
    QVTMissingExchangeRates groupMissing;
    for (QVTPrimaryAccount *account : accounts) {
        const bool cash = group == CashAssetsGroup || group == CashLiabilitiesGroup;
        // Only accounts that hold securities have a value to ask for; asking
        // any other walks its whole register for nothing.
        if (!cash && !account->supportsSecurityLineItems())
            continue;
        // Amounts are in the group's own currency here; conversion follows for the listed rows
        // only.
        const Decimal value = cash ? account->balanceByDate(date) : account->securitiesValueOnDate(date);
        bool listed = false;
        // Each account falls on exactly one side for cash: above zero it is an asset, below zero a
        // liability, and at zero debit() decides. For securities a zero value counts as an asset,
        // so an account that supports them but holds none is still listed there.
        switch (group) {
        case CashAssetsGroup:
            listed = (!value.isNegative() && !value.isZero()) || (value.isZero() && !account->debit());
            break;
        case CashLiabilitiesGroup:
            listed = value.isNegative() || (value.isZero() && account->debit());
            break;
        case SecurityAssetsGroup:
            listed = !value.isNegative() && account->supportsSecurityLineItems();
            break;
        default:
            listed = value.isNegative() && account->supportsSecurityLineItems();
            break;
        }
        if (!listed)
            continue;
        QVTNetWorthSummaryInfo row;
        QVTMissingExchangeRates rowMissing;
        // Asked only after the account is known to be listed; otherwise each account without a
        // rate would log a line for groups it does not appear in.
        const Decimal rate =
            rateForAccount(*account, "didn't find ex. rate conversion from %@ to %@, using one", &rowMissing);
        // Nothing held converts to nothing, whatever the rate.
        if (!value.isZero())
            row.missingRates = rowMissing;
        row.rowType = QVTNetWorthSummaryInfo::AccountRow;
        row.title = account->name();
        row.account = account;
        row.accountType = account->accountType();
        row.amount = value;
        row.formattedAmount = netWorthFormatted(groupCurrency, value);
        row.convertedAmount = netWorthConverted(value, rate);
        // Reads row.missingRates, which must be settled before this point for the mark to be
        // right.
        row.formattedConvertedAmount =
            row.missingRates.markedFigure(netWorthFormatted(reportCurrency, *row.convertedAmount));
        total = netWorthAdded(total, value);
        convertedTotal = netWorthAdded(convertedTotal, *row.convertedAmount);
        groupMissing.unite(row.missingRates);
        rows.append(row);
    }
    // Only the heading is there, so no account was listed and the group is left out entirely,
    // without a heading or a total of zero.
    if (rows.size() == 1)
        return {};
    QVTNetWorthSummaryInfo totalRow;
    totalRow.rowType = QVTNetWorthSummaryInfo::GroupTotal;
    totalRow.title = qvtReportFormat(qvtLocalizedString(QString::fromLatin1(totals[group])), {groupCurrency->name()});
    totalRow.amount = total;
    totalRow.formattedAmount = netWorthFormatted(groupCurrency, total);
    totalRow.convertedAmount = convertedTotal;
    // The total carries the missing pairs of all its rows, so one row converted without a rate
    // marks the total too.
    totalRow.missingRates = groupMissing;
    totalRow.formattedConvertedAmount = groupMissing.markedFigure(netWorthFormatted(reportCurrency, convertedTotal));
    rows.append(totalRow);
    return rows;
}

QList<QVTNetWorthSummaryInfo> QVTNetWorthReportData::cashAssetSummaryInfosForCurrency(QVTCurrency *c, const QDateTime &d)
{
    // This and the three functions after it compute their group anew for the given date on each
    // call. They neither read nor fill the cached sheet.
    return groupSummaryInfos(c, d, CashAssetsGroup);
}

QList<QVTNetWorthSummaryInfo> QVTNetWorthReportData::securityAssetSummaryInfosForCurrency(QVTCurrency *c,
                                                                                          const QDateTime &d)
{
    return groupSummaryInfos(c, d, SecurityAssetsGroup);
}

QList<QVTNetWorthSummaryInfo> QVTNetWorthReportData::cashLiabilitySummaryInfosForCurrency(QVTCurrency *c,
                                                                                          const QDateTime &d)
{
    return groupSummaryInfos(c, d, CashLiabilitiesGroup);
}

QList<QVTNetWorthSummaryInfo> QVTNetWorthReportData::securityLiabilitySummaryInfosForCurrency(QVTCurrency *c,
                                                                                              const QDateTime &d)
{
    return groupSummaryInfos(c, d, SecurityLiabilitiesGroup);
}

void QVTNetWorthReportData::refreshNetWorthSummaryInfosForDate(const QDateTime &date)
{
    QList<QVTNetWorthSummaryInfo> sheet;
    const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
    QVTCurrency *reportCurrency = currency();
    const bool multiCurrency = isMultiCurrency();
    Decimal grandTotal(0);
    QVTMissingExchangeRates grandMissing;
    if (!accounts.isEmpty() && accounts.last()->accountsPackage()) {
        // The order of this list is the order of the currencies on the sheet. Within each currency
        // the groups come as both kinds of assets, then both kinds of liabilities.
        for (mirvo::ManagedObject *object : accounts.last()->accountsPackage()->orderedActiveCurrencies()) {
            auto *groupCurrency = dynamic_cast<QVTCurrency *>(object);
            if (!groupCurrency)
                continue;
            QList<QVTNetWorthSummaryInfo> rows;
            for (int group : {CashAssetsGroup, SecurityAssetsGroup, CashLiabilitiesGroup, SecurityLiabilitiesGroup})
                rows += groupSummaryInfos(groupCurrency, date, group);
            if (rows.isEmpty())
                continue;
            Decimal amount(0);
            Decimal convertedAmount(0);
            QVTNetWorthSummaryInfo total;
            for (const QVTNetWorthSummaryInfo &row : rows) {
                // The rows also hold headings and group totals. Adding the totals in would count
                // each account twice.
                if (row.rowType != QVTNetWorthSummaryInfo::AccountRow)
                    continue;
                // Liabilities are negative, so this sum is the net worth held in the currency:
                // assets of 1000 and liabilities of -300 give 700.
                amount = netWorthAdded(amount, row.amount.value_or(Decimal(0)));
                convertedAmount = netWorthAdded(convertedAmount, row.convertedAmount.value_or(Decimal(0)));
                total.missingRates.unite(row.missingRates);
            }
            total.rowType = QVTNetWorthSummaryInfo::CurrencyTotal;
            total.title = qvtReportFormat(qvtLocalizedString(multiCurrency ? QStringLiteral("TOTAL - %@")
                                                                      : QStringLiteral("Total - %@")),
                                     {groupCurrency->name()});
            total.formattedAmount = netWorthFormatted(groupCurrency, amount);
            total.convertedAmount = convertedAmount;
            total.formattedConvertedAmount =
                total.missingRates.markedFigure(netWorthFormatted(reportCurrency, convertedAmount));
            // Only converted amounts can be added across currencies. The grand total therefore has
            // no amount in an account currency, and its row leaves that field unset.
            grandTotal = netWorthAdded(grandTotal, convertedAmount);
            grandMissing.unite(total.missingRates);
            sheet += rows;
            sheet.append(total);
        }
    }
    if (multiCurrency && !sheet.isEmpty() && reportCurrency) {
        // Not the report currency's own total above it: the sum of them all.
        QVTNetWorthSummaryInfo total;
        total.rowType = QVTNetWorthSummaryInfo::CurrencyTotal;
        total.title = qvtReportFormat(qvtLocalizedString(QStringLiteral("GRAND TOTAL - %@")), {reportCurrency->name()});
        total.convertedAmount = grandTotal;
        total.missingRates = grandMissing;
        total.formattedConvertedAmount = grandMissing.markedFigure(netWorthFormatted(reportCurrency, grandTotal));
        sheet.append(total);
    }
    // The sheet is built in a local list and stored when complete. An empty sheet is stored as
    // well, so a report without accounts is not computed again at each request.
    m_netWorthSummaryInfos = sheet;
}

const QList<QVTNetWorthSummaryInfo> &QVTNetWorthReportData::netWorthSummaryInfos()
{
    // The date matters only when the cache is empty. The reference returned is to the cached list
    // itself, so it must not be held across an invalidation.
    if (!m_netWorthSummaryInfos)
        refreshNetWorthSummaryInfosForDate(reportEndDate());
    return *m_netWorthSummaryInfos;
}

// --- by account type ------------------------------------------------------------------------

std::optional<QVTNetWorthSummaryInfo> QVTNetWorthReportData::summaryInfoForAccountType(qint32 type,
                                                                                      const QDateTime &date,
                                                                                      bool includeInvestments)
{
    QList<QVTPrimaryAccount *> accounts;
    for (QVTPrimaryAccount *account : sourceAccounts())
        if (account->accountType() == type)
            accounts.append(account);
    // No account of the type gives no slice at all, as opposed to accounts whose values sum to
    // zero, which give a slice of zero that accountTypeSummaryInfos then drops.
    if (accounts.isEmpty())
        return std::nullopt;
    Decimal sum(0);
    QVTNetWorthSummaryInfo slice;
    for (QVTPrimaryAccount *account : accounts) {
        // includeInvestments chooses the securities value in place of the cash balance, not on top
        // of it. An account that supports no securities then counts as zero.
        Decimal value(0);
        if (!includeInvestments)
            value = account->balanceByDate(date);
        else if (account->supportsSecurityLineItems())
            value = account->securitiesValueOnDate(date);
        QVTMissingExchangeRates accountMissing;
        const Decimal rate = rateForAccount(*account, "couldn't find exchange rate for %@ to %@", &accountMissing);
        if (!value.isZero())
            slice.missingRates.unite(accountMissing);
        // Accounts of one type are netted here, unlike in the interval series: balances of 100 and
        // -300 give the type a single -200. The totals by type can therefore differ from the asset
        // and liability sums of the last interval.
        sum = netWorthAdded(sum, netWorthConverted(value, rate));
    }
    slice.accountType = type;
    slice.title = QVTPrimaryAccount::displayNameForAccountType(type);
    slice.convertedAmount = sum;
    return slice;
}

QList<QVTNetWorthSummaryInfo> QVTNetWorthReportData::accountTypeSummaryInfos(bool assets)
{
    const auto onSide = [assets](const std::optional<QVTNetWorthSummaryInfo> &slice) {
        // A zero sum belongs to neither side. The test also ensures that the slice and its
        // converted amount exist, which the dereferences below depend on.
        if (!slice || !slice->convertedAmount || slice->convertedAmount->isZero())
            return false;
        // True when assets are wanted and the amount is positive, or liabilities are wanted and it
        // is negative.
        return assets != slice->convertedAmount->isNegative();
    };
    const QDateTime end = reportEndDate();
    QList<QVTNetWorthSummaryInfo> slices;
    for (qint32 type : QVTPrimaryAccount::sourceAccountTypes()) {
        std::optional<QVTNetWorthSummaryInfo> cash = summaryInfoForAccountType(type, end, false);
        const std::optional<QVTNetWorthSummaryInfo> securities = summaryInfoForAccountType(type, end, true);
        // Cash and securities of one type add up only when on the same side.
        if (onSide(cash) && onSide(securities)) {
            cash->convertedAmount = netWorthAdded(*cash->convertedAmount, *securities->convertedAmount);
            cash->missingRates.unite(securities->missingRates);
            slices.append(*cash);
        } else if (onSide(cash)) {
            // With cash of 500 and securities of -200 for a type, the asset list takes the 500
            // through this branch and the liability list takes the -200 through the next one.
            // Neither shows the net 300.
            slices.append(*cash);
        } else if (onSide(securities)) {
            slices.append(*securities);
        }
    }
    return slices;
}

const QList<QVTNetWorthSummaryInfo> &QVTNetWorthReportData::assetsByAccountTypeSummaryInfos()
{
    if (!m_assetsByType)
        m_assetsByType = accountTypeSummaryInfos(true);
    return *m_assetsByType;
}

const QList<QVTNetWorthSummaryInfo> &QVTNetWorthReportData::liabilitiesByAccountTypeSummaryInfos()
{
    if (!m_liabilitiesByType)
        m_liabilitiesByType = accountTypeSummaryInfos(false);
    return *m_liabilitiesByType;
}

// --- the parameters of the drill-downs ------------------------------------------------------

QVTNetWorthReportSubreportData *QVTNetWorthReportData::subreportForAsker(QVTReportAsker report)
{
    // Drill-downs are held weakly, so closed ones leave expired entries behind. They are cleared
    // here before the search.
    std::erase_if(m_subreports, [](const auto &sub) { return sub.expired(); });
    for (const auto &weak : m_subreports)
        if (const auto sub = weak.lock(); sub && sub->parameterAsker() == report)
            return sub.get();
    QVTFAssert(false, QStringLiteral("We should always have our custom subclass"));
    return nullptr;
}

QList<QVTPrimaryAccount *> QVTNetWorthReportData::sourceAccountsForNetWorthReport(QVTReportAsker report)
{
    const QVTNetWorthReportSubreportData *sub = subreportForAsker(report);
    if (!sub)
        return {};
    // Starts from this report's own accounts, so when drill-downs are nested each level can only
    // narrow the list of the level above.
    QList<QVTPrimaryAccount *> accounts = sourceAccounts();
    if (sub->useAccountType())
        accounts.removeIf([type = sub->accountType()](const QVTPrimaryAccount *a) { return a->accountType() != type; });
    return accounts;
}

mirvo::Calendar QVTNetWorthReportData::calendarForNetWorthReport(QVTReportAsker)
{
    return calendar();
}

QVTCurrency *QVTNetWorthReportData::currencyForNetWorthReport(QVTReportAsker)
{
    return currency();
}

QDateTime QVTNetWorthReportData::startDateForNetWorthReport(QVTReportAsker report)
{
    const QVTNetWorthReportSubreportData *sub = subreportForAsker(report);
    if (!sub)
        return QDateTime();
    if (!sub->useIntervalDate())
        return reportStartDate();
    // The start of an interval is asked with round direction 1 and its end with 0, for the same
    // index.
    return dateForIntervalIndex(qint64(sub->intervalIndex()), 1);
}

QDateTime QVTNetWorthReportData::endDateForNetWorthReport(QVTReportAsker report)
{
    const QVTNetWorthReportSubreportData *sub = subreportForAsker(report);
    if (!sub)
        return QDateTime();
    const QDateTime end = reportEndDate();
    if (!sub->useIntervalDate())
        return end;
    const QDateTime date = dateForIntervalIndex(qint64(sub->intervalIndex()), 0);
    // The same date and cut-off as in processAccountSnapShot, so a drill-down into interval i ends
    // at m_balanceDates[i] and its closing figures belong to the date of the bar that was clicked.
    return date < end ? date : end;
}

QList<QVTLineItem *> QVTNetWorthReportData::lineItemsForLineItemTable(QVTLineItemTableData &table)
{
    const auto *list = dynamic_cast<QVTNetWorthReportLineItemSubreportData *>(&table);
    if (!list) {
        QVTFAssert(false, QStringLiteral("We should always have our custom subclass"));
        return {};
    }
    const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
    // The table keeps an account id rather than a pointer, and it is looked up among the current
    // source accounts at each call. An account no longer among them yields an empty table.
    for (QVTPrimaryAccount *account : accounts)
        if (account->uniqueID() == list->accountID() && account->accountsPackage())
            return account->accountsPackage()->lineItemsFromAccount(account, reportStartDate(), reportEndDate(),
                                                                    accounts);
    return {};
}
