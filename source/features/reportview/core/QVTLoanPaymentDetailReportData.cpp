/*
 * Turns one debt into a payment schedule in report currency and serves it as a title, a subtitle
 * and a four-column table. The coordinator asks for these by id; the subtitle and the table cells
 * then read the same list from loanPaymentInfos(), which the first reader computes from the data
 * source's balance, payment and rate. Invalidation drops that list and, where an id is known, the
 * account pointer, so the next reader looks the account up and computes again.
 */
#include "QVTLoanPaymentDetailReportData.h"

#include "QVTLoanPaymentDetailReportDataSource.h"
#include "QVTReportCoordinator.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportFormat.h"
#include "QVTReportTextFormat.h"

#include "loans/QVTLoanInfo.h"
#include "loans/QVTPrimaryAccountLoanInfo.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTPrimaryAccount.h"

using mirvo::Decimal;

namespace ScheduleTable {
// The values are the column indexes from left to right, and ScheduleColumnCount has to stay last
// because it is returned as the number of columns. A new column also needs a case in the value and
// header switches, or it shows empty strings.
enum Column : quint64 { PaymentNumberColumn, InterestColumn, PrincipalColumn, BalanceColumn, ScheduleColumnCount };
} // namespace ScheduleTable
using namespace ScheduleTable;

namespace {

} // namespace

QVTLoanPaymentDetailReportData::QVTLoanPaymentDetailReportData() = default;
QVTLoanPaymentDetailReportData::~QVTLoanPaymentDetailReportData() = default;

QVTPrimaryAccount *QVTLoanPaymentDetailReportData::account()
{
    // A lookup that finds nothing is not remembered, so the next call asks the data source again.
    if (!m_account && !m_accountID.isEmpty() && m_dataSource)
        m_account = m_dataSource->accountForLoanPaymentDetailReport(*this, m_accountID);
    return m_account;
}

void QVTLoanPaymentDetailReportData::setAccount(QVTPrimaryAccount *account)
{
    // Null clears both pointer and id. A schedule already computed stays, so showing another debt
    // takes a flushCache() as well.
    m_account = account;
    m_accountID = account ? account->uniqueID() : QString();
}

QVTCurrency *QVTLoanPaymentDetailReportData::currency()
{
    // Asked anew at each call, while the schedule keeps amounts already converted. After a change
    // of currency the rows have to be flushed, or old amounts would be formatted in the new
    // currency.
    return m_dataSource ? m_dataSource->currencyForLoanPaymentDetailReport(*this) : nullptr;
}

const QVTLoanPaymentInfos &QVTLoanPaymentDetailReportData::loanPaymentInfos()
{
    if (m_loanPaymentInfos)
        return *m_loanPaymentInfos;
    // An empty list is stored before the checks, so a missing debt, calculator or data source
    // counts as a computed schedule without rows and is not tried again until a flush.
    m_loanPaymentInfos.emplace();
    QVTPrimaryAccount *debt = account();
    const auto calculator = qvtLoanInfo(debt);
    if (!calculator || !m_dataSource)
        return *m_loanPaymentInfos;
    // Balance and payment become report currency before the schedule is
    // made, so every figure of the table is in that currency.
    const Decimal rate = QVTReportTextFormat::exchangeRate(debt, currency());
    // A balance of 1000 at a rate of 1.25 enters the schedule as 1250. It is rounded before the
    // calculator sees it, so the payments are worked out from the rounded amount.
    const Decimal balance = QVTReportTextFormat::roundedAmount(m_dataSource->balanceForLoanPaymentDetailReport(*this) * rate);
    std::optional<Decimal> payment = m_dataSource->paymentForLoanPaymentDetailReport(*this);
    // An absent payment is passed on as absent, not as zero, because zero would be a payment of
    // its own.
    if (payment)
        payment = QVTReportTextFormat::roundedAmount(*payment * rate);
    const Decimal interestRate = m_dataSource->interestRateForLoanPaymentDetailReport(*this);
    *m_loanPaymentInfos = calculator->paymentInfosForBalance(balance, payment, interestRate, nullptr);
    return *m_loanPaymentInfos;
}

QString QVTLoanPaymentDetailReportData::subtitle()
{
    const QVTLoanPaymentInfos &rows = loanPaymentInfos();
    // The payment is read back from the first row because the data source may have given none.
    // Interest 45.83 and principal 254.17 show as 300.00; an empty schedule has no first row to
    // read, hence the check.
    const Decimal firstPayment = rows.isEmpty() ? Decimal() : rows.first().interestPayment + rows.first().principlePayment;
    Decimal totalInterest;
    for (const QVTLoanPaymentInfo &row : rows)
        totalInterest += row.interestPayment;
    const Decimal interestRate = m_dataSource ? m_dataSource->interestRateForLoanPaymentDetailReport(*this) : Decimal();
    QVTCurrency *reportCurrency = currency();
    QVTPrimaryAccount *debt = account();
    return qvtReportFormat(qvtLocalizedString(QStringLiteral("%@ at %@, payment %@, total interest %@")),
                                          {debt ? debt->name() : QString(),
                                           QVTReportTextFormat::percent(interestRate),
                                           QVTReportTextFormat::amount(firstPayment, reportCurrency),
                                           QVTReportTextFormat::amount(totalInterest, reportCurrency)});
}

void QVTLoanPaymentDetailReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                                    const QString &)
{
    flushCache();
    // Found again by its id at the next load (an account without one
    // could not be, and stays).
    if (!m_accountID.isEmpty())
        m_account = nullptr;
}

bool QVTLoanPaymentDetailReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &,
                                                                              const QString &)
{
    // Computed on the first question, so never waited for.
    return true;
}

std::shared_ptr<QVTReportObject>
QVTLoanPaymentDetailReportData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                      const QString &objectId)
{
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId, style->reportMainTitleAttribedStringFromString(
                                     qvtLocalizedString(QStringLiteral("Loan Payment Schedule"))));
    if (objectId == QLatin1String("report_subtitle"))
        return QVTReportTextFormat::newText(objectId, style->reportSubtitleAttribedStringFromString(subtitle()));
    if (objectId == QLatin1String("payoff_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        // The table gets a plain pointer to this object, which therefore has to live as long as
        // the table asks it for cells.
        table->setDataSource(this);
        return table;
    }
    return nullptr;
}

std::optional<QVTAttributedString>
QVTLoanPaymentDetailReportData::reportCoordinatorHeaderForPageNumber(QVTReportCoordinator &coordinator,
                                                                     qsizetype pageNumber, qsizetype)
{
    // Page 1 goes without a header and page 2 is the first to have one.
    if (pageNumber <= 1)
        return std::nullopt;
    return coordinator.reportStyle()->reportPageHeaderAttribedStringFromString(
        qvtLocalizedString(QStringLiteral("Loan Payment Info")));
}

QString QVTLoanPaymentDetailReportData::titleForReportTable(QVTReportTable &)
{
    return qvtLocalizedString(QStringLiteral("Principle and Interest Payment Schedule"));
}

quint64 QVTLoanPaymentDetailReportData::numberOfRowsInReportTable(QVTReportTable &)
{
    return quint64(loanPaymentInfos().size());
}

quint64 QVTLoanPaymentDetailReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return ScheduleColumnCount;
}

double QVTLoanPaymentDetailReportData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    // The payment number has a fixed width; the amounts share what is left.
    return column == PaymentNumberColumn ? 90.0 : 1.0;
}

QString QVTLoanPaymentDetailReportData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    const QVTLoanPaymentInfos &rows = loanPaymentInfos();
    // Checked before at(), which requires an index within the list. With 12 rows, row 11 is the
    // last one answered and row 12 gives an empty string.
    if (row >= quint64(rows.size()))
        return QString();
    const QVTLoanPaymentInfo &info = rows.at(qsizetype(row));
    QVTCurrency *reportCurrency = currency();
    switch (column) {
    case PaymentNumberColumn:
        return QString::number(info.paymentNumber);
    case InterestColumn:
        return QVTReportTextFormat::amount(info.interestPayment, reportCurrency);
    case PrincipalColumn:
        return QVTReportTextFormat::amount(info.principlePayment, reportCurrency);
    case BalanceColumn:
        return QVTReportTextFormat::amount(info.remainingBalance, reportCurrency);
    default:
        return QString();
    }
}

QString QVTLoanPaymentDetailReportData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    switch (column) {
    case PaymentNumberColumn:
        return qvtLocalizedString(QStringLiteral("Payment #"));
    case InterestColumn:
        return qvtLocalizedString(QStringLiteral("Interest"));
    case PrincipalColumn:
        return qvtLocalizedString(QStringLiteral("Principal"));
    case BalanceColumn:
        return qvtLocalizedString(QStringLiteral("Balance"));
    default:
        return QString();
    }
}

QColor QVTLoanPaymentDetailReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64)
{
    return QColor(Qt::white);
}

QVTTextAlignment QVTLoanPaymentDetailReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column,
                                                                                   quint64)
{
    return column == PaymentNumberColumn ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}
