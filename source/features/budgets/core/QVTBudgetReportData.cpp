/*
 * Answers a report's questions about one budget period: text objects and two tables by object id,
 * cell values, colours and clicks, and the line items behind a row. The figures start at
 * budgetController(), which asks the data source anew, so without a controller the paragraphs and
 * tables are empty and nothing fails. The expense and income tables share the table methods and
 * are told apart by their object id alone. A click on a row pushes a subreport that holds an
 * account id and the period's dates; this object is its data source too and turns them back into
 * line items.
 */
#include "QVTBudgetReportData.h"

#include "QVTBudgetReportDataSource.h"
#include "QVTBudgetTableReportLineItemSubreportData.h"

#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportFormat.h"
#include "QVTReportLayout.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetItemController.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "base/QVTFAssertionHandler.h"
#include "locale/DateFormatter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"
#include "reports/QVTReportUtilities.h"

using mirvo::Decimal;

namespace {

// The English text is the lookup key. Callers pass it with its placeholders still in place and
// fill them in after the lookup, so the key stays the same whatever the amounts are.
QString budgetReportLocalized(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

std::shared_ptr<QVTReportText> budgetReportText(const QString &objectId, const QVTAttributedString &text)
{
    auto object = std::make_shared<QVTReportText>(objectId);
    object->textStorage().beginEditing();
    object->textStorage().setAttributedString(text);
    object->textStorage().endEditing();
    return object;
}

// Formats in the calendar's time zone and not the machine's: a period that starts at midnight
// there could otherwise print as the day before.
QString shortDate(const QDateTime &date, const mirvo::Calendar &calendar)
{
    mirvo::DateFormatter formatter;
    formatter.setDateStyle(mirvo::DateFormatter::Style::Short);
    formatter.setTimeStyle(mirvo::DateFormatter::Style::None);
    formatter.setTimeZone(calendar.timeZone());
    return formatter.format(date);
}

} // namespace

// Asked again on each call and never kept, so the report follows the data source when it turns to
// another period. Null without a data source or when the source has no controller to give, so
// callers must check.
QVTBudgetController *QVTBudgetReportData::budgetController()
{
    return m_dataSource ? m_dataSource->budgetControllerForBudgetReport(*this) : nullptr;
}

// An absent amount is handed on as it is, which leaves its wording to the controller. Without a
// controller there is no currency to write in, and the text is empty.
QString QVTBudgetReportData::money(const std::optional<Decimal> &amount)
{
    QVTBudgetController *controller = budgetController();
    return controller ? controller->currencyString(amount) : QString();
}

QString QVTBudgetReportData::budgetReportExpensesText()
{
    QVTBudgetController *controller = budgetController();
    if (!controller)
        return QString();
    // Budgeted against spent picks the sentence, while the difference printed is the controller's
    // own remaining figure and is not worked out here.
    const Decimal budgeted = controller->totalBudgetedExpenseAmount();
    const Decimal spent = controller->totalActualExpenseAmount();
    const std::optional<Decimal> remaining = controller->totalRemainingExpenseAmount();
    // Remaining is negated so that the overspend reads as a positive amount: with 500 budgeted,
    // 620 spent and -120 remaining, the text says over budget by 120. An absent figure stays
    // absent.
    if (spent > budgeted)
        return qvtReportFormat(budgetReportLocalized("You budgeted %@ for expenses, and spent %@. You were over budget by %@."),
                               {money(budgeted), money(spent), money(remaining ? std::optional<Decimal>(-*remaining) : std::nullopt)});
    if (spent < budgeted)
        return qvtReportFormat(budgetReportLocalized("You budgeted %@ for expenses, and spent %@. You were under budget by %@."),
                               {money(budgeted), money(spent), money(remaining)});
    return qvtReportFormat(budgetReportLocalized("You budgeted %@ for expenses, and spent %@. You were right on target."),
                           {money(budgeted), money(spent)});
}

QString QVTBudgetReportData::budgetReportIncomeText()
{
    QVTBudgetController *controller = budgetController();
    if (!controller)
        return QString();
    const Decimal budgeted = controller->totalBudgetedIncome();
    const Decimal received = controller->totalIncomeReceived();
    const Decimal available = controller->totalIncomeAvailable();
    // Available is negated for the same reason as in the expenses text: 1000 budgeted, 1200
    // received and -200 available reads as an extra 200. In the branch for missed income it is
    // printed with its own sign.
    if (received > budgeted)
        return qvtReportFormat(budgetReportLocalized("You budgeted %@ for income, and received %@. You had an extra %@ in income."),
                               {money(budgeted), money(received), money(-available)});
    if (received < budgeted)
        return qvtReportFormat(
            budgetReportLocalized("You budgeted %@ for income, and received %@. You missed your budgeted income by %@."),
            {money(budgeted), money(received), money(available)});
    return qvtReportFormat(budgetReportLocalized("You budgeted %@ for income, and received %@. You were right on target."),
                           {money(budgeted), money(received)});
}

QString QVTBudgetReportData::budgetReportDescriptionText()
{
    QVTBudgetController *controller = budgetController();
    if (!controller)
        return QString();
    const Decimal expenses = controller->totalActualExpenseAmount();
    const Decimal income = controller->totalIncomeReceived();
    QString first;
    // The smaller total is taken from the larger, so the amount printed is above zero: 900 spent
    // against 750 earned reads as 150 more spent. Equal totals get a sentence without an amount.
    if (expenses > income)
        first = qvtReportFormat(budgetReportLocalized("During this budget period you spent %@ more than you earned."),
                                {money(expenses - income)});
    else if (expenses < income)
        first = qvtReportFormat(budgetReportLocalized("During this budget period you earned %@ more than you spent."),
                                {money(income - expenses)});
    else
        first = budgetReportLocalized("During this budget period your expenses matched your income.");

    // A negative day count is raised to zero, so the text cannot speak of a negative number of
    // days left.
    const qint64 days = std::max<qint64>(0, controller->daysUntilEndOfPeriod());
    const QDateTime now = controller->now();
    const QDateTime start = controller->periodStartDate();
    QString second;
    // Zero days left reads as over only once the start has passed. Before the start the next
    // branch answers, whatever the day count.
    if (days == 0 && now > start) {
        second = budgetReportLocalized("This budget period is over.");
    } else if (now < start) {
        second = budgetReportLocalized("This budget period has not started.");
    } else {
        // Whole sentences, one per number: a language orders its words and
        // inflects its verb and noun in its own way.
        second = qvtReportFormat(budgetReportLocalized(days == 1 ? "There is %d day left in the budget period."
                                                                 : "There are %d days left in the budget period."),
                                 {QString::number(days)});
    }
    return qvtReportFormat(QStringLiteral("%@ %@"), {first, second});
}

// The text is built anew from the controller on each call; the style adds only the paragraph's
// looks. The expenses and income versions below work the same way.
QVTAttributedString QVTBudgetReportData::budgetReportDescriptionTextWithStyle(const QVTReportStyle &style)
{
    return style.reportParagrpahAttribedStringFromString(budgetReportDescriptionText());
}

QVTAttributedString QVTBudgetReportData::budgetReportExpensesTextWithStyle(const QVTReportStyle &style)
{
    return style.reportParagrpahAttribedStringFromString(budgetReportExpensesText());
}

QVTAttributedString QVTBudgetReportData::budgetReportIncomeTextWithStyle(const QVTReportStyle &style)
{
    return style.reportParagrpahAttribedStringFromString(budgetReportIncomeText());
}

bool QVTBudgetReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &, const QString &)
{
    return true;
}

void QVTBudgetReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &)
{
}

// Makes a new object for each request. A text is fixed at the moment of this call, while a table
// is only given this object to ask for its rows and cells. An id not handled here gives null.
std::shared_ptr<QVTReportObject> QVTBudgetReportData::reportCoordinatorNewReportObjectForId(QVTReportCoordinator &coordinator,
                                                                                           const QString &objectId)
{
    const std::shared_ptr<QVTReportStyle> &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return budgetReportText(objectId, style->reportMainTitleAttribedStringFromString(budgetReportLocalized("Budget")));
    if (objectId == QLatin1String("report_subtitle")) {
        QVTBudgetController *controller = budgetController();
        QString subtitle;
        if (controller) {
            const mirvo::Calendar &calendar = controller->calendar();
            // The period's end is exclusive, so it is turned into a date for display first:
            // printed as it is, January would seem to run to 1 February. Without a controller the
            // subtitle object is still made, with no text in it.
            subtitle = qvtReportFormat(budgetReportLocalized("Summary Between %@ and %@"),
                                       {shortDate(controller->periodStartDate(), calendar),
                                        shortDate(QVTReportUtilities::displayDateForEndDate(controller->periodEndDate(), calendar),
                                                  calendar)});
        }
        return budgetReportText(objectId, style->reportSubtitleAttribedStringFromString(subtitle));
    }
    if (objectId == QLatin1String("report_description"))
        return budgetReportText(objectId, budgetReportDescriptionTextWithStyle(*style));
    if (objectId == QLatin1String("expenses_description"))
        return budgetReportText(objectId, budgetReportExpensesTextWithStyle(*style));
    if (objectId == QLatin1String("income_description"))
        return budgetReportText(objectId, budgetReportIncomeTextWithStyle(*style));
    // The id handed to the table here is what isExpenseTable() reads later, so the spelling in
    // both places must stay the same.
    if (objectId == QLatin1String("expenses") || objectId == QLatin1String("income")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    return nullptr;
}

// Every id other than "expenses" counts as income, for the titles and columns as well as for the
// choice of envelopes.
bool QVTBudgetReportData::isExpenseTable(const QVTReportTable &table)
{
    return table.objectId() == QLatin1String("expenses");
}

// The order of the controller's list is the row order of the table. The row count and the cells
// both come from here, so they agree as long as the list does not change between the calls.
QList<QVTBudgetItemController *> QVTBudgetReportData::envelopes(const QVTReportTable &table)
{
    QVTBudgetController *controller = budgetController();
    if (!controller)
        return {};
    return isExpenseTable(table) ? controller->expenseControllers() : controller->incomeControllers();
}

// Gives null for a row past the end, which can happen when the list has shrunk since the table
// counted its rows. With 5 envelopes row 4 is the last, and row 5 gives null.
QVTBudgetItemController *QVTBudgetReportData::envelope(const QVTReportTable &table, quint64 row)
{
    const QList<QVTBudgetItemController *> list = envelopes(table);
    return row < quint64(list.size()) ? list.at(qsizetype(row)) : nullptr;
}

QString QVTBudgetReportData::titleForReportTable(QVTReportTable &table)
{
    return budgetReportLocalized(isExpenseTable(table) ? "Expenses" : "Income");
}

quint64 QVTBudgetReportData::numberOfRowsInReportTable(QVTReportTable &table)
{
    return quint64(envelopes(table).size());
}

quint64 QVTBudgetReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    // The column width, the header and value switches and the width of the active cell range all
    // rest on this number and must change with it.
    return 4;
}

double QVTBudgetReportData::reportTableWidthOfColumn(QVTReportTable &, quint64, double)
{
    // A fraction, the same for each column whatever width the table has: four columns of 0.25 add
    // up to 1.
    return 0.25;
}

QString QVTBudgetReportData::reportTableHeaderValueForColumn(QVTReportTable &table, quint64 column)
{
    switch (column) {
    case 0:
        return budgetReportLocalized("Category");
    case 1:
        return budgetReportLocalized("Budgeted");
    case 2:
        return budgetReportLocalized(isExpenseTable(table) ? "Spent" : "Received");
    case 3:
        return budgetReportLocalized("Remaining");
    default:
        return QString();
    }
}

// The budgeted column shows the envelope's own description, while the last two columns are bare
// amounts written by money(). For income these are what was received and what is still expected,
// in place of spent and remaining.
QString QVTBudgetReportData::reportTableValueForColumn(QVTReportTable &table, quint64 column, quint64 row)
{
    QVTBudgetItemController *item = envelope(table, row);
    if (!item)
        return QString();
    const bool expense = isExpenseTable(table);
    switch (column) {
    case 0:
        return item->accountDisplayName();
    case 1:
        return item->amountBudgetedDisplayDescription();
    case 2:
        return money(expense ? item->amountSpent() : item->amountReceived());
    case 3:
        return money(expense ? item->amountRemaining() : item->incomeStillExpected());
    default:
        return QString();
    }
}

QColor QVTBudgetReportData::stripeColor()
{
    return QColor::fromRgbF(248.0f / 255.0f, 245.0f / 255.0f, 228.0f / 255.0f, 0.55f);
}

// The last column is coloured by its result and not by the stripes. An expense envelope shows a
// loss when its remaining amount is below zero, an income envelope when something is still
// expected, so exactly zero is a gain in both tables. The colours come from the coordinator's
// style, so a table without a coordinator falls through to the stripes.
QColor QVTBudgetReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64 column, quint64 row)
{
    QVTBudgetItemController *item = envelope(table, row);
    QVTReportCoordinator *coordinator = table.reportCoordinator();
    if (column == 3 && item && coordinator) {
        const std::shared_ptr<QVTReportStyle> &style = coordinator->reportStyle();
        if (isExpenseTable(table))
            return item->amountRemaining().isNegative() ? style->reportTableLossBackgroundColor()
                                                        : style->reportTableGainBackgroundColor();
        return item->incomeStillExpected() > Decimal(0) ? style->reportTableLossBackgroundColor()
                                                        : style->reportTableGainBackgroundColor();
    }
    // Rows count from zero, so row 0 is white and row 1 carries the stripe.
    return row % 2 == 0 ? QColor(Qt::white) : stripeColor();
}

QVTTextAlignment QVTBudgetReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column, quint64)
{
    return column == 0 ? QVTTextAlignment::Left : QVTTextAlignment::Right;
}

// Widens the proposed cell to its whole row, as each cell of a row leads to the same envelope: a
// proposal at column 2 of row 3 becomes the four cells of row 3, from column 0.
QVTReportTableCellRange QVTBudgetReportData::reportTableActiveCellRangeForProposedRange(QVTReportTable &,
                                                                                      const QVTReportTableCellRange &proposed)
{
    return QVTReportTableCellRangeMake(0, proposed.cellLocation.row, 4, 1);
}

// Hands the subreport an account id and dates instead of line items; the items are looked up when
// the subreport asks for them in lineItemsForLineItemTable(). The column clicked makes no
// difference. Nothing is pushed when the controller, the envelope or the coordinator is missing.
void QVTBudgetReportData::reportTableDidClickOnActiveColumn(QVTReportTable &table, quint64, quint64 row, QObject *)
{
    QVTBudgetController *controller = budgetController();
    QVTBudgetItemController *item = envelope(table, row);
    QVTReportCoordinator *coordinator = table.reportCoordinator();
    if (!controller || !item || !coordinator)
        return;
    auto list = std::make_shared<QVTBudgetTableReportLineItemSubreportData>();
    const QVTAccount *account = item->account();
    // An envelope without an account passes an empty id, which the lookup later reads as no
    // account. Such a subreport also gets no title from here.
    list->setAccountID(account ? account->uniqueID() : QString());
    list->setStartDate(controller->periodStartDate());
    list->setEndDate(controller->periodEndDate());
    list->setDataSource(this);
    if (account)
        list->setTableTitle(account->accountRole() == 1 ? account->name() : account->fullyQualifiedDisplayName());
    list->setDisplayStyle(QVTLineItemTableData::CategoryStyle);
    // Fetched before the push, so that without the layout the report on screen stays as it is and
    // the prepared list is simply dropped.
    auto layout = qvtShippedReportLayout(QStringLiteral("transactions_layout"));
    if (!layout)
        return;
    coordinator->pushReportLayout(std::move(layout), list);
}

// Works on the table data made by a click on a row. The dates come from that data and not from the
// controller, so the items stay within the period that was clicked even if the controller has
// moved on. The source accounts are those of the controller's current snapshot.
QList<QVTLineItem *> QVTBudgetReportData::lineItemsForLineItemTable(QVTLineItemTableData &table)
{
    auto *list = dynamic_cast<QVTBudgetTableReportLineItemSubreportData *>(&table);
    if (!list) {
        QVTFCAssert(false, QStringLiteral("We should always have our custom subclass"));
        return {};
    }
    QVTBudgetController *controller = budgetController();
    QVTAccountsPackage *package = controller ? controller->accountsPackage() : nullptr;
    const QVTBudgetSnapshot *snapshot = controller ? controller->snapshot() : nullptr;
    if (!package || !snapshot)
        return {};
    QVTAccount *account = nullptr;
    // The id may belong to a category or to a primary account, as either can stand behind an
    // envelope. Categories are tried first.
    if (!list->accountID().isEmpty()) {
        account = package->categoryForId(list->accountID());
        if (!account)
            account = package->primaryAccountForId(list->accountID());
    }
    const QList<QVTPrimaryAccount *> sources = snapshot->sourceAccounts();
    QList<QVTLineItem *> lineItems = package->lineItemsFromAccount(account, list->startDate(), list->endDate(), sources);
    // Descendants are added one category at a time after the category's own items, so the list is
    // grouped by category; it is not sorted here. A primary account has no descendants to add.
    if (auto *category = dynamic_cast<QVTCategory *>(account))
        for (QVTCategory *descendant : category->allDescendentCategories())
            lineItems += package->lineItemsFromAccount(descendant, list->startDate(), list->endDate(), sources);
    return lineItems;
}
