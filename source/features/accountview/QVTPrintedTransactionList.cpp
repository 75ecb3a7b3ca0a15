/*
 * Turns line items into rows of finished text for printing. rows() asks the data source for its
 * line items and passes each one to rowForLineItem, which fills the cells by the Column enum.
 * Amounts go through one helper that formats them in the currency of the line item's account.
 */
#include "QVTPrintedTransactionList.h"

#include "QVTLineItemFeatureDisplay.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccount.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFNumberFormatter.h"

#include <QLocale>

using namespace mirvo;

QVTPrintedTransactionListSource::~QVTPrintedTransactionListSource() = default;

namespace {

// No amount gives an empty text, so the cell prints blank rather than as zero. Without a currency
// the plain decimal is printed.
QString amountText(const std::optional<Decimal> &amount, const QVTCurrency *currency)
{
    if (!amount)
        return {};
    return currency ? currency->currencyFormatter().stringFromNumber(*amount) : amount->toString();
}

} // namespace

QStringList QVTPrintedTransactionList::columnTitles()
{
    // The order must match the Column enum, since rowForLineItem places its texts by that enum.
    return {qvtLocalizedString(QStringLiteral("Date")),       qvtLocalizedString(QStringLiteral("Number")),
            qvtLocalizedString(QStringLiteral("Payee")),      qvtLocalizedString(QStringLiteral("Category")),
            qvtLocalizedString(QStringLiteral("Withdrawal")), qvtLocalizedString(QStringLiteral("Deposit")),
            qvtLocalizedString(QStringLiteral("Balance"))};
}

QList<QStringList> QVTPrintedTransactionList::rows() const
{
    QList<QStringList> rows;
    if (!m_dataSource)
        return rows;
    const QList<QVTLineItem *> lineItems = m_dataSource->lineItemsForPrintedTransactionList();
    rows.reserve(lineItems.size());
    for (const QVTLineItem *lineItem : lineItems) {
        // Null entries are left out: three entries with one null give two rows, so a row's index
        // need not be its index in the source's list.
        if (lineItem)
            rows.append(rowForLineItem(*lineItem));
    }
    return rows;
}

QStringList QVTPrintedTransactionList::rowForLineItem(const QVTLineItem &lineItem)
{
    const QVTTransaction *transaction = lineItem.transaction();
    const QVTAccount *account = lineItem.account();
    const QVTCurrency *currency = account ? account->currency() : nullptr;
    // Starts as ColumnCount empty texts, so a cell that gets no value below stays blank and the
    // row keeps its full length.
    QStringList row(ColumnCount);
    // Without a transaction the date, number and payee stay blank; the category and the amounts
    // are still filled.
    if (transaction) {
        // The day is the one in the local time zone of the machine that prints.
        if (const QDateTime date = transaction->date(); date.isValid())
            row[Date] = QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat);
        if (const std::optional<qint64> number = transaction->checkNumber())
            row[Number] = QString::number(*number);
        row[Payee] = transaction->title();
    }
    row[Category] = QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(lineItem);
    // Debit and credit are separate optional amounts; a missing one leaves its column blank.
    row[Withdrawal] = amountText(QVTLineItemFeatureDisplay::accountDebitAmount(lineItem), currency);
    row[Deposit] = amountText(QVTLineItemFeatureDisplay::accountCreditAmount(lineItem), currency);
    row[Balance] = amountText(lineItem.runningBalance(), currency);
    return row;
}
