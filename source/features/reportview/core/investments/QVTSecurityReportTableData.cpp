/*
 * Lists the holdings of the source accounts with their value, cost and unrealized gains at the end
 * of the period, and compares their value with that of an earlier price date. Loading runs through
 * m_run: each account yields a heading, its holdings and a subtotal, and a grand total closes the
 * list. Title lines, cell texts and colours are all read from those stored rows, so they are
 * meaningful only after a load. A click on a holding opens its detail page, with this object as
 * the page's data source, which then resolves the account by id.
 */
#include "QVTSecurityReportTableData.h"

#include "QVTInvestmentReportFormat.h"
#include "QVTInvestmentReportTableRows.h"
#include "QVTSecurityDetailReportData.h"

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

#include <algorithm>

using mirvo::Decimal;
namespace F = QVTInvestmentReportFormat;
namespace Rows = QVTInvestmentReportTableRows;

namespace {

// Bounds the header array and gives the full row span for headings and active rows. Values,
// colours, indentation and extents use column numbers directly, so moving a column means changing
// them together.
constexpr quint64 kColumnCount = 8;

QString text(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

} // namespace

// The steps capture this, so the run belongs to this object alone. m_securities serves as the mark
// of a finished load, and processAccountSnapShot and appendGrandTotal fill it in that order.
QVTSecurityReportTableData::QVTSecurityReportTableData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // Drops what an earlier run noted, so the subtitle mentions just
                               // the rates this run could not find.
                               m_missingRates.clear();
                               // The run takes the last account first; the table lists them in order.
                               const QList<QVTPrimaryAccount *> accounts = sourceAccounts();
                               return std::vector<QVTAccount *>(accounts.rbegin(), accounts.rend());
                           },
                       .processAccount =
                           [this](QVTAccount *account) {
                               // Valid because the accounts step above fills the run with
                               // QVTPrimaryAccount pointers.
                               processAccountSnapShot(static_cast<QVTPrimaryAccount *>(account));
                           },
                       .endOfRun = [this] { appendGrandTotal(); },
                       .hasResults = [this] { return m_securities.has_value(); },
                       .runDidEnd = {},
                   })
{
}

QVTSecurityReportTableData::~QVTSecurityReportTableData() = default;

QString QVTSecurityReportTableData::tableTitle() const
{
    // Tests for a null string, not an empty one: a title set to "" stays empty and does not bring
    // the default back.
    return m_tableTitle.isNull() ? text("Securities by Account") : m_tableTitle;
}

// Asked once and then kept, even if the answer was an empty list. The load and the account check
// for the detail page therefore work on the same accounts until invalidation.
QList<QVTPrimaryAccount *> QVTSecurityReportTableData::sourceAccounts()
{
    if (!m_sourceAccounts)
        m_sourceAccounts = m_dataSource ? m_dataSource->sourceAccountsForSecurityTable(this) : QList<QVTPrimaryAccount *>();
    return *m_sourceAccounts;
}

mirvo::Calendar QVTSecurityReportTableData::calendar() const
{
    return m_dataSource ? m_dataSource->calendarForSecurityTable(this) : mirvo::Calendar::current();
}

QVTCurrency *QVTSecurityReportTableData::currency() const
{
    return m_dataSource ? m_dataSource->currencyForSecurityTable(this) : nullptr;
}

QDateTime QVTSecurityReportTableData::reportStartDate() const
{
    return m_dataSource ? m_dataSource->startDateForSecurityTable(this) : QDateTime();
}

QDateTime QVTSecurityReportTableData::reportEndDate() const
{
    return m_dataSource ? m_dataSource->endDateForSecurityTable(this) : QDateTime();
}

QDateTime QVTSecurityReportTableData::displayEndDate() const
{
    return QVTReportUtilities::displayDateForEndDate(reportEndDate());
}

QVTAccountsPackage *QVTSecurityReportTableData::accountsPackage() const
{
    // The package comes from the report currency and not from the accounts, so without a currency
    // there is no package either, and lookups that go through it find nothing.
    const QVTCurrency *reportCurrency = currency();
    return reportCurrency ? reportCurrency->accountsPackage() : nullptr;
}

QDateTime QVTSecurityReportTableData::dayBeforeDisplayEndDate() const
{
    // Steps back through calendar components rather than by 24 hours, so a day with a clock change
    // still counts as one day. A display end of 31 March gives 30 March.
    mirvo::DateComponents dayBack;
    dayBack.day = -1;
    return mirvo::Calendar::current().dateByAddingComponents(dayBack, displayEndDate());
}

std::optional<QDateTime>
QVTSecurityReportTableData::previousDateForRecentChangeCalculationForSecurity(const QVTSecurity *security) const
{
    // The plain price date, without the lower limit at the report start that
    // securityInfosForAccount applies to its own comparison date.
    return F::latestPriceDate(accountsPackage(), security, dayBeforeDisplayEndDate(), calendar());
}

// --- loading ------------------------------------------------------------------------

bool QVTSecurityReportTableData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                          const QString &)
{
    return m_run.loadDataForLoader(loader);
}

void QVTSecurityReportTableData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                                const QString &)
{
    // The cached accounts go as well, or the next load would work on the old list.
    m_run.invalidate();
    m_securities.reset();
    m_sourceAccounts.reset();
    // Needs its own reset because a run moves this date only forward. A later date left over from
    // an earlier period would otherwise win over the new ones.
    m_previousDate.reset();
    m_missingRates.clear();
}

// Appends the block of one account: a heading, its holdings and a subtotal. Its sums start at zero
// for each account, and appendGrandTotal sums the holdings again for the whole report.
void QVTSecurityReportTableData::processAccountSnapShot(QVTPrimaryAccount *account)
{
    // Set up before the check for holdings, so an account without them still marks the load as
    // done.
    if (!m_securities)
        m_securities.emplace();
    const QList<QVTReportSecurityInfo> holdings = securityInfosForAccount(account);
    // Nothing to list, so the account gets neither heading nor subtotal.
    if (holdings.isEmpty())
        return;
    QVTReportSecurityInfo heading;
    heading.rowType = QVTReportSecurityInfo::Heading;
    heading.securityName = qvtReportFormat(text("Holdings in %@"), {account->name()});
    m_securities->append(heading);
    Decimal shortGain, longGain, cost, value, previous;
    for (const QVTReportSecurityInfo &info : holdings) {
        // The figures were converted to the report currency in securityInfosForAccount, which is
        // what allows holdings in different currencies to be summed here.
        m_securities->append(info);
        shortGain += info.shortGain.value_or(Decimal());
        longGain += info.longGain.value_or(Decimal());
        cost += info.costBasis.value_or(Decimal());
        value += info.value.value_or(Decimal());
        previous += info.previousValue.value_or(Decimal());
    }
    QVTReportSecurityInfo subtotal;
    subtotal.rowType = QVTReportSecurityInfo::Subtotal;
    subtotal.securityName = qvtReportFormat(text("Total in %@"), {account->name()});
    subtotal.shortGain = shortGain;
    subtotal.longGain = longGain;
    subtotal.costBasis = cost;
    subtotal.value = value;
    subtotal.previousValue = previous;
    // Worked out from the sums, because percentages of single holdings cannot be added or
    // averaged. A gain of 10 on a cost of 100 is 10%, and 10 on 900 is about 1.1%, yet together
    // they are 20 on 1,000, or 2%.
    subtotal.fractionalGain = QVTReportSecurityInfo::fractionalGainFor(shortGain, longGain, cost);
    m_securities->append(subtotal);
}

// Makes one row per security that passes the filters, comparing the end of the period with an
// earlier date chosen for that security. Shares, cost and gains are taken at the end date, prices
// at the display end date. Amounts leave here in the report currency.
QList<QVTReportSecurityInfo> QVTSecurityReportTableData::securityInfosForAccount(QVTPrimaryAccount *account)
{
    QList<QVTReportSecurityInfo> rows;
    QVTAccountsPackage *package = account->accountsPackage();
    QVTCurrency *reportCurrency = currency();
    const mirvo::Calendar reportCalendar = calendar();
    const mirvo::DateComponents year = F::minusOneYear();
    const QDateTime start = reportStartDate();
    const QDateTime end = reportEndDate();
    const QDateTime displayEnd = displayEndDate();
    // The latest price before the end of the day before the display end.
    const QDateTime dayBefore = dayBeforeDisplayEndDate();

    QVTAccountPortfolio portfolio(account);
    portfolio.loadData();
    for (QVTPortfolioSecurityItem *item : portfolio.orderedSecurityItems()) {
        QVTSecurity *security = item->security();
        std::optional<QDateTime> previousQuote = F::latestPriceDate(package, security, dayBefore, reportCalendar);
        // The comparison never reaches back before the report start. With a start of 1 March, a
        // latest price of 14 March is used as it is, while one of 25 February, or no price at all,
        // gives 1 March.
        if (!previousQuote || !(*previousQuote > start))
            previousQuote = start;
        // Keeps the latest comparison date met in the run, for the date in changePhrase. It is set
        // ahead of the filters below, so securities they leave out have a say in it too.
        if (!m_previousDate || *m_previousDate < *previousQuote)
            m_previousDate = previousQuote;

        // Counted at the comparison date, so the previous value reflects what was held then and
        // not today's shares at an older price.
        const Decimal previousShares = item->numberOfSharesOnDate(*previousQuote, false);
        const Decimal shares = item->numberOfSharesOnDate(end, false);
        bool found = true;
        const Decimal rate = F::rate(package, security->currency(), reportCurrency, &m_missingRates, &found);
        // The lookup fills m_missingRates for the note in the subtitle. The holding is still
        // listed, with the rate that came back.
        if (!found)
            qInfo().noquote() << qvtReportFormat(QStringLiteral("didn't get ex. rate for %@"),
                                                 {security->currency() ? security->currency()->code() : QString()});

        // A filter value of 0 means no filter, here and for the security type below; another value
        // has to match exactly.
        if (m_securityRiskFilter != 0 && m_securityRiskFilter != security->securityRiskType())
            continue;
        if (m_securityTypeFilter != 0 && m_securityTypeFilter != security->securityType())
            continue;
        // Drops positions that are closed at the end of the period. The test is for exactly zero,
        // so a negative number of shares stays in the list.
        if (shares.isZero() && m_restrictToActiveSecurities)
            continue;

        // A security without a price counts as priced at zero: it stays in the list, and its value
        // comes out as zero.
        const Decimal price = F::price(package, security, displayEnd, reportCalendar).value_or(Decimal());
        const Decimal previousPrice = F::price(package, security, *previousQuote, reportCalendar).value_or(Decimal());

        QVTReportSecurityInfo row;
        row.rowType = QVTReportSecurityInfo::Holding;
        row.securityName = security->displaySymbolAndName();
        row.securityID = security->uniqueID();
        row.accountID = account->uniqueID();
        row.shares = shares;
        // The product is rounded in the security's own currency first and converted afterwards.
        // Changing the order can change the last digits.
        row.value = F::converted(F::rounded(shares * price), rate);
        // Earlier shares at the earlier price, so purchases and sales since then are part of the
        // change. With 10 shares at 5 then and 12 at 6 now, at a rate of 1, the value goes from 50
        // to 72.
        row.previousValue = F::converted(F::rounded(previousShares * previousPrice), rate);
        row.price = F::converted(price, rate);
        row.previousPrice = F::converted(previousPrice, rate);
        // The sign is turned round because the portfolio item counts cost the opposite way from
        // the column.
        row.costBasis = F::converted(-item->costBasisOnDate(end, false), rate);
        // The two gain calls split the unrealized gains by age. The one-year offset is the far
        // limit of the first and the near limit of the second, and the other side is left open, so
        // both must use the same offset to cover everything.
        row.shortGain = F::converted(item->unrealizedCapitalGainsOnDate(end, price, std::nullopt, year, reportCalendar), rate);
        row.longGain = F::converted(item->unrealizedCapitalGainsOnDate(end, price, year, std::nullopt, reportCalendar), rate);
        row.fractionalGain = QVTReportSecurityInfo::fractionalGainFor(*row.shortGain, *row.longGain, *row.costBasis);
        rows.append(row);
    }
    return rows;
}

void QVTSecurityReportTableData::appendGrandTotal()
{
    // No source account: no rows at all, and the next load runs again.
    if (!m_securities)
        return;
    // If the accounts had no holdings, the sums stay at zero and the grand total becomes the only
    // row of the table.
    Decimal shortGain, longGain, cost, value, previous;
    // Only holdings count, as the subtotals in the list repeat them. Holdings of 40 and 60 with
    // their subtotal of 100 must give 100, not 200.
    for (const QVTReportSecurityInfo &info : std::as_const(*m_securities)) {
        if (info.rowType != QVTReportSecurityInfo::Holding)
            continue;
        shortGain += info.shortGain.value_or(Decimal());
        longGain += info.longGain.value_or(Decimal());
        cost += info.costBasis.value_or(Decimal());
        value += info.value.value_or(Decimal());
        previous += info.previousValue.value_or(Decimal());
    }
    QVTReportSecurityInfo total;
    total.rowType = QVTReportSecurityInfo::GrandTotal;
    total.securityName = text("Total");
    total.shortGain = shortGain;
    total.longGain = longGain;
    total.costBasis = cost;
    total.value = value;
    total.previousValue = previous;
    total.fractionalGain = QVTReportSecurityInfo::fractionalGainFor(shortGain, longGain, cost);
    m_securities->append(total);
}

// --- texts --------------------------------------------------------------------------

const QVTReportSecurityInfo *QVTSecurityReportTableData::rowAt(quint64 row) const
{
    return Rows::rowAt(m_securities, row);
}

// Takes the last row without checking its type, which relies on appendGrandTotal having closed the
// list. Use it after a finished load: in the middle of a run the last row is an account's subtotal
// or missing altogether.
const QVTReportSecurityInfo *QVTSecurityReportTableData::grandTotal() const
{
    if (!m_securities || m_securities->isEmpty())
        return nullptr;
    return &m_securities->last();
}

QString QVTSecurityReportTableData::gainPhrase() const
{
    const QVTReportSecurityInfo *total = grandTotal();
    // Long and short gain are joined here, and a report without rows counts as a gain of zero.
    const Decimal gain = total ? total->longGain.value_or(Decimal()) + total->shortGain.value_or(Decimal()) : Decimal();
    if (gain.isZero())
        return text("No gain or loss");
    // The total can be used without a test: a gain other than zero can only have come from an
    // existing total row.
    const QString fraction = F::percent(total->fractionalGain, -1, 2);
    return qvtReportFormat(text(gain.isNegative() ? "Overall Loss %@ %@" : "Overall Gain %@ %@"),
                           {fraction, F::money(gain, currency())});
}

QString QVTSecurityReportTableData::changePhrase() const
{
    // The date is set for the first security a run meets, so its absence means nothing was loaded
    // or the accounts hold no securities.
    if (!m_previousDate)
        return text("No Recent Change");
    const QVTReportSecurityInfo *total = grandTotal();
    const std::optional<Decimal> previous = total ? total->previousValue : std::nullopt;
    const Decimal change = previous ? total->value.value_or(Decimal()) - *previous : Decimal();
    // This is the latest of the comparison dates. Holdings whose last price is older were compared
    // at their own earlier date.
    const QString date = F::shortDate(*m_previousDate);
    // A previous value of zero cannot be divided by, so the phrase then gives the amount and
    // leaves the percentage out.
    if (!previous || previous->isZero())
        return qvtReportFormat(text("Change Since %@ %@"), {date, F::money(change, currency())});
    // The change relative to the earlier value: from 1,000 to 1,050 it is 50 / 1,000, or 0.05.
    const double fraction = qvtfDecimalNumberByDividingBy(change, *previous).toDouble();
    return qvtReportFormat(text("Change Since %@ %@ %@"),
                           {date, F::percent(fraction, -1, 2), F::money(change, currency())});
}

// Puts price, change and percentage into one cell. Price and change are in the report currency,
// since the row was converted when it was made.
QString QVTSecurityReportTableData::priceText(const QVTReportSecurityInfo &info) const
{
    const QString price = F::money(info.price.value_or(Decimal()), currency());
    mirvo::NumberFormatter percent(mirvo::NumberFormatter::Style::Percent);
    percent.setMaximumFractionDigits(2);
    // Both prefixes are emptied, so the percentage carries no sign. The direction shows in the
    // signed change that stands before it.
    percent.setPositivePrefix(QString());
    percent.setNegativePrefix(QString());
    const QString fraction = percent.stringFromNumber(info.percentPriceChange());
    const Decimal change = info.priceChange();
    // With no change there is no amount to sign, so the percentage stands alone in the brackets.
    if (change.isZero())
        return qvtReportFormat(QStringLiteral("%@ (%@)"), {price, fraction});
    mirvo::NumberFormatter signedChange(mirvo::NumberFormatter::Style::Decimal);
    signedChange.setPositivePrefix(QStringLiteral("+"));
    signedChange.setNegativePrefix(QStringLiteral("-"));
    signedChange.setMinimumFractionDigits(2);
    // Keeps the upper limit from falling below the two digits required above, and leaves a higher
    // one as it is. A change of 0.5 is written with two decimals, as +0.50 where the point is the
    // decimal sign.
    signedChange.setMaximumFractionDigits(qMax(2, signedChange.maximumFractionDigits()));
    return qvtReportFormat(QStringLiteral("%@ (%@ %@)"), {price, signedChange.stringFromNumber(change), fraction});
}

std::shared_ptr<QVTReportObject>
QVTSecurityReportTableData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                  const QString &objectId)
{
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("securities_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    // The first title has a second formatting step ahead of it. Filling its first placeholder with
    // "%@" itself leaves that placeholder standing for reportTitle, while the date is already in
    // place.
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId, style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                   m_dataSource, this,
                   qvtReportFormat(text("%@ - Holdings as of %@"), {QStringLiteral("%@"), F::shortDate(displayEndDate())}),
                   qvtReportFormat(text("Holdings as of %@"), {F::shortDate(displayEndDate())}))));
    if (objectId == QLatin1String("report_subtitle")) {
        const QVTReportSecurityInfo *total = grandTotal();
        const QString value = F::money(total ? total->value.value_or(Decimal()) : Decimal(), currency());
        // The note on missing rates is attached to this line, next to the market value that such a
        // gap affects.
        const QString line = F::withMissingRatesNote(
            qvtReportFormat(text("Market Value %@     %@"), {value, gainPhrase()}), m_missingRates);
        return QVTReportTextFormat::newText(objectId, style->reportSubtitleAttribedStringFromString(line));
    }
    if (objectId == QLatin1String("report_subtitle2"))
        return QVTReportTextFormat::newText(objectId, style->reportSubtitleAttribedStringFromString(changePhrase()));
    // Null for an id this report does not provide.
    return nullptr;
}

// --- table --------------------------------------------------------------------------

QString QVTSecurityReportTableData::titleForReportTable(QVTReportTable &)
{
    return tableTitle();
}

quint64 QVTSecurityReportTableData::numberOfRowsInReportTable(QVTReportTable &)
{
    return m_securities ? quint64(m_securities->size()) : 0;
}

quint64 QVTSecurityReportTableData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return kColumnCount;
}

double QVTSecurityReportTableData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    switch (column) {
    case 0: return 120;
    case 2: return 140;
    case 7: return 50;
    default: return 1.0 / 7;
    }
}

QString QVTSecurityReportTableData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    // The order has to match the column numbers in reportTableValueForColumn and in the colour and
    // indentation methods.
    static const char *const headers[kColumnCount] = {"Security", "Shares", "Price", "Value", "Cost Basis",
                                                      "S Gain", "L Gain", "% Gain"};
    return column < kColumnCount ? text(headers[column]) : QString();
}

QString QVTSecurityReportTableData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const QVTReportSecurityInfo *info = rowAt(row);
    if (!info)
        return QString();
    const bool holding = info->rowType == QVTReportSecurityInfo::Holding;
    const bool heading = info->rowType == QVTReportSecurityInfo::Heading;
    switch (column) {
    case 0: return info->securityName;
    case 1: return F::shares(info->shares);
    // The price cell is for holdings alone; subtotals and the grand total have no price of their
    // own.
    case 2: return holding ? priceText(*info) : QString();
    case 3: return F::money(info->value, currency());
    case 4: return F::money(info->costBasis, currency());
    case 5: return F::money(info->shortGain, currency());
    case 6: return F::money(info->longGain, currency());
    // Headings are blanked here because no gain was ever worked out for them.
    case 7: return heading ? QString() : F::percent(info->fractionalGain);
    default: return QString();
    }
}

QColor QVTSecurityReportTableData::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column,
                                                                          quint64 row)
{
    const QVTReportSecurityInfo *info = rowAt(row);
    const QVTReportStyle &style = F::style(table);
    // The stripe is the base colour. The steps below replace it in rising order of weight: first
    // gain or loss, then the colour of a total row.
    QColor color = row % 2 == 0 ? F::stripeColor() : QColor(Qt::white);
    if (!info)
        return color;
    // A missing amount counts as zero and so leaves the cell in its base colour.
    const auto sign = [](const std::optional<Decimal> &value) {
        return !value ? 0 : value->isNegative() ? -1 : value->isZero() ? 0 : 1;
    };
    // Picks the figure that colours the cell: the gain shown in columns 5 to 7, or in column 2 the
    // move from the previous price to the present one. Other columns stay at 0.
    int direction = 0;
    if (column == 5)
        direction = sign(info->shortGain);
    else if (column == 6)
        direction = sign(info->longGain);
    else if (column == 7)
        direction = info->fractionalGain < 0 ? -1 : info->fractionalGain > 0 ? 1 : 0;
    else if (column == 2 && info->previousPrice)
        direction = sign(info->price.value_or(Decimal()) - *info->previousPrice);
    if (direction < 0)
        color = style.reportTableLossBackgroundColor();
    else if (direction > 0)
        color = style.reportTableGainBackgroundColor();
    // Comes last so that it wins over gain and loss. A subtotal with a short-term loss first takes
    // the loss colour in column 5 and then gets the summary colour here, which keeps the row
    // uniform.
    if (info->rowType == QVTReportSecurityInfo::Subtotal)
        color = style.reportTableSummaryRowBackgroundColor();
    else if (info->rowType == QVTReportSecurityInfo::GrandTotal)
        color = style.reportTableTotalRowBackgroundColor();
    return color;
}

QVTTextAlignment QVTSecurityReportTableData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

std::optional<QFont> QVTSecurityReportTableData::reportTableValueFontForColumn(QVTReportTable &table, quint64,
                                                                               quint64 row)
{
    const QVTReportSecurityInfo *info = rowAt(row);
    // Holdings name no font of their own. Headings get the subtotal font, and the two kinds of
    // total row get the total font.
    if (!info || info->rowType == QVTReportSecurityInfo::Holding)
        return std::nullopt;
    const QVTReportStyle &style = F::style(table);
    if (info->rowType == QVTReportSecurityInfo::Heading)
        return style.reportTableValueSubtotalFontForSize(style.reportTableValueFontNormalSize());
    return style.reportTableValueTotalFontForSize(style.reportTableValueFontNormalSize());
}

quint64 QVTSecurityReportTableData::reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const QVTReportSecurityInfo *info = rowAt(row);
    if (!info || column != 0)
        return 1;
    if (info->rowType == QVTReportSecurityInfo::Heading)
        return kColumnCount;
    // The title of a total spreads over the Shares and Price columns, which have no figures in
    // these rows, and ends before Value in column 3.
    if (info->rowType == QVTReportSecurityInfo::Subtotal || info->rowType == QVTReportSecurityInfo::GrandTotal)
        return 3;
    return 1;
}

double QVTSecurityReportTableData::reportTableIndentationForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const QVTReportSecurityInfo *info = rowAt(row);
    if (!info || info->rowType != QVTReportSecurityInfo::Holding)
        return 0;
    // Insets the name and the four money columns from Value to L Gain, setting holdings off from
    // headings and totals. Shares, Price and % Gain keep their place.
    return (column == 0 || (column >= 3 && column <= 6)) ? 10 : 0;
}

double QVTSecurityReportTableData::reportTableLineThicknessForRow(QVTReportTable &, quint64 row)
{
    const QVTReportSecurityInfo *info = rowAt(row);
    // The test for row 0 is needed because the row number is unsigned: subtracting 1 would wrap
    // round to a huge index.
    const QVTReportSecurityInfo *before = row > 0 ? rowAt(row - 1) : nullptr;
    const bool subtotal = info && info->rowType == QVTReportSecurityInfo::Subtotal;
    const bool afterSubtotal = before && before->rowType == QVTReportSecurityInfo::Subtotal;
    // Both the subtotal and the row after it get the thicker line. With a subtotal in row 4, rows
    // 4 and 5 answer 2 and the others around them 1.
    return subtotal || afterSubtotal ? 2 : 1;
}

QVTReportTableCellRange
QVTSecurityReportTableData::reportTableActiveCellRangeForProposedRange(QVTReportTable &,
                                                                       const QVTReportTableCellRange &proposed)
{
    const QVTReportSecurityInfo *info = rowAt(proposed.cellLocation.row);
    // A holding is active across its full width, whichever cell was proposed. Other rows give an
    // empty range, which matches reportTableDidClickOnActiveColumn, where they do nothing.
    if (info && info->rowType == QVTReportSecurityInfo::Holding)
        return QVTReportTableCellRangeMake(0, proposed.cellLocation.row, kColumnCount, 1);
    return QVTReportTableCellRangeMake(0, 0, 0, 0);
}

void QVTSecurityReportTableData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row, QObject *)
{
    const QVTReportSecurityInfo *info = rowAt(row);
    if (!info || info->rowType != QVTReportSecurityInfo::Holding)
        return;
    auto detail = std::make_shared<QVTSecurityDetailReportData>();
    // The page receives ids and not the security or account objects, and it needs both of them and
    // its data source before it is pushed.
    detail->setSecurityID(info->securityID);
    detail->setAccountID(info->accountID);
    // The page asks back here for its account, through securityDetailReportPrimaryAccountForId.
    // The pointer does not keep this table alive, so the table has to outlast the page's use of
    // it.
    detail->setDataSource(this);
    F::pushLayout(table, QStringLiteral("security_detail_layout"), detail);
}

QVTPrimaryAccount *QVTSecurityReportTableData::securityDetailReportPrimaryAccountForId(QVTReportAsker,
                                                                                       const QString &accountID)
{
    QVTAccountsPackage *package = accountsPackage();
    QVTPrimaryAccount *account = package ? package->primaryAccountForId(accountID) : nullptr;
    // An account that exists in the package but is not among the source accounts is refused, so a
    // detail page cannot show one that the report leaves out. The caller must expect null.
    return account && sourceAccounts().contains(account) ? account : nullptr;
}
