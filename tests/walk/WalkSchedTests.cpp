// Budgets and schedules as a person reaches them: removing envelopes in the
// budget view, compared with what the conformance probe does with the same
// input, and a schedule shown in a calendar folder made in Preferences, read
// back by another program.

#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include "QVTBudgetViewController.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"

#include "QVTScheduledTransactionsConfirmationWindowController.h"
#include "QVTTransactionTableViewController.h"
#include "QVTTransactionTemplateEditorController.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "windows/QVTWindowTitleRoom.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTableView>
#include <QLineEdit>

#include <QMap>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace walk;

// Named apart: the walk's files are built as one unit.
namespace walksched {

QMessageBox *shownMessageBox()
{
    for (QWidget *each : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(each); box && box->isVisible())
            return box;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (auto *box : window->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
    return nullptr;
}

constexpr auto kBudgetName = "Household Plan";

// A monthly budget of this month with two expense envelopes and one of
// income, made in the document by the probe before the window opens it.
QJsonObject makeBudget(const QString &package)
{
    return makeMonthlyBudget(package, QString::fromLatin1(kBudgetName),
                             {{"Groceries", true, "400"}, {"Dining", true, "100"}, {"Salary", false, "3000"}});
}

// The envelopes the document holds, by list and category, as the probe reads them.
QStringList envelopesOf(const QString &package)
{
    const QJsonObject period = budgetPeriodNow(package, QString::fromLatin1(kBudgetName));
    QStringList envelopes;
    for (const char *list : {"income", "expense"})
        for (const QJsonValue &each : period.value(QLatin1String(list)).toArray())
            envelopes.append(QString::fromLatin1(list) + QLatin1Char(':')
                             + each.toObject().value(QStringLiteral("account")).toString());
    envelopes.sort();
    return envelopes;
}

QString envelopeID(const QString &package, const QString &account)
{
    const QJsonObject period = budgetPeriodNow(package, QString::fromLatin1(kBudgetName));
    for (const char *list : {"income", "expense"})
        for (const QJsonValue &each : period.value(QLatin1String(list)).toArray())
            if (each.toObject().value(QStringLiteral("account")).toString() == account)
                return each.toObject().value(QStringLiteral("uniqueID")).toString();
    return {};
}

QJsonObject deleteThroughProbe(const QString &package, const QStringList &ids)
{
    return askProbe({{QStringLiteral("op"), QStringLiteral("budget.deleteItems")},
                     {QStringLiteral("path"), package},
                     {QStringLiteral("budget"), QString::fromLatin1(kBudgetName)},
                     {QStringLiteral("items"), QJsonArray::fromStringList(ids)}});
}

// The disabled case `name` of this suite in a process of its own, in English or in German.
bool runsAlone(const char *name, bool german)
{
    return runCaseInAProcessOfItsOwn(QStringLiteral("WalkSchedTest.DISABLED_") + QString::fromLatin1(name),
                                     german ? germanSession() : QProcessEnvironment());
}

// The known state with two monthly payments from Checking due today that
// ask before they post.
bool addDuePayments(const QString &package, const QList<QPair<QString, QString>> &payments)
{
    for (const auto &[title, amount] : payments) {
        const QJsonObject added = askProbe(probeRequest(
            "doc.addTemplate", {{QStringLiteral("path"), package},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("amount"), amount},
                                {QStringLiteral("schedules"),
                                 QJsonArray{QJsonObject{{QStringLiteral("account"), QStringLiteral("Checking")},
                                                        {QStringLiteral("nextDate"), QDate::currentDate().toString(Qt::ISODate)},
                                                        {QStringLiteral("interval"), 2},
                                                        {QStringLiteral("multiplier"), 1},
                                                        {QStringLiteral("unlimited"), true},
                                                        {QStringLiteral("reminder"), true}}}}}));
        if (!added.value(QStringLiteral("ok")).toBool())
            return false;
    }
    return true;
}

bool isInside(const QWidget *widget, const QWidget *container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

// Tab until `reached` holds, at most `most` times; what had the keys on the
// way, the start first.
QList<QWidget *> tabUntil(const std::function<bool()> &reached, int most = 40)
{
    QList<QWidget *> met{focused()};
    for (int i = 0; i < most && !reached(); ++i) {
        pressKey(Qt::Key_Tab, Qt::NoModifier, 20);
        met.append(focused());
    }
    return met;
}

QString namesOf(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *each : widgets)
        names.append(each ? each->objectName() : QStringLiteral("(none)"));
    return names.join(QStringLiteral(" → "));
}

// One month on by the day fields.
QDate oneMonthOn(QDate day)
{
    return QDate(day.year(), day.month(), 1).addMonths(1).addDays(day.day() - 1);
}

} // namespace walksched

// The two cases that run the disabled case `name` alone, in English and in German.
#define SCHED_IN_ENGLISH_AND_IN_GERMAN(name)                                                                           \
    TEST(WalkSchedTest, name) { EXPECT_TRUE(walksched::runsAlone(#name, false)); }                                                \
    TEST(WalkSchedTest, name##InGerman) { EXPECT_TRUE(walksched::runsAlone(#name, true)); }


// The view's remove button with nothing selected only beeps; with an
// envelope chosen in the list it asks and takes that one. The probe's
// removal, given the same choice, leaves the document as the window does.
TEST(WalkSchedTest, RemovingEnvelopesInTheBudgetViewAndThroughTheProbeLeaveTheSameBudget)
{
    Walk walk(QStringLiteral("budget-remove"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString inWindow = documents.filePath(QStringLiteral("Window.mirvo"));
    const QString byProbe = documents.filePath(QStringLiteral("Probe.mirvo"));
    for (const QString &package : {inWindow, byProbe}) {
        ASSERT_TRUE(copyPackage(knownStatePackage(), package));
        const QJsonObject made = walksched::makeBudget(package);
        ASSERT_TRUE(made.value(QStringLiteral("ok")).toBool()) << QJsonDocument(made).toJson().toStdString();
    }
    const QStringList before = walksched::envelopesOf(inWindow);
    ASSERT_EQ(before, (QStringList{"expense:Dining", "expense:Groceries", "income:Salary"}));
    const QString dining = walksched::envelopeID(byProbe, QStringLiteral("Dining"));
    ASSERT_FALSE(dining.isEmpty());

    walk.start({inWindow});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Window"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QString::fromLatin1(walksched::kBudgetName)));
    walk.shot(QStringLiteral("budget-chosen"), window);
    QWidget *shown = nullptr;
    // The view computes every envelope's figures first: slow on a busy machine.
    ASSERT_TRUE(waitFor([&] { return (shown = shownChild(window, QStringLiteral("QVTBudgetView"))) != nullptr; }, 60000));
    auto *budgetView = qobject_cast<QVTBudgetViewController *>(shown);
    ASSERT_TRUE(budgetView);
    // The lists, as a person picks their tab.
    QTabBar *tabs = budgetView->tabView()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_TRUE(waitFor([&] { return budgetView->tableView(QVTBudgetViewSession::Grid::Expense)->isVisible(); }));
    QWidget *addRemove = shownChild(budgetView, QStringLiteral("addRemoveItemsControl"));
    ASSERT_TRUE(addRemove);
    const QList<QToolButton *> buttons = addRemove->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 2);
    QToolButton *remove = buttons.at(1);
    walk.shot(QStringLiteral("lists"), window);

    // Nothing selected: the window beeps and asks nothing.
    QTest::mouseClick(remove, Qt::LeftButton);
    pause(200);
    EXPECT_FALSE(walksched::shownMessageBox()) << "nothing chosen, nothing asked";
    const QJsonObject nothing = walksched::deleteThroughProbe(byProbe, {});
    EXPECT_FALSE(nothing.value(QStringLiteral("ok")).toBool())
        << "the probe refuses as the window does: " << QJsonDocument(nothing).toJson().toStdString();
    EXPECT_EQ(walksched::envelopesOf(byProbe), before);

    // Dining chosen in the expense list, removed, the question answered.
    QTableWidget *expenses = budgetView->tableView(QVTBudgetViewSession::Grid::Expense);
    QTableWidgetItem *row = nullptr;
    for (int r = 0; r < expenses->rowCount(); ++r)
        if (expenses->item(r, 0) && expenses->item(r, 0)->text() == QStringLiteral("Dining"))
            row = expenses->item(r, 0);
    ASSERT_TRUE(row);
    QTest::mouseClick(expenses->viewport(), Qt::LeftButton, {}, expenses->visualItemRect(row).center());
    QTest::mouseClick(remove, Qt::LeftButton);
    QMessageBox *question = nullptr;
    ASSERT_TRUE(waitFor([&] { return (question = walksched::shownMessageBox()) != nullptr; }));
    walk.shot(QStringLiteral("remove-question"), window);
    QAbstractButton *confirm = nullptr;
    for (QAbstractButton *button : question->buttons())
        if (button->text() == QStringLiteral("Delete"))
            confirm = button;
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return expenses->rowCount() == 1; }));
    walk.shot(QStringLiteral("removed"), window);

    const QJsonObject removed = walksched::deleteThroughProbe(byProbe, {dining});
    ASSERT_TRUE(removed.value(QStringLiteral("ok")).toBool()) << QJsonDocument(removed).toJson().toStdString();
    const QStringList left{"expense:Groceries", "income:Salary"};
    ASSERT_TRUE(waitFor([&] { return walksched::envelopesOf(inWindow) == left; }, 10000)) << "the window saved its removal";
    EXPECT_EQ(walksched::envelopesOf(byProbe), walksched::envelopesOf(inWindow));
}

// A calendar folder made through Preferences takes the schedule's event:
// the schedule editor's box, greyed with its reason while there is no
// calendar, can then be ticked, and the event it saves is an all-day event
// on the schedule's next date as python3-icalendar reads it.
TEST(WalkSchedTest, AScheduleShownInACalendarFolderMadeThroughPreferencesReadsBackWithAnotherProgram)
{
    Walk walk(QStringLiteral("calendar-folder"));
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString package = documents.filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);

    // The Rent schedule's editor, reached as a person does.
    const auto openScheduleEditor = [&]() -> QWidget * {
        if (!Walk::clickSourceListRow(window, QStringLiteral("Scheduled Transactions")))
            return nullptr;
        QVTTransactionTemplateView *templates = shownTemplateView(window);
        if (!templates)
            return nullptr;
        QVTTransactionTemplateTableView &table = templates->table();
        qsizetype row = -1;
        const QList<QVTTransactionTemplate *> &rows = table.rows().arrangedTemplates();
        for (qsizetype r = 0; r < rows.size(); ++r)
            if (rows.at(r)->title() == QStringLiteral("Rent"))
                row = r;
        if (row < 0)
            return nullptr;
        QTest::mouseClick(table.body(), Qt::LeftButton, {}, table.rowRect(row).center().toPoint());
        QPushButton *scheduleButton = nullptr;
        if (!waitFor([&] {
                auto *editor = table.findChild<QVTTransactionTemplateEditorView *>();
                scheduleButton = editor && editor->isVisible() ? editor->scheduleButton : nullptr;
                return scheduleButton && scheduleButton->isVisible();
            }))
            return nullptr;
        QTest::mouseClick(scheduleButton, Qt::LeftButton);
        return waitForScheduleEditor();
    };

    // Before: no calendar, the box greyed and saying why.
    QWidget *schedules = openScheduleEditor();
    ASSERT_TRUE(schedules);
    auto *show = qobject_cast<QCheckBox *>(shownChild(schedules, QStringLiteral("calendarCheckBox")));
    ASSERT_TRUE(show);
    EXPECT_FALSE(show->isEnabled());
    EXPECT_TRUE(show->toolTip().contains(QStringLiteral("Preferences"))) << show->toolTip().toStdString();
    walk.shot(QStringLiteral("no-calendar"), schedules);
    ASSERT_TRUE(clickButtonWhenReady(schedules, QStringLiteral("#cancelButton")));
    ASSERT_TRUE(waitFor([&] { return !schedules->isVisible(); }));

    // Preferences: a new calendar folder, named in Qt's own save panel.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Edit/Preferences…")));
    QWidget *preferences = waitForWindow(QStringLiteral("#Preferences"));
    ASSERT_TRUE(preferences);
    if (auto *toolbar = preferences->findChild<QToolBar *>(QStringLiteral("PreferencesToolbar")))
        for (QAction *pane : toolbar->actions())
            if (pane->text().remove(QLatin1Char('&')) == QStringLiteral("General"))
                if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(pane)))
                    QTest::mouseClick(button, Qt::LeftButton);
    auto *shownFolder = qobject_cast<QLabel *>(shownChild(preferences, QStringLiteral("calendarFolder")));
    ASSERT_TRUE(shownFolder);
    EXPECT_TRUE(shownFolder->text().startsWith(QStringLiteral("None yet"))) << shownFolder->text().toStdString();
    const QString bills = QDir(homePath()).filePath(QStringLiteral("Calendars/Bills"));
    {
        WindowWatch name(QStringLiteral("New Calendar Folder"), [&](QWidget *dialog) {
            walk.shot(QStringLiteral("new-calendar-panel"), dialog);
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), bills);
        });
        ASSERT_TRUE(clickButtonWhenReady(preferences, QStringLiteral("#newCalendarFolder")));
        ASSERT_TRUE(waitFor([&] { return name.answered(); }));
    }
    ASSERT_TRUE(waitFor([&] { return shownFolder->text().startsWith(QStringLiteral("Bills in ")); }))
        << shownFolder->text().toStdString();
    EXPECT_TRUE(QFileInfo(bills).isDir());
    walk.shot(QStringLiteral("preferences"), preferences);
    preferences->close();

    // The box now ticks; Bills is the calendar; Save writes the event.
    schedules = openScheduleEditor();
    ASSERT_TRUE(schedules);
    show = qobject_cast<QCheckBox *>(shownChild(schedules, QStringLiteral("calendarCheckBox")));
    ASSERT_TRUE(show && show->isEnabled());
    QTest::mouseClick(show, Qt::LeftButton);
    ASSERT_TRUE(show->isChecked());
    auto *calendar = qobject_cast<QComboBox *>(shownChild(schedules, QStringLiteral("calendarPopUp")));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->currentText(), QStringLiteral("Bills"));
    walk.shot(QStringLiteral("show-in-calendar"), schedules);
    ASSERT_TRUE(clickButtonWhenReady(schedules, QStringLiteral("#saveButton")));
    ASSERT_TRUE(waitFor([&] { return !schedules->isVisible(); }));

    const QStringList events = QDir(bills).entryList({QStringLiteral("*.ics")}, QDir::Files);
    ASSERT_EQ(events.size(), 1) << "one event for the one schedule";
    // Read by another program: python3-icalendar.
    QProcess reader;
    // Debian's own interpreter, where its python3-icalendar lives.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    reader.start(python,
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, icalendar, datetime\n"
                                 "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                                 "ev = [c for c in cal.walk('VEVENT')][0]\n"
                                 "start = ev.decoded('DTSTART')\n"
                                 "print(str(ev.get('SUMMARY')))\n"
                                 "print(start.isoformat())\n"
                                 "print(not isinstance(start, datetime.datetime))\n"
                                 "print(str(ev.get('URL', '')))\n"),
                  QDir(bills).filePath(events.first())});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QStringList read = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(read.size(), 4);
    EXPECT_TRUE(read.at(0).startsWith(QStringLiteral("Rent "))) << read.at(0).toStdString();
    EXPECT_TRUE(read.at(0).endsWith(QStringLiteral(" Checking"))) << read.at(0).toStdString();
    EXPECT_EQ(read.at(1), QStringLiteral("2030-02-01")) << "the schedule's next date";
    EXPECT_EQ(read.at(2), QStringLiteral("True")) << "an all-day event";
    EXPECT_TRUE(read.at(3).contains(QStringLiteral("transactiontemplate"))) << read.at(3).toStdString();
}

// The sheet of due payments by keys alone: Tab goes round the filter's two
// segments, the rows, Print Check, Skip, Post and Done; Tab into the rows
// chooses the row the keys are on, the arrows and Space choose another
// without opening it; Escape in a row's editor takes back what was typed
// there and leaves the sheet open, as Return there does; Post and Skip,
// pressed with Space, act on the row so chosen. The saved register and the
// schedules' next dates are read back.
TEST(WalkSchedTest, DISABLED_TheDuePaymentsArePostedAndSkippedByKeys)
{
    Walk walk(QStringLiteral("sched-keys"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(walksched::addDuePayments(package, {{QStringLiteral("Water"), QStringLiteral("-45.50")},
                                         {QStringLiteral("Power"), QStringLiteral("-60.00")}}));
    const QStringList linesBefore = savedCheckingLines(package);
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    QTableView *rows = nullptr;
    QWidget *sheet = confirmationSheetListing(2, &rows);
    ASSERT_TRUE(sheet) << "the open asks about the two due payments";
    sheet->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == sheet; }, 3000));
    QWidget *editor = nullptr;
    for (QWidget *each : rows->viewport()->findChildren<QWidget *>())
        if (each->inherits("QVTTransactionEditorFrameView"))
            editor = each;
    ASSERT_TRUE(editor);
    const auto named = [&](const char *name) { return sheet->findChild<QWidget *>(QString::fromLatin1(name)); };
    const auto chosenRows = [&] { return rows->selectionModel()->selectedRows().size(); };
    const auto shownPayee = [&] {
        auto *payee = editor->findChild<QLineEdit *>(QStringLiteral("payeeField"));
        return payee && editor->isVisible() ? payee->text() : QString();
    };
    const auto editing = [&] {
        auto *save = editor->findChild<QWidget *>(QStringLiteral("saveButton"));
        return save && save->isVisible();
    };

    // The round from Done back to Done: every stop in its place, the rows'
    // editor between the rows and Print Check.
    named("doneButton")->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == named("doneButton"); }, 2000));
    const QList<QWidget *> round = walksched::tabUntil([&, started = false]() mutable {
        const bool back = started && focused() == named("doneButton");
        started = true;
        return back;
    });
    QStringList stops;
    for (QWidget *each : round.mid(1)) {
        if (walksched::isInside(each, editor))
            continue;
        stops.append(each ? each->objectName() : QStringLiteral("(none)"));
    }
    EXPECT_EQ(stops, (QStringList{"allScheduledSegment", "dueOnlySegment", "lineItemTableView", "printCheckButton",
                                  "skipButton", "postButton", "doneButton"}))
        << walksched::namesOf(round).toStdString();
    const auto passedTheEditor = std::any_of(round.begin(), round.end(), [&](QWidget *each) { return walksched::isInside(each, editor); });
    EXPECT_TRUE(passedTheEditor) << "the chosen row's editor is in the round: " << walksched::namesOf(round).toStdString();
    walk.shot(QStringLiteral("round"), sheet);

    // Tab into the rows: the row the keys are on is chosen.
    ASSERT_TRUE(rows->model()->rowCount() == 2);
    walksched::tabUntil([&] { return focused() == rows; });
    ASSERT_EQ(focused(), rows);
    pressKey(Qt::Key_Home);
    EXPECT_EQ(chosenRows(), 1) << "Tab and Home choose a row";
    const QString first = shownPayee();
    // Down and Space choose the other row; Space opens nothing.
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Space);
    EXPECT_EQ(chosenRows(), 1);
    EXPECT_EQ(focused(), rows) << "Space leaves the keys on the rows: " << describeWidget(focused());
    EXPECT_FALSE(editing()) << "Space opens no row for editing";
    const QString second = shownPayee();
    const QString both = first + QLatin1Char('+') + second;
    EXPECT_TRUE(both == QStringLiteral("Water+Power") || both == QStringLiteral("Power+Water")) << both.toStdString();
    walk.shot(QStringLiteral("space"), sheet);

    // Into the row's editor: an amount typed, then Escape takes it back and
    // closes the editor only; Return there leaves the sheet open too.
    const QString water = QStringLiteral("Water");
    if (shownPayee() != water)
        pressKey(Qt::Key_Up);
    ASSERT_EQ(shownPayee(), water);
    auto *amount = editor->findChild<QLineEdit *>(QStringLiteral("debitField"));
    ASSERT_TRUE(amount);
    const QString amountBefore = amount->text();
    walksched::tabUntil([&] { return focused() == amount; });
    ASSERT_EQ(focused(), amount);
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, QStringLiteral("99"));
    pause(50);
    walk.shot(QStringLiteral("typed"), sheet);
    pressKey(Qt::Key_Escape);
    pause(200);
    EXPECT_TRUE(sheet->isVisible()) << "Escape in the row's editor leaves the sheet open";
    EXPECT_EQ(focused(), rows) << "the keys are back on the rows: " << describeWidget(focused());
    EXPECT_EQ(amount->text(), amountBefore) << "what was typed is taken back";
    EXPECT_EQ(rows->model()->rowCount(), 2);
    walksched::tabUntil([&] { return focused() == amount; });
    ASSERT_EQ(focused(), amount);
    pressKey(Qt::Key_Return);
    pause(200);
    EXPECT_TRUE(sheet->isVisible()) << "Return in the row's editor leaves the sheet open";
    EXPECT_EQ(rows->model()->rowCount(), 2);
    walk.shot(QStringLiteral("escaped"), sheet);

    // Water chosen on the rows, posted with Tab to Post and Space.
    rows->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(waitFor([&] { return focused() == rows; }, 2000));
    ASSERT_EQ(shownPayee(), water);
    walksched::tabUntil([&] { return focused() == named("postButton"); });
    ASSERT_EQ(focused(), named("postButton"));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return rows->model()->rowCount() == 1; }, 5000)) << "Post took the chosen row";
    walk.shot(QStringLiteral("posted"), sheet);

    // Power, chosen as Tab comes to the rows, skipped with Space on Skip.
    walksched::tabUntil([&] { return focused() == rows; });
    ASSERT_EQ(focused(), rows);
    EXPECT_EQ(shownPayee(), QStringLiteral("Power"));
    walksched::tabUntil([&] { return focused() == named("skipButton"); });
    ASSERT_EQ(focused(), named("skipButton"));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return rows->model()->rowCount() == 0; }, 5000)) << "Skip took the chosen row";
    walk.shot(QStringLiteral("skipped"), sheet);
    walksched::tabUntil([&] { return focused() == named("doneButton"); });
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 5000));

    // Read back: Water paid once, Power not; both schedules a month on.
    const QDate today = QDate::currentDate();
    QStringList added = savedCheckingLines(package);
    for (const QString &line : linesBefore)
        added.removeOne(line);
    ASSERT_EQ(added.size(), 1) << added.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(added.first().startsWith(today.toString(Qt::ISODate))) << added.first().toStdString();
    EXPECT_TRUE(added.first().contains(QStringLiteral(" Water -45.5"))) << added.first().toStdString();
    EXPECT_EQ(savedNextDate(package, QStringLiteral("Water")), walksched::oneMonthOn(today));
    EXPECT_EQ(savedNextDate(package, QStringLiteral("Power")), walksched::oneMonthOn(today));
}

SCHED_IN_ENGLISH_AND_IN_GERMAN(TheDuePaymentsArePostedAndSkippedByKeys)

namespace walksched {

const Catalogue &catalogue()
{
    static const Catalogue shipped;
    return shipped;
}

// Reads every sheet and alert of the road in German: each one's texts and
// whether its frame has room for its whole title.
class GermanRoad
{
public:
    GermanRoad() : reader(catalogue(), ownWords()) { }

    void look(Walk &walk, const QString &where, QWidget *window)
    {
        pause(200);
        reader.readWindow(where, window);
        reader.read(where + QStringLiteral(" title"), window->windowTitle());
        if (window->width() < QVTWindowTitleRoom::neededWidth(window))
            cutTitles.append(where + QStringLiteral(": ") + QVTWindowTitleRoom::shownTitle(window));
        walk.shot(where, window);
        ++looked;
    }

    GermanReader reader;
    QStringList cutTitles;
    int looked = 0;
};

} // namespace walksched

// Every sheet and alert of the schedules' road in a German session: the
// sheet of due payments and its alert for rows of two accounts, the list of
// scheduled transactions, the schedule editor, the question about unsaved
// changes and the one before a deletion. No English word in them, and no
// title the frame cuts.
TEST(WalkSchedTest, DISABLED_TheSchedulesRoadReadsInGerman)
{
    using walksched::GermanRoad;
    matchMenuItemsAlsoBy([](const QString &english) { return walksched::catalogue().germanOf(english); });
    ASSERT_TRUE(walksched::catalogue().read());
    Walk walk(QStringLiteral("sched-de"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(walksched::addDuePayments(package, {{QStringLiteral("Water"), QStringLiteral("-45.50")}}));
    const QJsonObject savings = askProbe(probeRequest(
        "doc.addTemplate", {{QStringLiteral("path"), package},
                            {QStringLiteral("title"), QStringLiteral("Interest")},
                            {QStringLiteral("amount"), QStringLiteral("12.00")},
                            {QStringLiteral("schedules"),
                             QJsonArray{QJsonObject{{QStringLiteral("account"), QStringLiteral("Savings")},
                                                    {QStringLiteral("nextDate"), QDate::currentDate().toString(Qt::ISODate)},
                                                    {QStringLiteral("interval"), 2},
                                                    {QStringLiteral("multiplier"), 1},
                                                    {QStringLiteral("unlimited"), true},
                                                    {QStringLiteral("reminder"), true}}}}}));
    ASSERT_TRUE(savings.value(QStringLiteral("ok")).toBool());
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    GermanRoad road;

    // The sheet, then Print Check with rows of two accounts chosen.
    QTableView *rows = nullptr;
    QWidget *sheet = confirmationSheetListing(2, &rows);
    ASSERT_TRUE(sheet);
    road.look(walk, QStringLiteral("sheet"), sheet);
    rows->setFocus(Qt::TabFocusReason);
    pressKey(Qt::Key_Home);
    pressKey(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(rows->selectionModel()->selectedRows().size(), 2);
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("#printCheckButton")));
    QWidget *alert = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (auto *box : sheet->findChildren<QMessageBox *>())
            if (box->isVisible())
                alert = box;
        return alert != nullptr;
    }));
    road.look(walk, QStringLiteral("two-accounts"), alert);
    closeAsCancelled(alert);
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("#doneButton")));
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));

    // The list, its editor over Water, and the schedule editor.
    window->activateWindow();
    bool shown = false;
    for (const QString &row : walksched::catalogue().germanOf(QStringLiteral("Scheduled Transactions")))
        shown = shown || Walk::clickSourceListRow(window, row);
    ASSERT_TRUE(shown);
    QVTTransactionTemplateView *templates = shownTemplateView(window);
    ASSERT_TRUE(templates);
    QVTTransactionTemplateTableView &table = templates->table();
    qsizetype water = -1;
    for (qsizetype r = 0; r < table.rows().arrangedTemplates().size(); ++r)
        if (table.rows().arrangedTemplates().at(r)->title() == QStringLiteral("Water"))
            water = r;
    ASSERT_GE(water, 0);
    QTest::mouseClick(table.body(), Qt::LeftButton, {}, table.rowRect(water).center().toPoint());
    QVTTransactionTemplateEditorView *editor = table.editor().view();
    ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }));
    road.look(walk, QStringLiteral("schedules"), window);
    QTest::mouseClick(editor->scheduleButton, Qt::LeftButton);
    QWidget *schedules = waitForScheduleEditor();
    ASSERT_TRUE(schedules);
    road.look(walk, QStringLiteral("schedule-editor"), schedules);
    ASSERT_TRUE(clickButtonWhenReady(schedules, QStringLiteral("#cancelButton")));
    ASSERT_TRUE(waitFor([&] { return !schedules->isVisible(); }));

    // An unsaved edit, then another row: the question.
    window->activateWindow();
    typeOverAndTab(editor->memoField, QStringLiteral("Changed"));
    ASSERT_TRUE(waitFor([&] { return editor->saveButton->isVisible(); }));
    {
        WindowWatch question(QStringLiteral("#saveChangesQuestion"), [&](QWidget *box) {
            road.look(walk, QStringLiteral("save-changes"), box);
            closeAsCancelled(box);
        });
        QTest::mouseClick(table.body(), Qt::LeftButton, {}, table.rowRect(water == 0 ? 1 : 0).center().toPoint());
        EXPECT_TRUE(waitFor([&] { return question.answered(); })) << "leaving the edited row asks";
    }
    editor->revertButton->click();

    // The question before a deletion.
    {
        bool asked = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *each : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(each); box && box->isVisible() && !asked) {
                    asked = true;
                    road.look(walk, QStringLiteral("delete"), box);
                    closeAsCancelled(box);
                }
        });
        answer.start();
        ASSERT_TRUE(clickButtonWhenReady(templates, QStringLiteral("#deleteTemplateButton")));
        EXPECT_TRUE(waitFor([&] { return asked; })) << "deleting asks first";
    }
    EXPECT_TRUE(table.rows().arrangedTemplates().size() > water) << "cancelled, nothing is deleted";

    EXPECT_EQ(road.looked, 6);
    EXPECT_TRUE(road.reader.found().isEmpty()) << road.reader.foundLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(road.cutTitles.isEmpty()) << road.cutTitles.join(QLatin1Char('\n')).toStdString();
}

// A schedule made in Scheduled Transactions, its template's fields typed
// and each ended with Tab (or with Return, which saves at once), saved with
// the editor's Save button; Confirm Scheduled Transactions in the same
// session then lists the template as saved, and Post books it so: the
// saved register's new transaction has the saved template's payee, amount,
// category and memo.
TEST(WalkSchedTest, ATemplateTypedAndSavedIsPostedFromTheConfirmationSheetAsSaved)
{
    const struct {
        const char *name;
        void (*typeOver)(QLineEdit *, const QString &);
    } roads[] = {{"tab", &typeOverAndTab}, {"return", &typeOverAndReturn}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        const QString name = QStringLiteral("Posted-%1").arg(QString::fromLatin1(road.name));
        Walk walk(QStringLiteral("sched-typed-posted-%1").arg(QString::fromLatin1(road.name)));
        const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/%1.mirvo").arg(name));
        ASSERT_TRUE(copyPackage(knownStatePackage(), package));
        const QJsonArray transactionsBefore = savedTransactions(package);
        walk.start({package});
        QMainWindow *window = walk.waitForDocumentWindow(name);
        ASSERT_TRUE(window);

        // The schedule first, as the list's "+" opens its window.
        ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Scheduled Transactions")));
        QVTTransactionTemplateView *templates = shownTemplateView(window);
        ASSERT_TRUE(templates);
        ASSERT_TRUE(clickButtonWhenReady(templates, QStringLiteral("#addTemplateButton")));
        QWidget *schedules = waitForScheduleEditor();
        ASSERT_TRUE(schedules);
        ASSERT_TRUE(scheduleMonthlyFromChecking(schedules));
        auto *confirm = qobject_cast<QCheckBox *>(shownChild(schedules, QStringLiteral("reminderCheckBox")));
        ASSERT_TRUE(confirm);
        if (!confirm->isChecked())
            QTest::mouseClick(confirm, Qt::LeftButton);
        ASSERT_TRUE(clickButtonWhenReady(schedules, QStringLiteral("#saveButton")));
        ASSERT_TRUE(waitFor([&] { return !schedules->isVisible(); }));

        // Then the template's fields, each ended by the road's key.
        QVTTransactionTemplateTableView &table = templates->table();
        auto *editor = waitForShownChild<QVTTransactionTemplateEditorView>(&table, QString());
        ASSERT_TRUE(editor);
        road.typeOver(editor->payeeField, QStringLiteral("Harbour Water Co"));
        road.typeOver(editor->debitAmountField, QStringLiteral("45.50"));
        road.typeOver(editor->categoryField, QStringLiteral("Groceries"));
        road.typeOver(editor->memoField, QStringLiteral("March bill"));
        walk.shot(QStringLiteral("typed"), window);
        if (editor->saveButton->isVisible())
            QTest::mouseClick(editor->saveButton, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !editor->saveButton->isVisible(); })) << "the template is saved";

        // The template as the document holds it.
        QJsonObject saved;
        ASSERT_TRUE(waitFor([&] {
            const QJsonObject dump = askProbe({{QStringLiteral("op"), QStringLiteral("doc.dump")}, {QStringLiteral("path"), package}});
            for (const QJsonValue &each : dump.value(QStringLiteral("result")).toObject().value(QStringLiteral("templates")).toArray())
                if (each.toObject().value(QStringLiteral("title")).toString() == QStringLiteral("Harbour Water Co")
                    && !each.toObject().value(QStringLiteral("schedules")).toArray().isEmpty())
                    saved = each.toObject();
            return !saved.isEmpty();
        })) << "the saved document holds the scheduled template";
        ASSERT_EQ(saved.value(QStringLiteral("amount")).toString().toDouble(), -45.5);
        const QJsonArray savedLines = saved.value(QStringLiteral("lines")).toArray();
        ASSERT_EQ(savedLines.size(), 1);
        ASSERT_EQ(savedLines.at(0).toArray().at(0).toString(), QStringLiteral("Groceries"));

        // The sheet in the same session: the saved template's row, posted.
        ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Transactions/Confirm Scheduled Transactions…")));
        QTableView *rows = nullptr;
        QWidget *sheet = confirmationSheetListing(1, &rows);
        ASSERT_TRUE(sheet) << "the one due schedule is listed";
        auto *controller = qobject_cast<QVTScheduledTransactionsConfirmationWindowController *>(sheet);
        ASSERT_TRUE(controller);
        const QList<QVTLineItem *> proposed = controller->transactionTableViewController()->visibleLineItems();
        ASSERT_EQ(proposed.size(), 1);
        EXPECT_EQ(proposed.first()->transaction()->title(), QStringLiteral("Harbour Water Co"));
        EXPECT_EQ(proposed.first()->transactionAmount(), mirvo::Decimal::fromString(u"-45.50"));
        EXPECT_EQ(proposed.first()->transaction()->note(), QStringLiteral("March bill"));
        walk.shot(QStringLiteral("sheet"), sheet);
        ASSERT_TRUE(clickFirstRowThenButton(sheet, rows, "postButton", {}));
        ASSERT_TRUE(waitFor([&] { return rows->model()->rowCount() == 0; })) << "Post took the row";
        ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("#doneButton")));
        ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));

        // Read back: one new transaction, the saved template's in every field.
        QList<QJsonObject> added;
        ASSERT_TRUE(waitFor([&] {
            added.clear();
            QJsonArray before = transactionsBefore;
            for (const QJsonValue &each : savedTransactions(package)) {
                const auto known = std::find(before.begin(), before.end(), each);
                if (known != before.end())
                    before.erase(known);
                else
                    added.append(each.toObject());
            }
            return !added.isEmpty();
        })) << "the posting is saved";
        ASSERT_EQ(added.size(), 1);
        const QJsonObject posted = added.first();
        EXPECT_EQ(posted.value(QStringLiteral("title")).toString(), saved.value(QStringLiteral("title")).toString());
        EXPECT_EQ(posted.value(QStringLiteral("date")).toString(), QDate::currentDate().toString(Qt::ISODate));
        QMap<QString, double> legs;
        for (const QJsonValue &line : posted.value(QStringLiteral("lines")).toArray())
            legs.insert(line.toObject().value(QStringLiteral("account")).toString(),
                        line.toObject().value(QStringLiteral("amount")).toString().toDouble());
        const double amount = saved.value(QStringLiteral("amount")).toString().toDouble();
        EXPECT_EQ(legs, (QMap<QString, double>{{QStringLiteral("Checking"), amount}, {QStringLiteral("Groceries"), -amount}}))
            << QJsonDocument(posted).toJson().toStdString();
    }
}

TEST(WalkSchedTest, TheSchedulesRoadReadsInAGermanSession)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkSchedTest.DISABLED_TheSchedulesRoadReadsInGerman"), germanSession()));
}
