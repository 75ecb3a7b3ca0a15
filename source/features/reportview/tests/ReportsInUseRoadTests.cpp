// Reports as a person uses them day to day in the document window: a
// custom period made with New Report…, a drill-down that a save keeps,
// and the name a report's pages and PDF carry.
#include "DocumentTestSupport.h"
#include "ReportWindowTestSupport.h"
#include "PackageTestSupport.h"
#include "ProbeClient.h"

#include "AppController.h"
#include "QVTAccountManagerWindowController.h"
#include "QVTMainAuxiliaryViewController.h"
#include "QVTMainNetWorthChartAuxiliaryViewController.h"
#include "QVTMainSourceListModel.h"
#include "QVTMainSummaryAuxiliaryViewController.h"
#include "QVTReportBarChartView.h"
#include "QVTNewReportAssistantSession.h"
#include "QVTPrintOperation.h"
#include "QVTAssistantWindowController.h"
#include "QVTExpenseReportData.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDateOptionPopUpButton.h"
#include "QVTLineItemTableData.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportNotFound.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPieChartView.h"
#include "QVTReportTable.h"
#include "QVTReportTableView.h"
#include "QVTPayeeReportTableData.h"
#include "QVTLoanPaymentDetailReportData.h"
#include "QVTNetWorthReportSubreportData.h"
#include "QVTExpenseTableReportLineItemSubreportData.h"
#include "QVTForecastReportLineItemTableData.h"
#include "investments/QVTCapitalGainsReportTableData.h"
#include "investments/QVTInvestmentReportData.h"
#include "investments/QVTSecurityDetailReportData.h"
#include "investments/QVTSecurityReportTableData.h"
#include "QVTReportViewSession.h"
#include "QVTReportViewController.h"
#include "controls/QVTDateTextField.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "base/QVTFNumberFormatter.h"
#include "calculations/QVTCalculationFeaturePackage.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTGroupAccount.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "notifications/NotificationCenter.h"
#include "reports/QVTReport.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTSecurityPrice.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeView>

using namespace mirvo;

namespace {

// Takes the text by value because QString::remove edits the string in place, so the action's own
// text stays as it was. A menu text of "&File" comes back as "File". Since choose() strips the
// menu's side of the comparison alone, the titles handed to it must be written without ampersands.
QString plainTitle(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The person's answers: the file a save panel is given, and a print panel
// that prints to a PDF file, as a person choosing "Print to File" does.
class PersonAtTheWindow : public ScriptedInteraction
{
public:
    // Answers at once with whatever savePath holds, so a test must set the path before it chooses
    // the menu item that asks for a file. The name the panel was offered is kept aside and has no
    // effect on the answer.
    QString runSavePanel(QWidget *, const QString &, const QString &suggested, const QString &) override
    {
        suggestedNames.append(suggested);
        return savePath;
    }
    // Runs the operation on a printer that writes to printPath, which a test has to set
    // beforehand. A failure is collected in errors instead of being asserted here, so the test
    // that prints has to look at that list itself.
    void runPrintOperation(QVTPrintOperation &operation, QWidget *) override
    {
        QPrinter printer(QPrinter::HighResolution);
        // The operation's settings go onto the printer first. The PDF format and the file name
        // follow, so that the destination set here stands whatever the preparation put there.
        preparePrinter(printer, operation);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printPath);
        Error error;
        // The error is worth keeping just when runOnDevice returns false; after a success the list
        // must stay untouched, because the titles test expects it to be empty at its end.
        if (!operation.runOnDevice(printer, &error))
            errors.push_back(error);
    }

    QStringList suggestedNames;
    QString savePath;
    QString printPath;
};

// A document opened as the application opens it, in its window with the
// application's menus, with a checking account and two categories.
class ReportsInUseTest : public ::testing::Test
{
protected:
    // Each step needs the one before it: the document is opened through the document controller,
    // its window is taken from its window controller, and accounts go into the package behind that
    // window. A failed ASSERT leaves SetUp and googletest then skips the test body, but TearDown
    // still runs, which is why TearDown tests the document pointer.
    void SetUp() override
    {
        AppController::initialize();
        AppController::sharedAppController();
        path = makeDocumentPackage(home.path(QStringLiteral("Household.mirvo")));
        Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        controller = document->mainAccountsWindowController();
        window = qobject_cast<QMainWindow *>(controller->window());
        ASSERT_TRUE(window);
        window->resize(1100, 760);
        // The window is really shown because the helpers below look for widgets by isVisible(),
        // which is false for everything inside a hidden window.
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QVTAccountsPackage *p = package();
        usd = p->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
        // The currency has to exist first, since the account is created in it. The account takes
        // the first of the listed source account types, the same one the euro accounts in later
        // tests take, so those accounts end up as the same kind.
        checking = p->insertNewPrimaryAccount(QStringLiteral("Checking"), QVTPrimaryAccount::sourceAccountTypes().constFirst(),
                                              usd, &error);
        ASSERT_TRUE(checking) << error.localizedDescription().toStdString();
        p->setDisplayCurrency(usd);
        groceries = p->insertNewCategory(QStringLiteral("Groceries"), nullptr, &error);
        salary = p->insertNewCategory(QStringLiteral("Salary"), nullptr, &error);
        ASSERT_TRUE(groceries && salary) << error.localizedDescription().toStdString();
        // Saved here so that every test starts from a file on disk that already holds the
        // currency, the account and both categories.
        save();
    }

    // Sheets are cancelled before the document closes, because a test that stopped at a failed
    // ASSERT can leave an assistant open that still works on that document.
    void TearDown() override
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<QVTAssistantWindowController *>(top))
                sheet->cancel();
        if (document)
            document->close();
        QCoreApplication::processEvents();
        // processEvents() called outside an event loop does not carry out deleteLater() requests.
        // They are sent explicitly, so objects of this test's window are gone before the next test
        // builds its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QVTAccountsPackage *package() const { return document->accountsPackage(); }
    QVTReportsFeaturePackage *reports() const { return QVTAccountsPackageReports::reportsFeaturePackage(*package()); }

    // A failed ASSERT here ends just this helper, not the calling test, though the failure is
    // still recorded. The short wait runs the event loop, giving work that the save has queued a
    // chance to be done before the caller goes on.
    void save()
    {
        Error error;
        ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
        QTest::qWait(10);
    }

    // Books on the checking account: the line returned by the insertion belongs to that account
    // and takes the amount, and the transaction's second line, at index 1, takes the category.
    // Spending is negative, income positive. A null category leaves the payment uncategorized,
    // which a later test relies on. Noon keeps the entry well away from midnight, where the report
    // periods are cut.
    void book(const QDate &day, const Decimal &amount, QVTAccount *category)
    {
        QVTLineItem *line = checking->insertNewTransaction(QDateTime(day, QTime(12, 0)));
        QVTTransaction *transaction = line->transaction();
        transaction->beginEditing();
        line->setTransactionAmount(amount);
        transaction->orderedLineItems().at(1)->setAccount(category);
        transaction->endEditing();
    }

    // The menu bar's item as a person opens it: the menu shows (and
    // validates its items), then the item is chosen.
    bool choose(const QString &menuTitle, const QString &itemTitle)
    {
        // An assistant or another sheet may have taken the activation during an earlier step, so
        // the document window is brought back to the front before its menu is used.
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        // Looks at the direct items of the menu with that title; submenus are not searched. The
        // first item whose text matches decides the outcome: it is triggered, or reported as
        // disabled. A title found nowhere is reported as missing, so each false result comes with
        // its own failure message.
        for (QAction *top : window->menuBar()->actions()) {
            if (plainTitle(top->text()) != menuTitle || !top->menu())
                continue;
            // Emitting the signal lets the menu bring its items up to date without opening a
            // popup. Without it isEnabled() below could still give the state from before the last
            // selection.
            Q_EMIT top->menu()->aboutToShow();
            for (QAction *item : top->menu()->actions()) {
                if (plainTitle(item->text()) != itemTitle)
                    continue;
                if (!item->isEnabled()) {
                    ADD_FAILURE() << "disabled: " << itemTitle.toStdString();
                    return false;
                }
                // Events are processed once after the trigger. Work that takes longer, such as a
                // report's reload, has to be waited for by the caller.
                item->trigger();
                QCoreApplication::processEvents();
                return true;
            }
        }
        ADD_FAILURE() << "missing: " << itemTitle.toStdString();
        return false;
    }

    // Hidden sheets are passed over, because a finished assistant can remain among the top-level
    // widgets until it is deleted. A null result is therefore how nameTheReportAndFinish() knows
    // that the sheet has closed.
    QVTAssistantWindowController *assistant() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<QVTAssistantWindowController *>(top); sheet && sheet->isVisible())
                return sheet;
        return nullptr;
    }
    // Goes through all children of that name instead of taking the first, since a step that is not
    // on screen may hold a match too. Null means that no such control is showing, which callers
    // use to tell which step the assistant is on.
    template <typename Widget>
    static Widget *visible(QWidget *in, const QString &name)
    {
        for (Widget *widget : in->findChildren<Widget *>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
    // A missing, hidden or disabled button gives false and no click. Callers wrap the call in
    // ASSERT_TRUE, so the failure is reported where the step was expected.
    static bool clickVisible(QWidget *in, const QString &name)
    {
        auto *button = visible<QPushButton>(in, name);
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        return true;
    }
    // Chooses by the item's data, not by its text or position. setCurrentIndex() alone does not
    // emit activated(), which Qt keeps for a choice by the user, so it is emitted by hand for code
    // that listens to it. An unknown value fails with ASSERT and leaves this helper alone.
    static void pick(QComboBox *box, const QVariant &data)
    {
        const int index = box->findData(data);
        ASSERT_GE(index, 0) << data.toString().toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        QCoreApplication::processEvents();
    }

    // Reports > New Report…, an Income & Expense report, on to its date step
    // and its custom range there: `count` intervals of `unit` (the interval
    // pop-up's tag), forward or back, up to today or to `fixedDay`. The
    // sheet stays on the date step.
    void beginCustomIncomeAndExpenseReport(int count, qint32 unit, bool forward, const QDate &fixedDay)
    {
        // The ASSERTs in this helper and in those it calls return from the helper, not from the
        // test. A caller therefore has to check HasFatalFailure() before it counts on the sheet
        // being at the date step.
        ASSERT_TRUE(choose(QStringLiteral("Reports"), QStringLiteral("New Report…")));
        QVTAssistantWindowController *sheet = assistant();
        ASSERT_NE(sheet, nullptr);
        pick(sheet->findChild<QComboBox *>(QStringLiteral("typePopUpButton")), 1); // Income & Expense
        // Presses Next until the date pop-up is showing, whatever steps lie before it. At most
        // four presses are made, so an assistant without a date step ends in the failure below and
        // not in an endless loop.
        for (int step = 0; step < 4 && !visible<QVTReportDateOptionPopUpButton>(sheet, QStringLiteral("datePopup")); ++step)
            ASSERT_TRUE(clickVisible(sheet, QStringLiteral("nextButton")));
        auto *dates = visible<QVTReportDateOptionPopUpButton>(sheet, QStringLiteral("datePopup"));
        ASSERT_NE(dates, nullptr) << "no date-range step";
        // 13 is the pop-up's custom range, and the same number is expected in the stored report's
        // date option. It has to be picked before the next lines look for the range's controls,
        // because visible() finds just what is on screen.
        pick(dates, 13);
        auto *countField = visible<QSpinBox>(sheet, QStringLiteral("customDateIntervalCountField"));
        auto *units = visible<QComboBox>(sheet, QStringLiteral("customIntervalTypePopup"));
        auto *forwardBox = visible<QCheckBox>(sheet, QStringLiteral("customDateGoesForwardCheckBox"));
        auto *until = visible<QComboBox>(sheet, QStringLiteral("untilDatePopup"));
        ASSERT_TRUE(countField && units && forwardBox && until) << "the custom range's controls are not shown";
        // Selecting the old number first makes the typed digits replace it; otherwise 25 would be
        // added to what is already there.
        countField->selectAll();
        QTest::keyClicks(countField, QString::number(count));
        pick(units, unit);
        // A click toggles the box, so it is made only when the present state differs from the
        // wanted one.
        if (forwardBox->isChecked() != forward)
            QTest::mouseClick(forwardBox, Qt::LeftButton);
        // The pop-up's data is 1 for a given date and 0 for today. The choice comes before the
        // date field is looked up, as that field is expected on screen once a date is asked for.
        pick(until, fixedDay.isValid() ? 1 : 0);
        if (fixedDay.isValid()) {
            auto *field = visible<QVTDateTextField>(sheet, QStringLiteral("untilDateField"));
            ASSERT_NE(field, nullptr) << "up to a date shows no date field";
            field->setFocus();
            // As with the count, the whole text is selected so that the typed date replaces the
            // one shown.
            field->selectAll();
            QTest::keyClicks(field, fixedDay.toString(Qt::ISODate));
        }
    }

    // From the date step: the name typed, Continue and Done, until the
    // report made is shown.
    void nameTheReportAndFinish(const QString &name)
    {
        // Must be called while the sheet stands on the date step: the first Next leads to the
        // name, the second to the last step, and Done closes the sheet.
        QVTAssistantWindowController *sheet = assistant();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(clickVisible(sheet, QStringLiteral("nextButton")));
        auto *nameField = visible<QLineEdit>(sheet, QStringLiteral("reportName"));
        ASSERT_NE(nameField, nullptr) << "no name step";
        // Replaces any name the assistant has already filled in, since the test later finds its
        // report by exactly the typed name.
        nameField->selectAll();
        QTest::keyClicks(nameField, name);
        ASSERT_TRUE(clickVisible(sheet, QStringLiteral("nextButton")));
        ASSERT_TRUE(clickVisible(sheet, QStringLiteral("doneButton")));
        // Three things have to hold together: the sheet is gone, a report's view is the current
        // one, and that view has its report. The next line follows representedObject() without a
        // further check, so the wait must cover it.
        ASSERT_TRUE(waitFor([&] { return !assistant() && shownReport() && shownReport()->representedObject(); }));
        ASSERT_EQ(shownReport()->representedObject()->name(), name);
    }

    // Null whenever the window's current view is not a report's. The cast is made afresh at each
    // call, so after a selection or a reload the answer is the view of that moment.
    QVTReportViewController *shownReport() const
    {
        return dynamic_cast<QVTReportViewController *>(controller->currentViewController());
    }
    // Waits until the shown report's pages are laid out with their data.
    QVTReportMultiPageView *waitForPages()
    {
        // Null when no report is shown or when its view is not made of pages; tests assert on this
        // before they use the result.
        return waitForReportPages(shownReport());
    }

    // Declared first and so destroyed last: the temporary folder is still there while the members
    // after it go away.
    TempHome home;
    // Being a member of the fixture, it exists before SetUp() opens the document. Tests set its
    // paths just before the menu item that needs them.
    PersonAtTheWindow interaction;
    QString path;
    // Opened through the shared document controller and closed in TearDown(), not deleted by the
    // fixture. The window, currency, account and category pointers below belong to this document
    // as well, so none of them may be used after it closes.
    AccountsDocument *document = nullptr;
    QVTMainAccountsWindowController *controller = nullptr;
    QMainWindow *window = nullptr;
    QVTCurrency *usd = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *groceries = nullptr;
    QVTCategory *salary = nullptr;
};

// --- a custom period made with New Report… -----------------------------------------

// Calendar arithmetic as a person counts it on a calendar, kept apart from
// the report's own: a month or year step keeps the day of the month, and a
// day the shorter month lacks runs on into the next month (31 January and
// one month is 3 March, or 2 March in a leap year).
QDate stepped(const QDate &day, qint32 unit, int count)
{
    // Months are counted in one running number, so that a step over a year's end needs no special
    // case. The day is then added to the first of the target month, which gives the running over.
    // For 31 January 2023 and one month: 2023 * 12 + 0 + 1 = 24277, year 2023, month 24277 - 24276
    // + 1 = 2, and 1 February plus 30 days is 3 March.
    const auto monthsLater = [&day](int months) {
        const int index = day.year() * 12 + (day.month() - 1) + months;
        // Integer division in C++ rounds toward zero, so a negative count is shifted by 11 first
        // to round down. An index of -1 gives (-12) / 12 = -1 and month -1 + 12 + 1 = 12, a
        // December, as it should.
        const int year = index >= 0 ? index / 12 : (index - 11) / 12;
        return QDate(year, index - year * 12 + 1, 1).addDays(day.day() - 1);
    };
    // Weeks and days are plain day counts, while months, quarters and years all go through
    // monthsLater, so 25 quarters are 75 months. An unknown unit gives a null date, which no
    // expected period can match.
    switch (unit) {
    case 0:
        return day.addDays(7 * count);
    case 2:
        return monthsLater(count);
    case 3:
        return monthsLater(3 * count);
    case 4:
        return monthsLater(12 * count);
    case 5:
        return day.addDays(count);
    default:
        return {};
    }
}

// One combination of the choices on the date step. The test fills it by position, so the order of
// the three fields matters.
struct CustomPeriodCase
{
    qint32 unit; // the interval pop-up's units: 0 weeks, 2 months, 3 quarters, 4 years, 5 days
    bool forward;
    QDate fixedDay; // "up to a date"; null: "up to today"
};

// The days the report must cover: [first, last + 1).
std::pair<QDate, QDate> expectedPeriod(const CustomPeriodCase &c, int count)
{
    // Forward, the given day is the first one covered. Back, it is the last, so the step is taken
    // from the day after it. From 29 February 2024 back 25 months: 1 March 2024 steps to 1
    // February 2022, and the period is 1 February 2022 up to but not including 1 March 2024.
    // Stepping from the 29th itself would land in January.
    const QDate day = c.fixedDay.isValid() ? c.fixedDay : QDate::currentDate();
    if (c.forward)
        return {day, stepped(day, c.unit, count)};
    return {stepped(day.addDays(1), c.unit, -count), day.addDays(1)};
}

TEST_F(ReportsInUseTest, ACustomPeriodFromNewReportCoversItsIntervalsUpToTodayOrItsDate)
{
    // Long enough for steps to cross year ends: 25 months are two years and a month, 25 quarters
    // six years and a quarter.
    constexpr int count = 25;
    // Five units, two directions and three last or first days make 30 cases. All of them run in
    // one document, so later periods also contain what earlier cases booked.
    std::vector<CustomPeriodCase> cases;
    // A leap day and a month's last day: where a step by months runs over.
    for (const qint32 unit : {0, 2, 3, 4, 5})
        for (const bool forward : {false, true})
            for (const QDate fixed : {QDate(), QDate(2024, 2, 29), QDate(2023, 1, 31)})
                cases.push_back({unit, forward, fixed});

    // Numbers the reports, which gives each a name of its own for the search in the stored
    // document, and also supplies the cents of the amount booked on the first day.
    int made = 0;
    for (const CustomPeriodCase &c : cases) {
        const auto [first, end] = expectedPeriod(c, count);
        const QString name = QStringLiteral("Custom %1").arg(++made);
        SCOPED_TRACE(QStringLiteral("%1: unit %2, %3, %4 → %5 to %6")
                         .arg(name)
                         .arg(c.unit)
                         .arg(c.forward ? QStringLiteral("forward") : QStringLiteral("back"))
                         .arg(c.fixedDay.isValid() ? c.fixedDay.toString(Qt::ISODate) : QStringLiteral("up to today"),
                              first.toString(Qt::ISODate), end.addDays(-1).toString(Qt::ISODate))
                         .toStdString());
        // Spending on the days either side of each edge.
        book(first.addDays(-1), Decimal::fromString(QStringLiteral("-1000.00")), groceries);
        // The cents come from the case number, padded to two digits: the seventh case books
        // -100.07. The days just outside carry -1000.00 and -2000.00, so a period that begins a
        // day early or ends a day late is off by a sum that shows which edge moved.
        book(first, Decimal::fromString(QStringLiteral("-100.%1").arg(made % 100, 2, 10, QLatin1Char('0'))), groceries);
        book(end.addDays(-1), Decimal::fromString(QStringLiteral("-10.01")), groceries);
        book(end, Decimal::fromString(QStringLiteral("-2000.00")), groceries);
        save();

        beginCustomIncomeAndExpenseReport(count, c.unit, c.forward, c.fixedDay);
        // The helper's ASSERTs end just the helper, so the test has to stop here itself; the same
        // holds after the naming step.
        ASSERT_FALSE(HasFatalFailure());
        nameTheReportAndFinish(name);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(waitForPages(), nullptr);
        auto *shown = dynamic_cast<QVTExpenseReportData *>(shownReport()->reportCoordinator().dataSource());
        ASSERT_NE(shown, nullptr) << "the shown report holds no income and expense data";
        // Copied as a value before the save that follows, because a save makes the shown report
        // load its data again and the data source may change under the pointer.
        const Decimal shownSpending = shown->expensesSummary();
        save();

        // The document as it is read from disk: the report's period, and
        // what its spending adds up to there.
        auto readBack = makeDocumentPackage();
        // A separate package reads the file, so the comparison is with what was stored and not
        // with objects still in memory.
        Error error;
        ASSERT_TRUE(readBack->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
        QVTReport *stored = nullptr;
        for (QVTReport *report : QVTAccountsPackageReports::reportsFeaturePackage(*readBack)->orderedReports())
            if (report->name() == name)
                stored = report;
        ASSERT_NE(stored, nullptr);
        // The report must be stored as a custom range and not as two fixed dates alone.
        EXPECT_EQ(stored->semanticDateOption(), 13);
        // Both edges are compared as local midnights. The stored end is the first moment after the
        // last day, so it equals the expected end without taking a day off.
        EXPECT_EQ(stored->startDate().toLocalTime().toString(Qt::ISODate), QDateTime(first, QTime(0, 0)).toString(Qt::ISODate));
        EXPECT_EQ(stored->endDate().toLocalTime().toString(Qt::ISODate), QDateTime(end, QTime(0, 0)).toString(Qt::ISODate));
        // Summed from the stored entries and not written as a constant, since spending booked for
        // earlier cases can fall into this period too.
        Decimal spent;
        QVTPrimaryAccount *account = readBack->primaryAccountForName(QStringLiteral("Checking"));
        ASSERT_NE(account, nullptr);
        for (QVTLineItem *line : account->orderedLineItems()) {
            const QDate day = line->transaction()->date().toLocalTime().date();
            // The same half-open rule as in expectedPeriod(): the first day counts, the end day
            // does not. Spending is negative, so subtracting turns it into the positive sum the
            // report shows: 0 - (-100.07) = 100.07.
            if (day >= first && day < end)
                spent = spent - line->transactionAmount();
        }
        EXPECT_EQ(shownSpending.toString(), spent.toString());
    }
    saveScreenshot(window, QStringLiteral("report-custom-period"));
}

// --- the names reports carry ----------------------------------------------------------

// What pdfinfo (poppler-utils) reads as the file's title.
QString pdfTitle(const QString &file)
{
    // Needs the pdfinfo program on the path. The encoding is asked for explicitly because the
    // output is decoded as UTF-8 below.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file});
    // If the program is missing, takes longer than 20 seconds or fails, the text returned says so.
    // The comparison in the test then shows the reason in place of an empty title.
    if (!pdfinfo.waitForFinished(20000) || pdfinfo.exitCode() != 0)
        return QStringLiteral("(pdfinfo failed: %1)").arg(QString::fromUtf8(pdfinfo.readAllStandardError()));
    for (const QString &line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    return {};
}

QString firstPageText(const QString &file)
{
    // An unreadable or empty file gives an empty text, so the page is not asked for unless it
    // exists. The null rectangle means the whole page. simplified() turns line breaks and runs of
    // blanks into single blanks, so a title wrapped between words can still be found as one
    // string.
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(file);
    if (!pdf || pdf->numPages() == 0)
        return {};
    return pdf->page(0)->text(QRectF()).simplified();
}

TEST_F(ReportsInUseTest, EveryReportIsTitledByItsNameOnItsPagesAndInItsPrintedAndExportedPdf)
{
    // Goes through the kinds the assistant itself offers, so a kind added there is covered here
    // without a change to the test.
    for (const QVTReportDescription &description : QVTNewReportAssistantSession::reportDescriptions()) {
        // A name a title would never hold by chance, with a slash a file
        // name cannot keep.
        const QString name = QStringLiteral("Kept/%1 Ledger").arg(description.reportType);
        SCOPED_TRACE(name.toStdString());
        QVTReport *report = reports()->insertNewReportName(name, description.reportType, usd);
        report->setSemanticDateOption(10);
        save();
        controller->selectReport(report);
        // Printing and exporting wait until the pages are laid out with their data.
        ASSERT_NE(waitForPages(), nullptr);

        // The path is set before the menu item is chosen, because the panel is answered while the
        // action runs. The report type in the file name keeps one kind's PDF from being read as
        // another's.
        interaction.savePath = home.path(QStringLiteral("exported-%1.pdf").arg(description.reportType));
        ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export as PDF…")));
        // The file's name has no trace of the report's name, so a match shows that the title came
        // from the report, slash included.
        EXPECT_EQ(pdfTitle(interaction.savePath), name);
        // The main title on the first page: the name, then the kind.
        const QString exportedText = firstPageText(interaction.savePath);
        EXPECT_TRUE(exportedText.contains(name + QStringLiteral(" - "))) << exportedText.toStdString();

        interaction.printPath = home.path(QStringLiteral("printed-%1.pdf").arg(description.reportType));
        ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Print…")));
        // Checked by itself first, so that a print that produced no file is reported as that and
        // not as a pdfinfo failure.
        ASSERT_TRUE(QFileInfo::exists(interaction.printPath)) << "Print… printed nothing";
        EXPECT_EQ(pdfTitle(interaction.printPath), name);
        const QString printedText = firstPageText(interaction.printPath);
        EXPECT_TRUE(printedText.contains(name + QStringLiteral(" - "))) << printedText.toStdString();
    }
    // Looked at once after all kinds have been printed; runPrintOperation() collects the errors of
    // every one of them.
    EXPECT_TRUE(interaction.errors.empty());
}

// --- reloads keep the page drilled down to ----------------------------------------------

// A click on the first slice of the shown report's pie that a pointer can
// reach in view: the drill-down a person makes.
bool clickASlice(QVTReportViewController &report, QVTReportMultiPageView &pages)
{
    // False when the report has no scroll area or no visible chart with a slice in reach. True
    // says that a click was made, not that it opened anything, so callers check the page index or
    // the data source afterwards.
    auto *scroller = report.view()->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    if (!scroller)
        return false;
    for (QVTReportPieChartView *chart : pages.findChildren<QVTReportPieChartView *>()) {
        if (!chart->isVisible())
            continue;
        // The chart may lie below the visible part of the page. It is scrolled into view and the
        // events are processed before its visible region is read, because that region changes with
        // the scrolling.
        scroller->ensureWidgetVisible(chart, 0, 0);
        QCoreApplication::processEvents();
        const QRegion inView = chart->visibleRegion();
        // Tries points three pixels apart, row by row from the top left, starting at 2. The first
        // point that is both on screen and inside a slice is the one clicked.
        for (int y = 2; y < chart->height(); y += 3)
            for (int x = 2; x < chart->width(); x += 3) {
                const QPoint at(x, y);
                // The geometry is asked in the chart's own coordinates, the same ones the mouse
                // events use, so the point tested is the point clicked.
                if (!inView.contains(at) || chart->chartGeometry().sliceIndexForPoint(at) == QVTReportNotFound)
                    continue;
                // From off the chart: a pointer left there by an earlier
                // click would light nothing up.
                QTest::mouseMove(chart, QPoint(-5, -5));
                QTest::mouseMove(chart, at);
                QTest::mouseClick(chart, Qt::LeftButton, {}, at);
                QCoreApplication::processEvents();
                return true;
            }
    }
    return false;
}

// A click on a row of the shown report's table whose id starts so, top down, until
// one drills down: the pointer lights the row up, then a click opens it.
bool clickATableRow(QVTReportViewController &report, QVTReportMultiPageView &pages, const QString &tableId)
{
    // Unlike clickASlice(), this returns true just after a click has really changed the page, so
    // true means that the drill-down happened.
    auto *scroller = report.view()->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    if (!scroller)
        return false;
    QVTReportCoordinator &coordinator = report.reportCoordinator();
    // The index before the first click is the measure: clicks on a heading or a total row that
    // leave it unchanged simply lead on to the next point.
    const std::size_t before = coordinator.currentReportIndex();
    for (QVTReportTableView *table : pages.findChildren<QVTReportTableView *>()) {
        // The id is compared by its beginning, so "expense_table_" finds a table whatever follows
        // the underscore.
        if (!table->isVisible() || !table->table().objectId().startsWith(tableId))
            continue;
        scroller->ensureWidgetVisible(table, 0, 0);
        QCoreApplication::processEvents();
        for (int y = 2; y < table->height(); y += 4) {
            // A quarter of the way across the table, moving down four pixels at a time. Points
            // outside the visible part are skipped, as a person could not click there.
            const QPoint at(table->width() / 4, y);
            if (!table->visibleRegion().contains(at))
                continue;
            QTest::mouseMove(table, at);
            QTest::mouseClick(table, Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            // Returns at once when the page has changed; the table belongs to the page just left
            // and is not touched again.
            if (coordinator.currentReportIndex() != before)
                return true;
        }
    }
    return false;
}

TEST_F(ReportsInUseTest, AReloadKeepsTheDrilledDownPageAndItsHistoryWithFreshData)
{
    const QDate today = QDate::currentDate();
    Error error;
    QVTPrimaryAccount *card =
        package()->insertNewPrimaryAccount(QStringLiteral("Card"), 2, usd, &error); // a credit card
    ASSERT_TRUE(card) << error.localizedDescription().toStdString();
    // The debt case reads a payment schedule for this card, and interest is part of what such a
    // schedule is worked out from.
    card->setInterestRate(Decimal::fromString(QStringLiteral("0.18")));
    // Like book(), but for a chosen account and with a payee, since the payee report groups by the
    // transaction's title.
    const auto bookIn = [&](QVTPrimaryAccount *account, const QDate &day, const char *amount, QVTAccount *category,
                            const QString &payee) {
        QVTLineItem *line = account->insertNewTransaction(QDateTime(day, QTime(12, 0)));
        QVTTransaction *transaction = line->transaction();
        transaction->beginEditing();
        transaction->setTitle(payee);
        line->setTransactionAmount(Decimal::fromString(QString::fromLatin1(amount)));
        transaction->orderedLineItems().at(1)->setAccount(category);
        transaction->endEditing();
    };
    // Books 20 payments, ten days apart. Multiples of 20 go to Market Hall and the others to
    // Corner Grocer, ten each, so the payee table has more than one row. Multiples of 30 from 180
    // down to 30 add six salaries.
    for (int day = 200; day >= 10; day -= 10) {
        bookIn(checking, today.addDays(-day), "-23.45", groceries, day % 20 ? QStringLiteral("Corner Grocer") : QStringLiteral("Market Hall"));
        if (day % 30 == 0)
            bookIn(checking, today.addDays(-day), "1500.00", salary, QStringLiteral("Employer"));
    }
    // Leaves the card 2000.00 in debt, which gives the debt report a row to open.
    bookIn(card, today.addDays(-40), "-2000.00", groceries, QStringLiteral("Market Hall"));
    QVTPrimaryAccount *brokerage = package()->insertNewPrimaryAccount(QStringLiteral("Brokerage"), 4, usd, &error);
    QVTSecurity *acme = package()->insertNewSecurity(QStringLiteral("Acme"), QStringLiteral("ACM"), usd, &error);
    ASSERT_TRUE(brokerage && acme) << error.localizedDescription().toStdString();
    // A trade on the brokerage account at a fixed price of 10. The sign of the shares carries the
    // direction, so a sale has to be given a negative number along with its type; the sums further
    // down rely on that.
    const auto trade = [&](const QDate &day, const char *type, const char *shares) {
        QVTLineItem *line = brokerage->insertNewTransaction(QDateTime(day, QTime(12, 0)));
        QVTTransaction *transaction = line->transaction();
        transaction->beginEditing();
        transaction->setTransactionType(package()->transactionTypeForIdentifier(QString::fromLatin1(type)));
        transaction->setTitle(QStringLiteral("Broker"));
        line->setSecurity(acme);
        line->setSecurityShares(Decimal::fromString(QString::fromLatin1(shares)));
        line->setSecurityPricePerShare(Decimal::fromString(QStringLiteral("10")));
        transaction->endEditing();
    };
    const auto buy = [&](const QDate &day, const char *shares) { trade(day, "Buy", shares); };
    // The purchase comes first, so the later sale of 2 has shares to come from. 12 - 2 leaves 10
    // held, and the sale gives the tax report a gain to show, as the price below applies to what
    // is still held.
    buy(today.addDays(-60), "12");
    trade(today.addDays(-30), "Sell", "-2");
    QVTSecurityPrice *price =
        QVTSecurityPrice::insertNewSecurityPriceForSecurityWithID(acme->uniqueID(), QDateTime(today.addDays(-20), QTime(16, 0)),
                                                                 package()->managedObjectContext());
    ASSERT_NE(price, nullptr);
    price->setClosingPrice(Decimal::fromString(QStringLiteral("11.50")));

    // The document as it was last saved.
    const auto readBack = [&] {
        // Read anew at each call, because entries are added between the cases. The check inside is
        // an EXPECT because an ASSERT needs a function without a return value. Callers keep the
        // returned package in a variable while they use pointers into it.
        auto stored = makeDocumentPackage();
        Error readError;
        EXPECT_TRUE(stored->readFromURL(path, std::nullopt, &readError)) << readError.localizedDescription().toStdString();
        return stored;
    };
    // The start belongs to the period and the end does not, so an entry exactly at the end is left
    // out.
    const auto inPeriod = [](const QVTTransaction *transaction, QVTReport &shown) {
        return transaction->date() >= shown.startDate() && transaction->date() < shown.endDate();
    };

    // Per report type with a drill-down: how a person drills down, what the
    // drilled page is about (a category, a payee, a debt), one more entry
    // about it for the save, and what the page must show of the document
    // read back.
    QString about;
    // The shares sold in the period in the document read back.
    const auto storedSales = [&](QVTReport &shown) {
        // Sales are stored with negative shares, so subtracting them gives a positive count: the
        // sale of 2 adds 2. A line without shares counts as zero and is passed over.
        const auto stored = readBack();
        Decimal sold;
        for (QVTLineItem *line : stored->primaryAccountForName(QStringLiteral("Brokerage"))->orderedLineItems())
            if (line->security() && inPeriod(line->transaction(), shown) && line->securityShares().value_or(Decimal()) < Decimal())
                sold -= *line->securityShares();
        return sold;
    };
    const auto shownSales = [](QVTCapitalGainsReportTableData &gains) {
        // Adds up the sale rows alone, so totals or headings in the same list are not counted
        // twice. The sign of the quantity is left as the table has it; the check takes the
        // absolute value.
        Decimal sold;
        for (const QVTReportCapGainsInfo &row : gains.capGainsSummaryInfos().value_or(QList<QVTReportCapGainsInfo>()))
            if (row.rowType == QVTReportCapGainsInfo::Sale)
                sold += row.quantity.value_or(Decimal());
        return sold;
    };
    // The shares of the security of that id held before the report's end
    // in the document read back.
    const auto storedShares = [&](const QString &securityID, const QDateTime &end) {
        // No lower limit on the date: what is held at the end results from every trade before it.
        // After the first saved investments case that is 12 - 2 + 3 = 13, provided all three lie
        // before the report's end.
        const auto stored = readBack();
        Decimal held;
        for (QVTLineItem *line : stored->primaryAccountForName(QStringLiteral("Brokerage"))->orderedLineItems())
            if (line->security() && line->security()->uniqueID() == securityID && line->transaction()->date() < end)
                held += line->securityShares().value_or(Decimal());
        return held;
    };
    // Filled by the timeline's and the forecast's remember step and read by the two helpers below,
    // so neither may be called before one of those has run.
    QDateTime listedFrom, listedUntil; // a listed span: [from, until)
    // A day in the middle of the listed span. The row a person opens may cover an older stretch
    // than the last few days, and the extra entry has to fall inside it to show up on the page.
    const auto midway = [&] { return listedFrom.addSecs(listedFrom.secsTo(listedUntil) / 2).toLocalTime().date(); };
    // The lines of the source accounts read back whose transaction has a
    // line in the account of that id, within the listed span.
    const auto storedLinesIn = [&](const QString &accountID) {
        // Serves two kinds of id. For a source account's id the account's own lines count, once
        // each. For a category's id a line counts for each other line of its transaction that is
        // in the category. The continue keeps the two ways from adding up for one line.
        const auto stored = readBack();
        qsizetype count = 0;
        for (QVTPrimaryAccount *account : stored->orderedAllSourceAccounts())
            for (QVTLineItem *line : account->orderedLineItems()) {
                const QDateTime day = line->transaction()->date();
                if (day < listedFrom || day >= listedUntil)
                    continue;
                if (account->uniqueID() == accountID) {
                    ++count;
                    continue;
                }
                for (QVTLineItem *other : line->transaction()->orderedLineItems())
                    if (other != line && other->account() && other->account()->uniqueID() == accountID)
                        ++count;
            }
        return count;
    };
    // One report type's part in the test. The steps run in the order drill, remember, oneMore,
    // check: remember stores what the page is about, oneMore books an entry about the same thing,
    // and check compares the page with the file. They hold the locals above by reference, so the
    // table must not outlive the test body.
    struct Kind
    {
        const char *name;
        qint32 type;
        std::function<bool(QVTReportViewController &, QVTReportMultiPageView &)> drill;
        std::function<void(QVTReportCoordinator &)> remember;
        std::function<void()> oneMore;
        std::function<void(QVTReportCoordinator &, QVTReport &)> check;
    };
    const Kind kinds[] = {
        {"income and expense", 1, clickASlice,
         [&](QVTReportCoordinator &coordinator) {
             // The data source's type tells whether the drill-down has reached the list of
             // transactions. The category is remembered by name, because the reload replaces the
             // objects the page was built from.
             auto *list = dynamic_cast<QVTLineItemTableData *>(coordinator.dataSource());
             ASSERT_NE(list, nullptr) << "the drill-down shows no transactions";
             ASSERT_FALSE(list->lineItems().isEmpty());
             ASSERT_NE(list->lineItems().constFirst()->account(), nullptr);
             about = list->lineItems().constFirst()->account()->name();
         },
         [&] {
             // Looked up in the open document's package, since the extra entry has to be booked
             // there for the save to store it.
             auto *same = dynamic_cast<QVTAccount *>(package()->categoryForFullName(about));
             ASSERT_NE(same, nullptr) << about.toStdString();
             bookIn(checking, today.addDays(-3), "-7.77", same, QStringLiteral("Corner Grocer"));
         },
         [&](QVTReportCoordinator &coordinator, QVTReport &shown) {
             auto *list = dynamic_cast<QVTLineItemTableData *>(coordinator.dataSource());
             ASSERT_NE(list, nullptr);
             const auto stored = readBack();
             // Counts the stored lines whose transaction has a line in the remembered category
             // within the report's period. The count rises with each saved case, so a page left
             // with its old data falls short.
             qsizetype expected = 0;
             for (QVTPrimaryAccount *account : stored->orderedAllSourceAccounts())
                 for (QVTLineItem *line : account->orderedLineItems())
                     for (QVTLineItem *other : line->transaction()->orderedLineItems())
                         if (other->account() && other->account()->name() == about && inPeriod(line->transaction(), shown))
                             ++expected;
             EXPECT_EQ(list->lineItems().size(), expected);
             for (QVTLineItem *line : list->lineItems())
                 EXPECT_EQ(line->account() ? line->account()->name() : QString(), about);
         }},
        {"payee", 6, [](QVTReportViewController &report, QVTReportMultiPageView &pages) {
             return clickATableRow(report, pages, QStringLiteral("payee_table"));
         },
         [&](QVTReportCoordinator &coordinator) {
             auto *list = dynamic_cast<QVTPayeeLineItemSubReportData *>(coordinator.dataSource());
             ASSERT_NE(list, nullptr) << "the drill-down shows no payee's transactions";
             ASSERT_TRUE(list->title().has_value());
             // The payee is the list's title, which is optional and so asserted before it is read.
             about = *list->title();
             ASSERT_FALSE(list->lineItems().isEmpty());
         },
         [&] { bookIn(checking, today.addDays(-3), "-7.77", groceries, about.toUpper()); },
         [&](QVTReportCoordinator &coordinator, QVTReport &shown) {
             auto *list = dynamic_cast<QVTPayeeLineItemSubReportData *>(coordinator.dataSource());
             ASSERT_NE(list, nullptr);
             // The extra entry was booked with the payee in capitals. The page must keep the
             // spelling it had and still include that entry, so the counting below ignores case.
             EXPECT_EQ(list->title(), std::optional<QString>(about));
             const auto stored = readBack();
             qsizetype expected = 0;
             for (QVTPrimaryAccount *account : stored->orderedAllSourceAccounts())
                 for (QVTLineItem *line : account->orderedLineItems())
                     if (line->transaction()->title().compare(about, Qt::CaseInsensitive) == 0
                         && inPeriod(line->transaction(), shown))
                         ++expected;
             EXPECT_EQ(list->lineItems().size(), expected);
             for (QVTLineItem *line : list->lineItems())
                 EXPECT_EQ(line->transaction()->title().compare(about, Qt::CaseInsensitive), 0);
         }},
        {"debt", 8, [](QVTReportViewController &report, QVTReportMultiPageView &pages) {
             return clickATableRow(report, pages, QStringLiteral("loans_table"));
         },
         [&](QVTReportCoordinator &coordinator) {
             auto *schedule = dynamic_cast<QVTLoanPaymentDetailSubReportData *>(coordinator.dataSource());
             ASSERT_NE(schedule, nullptr) << "the drill-down shows no payment schedule";
             ASSERT_NE(schedule->account(), nullptr);
             about = schedule->account()->name();
             ASSERT_FALSE(schedule->loanPaymentInfos().isEmpty());
         },
         [&] {
             QVTPrimaryAccount *same = package()->primaryAccountForName(about);
             ASSERT_NE(same, nullptr) << about.toStdString();
             // Adds to the debt: a card owing 2000.00 owes 2311.19 after the first saved case, and
             // the schedule has to follow.
             bookIn(same, today.addDays(-3), "-311.19", groceries, QStringLiteral("Corner Grocer"));
         },
         [&](QVTReportCoordinator &coordinator, QVTReport &shown) {
             auto *schedule = dynamic_cast<QVTLoanPaymentDetailSubReportData *>(coordinator.dataSource());
             ASSERT_NE(schedule, nullptr);
             ASSERT_NE(schedule->account(), nullptr);
             EXPECT_EQ(schedule->account()->name(), about);
             // Found again in the fresh copy the report now reads.
             EXPECT_TRUE(shownReport()->session().report()->sourceAccounts().contains(schedule->account()));
             // The schedule pays off what the debt stood at on the report's
             // last day in the document read back.
             const auto stored = readBack();
             QVTPrimaryAccount *debt = stored->primaryAccountForName(about);
             ASSERT_NE(debt, nullptr);
             // The principal parts of all payments together must pay off the whole debt. The
             // balance of a debt is negative, so its sign is turned: -2311.19 on the account means
             // 2311.19 in the schedule.
             Decimal principal;
             for (const QVTLoanPaymentInfo &row : schedule->loanPaymentInfos())
                 principal += row.principlePayment;
             EXPECT_EQ(principal.toString(), (-debt->balanceByDate(shown.endDate())).toString());
         }},
        {"expense timeline", 13, [](QVTReportViewController &report, QVTReportMultiPageView &pages) {
             return clickATableRow(report, pages, QStringLiteral("expense_table_"));
         },
         [&](QVTReportCoordinator &coordinator) {
             auto *list = dynamic_cast<QVTExpenseTableReportLineItemSubreportData *>(coordinator.dataSource());
             ASSERT_NE(list, nullptr) << "the drill-down shows no timeline row's transactions";
             ASSERT_FALSE(list->accountID().isEmpty());
             about = list->accountID();
             // The row's own span is remembered with its id, as a timeline row lists a part of the
             // report's period and not the whole of it.
             listedFrom = list->startDate();
             listedUntil = list->endDate();
             ASSERT_FALSE(list->lineItems().isEmpty());
         },
         [&] {
             QVTAccount *same = nullptr;
             for (QVTAccount *category : {static_cast<QVTAccount *>(groceries), static_cast<QVTAccount *>(salary)})
                 if (category->uniqueID() == about)
                     same = category;
             ASSERT_NE(same, nullptr) << about.toStdString();
             // Booked in the middle of the remembered span, not three days ago as in the other
             // cases, so that it belongs to the row that was opened.
             bookIn(checking, midway(), "-7.77", same, QStringLiteral("Corner Grocer"));
         },
         [&](QVTReportCoordinator &coordinator, QVTReport &) {
             auto *list = dynamic_cast<QVTExpenseTableReportLineItemSubreportData *>(coordinator.dataSource());
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->accountID(), about);
             EXPECT_EQ(list->lineItems().size(), storedLinesIn(about));
         }},
        {"forecast", 15, [](QVTReportViewController &report, QVTReportMultiPageView &pages) {
             return clickATableRow(report, pages, QStringLiteral("summary_table"));
         },
         [&](QVTReportCoordinator &coordinator) {
             auto *list = dynamic_cast<QVTForecastReportLineItemTableData *>(coordinator.dataSource());
             ASSERT_NE(list, nullptr) << "the drill-down shows no forecast account's transactions";
             ASSERT_FALSE(list->accountID().isEmpty());
             about = list->accountID();
             listedFrom = list->date();
             listedUntil = list->endDate();
         },
         [&] {
             // Here the id is an account's, not a category's, so the extra entry is booked
             // directly on that account and storedLinesIn() counts the account's own lines.
             QVTPrimaryAccount *same = package()->primaryAccountForId(about);
             ASSERT_NE(same, nullptr) << about.toStdString();
             bookIn(same, midway(), "-7.77", groceries, QStringLiteral("Corner Grocer"));
         },
         [&](QVTReportCoordinator &coordinator, QVTReport &) {
             auto *list = dynamic_cast<QVTForecastReportLineItemTableData *>(coordinator.dataSource());
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->accountID(), about);
             EXPECT_EQ(list->lineItems().size(), storedLinesIn(about));
             for (QVTLineItem *line : list->lineItems())
                 EXPECT_EQ(line->account() ? line->account()->uniqueID() : QString(), about);
         }},
        {"investments", 5, clickASlice,
         [&](QVTReportCoordinator &coordinator) {
             auto *holdings = dynamic_cast<QVTSecurityReportTableData *>(coordinator.dataSource());
             ASSERT_NE(holdings, nullptr) << "the drill-down shows no holdings";
             ASSERT_TRUE(holdings->securities().has_value());
             // Still holds what the previous kind remembered, so it is emptied before the search.
             // Otherwise a page without a holding row could pass with an old value.
             about.clear();
             for (const QVTReportSecurityInfo &row : *holdings->securities())
                 if (row.rowType == QVTReportSecurityInfo::Holding)
                     about = row.securityID;
             ASSERT_EQ(about, acme->uniqueID());
         },
         [&] { buy(today.addDays(-3), "3"); },
         [&](QVTReportCoordinator &coordinator, QVTReport &shown) {
             auto *holdings = dynamic_cast<QVTSecurityReportTableData *>(coordinator.dataSource());
             ASSERT_NE(holdings, nullptr);
             ASSERT_TRUE(holdings->securities().has_value());
             // Optional, so that a page without the holding's row is told apart from a row that
             // shows zero shares.
             std::optional<Decimal> shownShares;
             for (const QVTReportSecurityInfo &row : *holdings->securities())
                 if (row.rowType == QVTReportSecurityInfo::Holding && row.securityID == about)
                     shownShares = row.shares;
             ASSERT_TRUE(shownShares.has_value());
             EXPECT_EQ(shownShares->toString(), storedShares(about, shown.endDate()).toString());
         }},
        {"securities", 12, [](QVTReportViewController &report, QVTReportMultiPageView &pages) {
             return clickATableRow(report, pages, QStringLiteral("securities_table"));
         },
         [&](QVTReportCoordinator &coordinator) {
             auto *detail = dynamic_cast<QVTSecurityDetailReportData *>(coordinator.dataSource());
             ASSERT_NE(detail, nullptr) << "the drill-down shows no security's details";
             // The page is about a single security, and the id is what has to lead back to it once
             // the objects have been replaced.
             about = detail->securityID();
             ASSERT_EQ(about, acme->uniqueID());
             ASSERT_TRUE(detail->securityDetailInfo().has_value());
         },
         [&] { buy(today.addDays(-3), "3"); },
         [&](QVTReportCoordinator &coordinator, QVTReport &shown) {
             auto *detail = dynamic_cast<QVTSecurityDetailReportData *>(coordinator.dataSource());
             ASSERT_NE(detail, nullptr);
             EXPECT_EQ(detail->securityID(), about);
             // Found again in the fresh copy the report now reads.
             EXPECT_TRUE(shown.sourceAccounts().contains(detail->sourceAccount()));
             ASSERT_TRUE(detail->securityDetailInfo().has_value());
             // The detail and the held shares inside it are each optional; both are asserted in
             // turn before the shares are read.
             ASSERT_TRUE(detail->securityDetailInfo()->heldShares.has_value());
             EXPECT_EQ(detail->securityDetailInfo()->heldShares->toString(), storedShares(about, shown.endDate()).toString());
         }},
        {"tax", 9, [](QVTReportViewController &report, QVTReportMultiPageView &pages) {
             return clickATableRow(report, pages, QString::fromLatin1(QVTInvestmentReportData::kSummaryTableId));
         },
         [&](QVTReportCoordinator &coordinator) {
             auto *gains = dynamic_cast<QVTCapitalGainsReportTableData *>(coordinator.dataSource());
             ASSERT_NE(gains, nullptr) << "the drill-down shows no capital gains";
             ASSERT_TRUE(gains->capGainsSummaryInfos().has_value());
             // There has to be a sale on the page before the reload. With none, a page that stayed
             // empty could agree with a period without sales.
             ASSERT_FALSE(shownSales(*gains).isZero());
         },
         [&] { trade(today.addDays(-3), "Sell", "-1"); },
         [&](QVTReportCoordinator &coordinator, QVTReport &shown) {
             auto *gains = dynamic_cast<QVTCapitalGainsReportTableData *>(coordinator.dataSource());
             ASSERT_NE(gains, nullptr);
             ASSERT_TRUE(gains->capGainsSummaryInfos().has_value());
             // The table's sign for a sale is not relied on: the absolute sum is compared with the
             // positive count from the file. The first saved case sells one more share, so 2
             // become 3 where both sales lie in the period.
             EXPECT_EQ(shownSales(*gains).abs().toString(), storedSales(shown).toString());
         }},
        {"net worth", 3, clickASlice,
         [&](QVTReportCoordinator &coordinator) {
             auto *sub = dynamic_cast<QVTNetWorthReportSubreportData *>(coordinator.dataSource());
             ASSERT_NE(sub, nullptr) << "the drill-down shows no account type";
             ASSERT_TRUE(sub->useAccountType());
             about.clear();
             // Takes the last account row other than Brokerage. That account holds shares valued
             // by price, while the check compares a row with the account's plain balance.
             for (const QVTNetWorthSummaryInfo &row : sub->netWorthSummaryInfos())
                 if (row.rowType == QVTNetWorthSummaryInfo::AccountRow && row.account && row.account->name() != QLatin1String("Brokerage"))
                     about = row.account->name();
             ASSERT_FALSE(about.isEmpty()) << "the drilled-down type lists no cash account";
         },
         [&] {
             QVTPrimaryAccount *same = package()->primaryAccountForName(about);
             ASSERT_NE(same, nullptr) << about.toStdString();
             bookIn(same, today.addDays(-3), "123.45", salary, QStringLiteral("Employer"));
         },
         [&](QVTReportCoordinator &coordinator, QVTReport &shown) {
             auto *sub = dynamic_cast<QVTNetWorthReportSubreportData *>(coordinator.dataSource());
             ASSERT_NE(sub, nullptr);
             const auto stored = readBack();
             // Set when the remembered account turns up among the rows. Without it the loop could
             // pass on a page that no longer lists that account.
             bool listed = false;
             // Each cash account's balance on the report's last day, as
             // the document read back has it.
             for (const QVTNetWorthSummaryInfo &row : sub->netWorthSummaryInfos()) {
                 if (row.rowType != QVTNetWorthSummaryInfo::AccountRow || !row.account || row.account->name() == QLatin1String("Brokerage"))
                     continue;
                 EXPECT_TRUE(shown.sourceAccounts().contains(row.account)) << row.title.toStdString();
                 QVTPrimaryAccount *account = stored->primaryAccountForName(row.account->name());
                 ASSERT_NE(account, nullptr);
                 ASSERT_TRUE(row.amount.has_value());
                 // Both sides use the same last day: the one the page itself reports, not one
                 // worked out again here.
                 EXPECT_EQ(row.amount->toString(), account->balanceByDate(sub->reportEndDate()).toString()) << row.title.toStdString();
                 listed = listed || row.account->name() == about;
             }
             EXPECT_TRUE(listed) << about.toStdString();
         }},
    };

    // The two things that make a shown report load again: the document being saved, and the report
    // preferences being changed.
    enum class Reload { Save, Preferences };
    struct Case
    {
        const char *what;
        Reload reload;
        bool wentBack; // Back was clicked after the drill-down: the page is in the Forward history
    };
    for (const Kind &kind : kinds) {
        QVTReport *report = reports()->insertNewReportName(QString::fromLatin1(kind.name), kind.type, usd);
        report->setSemanticDateOption(10);
        save();
        // All four cases run on the same report and leave their page and history behind, which is
        // why each begins by going back to the first page.
        for (const Case &c : {Case{"a save on the drilled-down page", Reload::Save, false},
                              Case{"a save after Back", Reload::Save, true},
                              Case{"a change of the report preferences on the drilled-down page", Reload::Preferences, false},
                              Case{"a change of the report preferences after Back", Reload::Preferences, true}}) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            controller->selectReport(report);
            ASSERT_NE(shownReport(), nullptr);
            QVTReportViewController *shown = shownReport();
            QVTReportCoordinator &coordinator = shown->reportCoordinator();
            // Back to the report's first page, as the last case left it.
            while (coordinator.canGoBack()) {
                QTest::mouseClick(shown->view()->findChild<QAbstractButton *>(QStringLiteral("navigationBack")), Qt::LeftButton);
                QCoreApplication::processEvents();
            }
            QVTReportMultiPageView *pages = waitForPages();
            ASSERT_NE(pages, nullptr);
            ASSERT_TRUE(kind.drill(*shown, *pages)) << "nothing to drill down into";
            // 0 is the report itself and 1 the page opened from it. The count of pages back is
            // what the reload must preserve.
            ASSERT_EQ(coordinator.currentReportIndex(), 1u) << "the click drilled down nowhere";
            // The drilled-down page loads its own data, and remember reads its rows, so the
            // loading has to be over first.
            waitForPages();
            kind.remember(coordinator);
            // The ASSERTs in the table's steps return from the step alone. This check ends the
            // test, so no later step works with a value that was not remembered.
            if (HasFatalFailure())
                return;
            if (c.wentBack) {
                auto *back = shown->view()->findChild<QAbstractButton *>(QStringLiteral("navigationBack"));
                ASSERT_TRUE(back && back->isEnabled());
                QTest::mouseClick(back, Qt::LeftButton);
                QCoreApplication::processEvents();
                ASSERT_EQ(coordinator.currentReportIndex(), 0u);
            }

            // Read before the reload is set off. A reload that is over by the time the wait begins
            // still counts, because the number has then already grown.
            const int reloads = shown->session().reloadCount();
            // Just the save case books another entry. A preferences change reloads the same
            // document, so its check compares with the file as last saved.
            if (c.reload == Reload::Save) {
                kind.oneMore();
                if (HasFatalFailure())
                    return;
                ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Save")));
            } else {
                mirvo::NotificationCenter::defaultCenter().postNotification(
                    {QString::fromLatin1(kQVTReportPreferencesDidChangeNotificationName), nullptr, {}});
            }
            ASSERT_TRUE(waitFor([&] { return shown->session().reloadCount() > reloads; })) << "no reload";
            waitForPages();
            // The reload must keep the same view controller. The coordinator reference taken above
            // belongs to it and is used in the lines that follow.
            ASSERT_EQ(shownReport(), shown);

            // Where the person was is where the report must still be: on page 1 with Back
            // available, or on page 0 with the opened page waiting under Forward.
            EXPECT_EQ(coordinator.currentReportIndex(), c.wentBack ? 0u : 1u);
            EXPECT_EQ(coordinator.canGoBack(), !c.wentBack);
            EXPECT_EQ(coordinator.canGoForward(), c.wentBack);
            // Goes forward to the page that was in the history while the report reloaded, so that
            // the check covers a page that was not on screen at that moment.
            if (c.wentBack) {
                auto *forward = shown->view()->findChild<QAbstractButton *>(QStringLiteral("navigationForward"));
                ASSERT_TRUE(forward && forward->isEnabled());
                QTest::mouseClick(forward, Qt::LeftButton);
                QCoreApplication::processEvents();
                waitForPages();
                ASSERT_EQ(coordinator.currentReportIndex(), 1u);
            }
            // Hands over the session's present report, not the one inserted above, because its
            // period and its accounts are those the page was just built from.
            kind.check(coordinator, *shown->session().report());
        }
        saveScreenshot(window, QStringLiteral("report-reload-keeps-drill-down-%1").arg(kind.type));
    }
}


// --- figures resting on a missing exchange rate ------------------------------------------

// A figure and what is said about it where it is shown.
struct ShownFigure
{
    // Left empty by the net worth pane, which draws its figures as bars.
    QString text;
    // The tool tip of a row or the text of a note below the figure; empty when nothing is said.
    QString note;
};

TEST_F(ReportsInUseTest, EveryPaneMarksAFigureThatCountsAMissingExchangeRateAsOne)
{
    Error error;
    QVTCurrency *eur = package()->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), &error);
    QVTPrimaryAccount *euros = package()->insertNewPrimaryAccount(
        QStringLiteral("Euro Savings"), QVTPrimaryAccount::sourceAccountTypes().constFirst(), eur, &error);
    QVTGroupAccount *family = package()->insertNewGroupAccount(QStringLiteral("Family"), &error);
    ASSERT_TRUE(eur && euros && family) << error.localizedDescription().toStdString();
    QVTLineItem *line = euros->insertNewTransaction(QDateTime(QDate::currentDate().addDays(-2), QTime(12, 0)));
    line->transaction()->beginEditing();
    line->setTransactionAmount(Decimal::fromString(QStringLiteral("100.00")));
    line->transaction()->orderedLineItems().at(1)->setAccount(salary);
    line->transaction()->endEditing();
    book(QDate::currentDate().addDays(-2), Decimal::fromString(QStringLiteral("250.00")), salary);
    // Both accounts go into one group, so the group's figure has to add euros to dollars and rests
    // on the missing rate.
    ASSERT_TRUE(euros->moveToGroupAccount(family, 0, &error)) << error.localizedDescription().toStdString();
    ASSERT_TRUE(checking->moveToGroupAccount(family, 1, &error)) << error.localizedDescription().toStdString();
    save();
    // The balances are worked out on a queue. Waiting for it and then processing the events lets
    // the results reach the window before anything is read.
    QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();

    // No EUR/USD rate: the 100 € count as $100.00 beside the $250.00.
    const QString note = QStringLiteral("Some amounts were converted without an exchange rate (EUR/USD).");
    // 350 is 100 + 250, the euros counted one to one. The text comes from the currency's own
    // formatter, so the test does not depend on how amounts are written.
    const QString figure = usd->currencyFormatter().stringFromNumber(Decimal::fromString(QStringLiteral("350")));
    auto *panes = dynamic_cast<QVTMainAuxiliaryViewController *>(controller->auxiliaryPane());
    ASSERT_NE(panes, nullptr);

    // Each place comes with a way to read it that can be repeated, since waitFor() calls it again
    // and again and the whole table is used once without the rate and once with it.
    const struct
    {
        const char *where;
        std::function<ShownFigure()> read;
    } places[] = {
        {"the source list's group row",
         [&] {
             for (QTreeView *tree : window->findChildren<QTreeView *>()) {
                 auto *model = qobject_cast<QVTMainSourceListModel *>(tree->model());
                 if (!model)
                     continue;
                 // The group may sit below another row, so the match goes through the whole tree.
                 // It asks for one exact hit on the shown name.
                 const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Family"),
                                                            1, Qt::MatchRecursive | Qt::MatchExactly);
                 if (!found.isEmpty())
                     return ShownFigure{found.first().data(QVTMainSourceListModel::SubtitleRole).toString(),
                                        found.first().data(Qt::ToolTipRole).toString()};
             }
             // A text that no figure can equal, so that a missing row shows up by name in the
             // failure message.
             return ShownFigure{QStringLiteral("(no Family row)"), {}};
         }},
        {"the account manager's group row",
         [&] {
             if (!choose(QStringLiteral("Accounts"), QStringLiteral("Account Manager…")))
                 return ShownFigure{};
             QVTAccountManagerWindowController *sheet = nullptr;
             for (QWidget *top : QApplication::topLevelWidgets())
                 if (auto *found = qobject_cast<QVTAccountManagerWindowController *>(top); found && found->isVisible())
                     sheet = found;
             if (!sheet)
                 return ShownFigure{QStringLiteral("(no Account Manager)"), {}};
             ShownFigure shown{QStringLiteral("(no Family row)"), {}};
             // The list's index is used as the table's row, and -1 for an account that is not
             // listed is ruled out first. The third column, index 2, carries the figure and its
             // tool tip.
             const int row = int(sheet->listedAccounts().indexOf(family));
             if (row >= 0 && sheet->table()->item(row, 2))
                 shown = {sheet->table()->item(row, 2)->text(), sheet->table()->item(row, 2)->toolTip()};
             // Closed after every reading, because the next one opens the sheet anew from the
             // menu.
             sheet->reject();
             QCoreApplication::processEvents();
             return shown;
         }},
        {"the summary pane's net worth",
         [&] {
             // Steps through the panes with the button until the wanted one is current. Its note
             // has to be on screen, as isVisible() is false for a label in a hidden pane.
             while (panes->currentViewController() != panes->summaryViewController())
                 QTest::mouseClick(panes->nextViewButton(), Qt::LeftButton);
             QVTMainSummaryAuxiliaryViewController *summary = panes->summaryViewController();
             return ShownFigure{summary->sumTotalField()->text(),
                                summary->missingRatesNoteField()->isVisible() ? summary->missingRatesNoteField()->text()
                                                                             : QString()};
         }},
        {"the net worth pane",
         [&] {
             while (panes->currentViewController() != panes->netWorthViewController())
                 QTest::mouseClick(panes->nextViewButton(), Qt::LeftButton);
             QVTMainNetWorthChartAuxiliaryViewController *chart = panes->netWorthViewController();
             // The bars carry no figure as text: the note is under them and
             // on them.
             QLabel *shown = chart->missingRatesNoteField();
             // The note is passed on just when the label is showing and the chart's tool tip says
             // the same. If either is missing the result is empty and the comparison fails.
             return ShownFigure{{}, shown && shown->isVisible() && chart->barChartView()->toolTip() == shown->text()
                                        ? shown->text()
                                        : QString()};
         }},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.where);
        // The panes compute on a worker.
        waitFor([&] { return place.read().note == note; });
        // Read once more after the wait, whether that succeeded or ran out of time, so that a
        // failure shows the text actually on screen.
        const ShownFigure shown = place.read();
        if (QLatin1String(place.where) != QLatin1String("the net worth pane"))
            EXPECT_EQ(shown.text.toStdString(), (QStringLiteral("\u2248 ") + figure).toStdString());
        EXPECT_EQ(shown.note.toStdString(), note.toStdString());
    }
    // Nothing owed is in euros: the liabilities rest on no missing rate.
    EXPECT_FALSE(panes->summaryViewController()->totalLiabilitiesField()->text().contains(QChar(0x2248)))
        << panes->summaryViewController()->totalLiabilitiesField()->text().toStdString();
    saveScreenshot(window, QStringLiteral("missing-rate-marks"));

    // With the rate stored, every figure is plain again: 100 € at 1.5.
    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD"),
                                                               Decimal::fromString(QStringLiteral("1.5")),
                                                               package()->managedObjectContext());
    // The save stores the rate, and the wait for the queue after it lets the figures be worked out
    // anew, as was done before the first round.
    save();
    QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
    // 100 at 1.5 is 150, and with the 250 dollars 400. The marked figure was 350, so a place that
    // lost its mark but kept the old sum still fails.
    const QString converted = usd->currencyFormatter().stringFromNumber(Decimal::fromString(QStringLiteral("400")));
    for (const auto &place : places) {
        SCOPED_TRACE(QStringLiteral("%1, with the rate").arg(QLatin1String(place.where)).toStdString());
        waitFor([&] { return place.read().note.isEmpty(); });
        // An empty note alone does not prove a plain figure, since the readings that find nothing
        // have none either; the text compared next does.
        const ShownFigure shown = place.read();
        if (QLatin1String(place.where) != QLatin1String("the net worth pane"))
            EXPECT_EQ(shown.text.toStdString(), converted.toStdString());
        EXPECT_TRUE(shown.note.isEmpty()) << shown.note.toStdString();
    }
}

// The balance sheet as a person copies it from the shown report: the
// table's view takes Ctrl+C and leaves tab-separated rows on the clipboard.
QStringList copiedBalanceSheet(QVTReportMultiPageView &pages)
{
    for (QVTReportTableView *table : pages.findChildren<QVTReportTableView *>()) {
        if (!table->isVisible() || table->table().objectId() != QLatin1String("net_worth_table"))
            continue;
        // Emptied first, so that a copy that does nothing cannot be mistaken for this one through
        // text left by an earlier call.
        QApplication::clipboard()->clear();
        table->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        // Empty lines are dropped, which makes the last entry of the list the last real row of the
        // sheet; a check on the grand total depends on that.
        return QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return {};
}

// The cells of the copied row whose title is `title`; empty when none is.
QStringList copiedRow(const QStringList &rows, const QString &title)
{
    // The first cell must equal the title in full, so asking for "TOTAL - US Dollar" does not
    // return the grand total's row. value(0) gives an empty string where a row has no cells.
    for (const QString &row : rows) {
        const QStringList cells = row.split(QLatin1Char('\t'));
        if (cells.value(0) == title)
            return cells;
    }
    return {};
}

// €1,000 without a EUR/USD rate count as $1,000 in the Net Worth report:
// the figures that count them are marked, the report says why, and the
// euro total, the dollar total and the grand total are told apart. The
// figures are those of the document read back from disk; with the rate
// stored every figure is plain and converted by it.
TEST_F(ReportsInUseTest, TheNetWorthReportMarksWhatItConvertedWithoutARateAndNamesItsGrandTotal)
{
    Error error;
    QVTCurrency *eur = package()->insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"), &error);
    QVTPrimaryAccount *euros = package()->insertNewPrimaryAccount(
        QStringLiteral("Euro Savings"), QVTPrimaryAccount::sourceAccountTypes().constFirst(), eur, &error);
    ASSERT_TRUE(eur && euros) << error.localizedDescription().toStdString();
    QVTLineItem *line = euros->insertNewTransaction(QDateTime(QDate::currentDate().addDays(-3), QTime(12, 0)));
    line->transaction()->beginEditing();
    line->setTransactionAmount(Decimal::fromString(QStringLiteral("1000.00")));
    line->transaction()->orderedLineItems().at(1)->setAccount(salary);
    line->transaction()->endEditing();
    book(QDate::currentDate().addDays(-3), Decimal::fromString(QStringLiteral("500.00")), salary);
    QVTReport *report = reports()->insertNewReportName(QStringLiteral("Worth"), 3, usd);
    report->setSemanticDateOption(10);
    save();

    // What the document on disk holds: each account's balance in its own currency.
    auto readBack = makeDocumentPackage();
    // Read before a rate exists, and the balances are kept in each account's own currency. They
    // serve both halves of the test.
    ASSERT_TRUE(readBack->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    // Adds up all lines of the account without a date limit. An account that is not found gives
    // zero, and for the euros the assertion after it rules that out.
    const auto balanceOnDisk = [&](const char *name) {
        Decimal sum;
        if (QVTPrimaryAccount *account = readBack->primaryAccountForName(QString::fromUtf8(name)))
            for (QVTLineItem *each : account->orderedLineItems())
                sum = sum + each->transactionAmount();
        return sum;
    };
    const Decimal inEuros = balanceOnDisk("Euro Savings");
    const Decimal inDollars = balanceOnDisk("Checking");
    ASSERT_EQ(inEuros.toString(), QStringLiteral("1000"));
    const auto dollars = [&](const Decimal &amount) { return usd->currencyFormatter().stringFromNumber(amount); };
    const auto euroText = [&](const Decimal &amount) { return eur->currencyFormatter().stringFromNumber(amount); };
    const QString approx = QStringLiteral("\u2248 ");
    const QString note = QStringLiteral("Some amounts were converted without an exchange rate (EUR/USD).");

    controller->selectReport(report);
    QVTReportMultiPageView *pages = waitForPages();
    ASSERT_NE(pages, nullptr);
    saveScreenshot(window, QStringLiteral("net-worth-missing-rate"));
    QStringList sheet = copiedBalanceSheet(*pages);
    ASSERT_FALSE(sheet.isEmpty()) << "no balance sheet to copy";
    // The rows expected while the rate is missing: what contains euros is marked, what is in
    // dollars alone is not. The grand total counts 500 + 1000 and so is marked at 1500.
    const struct
    {
        const char *title;
        // Null for the grand total, which spans both currencies and has no amount in one of its
        // own; the loop then leaves that comparison out.
        QString amount;
        QString converted;
    } withoutRate[] = {
        {"Euro Savings", euroText(inEuros), approx + dollars(inEuros)},
        {"Total Cash Assets - Euro", euroText(inEuros), approx + dollars(inEuros)},
        {"TOTAL - Euro", euroText(inEuros), approx + dollars(inEuros)},
        {"Checking", dollars(inDollars), dollars(inDollars)},
        {"Total Cash Assets - US Dollar", dollars(inDollars), dollars(inDollars)},
        {"TOTAL - US Dollar", dollars(inDollars), dollars(inDollars)},
        {"GRAND TOTAL - US Dollar", QString(), approx + dollars(inDollars + inEuros)},
    };
    for (const auto &row : withoutRate) {
        SCOPED_TRACE(row.title);
        const QStringList cells = copiedRow(sheet, QString::fromUtf8(row.title));
        ASSERT_FALSE(cells.isEmpty()) << sheet.join(QLatin1Char('\n')).toStdString();
        // contains() compares whole cells, so a marked figure does not pass for a plain one, nor
        // the other way round. In which column the figure stands is left open.
        EXPECT_TRUE(cells.contains(row.converted)) << cells.join(QLatin1Char('|')).toStdString();
        if (!row.amount.isNull())
            EXPECT_TRUE(cells.contains(row.amount)) << cells.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(sheet.last().section(QLatin1Char('\t'), 0, 0), QStringLiteral("GRAND TOTAL - US Dollar"));
    // filter() looks for the text inside a row, so it finds "TOTAL - US Dollar" both by itself and
    // within "GRAND TOTAL - US Dollar". The cash assets row is written "Total" and is not among
    // them.
    EXPECT_EQ(sheet.filter(QStringLiteral("TOTAL - US Dollar")).size(), 2) << "the dollar total and the grand total";
    // The report says why, on its page as printed.
    interaction.savePath = home.path(QStringLiteral("net-worth-missing-rate.pdf"));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export as PDF…")));
    // The page's text breaks lines where it likes: compared without blanks.
    const auto unspaced = [](QString text) { return text.remove(QLatin1Char(' ')); };
    // firstPageText() has already turned line breaks into blanks. With the blanks removed on both
    // sides, neither a wrapped line nor uneven spacing can hide the note.
    const QString printed = firstPageText(interaction.savePath);
    EXPECT_TRUE(unspaced(printed).contains(unspaced(note))) << printed.toStdString();

    // With the rate stored the report reloads plain: €1,000 at 1.5 are $1,500.
    QVTCurrencyExchangeRate::insertNewCurrencyExchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("USD"),
                                                               Decimal::fromString(QStringLiteral("1.5")),
                                                               package()->managedObjectContext());
    save();
    const Decimal converted = inEuros * Decimal::fromString(QStringLiteral("1.5"));
    // The reload takes its time, so the sheet is copied again until the euro account's row shows
    // the new figure. The last copy stays in sheet, and the checks after the wait read that one.
    ASSERT_TRUE(waitFor([&] {
        QVTReportMultiPageView *shown = waitForPages();
        sheet = shown ? copiedBalanceSheet(*shown) : QStringList();
        return copiedRow(sheet, QStringLiteral("Euro Savings")).contains(dollars(converted));
    })) << sheet.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(sheet.join(QLatin1Char('\n')).contains(QChar(0x2248))) << sheet.join(QLatin1Char('\n')).toStdString();
    // 500 and the converted 1500 make 2000, the sum that the last row has to show without a mark.
    EXPECT_TRUE(copiedRow(sheet, QStringLiteral("GRAND TOTAL - US Dollar")).contains(dollars(inDollars + converted)))
        << sheet.join(QLatin1Char('\n')).toStdString();
    interaction.savePath = home.path(QStringLiteral("net-worth-with-rate.pdf"));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export as PDF…")));
    EXPECT_FALSE(unspaced(firstPageText(interaction.savePath)).contains(unspaced(note)));
}

} // namespace

// --- the probe's report data, as the report view computes it ----------------------------

QJsonObject probeAnswerTo(const QJsonObject &request)
{
    // Sends one request and takes its one answer. If no answer came, value(0) gives an empty
    // object, whose "ok" reads as false, so the calling test stops at its own check. The program's
    // path is set when the tests are built.
    return testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {request}).value(0);
}

namespace {

// A stored report that includes scheduled transactions shows a schedule's
// occurrences in its period; report.incomeExpense for that report shows the
// same spending.
TEST_F(ReportsInUseTest, AStoredReportsScheduledPostingsAreInTheProbesDataAsInTheWindow)
{
    const QDate today = QDate::currentDate();
    book(today.addDays(-1), Decimal::fromString(QStringLiteral("-12.34")), groceries);
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package());
    ASSERT_NE(templates, nullptr);
    QVTTransactionTemplate *weekly = templates->insertNewTemplateForMatch(nullptr);
    weekly->setTitle(QStringLiteral("Market"));
    weekly->setAmount(Decimal::fromString(QStringLiteral("-45.67")));
    // A template's first line takes the category, unlike a booked transaction, where the account's
    // own line comes first and the category goes to the second.
    weekly->orderedLineItems().first()->setAccount(groceries);
    QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(checking);
    // The schedule says when and on which account, the template what is booked. Without this link
    // the schedule would have no amount or category to post.
    schedule->setTransactionTemplate(weekly);
    schedule->setNextDate(QDateTime(today.addDays(3), QTime(12, 0)));
    // A month up to today and on: the custom range forward.
    QVTReport *report = reports()->insertNewReportName(QStringLiteral("Coming"), 1, usd);
    report->setSemanticDateOption(13);
    report->setDateIntervalType(2);
    report->setDurationIntervalType(2);
    report->setDateIntervalCount(-1);
    report->setDurationIntervalCount(0);
    report->setDateRoundDirection(2);
    report->setIncludeScheduledTransactions(true);
    report->setIncludeUncategorizedLineItems(true);
    // The probe is given the file's path and the report's id, so the report and its schedule must
    // be on disk before it is asked.
    save();

    controller->selectReport(report);
    ASSERT_NE(waitForPages(), nullptr);
    auto *shown = dynamic_cast<QVTExpenseReportData *>(shownReport()->reportCoordinator().dataSource());
    ASSERT_NE(shown, nullptr);
    const Decimal inWindow = shown->expensesSummary();
    // At least one occurrence must have been posted in the window. Otherwise both sides could
    // agree without any scheduled spending in them.
    ASSERT_GT(shownReport()->session().postedScheduledTransactionCount(), 0) << "the window posted no occurrence";

    const QJsonObject answer = probeAnswerTo({{QStringLiteral("op"), QStringLiteral("report.incomeExpense")},
                                              {QStringLiteral("path"), path},
                                              {QStringLiteral("password"), QJsonValue()},
                                              {QStringLiteral("report"), report->uniqueID()}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    // The amounts arrive as text and are added as decimals, so no rounding of binary fractions
    // comes in. Signs are dropped on both sides, as the comparison is about the size of the
    // spending.
    Decimal inProbe;
    for (const QJsonValue &slice : answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("expenses")).toArray())
        inProbe = inProbe + Decimal::fromString(slice.toObject().value(QStringLiteral("convertedAmount")).toString()).abs();
    EXPECT_EQ(inProbe.toString(), inWindow.abs().toString());
}

// A report made with New Report… and the probe's request of the same
// choices without a stored report show the same slices: a schedule due
// within the period is posted in both, and an uncategorized payment stays
// out of both while its box is left unticked. Its slice opens the same
// transactions as report.transactions lists.
TEST_F(ReportsInUseTest, TheProbesReportOfTheAssistantsChoicesIsTheReportTheAssistantMakes)
{
    const QDate today = QDate::currentDate();
    // Ten days ahead, so that a period going back from this day contains both the past payments
    // and the occurrence due in three days.
    const QDate lastDay = today.addDays(10);
    // Thirty days back, the last day included, begin 19 days before today: 10 - 29 = -19. The
    // payments of two and three days ago lie inside.
    constexpr int days = 30;
    book(today.addDays(-2), Decimal::fromString(QStringLiteral("-12.34")), groceries);
    // No category is given. Were uncategorized payments included, the 7.50 would add a slice of
    // its own and the expected list below would no longer match.
    book(today.addDays(-3), Decimal::fromString(QStringLiteral("-7.50")), nullptr);
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package());
    ASSERT_NE(templates, nullptr);
    QVTTransactionTemplate *market = templates->insertNewTemplateForMatch(nullptr);
    market->setTitle(QStringLiteral("Market"));
    market->setAmount(Decimal::fromString(QStringLiteral("-45.67")));
    market->orderedLineItems().first()->setAccount(groceries);
    QVTScheduleMatchTemplate *schedule = templates->insertNewScheduleMatchTemplate(checking);
    schedule->setTransactionTemplate(market);
    schedule->setNextDate(QDateTime(today.addDays(3), QTime(12, 0)));
    save();

    beginCustomIncomeAndExpenseReport(days, 5, false, lastDay); // days up to the last day
    ASSERT_FALSE(HasFatalFailure());
    QVTAssistantWindowController *sheet = assistant();
    ASSERT_NE(sheet, nullptr);
    QCheckBox *scheduled = nullptr;
    // The box is found by its label without the shortcut mark, and must be showing on the current
    // step.
    for (QCheckBox *box : sheet->findChildren<QCheckBox *>())
        if (box->isVisible() && box->text().remove(QLatin1Char('&')) == QStringLiteral("Include scheduled transactions"))
            scheduled = box;
    ASSERT_NE(scheduled, nullptr);
    // On its box: the check box is as wide as its row.
    QTest::mouseClick(scheduled, Qt::LeftButton, {}, QPoint(8, scheduled->height() / 2));
    // Confirms that the click landed on the box itself. If it had not, the report would be made
    // without the schedule and fail much later.
    ASSERT_TRUE(scheduled->isChecked());
    nameTheReportAndFinish(QStringLiteral("Coming"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(waitForPages(), nullptr);
    auto *shown = dynamic_cast<QVTExpenseReportData *>(shownReport()->reportCoordinator().dataSource());
    ASSERT_NE(shown, nullptr);
    ASSERT_GT(shownReport()->session().postedScheduledTransactionCount(), 0) << "the window posted no occurrence";
    // Each slice becomes a short text of title and amount, so two lists compare in one step, order
    // included, and a failure prints both in full.
    const auto slices = [](const QVTExpenseReportData::SummaryInfos &infos) {
        QStringList listed;
        for (const auto &info : infos)
            listed.append(info.title + QLatin1Char('=') + info.convertedAmount.toString());
        return listed;
    };
    const QStringList windowExpenses = slices(shown->expenses());
    const QStringList windowIncomes = slices(shown->incomes());
    // 12.34 booked and 45.67 from the schedule make 58.01. This settles the window's own result
    // before the probe's is held against it.
    ASSERT_EQ(windowExpenses, QStringList{QStringLiteral("Groceries=58.01")}) << "the window's own report";
    save();

    // Asks with the same choices instead of a report's id. The period is half-open like the stored
    // one: 1 - 30 = -29 days from the last day gives the first, and the end is the day after the
    // last.
    const QJsonObject answer = probeAnswerTo(
        {{QStringLiteral("op"), QStringLiteral("report.incomeExpense")},
         {QStringLiteral("path"), path},
         {QStringLiteral("password"), QJsonValue()},
         {QStringLiteral("start"), lastDay.addDays(1 - days).toString(Qt::ISODate)},
         {QStringLiteral("end"), lastDay.addDays(1).toString(Qt::ISODate)},
         {QStringLiteral("scheduled"), true},
         {QStringLiteral("title"), QStringLiteral("Coming")}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    // Writes the slices in the same form as the window's, so that the two lists can be compared
    // directly.
    const auto probeSlices = [&result](const char *key) {
        QStringList listed;
        for (const QJsonValue &slice : result.value(QLatin1String(key)).toArray())
            listed.append(slice.toObject().value(QStringLiteral("title")).toString() + QLatin1Char('=')
                          + slice.toObject().value(QStringLiteral("convertedAmount")).toString());
        return listed;
    };
    EXPECT_EQ(probeSlices("expenses"), windowExpenses);
    EXPECT_EQ(probeSlices("incomes"), windowIncomes);
    EXPECT_EQ(result.value(QStringLiteral("regions")).toObject().value(QStringLiteral("report_title")).toString(),
              QStringLiteral("Coming - Income & Expense Report"));

    // The slice opens the same transactions in the window and in the probe,
    // the scheduled one among them.
    ASSERT_TRUE(clickASlice(*shownReport(), *waitForPages()));
    auto *list = dynamic_cast<QVTLineItemTableData *>(shownReport()->reportCoordinator().dataSource());
    ASSERT_NE(list, nullptr) << "the slice opened no transactions";
    // The page's rows load after the click. Both conditions are needed, since the copy stays empty
    // until the rows are there.
    ASSERT_TRUE(waitFor([&] { return !shownReport()->reportCoordinator().loadingData() && !list->copyText().isEmpty(); }));
    const QString windowCopy = list->copyText();
    EXPECT_TRUE(windowCopy.contains(QStringLiteral("Market"))) << windowCopy.toStdString();
    const QJsonObject listed = probeAnswerTo(
        {{QStringLiteral("op"), QStringLiteral("report.transactions")},
         {QStringLiteral("path"), path},
         {QStringLiteral("password"), QJsonValue()},
         {QStringLiteral("account"), QStringLiteral("Groceries")},
         {QStringLiteral("start"), lastDay.addDays(1 - days).toString(Qt::ISODate)},
         {QStringLiteral("end"), lastDay.addDays(1).toString(Qt::ISODate)},
         {QStringLiteral("scheduled"), true}});
    ASSERT_TRUE(listed.value(QStringLiteral("ok")).toBool()) << QJsonDocument(listed).toJson().toStdString();
    // The whole copied text must agree, so the rows, their order and the way amounts are written
    // are all compared at once.
    EXPECT_EQ(listed.value(QStringLiteral("result")).toObject().value(QStringLiteral("copy")).toString().toStdString(),
              windowCopy.toStdString());

    // The request made its report in a copy: the document holds the
    // window's report alone.
    auto readBack = makeDocumentPackage();
    Error error;
    ASSERT_TRUE(readBack->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    // The file was last saved before the probe was asked. If a request had stored a report of its
    // own, the file would now hold one more than the open document.
    EXPECT_EQ(QVTAccountsPackageReports::reportsFeaturePackage(*readBack)->orderedReports().size(),
              reports()->orderedReports().size());
}

} // namespace

