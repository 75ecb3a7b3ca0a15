// Reports as a person reaches them in the document window: made with
// Reports > New Report…, clicked, scrolled, zoomed, printed to PDF, opened
// in a window of their own and deleted, all through the application's own
// menus, buttons and keys.
#include "DocumentTestSupport.h"
#include "ReportWindowTestSupport.h"

#include "AppController.h"
#include "QVTAssistantWindowController.h"
#include "QVTChildAccountWindowController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainSourceList.h"
#include "QVTMainSourceListModel.h"
#include "QVTNewDocumentCategoryOptionsViewController.h"
#include "QVTNewDocumentCurrencyChoiceViewController.h"
#include "QVTNewDocumentFinishedViewController.h"
#include "QVTNewDocumentImportSelectionsViewController.h"
#include "QVTNewDocumentSaveLocationViewController.h"
#include "QVTNewReportAssistantSession.h"
#include "QVTReportBarChartGeometry.h"
#include "QVTReportBarChartView.h"
#include "QVTReportCoordinator.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportNotFound.h"
#include "QVTReportPieChartGeometry.h"
#include "QVTReportPagePlaceholderView.h"
#include "QVTReportPieChartView.h"
#include "QVTReportViewController.h"
#include "QVTSourceListItem.h"
#include "views/QVTMCenteringView.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include <poppler-qt6.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>

using namespace mirvo;

namespace {

// The person's answers to the questions the window asks.
class RoadInteraction : public ScriptedInteraction
{
public:
    // Answers within the call, with no dialog and no wait, so whatever the answer sets off has
    // begun by the time the menu action returns.
    void confirmDestructive(const QString &message, const QString &, const QString &, QWidget *,
                            std::function<void(bool)> done) override
    {
        questions.append(message);
        done(confirmDeletes);
    }
    // Keeps the name the panel would have suggested and hands back the path the test chose. A test
    // sets savePath before it exports.
    QString runSavePanel(QWidget *, const QString &, const QString &suggested, const QString &) override
    {
        suggestedNames.append(suggested);
        return savePath;
    }

    // Both lists grow through the whole test and are not cleared between steps, so a test that
    // looks at the latest entry takes the last one.
    QStringList questions;
    QStringList suggestedNames;
    bool confirmDeletes = true;
    QString savePath;
};

// Drops the mnemonic marks so that titles compare as a person reads them: "&File" becomes "File".
// The text is taken by value because remove() changes it in place.
QString plainTitle(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// A document opened as the application opens it, its window with the
// application's menus, holding a year of a small household's money.
class ReportRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppController::initialize();
        AppController::sharedAppController(); // the menus of every document window
        const QString path = makeDocumentPackage(home.path(QStringLiteral("Household.mirvo")));
        Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, &error);
        // A fatal failure here ends SetUp and keeps the test body from running, but TearDown still
        // runs. That is why TearDown tests the document pointer before closing.
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        controller = document->mainAccountsWindowController();
        window = qobject_cast<QMainWindow *>(controller->window());
        ASSERT_TRUE(window);
        window->resize(1100, 760);
        window->show();
        window->activateWindow();
        // Menu items are validated against the active window, so the tests begin with this one in
        // front.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Comes last in SetUp because it needs the open document. Its own assertions leave just
        // the helper, but Google Test still skips the test body after a fatal failure in it.
        bookHousehold();
    }

    void TearDown() override
    {
        // A test may end with an assistant still open, as the child window test does. Such a sheet
        // is cancelled before the document it belongs to is closed.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<QVTAssistantWindowController *>(top))
                sheet->cancel();
        if (document)
            document->close();
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletions by itself, so they are sent
        // explicitly. Widgets given to deleteLater() are then gone before the next test lists the
        // top-level widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Good for as long as the document is open. The tests fetch the package through here and do
    // not keep it in the fixture.
    QVTAccountsPackage *package() const { return document->accountsPackage(); }
    QVTReportsFeaturePackage *reports() const
    {
        return QVTAccountsPackageReports::reportsFeaturePackage(*package());
    }

    // Two accounts and a year of pay, rent and groceries before today.
    void bookHousehold()
    {
        Error error;
        QVTAccountsPackage *p = package();
        usd = p->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
        // Both accounts take the first type on offer, so the data does not depend on a particular
        // type number.
        const qint32 type = QVTPrimaryAccount::sourceAccountTypes().constFirst();
        checking = p->insertNewPrimaryAccount(QStringLiteral("Checking"), type, usd, &error);
        savings = p->insertNewPrimaryAccount(QStringLiteral("Savings"), type, usd, &error);
        ASSERT_TRUE(checking && savings) << error.localizedDescription().toStdString();
        p->setDisplayCurrency(usd); // as the new-document assistant leaves it
        QVTCategory *salary = p->insertNewCategory(QStringLiteral("Salary"), nullptr, &error);
        QVTCategory *rent = p->insertNewCategory(QStringLiteral("Rent"), nullptr, &error);
        QVTCategory *food = p->insertNewCategory(QStringLiteral("Groceries"), nullptr, &error);
        QVTCategory *fun = p->insertNewCategory(QStringLiteral("Entertainment"), nullptr, &error);
        ASSERT_TRUE(salary && rent && food && fun) << error.localizedDescription().toStdString();
        // Noon keeps the bookings well away from midnight, so a shift of an hour cannot move one
        // to a neighbouring day.
        const QDateTime today = QDateTime(QDate::currentDate(), QTime(12, 0));
        // Runs 330, 327, and so on down to 3, which makes 110 passes. The next value, 0, ends the
        // loop, so nothing is booked today.
        for (int day = 330; day >= 1; day -= 3) {
            const QDateTime date = today.addDays(-day);
            // True for 330, 300, and so on to 30: eleven months with one pay and one rent.
            if (day % 30 == 0) {
                book(checking, date, "3200.00", salary);
                book(checking, date, "-1250.00", rent);
            }
            // Steps of 3 alternate between even and odd, so the two grocery amounts take turns, 55
            // bookings of each. That makes 110 rows, enough to run a detailed report over several
            // pages.
            book(checking, date, day % 2 ? "-84.17" : "-41.09", food);
            // True for the multiples of 9 from 324 down to 9, which gives the savings account 36
            // bookings. With the 22 of pay and rent and the 110 of groceries the household has 168
            // transactions.
            if (day % 9 == 0)
                book(savings, date, "-23.50", fun);
        }
        ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
        // Runs the event loop for a moment, so that work queued by the save is handled before the
        // test begins.
        QTest::qWait(10);
    }

    // Books one transaction with two sides. The amount goes on the line that belongs to the
    // account, and the second line names the category it is balanced against. Negative amounts are
    // money spent.
    void book(QVTPrimaryAccount *account, const QDateTime &date, const char *amount, QVTAccount *category)
    {
        QVTLineItem *line = account->insertNewTransaction(date);
        QVTTransaction *transaction = line->transaction();
        // The amount and the category are set within one edit, so the transaction changes as a
        // whole.
        transaction->beginEditing();
        // The amount arrives as text and becomes a Decimal directly, so a value like 84.17 is not
        // rounded through a binary double.
        line->setTransactionAmount(Decimal::fromString(QString::fromLatin1(amount)));
        // Relies on a new transaction already having its second line; at() does not accept an
        // index out of range.
        transaction->orderedLineItems().at(1)->setAccount(category);
        transaction->endEditing();
    }

    // A saved report of the last 12 months.
    QVTReport *addReport(qint32 type, const QString &name)
    {
        QVTReport *report = reports()->insertNewReportName(name, type, usd);
        report->setSemanticDateOption(10);
        Error error;
        // An EXPECT, not an ASSERT, because the fatal form returns without a value and so works
        // only in functions that return void.
        EXPECT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
        QTest::qWait(10);
        return report;
    }

    // The menu bar's item as a person opens it: the menu shows (and
    // validates its items), then the item is chosen.
    QAction *menuItem(QMainWindow *in, const QString &menuTitle, const QString &itemTitle)
    {
        for (QAction *top : in->menuBar()->actions()) {
            if (plainTitle(top->text()) != menuTitle || !top->menu())
                continue;
            QMenu *menu = top->menu();
            // The signal is sent by hand, so the menu's items are brought up to date without a
            // popup that would take over mouse and keyboard.
            Q_EMIT menu->aboutToShow();
            // The items are read after the signal, since a menu may change its list or its titles
            // while it gets ready. Submenus are not searched.
            for (QAction *item : menu->actions())
                if (plainTitle(item->text()) == itemTitle)
                    return item;
        }
        return nullptr;
    }
    // Chooses an item and reports failure in two ways: it records the reason itself and returns
    // false, so that the caller can stop with an ASSERT. True means that the item was there and
    // enabled, not that the command had its effect.
    bool choose(const QString &menuTitle, const QString &itemTitle, QMainWindow *in = nullptr)
    {
        // The person's click on the window's menu bar makes it the key window.
        QMainWindow *target = in ? in : window;
        if (QApplication::activeWindow() != target) {
            target->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(target));
        }
        // Looked up after the activation above, because the items are validated for the window
        // that is in front.
        QAction *item = menuItem(target, menuTitle, itemTitle);
        // Triggering a disabled action does nothing and says nothing, so this case is caught here
        // and told apart from a missing item.
        if (!item || !item->isEnabled()) {
            ADD_FAILURE() << (item ? "disabled: " : "missing: ") << itemTitle.toStdString() << " active window "
                          << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
            return false;
        }
        // The command's handler runs inside trigger(). The events it leaves behind are dealt with
        // on the next line.
        item->trigger();
        QCoreApplication::processEvents();
        return true;
    }

    // Finds the assistant among all top-level widgets. Hidden ones are passed over, because a
    // sheet that has been closed can stay in the list until it is deleted.
    QVTAssistantWindowController *assistant() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *sheet = qobject_cast<QVTAssistantWindowController *>(top); sheet && sheet->isVisible())
                return sheet;
        return nullptr;
    }
    // Several buttons may carry the same name, so the first that is both visible and enabled gets
    // the click. False means there was none, which the tests treat as a failed step.
    static bool clickVisible(QWidget *in, const QString &name)
    {
        for (QPushButton *button : in->findChildren<QPushButton *>(name)) {
            if (button->isVisible() && button->isEnabled()) {
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::processEvents();
                return true;
            }
        }
        return false;
    }

    // Null while the window shows something other than a report. The result belongs to the present
    // selection, so it is fetched again after another report is selected.
    QVTReportViewController *shownReport() const
    {
        return dynamic_cast<QVTReportViewController *>(controller->currentViewController());
    }
    // Null when no row is selected.
    QVTSourceListItem *selectedRow() const { return controller->mainSourceListController()->selectedItem(); }

    // Selects the report's row and waits until its pages are laid out.
    QVTReportMultiPageView *show(QVTReport *report)
    {
        // The selection comes first, since waitForPages() asks for the report shown at that
        // moment.
        controller->selectReport(report);
        return waitForPages();
    }
    // Waits on the main window's report unless given another controller, as for a report in a
    // window of its own.
    QVTReportMultiPageView *waitForPages(QVTReportViewController *in = nullptr)
    {
        return waitForReportPages(in ? in : shownReport());
    }

    // Declared first and therefore destroyed last, so the directory outlives the other members.
    TempHome home;
    RoadInteraction interaction;
    // The document, its window and the accounts below are plain pointers that the fixture does not
    // delete. Closing the document in TearDown ends their use.
    AccountsDocument *document = nullptr;
    QVTMainAccountsWindowController *controller = nullptr;
    QMainWindow *window = nullptr;
    QVTCurrency *usd = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
};

// --- making reports ------------------------------------------------------------

TEST_F(ReportRoadTest, NewReportMakesOneReportOfEveryTypeOfferedAndShowsEachAsItIsMade)
{
    // The list comes from the assistant's session, so a type added to the offer is tested here
    // without a change to the test.
    for (const QVTReportDescription &description : QVTNewReportAssistantSession::reportDescriptions()) {
        SCOPED_TRACE(description.reportType);
        ASSERT_TRUE(choose(QStringLiteral("Reports"), QStringLiteral("New Report…")));
        QVTAssistantWindowController *sheet = assistant();
        ASSERT_NE(sheet, nullptr) << "New Report… showed no assistant";
        auto *types = sheet->findChild<QComboBox *>(QStringLiteral("typePopUpButton"));
        ASSERT_NE(types, nullptr);
        // Found by the type stored with the entry, not by its title or its place in the list.
        const int index = types->findData(description.reportType);
        ASSERT_GE(index, 0);
        types->setCurrentIndex(index);
        // QComboBox sends activated() for a person's choice but not for setCurrentIndex(), so the
        // test sends it to have the choice noticed.
        Q_EMIT types->activated(index);
        if (description.reportType == 1)
            saveScreenshot(sheet, QStringLiteral("report-road-assistant-type"));
        const QString name = QStringLiteral("Road %1").arg(description.reportType);
        // Presses Next until a Done button exists. The limit of 8 steps keeps an assistant that
        // stays on one page from looping without end; the click on Done then fails instead.
        for (int step = 0; step < 8 && !sheet->findChild<QPushButton *>(QStringLiteral("doneButton")); ++step) {
            // The name field matters only on the page that shows it. Selecting all first makes the
            // typed name replace any suggestion in the field.
            if (auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("reportName")); field && field->isVisible()) {
                field->selectAll();
                QTest::keyClicks(field, name);
            }
            ASSERT_TRUE(clickVisible(sheet, QStringLiteral("nextButton")));
        }
        ASSERT_TRUE(clickVisible(sheet, QStringLiteral("doneButton")));
        // Three things must hold: the sheet is gone, a report view is in the window, and that view
        // has its report. Checking earlier could find the view before its report is set.
        ASSERT_TRUE(waitFor([&] { return !assistant() && shownReport() && shownReport()->representedObject(); }));
        QTest::qWait(20);
        QVTSourceListItem *row = selectedRow();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, QVTSourceListItemKind::Report);
        EXPECT_EQ(row->title, name);
        EXPECT_EQ(shownReport()->representedObject()->name(), name);
        EXPECT_EQ(shownReport()->representedObject()->reportType(), description.reportType);
        // In the document's currency, not the first of the list.
        ASSERT_NE(shownReport()->representedObject()->currency(), nullptr);
        EXPECT_EQ(shownReport()->representedObject()->currency()->code(), QStringLiteral("USD"));
        QVTReportMultiPageView *pages = waitForPages();
        ASSERT_NE(pages, nullptr);
        EXPECT_GE(pages->numberOfPages(), 1);
    }
    QStringList names;
    for (QVTReport *report : reports()->orderedReports())
        names.append(report->name());
    // One report for each type on offer. A second report made by a single run of the assistant
    // would show up here.
    EXPECT_EQ(names.size(), qsizetype(QVTNewReportAssistantSession::reportDescriptions().size())) << names.join(u',').toStdString();
    saveScreenshot(window, QStringLiteral("report-road-made"));
}

TEST_F(ReportRoadTest, NewReportFromAChildWindowRunsTheAssistantOnTheDocumentWindow)
{
    QVTReport *report = addReport(3, QStringLiteral("Worth"));
    // Open in New Window works on the selected row, so the report is selected first.
    show(report);
    ASSERT_TRUE(choose(QStringLiteral("Accounts"), QStringLiteral("Open in New Window")));
    QVTChildAccountWindowController *child = nullptr;
    for (QVTWindowController *candidate : document->windowControllers())
        if (auto *found = qobject_cast<QVTChildAccountWindowController *>(candidate))
            child = found;
    ASSERT_NE(child, nullptr) << "a report opened in no window of its own";
    QWidget *childWindow = child->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(childWindow));
    EXPECT_EQ(childWindow->windowTitle().contains(QStringLiteral("Worth")), true) << childWindow->windowTitle().toStdString();
    // The child window has a report controller of its own, but it must show the very same report
    // object.
    auto *content = dynamic_cast<QVTReportViewController *>(child->accountsViewController());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->representedObject(), report);
    // The controller is passed in, because the default would wait for the main window's pages.
    QVTReportMultiPageView *childPages = waitForPages(content);
    ASSERT_NE(childPages, nullptr);
    EXPECT_GE(childPages->numberOfPages(), 1);
    saveScreenshot(childWindow, QStringLiteral("report-road-child-window"));

    // The same report again comes to the window already open.
    ASSERT_TRUE(choose(QStringLiteral("Accounts"), QStringLiteral("Open in New Window")));
    int children = 0;
    // Each comparison adds 1 for a child window and 0 for any other, so the sum is the number of
    // child windows.
    for (QVTWindowController *candidate : document->windowControllers())
        children += qobject_cast<QVTChildAccountWindowController *>(candidate) != nullptr;
    EXPECT_EQ(children, 1);

    // The first call changes the active window inside Qt at once, and the second asks the window
    // system to do the same.
    QApplication::setActiveWindow(childWindow);
    childWindow->activateWindow();
    // The action starts from the child window and has to find its handler from there. The sheet
    // must still end up on the document's window.
    ASSERT_TRUE(QVTResponderChain::sendAction(QStringLiteral("makeNewReport:"), nullptr, childWindow));
    QCoreApplication::processEvents();
    QVTAssistantWindowController *sheet = assistant();
    ASSERT_NE(sheet, nullptr);
    // A sheet without a parent gives null here and fails the comparison, instead of crashing the
    // test.
    EXPECT_EQ(sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr, window);
}

TEST_F(ReportRoadTest, AStoredReportOfAKindWithoutContentSaysSoInOneLine)
{
    // These types can be stored in a document although the assistant does not offer them, which
    // the inner loop checks for each.
    for (const qint32 type : {2, 4, 7, 10, 11}) {
        SCOPED_TRACE(type);
        for (const QVTReportDescription &offered : QVTNewReportAssistantSession::reportDescriptions())
            EXPECT_NE(offered.reportType, type) << "the assistant offers a kind it cannot show";
        // Selects the report directly and not through show(), which waits for laid-out pages that
        // these types do not have.
        controller->selectReport(addReport(type, QStringLiteral("Old %1").arg(type)));
        QCoreApplication::processEvents();
        ASSERT_NE(shownReport(), nullptr);
        auto *placeholder = qobject_cast<QVTReportPagePlaceholderView *>(shownReport()->reportView());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->message(), QStringLiteral("This kind of report has no content"));
        EXPECT_TRUE(placeholder->isVisible());
    }
    saveScreenshot(window, QStringLiteral("report-road-no-content"));
}

// --- clicks on charts ----------------------------------------------------------

template<typename View, typename Hit>
std::optional<QPoint> pointWhere(View *view, Hit hit, const QRegion &within = QRegion())
{
    // Tries points on a grid 3 pixels apart, row by row from the top, and returns the first hit.
    // In a view 300 wide x runs 2, 5, up to 299. A target thinner than the grid can be missed. An
    // empty region means no limit, so a caller whose visible region is empty must not ask.
    for (int y = 2; y < view->height(); y += 3)
        for (int x = 2; x < view->width(); x += 3)
            if ((within.isEmpty() || within.contains(QPoint(x, y))) && hit(view, QPointF(x, y)))
                return QPoint(x, y);
    return std::nullopt;
}

// The geometry answers with a marker value when no slice lies under the point, so an index of 0
// still counts as a hit.
bool onSlice(QVTReportPieChartView *view, QPointF at)
{
    return view->chartGeometry().sliceIndexForPoint(at) != QVTReportNotFound;
}

// A bar is found in two steps, first the group and then the item inside it. The second question is
// asked only with a valid group. A point in a group but beside its bars is no hit.
bool onBar(QVTReportBarChartView *view, QPointF at)
{
    const QVTReportBarChartGeometry &geometry = view->chartGeometry();
    const quint64 group = geometry.groupIndexForPoint(at);
    return group != QVTReportNotFound && geometry.itemIndexForPoint(at, group) != QVTReportNotFound;
}

// The chart scrolled into view, a pointer over it, then a click there: the
// drill-down replaces the chart; Back returns to it. The pointer moves over
// the screen, so only a place in view can light a slice or a bar; which
// place is in view depends on the page setup.
template<typename View, typename Hit>
void drillDownThrough(QVTReportViewController &report, QVTReportMultiPageView &pages, Hit hit)
{
    auto *scroller = report.view()->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    // A failed assertion leaves this helper and not the test that called it. The failure is still
    // recorded.
    ASSERT_NE(scroller, nullptr);
    View *chart = nullptr;
    std::optional<QPoint> at;
    // Charts may lie on several pages. Each visible one is scrolled to in turn until one offers a
    // point to click.
    for (View *candidate : pages.findChildren<View *>()) {
        if (!candidate->isVisible())
            continue;
        scroller->ensureWidgetVisible(candidate, 0, 0);
        QCoreApplication::processEvents();
        // Taken after the scroll has been processed, since it depends on where the chart now
        // stands in the viewport.
        const QRegion inView = candidate->visibleRegion();
        // Must be skipped here, because pointWhere() takes an empty region as no limit and could
        // return a point that is off the screen.
        if (inView.isEmpty())
            continue;
        at = pointWhere(candidate, hit, inView);
        if (at) {
            chart = candidate;
            break;
        }
    }
    ASSERT_NE(chart, nullptr) << "no chart with a place to click";
    QTest::mouseMove(chart, *at);
    // The second move, one pixel on, is a movement inside the chart after the pointer has entered
    // it. The click goes to this same place.
    QTest::mouseMove(chart, *at + QPoint(1, 0));
    QTest::mouseClick(chart, Qt::LeftButton, {}, *at + QPoint(1, 0));
    QCoreApplication::processEvents();
    // Deletes what the drill-down has put aside. The chart may be gone after this line, so nothing
    // below uses it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(report.reportCoordinator().canGoBack());
    auto *back = report.view()->findChild<QAbstractButton *>(QStringLiteral("navigationBack"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isEnabled());
    // The drilled-down page needs both its data and its layout before its page count means
    // anything.
    ASSERT_TRUE(waitFor([&] { return !pages.needsLayout() && !report.reportCoordinator().loadingData(); }));
    QCoreApplication::processEvents();
    EXPECT_GE(pages.numberOfPages(), 1);
    QTest::mouseClick(back, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Holds because callers start from the report's first page, so one step back empties the
    // history.
    EXPECT_FALSE(report.reportCoordinator().canGoBack());
}

TEST_F(ReportRoadTest, ASliceOrBarClickedDrillsDownAndBackReturns)
{
    QVTReportMultiPageView *pages = show(addReport(1, QStringLiteral("Spending")));
    ASSERT_NE(pages, nullptr);
    saveScreenshot(window, QStringLiteral("report-road-income-expense"));
    {
        SCOPED_TRACE("income and expense pie");
        // The braces end the trace text with the block, so a later failure is not labelled as the
        // pie.
        drillDownThrough<QVTReportPieChartView>(*shownReport(), *pages, onSlice);
    }
    // Back has restored the first page. Its charts must be laid out again before the next search
    // looks for bars.
    waitForPages();
    {
        SCOPED_TRACE("income and expense bars");
        drillDownThrough<QVTReportBarChartView>(*shownReport(), *pages, onBar);
    }

    pages = show(addReport(3, QStringLiteral("Worth")));
    ASSERT_NE(pages, nullptr);
    SCOPED_TRACE("net worth pie");
    drillDownThrough<QVTReportPieChartView>(*shownReport(), *pages, onSlice);
}

TEST_F(ReportRoadTest, AtAnyZoomTheChartsTakeHoverAndClicks)
{
    QVTReportMultiPageView *pages = show(addReport(1, QStringLiteral("Spending")));
    ASSERT_NE(pages, nullptr);
    QVTReportViewController *report = shownReport();
    auto *zoomOut = report->view()->findChild<QAbstractButton *>(QStringLiteral("zoomOut"));
    ASSERT_NE(zoomOut, nullptr);
    QTest::mouseClick(zoomOut, Qt::LeftButton);
    // The rest of the test proves something only away from natural size, where a point in the
    // chart and its place on screen differ.
    ASSERT_LT(report->reportScale(), 1.0);
    // The mouse events below go to this view, which has to pass them on to the chart at the right
    // place.
    auto *centering = report->view()->findChild<QVTMCenteringView *>();
    ASSERT_NE(centering, nullptr);
    pages = waitForPages();

    QVTReportPieChartView *chart = pages->findChild<QVTReportPieChartView *>();
    ASSERT_NE(chart, nullptr);
    // In the chart's own coordinates, which know nothing of the zoom. No region is given, so the
    // whole chart is searched.
    const std::optional<QPoint> inChart = pointWhere(chart, onSlice);
    ASSERT_TRUE(inChart);
    // Where the slice is drawn on screen, in the centering view.
    const QPointF inPages = chart->mapTo(pages, QPointF(*inChart));
    const double zoom = report->reportScale();
    // The zoom applies to the distance within the pages and not to where the pages stand. With
    // pages at (40, 10), a point at (200, 120) and a zoom of 0.75, the place on screen is (40 +
    // 150, 10 + 90) = (190, 100).
    const QPoint onScreen = (QPointF(pages->pos()) + inPages * zoom).toPoint();
    QTest::mouseMove(centering, onScreen);
    QTest::mouseMove(centering, onScreen + QPoint(1, 0));
    // The hand cursor is the visible sign that the hover reached the slice through the zoom.
    EXPECT_EQ(centering->cursor().shape(), Qt::PointingHandCursor) << "the slice under the pointer did not light";
    saveScreenshot(window, QStringLiteral("report-road-zoomed-hover"));
    QTest::mouseClick(centering, Qt::LeftButton, {}, onScreen + QPoint(1, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(report->reportCoordinator().canGoBack()) << "the click on the zoomed slice reached no chart";
}

// --- zoom ----------------------------------------------------------------------

TEST_F(ReportRoadTest, ZoomStepsActualSizeAndZoomToFitThatTurnsBack)
{
    show(addReport(3, QStringLiteral("Worth")));
    QVTReportViewController *report = shownReport();
    ASSERT_NE(report, nullptr);
    QWidget *view = report->view();
    auto *zoomIn = view->findChild<QAbstractButton *>(QStringLiteral("zoomIn"));
    auto *zoomOut = view->findChild<QAbstractButton *>(QStringLiteral("zoomOut"));
    auto *actual = view->findChild<QAbstractButton *>(QStringLiteral("actualSize"));
    auto *fit = view->findChild<QAbstractButton *>(QStringLiteral("zoomToFit"));
    ASSERT_TRUE(zoomIn && zoomOut && actual && fit);
    // The zoom is kept in the user defaults, so the test sets its own starting point of 1.0 before
    // counting steps.
    report->zoomToActualSize();

    // A step is a quarter: 1.0 goes up to 1.25, then two steps down give 1.0 and 0.75.
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(report->reportScale(), 1.25);
    QTest::mouseClick(zoomOut, Qt::LeftButton);
    QTest::mouseClick(zoomOut, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(report->reportScale(), 0.75);
    // The keys of every document window, while the report has the focus.
    auto *scroller = view->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    ASSERT_NE(scroller, nullptr);
    scroller->setFocus();
    // The keys go to the widget with the focus, and focus can arrive late, so the test waits for
    // it.
    ASSERT_TRUE(waitFor([&] { return scroller->hasFocus(); }));
    // The keys take the same steps as the buttons: 0.75 up to 1.0 and down again to 0.75, which is
    // the zoom the fit must give back.
    QTest::keyClick(scroller, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(report->reportScale(), 1.0);
    QTest::keyClick(scroller, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(report->reportScale(), 0.75);
    const double chosen = report->reportScale();

    QTest::mouseClick(fit, Qt::LeftButton);
    EXPECT_TRUE(report->sizeToFit());
    const double fitted = report->reportScale();
    EXPECT_GT(fitted, chosen); // the page fills the window's width
    EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The fit stands in for the chosen zoom; unticked, the chosen zoom is back.
    QTest::mouseClick(fit, Qt::LeftButton);
    EXPECT_FALSE(report->sizeToFit());
    EXPECT_DOUBLE_EQ(report->reportScale(), chosen);
    EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The key is spelled out here, so a change to the name under which the zoom is stored would be
    // noticed.
    EXPECT_DOUBLE_EQ(UserDefaults::standardUserDefaults().doubleForKey(QStringLiteral("QVTReportViewZoomLevel")), chosen);

    // A zoom step while fitted ends the fit.
    QTest::mouseClick(fit, Qt::LeftButton);
    ASSERT_TRUE(report->sizeToFit());
    QTest::mouseClick(actual, Qt::LeftButton);
    EXPECT_FALSE(report->sizeToFit());
    // The button's tick must follow although another button ended the fit.
    EXPECT_FALSE(static_cast<QAbstractButton *>(fit)->isChecked());
    EXPECT_DOUBLE_EQ(report->reportScale(), 1.0);
    // At 1.0 there is nothing left for Actual Size to do, so its button is off.
    EXPECT_FALSE(actual->isEnabled());
}

// --- scrolling -----------------------------------------------------------------

TEST_F(ReportRoadTest, EveryPageIsReachedByWheelPageKeysHomeAndEnd)
{
    // A category detail lists each transaction: several pages.
    QVTReportMultiPageView *pages = show(addReport(14, QStringLiteral("Details")));
    ASSERT_NE(pages, nullptr);
    // With three pages or more, Page Down and End lead to different places.
    ASSERT_GE(pages->numberOfPages(), 3);
    QVTReportViewController *report = shownReport();
    // A smaller zoom left in the defaults could shrink the pages until there was little to scroll.
    report->zoomToActualSize();
    auto *scroller = report->view()->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    ASSERT_NE(scroller, nullptr);
    QScrollBar *bar = scroller->verticalScrollBar();
    // The scroll range grows once the pages are laid out, which may come after the call that shows
    // them.
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; })) << "the pages cannot be scrolled";
    EXPECT_TRUE(bar->isVisible());
    // The scroll range holds every page.
    EXPECT_GE(bar->maximum() + scroller->viewport()->height(), pages->height());

    scroller->setFocus();
    ASSERT_TRUE(waitFor([&] { return scroller->hasFocus(); }));
    QTest::keyClick(scroller, Qt::Key_PageDown);
    const int afterPage = bar->value();
    EXPECT_GT(afterPage, 0);
    QTest::keyClick(scroller, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The last page's bottom is in view.
    const QRect lastPage = pages->rect().adjusted(0, pages->height() - 20, 0, 0);
    // The strip is the lowest 20 pixels of the pages, moved into the viewport's coordinates. Any
    // overlap is enough, so a margin below the pages does no harm.
    EXPECT_TRUE(scroller->viewport()->rect().intersects(
        QRect(pages->mapTo(scroller->viewport(), lastPage.topLeft()), lastPage.size())));
    saveScreenshot(window, QStringLiteral("report-road-scrolled-to-end"));
    // Returning to the top also gives the wheel below somewhere to go.
    QTest::keyClick(scroller, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);

    // The wheel over the pages, as over any document.
    QWidget *viewport = scroller->viewport();
    const QPointF center = QRectF(viewport->rect()).center();
    // Qt counts 120 for one notch of a common wheel, so -360 is three notches, and the minus sign
    // scrolls down.
    QWheelEvent wheel(center, viewport->mapToGlobal(center), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the viewport, where the wheel events of a scroll area arrive.
    QCoreApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(bar->value(), 0);
}

// --- printing ------------------------------------------------------------------

struct PrintedPdf
{
    // Stays 0 when the file is missing, locked or unreadable, so a comparison with the pages on
    // screen fails without a separate check.
    int pages = 0;
    // In points, 72 to the inch, the unit in which the tests compute paper sizes.
    QSizeF firstPageSize;
    QString firstPageText;
    QString lastPageText;
    QString allText;
};

// Reads a finished PDF into plain values, so the tests need no Poppler objects of their own. A
// file it cannot read gives the empty defaults.
PrintedPdf readPdf(const QString &path)
{
    PrintedPdf printed;
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    if (!pdf || pdf->isLocked())
        return printed;
    printed.pages = pdf->numPages();
    if (printed.pages == 0)
        return printed;
    const std::unique_ptr<Poppler::Page> first = pdf->page(0);
    // In a document of one page this is the first page again.
    const std::unique_ptr<Poppler::Page> last = pdf->page(printed.pages - 1);
    printed.firstPageSize = first->pageSizeF();
    // An empty rectangle asks for the text of the whole page. simplified() turns line breaks and
    // runs of blanks into single spaces, so a phrase like "Page 1 of 3" is found however the text
    // was placed.
    printed.firstPageText = first->text(QRectF()).simplified();
    printed.lastPageText = last->text(QRectF()).simplified();
    for (int page = 0; page < printed.pages; ++page)
        printed.allText += pdf->page(page)->text(QRectF()) + QLatin1Char('\n');
    return printed;
}

TEST_F(ReportRoadTest, ExportAsPdfPrintsEveryTypesPagesOnItsPageSetup)
{
    // The document's page setup: A4 with margins of an inch, where the
    // footers fit.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72), QPageLayout::Point);
    // Set before any report is shown, so all of them are laid out on this paper.
    controller->setPrintInfo(a4);
    const QSizeF a4Points = QPageSize(QPageSize::A4).size(QPageSize::Point);
    for (const QVTReportDescription &description : QVTNewReportAssistantSession::reportDescriptions()) {
        const QString name = QStringLiteral("Printed %1").arg(description.reportType);
        SCOPED_TRACE(name.toStdString());
        QVTReportMultiPageView *pages = show(addReport(description.reportType, name));
        ASSERT_NE(pages, nullptr);
        interaction.savePath = home.path(QStringLiteral("printed-%1.pdf").arg(description.reportType));
        // The file is read straight after this, so the export has to be finished when the menu
        // command returns.
        ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export as PDF…")));
        ASSERT_FALSE(interaction.suggestedNames.isEmpty());
        // The suggestion may include a directory, so only its last part is compared.
        EXPECT_EQ(QFileInfo(interaction.suggestedNames.constLast()).fileName(), name + QStringLiteral(".pdf"));
        const PrintedPdf printed = readPdf(interaction.savePath);
        EXPECT_EQ(printed.pages, pages->numberOfPages());
        // A report may lie sideways although the document's setup is upright. The expected paper
        // is then turned as well: 595 by 842 points becomes 842 by 595.
        const bool landscape = shownReport()->reportCoordinator().orientation() == 1;
        const QSizeF paper = landscape ? a4Points.transposed() : a4Points;
        EXPECT_NEAR(printed.firstPageSize.width(), paper.width(), 1.0);
        EXPECT_NEAR(printed.firstPageSize.height(), paper.height(), 1.0);
        // One argument fills both places: three pages give "Page 3 of 3".
        const QString lastPage = QStringLiteral("Page %1 of %1").arg(printed.pages);
        EXPECT_TRUE(printed.firstPageText.contains(QStringLiteral("Page 1 of %1").arg(printed.pages)))
            << printed.firstPageText.toStdString();
        EXPECT_TRUE(printed.lastPageText.contains(lastPage)) << printed.lastPageText.toStdString();
        // Every value in full: no column too narrow for what it holds.
        EXPECT_FALSE(printed.allText.contains(QChar(0x2026))) << printed.allText.toStdString();
    }
    // Checked once after the loop, so it covers the exports of all types.
    EXPECT_TRUE(interaction.errors.empty());
}

TEST_F(ReportRoadTest, TheReportShowsAndPrintsThePageSetupItIsGiven)
{
    QVTReportMultiPageView *pages = show(addReport(1, QStringLiteral("Spending")));
    ASSERT_NE(pages, nullptr);
    // Paper, direction and margins all differ from an upright A4 sheet. The margins also differ
    // between sides and ends, so a setup that mixed them up would be caught.
    const QPageLayout legal(QPageSize(QPageSize::Legal), QPageLayout::Landscape, QMarginsF(36, 54, 36, 54),
                            QPageLayout::Point);
    // Given while the report is already on screen, so the pages have to be laid out again and are
    // fetched anew.
    controller->setPrintInfo(legal);
    pages = waitForPages();
    EXPECT_EQ(pages->printInfo().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(pages->printInfo().pageSize().id(), QPageSize::Legal);
    EXPECT_EQ(pages->printInfo().margins(QPageLayout::Point), QMarginsF(36, 54, 36, 54));
    interaction.savePath = home.path(QStringLiteral("legal.pdf"));
    ASSERT_TRUE(choose(QStringLiteral("File"), QStringLiteral("Export as PDF…")));
    const PrintedPdf printed = readPdf(interaction.savePath);
    EXPECT_EQ(printed.pages, pages->numberOfPages());
    const QSizeF legalPoints = QPageSize(QPageSize::Legal).size(QPageSize::Point);
    // QPageSize describes the sheet upright, 612 by 1008 points, so the landscape page is compared
    // with width and height exchanged.
    EXPECT_NEAR(printed.firstPageSize.width(), legalPoints.height(), 1.0);
    EXPECT_NEAR(printed.firstPageSize.height(), legalPoints.width(), 1.0);
    EXPECT_TRUE(printed.firstPageText.contains(QStringLiteral("Spending"))) << printed.firstPageText.toStdString();
    // Print… is there for the same pages, with its key.
    QAction *print = menuItem(window, QStringLiteral("File"), QStringLiteral("Print…"));
    // The item is looked up but not chosen, so no print dialog opens. The lookup has validated it,
    // which makes the enabled state below meaningful.
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isEnabled());
    EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));
}

// --- deleting ------------------------------------------------------------------

TEST_F(ReportRoadTest, AReportRowIsDeletedFromTheMenusAfterTheQuestionAndUndoBringsItBack)
{
    QVTReport *kept = addReport(3, QStringLiteral("Kept"));
    QVTReport *gone = addReport(1, QStringLiteral("Gone"));
    show(gone);
    QTreeView *list = controller->sourceList();
    // The Delete command should concern the row in the list, so the list gets the focus and not
    // the report beside it.
    list->setFocus();
    ASSERT_TRUE(waitFor([&] { return list->hasFocus(); }));

    // Answered No: nothing goes.
    interaction.confirmDeletes = false;
    // True although nothing is deleted: it says only that the command could be chosen. The
    // question and the number of reports show what followed.
    ASSERT_TRUE(choose(QStringLiteral("Edit"), QStringLiteral("Delete")));
    ASSERT_EQ(interaction.questions.size(), 1);
    EXPECT_EQ(interaction.questions.constFirst(), QStringLiteral("Are you sure you want to delete the report named \"Gone\"?"));
    EXPECT_EQ(reports()->orderedReports().size(), 2);

    interaction.confirmDeletes = true;
    ASSERT_TRUE(choose(QStringLiteral("Edit"), QStringLiteral("Delete")));
    QCoreApplication::processEvents();
    // From here on the test does not touch the deleted report's pointer. It recognises the report
    // by its title and by the count.
    ASSERT_EQ(reports()->orderedReports(), QList<QVTReport *>{kept});
    // What is selected next is left open: no row at all, or any row other than the deleted one.
    ASSERT_TRUE(waitFor([&] { return controller->mainSourceListController()->selectedItem() == nullptr
                                     || controller->mainSourceListController()->selectedItem()->title != QStringLiteral("Gone"); }));
    QTest::qWait(20);
    // Walks the headings and the rows below them and keeps the two report titles, so account rows
    // and others do not count. The model is read afresh at each call, which lets the wait after
    // Undo use it too.
    const auto reportRows = [&] {
        QStringList rows;
        QAbstractItemModel *model = list->model();
        for (int section = 0; section < model->rowCount(); ++section) {
            const QModelIndex heading = model->index(section, 0);
            for (int row = 0; row < model->rowCount(heading); ++row) {
                const QString title = model->index(row, 0, heading).data().toString();
                if (title == QStringLiteral("Kept") || title == QStringLiteral("Gone"))
                    rows.append(title);
            }
        }
        return rows;
    };
    EXPECT_EQ(reportRows(), QStringList{QStringLiteral("Kept")});

    // The title names the action to be undone, so finding the item also proves that the deletion
    // was registered under this name.
    ASSERT_TRUE(choose(QStringLiteral("Edit"), QStringLiteral("Undo Delete Report")));
    ASSERT_TRUE(waitFor([&] { return reports()->orderedReports().size() == 2; }));
    // The package and the list are awaited separately, as the row can come back later than the
    // report.
    ASSERT_TRUE(waitFor([&] { return reportRows().size() == 2; }));

    // The report that stayed still shows its pages.
    QVTReportMultiPageView *pages = show(kept);
    ASSERT_NE(pages, nullptr);
    EXPECT_GE(pages->numberOfPages(), 1);
    EXPECT_TRUE(pages->isVisible());
    EXPECT_GT(pages->width(), 100);
    saveScreenshot(window, QStringLiteral("report-road-after-undo"));
    // The row's context menu offers the same.
    controller->selectReport(reports()->orderedReports().constFirst());
    // Lets the selection settle before the list is asked about its chosen row.
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->mainSourceListController()->canDeleteChosenItem());
}

// --- a new document -----------------------------------------------------------

TEST(NewDocumentReportsRoad, FileNewDocumentEndsWithTheStarterReportsInTheSourceList)
{
    // This test has no fixture, because it makes its document through the assistant instead of
    // opening one that exists. It therefore sets up and closes everything itself.
    TempHome home;
    RoadInteraction interaction;
    AppController::initialize();
    AppController::sharedAppController();
    // The presenter is shared by all the assistant's steps. In place of an alert that would wait
    // for a person, a message becomes a test failure.
    QVTNewDocumentAssistantViewControllerBase::setAlertPresenter([](const QString &message, const QString &) {
        ADD_FAILURE() << message.toStdString();
    });
    Error error;
    AccountsDocument *document = CVLDocumentController::sharedDocumentController().openUntitledDocumentAndDisplay(true, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    // Filled in by the waiting function below, which captures it by reference.
    QVTAssistantWindowController *sheet = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<QVTAssistantWindowController *>(top); found && found->isVisible())
                sheet = found;
        return sheet != nullptr;
    }));
    // The argument only tells the compiler which step is meant, and its null value is not used.
    // The result is null when the assistant is on another step, so each assertion below checks
    // that the steps come in this order.
    const auto step = [&]<typename Step>(Step *) { return dynamic_cast<Step *>(sheet->currentViewController()); };
    auto *first = step(static_cast<QVTNewDocumentImportSelectionsViewController *>(nullptr));
    ASSERT_TRUE(first);
    first->setSourceFileOption(0);
    first->next();
    auto *save = step(static_cast<QVTNewDocumentSaveLocationViewController *>(nullptr));
    ASSERT_TRUE(save);
    // Answers the save step directly with a path, without a panel on screen.
    save->savePanelDidEnd(home.path(QStringLiteral("Fresh.mirvo")));
    auto *currency = step(static_cast<QVTNewDocumentCurrencyChoiceViewController *>(nullptr));
    ASSERT_TRUE(currency);
    currency->next();
    auto *categories = step(static_cast<QVTNewDocumentCategoryOptionsViewController *>(nullptr));
    ASSERT_TRUE(categories);
    categories->next();
    // The finished step does not follow at once, so it is awaited with a longer limit than the
    // other waits.
    ASSERT_TRUE(waitFor([&] { return step(static_cast<QVTNewDocumentFinishedViewController *>(nullptr)) != nullptr; }, 20000));
    step(static_cast<QVTNewDocumentFinishedViewController *>(nullptr))->done();
    QCoreApplication::processEvents();

    QVTAccountsPackage *package = document->accountsPackage();
    QStringList names;
    for (QVTReport *report : QVTAccountsPackageReports::reportsFeaturePackage(*package)->orderedReports())
        names.append(QStringLiteral("%1 %2 %3").arg(report->name()).arg(report->reportType()).arg(report->semanticDateOption()));
    // Each entry is the name, the type and the date option: "My Worth 3 10" is type 3 with option
    // 10. The lists are compared whole, so order counts too, and an additional report would fail.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Last Month to Date Expenses 1 3"), QStringLiteral("My Worth 3 10"),
                                  QStringLiteral("This Year's Expenses 1 12")}));
    // Saved with the document, and rows of the source list.
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
    QTreeView *list = document->mainAccountsWindowController()->sourceList();
    // Keeps looking until the row appears. The subtitle is checked in the pass that finds it, and
    // if no row is ever found the outer assertion fails.
    ASSERT_TRUE(waitFor([&] {
        QAbstractItemModel *model = list->model();
        for (int section = 0; section < model->rowCount(); ++section) {
            const QModelIndex heading = model->index(section, 0);
            for (int row = 0; row < model->rowCount(heading); ++row)
                if (const QModelIndex worth = model->index(row, 0, heading);
                    worth.data().toString() == QStringLiteral("My Worth")) {
                    // The row says what kind of report it is.
                    EXPECT_EQ(worth.data(QVTMainSourceListModel::SubtitleRole).toString(), QStringLiteral("Net Worth"));
                    return true;
                }
        }
        return false;
    }));
    saveScreenshot(document->mainAccountsWindowController()->window(), QStringLiteral("report-road-new-document"));
    // The presenter outlives this test, so it is taken away again before later tests run.
    QVTNewDocumentAssistantViewControllerBase::setAlertPresenter(nullptr);
    // There is no TearDown here, so the document is closed by hand while its directory still
    // exists.
    document->close();
    QCoreApplication::processEvents();
}

} // namespace
