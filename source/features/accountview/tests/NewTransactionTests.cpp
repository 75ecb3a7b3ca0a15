// A new transaction in the main window's register of a real document: every
// road to it (the + button, the menu command, its shortcut) opens the new
// row selected, in view and ready for its date; Return saves it, Escape
// takes it back, and a second "new" while it is still empty goes back to it.
#include "DocumentTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMainWindowSettings.h"
#include "QVTResponder.h"
#include "QVTSegmentedControl.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorDefaults.h"
#include "QVTDetailsLineItemScrollView.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorLayoutHelper.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewController.h"

#include "base/QVTFNumberFormatter.h"
#include "calculations/QVTCalculationFeaturePackage.h"
#include "decimal/Decimal.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "runloop/OperationQueue.h"
#include "store/ManagedObjectContext.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeZone>

using namespace mirvo;

namespace {

// The selector the router and the responder chain are both given, so the menu entry and a directly
// sent command end at the same handler.
const QString kNewTransaction = QStringLiteral("makeNewTransaction:");

// Noon UTC keeps the calendar day steady when a date is shown in local time: from UTC-12
// (midnight) to UTC+11 (23:00) it is still the same day.
QDateTime dayAt(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone::utc());
}

// Each test gets its own temporary home and a freshly opened document with one account,
// "Checking", holding 40 saved payments of -10. The tests drive the real window through clicks and
// keys, then compare three things: the account's line items, the table's rows and selection, and
// the editor's state.
class NewTransactionTest : public ::testing::Test
{
public:
    // The steps build on each other: the defaults before the document opens, the bookings before
    // the save, and the window active before anything is selected. A failed ASSERT here skips the
    // test body, but TearDown still runs, so it must not rely on the pointers set below.
    void SetUp() override
    {
        QVTMainWindowSettings::registerArchiveClass();
        // All three cautions are on, so a test that edits a saved row has to expect the warning or
        // switch it off first, as DiscardingAChangedSavedTransactionKeepsIt does.
        UserDefaults::standardUserDefaults().registerDefaults(
            {{QString::fromLatin1(kTransactionEditorWarnEditingAllKey), true},
             {QString::fromLatin1(kTransactionEditorWarnEditingClearedKey), true},
             {QString::fromLatin1(kTransactionEditorWarnEditingReconciledKey), true}});
        Error error;
        document = CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(
            makeDocumentPackage(home.path(QStringLiteral("Household.mirvo"))), true, &error);
        ASSERT_TRUE(document) << error.localizedDescription().toStdString();
        package = document->accountsPackage();
        usd = package->insertNewCurrency(QStringLiteral("USD"), QStringLiteral("US Dollar"), QStringLiteral("$"), &error);
        checking = package->insertNewPrimaryAccount(QStringLiteral("Checking"), 0, usd, &error);
        ASSERT_TRUE(usd && checking) << error.localizedDescription().toStdString();
        // More rows than the window shows: a new one at the end starts out of view.
        for (int day = 1; day <= 40; ++day)
            book(dayAt(2024, 1, 1).addDays(day), "-10", QStringLiteral("Shop %1").arg(day));
        // Saving now leaves the 40 rows no longer pending, so a later check of hasChanges() or
        // isInserted() speaks only of the entry the test makes.
        ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();

        main = document->mainAccountsWindowController();
        window = main->window();
        // A fixed size keeps the 40 rows taller than the register. Tests that expect the new row
        // to be out of view after scrolling to the top depend on it.
        window->resize(1000, 640);
        // The Transactions menu as the application builds it.
        if (auto *mainWindow = qobject_cast<QMainWindow *>(window)) {
            QMenu *menu = mainWindow->menuBar()->addMenu(QStringLiteral("Transactions"));
            // The key combination has to match the one the shortcut road presses in the first
            // test.
            router.addAction(menu, QStringLiteral("New Transaction"), kNewTransaction)
                ->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
        }
        window->show();
        window->activateWindow();
        // Keyboard focus and shortcuts need an active window: without one
        // QApplication::focusWidget() is null and the focus checks below would fail.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        main->reloadSourceList();
        main->selectPrimaryAccount(checking);
        // The pointers to the view, the table and the editor are taken once and used for the whole
        // test, so the tests must stay on this account and its register.
        view = dynamic_cast<QVTAccountViewController *>(main->currentViewController());
        ASSERT_TRUE(view);
        table = dynamic_cast<QVTTransactionTableViewController *>(view->currentViewController());
        ASSERT_TRUE(table) << "the register aspect";
        editor = table->transactionEditorController();
        QCoreApplication::processEvents();
    }

    // Calculations run on an operation queue and may still be using the document, so the queue is
    // drained before closing. The second wait and the event rounds around it take care of work or
    // posted events that closing brings about, so nothing reaches into the next test.
    void TearDown() override
    {
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        for (AccountsDocument *open : CVLDocumentController::sharedDocumentController().documents())
            open->close();
        QCoreApplication::processEvents();
        QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }

    // Books one payment on the checking account and leaves it unsaved. Title and amount are set
    // between beginEditing() and endEditing(), so they belong to one edit of the transaction.
    QVTLineItem *book(const QDateTime &date, const char *amount, const QString &payee)
    {
        QVTLineItem *lineItem = checking->insertNewTransaction(date);
        QVTTransaction *transaction = lineItem->transaction();
        transaction->beginEditing();
        transaction->setTitle(payee);
        lineItem->setTransactionAmount(Decimal::fromString(QString::fromLatin1(amount)));
        transaction->endEditing();
        return lineItem;
    }

    QVTTransactionEditorFrameView *editorView() const { return editor->view(); }

    // Whether the line item's row lies inside the register's viewport.
    bool rowIsInView(QVTLineItem *lineItem) const
    {
        QVTTransactionTableView *tableView = table->lineItemTableView();
        const int row = table->tableRowForLineItem(lineItem);
        // A line item without a row counts as out of view, and the table is never asked for the
        // position of a negative row.
        if (row < 0)
            return false;
        // The rectangle spans the whole row and contains() wants all of it inside, so a row cut
        // off at the edge is not in view. With a viewport 300 pixels high, a row 20 high at 290
        // fails.
        const QRect rowRect(0, tableView->rowViewportPosition(row), tableView->viewport()->width(), tableView->rowHeight(row));
        return tableView->viewport()->rect().contains(rowRect);
    }

    // Formats the amount with the currency's own formatter, so the expected text has the same
    // sign, symbol and separators as the currency gives and no test spells out a format.
    QString balanceText(const char *amount) const
    {
        return usd->currencyFormatter().stringFromNumber(Decimal::fromString(QString::fromLatin1(amount)));
    }

    // Looks for a message box by object name among all descendants of the window. One that was
    // answered can still exist as a hidden child, so only a visible box counts; null means no such
    // question is open now.
    QMessageBox *sheet(const QString &name) const
    {
        for (QMessageBox *box : window->findChildren<QMessageBox *>(name))
            if (box->isVisible())
                return box;
        return nullptr;
    }

    // Segment 0 is the + button. The events are processed before returning, so that a test sees
    // the editor, the focus and any question after queued work has run.
    void pressNew()
    {
        view->transactionButtons()->segmentButton(0)->click();
        QCoreApplication::processEvents();
    }

    // A click on the line item's row, away from its cleared box.
    void clickRow(QVTLineItem *lineItem)
    {
        QVTTransactionTableView *tableView = table->lineItemTableView();
        const int row = table->tableRowForLineItem(lineItem);
        ASSERT_GE(row, 0);
        // Scrolling comes first because the click position is taken from the viewport: a row out
        // of view would give a point outside it, and the click would miss.
        tableView->scrollTo(tableView->model()->index(row, 0));
        // Half the width keeps clear of the columns at the edges, and 10 pixels below the row's
        // top lands within the row.
        QTest::mouseClick(tableView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(tableView->viewport()->width() / 2, tableView->rowViewportPosition(row) + 10));
        QCoreApplication::processEvents();
    }

    // Presses the button whose text matches exactly. If none does, nothing is clicked and the box
    // stays open, which the caller's later checks on the sheet or the editor then show.
    void answer(QMessageBox *box, const QString &button)
    {
        for (QAbstractButton *candidate : box->buttons())
            if (candidate->text() == button) {
                candidate->click();
                break;
            }
        QCoreApplication::processEvents();
    }

    // Types into the toolbar's search field and waits for the refilter.
    void search(const QString &text)
    {
        // Selecting all and pressing Backspace removes the previous search, so a test can search
        // several times in a row without the texts adding up.
        QLineEdit *field = main->searchField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        // The view takes over the text at once, but filters later. Without the wait below, the row
        // counts that follow would still be those of the previous search.
        ASSERT_EQ(view->searchString(), text);
        ASSERT_TRUE(waitFor([&] { return !view->isSearchPending(); }));
        QCoreApplication::processEvents();
    }

    // Types into the payee field and leaves the entry unsaved. The text goes in as key strokes,
    // because the editor has to notice an edit by the user; setting the text directly would not be
    // the same path.
    QString typedEntry(const QString &payee)
    {
        editorView()->payeeField()->setFocus();
        QTest::keyClicks(editorView()->payeeField(), payee);
        return payee;
    }

    // Declared first and therefore destroyed last, after the router and the interaction that
    // follow it.
    TempHome home;
    // Its beep count lets a test check that no step was refused with a sound.
    ScriptedInteraction interaction;
    QVTActionRouter router;
    // This pointer and those below are null until SetUp has filled them in. The fixture deletes
    // none of them; TearDown closes the documents instead.
    AccountsDocument *document = nullptr;
    QVTAccountsPackage *package = nullptr;
    QVTCurrency *usd = nullptr;
    QVTPrimaryAccount *checking = nullptr;
    QVTMainAccountsWindowController *main = nullptr;
    QWidget *window = nullptr;
    QVTAccountViewController *view = nullptr;
    QVTTransactionTableViewController *table = nullptr;
    QVTTransactionEditorController *editor = nullptr;
};

} // namespace

TEST_F(NewTransactionTest, EveryRoadOpensTheNewRowSelectedInViewWithItsDateReady)
{
    // The roads run one after another on the same document, so each round must end with the
    // register as it was found: 40 rows, then 41 while the entry is open, then 40 again.
    const struct
    {
        const char *road;
        std::function<void(NewTransactionTest &)> press;
    } roads[] = {
        {"the + button", [](NewTransactionTest &t) { t.view->transactionButtons()->segmentButton(0)->click(); }},
        {"the menu command", [](NewTransactionTest &) { EXPECT_TRUE(QVTResponderChain::sendAction(kNewTransaction, nullptr)); }},
        {"its shortcut", [](NewTransactionTest &t) {
             // The key goes to whichever widget has the focus, as a real key press would, and to
             // the window itself when nothing has it.
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : t.window, Qt::Key_N,
                             Qt::ControlModifier | Qt::ShiftModifier);
         }},
    };
    const qsizetype before = checking->orderedLineItems().size();
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        // Scrolled to the top: the end of the register is out of view.
        table->lineItemTableView()->scrollToTop();
        QCoreApplication::processEvents();
        road.press(*this);
        QCoreApplication::processEvents();

        const QList<QVTLineItem *> lineItems = checking->orderedLineItems();
        ASSERT_EQ(lineItems.size(), before + 1);
        // The editor's item is taken as the new one, and the checks below prove it: it is not the
        // last saved row, it is the whole selection, and its row is the one being edited.
        QVTLineItem *made = editor->originalItem();
        ASSERT_TRUE(made);
        EXPECT_NE(made->transaction()->title(), QStringLiteral("Shop 40")) << "not the row that was open before";
        EXPECT_EQ(table->selectedLineItems(), QList<QVTLineItem *>{made});
        EXPECT_EQ(table->editingRow(), table->tableRowForLineItem(made));
        EXPECT_TRUE(rowIsInView(made));
        EXPECT_TRUE(editorView()->isVisible());
        EXPECT_TRUE(editor->editing());
        EXPECT_TRUE(editor->editingNewTransaction());
        EXPECT_EQ(editorView()->revertButton()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(QApplication::focusWidget(), editorView()->dateField());
        // The whole date is selected, so the first typed character replaces it. The next check is
        // needed because two empty strings would be equal as well.
        EXPECT_EQ(editorView()->dateField()->selectedText(), editorView()->dateField()->text());
        EXPECT_FALSE(editorView()->dateField()->text().isEmpty());
        // The caution is meant for saved transactions; a new one has to open without it.
        EXPECT_FALSE(sheet(QStringLiteral("beginEditingWarning")));
        // This compares pointers, not texts. It works because both sides are the same array
        // element, and it gives one screenshot instead of three.
        if (road.road == roads[0].road)
            saveScreenshot(window, QStringLiteral("register-new-transaction"));

        // Escape takes the entry back: the row goes and nothing is left.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor->editing());
        EXPECT_EQ(checking->orderedLineItems().size(), before);
        EXPECT_EQ(table->tableRowForLineItem(made), QVTTransactionTableViewController::kNoRow);
    }
    EXPECT_EQ(interaction.beeps, 0);
}

TEST_F(NewTransactionTest, ReturnSavesTheNewTransactionAndTheBalanceFollows)
{
    // 40 payments of -10 make -400. The field is searched rather than compared, since it may show
    // more than the amount.
    EXPECT_TRUE(view->balanceField()->text().contains(balanceText("-400"))) << view->balanceField()->text().toStdString();
    pressNew();
    QVTLineItem *made = editor->originalItem();
    ASSERT_TRUE(made && editor->editing());

    editorView()->payeeField()->setFocus();
    QTest::keyClicks(editorView()->payeeField(), QStringLiteral("Coffee"));
    editorView()->debitField()->setFocus();
    // A debit is typed without a sign and lowers the account, so 4.50 here becomes an account
    // amount of -4.50 below.
    QTest::keyClicks(editorView()->debitField(), QStringLiteral("4.50"));
    // Return in any field of the editor would not prove the same: the amount is still only typed
    // text in this field, so saving has to take it over first.
    QTest::keyClick(editorView()->debitField(), Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_FALSE(sheet(QStringLiteral("saveChangesAlert")));
    EXPECT_FALSE(editor->editing());
    EXPECT_FALSE(made->transaction()->isInserted()) << "saved into the document";
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
    EXPECT_EQ(made->transaction()->title(), QStringLiteral("Coffee"));
    EXPECT_EQ(made->accountAmount(), Decimal::fromString(QStringLiteral("-4.50")));
    // The row stays selected under the editor, which shows what was saved.
    EXPECT_EQ(table->selectedLineItems(), QList<QVTLineItem *>{made});
    EXPECT_EQ(editorView()->payeeField()->text(), QStringLiteral("Coffee"));
    // The balance field follows the save with a delay, so it is waited for: -400 and -4.50 make
    // -404.50. The account's own total is compared afterwards.
    EXPECT_TRUE(waitFor([&] { return view->balanceField()->text().contains(balanceText("-404.50")); }))
        << view->balanceField()->text().toStdString();
    EXPECT_EQ(checking->totalBalance(), Decimal::fromString(QStringLiteral("-404.50")));

    // The next new row is another one.
    pressNew();
    EXPECT_NE(editor->originalItem(), made);
    EXPECT_TRUE(editor->editingNewTransaction());
    // 40 booked in SetUp, the saved Coffee and the new empty row.
    EXPECT_EQ(checking->orderedLineItems().size(), 42);
}

TEST_F(NewTransactionTest, NewWhileTheNewRowIsStillEmptyGoesBackToIt)
{
    pressNew();
    QVTLineItem *made = editor->originalItem();
    ASSERT_TRUE(made);
    // 41 at this point: the 40 booked rows and the empty new one.
    const qsizetype count = checking->orderedLineItems().size();

    // Looked away and scrolled off: "new" comes back to the empty row.
    editorView()->memoField()->setFocus();
    table->lineItemTableView()->scrollToTop();
    QCoreApplication::processEvents();
    // Makes sure the scroll really took the row out of view; otherwise the later check that "new"
    // brings it back would pass without proving anything.
    ASSERT_FALSE(rowIsInView(made));
    pressNew();
    EXPECT_EQ(checking->orderedLineItems().size(), count);
    EXPECT_EQ(editor->originalItem(), made);
    EXPECT_TRUE(editor->editing());
    EXPECT_TRUE(rowIsInView(made));
    EXPECT_EQ(QApplication::focusWidget(), editorView()->dateField());
    EXPECT_FALSE(sheet(QStringLiteral("saveChangesAlert")));

    // Once something is typed the row is an entry of its own: "new" asks
    // to save it first and adds nothing yet.
    editorView()->payeeField()->setFocus();
    QTest::keyClicks(editorView()->payeeField(), QStringLiteral("Tea"));
    pressNew();
    QMessageBox *question = sheet(QStringLiteral("saveChangesAlert"));
    ASSERT_TRUE(question);
    // Still 41: the question has to be answered before another row may be added.
    EXPECT_EQ(checking->orderedLineItems().size(), count);
    for (QAbstractButton *button : question->buttons())
        if (button->text() == QStringLiteral("Save"))
            button->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(made->transaction()->isInserted());
    EXPECT_EQ(made->transaction()->title(), QStringLiteral("Tea"));
    // The Tea row is saved now and no longer an empty new one, so this press leads to a different
    // row and the count goes from 41 to 42.
    pressNew();
    EXPECT_EQ(checking->orderedLineItems().size(), count + 1);
    EXPECT_NE(editor->originalItem(), made);
}

TEST_F(NewTransactionTest, AnEmptyRowLeftBehindIsEditedWithoutTheCaution)
{
    // Taken before the empty row is inserted, so it is one of the payments booked in SetUp and has
    // a payee.
    QVTLineItem *saved = checking->orderedLineItems().constFirst();
    // A new row that was never filled in, stored by the autosave as it was.
    QVTLineItem *empty = checking->insertNewTransaction(dayAt(2024, 1, 5));
    // Both conditions are needed: the transaction has to be stored, or it would still count as
    // new, and the register has to show a row for it, or it could not be selected.
    ASSERT_TRUE(waitFor([&] { return !empty->transaction()->isInserted() && table->tableRowForLineItem(empty) >= 0; }));

    const struct
    {
        const char *name;
        QVTLineItem *lineItem;
        bool warns;
    } cases[] = {
        {"left empty", empty, false},
        {"saved with a payee", saved, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(view->selectLineItem(c.lineItem));
        EXPECT_FALSE(editor->editingNewTransaction());
        editorView()->payeeField()->setFocus();
        // One key is enough to start an edit, and that is the moment at which the caution appears
        // or not.
        QTest::keyClick(editorView()->payeeField(), Qt::Key_X);
        QCoreApplication::processEvents();
        QMessageBox *warning = sheet(QStringLiteral("beginEditingWarning"));
        EXPECT_EQ(warning != nullptr, c.warns);
        // The two outcomes exclude each other: while the warning is open the edit has not begun,
        // and without a warning it has begun at once.
        EXPECT_EQ(editor->editing(), !c.warns);
        if (warning)
            warning->reject();
        // Drops the typed letter so that the next case starts from an editor that is not editing.
        editor->discardEditing();
        QCoreApplication::processEvents();
    }
}

// However the user takes back a new entry (Escape, its Cancel button, or
// Discard when another row is clicked), the empty transaction goes with it
// and the row above is selected.
TEST_F(NewTransactionTest, EveryWayOfTakingBackANewEntryRemovesItsTransaction)
{
    // The last two ways differ only in whether something was typed. Clicking another row asks even
    // when the entry is untouched, unlike a second "new", which simply returns to the empty row.
    // An ASSERT inside one of these functions ends only that function, so the common checks still
    // run.
    const struct
    {
        const char *way;
        bool typed;
        std::function<void(NewTransactionTest &, QVTLineItem *above)> takeBack;
    } ways[] = {
        {"Escape", false, [](NewTransactionTest &, QVTLineItem *) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"its Cancel button", false, [](NewTransactionTest &t, QVTLineItem *) {
             t.editorView()->revertButton()->click();
         }},
        {"Discard after a click on another row", false, [](NewTransactionTest &t, QVTLineItem *above) {
             t.clickRow(above);
             QMessageBox *question = t.sheet(QStringLiteral("saveChangesAlert"));
             ASSERT_TRUE(question) << "the click asks first";
             EXPECT_TRUE(t.checking->orderedLineItems().contains(t.editor->originalItem()))
                 << "nothing goes before the answer";
             t.answer(question, QStringLiteral("Discard"));
         }},
        {"Discard of a typed entry", true, [](NewTransactionTest &t, QVTLineItem *above) {
             t.clickRow(above);
             QMessageBox *question = t.sheet(QStringLiteral("saveChangesAlert"));
             ASSERT_TRUE(question);
             t.answer(question, QStringLiteral("Discard"));
         }},
    };
    const qsizetype before = checking->orderedLineItems().size();
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        pressNew();
        QVTLineItem *made = editor->originalItem();
        ASSERT_TRUE(made && editor->editingNewTransaction());
        // Must be read while the new row is still there, because its position is what tells which
        // row lies above it.
        QVTLineItem *above = table->lineItemForTableRow(table->tableRowForLineItem(made) - 1);
        ASSERT_TRUE(above);
        if (way.typed)
            typedEntry(QStringLiteral("Tea"));
        way.takeBack(*this, above);
        QCoreApplication::processEvents();

        EXPECT_FALSE(sheet(QStringLiteral("saveChangesAlert")));
        EXPECT_FALSE(editor->editing());
        EXPECT_FALSE(editor->editingNewTransaction());
        EXPECT_EQ(checking->orderedLineItems().size(), before);
        EXPECT_EQ(table->tableRowForLineItem(made), QVTTransactionTableViewController::kNoRow);
        // For the two clicking ways the row above is also the clicked row; for Escape and Cancel
        // it shows where the selection goes by itself.
        EXPECT_EQ(table->selectedLineItems(), QList<QVTLineItem *>{above});
        EXPECT_EQ(editor->originalItem(), above);
    }
}

TEST_F(NewTransactionTest, DiscardingAChangedSavedTransactionKeepsIt)
{
    const QList<QVTLineItem *> lineItems = checking->orderedLineItems();
    // The list starts with Shop 1, so index 10 is Shop 11, the title expected at the end.
    QVTLineItem *saved = lineItems.at(10);
    QVTLineItem *other = lineItems.at(11);
    // With the caution on, typing into a saved row would open the warning instead of starting the
    // edit this test needs.
    editor->setWarnBeforeEditingAll(false);
    ASSERT_TRUE(view->selectLineItem(saved));
    typedEntry(QStringLiteral("Tea"));
    ASSERT_TRUE(editor->editing());
    clickRow(other);
    QMessageBox *question = sheet(QStringLiteral("saveChangesAlert"));
    ASSERT_TRUE(question);
    answer(question, QStringLiteral("Discard"));

    EXPECT_FALSE(editor->editing());
    // Same line items in the same order: discarding undoes the change to a saved transaction but
    // must not delete it, as it does with a new one.
    EXPECT_EQ(checking->orderedLineItems(), lineItems);
    EXPECT_EQ(saved->transaction()->title(), QStringLiteral("Shop 11"));
    EXPECT_EQ(table->selectedLineItems(), QList<QVTLineItem *>{saved}) << "the click was refused";
}

// While the search field holds text, New still shows and opens the new
// row, which stays in the register until the search text changes.
TEST_F(NewTransactionTest, NewWhileSearchingShowsAndOpensTheNewRow)
{
    search(QStringLiteral("Shop 3"));
    // Shop 3 and Shop 30 to Shop 39.
    ASSERT_EQ(table->visibleLineItems().size(), 11);

    pressNew();
    QVTLineItem *made = editor->originalItem();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->transaction()->title().isEmpty()) << "the new row, not a found one";
    // The 11 found rows and the new one, which has no title and so is not there because it
    // matches.
    EXPECT_EQ(table->visibleLineItems().size(), 12);
    EXPECT_EQ(table->selectedLineItems(), QList<QVTLineItem *>{made});
    EXPECT_TRUE(rowIsInView(made));
    EXPECT_TRUE(editorView()->isVisible());
    EXPECT_TRUE(editor->editing());
    EXPECT_TRUE(editor->editingNewTransaction());
    EXPECT_EQ(QApplication::focusWidget(), editorView()->dateField());
    EXPECT_EQ(main->searchField()->text(), QStringLiteral("Shop 3")) << "the search stands";
    saveScreenshot(window, QStringLiteral("register-new-transaction-while-searching"));

    // Saved, it stays where it is, although the search does not find it.
    typedEntry(QStringLiteral("Coffee"));
    editorView()->debitField()->setFocus();
    QTest::keyClicks(editorView()->debitField(), QStringLiteral("4.50"));
    QTest::keyClick(editorView()->debitField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->editing());
    EXPECT_FALSE(made->transaction()->isInserted()) << "saved into the document";
    EXPECT_EQ(made->transaction()->title(), QStringLiteral("Coffee"));
    // Saving must not filter the register again: Coffee does not match "Shop 3", yet its row
    // remains until the text changes.
    EXPECT_GE(table->tableRowForLineItem(made), 0);
    EXPECT_EQ(table->selectedLineItems(), QList<QVTLineItem *>{made});

    // Another search shows only what it finds.
    search(QStringLiteral("Shop 2"));
    EXPECT_EQ(table->tableRowForLineItem(made), QVTTransactionTableViewController::kNoRow);
    // Shop 2 and Shop 20 to Shop 29.
    EXPECT_EQ(table->visibleLineItems().size(), 11);
    search(QStringLiteral("Coffee"));
    EXPECT_EQ(table->visibleLineItems(), QList<QVTLineItem *>{made});

    // Taken back while searching, the new row leaves nothing behind.
    const qsizetype count = checking->orderedLineItems().size();
    pressNew();
    QVTLineItem *second = editor->originalItem();
    ASSERT_TRUE(second && second != made);
    // Coffee, which the search finds, and the new empty row.
    EXPECT_EQ(table->visibleLineItems().size(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(checking->orderedLineItems().size(), count);
    EXPECT_EQ(table->visibleLineItems(), QList<QVTLineItem *>{made});
    EXPECT_EQ(interaction.beeps, 0);
}

// The split table a saved transaction showed does not carry over to the
// next new one: it opens as every plain row does, its category field ready.
TEST_F(NewTransactionTest, TheNextNewTransactionAfterASplitOneOpensWithoutTheSplitTable)
{
    pressNew();
    ASSERT_TRUE(editor->editing());
    typedEntry(QStringLiteral("Market"));
    QTest::mouseClick(editorView()->detailsButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The split table has to be open before the save, or the check on the next new row would prove
    // nothing.
    ASSERT_TRUE(editorView()->helper().showDetails());
    ASSERT_TRUE(editorView()->detailsTable()->isVisible());
    editorView()->debitField()->setFocus();
    QTest::keyClicks(editorView()->debitField(), QStringLiteral("150"));
    QTest::keyClick(editorView()->debitField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_FALSE(editor->editing());
    EXPECT_TRUE(editorView()->helper().showDetails()) << "the saved row keeps what it showed";

    pressNew();
    ASSERT_TRUE(editor->editingNewTransaction());
    // The editor view is the same one that just showed the split, so opening a new transaction has
    // to reset this setting and not only the field contents.
    EXPECT_FALSE(editorView()->helper().showDetails());
    EXPECT_FALSE(editorView()->detailsTable()->isVisible());
    EXPECT_TRUE(editorView()->categoryField()->isVisible());
    EXPECT_TRUE(editorView()->categoryField()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), editorView()->dateField());
}
