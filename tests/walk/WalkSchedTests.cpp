// Budgets and schedules as a person reaches them: removing envelopes in the
// budget view, compared with what the conformance probe does with the same
// input, and a schedule shown in a calendar folder made in Preferences, read
// back by another program.

#include "WalkHarness.h"

#include "QVTBudgetViewController.h"
#include "QVTTransactionTemplateEditorView.h"
#include "QVTTransactionTemplateTableView.h"
#include "QVTTransactionTemplateView.h"

#include "transactiontemplates/QVTTransactionTemplate.h"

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

} // namespace walksched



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
