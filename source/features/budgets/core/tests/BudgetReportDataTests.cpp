// The budget report of a visible period: its texts, the expense and income
// tables with their colours, and the drill-down into a row's transactions,
// shown through a real report coordinator on a real document.
#include "LedgerTestSupport.h"

#include "QVTBudgetReportData.h"
#include "QVTBudgetReportDataSource.h"
#include "QVTBudgetTableReportLineItemSubreportData.h"

#include "QVTMultiPageGeometry.h"
#include "QVTReportCoordinator.h"
#include "QVTReportPagePainter.h"
#include "QVTReportPaginator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportStyle.h"
#include "QVTReportTable.h"
#include "QVTReportText.h"

#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetController.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItem.h"
#include "budgets/QVTBudgetSnapshot.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include <QDir>
#include <QImage>
#include <QPainter>

using namespace mirvo;

namespace {

// Shows the budget report through a real coordinator and checks its texts, tables, drill-down and
// printed page. The fixture is itself the report's data source: the report asks it for the budget
// controller, whose clock and visible period decide which figures appear. Tests make envelopes,
// book transactions, refresh the controller and then call shown() or text(), which load the layout
// afresh. The refresh has to come between a booking and the reading of its figures.
class BudgetReportTest : public LedgerTest, public QVTBudgetReportDataSource
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Ends the set-up here if the base part failed, as its fatal assertion returns only from
        // its own function.
        ASSERT_FALSE(HasFatalFailure());
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        food = category(QStringLiteral("Food"));
        food->setDebit(true);
        // Builds the tree Food > Bakery > Bread with Dining beside Bakery, so the drill-down has
        // three levels to walk.
        bakery = package->insertNewCategory(QStringLiteral("Bakery"), food, nullptr);
        bread = package->insertNewCategory(QStringLiteral("Bread"), bakery, nullptr);
        dining = package->insertNewCategory(QStringLiteral("Dining"), food, nullptr);
        // The flag is set on the child categories one by one, in addition to Food.
        for (QVTCategory *child : {bakery, bread, dining})
            child->setDebit(true);
        salary = category(QStringLiteral("Salary"));
        Error error;
        budget = QVTAccountsPackageBudget::budgetFeaturePackage(*package)
                     ->insertNewBudgetWithName(QStringLiteral("Home"), usd, QVTFCalendarIntervalMonth, at(2025, 1, 1), &error);
        ASSERT_NE(budget, nullptr);
        // Only Checking feeds the budget; spending from Savings must stay out of the figures.
        budget->currentSnapShot()->setSourceAccounts({checking});
        controller.setBudget(budget);
        setNow(at(2025, 5, 15, 12));
        data = std::make_shared<QVTBudgetReportData>();
        // The report keeps asking the fixture for its controller, so it is to be used only while
        // the test runs.
        data->setDataSource(this);
    }

    QVTBudgetController *budgetControllerForBudgetReport(QVTBudgetReportData &) override { return &controller; }

    QDateTime at(int year, int month, int day, int hour = 0) const
    {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), package->packageCalendar().timeZone());
    }
    void setNow(const QDateTime &now)
    {
        // Captures the moment by value, because the parameter is gone by the time the controller
        // reads its clock.
        controller.setClock([now] { return now; });
    }
    QString money(const char *amount) const { return usd->currencyFormatter().stringFromNumber(D(amount)); }

    QVTBudgetItem *envelope(QVTAccount *on, const char *payment)
    {
        // Makes the envelope if the account has none yet, then refreshes the controller so that
        // its lists include the new envelope and its payment.
        QVTBudgetItem *item = budget->currentSnapShot()->budgetItemForAccount(on, true);
        item->setPaymentAmount(D(payment));
        controller.refreshBudgetItems();
        return item;
    }

    // The report as a coordinator shows it: one object per region.
    std::map<QString, std::shared_ptr<QVTReportObject>> shown()
    {
        // Setting the root layout starts the report again, so each call reflects the controller's
        // present state and also undoes any drill-down.
        coordinator.setRootReportLayout(qvtShippedReportLayout(QString::fromLatin1(QVTBudgetReportData::kLayoutName)), data);
        std::map<QString, std::shared_ptr<QVTReportObject>> objects;
        // Objects are keyed by the region's ID, so two regions with the same ID would leave only
        // the later one.
        for (const auto &region : coordinator.reportRegions())
            objects[region->reportObjectId()] = coordinator.reportObjectForRegion(*region);
        return objects;
    }
    QString text(const QString &id)
    {
        // Copies the shared pointer out of the temporary map, which keeps the object alive while
        // its text is read.
        const auto object = shown()[id];
        const auto *reportText = dynamic_cast<const QVTReportText *>(object.get());
        // The marker tells an absent object, or one that is no text, from a text that is empty.
        return reportText ? reportText->textStorage().string() : QStringLiteral("<none>");
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *food = nullptr, *bakery = nullptr, *bread = nullptr, *dining = nullptr, *salary = nullptr;
    QVTBudget *budget = nullptr;
    QVTBudgetController controller;
    QVTReportCoordinator coordinator;
    std::shared_ptr<QVTBudgetReportData> data;
};

TEST_F(BudgetReportTest, TheLayoutNamesEveryRegionTheReportAnswers)
{
    const auto objects = shown();
    QStringList ids;
    for (const auto &[id, object] : objects) {
        ids.append(id);
        // EXPECT lets the loop go on, so one run names every region left without an object.
        EXPECT_NE(object, nullptr) << id.toStdString();
    }
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"expenses", "expenses_description", "income", "income_description", "report_description",
                                "report_subtitle", "report_title"}));
    // An ID the report does not know gives null rather than an empty object.
    EXPECT_EQ(data->reportCoordinatorNewReportObjectForId(coordinator, QStringLiteral("elsewhere")), nullptr);
    EXPECT_EQ(text(QStringLiteral("report_title")), QStringLiteral("Budget"));
    // Only the fixed beginning is compared; the dates after it are left out.
    EXPECT_TRUE(text(QStringLiteral("report_subtitle")).startsWith(QStringLiteral("Summary Between ")));
}

TEST_F(BudgetReportTest, TheParagraphsSayHowThePeriodWent)
{
    envelope(food, "100");
    envelope(salary, "1000");
    // The three cases are on target, above and below the plan of 100 out and 1000 in. In the
    // second, 130 spent is 30 over, 1200 received is 200 extra, and 1200 - 130 gives 1070 earned.
    // In the third, 60 spent against 40 received gives 20 spent more than earned.
    const struct
    {
        const char *spent;
        const char *received;
        QString expenses;
        QString income;
        QString description;
    } cases[] = {
        {"100", "1000",
         QStringLiteral("You budgeted %1 for expenses, and spent %1. You were right on target.").arg(money("100")),
         QStringLiteral("You budgeted %1 for income, and received %1. You were right on target.").arg(money("1000")),
         QStringLiteral("During this budget period you earned %1 more than you spent.").arg(money("900"))},
        {"130", "1200",
         QStringLiteral("You budgeted %1 for expenses, and spent %2. You were over budget by %3.")
             .arg(money("100"), money("130"), money("30")),
         QStringLiteral("You budgeted %1 for income, and received %2. You had an extra %3 in income.")
             .arg(money("1000"), money("1200"), money("200")),
         QStringLiteral("During this budget period you earned %1 more than you spent.").arg(money("1070"))},
        {"60", "40",
         QStringLiteral("You budgeted %1 for expenses, and spent %2. You were under budget by %3.")
             .arg(money("100"), money("60"), money("40")),
         QStringLiteral("You budgeted %1 for income, and received %2. You missed your budgeted income by %3.")
             .arg(money("1000"), money("40"), money("960")),
         QStringLiteral("During this budget period you spent %1 more than you earned.").arg(money("20"))},
    };
    // Each case deletes its two transactions at the end; otherwise their amounts would add to
    // those of the next case.
    for (const auto &c : cases) {
        // The amount is kept positive for the messages and gets its minus sign here, since money
        // leaving the account is booked as negative.
        const QByteArray outgoing = "-" + QByteArray(c.spent);
        QVTLineItem *spent = book(checking, at(2025, 5, 2, 12), outgoing.constData(), food);
        QVTLineItem *pay = book(checking, at(2025, 5, 3, 12), c.received, salary);
        // The controller must pick up the new bookings before the texts are made.
        controller.refreshBudgetItems();
        EXPECT_EQ(text(QStringLiteral("expenses_description")), c.expenses) << c.spent;
        EXPECT_EQ(text(QStringLiteral("income_description")), c.income) << c.received;
        // The current day counts: from 15 to 31 May there are 17 days.
        EXPECT_EQ(text(QStringLiteral("report_description")),
                  c.description + QStringLiteral(" There are 17 days left in the budget period."));
        package->deleteTransaction(spent->transaction());
        package->deleteTransaction(pay->transaction());
    }
}

TEST_F(BudgetReportTest, TheDaysSentenceOfPastPresentAndFuturePeriods)
{
    // Today is included, so 31 May still has 1 day left, in the singular, and 1 May has 31.
    // Offsets -1 and 1 show the months before and after the current one, where no count is given.
    const struct
    {
        QDateTime now;
        qint64 offset;
        const char *sentence;
    } cases[] = {
        {at(2025, 5, 31, 9), 0, "There is 1 day left in the budget period."},
        {at(2025, 5, 1, 9), 0, "There are 31 days left in the budget period."},
        {at(2025, 5, 15, 9), -1, "This budget period is over."},
        {at(2025, 5, 15, 9), 1, "This budget period has not started."},
    };
    for (const auto &c : cases) {
        setNow(c.now);
        // Both the clock and the visible period are set for each case, since the controller is
        // shared by them all.
        controller.setVisiblePeriodIndex(c.offset);
        // There are no envelopes or bookings here, so expenses and income are both zero and count
        // as matching.
        EXPECT_EQ(text(QStringLiteral("report_description")),
                  QStringLiteral("During this budget period your expenses matched your income. ") + QString::fromLatin1(c.sentence));
    }
}

TEST_F(BudgetReportTest, TablesOfTheEnvelopes)
{
    envelope(food, "100");
    // Dining gets an envelope although its parent Food has one too, which tests how spending is
    // divided between them.
    envelope(dining, "20");
    envelope(salary, "1000");
    book(checking, at(2025, 5, 2, 12), "-130", food);
    book(checking, at(2025, 5, 2, 12), "-5", dining);
    book(checking, at(2025, 5, 3, 12), "1200", salary);
    // Brings the three bookings into the controller before the tables are built.
    controller.refreshBudgetItems();
    // The map owns the tables; the plain pointers below are valid only as long as it lives.
    auto objects = shown();
    auto *expenses = dynamic_cast<QVTReportTable *>(objects[QStringLiteral("expenses")].get());
    auto *income = dynamic_cast<QVTReportTable *>(objects[QStringLiteral("income")].get());
    ASSERT_TRUE(expenses && income);

    EXPECT_EQ(data->titleForReportTable(*expenses), QStringLiteral("Expenses"));
    EXPECT_EQ(data->titleForReportTable(*income), QStringLiteral("Income"));
    QStringList headers;
    // Reads the two tables side by side. They differ only in the third header, Spent against
    // Received, and the fifth column has no header in either.
    for (quint64 column = 0; column < 5; ++column)
        headers.append(data->reportTableHeaderValueForColumn(*expenses, column) + QLatin1Char('/')
                       + data->reportTableHeaderValueForColumn(*income, column));
    EXPECT_EQ(headers, (QStringList{"Category/Category", "Budgeted/Budgeted", "Spent/Received", "Remaining/Remaining", "/"}));
    // The width is given as a fraction, here a quarter, and not as a length out of the 500.
    EXPECT_EQ(data->reportTableWidthOfColumn(*expenses, 2, 500), 0.25);
    EXPECT_EQ(data->reportTableCellAlignmentForColumn(*expenses, 0, 0), QVTTextAlignment::Left);
    EXPECT_EQ(data->reportTableCellAlignmentForColumn(*expenses, 3, 0), QVTTextAlignment::Right);

    ASSERT_EQ(data->numberOfRowsInReportTable(*expenses), 2u);
    // Collects the four text columns of a row, leaving out the fifth, which has no header.
    auto row = [&](QVTReportTable &table, quint64 r) {
        QStringList cells;
        for (quint64 column = 0; column < 4; ++column)
            cells.append(data->reportTableValueForColumn(table, column, r));
        return cells;
    };
    // Food shows 130 and not 135: the 5 spent on dining belongs to the envelope of the
    // subcategory. Remaining is budgeted less spent, 100 - 130 = -30.
    EXPECT_EQ(row(*expenses, 0), (QStringList{"Food", money("100"), money("130"), money("-30")}));
    // A subcategory is listed with its parent's name in front.
    EXPECT_EQ(row(*expenses, 1), (QStringList{"Food:Dining", money("20"), money("5"), money("15")}));
    // Income uses the same subtraction, 1000 - 1200 = -200, so a negative remainder here means
    // more came in than planned.
    EXPECT_EQ(row(*income, 0), (QStringList{"Salary", money("1000"), money("1200"), money("-200")}));

    const QVTReportStyle &style = *coordinator.reportStyle();
    // The colour depends on the kind of envelope and not on the sign alone: -30 is a loss for an
    // expense, while -200 is a gain for income.
    EXPECT_EQ(data->reportTableCellBackgroundColorForColumn(*expenses, 3, 0), style.reportTableLossBackgroundColor());
    EXPECT_EQ(data->reportTableCellBackgroundColorForColumn(*expenses, 3, 1), style.reportTableGainBackgroundColor());
    EXPECT_EQ(data->reportTableCellBackgroundColorForColumn(*income, 3, 0), style.reportTableGainBackgroundColor());
    EXPECT_EQ(data->reportTableCellBackgroundColorForColumn(*expenses, 0, 0), QColor(Qt::white));
    // Outside the coloured Remaining cells, row 0 is white and row 1 carries a pale, partly
    // transparent stripe.
    const QColor stripe = data->reportTableCellBackgroundColorForColumn(*expenses, 1, 1);
    EXPECT_EQ((QList<int>{stripe.red(), stripe.green(), stripe.blue()}), (QList<int>{248, 245, 228}));
    // The alpha is compared with a tolerance because a colour stores its channels as integers, so
    // 0.55 does not come back exactly.
    EXPECT_NEAR(stripe.alphaF(), 0.55, 0.005);
    // Pointing at one cell, column 2 of row 1, makes the first four columns of that row active
    // together.
    EXPECT_EQ(data->reportTableActiveCellRangeForProposedRange(*expenses, QVTReportTableCellRangeMake(2, 1, 1, 1)),
              QVTReportTableCellRangeMake(0, 1, 4, 1));
}

TEST_F(BudgetReportTest, ARowDrillsIntoItsTransactionsParentFirst)
{
    envelope(food, "100");
    // Adds an envelope for expenses without a category, so the table has a second row to drill
    // into.
    budget->currentSnapShot()->budgetItemForUncategorizedExpesne(true, true);
    controller.refreshBudgetItems();
    // The dates deliberately disagree with the category order: Food's own transaction is the
    // latest of the four, and the one for Bread the earliest.
    QVTLineItem *own = book(checking, at(2025, 5, 9, 12), "-10", food);
    QVTLineItem *deep = book(checking, at(2025, 5, 2, 12), "-3", bread);
    QVTLineItem *side = book(checking, at(2025, 5, 3, 12), "-4", dining);
    QVTLineItem *middle = book(checking, at(2025, 5, 4, 12), "-5", bakery);
    book(savings, at(2025, 5, 5, 12), "-50", food);   // not a source account
    book(checking, at(2025, 4, 30, 12), "-60", food); // the month before
    // Booked without a category, so it belongs to the uncategorized envelope alone.
    QVTLineItem *loose = book(checking, at(2025, 5, 6, 12), "-7");

    auto objects = shown();
    auto *expenses = dynamic_cast<QVTReportTable *>(objects[QStringLiteral("expenses")].get());
    ASSERT_NE(expenses, nullptr);
    ASSERT_EQ(data->numberOfRowsInReportTable(*expenses), 2u);
    auto drill = [&](quint64 row) {
        // A click makes the coordinator show the list of transactions, whose data source then
        // takes the place of the report's own.
        data->reportTableDidClickOnActiveColumn(*expenses, 0, row, nullptr);
        auto *list = dynamic_cast<QVTBudgetTableReportLineItemSubreportData *>(coordinator.dataSource());
        // A fatal assertion cannot be used in a lambda that returns a value, so the check is
        // EXPECT and the code below guards against null.
        EXPECT_NE(list, nullptr);
        EXPECT_EQ(coordinator.reportLayout()->reportLayoutId(), std::optional<QString>(QStringLiteral("transactions_layout")));
        QList<QVTTransaction *> transactions;
        if (list)
            for (QVTLineItem *line : list->lineItems())
                transactions.append(line->transaction());
        // Title and transactions are copied out before going back, so nothing depends on the list
        // once the coordinator has left it.
        const QString title = list ? list->tableTitle() : QString();
        // Returns to the budget report, so the next drill starts from the table again.
        coordinator.goBack();
        return std::make_pair(title, transactions);
    };
    // The uncategorized envelope sorts first.
    const auto [looseTitle, looseLines] = drill(0);
    // The uncategorized envelope has no category to name, so its list has an empty title.
    EXPECT_EQ(looseTitle, QString());
    EXPECT_EQ(looseLines, QList<QVTTransaction *>{loose->transaction()});
    const auto [title, lines] = drill(1);
    EXPECT_EQ(title, QStringLiteral("Food"));
    // The order follows the category tree, parent before children and one branch at a time: Food,
    // Bakery, Bread, Dining. By date it would be Bread, Dining, Bakery, Food.
    EXPECT_EQ(lines, (QList<QVTTransaction *>{own->transaction(), middle->transaction(), deep->transaction(),
                                              side->transaction()}));
}

TEST_F(BudgetReportTest, APageOfTheReportAsPrinted)
{
    envelope(food, "100");
    envelope(dining, "20");
    envelope(salary, "1000");
    book(checking, at(2025, 5, 2, 12), "-130", food);
    book(checking, at(2025, 5, 3, 12), "1200", salary);
    controller.refreshBudgetItems();
    // Called for its effect alone: it loads the layout into the coordinator, which the paginator
    // then reads.
    shown();
    // A Letter page in portrait, with margins of 36 points, half an inch, on each side.
    const QVTMultiPageGeometry geometry(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                                    QMarginsF(36, 36, 36, 36), QPageLayout::Point));
    const QVTReportPaginator::Result pages = QVTReportPaginator::layoutReport(coordinator, geometry);
    // The page drawn below has index 0, so the layout must have produced it; a report this small
    // fits on one page.
    ASSERT_EQ(pages.pageCount, 1);
    const QSizeF paper = geometry.paperSize();
    QImage image(paper.toSize(), QImage::Format_ARGB32);
    // A new image has undefined pixels, so it is painted white before anything else; the search
    // for ink relies on that.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read and the image is saved.
        QPainter painter(&image);
        QVTReportPagePainter(geometry, pages, &coordinator).drawPrintedPage(painter, 0);
    }
    // Something was drawn in the top half (title, texts) and the tables below.
    auto inked = [&](int fromRow, int toRow) {
        // Scans whole rows from fromRow up to but not including toRow, and stops at the first
        // pixel that is not pure white.
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    // Starts below the top margin of 36. On a page 792 high this covers rows 36 to 197, and the
    // next check rows 198 to 395.
    EXPECT_TRUE(inked(36, image.height() / 4));
    EXPECT_TRUE(inked(image.height() / 4, image.height() / 2));
    const QString folder = QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR);
    // Creates the folder with any missing parents, since saving an image does not create
    // directories.
    QDir().mkpath(folder);
    // The picture is written for people to look at; the test checks only that writing succeeded.
    EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("budget_report.png"))));
}

} // namespace
