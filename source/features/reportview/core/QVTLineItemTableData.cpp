/*
 * Presents a list of line items as a five-column report table in which each line item takes two
 * rows, a main row and a detail row. The list is fetched from the data source on first use and
 * kept until the coordinator invalidates the data. Cell text, shading, active ranges, page breaks
 * and clicks turn a row into a line item by halving its index, so the two-row layout has to stay
 * the same in each of them. The display style decides which sign counts as credit and what the
 * last column shows. Clicks go to handlers shared by the whole process, and copying writes a
 * separate plain table.
 */
#include "QVTLineItemTableData.h"

#include "QVTLineItemTableDataSource.h"
#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "QVTLineItemFeatureDisplay.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTAccountModelErrors.h"
#include "writers/QVTFTabularDataWriter.h"
#include "locale/DateFormatter.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include <QGuiApplication>
#include <QPalette>

using mirvo::Decimal;

namespace {

// The active cell range uses this count too, so that a highlighted line item spans the full width.
constexpr quint64 kLineItemTableColumnCount = 5;


// One formatter for every list of the process, main thread only.
const mirvo::DateFormatter &lineItemTableDates()
{
    // The lambda runs on the first call only; later calls reuse the finished formatter, which is
    // const from then on.
    static const mirvo::DateFormatter formatter = [] {
        mirvo::DateFormatter made;
        made.setDateStyle(mirvo::DateFormatter::Style::Short);
        made.setTimeStyle(mirvo::DateFormatter::Style::None);
        return made;
    }();
    return formatter;
}

// Without a currency the bare number is shown instead of nothing. copyText relies on this when a
// transaction has no main account to take a currency from.
QString lineItemMoney(const Decimal &amount, const QVTCurrency *currency)
{
    if (!currency)
        return amount.toString();
    return currency->currencyFormatter().stringFromNumber(amount);
}

// A missing transaction or an invalid date gives an empty cell, so the formatter only ever sees
// valid dates.
QString lineItemDateText(const QVTTransaction *transaction, const mirvo::DateFormatter &formatter)
{
    if (!transaction || !transaction->date().isValid())
        return QString();
    return formatter.format(transaction->date());
}

// The line item that carries a security transaction's shares: the line
// item itself when it has a security, else the first sibling with one,
// else the last sibling with a share count, else the line item itself.
QVTLineItem *sharesLineItem(QVTLineItem &lineItem)
{
    if (lineItem.security())
        return &lineItem;
    // A named copy, because the reverse walk below needs both of its iterators to come from the
    // same list.
    const QList<QVTLineItem *> siblings = lineItem.orderedSiblingLineItems();
    for (QVTLineItem *sibling : siblings)
        if (sibling->security())
            return sibling;
    // Walking backwards makes the last match win. With share counts 5, none, 8, 0 in sibling
    // order, the result is the sibling with 8.
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        const auto shares = (*it)->securityShares();
        // A missing count and a count of zero are both passed over.
        if (shares && !shares->isZero())
            return *it;
    }
    return &lineItem;
}

// sharesLineItem can return a line item that has no security, so an absent one gives an empty name
// here.
QString sharesSecurityName(const QVTLineItem &lineItem)
{
    const QVTSecurity *security = lineItem.security();
    return security ? security->displayNameShort() : QString();
}

// One set of handlers for the process, created on first use. Either handler may be unset, which is
// why displayClickedLineItem tests each before calling it.
QVTLineItemTableData::ClickHandlers &lineItemClickHandlers()
{
    static QVTLineItemTableData::ClickHandlers handlers;
    return handlers;
}

// An inserted line item counts as forecast. Null does not, so callers can pass the result of a row
// lookup unchecked.
bool isForecastLineItem(const QVTLineItem *lineItem)
{
    return lineItem && lineItem->isInserted();
}

} // namespace

QVTLineItemTableData::QVTLineItemTableData() = default;
QVTLineItemTableData::~QVTLineItemTableData() = default;

// Fetches the list once and answers from the cache afterwards; without a data source an empty list
// is cached. The reference points into that cache, so it must not be kept across an invalidation.
const QList<QVTLineItem *> &QVTLineItemTableData::lineItems()
{
    if (!m_lineItems)
        m_lineItems = m_dataSource ? m_dataSource->lineItemsForLineItemTable(*this) : QList<QVTLineItem *>();
    return *m_lineItems;
}

// Rows 2n and 2n + 1 both belong to line item n: rows 4 and 5 give index 2. A row past the end
// gives null, which callers have to handle.
QVTLineItem *QVTLineItemTableData::lineItemForTableRow(quint64 row)
{
    const QList<QVTLineItem *> &items = lineItems();
    const quint64 index = row / 2;
    return index < quint64(items.size()) ? items[qsizetype(index)] : nullptr;
}

// Reads nothing ahead of time; the list is fetched by the first call that needs it.
bool QVTLineItemTableData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &, const QString &)
{
    return true;
}

void QVTLineItemTableData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                          const QString &)
{
    // The next call of lineItems asks the data source again. References and row lookups made
    // before this point no longer hold.
    m_lineItems.reset();
}

// Makes a new object on each call for the two ids known here, and null for any other id.
std::shared_ptr<QVTReportObject> QVTLineItemTableData::reportCoordinatorNewReportObjectForId(
    QVTReportCoordinator &coordinator, const QString &objectId)
{
    if (objectId == QLatin1String("transaction_table")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        // The table gets a plain pointer to this object and no share in its ownership, so this
        // object must outlive the table's calls into it.
        table->setDataSource(this);
        return table;
    }
    if (objectId == QLatin1String("report_title")) {
        auto text = std::make_shared<QVTReportText>(objectId);
        const auto &style = coordinator.reportStyle();
        text->setReportStyle(style);
        text->textStorage().beginEditing();
        text->textStorage().setAttributedString(
            style->reportMainTitleAttribedStringFromString(qvtLocalizedString(QStringLiteral("Transaction List"))));
        text->textStorage().endEditing();
        return text;
    }
    return nullptr;
}

QString QVTLineItemTableData::titleForReportTable(QVTReportTable &)
{
    return m_tableTitle.isEmpty() ? qvtLocalizedString(QStringLiteral("Transactions")) : m_tableTitle;
}

// Two rows are counted even for a line item whose detail row is blank, since the row arithmetic
// depends on every line item having both.
quint64 QVTLineItemTableData::numberOfRowsInReportTable(QVTReportTable &)
{
    return 2 * quint64(lineItems().size());
}

quint64 QVTLineItemTableData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return kLineItemTableColumnCount;
}

// The fixed columns add up to 50 + 80 + 80 + 100 = 310, whatever the table width is.
double QVTLineItemTableData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    switch (column) {
    case 0:
        return 50;
    case 2:
    case 3:
        return 80;
    case 4:
        return 100;
    default:
        return 1; // the payee takes what the fixed columns leave
    }
}

// Columns that hold money, which would mislead if cut short. Column 4 counts only while it shows
// the running balance, not an account name.
bool QVTLineItemTableData::reportTableColumnShowsItsValuesWhole(QVTReportTable &, quint64 column)
{
    return column == 2 || column == 3 || (column == 4 && m_displayStyle == RegisterStyle && !m_showAccount);
}

QString QVTLineItemTableData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    switch (column) {
    case 0:
        return qvtLocalizedString(QStringLiteral("Date"));
    case 1:
        return qvtLocalizedString(QStringLiteral("Payee/Category"));
    case 2:
        return qvtLocalizedString(QStringLiteral("Credit"));
    case 3:
        return qvtLocalizedString(QStringLiteral("Debit"));
    // This choice mirrors the one in mainRowValue for column 4; the two must change together, or
    // the heading no longer fits the values.
    case 4:
        return m_displayStyle == CategoryStyle || m_showAccount ? qvtLocalizedString(QStringLiteral("Account"))
                                                                : qvtLocalizedString(QStringLiteral("Balance"));
    default:
        return QString();
    }
}

QString QVTLineItemTableData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 row)
{
    QVTLineItem *lineItem = lineItemForTableRow(row);
    if (!lineItem)
        return QString();
    // Even rows are main rows and odd rows are detail rows of the same line item.
    return row % 2 == 0 ? mainRowValue(*lineItem, column) : detailRowValue(*lineItem, column);
}

QString QVTLineItemTableData::mainRowValue(QVTLineItem &lineItem, quint64 column)
{
    QVTTransaction *transaction = lineItem.transaction();
    const Decimal amount = lineItem.accountAmount();
    switch (column) {
    case 0:
        return lineItemDateText(transaction, lineItemTableDates());
    case 1: {
        const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
        // Security transactions are described by security, type and share count in place of the
        // title. The security and the shares may sit on a sibling, so they are read through
        // sharesLineItem.
        if (type && type->securityRequired()) {
            QVTLineItem *shares = sharesLineItem(lineItem);
            const QString name = sharesSecurityName(*shares);
            // Income types name only the security and the type here; detailRowValue gives the
            // amounts for reinvested and transferred income.
            if (type->securityIncomeType() != 0)
                return qvtReportFormat(QStringLiteral("%@ %@"), {name, type->localizedName()});
            Decimal count = shares->securityShares().value_or(Decimal(0));
            // Whole phrases, so each language words the direction its own way.
            QString format = QStringLiteral("%@ %@ %@ Shares");
            // The direction has to be picked while the count still has its sign, because the next
            // step may drop it.
            if (type->noSecurityCashValue())
                format = count.isNegative() ? QStringLiteral("%@ %@ %@ Shares Out") : QStringLiteral("%@ %@ %@ Shares In");
            // For share-debit types the sign is dropped: a count of -10 with no cash value reads
            // "10 Shares Out".
            if (type->sharesDebit() && count.isNegative())
                count = count.negated();
            return qvtReportFormat(qvtLocalizedString(format), {name, type->localizedName(), count.toString()});
        }
        const QString title = transaction ? transaction->title() : QString();
        if (transaction && transaction->checkNumber())
            return qvtReportFormat(QStringLiteral("#%@ - %@"), {QString::number(*transaction->checkNumber()), title});
        return title;
    }
    // Register style puts positive amounts under Credit and negative ones, without their sign,
    // under Debit. Category style swaps the sides, so -50 appears as a credit of 50. A zero amount
    // fills both columns in category style and neither in register style.
    case 2:
        if (m_displayStyle == CategoryStyle)
            return amount.isZero() || amount.isNegative() ? lineItemMoney(amount.negated(), lineItem.accountCurrency())
                                                          : QString();
        return !amount.isZero() && !amount.isNegative() ? lineItemMoney(amount, lineItem.accountCurrency()) : QString();
    case 3:
        if (m_displayStyle == CategoryStyle)
            return !amount.isNegative() ? lineItemMoney(amount, lineItem.accountCurrency()) : QString();
        return amount.isNegative() ? lineItemMoney(amount.negated(), lineItem.accountCurrency()) : QString();
    case 4: {
        // A line item without a running balance leaves the cell empty rather than showing zero.
        if (m_displayStyle == RegisterStyle && !m_showAccount) {
            const auto balance = lineItem.runningBalance();
            return balance ? lineItemMoney(*balance, lineItem.accountCurrency()) : QString();
        }
        // The account comes from the transaction's main line item, not from the line item in this
        // row.
        const QVTLineItem *main = transaction ? transaction->mainLineItem() : nullptr;
        const QVTAccount *account = main ? main->account() : nullptr;
        return account ? account->fullyQualifiedDisplayName() : QString();
    }
    default:
        return QString();
    }
}

QString QVTLineItemTableData::detailRowValue(QVTLineItem &lineItem, quint64 column)
{
    if (column == 0) {
        if (m_displayStyle == CategoryStyle)
            return QString();
        // The reconciled state is marked in the date column of the detail row, in register style
        // only.
        switch (lineItem.reconciledState()) {
        case 2:
            return QStringLiteral("R");
        case 1:
            return QStringLiteral("C");
        default:
            return QString();
        }
    }
    // Column 1 extends over columns 2 and 3 on detail rows, so its text needs the others left
    // blank.
    if (column != 1)
        return QString();

    QVTTransaction *transaction = lineItem.transaction();
    const QString note = transaction ? transaction->note() : QString();
    const QVTTransactionType *type = transaction ? transaction->transactionType() : nullptr;
    if (!type || !type->securityRequired()) {
        // The line item's own memo wins, and the transaction's note stands in when it is empty. In
        // register style the category goes in front, as in "Food - lunch"; category style shows
        // the memo alone.
        const QString memo = !lineItem.memo().isEmpty() ? lineItem.memo() : note;
        if (m_displayStyle == CategoryStyle)
            return memo;
        QString category = QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(lineItem);
        if (category.isEmpty())
            category = qvtLocalizedString(QStringLiteral("(no category)"));
        return memo.isEmpty() ? category : qvtReportFormat(QStringLiteral("%@ - %@"), {category, memo});
    }
    // Types without a cash value end here, before price, income and note are looked at.
    if (type->noSecurityCashValue())
        return QString();

    QVTLineItem *shares = sharesLineItem(lineItem);
    const QVTCurrency *currency = shares->accountCurrency();
    QString text;
    // Trades show price and commission. Without a price the text stays empty and only the note can
    // appear. The commission is negated for display, so a stored -5 reads as 5, and a missing one
    // counts as zero.
    if (type->securityIncomeType() == 0) {
        if (const auto price = shares->securityPricePerShare())
            text = qvtReportFormat(qvtLocalizedString(QStringLiteral("%@/Share -- %@ Commission")),
                              {lineItemMoney(*price, currency),
                               lineItemMoney(shares->securityCommission().value_or(Decimal(0)).negated(), currency)});
    } else {
        const Decimal income = shares->securityIncome().value_or(Decimal(0));
        // Distribution 3 spells out the reinvestment: income 20 buying 2 shares at 10 reads
        // "Reinvest 20 -- 2 Shares @ 10/Share", with the money in the currency's format.
        // Distribution 2 names the target category, and other values add no text.
        if (shares->securityDistribution() == 3)
            text = qvtReportFormat(qvtLocalizedString(QStringLiteral("Reinvest %@ -- %@ Shares @ %@/Share")),
                              {lineItemMoney(income, currency), shares->securityShares().value_or(Decimal(0)).toString(),
                               lineItemMoney(shares->securityPricePerShare().value_or(Decimal(0)), currency)});
        else if (shares->securityDistribution() == 2)
            text = qvtReportFormat(qvtLocalizedString(QStringLiteral("Transfer %@ To %@")),
                              {lineItemMoney(income, currency), QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(lineItem)});
    }
    // The separator appears only when both parts have text.
    if (note.isEmpty())
        return text;
    return text.isEmpty() ? note : qvtReportFormat(QStringLiteral("%@ -- %@"), {text, note});
}

// The forecast colour is tested first, so it wins over the striping. Stripes alternate by line
// item, not by row: rows 0 and 1 are plain, 2 and 3 shaded, 4 and 5 plain again. Plain rows return
// an invalid colour.
QColor QVTLineItemTableData::reportTableCellBackgroundColorForColumn(QVTReportTable &, quint64, quint64 row)
{
    if (isForecastLineItem(lineItemForTableRow(row)))
        return forecastBackgroundColor();
    if (row % 4 >= 2)
        return QGuiApplication::palette().color(QPalette::AlternateBase);
    return QColor();
}

QColor QVTLineItemTableData::forecastBackgroundColor()
{
    // An opaque pale yellow that, unlike the stripe colour, does not follow the application
    // palette.
    return QColor::fromRgbF(1.0f, 1.0f, 0.7f, 1.0f);
}

QVTTextAlignment QVTLineItemTableData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    if (column == 0)
        return QVTTextAlignment::Center;
    return column == 1 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

quint64 QVTLineItemTableData::reportTableColumnExtentOfColumn(QVTReportTable &, quint64 column, quint64 row)
{
    // The detail text runs on under the Credit and Debit columns.
    return column == 1 && row % 2 == 1 ? 3 : 1;
}

// Only main rows carry a line, so the two rows of a line item read as one block.
double QVTLineItemTableData::reportTableLineThicknessForRow(QVTReportTable &, quint64 row)
{
    return row % 2 == 0 ? 1.0 : 0.0;
}

double QVTLineItemTableData::reportTableLineThicknessForColumn(QVTReportTable &, quint64)
{
    return 0.0;
}

// The proposed row is moved down to the even row of its pair: row 7 becomes row 6, with a height
// of two rows. The proposed column plays no part.
QVTReportTableCellRange QVTLineItemTableData::reportTableActiveCellRangeForProposedRange(
    QVTReportTable &, const QVTReportTableCellRange &proposed)
{
    // Both rows of a line item light up and react together.
    return QVTReportTableCellRangeMake(0, proposed.cellLocation.row - proposed.cellLocation.row % 2, kLineItemTableColumnCount, 2);
}

// Either row of a pair leads to the same line item, and a click past the last one does nothing.
void QVTLineItemTableData::reportTableDidClickOnActiveColumn(QVTReportTable &, quint64, quint64 row, QObject *view)
{
    if (QVTLineItem *lineItem = lineItemForTableRow(row))
        displayClickedLineItem(lineItem, view);
}

void QVTLineItemTableData::displayClickedLineItem(QVTLineItem *lineItem, QObject *view)
{
    if (!lineItem)
        return;
    const ClickHandlers &handlers = lineItemClickHandlers();
    // A forecast line item lives only in the report's scratch pad: there is
    // no register to show it in.
    if (isForecastLineItem(lineItem)) {
        if (handlers.showForecastNotice)
            handlers.showForecastNotice(view);
        // Returns even when no notice handler is set, so a forecast line item never reaches
        // displayLineItem.
        return;
    }
    if (handlers.displayLineItem)
        handlers.displayLineItem(lineItem, view);
}

QString QVTLineItemTableData::forecastNoticeMessage()
{
    return qvtLocalizedString(QStringLiteral("Forecasted Transaction"));
}

QString QVTLineItemTableData::forecastNoticeInformativeText()
{
    return qvtLocalizedString(QStringLiteral(
        "This transaction was created from a scheduled transaction and has not yet been posted to your account register."));
}

// The empty case is handled first because the row numbers are unsigned and subtracting 1 from 0
// would wrap around.
quint64 QVTLineItemTableData::reportTableRegionBreakRowForRowIndex(QVTReportTable &, quint64 rowIndex, quint64 count)
{
    // A page never ends between a line item's main and detail rows.
    if (rowIndex + count == 0)
        return 0;
    // The result is the main row of the pair that holds the last proposed row: rows 0 to 5 end at
    // row 5 and give 4, and rows 0 to 4 give 4 as well.
    const quint64 last = rowIndex + count - 1;
    return last - last % 2;
}

// Copies the whole list, not a selection, and gives text even for an empty list, which still has
// its heading row.
std::optional<QString> QVTLineItemTableData::reportTableAddDataToPasteboard(QVTReportTable &)
{
    return copyText();
}

// Writes one row per line item, unlike the table's two. The amount keeps its sign in a single
// column, with no split into credit and debit and no swap in category style. The values in the
// loop must stay in the order of the headings.
QString QVTLineItemTableData::copyText()
{
    QVTFTabularDataWriter writer;
    for (const char *header : {"Date", "Payee", "Memo", "Category", "Amount"})
        writer.writeColumnValue(qvtLocalizedString(QString::fromLatin1(header)), 1);
    writer.writeNewRow(1);

    mirvo::DateFormatter dates;
    dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    for (QVTLineItem *lineItem : lineItems()) {
        const QVTTransaction *transaction = lineItem->transaction();
        const QVTAccount *account = lineItem->account();
        const QVTCurrency *currency = lineItem->accountCurrency();
        // In category style the amount is formatted in the currency of the transaction's main
        // account. If there is none, lineItemMoney writes the bare number.
        if (m_displayStyle == CategoryStyle) {
            const QVTLineItem *main = transaction ? transaction->mainLineItem() : nullptr;
            const QVTAccount *mainAccount = main ? main->account() : nullptr;
            currency = mainAccount ? mainAccount->currency() : nullptr;
        }
        writer.writeColumnValue(lineItemDateText(transaction, dates), 1);
        writer.writeColumnValue(transaction ? transaction->title() : QString(), 1);
        writer.writeColumnValue(transaction ? transaction->note() : QString(), 1);
        writer.writeColumnValue(account ? account->fullName() : QString(), 1);
        writer.writeColumnValue(lineItemMoney(lineItem->accountAmount(), currency), 1);
        writer.writeNewRow(1);
    }
    return writer.string();
}

// Replaces both handlers at once for every list in the process, so one left unset in the argument
// is cleared.
void QVTLineItemTableData::setClickHandlers(ClickHandlers handlers)
{
    lineItemClickHandlers() = std::move(handlers);
}
