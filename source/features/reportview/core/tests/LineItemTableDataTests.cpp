// The transaction list on a real document: the cells of both row kinds in
// both styles, the stripes, page breaks and hover ranges, its own copy text,
// and the objects it makes for its layout.
#include "QVTLineItemTableData.h"
#include "QVTLineItemTableDataSource.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "LedgerTestSupport.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTSecurity.h"
#include "writers/QVTFTabularDataWriter.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Hands out a fixed list and counts how often it is asked, which shows whether the table keeps its
// line items or fetches them again.
class ListedLineItems : public QVTLineItemTableDataSource
{
public:
    QList<QVTLineItem *> lineItemsForLineItemTable(QVTLineItemTableData &) override
    {
        ++asked;
        return lineItems;
    }
    QList<QVTLineItem *> lineItems;
    int asked = 0;
};

class LineItemTableDataTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        food = category(QStringLiteral("Food"));
        // The list gets its line items from `source` when first needed, so a test can fill
        // `source.lineItems` after this.
        list.setDataSource(&source);
    }

    // Saved, so that the line items are no longer forecasts.
    void save()
    {
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // The currency's own formatter gives the expected texts, as it does the table's.
    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }

    // The five cells of one table row: date, title or category, credit, debit, and balance or
    // account. A line item takes two rows, so item n is at rows 2n and 2n + 1.
    QStringList row(quint64 r)
    {
        QStringList cells;
        for (quint64 c = 0; c < 5; ++c)
            cells << list.reportTableValueForColumn(table, c, r);
        return cells;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    ListedLineItems source;
    QVTLineItemTableData list;
    // Passed along to the list's callbacks, which take the table as an argument; the tests call
    // them directly without laying out a report.
    QVTReportTable table{QStringLiteral("transaction_table")};
};

// Rows 0 and 1 are the deposit, rows 2 and 3 the payment. The first row of a pair carries title,
// amount and balance, the second the category and memo.
TEST_F(LineItemTableDataTest, RegisterStyleShowsDepositsAsCreditsAndPaymentsAsDebits)
{
    QVTLineItem *deposit = book(checking, dayAt(2024, 3, 1), "100");
    deposit->transaction()->setTitle(QStringLiteral("Salary"));
    QVTLineItem *payment = book(checking, dayAt(2024, 3, 2), "-50", food);
    payment->transaction()->setTitle(QStringLiteral("Rent"));
    payment->transaction()->setCheckNumber(101);
    payment->setMemo(QStringLiteral("March"));
    // Before this the line items are forecasts, which the list treats differently.
    save();
    source.lineItems = {deposit, payment};

    ASSERT_EQ(list.numberOfRowsInReportTable(table), 4u);
    EXPECT_EQ(list.titleForReportTable(table), QStringLiteral("Transactions"));
    EXPECT_EQ(list.reportTableHeaderValueForColumn(table, 4), QStringLiteral("Balance"));

    const QStringList depositRow = row(0);
    EXPECT_EQ(depositRow[1], QStringLiteral("Salary"));
    EXPECT_EQ(depositRow[2], money("100"));
    EXPECT_TRUE(depositRow[3].isEmpty());
    EXPECT_EQ(depositRow[4], money("100")); // the running balance
    // Uncategorized, without a memo.
    EXPECT_EQ(row(1)[1], QStringLiteral("(no category)"));

    const QStringList paymentRow = row(2);
    // A check number goes in front of the title.
    EXPECT_EQ(paymentRow[1], QStringLiteral("#101 - Rent"));
    EXPECT_TRUE(paymentRow[2].isEmpty());
    // The debit column shows the amount without its sign; the column already says which way the
    // money went.
    EXPECT_EQ(paymentRow[3], money("50"));
    // The running balance after both: 100 - 50 = 50.
    EXPECT_EQ(paymentRow[4], money("50"));
    EXPECT_EQ(row(3)[1], QStringLiteral("Food - March"));
    EXPECT_TRUE(row(3)[4].isEmpty());
    EXPECT_TRUE(list.reportTableValueForColumn(table, 0, 4).isNull()) << "past the last line item";
}

// Lists the category's side of each transaction, where the signs are the reverse of the account's:
// 50 spent is +50 on Food and a debit, 1000 earned is -1000 on Salary and a credit. An amount of
// zero fills both columns.
TEST_F(LineItemTableDataTest, CategoryStyleShowsExpensesAsDebitsAndIncomeAsCredits)
{
    QVTCategory *salary = category(QStringLiteral("Salary"));
    QVTLineItem *lunch = book(checking, dayAt(2024, 3, 1), "-50", food);
    QVTLineItem *pay = book(checking, dayAt(2024, 3, 2), "1000", salary);
    QVTLineItem *nothing = book(checking, dayAt(2024, 3, 3), "0", food);
    lunch->transaction()->setNote(QStringLiteral("with Ann"));
    save();
    // `book` returns the account's line item; its sibling is the one on the category.
    const auto categorySide = [](QVTLineItem *line) { return line->orderedSiblingLineItems().first(); };
    source.lineItems = {categorySide(lunch), categorySide(pay), categorySide(nothing)};
    list.setDisplayStyle(QVTLineItemTableData::CategoryStyle);

    struct Case
    {
        quint64 row;
        QString credit, debit;
    };
    // Rows 0, 2 and 4 are the first rows of the three line items, the ones with the amounts.
    for (const Case &c : {Case{0, QString(), money("50")}, Case{2, money("1000"), QString()},
                          Case{4, money("0"), money("0")}}) {
        SCOPED_TRACE(c.row);
        const QStringList cells = row(c.row);
        EXPECT_EQ(cells[2], c.credit);
        EXPECT_EQ(cells[3], c.debit);
        EXPECT_EQ(cells[4], QString::fromUtf8("•Checking")); // a source account as the register names it
    }
    EXPECT_EQ(list.reportTableHeaderValueForColumn(table, 4), QStringLiteral("Account"));
    EXPECT_EQ(row(1)[1], QStringLiteral("with Ann")) << "the memo alone";
    // The date stands in the first row of a pair and is not repeated.
    EXPECT_TRUE(row(1)[0].isEmpty());
}

TEST_F(LineItemTableDataTest, ShowAccountReplacesTheBalance)
{
    QVTLineItem *lunch = book(checking, dayAt(2024, 3, 1), "-12", food);
    save();
    source.lineItems = {lunch};
    // The last column has room for one of the two, so naming the account takes the place of the
    // running balance in register style.
    list.setShowAccount(true);
    EXPECT_EQ(list.reportTableHeaderValueForColumn(table, 4), QStringLiteral("Account"));
    EXPECT_EQ(row(0)[4], QString::fromUtf8("•Checking"));
    list.setTableTitle(QStringLiteral("Lunch"));
    EXPECT_EQ(list.titleForReportTable(table), QStringLiteral("Lunch"));
    // An empty title brings the default back.
    list.setTableTitle(QString());
    EXPECT_EQ(list.titleForReportTable(table), QStringLiteral("Transactions"));
}

// For a security the first row names symbol, transaction type and shares in place of the title,
// and the second gives price, commission and note in place of the category.
TEST_F(LineItemTableDataTest, SecurityRowsNameTheSharesAndThePrice)
{
    QVTPrimaryAccount *brokerage = account(QStringLiteral("Brokerage"), 4);
    QVTSecurity *acme = package->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACME"), usd, nullptr);
    ASSERT_TRUE(acme);
    QVTLineItem *line = brokerage->insertNewTransaction(dayAt(2024, 3, 1));
    line->transaction()->beginEditing();
    line->transaction()->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Buy")));
    line->setSecurity(acme);
    line->setSecurityShares(D("10"));
    line->setSecurityPricePerShare(D("12.5"));
    line->setSecurityDistribution(1);
    line->transaction()->setNote(QStringLiteral("first lot"));
    line->transaction()->endEditing();
    save();
    source.lineItems = {line};

    // Read from the package, because the name of the type depends on the language.
    const QString type = line->transaction()->transactionType()->localizedName();
    EXPECT_EQ(row(0)[1], QStringLiteral("ACME %1 10 Shares").arg(type));
    // No commission was entered, and it is shown as zero rather than left out.
    EXPECT_EQ(row(1)[1], money("12.5") + QStringLiteral("/Share -- ") + money("0") + QStringLiteral(" Commission -- first lot"));
}

// A click on either row of a posted line item opens it, a click on a forecast gives an
// explanation, and a click past the last row does nothing.
TEST_F(LineItemTableDataTest, AForecastIsExplainedNeverShownInARegister)
{
    QVTLineItem *posted = book(checking, dayAt(2024, 3, 1), "-5", food);
    save();
    QVTLineItem *forecast = book(checking, dayAt(2024, 3, 9), "-5", food); // only in the scratch pad
    source.lineItems = {posted, forecast};
    QStringList clicks;
    // The handlers are static and so shared by all lists.
    QVTLineItemTableData::setClickHandlers(
        {[&](QObject *) { clicks << QStringLiteral("notice"); },
         [&](QVTLineItem *lineItem, QObject *) { clicks << (lineItem == posted ? QStringLiteral("posted") : QStringLiteral("other")); }});
    // Column 2, row 1: the second row of the posted line item counts as that item too.
    list.reportTableDidClickOnActiveColumn(table, 2, 1, nullptr);
    list.reportTableDidClickOnActiveColumn(table, 0, 2, nullptr);
    list.reportTableDidClickOnActiveColumn(table, 0, 9, nullptr); // past the end
    // Cleared before the test ends, since the handlers hold references to its local variables and
    // would outlive them.
    QVTLineItemTableData::setClickHandlers({});
    EXPECT_EQ(clicks, (QStringList{QStringLiteral("posted"), QStringLiteral("notice")}));
}

TEST_F(LineItemTableDataTest, RowsOfOneLineItemStayTogether)
{
    for (int day = 1; day <= 3; ++day)
        source.lineItems << book(checking, dayAt(2024, 3, day), "-1", food);
    save();

    // Page-break advice: the last row that fits, made the start of a pair.
    struct Break
    {
        quint64 index, count, breakRow;
    };
    // The last row that fits is index + count - 1, lowered to an even number: 0 + 3 gives row 2, 0
    // + 4 gives row 3 and so 2, 2 + 3 gives row 4. A count of 0 at index 0 has to give 0, although
    // 0 - 1 would wrap around in unsigned numbers.
    for (const Break &b : {Break{0, 3, 2}, Break{0, 4, 2}, Break{2, 3, 4}, Break{1, 1, 0}, Break{0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << b.index << "+" << b.count);
        EXPECT_EQ(list.reportTableRegionBreakRowForRowIndex(table, b.index, b.count), b.breakRow);
    }
    // Hovering either row lights both rows across all columns.
    for (quint64 r : {2u, 3u}) {
        // One cell in column 3 is proposed, on the first and then the second row of the pair; both
        // have to give rows 2 and 3 over all five columns.
        const auto range = list.reportTableActiveCellRangeForProposedRange(table, QVTReportTableCellRangeMake(3, r, 1, 1));
        EXPECT_EQ(range.cellLocation.column, 0u);
        EXPECT_EQ(range.cellLocation.row, 2u);
        EXPECT_EQ(range.cellSpan.width, 5u);
        EXPECT_EQ(range.cellSpan.height, 2u);
    }
    // In the second row the text runs over columns 1 to 3, as credit and debit are empty there;
    // the first row needs them for its amounts.
    EXPECT_EQ(list.reportTableColumnExtentOfColumn(table, 1, 1), 3u);
    EXPECT_EQ(list.reportTableColumnExtentOfColumn(table, 1, 0), 1u);
    // A rule goes with the first row of a pair and not the second, so no line cuts a line item in
    // two.
    EXPECT_EQ(list.reportTableLineThicknessForRow(table, 2), 1.0);
    EXPECT_EQ(list.reportTableLineThicknessForRow(table, 3), 0.0);
}

TEST_F(LineItemTableDataTest, EverySecondLineItemIsStripedAndForecastsAreYellow)
{
    for (int day = 1; day <= 3; ++day)
        source.lineItems << book(checking, dayAt(2024, 3, day), "-1", food);
    save();
    // Posted into the scratch pad only: never saved.
    source.lineItems << book(checking, dayAt(2024, 3, 4), "-1", food);

    // Taken from the palette, so the expectation follows the colours of the platform in use.
    const QColor stripe = QGuiApplication::palette().color(QPalette::AlternateBase);
    const QColor forecast = QVTLineItemTableData::forecastBackgroundColor();
    // Two entries for each line item. An invalid colour means no background of its own. The fourth
    // item would be striped by its position, but being a forecast takes precedence.
    const std::vector<QColor> expected{QColor(), QColor(), stripe, stripe, QColor(), QColor(), forecast, forecast};
    for (quint64 r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(list.reportTableCellBackgroundColorForColumn(table, 4, r), expected[r]);
    }
    // If both colours were the same, the check of the last pair could not tell a forecast from a
    // stripe.
    EXPECT_NE(forecast, stripe);
}

// Copying does not follow the table on screen: a line item becomes one row instead of two, and a
// signed amount replaces the credit and debit columns.
TEST_F(LineItemTableDataTest, CopyIsOneSignedRowPerLineItem)
{
    QVTLineItem *lunch = book(checking, dayAt(2024, 3, 1), "-12.5", food);
    lunch->transaction()->setTitle(QStringLiteral("Lunch"));
    lunch->transaction()->setNote(QStringLiteral("first line\nsecond line"));
    QVTLineItem *pay = book(checking, dayAt(2024, 3, 2), "100");
    pay->transaction()->setTitle(QStringLiteral("Pay"));
    save();
    source.lineItems = {lunch, pay};

    // Each row ends in a tab and a line break, so splitting at the pair keeps the closing tab out
    // of the cells and leaves an empty piece after the last row.
    const QStringList rows = list.copyText().split(QStringLiteral("\t\n"));
    ASSERT_EQ(rows.size(), 4) << list.copyText().toStdString(); // three rows and the empty end
    EXPECT_EQ(rows[0], QStringLiteral("Date\tPayee\tMemo\tCategory\tAmount"));
    const QStringList lunchCells = rows[1].split(u'\t');
    ASSERT_EQ(lunchCells.size(), 5);
    EXPECT_EQ(lunchCells[1], QStringLiteral("Lunch"));
    // The note goes through the writer's own cell encoding, whatever it
    // does with a line break.
    EXPECT_EQ(lunchCells[2], QVTFTabularDataWriter::encodeValue(QStringLiteral("first line\nsecond line")));
    EXPECT_EQ(lunchCells[3], QStringLiteral("Checking"));
    EXPECT_EQ(lunchCells[4], money("-12.5"));
    EXPECT_EQ(rows[2].split(u'\t').value(4), money("100"));
    EXPECT_EQ(list.reportTableAddDataToPasteboard(table), list.copyText());
}

// The line items are fetched at the first need and kept, so a change in the source shows only
// after an invalidation.
TEST_F(LineItemTableDataTest, LineItemsAreAskedOnceUntilInvalidated)
{
    source.lineItems = {book(checking, dayAt(2024, 3, 1), "5")};
    save();
    QVTReportCoordinator coordinator;
    // Loading finishes within the call and returns true, so there is no notice to wait for.
    EXPECT_TRUE(list.reportCoordinatorLoaderLoadDataForReport(coordinator, QString()));
    EXPECT_EQ(list.numberOfRowsInReportTable(table), 2u);
    EXPECT_EQ(list.numberOfRowsInReportTable(table), 2u);
    EXPECT_EQ(source.asked, 1);
    // Emptied before the invalidation, so the next count can drop to 0 only if the source is asked
    // again.
    source.lineItems.clear();
    list.reportCoordinatorLoaderInvalidateDataForReport(coordinator, QString());
    EXPECT_EQ(list.numberOfRowsInReportTable(table), 0u);
    EXPECT_EQ(source.asked, 2);

    QVTLineItemTableData orphan; // a data source that gives nothing
    EXPECT_EQ(orphan.numberOfRowsInReportTable(table), 0u);
}

TEST_F(LineItemTableDataTest, ShippedLayoutRegionsAreFilled)
{
    mirvo::Error error;
    const auto layout = qvtShippedReportLayout(QStringLiteral("transactions_layout"), &error);
    ASSERT_TRUE(layout) << error.localizedDescription().toStdString();
    QStringList ids;
    for (const auto &region : layout->regions())
        ids << region->reportObjectId();
    // The order matters here: the title stands above the table.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("report_title"), QStringLiteral("transaction_table")}));

    QVTReportCoordinator coordinator;
    const auto tableObject = std::dynamic_pointer_cast<QVTReportTable>(
        list.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("transaction_table")));
    ASSERT_TRUE(tableObject);
    // The list makes the table and is itself the source of its cells.
    EXPECT_EQ(tableObject->dataSource(), &list);
    const auto title = std::dynamic_pointer_cast<QVTReportText>(
        list.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("report_title")));
    ASSERT_TRUE(title);
    // The title of the report, which is separate from the table's own title, "Transactions".
    EXPECT_EQ(title->textStorage().string(), QStringLiteral("Transaction List"));
    // An id the list does not know gives null.
    EXPECT_FALSE(list.reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("bar_chart")));
}

} // namespace
