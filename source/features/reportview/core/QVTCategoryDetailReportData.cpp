/*
 * Builds the rows of a category detail listing and serves them to the report table cell by cell.
 * The pass run hands over one top-level account at a time; its line items and those of its
 * subcategories become headings, transactions and totals, gathered in an income or an expense
 * section. When the run ends, the two sections are joined with their grand totals into one
 * finished list, whose presence marks the data as loaded. The table callbacks read only that list,
 * by row index, so they show nothing until loading is done or after an invalidation.
 */
#include "QVTCategoryDetailReportData.h"

#include "QVTCategoryReportAccounts.h"
#include "QVTExpenseTableReportData.h"
#include "QVTLineItemTableData.h"
#include "QVTReportCoordinator.h"
#include "QVTReportFormat.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"
#include "QVTReportTextFormat.h"

#include "base/QVTFNumberFormatter.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReportDataSources.h"
#include "reports/QVTReportUtilities.h"

#include <QDebug>

using mirvo::Decimal;
using Row = QVTCategoryDetailInfo;

namespace CategoryDetail {
// The values are the table's column indexes, so their order is the order on the page. ColumnCount
// must stay last, and DateColumn must stay first because headings and totals put their title there
// and spread to the right from it.
enum Column : quint64 {
    DateColumn,
    AccountColumn,
    NumberColumn,
    PayeeColumn,
    MemoColumn,
    CategoryColumn,
    AmountColumn,
    ColumnCount
};
} // namespace CategoryDetail
using namespace CategoryDetail;

namespace {

// A null account or one that is not a category fails the cast and answers false, so callers may
// pass the null account that stands for uncategorized items.
bool hasSubcategories(const QVTAccount *account)
{
    const auto *category = dynamic_cast<const QVTCategory *>(account);
    return category && !category->childCategories().isEmpty();
}

} // namespace

// The steps capture this object's address, so it must stay in place while m_run exists. Accounts
// are processed with line item type 0, which keeps line items of either sign; only the
// uncategorized passes in finishLoad() split by sign.
QVTCategoryDetailReportData::QVTCategoryDetailReportData()
    : m_run(*this, QVTReportPassRun::Steps{
                       .accounts =
                           [this] {
                               // The run takes the last entry first; sections
                               // follow the order of the report's categories.
                               const QList<QVTAccount *> accounts = filteredDestinationAccounts();
                               return std::vector<QVTAccount *>(accounts.rbegin(), accounts.rend());
                           },
                       .processAccount = [this](QVTAccount *account) { processAccountSnapShot(account, 0); },
                       .endOfRun = [this] { finishLoad(); },
                       .hasResults = [this] { return m_categoryInfos.has_value(); },
                       .runDidEnd = {},
                   })
{
}

QVTCategoryDetailReportData::~QVTCategoryDetailReportData() = default;

// --- parameters -------------------------------------------------------------------

QVTCurrency *QVTCategoryDetailReportData::currency() const
{
    // Like the other parameters below, this is asked of the data source on each call and not
    // cached; without a data source each of them answers an empty or false value.
    return m_dataSource ? m_dataSource->currencyForCategoryDetailReport(this) : nullptr;
}

QList<QVTPrimaryAccount *> QVTCategoryDetailReportData::sourceAccounts() const
{
    return m_dataSource ? m_dataSource->sourceAccountsForCategoryDetailReport(this) : QList<QVTPrimaryAccount *>();
}

QList<QVTAccount *> QVTCategoryDetailReportData::destinationAccounts() const
{
    return m_dataSource ? m_dataSource->destinationAccountsForCategoryDetailReport(this) : QList<QVTAccount *>();
}

bool QVTCategoryDetailReportData::includeUncategorizedLineItems() const
{
    return m_dataSource && m_dataSource->includeUncategorizedLineItemsForExpenseTableReport(this);
}

QDateTime QVTCategoryDetailReportData::startDate() const
{
    return m_dataSource ? m_dataSource->startDateForCategoryDetailReport(this) : QDateTime();
}

QDateTime QVTCategoryDetailReportData::endDate() const
{
    return m_dataSource ? m_dataSource->endDateForCategoryDetailReport(this) : QDateTime();
}

QVTAccountsPackage *QVTCategoryDetailReportData::accountsPackage() const
{
    // Can be null, which categoryInfosForAccount() and the report description both check for.
    return QVTCategoryReportAccounts::accountsPackage(currency(), sourceAccounts(), destinationAccounts());
}

QList<QVTAccount *> QVTCategoryDetailReportData::filteredDestinationAccounts() const
{
    return QVTCategoryReportAccounts::topLevelDestinations(destinationAccounts(), sourceAccounts());
}

// Created on first use and then shared by all accounts of a run, so the dates and source accounts
// are those of the first call. finishLoad() and an invalidation drop it; the returned reference
// must not be kept beyond that.
QVTReportLineItemQuery &QVTCategoryDetailReportData::lineItemQuery()
{
    if (!m_lineItemQuery)
        m_lineItemQuery =
            std::make_shared<QVTReportLineItemQuery>(accountsPackage(), startDate(), endDate(), sourceAccounts());
    return *m_lineItemQuery;
}

// --- rows ----------------------------------------------------------------------------------

QVTCategoryDetailReportData::RowList QVTCategoryDetailReportData::categoryInfosForAccount(QVTAccount *account,
                                                                                         qint32 lineItemType)
{
    // Rows come out in this order: the included subcategories, each with its own rows, then this
    // account's header, its transactions and, for a sub-heading, a subtotal. A null account means
    // uncategorized items. Type 1 keeps transactions that are not negative, type 2 the negative
    // ones, and 0 keeps both.
    RowList rows;
    QVTAccountsPackage *package = accountsPackage();
    if (!package)
        return rows;
    QVTCurrency *reportCurrency = currency();
    const QList<QVTLineItem *> lineItems = lineItemQuery().lineItems(account);

    Row header;
    // The sign is turned here and again for each transaction below, so an account total of 40 is
    // listed as -40. The header holds this account's own line items only, never those of its
    // subcategories, which is what lets processAccountSnapShot() add up headers without counting
    // anything twice.
    header.amount = package->totalLineItems(lineItems, lineItemType, reportCurrency, &m_missingRates).negated();
    auto *category = dynamic_cast<QVTCategory *>(account);
    if (!account) {
        header.title = lineItemType == 1 ? qvtLocalizedString(QStringLiteral("Uncategorized Income"))
                                        : qvtLocalizedString(QStringLiteral("Uncategorized Expenses"));
        header.rowType = Row::HeadingRow;
    } else {
        header.accountID = account->uniqueID();
        // A category with subcategories uses its header for the items booked directly on it, hence
        // the "Other" title; the heading over the whole family is added later by
        // processAccountSnapShot().
        if (category && hasSubcategories(category)) {
            header.title = qvtReportFormat(qvtLocalizedString(QStringLiteral("%@ - Other")), {account->fullName()});
            header.rowType = Row::SubheadingRow;
        } else if (category) {
            header.title = account->fullName();
            header.rowType = category->parentCategory() ? Row::SubheadingRow : Row::HeadingRow;
        } else {
            header.title = account->name();
            header.rowType = Row::HeadingRow;
        }
    }

    if (category) {
        // Only subcategories chosen for the report are followed. One that is left out also hides
        // its own subcategories, since the recursion does not go past it.
        const QList<QVTAccount *> destinations = destinationAccounts();
        for (QVTCategory *child : category->childCategories()) {
            if (!destinations.contains(child))
                continue;
            // Each row is taken as a copy, so it can be retagged and moved. Whatever heading a
            // child brings ends up as a sub-heading, the type processAccountSnapShot() sums for a
            // parent; transactions and totals keep their type.
            for (Row row : categoryInfosForAccount(child, lineItemType)) {
                if (row.rowType != Row::TransactionRow && row.rowType != Row::CategoryTotalRow
                    && row.rowType != Row::SubtotalRow)
                    row.rowType = Row::SubheadingRow;
                rows.append(std::move(row));
            }
        }
    }

    // An account without line items of its own gets no header, but the rows of its subcategories
    // are still returned.
    if (!lineItems.isEmpty())
        rows.append(header);
    // The cast may give null; each foreign amount then has no rate and is recorded as missing
    // below.
    auto *currencies = dynamic_cast<QVTCurrencyFeaturePackage *>(package->currencyFeaturePackage());
    for (QVTLineItem *lineItem : lineItems) {
        const QVTTransaction *transaction = lineItem->transaction();
        Row row;
        row.rowType = Row::TransactionRow;
        row.lineItem = lineItem;
        row.nativeCurrencyAmount = lineItem->accountAmount().negated();
        row.amount = row.nativeCurrencyAmount;
        QVTCurrency *native = transaction ? transaction->currency() : nullptr;
        // The codes are compared as well as the pointers, so two currency objects with the same
        // code count as one currency and no second amount is shown.
        if (native && reportCurrency && native != reportCurrency && native->code() != reportCurrency->code()) {
            row.nativeCurrency = native;
            const auto rate =
                currencies ? currencies->exchangeRateFrom(native->code(), reportCurrency->code(), &m_missingRates)
                           : std::nullopt;
            // Without a usable rate the amount stays at its native figure, so 100 in the foreign
            // currency is listed as 100 in the report currency. The pair is recorded so that the
            // description and the log can tell.
            if (rate && !rate->isZero() && !rate->isNaN())
                row.amount = row.nativeCurrencyAmount.multiply(*rate, QVTCurrency::decimalBehavior());
            else
                m_missingRates.add(native->code(), reportCurrency->code());
        }
        if (account)
            row.categoryName = account->fullName();
        if (transaction) {
            row.payee = transaction->title();
            // The account shown is that of the transaction's main line item, not the category
            // being listed; it stays empty when there is no main line item or it has no account.
            if (const QVTLineItem *main = transaction->mainLineItem(); main && main->account())
                row.accountName = main->account()->name();
            row.date = transaction->date();
            row.number = transaction->checkNumber();
            const QString note = transaction->note();
            const QString memo = lineItem->memo();
            // Both texts are joined only when both are present; otherwise whichever one is filled
            // is used alone.
            if (!note.isEmpty() && !memo.isEmpty())
                row.memo = qvtReportFormat(qvtLocalizedString(QStringLiteral("%@ - %@")), {note, memo});
            else
                row.memo = memo.isEmpty() ? note : memo;
        } else {
            row.memo = lineItem->memo();
        }
        // An amount of zero is not negative, so it passes for type 1 and not for type 2. The test
        // uses the converted amount.
        if (lineItemType == 0 || (lineItemType == 1 && !row.amount.isNegative())
            || (lineItemType == 2 && row.amount.isNegative()))
            rows.append(std::move(row));
    }

    // A plain top-level heading gets no subtotal here, because processAccountSnapShot() closes it
    // with a category total. The subtotal repeats the header's amount and is not summed from the
    // rows.
    if (!lineItems.isEmpty() && header.rowType != Row::HeadingRow) {
        Row subtotal;
        subtotal.title = qvtReportFormat(qvtLocalizedString(QStringLiteral("Total %@")), {header.title});
        subtotal.accountID = header.accountID;
        subtotal.amount = header.amount;
        subtotal.rowType = Row::SubtotalRow;
        rows.append(std::move(subtotal));
    }
    return rows;
}

// Adds one account's block of rows to a section and closes it with exactly one category total,
// which finishLoad() relies on when it sums the sections.
void QVTCategoryDetailReportData::processAccountSnapShot(QVTAccount *account, qint32 lineItemType)
{
    if (!m_incomeInfos)
        m_incomeInfos.emplace();
    if (!m_expenseInfos)
        m_expenseInfos.emplace();
    const RowList rows = categoryInfosForAccount(account, lineItemType);
    const auto *category = dynamic_cast<const QVTCategory *>(account);
    const bool parent = hasSubcategories(account);
    // Each category's own line items count once, through its header.
    const qint32 counted =
        parent || (category && category->parentCategory()) ? Row::SubheadingRow : Row::HeadingRow;
    Decimal total;
    for (const Row &row : rows) {
        if (row.rowType == counted)
            total = total.add(row.amount);
    }
    RowList *section = nullptr;
    // With this default set, an account's debit flag picks the section whatever the sign of its
    // total, and a total of zero is still listed as long as there are rows. Uncategorized items
    // have no account to ask and go by sign.
    if (account && mirvo::UserDefaults::standardUserDefaults().boolForKey(
                       QString::fromLatin1(QVTCategoryDetailReportCategoryLocationBasedOnType))) {
        if (!rows.isEmpty())
            section = account->debit() ? &*m_expenseInfos : &*m_incomeInfos;
    } else if (total.isNegative()) {
        // By sign, a total of exactly zero picks no section: a purchase of 20 and a refund of 20
        // leave the category out of the listing, its transactions included.
        section = &*m_expenseInfos;
    } else if (!total.isZero()) {
        section = &*m_incomeInfos;
    }
    if (!section)
        return;
    // The heading over the family goes in before the rows, and only now because its amount is the
    // total just summed. It is added after the summing, so it never counts toward it.
    if (parent) {
        Row heading;
        heading.title = account->fullName();
        heading.accountID = account->uniqueID();
        heading.amount = total;
        heading.rowType = Row::HeadingRow;
        section->append(std::move(heading));
    }
    section->append(rows);
    Row categoryTotal;
    categoryTotal.title =
        qvtReportFormat(qvtLocalizedString(QStringLiteral("Total %@")), {account ? account->fullName() : qvtLocalizedString(QStringLiteral("Uncategorized"))});
    categoryTotal.accountID = account ? account->uniqueID() : QString();
    categoryTotal.amount = total;
    categoryTotal.rowType = Row::CategoryTotalRow;
    section->append(std::move(categoryTotal));
}

// Runs once the accounts are done, so uncategorized items land at the end of their section. The
// sections are emptied afterwards, which lets a later run start from nothing.
void QVTCategoryDetailReportData::finishLoad()
{
    if (includeUncategorizedLineItems()) {
        processAccountSnapShot(nullptr, 2);
        processAccountSnapShot(nullptr, 1);
    }
    RowList income = m_incomeInfos.value_or(RowList());
    RowList expenses = m_expenseInfos.value_or(RowList());
    // Category totals already cover their headings, subheadings and transactions, so they are the
    // only rows summed.
    auto sectionTotal = [](const RowList &rows) {
        Decimal sum;
        for (const Row &row : rows) {
            if (row.rowType == Row::CategoryTotalRow)
                sum = sum.add(row.amount);
        }
        return sum;
    };
    auto titled = [](const QString &title, qint32 type, Decimal amount = Decimal()) {
        Row row;
        row.title = title;
        row.rowType = type;
        row.amount = amount;
        return row;
    };
    const Decimal incomeTotal = sectionTotal(income);
    const Decimal expenseTotal = sectionTotal(expenses);
    RowList rows;
    // The extra five are the two section headings and the three grand totals.
    rows.reserve(income.size() + expenses.size() + 5);
    rows.append(titled(qvtLocalizedString(QStringLiteral("Income")), Row::SectionHeadingRow));
    rows.append(income);
    rows.append(titled(qvtLocalizedString(QStringLiteral("Total Income")), Row::GrandTotalRow, incomeTotal));
    rows.append(titled(qvtLocalizedString(QStringLiteral("Expenses")), Row::SectionHeadingRow));
    rows.append(expenses);
    rows.append(titled(qvtLocalizedString(QStringLiteral("Total Expenses")), Row::GrandTotalRow, expenseTotal));
    // Expenses are already negative, so adding gives the net: 1000 of income and -300 of expenses
    // make 700.
    rows.append(titled(qvtLocalizedString(QStringLiteral("TOTAL INCOME & EXPENSES")), Row::GrandTotalRow, incomeTotal.add(expenseTotal)));
    // Filling this is what hasResults reports to the run. An empty report still gets its five
    // fixed rows, so the list is never empty after a load.
    m_categoryInfos = std::move(rows);
    m_incomeInfos.reset();
    m_expenseInfos.reset();
    m_lineItemQuery.reset();
    if (!m_missingRates.isEmpty()) {
        QStringList pairs;
        for (const auto &pair : m_missingRates.pairs())
            pairs.append(pair.first + QLatin1Char('/') + pair.second);
        qWarning().noquote() << "Category detail: converted without an exchange rate:"
                             << pairs.join(QStringLiteral(", "));
    }
}

const QVTCategoryDetailReportData::RowList &QVTCategoryDetailReportData::categoryInfos() const
{
    static const RowList none;
    return m_categoryInfos ? *m_categoryInfos : none;
}

// --- loading ------------------------------------------------------------------------------

bool QVTCategoryDetailReportData::reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader,
                                                                           const QString &)
{
    // Missing rates are cleared only when a fresh run is about to start. Clearing them on a call
    // during a run would lose pairs already found, and clearing them after one would drop the
    // notice from the description.
    if (!m_run.isRunning() && !m_categoryInfos)
        m_missingRates.clear();
    return m_run.loadDataForLoader(loader);
}

void QVTCategoryDetailReportData::reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &,
                                                                                 const QString &)
{
    // The run is stopped before its partial and finished rows are dropped. The missing rates stay
    // until the next load clears them.
    m_run.invalidate();
    m_categoryInfos.reset();
    m_incomeInfos.reset();
    m_expenseInfos.reset();
    m_lineItemQuery.reset();
}

// Answers null for an id it does not know. The table keeps no rows of its own here: it is given
// this object as data source and asks it for each cell.
std::shared_ptr<QVTReportObject> QVTCategoryDetailReportData::reportCoordinatorNewReportObjectForId(
    QVTReportCoordinator &coordinator, const QString &objectId)
{
    const auto &style = coordinator.reportStyle();
    if (objectId == QLatin1String("report_title"))
        return QVTReportTextFormat::newText(objectId,
                                            style->reportMainTitleAttribedStringFromString(QVTReportTextFormat::reportTitle(
                                                m_dataSource, this, qvtLocalizedString(QStringLiteral("%@ - Category Detail")),
                                                qvtLocalizedString(QStringLiteral("Category Detail")))));
    if (objectId == QLatin1String("report_description")) {
        QVTAccountsPackage *package = accountsPackage();
        const mirvo::Calendar calendar = package ? package->packageCalendar() : mirvo::Calendar::current();
        const QString description = QVTReportTextFormat::summaryDescription(
            startDate(), QVTReportUtilities::displayDateForEndDate(endDate(), calendar), m_missingRates);
        return QVTReportTextFormat::newText(objectId, style->reportSubtitleAttribedStringFromString(description));
    }
    if (objectId == QLatin1String("category_detail")) {
        auto table = std::make_shared<QVTReportTable>(objectId);
        table->setDataSource(this);
        return table;
    }
    return nullptr;
}

// --- table --------------------------------------------------------------------------------

const QVTCategoryDetailInfo *QVTCategoryDetailReportData::rowAt(quint64 row) const
{
    if (!m_categoryInfos || row >= quint64(m_categoryInfos->size()))
        return nullptr;
    return &m_categoryInfos->at(qsizetype(row));
}

QString QVTCategoryDetailReportData::titleForReportTable(QVTReportTable &)
{
    return qvtLocalizedString(QStringLiteral("Category Details"));
}

quint64 QVTCategoryDetailReportData::numberOfRowsInReportTable(QVTReportTable &)
{
    return m_categoryInfos ? quint64(m_categoryInfos->size()) : 0;
}

quint64 QVTCategoryDetailReportData::numberOfColumnsInReportTable(QVTReportTable &)
{
    return ColumnCount;
}

double QVTCategoryDetailReportData::reportTableWidthOfColumn(QVTReportTable &, quint64 column, double)
{
    if (column == DateColumn)
        return 100;
    if (column == NumberColumn)
        return 70;
    return 1.0;
}

QString QVTCategoryDetailReportData::reportTableHeaderValueForColumn(QVTReportTable &, quint64 column)
{
    switch (column) {
    case DateColumn:
        return qvtLocalizedString(QStringLiteral("Date"));
    case AccountColumn:
        return qvtLocalizedString(QStringLiteral("Account"));
    case NumberColumn:
        return qvtLocalizedString(QStringLiteral("Num."));
    case PayeeColumn:
        return qvtLocalizedString(QStringLiteral("Payee"));
    case MemoColumn:
        return qvtLocalizedString(QStringLiteral("Memo"));
    case CategoryColumn:
        return qvtLocalizedString(QStringLiteral("Category"));
    case AmountColumn:
        return qvtLocalizedString(QStringLiteral("Amount"));
    default:
        return QStringLiteral("");
    }
}

QString QVTCategoryDetailReportData::reportTableValueForColumn(QVTReportTable &, quint64 column, quint64 index)
{
    const Row *row = rowAt(index);
    if (!row)
        return QStringLiteral("");
    const bool transaction = row->rowType == Row::TransactionRow;
    switch (column) {
    case DateColumn:
        // Rows other than transactions have no date, so this column carries their title instead.
        return transaction ? QVTReportTextFormat::shortDate(row->date) : row->title;
    case AccountColumn:
        return row->accountName;
    case NumberColumn:
        return row->number ? QString::number(*row->number) : QStringLiteral("");
    case PayeeColumn:
        return row->payee;
    case MemoColumn:
        return row->memo;
    case CategoryColumn:
        return row->categoryName;
    case AmountColumn: {
        QVTCurrency *reportCurrency = currency();
        const QString amount =
            reportCurrency ? reportCurrency->currencyFormatter().stringFromNumber(row->amount) : row->amount.toString();
        // A foreign transaction shows both figures, the converted one first and the native one
        // after the bar.
        if (transaction && row->nativeCurrency)
            return qvtReportFormat(qvtLocalizedString(QStringLiteral("%@ | %@")),
                                   {amount, row->nativeCurrency->currencyFormatter().stringFromNumber(
                                                row->nativeCurrencyAmount)});
        return amount;
    }
    default:
        return QStringLiteral("");
    }
}

QColor QVTCategoryDetailReportData::reportTableCellBackgroundColorForColumn(QVTReportTable &table, quint64,
                                                                           quint64 index)
{
    const Row *row = rowAt(index);
    const auto &style = table.reportStyle();
    if (!row || !style)
        return QColor(Qt::white);
    switch (row->rowType) {
    case Row::CategoryTotalRow:
        return style->reportTableSubtotalRowBackgroundColor();
    case Row::SubtotalRow:
        return style->reportTableSummaryRowBackgroundColor();
    case Row::GrandTotalRow:
        return style->reportTableTotalRowBackgroundColor();
    default:
        return QColor(Qt::white);
    }
}

QVTTextAlignment QVTCategoryDetailReportData::reportTableCellAlignmentForColumn(QVTReportTable &, quint64 column,
                                                                               quint64 index)
{
    const Row *row = rowAt(index);
    // Dates line up on the right, but titles in the same column must start on the left.
    if (column == AmountColumn || (column == DateColumn && row && row->rowType == Row::TransactionRow))
        return QVTTextAlignment::Right;
    return QVTTextAlignment::Left;
}

std::optional<QFont> QVTCategoryDetailReportData::reportTableValueFontForColumn(QVTReportTable &table, quint64 column,
                                                                              quint64 index)
{
    const Row *row = rowAt(index);
    const auto &style = table.reportStyle();
    if (!row || !style)
        return std::nullopt;
    const qreal size = style->reportTableValueFontNormalSize();
    switch (row->rowType) {
    // The special font goes to the title alone; the amount beside it keeps the table's own font.
    // Grand totals and section headings use theirs in each column.
    case Row::CategoryTotalRow:
    case Row::SubtotalRow:
        return column == DateColumn ? std::optional<QFont>(style->reportTableValueSubtotalFontForSize(size))
                                    : std::nullopt;
    case Row::HeadingRow:
        return column == DateColumn ? std::optional<QFont>(style->reportTableValueInfoFontForSize(size)) : std::nullopt;
    case Row::GrandTotalRow:
    case Row::SectionHeadingRow:
        return style->reportTableValueTotalFontForSize(size);
    default:
        return std::nullopt;
    }
}

// Headings span all seven columns, so their amount, which for a section heading is just the
// default, gives way to the title. Totals span six, columns 0 to 5, and leave column 6 for the
// amount.
quint64 QVTCategoryDetailReportData::reportTableColumnExtentOfColumn(QVTReportTable &, quint64, quint64 index)
{
    const Row *row = rowAt(index);
    if (!row)
        return 1;
    switch (row->rowType) {
    case Row::HeadingRow:
    case Row::SubheadingRow:
    case Row::SectionHeadingRow:
        return ColumnCount;
    case Row::CategoryTotalRow:
    case Row::SubtotalRow:
    case Row::GrandTotalRow:
        return ColumnCount - 1; // the title runs up to the amount
    default:
        return 1;
    }
}

double QVTCategoryDetailReportData::reportTableIndentationForColumn(QVTReportTable &, quint64 column, quint64 index)
{
    const Row *row = rowAt(index);
    // A missing row gets -1, which matches no row type and so falls through to the plain
    // indentation.
    const qint32 type = row ? row->rowType : -1;
    if (column == DateColumn) {
        if (type == Row::SubheadingRow || type == Row::SubtotalRow)
            return 25;
        return type == Row::TransactionRow ? 10 : 2;
    }
    if (column == AmountColumn) {
        if (type == Row::SubtotalRow)
            return 15;
        return type == Row::TransactionRow ? 25 : 2;
    }
    return 2;
}

double QVTCategoryDetailReportData::reportTableLineThicknessForRow(QVTReportTable &, quint64 index)
{
    // The thicker line belongs to the row right after a heading. The check on index matters
    // because it is unsigned, and 0 - 1 would wrap to a huge number.
    const Row *previous = index > 0 ? rowAt(index - 1) : nullptr;
    return previous && previous->rowType == Row::HeadingRow ? 2.0 : 1.0;
}

QVTReportTableCellRange QVTCategoryDetailReportData::reportTableActiveCellRangeForProposedRange(
    QVTReportTable &, const QVTReportTableCellRange &proposed)
{
    // Only transactions react to the pointer, and as a whole: a proposal for any cell of the row
    // is widened to start at column 0 and cover all columns.
    const Row *row = rowAt(proposed.cellLocation.row);
    if (!row || row->rowType != Row::TransactionRow)
        return QVTReportTableCellRangeEmpty;
    return QVTReportTableCellRangeMake(0, proposed.cellLocation.row, ColumnCount, 1);
}

void QVTCategoryDetailReportData::reportTableDidClickOnActiveColumn(QVTReportTable &, quint64, quint64 index,
                                                                  QObject *view)
{
    const Row *row = rowAt(index);
    if (row && row->rowType == Row::TransactionRow)
        QVTLineItemTableData::displayClickedLineItem(row->lineItem, view);
}
