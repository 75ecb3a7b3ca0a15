// Budgets and schedules as a person reaches them, each compared with what
// the conformance probe does with the same input: removing envelopes in
// the budget view.

#include "WalkHarness.h"

#include "QVTBudgetViewController.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QDir>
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

QJsonObject askProbe(const QJsonObject &request)
{
    QProcess probe;
    probe.start(QStringLiteral(MIRVO_PROBE_BINARY), {});
    if (!probe.waitForStarted())
        return {};
    probe.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    probe.closeWriteChannel();
    probe.waitForFinished(120000);
    return QJsonDocument::fromJson(probe.readAllStandardOutput().split('\n').value(0)).object();
}

QWidget *shownChild(QWidget *in, const QString &name)
{
    for (QWidget *each : in->findChildren<QWidget *>(name))
        if (each->isVisible())
            return each;
    return nullptr;
}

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

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A monthly budget of this month with two expense envelopes and one of
// income, made in the document by the probe before the window opens it.
QJsonObject makeBudget(const QString &package)
{
    const QDate today = QDate::currentDate();
    const auto envelope = [](const char *account, bool expense, const char *payment) {
        return QJsonObject{{QStringLiteral("account"), QString::fromLatin1(account)},
                           {QStringLiteral("expense"), expense},
                           {QStringLiteral("paymentAmount"), QString::fromLatin1(payment)},
                           {QStringLiteral("itemPeriod"), 2},
                           {QStringLiteral("itemFrequency"), 1},
                           {QStringLiteral("paymentIntervalDue"), 0},
                           {QStringLiteral("accumulatesBalance"), false},
                           {QStringLiteral("openingBalance"), QStringLiteral("0")}};
    };
    return askProbe({{QStringLiteral("op"), QStringLiteral("budget.create")},
                     {QStringLiteral("path"), package},
                     {QStringLiteral("name"), QString::fromLatin1(kBudgetName)},
                     {QStringLiteral("currency"), QStringLiteral("USD")},
                     {QStringLiteral("period"), 2},
                     {QStringLiteral("startDate"), QDate(today.year(), today.month(), 1).toString(Qt::ISODate)},
                     {QStringLiteral("sourceAccounts"), QJsonValue()},
                     {QStringLiteral("items"), QJsonArray{envelope("Groceries", true, "400"), envelope("Dining", true, "100"),
                                                          envelope("Salary", false, "3000")}},
                     {QStringLiteral("cashFlows"), QJsonArray{}}});
}

// The envelopes the document holds, by list and category, as the probe reads them.
QStringList envelopesOf(const QString &package)
{
    const QJsonObject answer = askProbe({{QStringLiteral("op"), QStringLiteral("budget.period")},
                                         {QStringLiteral("path"), package},
                                         {QStringLiteral("budget"), QString::fromLatin1(kBudgetName)},
                                         {QStringLiteral("now"), now()}});
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    QStringList envelopes;
    for (const char *list : {"income", "expense"})
        for (const QJsonValue &each : result.value(QLatin1String(list)).toArray())
            envelopes.append(QString::fromLatin1(list) + QLatin1Char(':')
                             + each.toObject().value(QStringLiteral("account")).toString());
    envelopes.sort();
    return envelopes;
}

QString envelopeID(const QString &package, const QString &account)
{
    const QJsonObject answer = askProbe({{QStringLiteral("op"), QStringLiteral("budget.period")},
                                         {QStringLiteral("path"), package},
                                         {QStringLiteral("budget"), QString::fromLatin1(kBudgetName)},
                                         {QStringLiteral("now"), now()}});
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    for (const char *list : {"income", "expense"})
        for (const QJsonValue &each : result.value(QLatin1String(list)).toArray())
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
    QWidget *shown = nullptr;
    ASSERT_TRUE(waitFor([&] { return (shown = walksched::shownChild(window, QStringLiteral("QVTBudgetView"))) != nullptr; }));
    auto *budgetView = qobject_cast<QVTBudgetViewController *>(shown);
    ASSERT_TRUE(budgetView);
    // The lists, as a person picks their tab.
    QTabBar *tabs = budgetView->tabView()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_TRUE(waitFor([&] { return budgetView->tableView(QVTBudgetViewSession::Grid::Expense)->isVisible(); }));
    QWidget *addRemove = walksched::shownChild(budgetView, QStringLiteral("addRemoveItemsControl"));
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
