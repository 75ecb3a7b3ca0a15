// Daily use that must lose nothing: envelopes filled while another window of
// the document saves record exactly the fill typed; a schedule skipped in
// Confirm Scheduled Transactions stays listed at its next date while all
// schedules are shown; a new schedule's payee and amount reach the
// summary's Upcoming lines once saved; a calendar that takes no event is
// said once and leaves each schedule its event; what the template editor
// holds typed, or the transaction a schedule is made from, is what the
// Upcoming lines read once the schedule is saved; a missing exchange rate
// marks only the figures that rest on one. Figures are read back from the
// saved document.

#include "WalkHarness.h"
#include "WalkReportPages.h"

#include "QVTBudgetCashFlowTransactionWindowController.h"
#include "QVTBudgetViewController.h"
#include "QVTScheduledTransactionsConfirmationWindowController.h"
#include "QVTTransactionTableViewController.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QPushButton>
#include <QTableView>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>

using namespace walk;

// Named apart: the walk's files are built as one unit.
namespace walkdaily {

constexpr auto kBudgetName = "Daily Plan";

// A budget of this month: Salary holding 1,000 of cash, two expense envelopes.
QJsonObject makeBudget(const QString &package)
{
    const auto envelope = [](const char *account, bool expense, const char *payment, const char *opening) {
        return QJsonObject{{QStringLiteral("account"), QString::fromLatin1(account)},
                           {QStringLiteral("expense"), expense},
                           {QStringLiteral("paymentAmount"), QString::fromLatin1(payment)},
                           {QStringLiteral("itemPeriod"), 2},
                           {QStringLiteral("itemFrequency"), 1},
                           {QStringLiteral("paymentIntervalDue"), 0},
                           {QStringLiteral("accumulatesBalance"), false},
                           // Negative while the envelope holds cash.
                           {QStringLiteral("openingBalance"), QString::fromLatin1(opening)}};
    };
    const QDate today = QDate::currentDate();
    return askProbe({{QStringLiteral("op"), QStringLiteral("budget.create")},
                     {QStringLiteral("path"), package},
                     {QStringLiteral("name"), QString::fromLatin1(kBudgetName)},
                     {QStringLiteral("currency"), QStringLiteral("USD")},
                     {QStringLiteral("period"), 2},
                     {QStringLiteral("startDate"), QDate(today.year(), today.month(), 1).toString(Qt::ISODate)},
                     {QStringLiteral("sourceAccounts"), QJsonValue()},
                     {QStringLiteral("items"),
                      QJsonArray{envelope("Groceries", true, "400", "0"), envelope("Dining", true, "100", "0"),
                                 envelope("Salary", false, "3000", "-1000")}},
                     {QStringLiteral("cashFlows"), QJsonArray{}}});
}

// The cash moves of the saved document: per move, its envelopes' flows
// ("account amount"), sorted.
QList<QStringList> savedMoves(const QString &package)
{
    QList<QStringList> moves;
    for (const QJsonValue &move : budgetPeriodNow(package, QString::fromLatin1(kBudgetName)).value(QStringLiteral("transactions")).toArray()) {
        QStringList flows;
        for (const QJsonValue &flow : move.toObject().value(QStringLiteral("flows")).toArray()) {
            const QJsonObject each = flow.toObject();
            const QJsonValue amount = each.value(QStringLiteral("amount"));
            flows.append(each.value(QStringLiteral("account")).toString() + QLatin1Char(' ')
                         + (amount.isString() ? amount.toString() : QString::number(amount.toDouble())));
        }
        flows.sort();
        moves.append(flows);
    }
    return moves;
}

// The saves of the document, as every window of it hears them.
class SaveCounter
{
public:
    explicit SaveCounter(QVTAccountsPackage *package)
    {
        m_observer = mirvo::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTAccountsPackageDidSave), package, [this](const mirvo::Notification &) { ++saves; });
    }
    int saves = 0;

private:
    mirvo::ObserverToken m_observer;
};

int rowOf(QTableWidget *table, const QString &name)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0) && table->item(row, 0)->text() == name)
            return row;
    return -1;
}

// A cell's amount typed as a person does: a double click, the text
// replaced, Return (unless what comes next ends the edit).
void typeAmount(QTableWidget *table, int row, const QString &amount, bool pressReturn = true)
{
    const QRect cell = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    pause(50);
    QWidget *editor = QApplication::focusWidget();
    if (auto *field = qobject_cast<QLineEdit *>(editor))
        field->selectAll();
    QTest::keyClicks(editor, amount);
    if (pressReturn)
        QTest::keyClick(editor, Qt::Key_Return);
    pause(50);
}

// The known state with the budget, as Documents/<name>.mirvo, opened: its
// window, or null (the budget not made: said).
QMainWindow *startWithBudget(Walk &walk, const QString &name, QString *package)
{
    *package = QDir(homePath()).filePath(QStringLiteral("Documents/%1.mirvo").arg(name));
    if (!copyPackage(knownStatePackage(), *package))
        return nullptr;
    const QJsonObject made = makeBudget(*package);
    if (!made.value(QStringLiteral("ok")).toBool()) {
        ADD_FAILURE() << QJsonDocument(made).toJson().toStdString();
        return nullptr;
    }
    walk.start({*package});
    return walk.waitForDocumentWindow(name);
}

// The budget's row clicked, its envelopes' tab chosen and its Fill
// Envelopes button clicked: the sheet, or null. `view` gets the budget view.
QVTBudgetCashFlowTransactionWindowController *openFillSheet(QMainWindow *window, QWidget **view = nullptr)
{
    QWidget *shown = nullptr;
    if (!Walk::clickSourceListRow(window, QString::fromLatin1(kBudgetName))
        || !waitFor([&] { return (shown = shownChild(window, QStringLiteral("QVTBudgetView"))) != nullptr; }, 60000))
        return nullptr;
    if (view)
        *view = shown;
    // The fill is offered on the envelopes' tab.
    auto *tabs = shown->findChild<QTabBar *>();
    if (!tabs)
        return nullptr;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    pause(100);
    if (!clickButtonWhenReady(window, QStringLiteral("#fillEnvelopesButton")))
        return nullptr;
    return qobject_cast<QVTBudgetCashFlowTransactionWindowController *>(
        waitForWindow(QStringLiteral("#QVTBudgetCashFlowTransactionWindow")));
}

// Each envelope's cell typed, in order; false when the sheet lacks one.
bool typeFill(QTableWidget *rows, const QList<std::pair<QString, QString>> &amounts)
{
    for (const auto &[envelope, amount] : amounts) {
        const int row = rowOf(rows, envelope);
        if (row < 0)
            return false;
        typeAmount(rows, row, amount);
    }
    return true;
}

QWidget *confirmationRowsTable(QWidget *sheet, QTableView **rows)
{
    *rows = nullptr;
    for (QTableView *each : sheet->findChildren<QTableView *>())
        if (each->isVisible() && each->model())
            *rows = each;
    return *rows;
}

// The schedule editor set to a monthly schedule from Checking, confirmed by
// hand (so that opening the document posts nothing), saved and closed.
::testing::AssertionResult saveAMonthlyScheduleConfirmedByHand(QWidget *schedules)
{
    if (!scheduleMonthlyFromChecking(schedules))
        return ::testing::AssertionFailure() << "a monthly schedule from Checking";
    auto *confirm = qobject_cast<QCheckBox *>(shownChild(schedules, QStringLiteral("reminderCheckBox")));
    if (!confirm)
        return ::testing::AssertionFailure() << "no confirmation box";
    QTest::mouseClick(confirm, Qt::LeftButton);
    if (!clickButtonWhenReady(schedules, QStringLiteral("#saveButton")))
        return ::testing::AssertionFailure() << "no Save to click";
    if (!waitFor([&] { return !schedules->isVisible(); }))
        return ::testing::AssertionFailure() << "the schedule editor stays open";
    return ::testing::AssertionSuccess();
}

// The summary pane's Upcoming lines as shown, first to last.
QStringList upcomingLines(QMainWindow *window)
{
    QStringList lines;
    for (int line = 1; line <= 3; ++line)
        if (auto *label = window->findChild<QLabel *>(QStringLiteral("scheduledTranTextField%1").arg(line)))
            lines.append(label->text());
    return lines;
}

// A report made through Reports' new report assistant as a person does:
// the type whose title holds `type` picked with the keys, Return through
// every step taking what it proposes, the name typed. False when a step
// never came.
bool makeReportThroughTheAssistant(QMainWindow *window, const QString &type, const QString &name)
{
    if (!chooseCommand(window, QStringLiteral("makeNewReport:")))
        return false;
    const QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    if (!assistant)
        return false;
    auto *types = waitForShownChild<QComboBox>(assistant, QStringLiteral("typePopUpButton"));
    const int wanted = types ? types->findText(type, Qt::MatchContains) : -1;
    if (wanted < 0)
        return false;
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Home);
    for (int step = 0; step < types->count() && types->currentIndex() != wanted; ++step)
        QTest::keyClick(types, Qt::Key_Down);
    pause(100);
    QLineEdit *field = nullptr;
    for (int page = 1; page <= 8 && !field; ++page) {
        pressKey(Qt::Key_Return, Qt::NoModifier, 300);
        field = qobject_cast<QLineEdit *>(shownChild(assistant, QStringLiteral("reportName")));
    }
    if (!field)
        return false;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, name);
    for (int page = 1; page <= 3 && assistant && assistant->isVisible(); ++page)
        pressKey(Qt::Key_Return, Qt::NoModifier, 400);
    return waitFor([&] { return !assistant || !assistant->isVisible(); }) && laidOutPages(window);
}

} // namespace walkdaily

// The fill typed in the sheet survives the refreshes that saves from
// another window of the document bring (a save asked for there, and the
// autosave of a change made there), and Done records exactly it.
TEST(WalkDailyUseTest, TheFillTypedIsRecordedWhileAnotherWindowSaves)
{
    using namespace walkdaily;
    Walk walk(QStringLiteral("daily-fill"));
    QString package;
    QMainWindow *window = startWithBudget(walk, QStringLiteral("Fill"), &package);
    ASSERT_TRUE(window);
    ASSERT_TRUE(savedMoves(package).isEmpty());

    // A second window of the document: Checking's register.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Accounts/Open in New Window")));
    QMainWindow *other = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *each : visibleWindows())
            if (auto *main = qobject_cast<QMainWindow *>(each); main && main != window && main->windowTitle().contains(QStringLiteral("Checking")))
                other = main;
        return other != nullptr;
    })) << "a window of Checking";
    walk.shot(QStringLiteral("second-window"), other);

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget *view = nullptr;
    auto *sheet = openFillSheet(window, &view);
    ASSERT_TRUE(sheet);
    QTableWidget *rows = sheet->tableView();
    ASSERT_TRUE(typeFill(rows, {{QStringLiteral("Groceries"), QStringLiteral("123.45")}, {QStringLiteral("Dining"), QStringLiteral("20")}}));
    const int groceries = rowOf(rows, QStringLiteral("Groceries"));
    const int dining = rowOf(rows, QStringLiteral("Dining"));
    walk.shot(QStringLiteral("fill-typed"), sheet);
    const QString remaining = sheet->remainingText();

    // Saves from the other window while the sheet is open: asked for, and
    // the autosave of a change of its order.
    QVTAccountsPackage *book = qobject_cast<QVTBudgetViewController *>(view)->session().accountsPackage();
    ASSERT_TRUE(book);
    SaveCounter counter(book);
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    ASSERT_TRUE(Walk::chooseMenuItem(other, QStringLiteral("View/Sort By/Payee")));
    pause(300);
    ASSERT_TRUE(Walk::chooseMenuItem(other, QStringLiteral("File/Save")));
    pause(300);
    ASSERT_TRUE(Walk::chooseMenuItem(other, QStringLiteral("View/Sort By/Date")));
    pause(300);
    ASSERT_TRUE(Walk::chooseMenuItem(other, QStringLiteral("File/Save")));
    // The budget view refreshes 0.1 s after the last save.
    pause(600);
    EXPECT_GE(counter.saves, 1) << "the other window saved the document";
    walk.shot(QStringLiteral("after-saves"), sheet);

    ASSERT_TRUE(sheet->isVisible()) << "the sheet stays up";
    EXPECT_EQ(rowOf(rows, QStringLiteral("Groceries")), groceries);
    // The cells as typed, with or without the currency's sign.
    const auto amountIn = [&](int row) { return rows->item(row, 1)->text().remove(QLatin1Char('$')).toDouble(); };
    EXPECT_EQ(amountIn(groceries), 123.45);
    EXPECT_EQ(amountIn(dining), 20.0);
    EXPECT_EQ(sheet->remainingText(), remaining);

    window->activateWindow();
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("Done")));
    ASSERT_TRUE(waitFor([&] { return !findWindow(QStringLiteral("#QVTBudgetCashFlowTransactionWindow")); }));
    // The budget view saves the move it made.
    QList<QStringList> moves;
    EXPECT_TRUE(waitFor([&] { return !(moves = savedMoves(package)).isEmpty(); }, 10000)) << "the saved document holds the move";
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.first(), (QStringList{QStringLiteral("Dining -20"), QStringLiteral("Groceries -123.45"),
                                          QStringLiteral("Salary 143.45")}));
    walk.shot(QStringLiteral("filled"), window);
}

// A typo in an amount cell is said in one sentence and kept for correcting;
// Done waits until the cell reads, and then records what was corrected.
TEST(WalkDailyUseTest, AFillAmountThatIsNoAmountIsSaidAndKeptUntilCorrected)
{
    using namespace walkdaily;
    Walk walk(QStringLiteral("daily-fill-typo"));
    QString package;
    QMainWindow *window = startWithBudget(walk, QStringLiteral("Typo"), &package);
    ASSERT_TRUE(window);
    auto *sheet = openFillSheet(window);
    ASSERT_TRUE(sheet);
    QTableWidget *rows = sheet->tableView();
    ASSERT_TRUE(typeFill(rows, {{QStringLiteral("Groceries"), QStringLiteral("0")}, {QStringLiteral("Dining"), QStringLiteral("0")}}));
    const int groceries = rowOf(rows, QStringLiteral("Groceries"));
    const QString remaining = sheet->remainingText();

    // Each typo is refused alike, whether Return or a click on Done ends it.
    struct Typo
    {
        const char *typed;
        bool doneEndsIt;
    };
    for (const Typo &typo : {Typo{"12x", false}, Typo{"4O.5", true}, Typo{"--", false}}) {
        SCOPED_TRACE(typo.typed);
        const QString typed = QString::fromLatin1(typo.typed);
        typeAmount(rows, groceries, typed, !typo.doneEndsIt);
        if (typo.doneEndsIt) {
            ASSERT_TRUE(clickButton(sheet, QStringLiteral("Done")));
            pause(100);
        }
        walk.shot(QStringLiteral("typo"), sheet);
        ASSERT_TRUE(sheet->isVisible()) << "the sheet stays up";
        EXPECT_EQ(rows->item(groceries, 1)->text(), typed) << "the text stays for correcting";
        EXPECT_EQ(sheet->errorText(), QString::fromUtf8("\u201c%1\u201d is not an amount.").arg(typed));
        EXPECT_EQ(sheet->remainingText(), remaining) << "the typo counts nothing";
        ASSERT_TRUE(clickButton(sheet, QStringLiteral("Done")));
        pause(100);
        ASSERT_TRUE(sheet->isVisible()) << "Done waits while the cell is no amount";
    }

    typeAmount(rows, groceries, QStringLiteral("40.5"));
    EXPECT_EQ(sheet->errorText(), QString()) << "the sentence goes with the typo";
    walk.shot(QStringLiteral("corrected"), sheet);
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("Done")));
    ASSERT_TRUE(waitFor([&] { return !findWindow(QStringLiteral("#QVTBudgetCashFlowTransactionWindow")); }));
    QList<QStringList> moves;
    EXPECT_TRUE(waitFor([&] { return !(moves = savedMoves(package)).isEmpty(); }, 10000)) << "the saved document holds the move";
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves.first(), (QStringList{QStringLiteral("Groceries -40.5"), QStringLiteral("Salary 40.5")}));
}

// Listing all schedules, Skip moves the rent on and leaves it listed at its
// next date; the saved document holds that date.
TEST(WalkDailyUseTest, ASkippedScheduleStaysListedAtItsNextDateUnderAllScheduled)
{
    using namespace walkdaily;
    Walk walk(QStringLiteral("daily-skip"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Skip.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const auto scheduleDates = [&] {
        const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
        QMap<QString, QStringList> dates;
        for (const QJsonValue &each : dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray()) {
            QStringList days;
            for (const QJsonValue &day : each.toObject().value(QStringLiteral("schedules")).toArray())
                days.append(day.toString());
            if (!days.isEmpty())
                dates.insert(each.toObject().value(QStringLiteral("title")).toString(), days);
        }
        return dates;
    };
    const QMap<QString, QStringList> before = scheduleDates();
    ASSERT_FALSE(before.isEmpty()) << "the known state keeps schedules";
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Skip"));
    ASSERT_TRUE(window);

    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Transactions/Confirm Scheduled Transactions…")));
    QWidget *sheet = waitForWindow(QStringLiteral("#QVTScheduledTransactionsConfirmationWindow"));
    ASSERT_TRUE(sheet);
    auto *all = qobject_cast<QToolButton *>(shownChild(sheet, QStringLiteral("allScheduledSegment")));
    ASSERT_TRUE(all);
    QTest::mouseClick(all, Qt::LeftButton);
    QTableView *rows = nullptr;
    ASSERT_TRUE(waitFor([&] { return confirmationRowsTable(sheet, &rows) && rows->model()->rowCount() == before.size(); }))
        << "one row per schedule: every one shows its next occurrence";
    const int count = rows->model()->rowCount();
    walk.shot(QStringLiteral("all-scheduled"), sheet);

    // The first row chosen and skipped.
    const QRect first = rows->visualRect(rows->model()->index(0, 1));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(rows->viewport()->width() / 2, first.top() + first.height() / 4));
    pause(100);
    QMap<QString, QStringList> after;
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("#skipButton")));
    ASSERT_TRUE(waitFor([&] { return (after = scheduleDates()) != before; })) << "the skip is saved";
    pause(200);
    walk.shot(QStringLiteral("skipped"), sheet);
    EXPECT_EQ(rows->model()->rowCount(), count) << "the skipped schedule is still listed";
    QString moved;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (after.value(it.key()) != it.value())
            moved = it.key();
    ASSERT_FALSE(moved.isEmpty());
    const QDate was = QDate::fromString(before.value(moved).first(), Qt::ISODate);
    const QDate now = QDate::fromString(after.value(moved).first(), Qt::ISODate);
    EXPECT_GT(now, was);

    // The list shows it at that date: a row dated the saved next date.
    auto *controller = qobject_cast<QVTScheduledTransactionsConfirmationWindowController *>(sheet);
    ASSERT_TRUE(controller);
    QStringList shown;
    for (const QVTLineItem *row : controller->transactionTableViewController()->visibleLineItems())
        shown.append(row->transaction()->date().toLocalTime().date().toString(Qt::ISODate) + QLatin1Char(' ')
                     + row->transaction()->title());
    EXPECT_TRUE(shown.contains(now.toString(Qt::ISODate) + QLatin1Char(' ') + moved))
        << now.toString(Qt::ISODate).toStdString() << " " << moved.toStdString() << " among: "
        << shown.join(QStringLiteral(" | ")).toStdString();
    clickButtonWhenReady(sheet, QStringLiteral("#doneButton"));
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
}

// A new scheduled transaction, made as a person does (the schedule first,
// then its payee and amount): the summary's first Upcoming line shows the
// payee and amount as soon as the template is saved, as the saved document
// holds them.
TEST(WalkDailyUseTest, ANewSchedulesPayeeAndAmountReachTheUpcomingLinesOnceSaved)
{
    using namespace walkdaily;
    Walk walk(QStringLiteral("daily-upcoming"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Upcoming.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Upcoming"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return !upcomingLines(window).value(0).isEmpty(); })) << "the summary's Upcoming lines";
    const QStringList before = upcomingLines(window);

    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Scheduled Transactions")));
    QVTTransactionTemplateView *templates = shownTemplateView(window);
    ASSERT_TRUE(templates);
    ASSERT_TRUE(clickButtonWhenReady(templates, QStringLiteral("#addTemplateButton")));
    QWidget *schedules = waitForScheduleEditor();
    ASSERT_TRUE(schedules);
    ASSERT_TRUE(saveAMonthlyScheduleConfirmedByHand(schedules));

    QVTTransactionTemplateTableView &table = templates->table();
    auto *editor = waitForShownChild<QVTTransactionTemplateEditorView>(&table, QString());
    ASSERT_TRUE(editor);
    typeOverAndTab(editor->payeeField, QStringLiteral("Water Works"));
    typeOverAndTab(editor->debitAmountField, QStringLiteral("45.50"));
    ASSERT_TRUE(waitFor([&] { return editor->saveButton->isVisible(); }));
    QTest::mouseClick(editor->saveButton, Qt::LeftButton);

    // Due today, it comes before the known state's schedules.
    QString first;
    EXPECT_TRUE(waitFor([&] { return (first = upcomingLines(window).value(0)).contains(QStringLiteral("Water Works")); }))
        << first.toStdString() << " (before: " << before.join(QStringLiteral(" | ")).toStdString() << ")";
    EXPECT_TRUE(first.contains(QStringLiteral("45.50"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("No payee"))) << first.toStdString();
    walk.shot(QStringLiteral("upcoming"), window);

    // The saved document holds the template the line shows.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    pause(300);
    bool saved = false;
    EXPECT_TRUE(waitFor([&] {
        const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
        for (const QJsonValue &each : dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray())
            if (each.toObject().value(QStringLiteral("title")).toString() == QStringLiteral("Water Works")
                && !each.toObject().value(QStringLiteral("schedules")).toArray().isEmpty())
                saved = true;
        return saved;
    })) << "the saved document holds the scheduled template";
}

// A calendar that takes no event while the document opens: the postings of
// the open are made and saved, each schedule keeps the event it had (none
// is left without one), and one alert says why, however many schedules it
// refused.
TEST(WalkDailyUseTest, ACalendarThatTakesNoEventIsSaidOnceAndEachScheduleKeepsItsEvent)
{
    using namespace walkdaily;
    Walk walk(QStringLiteral("daily-calendar"));
    const QDir home(homePath());
    const QString package = home.filePath(QStringLiteral("Documents/Events.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QString calendars = home.filePath(QStringLiteral("Calendars"));
    const QByteArray savedRoot = qgetenv("MIRVO_CALENDAR_STORE");
    qputenv("MIRVO_CALENDAR_STORE", calendars.toLocal8Bit());
    const auto restoreRoot = qScopeGuard([&] {
        if (savedRoot.isNull())
            qunsetenv("MIRVO_CALENDAR_STORE");
        else
            qputenv("MIRVO_CALENDAR_STORE", savedRoot);
    });
    // Two schedules due today, posted without asking, each with its event.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const char *title : {"Water", "Power"}) {
        const QJsonObject added = askProbe(
            {{QStringLiteral("op"), QStringLiteral("doc.addTemplate")},
             {QStringLiteral("path"), package},
             {QStringLiteral("title"), QString::fromLatin1(title)},
             {QStringLiteral("amount"), QStringLiteral("-40")},
             {QStringLiteral("schedules"),
              QJsonArray{QJsonObject{{QStringLiteral("account"), QStringLiteral("Checking")},
                                     {QStringLiteral("nextDate"), today},
                                     {QStringLiteral("interval"), 2},
                                     {QStringLiteral("multiplier"), 1},
                                     {QStringLiteral("unlimited"), true},
                                     {QStringLiteral("reminder"), false},
                                     {QStringLiteral("calendar"), QStringLiteral("Bills")}}}}});
        ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    }
    const auto savedSchedules = [&] {
        QMap<QString, QJsonObject> schedules;
        const QJsonObject listed = askProbe({{QStringLiteral("op"), QStringLiteral("doc.templates")}, {QStringLiteral("path"), package}});
        for (const QJsonValue &each : listed.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray())
            for (const QJsonValue &schedule : each.toObject().value(QStringLiteral("schedules")).toArray())
                schedules.insert(each.toObject().value(QStringLiteral("title")).toString(), schedule.toObject());
        return schedules;
    };
    const QMap<QString, QJsonObject> before = savedSchedules();
    ASSERT_FALSE(before.value(QStringLiteral("Water")).value(QStringLiteral("eventID")).toString().isEmpty());
    ASSERT_FALSE(before.value(QStringLiteral("Power")).value(QStringLiteral("eventID")).toString().isEmpty());
    const QString bills = QDir(calendars).filePath(QStringLiteral("Bills"));
    const QStringList eventsBefore = QDir(bills).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    ASSERT_EQ(eventsBefore.size(), 2);

    // The calendar's folder takes no file (also for root).
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), bills}) != 0)
        GTEST_SKIP() << "this system cannot make a folder unwritable";
    const auto unlock = qScopeGuard([&] { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), bills}); });

    // Every alert the open shows, as it shows.
    QStringList alerts;
    QSet<QMessageBox *> seen;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *each : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(each); box && box->isVisible() && !seen.contains(box)) {
                seen.insert(box);
                alerts.append(box->text());
            }
    });
    watch.start();
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Events"));
    ASSERT_TRUE(window);
    QMap<QString, QJsonObject> after;
    ASSERT_TRUE(waitFor([&] {
        after = savedSchedules();
        return after.value(QStringLiteral("Water")).value(QStringLiteral("nextDate")) != before.value(QStringLiteral("Water")).value(QStringLiteral("nextDate"))
               && after.value(QStringLiteral("Power")).value(QStringLiteral("nextDate")) != before.value(QStringLiteral("Power")).value(QStringLiteral("nextDate"));
    }, 20000)) << "the open posted both and saved";
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); })) << "the failure is said";
    pause(500);
    walk.shot(QStringLiteral("calendar-alert"), window);
    int calendarAlerts = 0;
    for (const QString &alert : alerts)
        if (alert.contains(QStringLiteral("calendar event")))
            ++calendarAlerts;
    EXPECT_EQ(calendarAlerts, 1) << alerts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(alerts.value(0).startsWith(QStringLiteral("The calendar event of a scheduled transaction couldn't be saved")))
        << alerts.join(QStringLiteral(" | ")).toStdString();
    for (QMessageBox *box : std::as_const(seen))
        if (box && box->isVisible())
            box->accept();

    // Each schedule keeps the event it had, in the saved document and on disk.
    for (const QString &title : {QStringLiteral("Water"), QStringLiteral("Power")})
        EXPECT_EQ(after.value(title).value(QStringLiteral("eventID")), before.value(title).value(QStringLiteral("eventID")))
            << title.toStdString();
    EXPECT_EQ(QDir(bills).entryList(QDir::Files | QDir::Hidden, QDir::Name), eventsBefore);
}

// A card in euros that holds nothing and one in yen that holds 5,000, with
// no rate for either: the Net Worth report and the debt and liability
// report, made through the window, mark the yen card's figures "≈" and
// not the euro card's, and their subtitles name the yen's missing rate
// alone.
TEST(WalkDailyUseTest, OnlyFiguresThatRestOnAMissingRateAreMarkedAndTheSubtitleSaysWhy)
{
    using namespace walkdaily;
    Walk walk(QStringLiteral("daily-rates"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Cards.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QJsonObject rates = askProbe({{QStringLiteral("op"), QStringLiteral("doc.rates")}, {QStringLiteral("path"), package}});
    ASSERT_TRUE(rates.value(QStringLiteral("result")).toObject().value(QStringLiteral("rates")).toArray().isEmpty())
        << "the known state keeps no exchange rate";
    for (const auto &[name, currency, balance] : {std::tuple{"Euro Card", "EUR", "0"}, std::tuple{"Yen Card", "JPY", "-5000"}}) {
        const QJsonObject made = askProbe({{QStringLiteral("op"), QStringLiteral("newaccount.run")},
                                           {QStringLiteral("path"), package},
                                           {QStringLiteral("name"), QString::fromLatin1(name)},
                                           {QStringLiteral("type"), 2},
                                           {QStringLiteral("currency"), QString::fromLatin1(currency)},
                                           {QStringLiteral("route"), QStringLiteral("notAtFI")},
                                           {QStringLiteral("balance"), QString::fromLatin1(balance)},
                                           {QStringLiteral("date"), QStringLiteral("2025-01-02")},
                                           {QStringLiteral("end"), QStringLiteral("done")}});
        ASSERT_TRUE(made.value(QStringLiteral("ok")).toBool()) << QJsonDocument(made).toJson().toStdString();
    }
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Cards"));
    ASSERT_TRUE(window);
    const QString why = QStringLiteral("Some amounts were converted without an exchange rate (JPY/USD).");
    const QChar approx(0x2248);

    // The lines of the report that name a card, and the whole text.
    const auto cardLines = [](const QStringList &lines, const QString &card) {
        QStringList found;
        for (const QString &line : lines)
            if (line.contains(card))
                found.append(line);
        return found;
    };
    struct Case {
        const char *type;
        const char *name;
    };
    for (const Case &each : {Case{"Net Worth", "Cards Worth"}, Case{"Liabilit", "Cards Debt"}}) {
        SCOPED_TRACE(each.type);
        ASSERT_TRUE(makeReportThroughTheAssistant(window, QString::fromLatin1(each.type), QString::fromLatin1(each.name)));
        walk.shot(QString::fromLatin1(each.name).replace(QLatin1Char(' '), QLatin1Char('-')), window);
        const QStringList lines = exportedLines(
            window, QDir(homePath()).filePath(QString::fromLatin1(each.name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".pdf")));
        ASSERT_FALSE(lines.isEmpty()) << "the report exported as PDF holds text";
        // The subtitle may wrap: its words are read as one text.
        const QString all = lines.join(QLatin1Char(' ')).simplified().replace(QStringLiteral("/ "), QStringLiteral("/"));
        EXPECT_TRUE(all.contains(why)) << all.toStdString();
        EXPECT_FALSE(all.contains(QStringLiteral("EUR/"))) << "the euro card converts nothing: " << all.toStdString();
        const QStringList yen = cardLines(lines, QStringLiteral("Yen Card"));
        const QStringList euro = cardLines(lines, QStringLiteral("Euro Card"));
        ASSERT_FALSE(yen.isEmpty()) << all.toStdString();
        for (const QString &line : yen)
            EXPECT_TRUE(line.contains(approx)) << "converted without a rate: " << line.toStdString();
        for (const QString &line : euro)
            EXPECT_FALSE(line.contains(approx)) << "holds nothing: " << line.toStdString();
    }
}

// What a person typed into a template's editor is in its schedule once the
// schedule is saved, without the editor's own Save: a new memorized
// template given a schedule, and a new scheduled transaction whose payee
// and amount are typed while its schedule window is open. The summary's
// first Upcoming line shows them, the editor holds nothing unsaved, and
// the saved document's template has them with its schedule.
TEST(WalkDailyUseTest, WhatTheTemplateEditorHoldsIsInTheScheduleSaved)
{
    using namespace walkdaily;
    const struct {
        const char *name;
        const char *list;
        bool windowFirst; // the list's "+" opens the schedule window at once
    } roads[] = {{"memorized", "Transaction Templates", false}, {"scheduled", "Scheduled Transactions", true}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        Walk walk(QStringLiteral("daily-typed-%1").arg(QString::fromLatin1(road.name)));
        const QString package =
            QDir(homePath()).filePath(QStringLiteral("Documents/Typed-%1.mirvo").arg(QString::fromLatin1(road.name)));
        ASSERT_TRUE(copyPackage(knownStatePackage(), package));
        walk.start({package});
        QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Typed-%1").arg(QString::fromLatin1(road.name)));
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitFor([&] { return !upcomingLines(window).value(0).isEmpty(); })) << "the summary's Upcoming lines";

        ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromLatin1(road.list)));
        QVTTransactionTemplateView *templates = shownTemplateView(window);
        ASSERT_TRUE(templates);
        ASSERT_TRUE(clickButtonWhenReady(templates, QStringLiteral("#addTemplateButton")));
        QVTTransactionTemplateTableView &table = templates->table();
        auto *editor = waitForShownChild<QVTTransactionTemplateEditorView>(&table, QString());
        ASSERT_TRUE(editor);
        QWidget *schedules = nullptr;
        if (road.windowFirst) {
            schedules = waitForScheduleEditor();
            ASSERT_TRUE(schedules);
        }
        // Typed and ended with Tab, never saved with the editor's button.
        typeOverAndTab(editor->payeeField, QStringLiteral("Water Works"));
        typeOverAndTab(editor->debitAmountField, QStringLiteral("45.50"));
        ASSERT_TRUE(waitFor([&] { return editor->saveButton->isVisible(); })) << "the editor holds the typed copy";
        if (!road.windowFirst) {
            QTest::mouseClick(editor->scheduleButton, Qt::LeftButton);
            schedules = waitForScheduleEditor();
            ASSERT_TRUE(schedules);
        }
        ASSERT_TRUE(saveAMonthlyScheduleConfirmedByHand(schedules));

        // Due today, it comes before the known state's schedules.
        QString first;
        EXPECT_TRUE(waitFor([&] { return (first = upcomingLines(window).value(0)).contains(QStringLiteral("Water Works")); }))
            << first.toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral("45.50"))) << first.toStdString();
        EXPECT_FALSE(first.contains(QStringLiteral("No payee"))) << first.toStdString();
        EXPECT_FALSE(editor->saveButton->isVisible()) << "nothing typed is left unsaved";
        walk.shot(QStringLiteral("upcoming"), window);

        // Saved by the schedule's Save alone: the document on disk has both.
        QString amount;
        bool scheduled = false;
        EXPECT_TRUE(waitFor([&] {
            const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
            for (const QJsonValue &each : dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray())
                if (each.toObject().value(QStringLiteral("title")).toString() == QStringLiteral("Water Works")) {
                    const QJsonValue figure = each.toObject().value(QStringLiteral("amount"));
                    amount = figure.isString() ? figure.toString() : QString::number(figure.toDouble());
                    scheduled = !each.toObject().value(QStringLiteral("schedules")).toArray().isEmpty();
                }
            return scheduled;
        })) << "the saved document holds the typed payee with its schedule";
        EXPECT_EQ(amount.toDouble(), -45.5) << amount.toStdString();
    }
}

// A scheduled transaction made from a register's transaction (Transactions
// > Make Scheduled Transactions): once its schedule window's Save, the first
// Upcoming line reads the transaction's payee and amount, as the saved
// document's template holds them.
TEST(WalkDailyUseTest, AScheduleMadeFromATransactionShowsItsPayeeAndAmountInTheUpcomingLines)
{
    using namespace walkdaily;
    Walk walk(QStringLiteral("daily-from-selection"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/FromSelection.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const auto savedTemplates = [&] {
        QMap<QString, QJsonObject> titled;
        const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
        for (const QJsonValue &each : dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray())
            titled.insert(each.toObject().value(QStringLiteral("title")).toString(), each.toObject());
        return titled;
    };
    const QMap<QString, QJsonObject> before = savedTemplates();
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("FromSelection"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return !upcomingLines(window).value(0).isEmpty(); })) << "the summary's Upcoming lines";

    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) && table->model()->rowCount() > 0; }));
    ASSERT_TRUE(clickRegisterRow(table, 0));
    pause(100);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Transactions/Make Scheduled Transactions")));
    QWidget *schedules = waitForScheduleEditor();
    ASSERT_TRUE(schedules) << "one transaction: its schedule window opens";
    // The template the command saved: the one title the document lacked.
    QString title;
    QJsonObject made;
    ASSERT_TRUE(waitFor([&] {
        const QMap<QString, QJsonObject> now = savedTemplates();
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (!before.contains(it.key())) {
                title = it.key();
                made = it.value();
            }
        return !title.isEmpty();
    })) << "the command saves the template";
    const QJsonValue figure = made.value(QStringLiteral("amount"));
    const QString amount = figure.isString() ? figure.toString() : QString::number(figure.toDouble());
    ASSERT_NE(amount.toDouble(), 0.0) << "the first transaction has an amount";

    ASSERT_TRUE(chooseWithKeys(qobject_cast<QComboBox *>(shownChild(schedules, QStringLiteral("accountPopUp"))),
                             QStringLiteral("Checking")));
    auto *confirm = qobject_cast<QCheckBox *>(shownChild(schedules, QStringLiteral("reminderCheckBox")));
    ASSERT_TRUE(confirm);
    if (!confirm->isChecked())
        QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(clickButtonWhenReady(schedules, QStringLiteral("#saveButton")));
    ASSERT_TRUE(waitFor([&] { return !schedules->isVisible(); }));

    // Its next date comes before the known state's schedules.
    const QString shownAmount = QLocale::c().toString(std::abs(amount.toDouble()), 'f', 2);
    QString first;
    EXPECT_TRUE(waitFor([&] { return (first = upcomingLines(window).value(0)).contains(title); }))
        << title.toStdString() << " in: " << first.toStdString();
    EXPECT_TRUE(first.contains(shownAmount)) << shownAmount.toStdString() << " in: " << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("No payee"))) << first.toStdString();
    walk.shot(QStringLiteral("upcoming"), window);
    EXPECT_TRUE(waitFor([&] { return !savedTemplates().value(title).value(QStringLiteral("schedules")).toArray().isEmpty(); }))
        << "the saved document holds the schedule";
}
