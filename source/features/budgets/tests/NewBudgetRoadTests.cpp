// A budget made and used the way a person does it, in the application's own
// document window over the household book: Reports > New Budget…, the six
// steps typed into, the budget shown, cash dragged back to the cash pile,
// the envelopes filled, and the report tab printed to a PDF that poppler
// reads back.
#include "DocumentTestSupport.h"
#include "BudgetDragSupport.h"
#include "HouseholdLedgerBook.h"

#include "AppController.h"
#include "QVTAssistantWindowController.h"
#include "QVTBudgetCashFlowTransactionWindowController.h"
#include "QVTBudgetItemMoveCashWindowController.h"
#include "QVTBudgetReportViewController.h"
#include "QVTBudgetViewController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTPrintOperation.h"
#include "QVTReportCoordinator.h"

#include "base/QVTFNumberFormatter.h"
#include "budgets/QVTBudget.h"
#include "budgets/QVTBudgetFeaturePackage.h"
#include "budgets/QVTBudgetItemController.h"
#include "collection/QVTMCollectionView.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"

#include <poppler-qt6.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPdfWriter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace mirvo;
using Grid = QVTBudgetViewSession::Grid;

namespace {

// Prints what the window hands to the print panel into a PDF file instead.
class PdfPrintingInteraction : public ScriptedInteraction
{
public:
    explicit PdfPrintingInteraction(QString path) : m_path(std::move(path)) {}
    void runPrintOperation(QVTPrintOperation &operation, QWidget *) override
    {
        QPdfWriter pdf(m_path);
        pdf.setPageLayout(operation.printInfo());
        Error error;
        printed = operation.runOnDevice(pdf, &error);
        if (!printed)
            errors.push_back(error);
    }
    bool printed = false;

private:
    QString m_path;
};

QAction *menuItem(QMainWindow &window, const QString &menuTitle, const QString &itemTitle)
{
    for (QAction *menu : window.menuBar()->actions()) {
        if (!menu->menu() || menu->text().remove(QLatin1Char('&')) != menuTitle)
            continue;
        // As when the menu opens: its items are validated.
        emit menu->menu()->aboutToShow();
        for (QAction *item : menu->menu()->actions())
            if (item->text().remove(QLatin1Char('&')) == itemTitle)
                return item;
    }
    return nullptr;
}

template<typename T>
T *shown(QWidget *in, const char *name)
{
    for (T *candidate : in->findChildren<T *>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

// Types into a table cell through its editor, as a person does.
void typeIntoCell(QTableWidget *table, const QString &rowName, int column, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() != rowName)
            continue;
        table->setCurrentCell(row, column);
        table->editItem(table->item(row, column));
        QLineEdit *editor = nullptr;
        for (QLineEdit *open : table->viewport()->findChildren<QLineEdit *>())
            if (open->isVisible())
                editor = open;
        ASSERT_NE(editor, nullptr) << rowName.toStdString();
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // Tab commits the cell; Return would also press the default Continue.
        QTest::keyClick(editor, Qt::Key_Tab);
        return;
    }
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names.append(table->item(row, 0)->text());
    ADD_FAILURE() << "no row " << rowName.toStdString() << " among " << names.join(QStringLiteral(", ")).toStdString();
}

QString cellOf(QTableWidget *table, const QString &rowName, int column)
{
    for (int row = 0; table && row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == rowName)
            return table->item(row, column)->text();
    return QStringLiteral("<no row %1>").arg(rowName);
}

void clickNext(QWidget *assistant)
{
    QPushButton *next = shown<QPushButton>(assistant, "nextButton");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
}

// The envelope of that name in the grid, as the grid arranges them.
qint64 envelopeIndex(QVTBudgetViewController &view, Grid grid, const QString &name)
{
    const QList<QVTBudgetItemController *> envelopes = view.session().arrangedObjects(grid);
    for (qint64 index = 0; index < envelopes.size(); ++index)
        if (envelopes.at(index)->accountDisplayName() == name)
            return index;
    return -1;
}


} // namespace

TEST(NewBudgetRoadTest, TheHouseholdBookGetsABudgetThroughTheMenuAndItsReportPrints)
{
    TempHome home;
    AppController::initialize();
    PdfPrintingInteraction interaction(home.path(QStringLiteral("budget.pdf")));
    HouseholdLedgerBook book;
    ASSERT_TRUE(book.generate(300));
    const QString path = makeDocumentPackage(home.path(QStringLiteral("Household.mirvo")));
    ASSERT_TRUE(AppController::sharedAppController()->openFile(path));
    AccountsDocument *document = AppController::sharedAppController()->activeDocument();
    ASSERT_NE(document, nullptr);
    QVTMainAccountsWindowController *controller = document->mainAccountsWindowController();
    auto *window = qobject_cast<QMainWindow *>(controller->window());
    ASSERT_NE(window, nullptr);
    window->resize(1100, 760);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(book.importInto(controller->sharedAccountsPackage()).isNull());
    // The QIF file has no category list; its income categories are marked
    // as a person does in the category editor (an import that reads them
    // from the deposits booked to them leaves this as it finds it).
    for (const char *income : {"Salary", "Bonus", "Interest"})
        if (QVTCategory *category = controller->accountsPackage()->categoryForFullName(QString::fromLatin1(income)))
            category->setDebit(false);
    ASSERT_TRUE(controller->accountsPackage()->save(nullptr));

    QVTAssistantWindowController *assistant = nullptr;
    const auto assistantShows = [&] {
        return waitFor([&] {
            assistant = nullptr;
            for (auto *sheet : window->findChildren<QVTAssistantWindowController *>())
                if (sheet->isVisible())
                    assistant = sheet;
            return assistant && shown<QLineEdit>(assistant, "budgetName");
        });
    };

    // The BUDGETS heading's own menu starts one; Cancel makes nothing.
    QTreeView *list = controller->sourceList();
    const auto headingOfBudgets = [list] {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data().toString() == QStringLiteral("BUDGETS"))
                return list->model()->index(row, 0);
        return QModelIndex();
    };
    const QModelIndex budgetsHeading = headingOfBudgets();
    ASSERT_TRUE(budgetsHeading.isValid());
    emit list->customContextMenuRequested(list->visualRect(budgetsHeading).center());
    auto *headingMenu = list->findChild<QMenu *>(QStringLiteral("budgetsSectionMenu"));
    ASSERT_NE(headingMenu, nullptr);
    QAction *fromHeading = headingMenu->findChild<QAction *>(QStringLiteral("newBudgetContextAction"));
    ASSERT_NE(fromHeading, nullptr);
    ASSERT_TRUE(fromHeading->isEnabled());
    fromHeading->trigger();
    headingMenu->close();
    ASSERT_TRUE(assistantShows());
    QTest::mouseClick(shown<QPushButton>(assistant, "cancelButton"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !assistant || !assistant->isVisible(); }));
    // The window is the key window again once its sheet has gone.
    window->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }));
    EXPECT_TRUE(QVTAccountsPackageBudget::budgetFeaturePackage(*controller->accountsPackage())->orderedBudgets().isEmpty());

    // The "+" under the source list holds the menu bar's own New commands.
    QAction *newBudget = menuItem(*window, QStringLiteral("Reports"), QString::fromUtf8("New Budget…"));
    ASSERT_NE(newBudget, nullptr);
    ASSERT_TRUE(newBudget->isEnabled());
    QStringList plus;
    for (QAction *item : controller->addPopUpMenu()->actions())
        plus.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(plus, (QStringList{QString::fromUtf8("New Account…"), QString::fromUtf8("New Account Group…"),
                                 QString::fromUtf8("New Smart Account…"), QStringLiteral("-"), QString::fromUtf8("New Report…"),
                                 QString::fromUtf8("New Budget…")}));
    EXPECT_TRUE(controller->addPopUpMenu()->actions().contains(newBudget));
    EXPECT_TRUE(controller->addPopUpMenu()->actions().contains(
        menuItem(*window, QStringLiteral("Reports"), QString::fromUtf8("New Report…"))));
    EXPECT_EQ(controller->addButton()->menu(), controller->addPopUpMenu());
    // And the menu bar's item starts the assistant made use of below.
    newBudget->trigger();
    ASSERT_TRUE(assistantShows());

    // 1. Name and period.
    QTest::keyClicks(shown<QLineEdit>(assistant, "budgetName"), QStringLiteral("Household"));
    auto *currency = shown<QComboBox>(assistant, "currency");
    currency->setCurrentIndex(currency->findData(QStringLiteral("USD")));
    clickNext(assistant);

    // 2. The accounts with the balances the book closes with.
    const QJsonObject expected =
        QJsonDocument::fromJson([&] {
            QFile file(QFileInfo(book.journalPath()).dir().filePath(QStringLiteral("expected.json")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }())
            .object();
    QTableWidget *accounts = shown<QTableWidget>(assistant, "sourceAccounts");
    ASSERT_NE(accounts, nullptr);
    const QJsonObject balances = expected.value(QStringLiteral("balances")).toObject();
    ASSERT_FALSE(balances.isEmpty());
    // The book was imported in dollars.
    QVTCurrency *dollars = controller->accountsPackage()->currencyForCurrencyCode(QStringLiteral("USD"));
    ASSERT_NE(dollars, nullptr);
    const auto money = [dollars](const char *amount) { return dollars->currencyFormatter().stringFromNumber(D(amount)); };
    for (auto it = balances.begin(); it != balances.end(); ++it)
        EXPECT_EQ(cellOf(accounts, it.key(), 1), dollars->currencyFormatter().stringFromNumber(D(it.value().toString().toLatin1())))
            << it.key().toStdString();
    saveScreenshot(assistant, QStringLiteral("new-budget-road-accounts"));
    clickNext(assistant);

    // 3. Income, typed with its thousands grouped.
    typeIntoCell(shown<QTableWidget>(assistant, "tableView"), QStringLiteral("Salary"), 1, QStringLiteral("3,000.00"));
    EXPECT_EQ(cellOf(shown<QTableWidget>(assistant, "tableView"), QStringLiteral("Salary"), 3), money("3000"));
    clickNext(assistant);

    // 4. Expenses.
    QTableWidget *expenses = shown<QTableWidget>(assistant, "tableView");
    // Only these three are planned: the estimates of the others go ("None").
    const QStringList planned{QStringLiteral("Dining"), QStringLiteral("Groceries"), QStringLiteral("Housing:Rent")};
    for (int row = 0; row < expenses->rowCount(); ++row)
        if (!planned.contains(expenses->item(row, 0)->text()))
            qobject_cast<QComboBox *>(expenses->cellWidget(row, 2))->setCurrentIndex(0);
    typeIntoCell(expenses, QStringLiteral("Dining"), 1, QStringLiteral("150"));
    typeIntoCell(expenses, QStringLiteral("Groceries"), 1, QStringLiteral("400"));
    typeIntoCell(expenses, QStringLiteral("Housing:Rent"), 1, QStringLiteral("1200"));
    EXPECT_TRUE(shown<QLabel>(assistant, "totalDescription")->text().endsWith(money("1750")))
        << shown<QLabel>(assistant, "totalDescription")->text().toStdString();
    saveScreenshot(assistant, QStringLiteral("new-budget-road-expenses"));
    clickNext(assistant);

    // 5. Starting cash: the accounts hold far more than the 1,750.00
    // planned, so every envelope starts full.
    QTableWidget *cash = shown<QTableWidget>(assistant, "tableView");
    ASSERT_EQ(cash->rowCount(), 3);
    EXPECT_EQ(cellOf(cash, QStringLiteral("Dining"), 2), money("150"));
    EXPECT_EQ(cellOf(cash, QStringLiteral("Groceries"), 2), money("400"));
    EXPECT_EQ(cellOf(cash, QStringLiteral("Housing:Rent"), 1), money("1200"));
    EXPECT_EQ(cellOf(cash, QStringLiteral("Housing:Rent"), 2), money("1200"));
    clickNext(assistant);

    // 6. Done: the budget is selected and shown.
    ASSERT_TRUE(waitFor([&] { return shown<QPushButton>(assistant, "doneButton") != nullptr; }));
    QTest::mouseClick(shown<QPushButton>(assistant, "doneButton"), Qt::LeftButton);
    QVTBudgetViewController *view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view = window->findChild<QVTBudgetViewController *>();
        return view && view->isVisible();
    }));
    const QVTSourceListItem *chosen = controller->mainSourceListController()->chosenItem();
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(chosen->budget, nullptr);
    EXPECT_EQ(chosen->budget->name(), QStringLiteral("Household"));
    EXPECT_TRUE(interaction.errors.empty());
    // A right click on the heading (for its menu) keeps the budget shown.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(headingOfBudgets()).center());
    ASSERT_NE(controller->mainSourceListController()->chosenItem(), nullptr);
    EXPECT_EQ(controller->mainSourceListController()->chosenItem()->budget, chosen->budget);
    EXPECT_EQ(window->findChild<QVTBudgetViewController *>(), view);

    // A drag of Dining onto Salary gives its cash back to the cash pile.
    QTabBar *tabs = view->tabView()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(view->tabView()->currentIndex(), 1);
    const qint64 dining = envelopeIndex(*view, Grid::Expense, QStringLiteral("Dining"));
    const qint64 salary = envelopeIndex(*view, Grid::Income, QStringLiteral("Salary"));
    ASSERT_GE(dining, 0);
    ASSERT_GE(salary, 0);
    dragOnto(*view, Grid::Expense, dining, Grid::Income, salary);
    auto *move = qobject_cast<QVTBudgetItemMoveCashWindowController *>(view->openSheet());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->sheet().title(), QStringLiteral("Move Cash To Cash Pile"));
    EXPECT_EQ(move->movedAmountTextField()->text(), money("150"));
    saveScreenshot(move, QStringLiteral("new-budget-road-move"));
    move->ok();
    EXPECT_EQ(view->session().arrangedObjects(Grid::Expense).at(dining)->endingCashFlowBalance(), D("0"));
    EXPECT_EQ(view->session().arrangedObjects(Grid::Income).at(salary)->endingCashFlowBalance(), D("150"));

    // The fill hands the 150.00 out again, to the first envelope short of cash.
    QTest::mouseClick(qobject_cast<QPushButton *>(view->control(QStringLiteral("fillEnvelopesButton"))), Qt::LeftButton);
    auto *fill = qobject_cast<QVTBudgetCashFlowTransactionWindowController *>(view->openSheet());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(cellOf(fill->tableView(), QStringLiteral("Dining"), 1), money("150"));
    EXPECT_EQ(cellOf(fill->tableView(), QStringLiteral("Housing:Rent"), 1), money("0"));
    saveScreenshot(fill, QStringLiteral("new-budget-road-fill"));
    fill->done();
    EXPECT_EQ(view->session().arrangedObjects(Grid::Expense).at(dining)->endingCashFlowBalance(), D("150"));
    EXPECT_EQ(view->session().arrangedObjects(Grid::Income).at(salary)->endingCashFlowBalance(), D("0"));

    // The report tab, printed through the window's Print command.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    QVTBudgetReportViewController *report = view->budgetReportViewController();
    ASSERT_TRUE(waitFor([&] { return !report->reportCoordinator().loadingData(); }, 20000));
    saveScreenshot(window, QStringLiteral("new-budget-road-report"));
    ASSERT_TRUE(QVTResponderChain::sendAction(QStringLiteral("printDocument:"), nullptr, view));
    ASSERT_TRUE(interaction.printed);
    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(home.path(QStringLiteral("budget.pdf")));
    ASSERT_TRUE(pdf);
    ASSERT_GE(pdf->numPages(), 1);
    QString text;
    for (int page = 0; page < pdf->numPages(); ++page)
        text += pdf->page(page)->text(QRectF()) + QLatin1Char('\n');
    const QString simplified = text.simplified();
    for (const QString &part : {QStringLiteral("Dining"), QStringLiteral("Groceries"), QStringLiteral("Rent"),
                                QStringLiteral("Salary"), QStringLiteral("You budgeted"), money("1750"), money("3000")})
        EXPECT_TRUE(simplified.contains(part.simplified())) << part.toStdString() << " not in\n" << text.toStdString();
}
