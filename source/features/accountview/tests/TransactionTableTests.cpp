// The register table: rows, the editor over the one selected row, the tick
// column, commands' rows, sorting from the header and the scroll overlay,
// on a real document in a temporary package.
#include "RowsTestSupport.h"

#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionTableHeaderView.h"
#include "QVTTransactionTableModel.h"
#include "QVTTransactionTableOverlayView.h"
#include "QVTTransactionTableView.h"
#include "QVTTransactionTableViewCell.h"
#include "QVTTransactionTableViewController.h"
#include "QVTTransactionTableViewControllerDelegate.h"
#include "QVTResponder.h"

#include "primary/QVTGroupAccount.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QAbstractButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Drives the register's controller inside a window that is really shown, with mostly synthetic
// mouse, key and wheel input. The fixture books twelve payments, hands the account and its line
// items to the controller and puts its view in the window; tests then look at the selection, the
// editor's item, row heights and sort order. The delegate below appends each report it gets, one
// entry per call, so a test can count calls and tell a user's action from a change made by the
// program.
struct RecordingTableDelegate : QVTTransactionTableViewControllerDelegate
{
    void transactionTableViewControllerDidEditLineItem(QVTTransactionTableViewController *, QVTLineItem *lineItem) override
    {
        edited.append(lineItem);
    }
    void transactionTableViewControllerDidSelectLineItems(QVTTransactionTableViewController *,
                                                          const QList<QVTLineItem *> &lineItems) override
    {
        selections.append(lineItems);
    }
    void transactionTableViewControllerDidAddSelectionLineItems(QVTTransactionTableViewController *,
                                                                const QList<QVTLineItem *> &lineItems) override
    {
        added.append(lineItems);
    }
    void transactionTableViewControllerDidRemoveSelectionLineItems(QVTTransactionTableViewController *,
                                                                   const QList<QVTLineItem *> &lineItems) override
    {
        removed.append(lineItems);
    }
    // The lists hold plain pointers for comparison and own nothing. The three lists of lists keep
    // calls apart, so their size is the number of reports.
    QList<QVTLineItem *> edited;
    QList<QList<QVTLineItem *>> selections;
    QList<QList<QVTLineItem *>> added;
    QList<QList<QVTLineItem *>> removed;
};

class TransactionTableTest : public RowsTest
{
protected:
    void SetUp() override
    {
        // Must come first: the accounts and categories used below are null until the base class
        // has run.
        RowsTest::SetUp();
        // Dates go up from 1 March while payees go down, from Payee L for the first to Payee A for
        // the last, so sorting by payee reverses the date order. Even rows are deposits of 40.00,
        // odd ones payments of 12.50.
        for (int i = 0; i < 12; ++i)
            lines.append(payment(i % 2 ? "-12.50" : "40.00", food, QStringLiteral("Payee %1").arg(QChar(u'A' + (11 - i)))));
        table.setDelegate(&delegate);
        table.setPrimaryAccount(checking);
        table.setVisibleLineItems(checking->orderedLineItems());
        // Twelve rows of 48 need 576 points, more than the window's 420, so there is something to
        // scroll.
        window.resize(820, 420);
        table.view()->setParent(&window);
        table.view()->setGeometry(window.rect());
        // A child widget reports isVisible() only while its window is shown, and the checks on the
        // editor and the overlay depend on that.
        window.show();
        QCoreApplication::processEvents();
    }

    QVTTransactionTableView *view() { return table.lineItemTableView(); }
    int rowHeight(int row) { return view()->rowHeight(row); }
    // In viewport coordinates, 10 points below the row's top, which is looked up on every call
    // because the edited row can have another height. The default x lies well right of the tick
    // column.
    QPoint rowPoint(int row, int x = 400)
    {
        return QPoint(x, view()->rowViewportPosition(row) + 10);
    }
    void click(int row, Qt::MouseButton button = Qt::LeftButton)
    {
        // Qt item views receive their mouse events on the viewport, so the click is sent there and
        // not to the view. The row must be scrolled into sight.
        QTest::mouseClick(view()->viewport(), button, Qt::NoModifier, rowPoint(row));
    }
    int selectedRow()
    {
        const QModelIndexList rows = view()->selectionModel()->selectedRows();
        // No selection and several selected rows both give -2, which equals no row number and also
        // differs from Qt's usual -1.
        return rows.size() == 1 ? rows.first().row() : -2;
    }

    QList<QVTLineItem *> lines;
    RecordingTableDelegate delegate;
    QVTTransactionTableViewController table;
    // Members are destroyed in reverse order: the window goes first, with the table's view as its
    // child, then the controller, and the delegate last, so the controller never outlives its
    // delegate.
    QWidget window;
};

} // namespace

TEST_F(TransactionTableTest, TheEditorCoversTheOneSelectedRow)
{
    QWidget *editor = table.editorView();
    // Nothing selected: no editor, every row 48.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(table.editingRow(), QVTTransactionTableViewController::kNoRow);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(rowHeight(row), 48) << row;

    click(3);
    ASSERT_EQ(selectedRow(), 3);
    EXPECT_EQ(table.editingRow(), 3);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(table.transactionEditorController()->originalItem(), table.lineItemForTableRow(3));
    // The editor reaches one point up over the row above: 49 high over a 48-point row.
    EXPECT_EQ(rowHeight(3), 48);
    // Viewport coordinates: the top is the row's top less 1 and the height 48 + 1, so the lower
    // edges of editor and row meet.
    EXPECT_EQ(editor->geometry(), QRect(0, view()->rowViewportPosition(3) - 1, view()->viewport()->width(), 49));
    EXPECT_EQ(delegate.selections.constLast(), QList<QVTLineItem *>{table.lineItemForTableRow(3)});

    // With editing controls the row is one point shorter than the editor: 69.
    table.transactionEditorController()->view()->helper().setShowEditingControlls(true);
    // Calls the controller as the editor would when it needs more room. The requested 70 is the
    // editor's height, and the row gets 70 - 1 = 69.
    table.transactionEditorControllerNeedsViewHeightChange(table.transactionEditorController(), editor, 70);
    EXPECT_EQ(rowHeight(3), 69);
    EXPECT_EQ(editor->height(), 70);
    table.transactionEditorController()->view()->helper().setShowEditingControlls(false);

    // Several rows: no editor, every row 48 again.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(5));
    EXPECT_EQ(view()->selectionModel()->selectedRows().size(), 3);
    EXPECT_FALSE(editor->isVisible());
    // Hiding is not enough: the editor must also let go of its item, or it would still refer to a
    // row that it no longer covers.
    EXPECT_EQ(table.transactionEditorController()->originalItem(), nullptr);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(rowHeight(row), 48) << row;
    EXPECT_EQ(table.selectedLineItems().size(), 3);

}

TEST_F(TransactionTableTest, AClickOnAnotherRowWithUnsavedEditsKeepsTheSelectionAndAsksToSave)
{
    click(3);
    QVTTransactionEditorController *editor = table.transactionEditorController();
    editor->startEditing();
    // Starting to edit already counts as unsaved, without any field being changed. If that were
    // not so, the next click would just move on.
    ASSERT_TRUE(editor->hasUnsavedEdits());

    click(6);
    // The selection must not move first, or the editor would lose its row before the user has
    // decided what happens to the edits.
    EXPECT_EQ(selectedRow(), 3) << "the selection waits for the commit";
    EXPECT_EQ(editor->originalItem(), table.lineItemForTableRow(3));
    QMessageBox *question = nullptr;
    for (QMessageBox *box : window.findChildren<QMessageBox *>(QStringLiteral("saveChangesAlert")))
        if (box->isVisible())
            question = box;
    ASSERT_TRUE(question) << "the click starts the commit, which asks";

    // Cancel keeps editing the same row; a second click asks again.
    for (QAbstractButton *button : question->buttons())
        if (button->text() == QStringLiteral("Cancel"))
            button->click();
    // Lets work queued by the closing question run before the state is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->editing());
    EXPECT_EQ(selectedRow(), 3);

    // With nothing left to save the click moves the selection.
    editor->discardEditing();
    click(6);
    EXPECT_EQ(selectedRow(), 6);
    EXPECT_EQ(editor->originalItem(), table.lineItemForTableRow(6));
}

TEST_F(TransactionTableTest, NextAndPreviousStopAtTheEnds)
{
    // With nothing selected, going to the next row starts at the top.
    table.selectNextLineItem();
    EXPECT_EQ(selectedRow(), 0);
    table.selectPreviousLineItem();
    EXPECT_EQ(selectedRow(), 0);
    ASSERT_TRUE(table.selectLineItems({table.lineItemForTableRow(11)}));
    // Row 11 is the last of twelve; the selection stays there and does not wrap round to row 0.
    table.selectNextLineItem();
    EXPECT_EQ(selectedRow(), 11);
    table.selectPreviousLineItem();
    EXPECT_EQ(selectedRow(), 10);
    // The editor follows and moves on without a commit to make.
    EXPECT_EQ(table.transactionEditorController()->originalItem(), table.lineItemForTableRow(10));
    // The new payment is in the account, but the visible line items were not set again, so it has
    // no row. The call reports failure and leaves the selection as it was.
    EXPECT_FALSE(table.beginEditingLineItem(payment("-1"), false)); // not a row of this register
    EXPECT_EQ(selectedRow(), 10);
}

TEST_F(TransactionTableTest, ADiscardedNewTransactionIsDeletedAndTheRowAboveSelected)
{
    QVTLineItem *existing = table.lineItemForTableRow(4);
    ASSERT_TRUE(table.beginEditingLineItem(existing, false));
    // The false says that the edit was not saved. An existing transaction survives that; only one
    // begun as new is deleted.
    table.transactionEditorControllerDidEdit(table.transactionEditorController(), false, existing);
    EXPECT_FALSE(existing->transaction()->isDeleted());
    EXPECT_EQ(selectedRow(), 4);

    QVTLineItem *fresh = checking->insertNewTransaction(dayAt(2024, 4, 30));
    // The table shows the list it was last given, so the new line item has no row until the list
    // is set again. Dated 30 April, after all the March payments, it comes last, at row 12.
    table.setVisibleLineItems(checking->orderedLineItems());
    const int row = table.tableRowForLineItem(fresh);
    ASSERT_EQ(row, 12);
    ASSERT_TRUE(table.beginEditingLineItem(fresh, true));
    EXPECT_TRUE(table.transactionEditorController()->editingNewTransaction());
    EXPECT_TRUE(table.transactionEditorController()->editing());
    // Fetched beforehand, because the discard deletes the transaction and the line item should not
    // be asked for it afterwards.
    QVTTransaction *transaction = fresh->transaction();
    // The revert button: the edit ends, then the table hears of it.
    table.transactionEditorController()->discardChanges();
    EXPECT_TRUE(transaction->isDeleted());
    EXPECT_EQ(selectedRow(), 11);

    table.transactionEditorControllerDidEdit(table.transactionEditorController(), true, existing);
    // Comparing the whole list also proves that neither discard was reported: the saved edit is
    // the only entry.
    EXPECT_EQ(delegate.edited, QList<QVTLineItem *>{existing});
}

TEST_F(TransactionTableTest, TicksTellTheDelegateOnlyWhenTheUserTicks)
{
    QVTLineItem *third = table.lineItemForTableRow(2);
    // Style 1: the tick column and the editor's tick box, fields 40 points right.
    table.setTransactionTableViewStyle(1);
    EXPECT_FALSE(view()->isColumnHidden(QVTTransactionTableModel::SelectionColumn));
    // Row 2 holds the line item in third, so the editor's tick box now stands for that one.
    click(2);
    auto *tickBox = table.editorView()->findChild<QCheckBox *>(QStringLiteral("editorSelectionButton"));
    ASSERT_TRUE(tickBox);
    EXPECT_TRUE(tickBox->isVisible());
    EXPECT_EQ(tickBox->pos(), QPoint(7, 12));
    EXPECT_EQ(table.transactionEditorController()->view()->helper().offset(), QPointF(40, 1));

    tickBox->click();
    // One call with one line item. An extra report, or one that listed other ticked rows too,
    // would fail the comparison.
    EXPECT_EQ(delegate.added, QList<QList<QVTLineItem *>>{{third}});
    EXPECT_TRUE(table.selectionLineItems().contains(third));
    tickBox->click();
    EXPECT_EQ(delegate.removed, QList<QList<QVTLineItem *>>{{third}});

    // The tick column toggles through the model.
    const QModelIndex tick = view()->model()->index(5, QVTTransactionTableModel::SelectionColumn);
    // Writes through the model as a click in the tick column would. Row 5 is not the selected row,
    // which shows that ticks and the selection are separate things.
    EXPECT_TRUE(view()->model()->setData(tick, true, QVTRegisterItemRoles::TickedRole));
    EXPECT_EQ(delegate.added.size(), 2);
    EXPECT_TRUE(view()->model()->data(tick, QVTRegisterItemRoles::TickedRole).toBool());

    // Setting the ticks says nothing; a newly ticked selected row shows in the editor's box.
    table.setSelectionLineItems({third});
    // Both counts stand still at 2 and 1. If setting the ticks were reported, a delegate that
    // answers by setting them could end up in a loop.
    EXPECT_EQ(delegate.added.size(), 2);
    EXPECT_EQ(delegate.removed.size(), 1);
    EXPECT_TRUE(tickBox->isChecked());

    table.setTransactionTableViewStyle(0);
    EXPECT_TRUE(view()->isColumnHidden(QVTTransactionTableModel::SelectionColumn));
    EXPECT_FALSE(tickBox->isVisible());
    // Back from 40 to 0: the editor's fields have to move with the tick column, or they would no
    // longer lie over the row's own.
    EXPECT_EQ(table.transactionEditorController()->view()->helper().offset(), QPointF(0, 1));
}

TEST_F(TransactionTableTest, CommandsActOnTheRightClickedRowOutsideTheSelection)
{
    ASSERT_TRUE(table.selectLineItems({table.lineItemForTableRow(1), table.lineItemForTableRow(2)}));
    EXPECT_EQ(table.operationalLineItems().size(), 2);
    // Row 7 is outside the selection of rows 1 and 2, so the command takes that row alone; row 2
    // lies inside it and brings both.
    view()->setClickedRow(7);
    EXPECT_EQ(table.operationalLineItems(), QList<QVTLineItem *>{table.lineItemForTableRow(7)});
    view()->setClickedRow(2);
    EXPECT_EQ(table.operationalLineItems().size(), 2);
    // -1 stands for no clicked row, and commands then act on the selection.
    view()->setClickedRow(-1);
    EXPECT_EQ(table.operationalLineItems().size(), 2);
}

TEST_F(TransactionTableTest, GroupAccountsShowNoRunningBalance)
{
    EXPECT_TRUE(table.showRunningBalance());
    auto *group = context->insertNewObject<QVTGroupAccount>(QStringLiteral("GroupAccount"));
    group->setStringValue(QStringLiteral("name"), QStringLiteral("Family"));
    group->setIntegerValue(QStringLiteral("type"), 6);
    // The precondition under test: line items cannot be booked on such an account directly.
    ASSERT_FALSE(group->canBeUsedByLineItems());
    table.setPrimaryAccount(group);
    // One change of account has to reach the controller, the row cell and the editor. If they
    // disagreed, the editor's fields would not match the row beneath it.
    EXPECT_FALSE(table.showRunningBalance());
    EXPECT_FALSE(table.lineItemCell()->showRunningBalance());
    EXPECT_FALSE(table.transactionEditorController()->showRunningBalance());
}

TEST_F(TransactionTableTest, HeaderClicksSortAndTheSortSurvivesARefill)
{
    QVTTransactionTableHeaderView *header = table.headerView();
    ASSERT_TRUE(header);
    const QRectF cell = header->headerCellFrame();
    const QRectF deposit = header->headerCell().frameForField(10, cell);
    // An empty frame would make the centre below meaningless, and the click could land on another
    // field.
    ASSERT_FALSE(deposit.isEmpty());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, deposit.center().toPoint());
    EXPECT_EQ(table.sorting().transactionTableViewSortOrder(), 3);
    EXPECT_EQ(header->headerCell().sortField(), 10);
    // Ascending by amount: the payments of 12.50 first.
    EXPECT_EQ(table.lineItemForTableRow(0)->accountAmount(), D("-12.50"));
    // A second click on the same field keeps the order and turns the direction round.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, deposit.center().toPoint());
    EXPECT_FALSE(table.sorting().transactionTableViewSortAscending());
    EXPECT_EQ(table.lineItemForTableRow(0)->accountAmount(), D("40"));

    // The selection stays on its line item when the rows are refilled.
    click(4);
    QVTLineItem *selected = table.lineItemForTableRow(4);
    // The list arrives in the account's order and the controller sorts it again. The selection is
    // held by line item and not by row number, so it is found again wherever the item ends up.
    table.setVisibleLineItems(checking->orderedLineItems());
    EXPECT_EQ(table.selectedLineItems(), QList<QVTLineItem *>{selected});
    EXPECT_EQ(table.transactionEditorController()->originalItem(), selected);

    QVariantMap state;
    table.saveState(state);
    // A second controller that has seen no header click. The state is loaded before view() is
    // first asked for, so it must be kept until the view exists.
    QVTTransactionTableViewController restored;
    restored.setPrimaryAccount(checking);
    restored.setVisibleLineItems(checking->orderedLineItems());
    restored.loadState(state);
    restored.view();
    EXPECT_EQ(restored.sorting().transactionTableViewSortOrder(), 3);
    // A deposit of 40 in row 0 shows that the descending direction was restored along with the
    // order.
    EXPECT_EQ(restored.lineItemForTableRow(0)->accountAmount(), D("40"));
}

TEST_F(TransactionTableTest, TheOverlayShowsOnlyForTheUsersScrolling)
{
    // Order 1 sorts by payee, which is why the overlay's text is compared with a transaction title
    // further down.
    table.sortBy(1, true);
    QVTTransactionTableOverlayView *overlay = table.overlayView();
    ASSERT_TRUE(overlay);
    view()->verticalScrollBar()->setValue(48 * 3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(overlay->isVisible()); // a program's scroll

    QTest::keyClick(view(), Qt::Key_PageDown);
    EXPECT_FALSE(overlay->isVisible()); // the keys

    // An angle of -120 is one wheel notch downwards. The pixel delta is left empty, as with an
    // ordinary mouse wheel.
    QWheelEvent wheel(QPointF(400, 100), view()->viewport()->mapToGlobal(QPointF(400, 100)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view()->viewport(), &wheel);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->size(), QSize(400, 60));
    // The overlay names the row at the viewport's top edge, so it is looked up after the wheel
    // event has scrolled the table.
    const QVTLineItem *first = table.lineItemForTableRow(view()->rowAt(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(overlay->string(), first->transaction()->title());
    EXPECT_DOUBLE_EQ(overlay->opacity(), QVTTransactionTableOverlayView::kShownOpacity);
    // It fades after the wait and leaves nothing behind.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 2000));

    // An empty register shows nothing.
    table.setVisibleLineItems({});
    QCoreApplication::sendEvent(view()->viewport(), &wheel);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(TransactionTableTest, TheMenusSortTheRegisterThatHasTheFocus)
{
    // The trailing underscore is needed because register is a reserved word in C++.
    QVTTransactionTableView *register_ = view();
    const QList<QVTResponder *> chain = QVTResponderChain::chainFrom(table.editorView());
    // The editor answers its own Undo and Redo while editing; its other
    // commands go through the table.
    ASSERT_GE(chain.size(), 2);
    QVTResponder *editor = chain.at(0);
    // A cross-cast: the editor is known here only as a QWidget, which has no relation to
    // QVTResponder, so the object's real type must decide at run time.
    EXPECT_EQ(editor, dynamic_cast<QVTResponder *>(table.editorView()));
    EXPECT_FALSE(editor->respondsToAction(QStringLiteral("undo:"))) << "not editing";
    // The editor has to decline, so that the search goes on to the register, the next in the
    // chain.
    EXPECT_FALSE(editor->respondsToAction(QStringLiteral("toggleSortByPayee:")));
    EXPECT_EQ(chain.at(1), static_cast<QVTResponder *>(register_));
    EXPECT_TRUE(register_->respondsToAction(QStringLiteral("toggleSortByPayee:")));
    // An action is matched by its full name, including the prefix and the final colon.
    EXPECT_FALSE(register_->respondsToAction(QStringLiteral("sortByPayee")));
    EXPECT_FALSE(register_->respondsToAction(QStringLiteral("delete:")));

    // Date is the order in force before anything is chosen. The answer has three values: true or
    // false for a command with a tick mark, and nothing for one the register gives no state for.
    EXPECT_EQ(register_->stateForAction(QStringLiteral("toggleSortByDate:")), std::optional<bool>(true));
    register_->performAction(QStringLiteral("toggleSortByPayee:"), nullptr);
    EXPECT_EQ(table.sorting().transactionTableViewSortOrder(), 1);
    EXPECT_EQ(register_->stateForAction(QStringLiteral("toggleSortByPayee:")), std::optional<bool>(true));
    EXPECT_EQ(register_->stateForAction(QStringLiteral("toggleSortByDate:")), std::optional<bool>(false));
    EXPECT_EQ(register_->stateForAction(QStringLiteral("toggleSortByAccount:")), std::nullopt);
    // Payee A was booked last, so finding it in row 0 proves that the rows were really sorted
    // again and not merely marked.
    EXPECT_EQ(table.lineItemForTableRow(0)->transaction()->title(), QStringLiteral("Payee A"));
    // The header numbers its fields separately from the sort orders: order 1 belongs to field 5,
    // as order 3 belongs to field 10.
    EXPECT_EQ(table.headerView()->headerCell().sortField(), 5);
}
