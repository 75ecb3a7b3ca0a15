/*
 * Drives the commands a register offers on its rows: deleting behind an optional warning sheet,
 * going to the other side of a transfer, toggling the cleared mark and copying from the editor's
 * context menu. The tests book payments, show an account, select rows and then trigger a menu
 * action by its selector string, so that order matters: a command acts on whatever is selected or
 * clicked at that moment. Sheets stay open as message boxes that the test fetches from the
 * register's commands and answers itself. Results are read from the live objects, and in some
 * tests also from a package reopened from disk.
 */
#include "CommandsTestSupport.h"

#include "QVTRegisterCommands.h"
#include "QVTTransactionEditorDetailsBinder.h"

#include "calendar/Calendar.h"
#include "predicate/Predicate.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTSmartAccount.h"
#include "primary/QVTStatement.h"

#include <QMenu>
#include <QMimeData>

#include <algorithm>

using namespace mirvo;

// Both warning helpers use the same defaults key, so a test can set the preference, answer a sheet
// and then see whether that answer changed it.
class RegisterCommandsTest : public CommandsTest
{
protected:
    void warnBeforeDeleting(bool warn)
    {
        defaults->setBool(warn, QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey));
    }
    bool warnsBeforeDeleting() const
    {
        return defaults->boolForKey(QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey));
    }
    // The default of -1 names no row, so the item is worked out for the selection; a row number
    // asks as a right click on that row would.
    QString goToTitle(int row = -1) { return menuItem(QStringLiteral("goToCategoryOfSelectedTransaction:"), row)->text(); }
    bool goToEnabled(int row = -1)
    {
        return menuItem(QStringLiteral("goToCategoryOfSelectedTransaction:"), row)->isEnabled();
    }
};

// ---- deleting ------------------------------------------------------------------------------------

TEST_F(RegisterCommandsTest, WithoutTheWarningDeletionIsImmediateAndSaved)
{
    QVTLineItem *keep = payment("-1", food);
    QVTLineItem *transfer = payment("-50", savings);
    // Fetched before the deletion, while the transfer still has its sibling to hand out.
    QVTLineItem *savingsSide = transfer->orderedSiblingLineItems().constFirst();
    showAccount(checking);
    select({transfer});
    choose(QStringLiteral("deleteTransaction:"));
    EXPECT_TRUE(transfer->isDeleted());
    // The whole transaction goes, the other account's side with it.
    EXPECT_TRUE(savingsSide->isDeleted());
    EXPECT_EQ(checking->orderedLineItems(), QList<QVTLineItem *>{keep});
    EXPECT_EQ(undoName(), QStringLiteral("Delete"));
    EXPECT_TRUE(interaction.errors.empty());
    // The test calls no save of its own, so the command must have written the deletion for the
    // reopened copy to lack both sides.
    const auto copy = reopened();
    EXPECT_TRUE(stored(copy, keep));
    EXPECT_FALSE(stored(copy, transfer));
    EXPECT_FALSE(stored(copy, savingsSide));
}

TEST_F(RegisterCommandsTest, TheButtonBarsDeleteSegmentDeletesTheSelection)
{
    QVTLineItem *keep = payment("-1", food);
    QVTLineItem *line = payment("-2", food);
    showAccount(checking);
    select({line});
    // Index 1 is the delete segment; pushing it must reach the same deletion as the menu, limited
    // to the selected row.
    accountView->transactionButtonGroupPushed(1);
    EXPECT_TRUE(line->isDeleted());
    EXPECT_FALSE(keep->isDeleted());
}

TEST_F(RegisterCommandsTest, TheTablesOwnSwitchAlsoSkipsTheWarning)
{
    warnBeforeDeleting(true);
    QVTLineItem *line = payment("-1", food);
    showAccount(checking);
    // The stored preference stays on here, so the table's switch alone must be enough to suppress
    // the sheet.
    table()->setWarnBeforeDeleting(false);
    select({line});
    choose(QStringLiteral("deleteTransaction:"));
    // A null warning means that no sheet was opened, which separates this case from one opened and
    // answered.
    EXPECT_FALSE(table()->registerCommands().deleteWarning());
    EXPECT_TRUE(line->isDeleted());
}

TEST_F(RegisterCommandsTest, CancelDeletesNothingTickedOrNot)
{
    warnBeforeDeleting(true);
    QVTLineItem *line = payment("-1", food);
    showAccount(checking);
    // The ticked pass matters most: a tick must count for nothing when the answer is Cancel. Each
    // pass also needs the preference still on, because otherwise the command would delete at once
    // and there would be no sheet to answer.
    for (bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "ticked" : "not ticked");
        select({line});
        choose(QStringLiteral("deleteTransaction:"));
        QMessageBox *warning = table()->registerCommands().deleteWarning();
        ASSERT_TRUE(warning);
        EXPECT_EQ(warning->text(), QStringLiteral("Delete Transaction?"));
        EXPECT_EQ(warning->informativeText(),
                  QStringLiteral("Deleting the selected transactions will also delete any transfers."));
        EXPECT_EQ(warning->windowModality(), Qt::WindowModal);
        answerSheet(warning, QStringLiteral("Cancel"), tick);
        EXPECT_FALSE(line->isDeleted());
        EXPECT_TRUE(warnsBeforeDeleting());
    }
}

TEST_F(RegisterCommandsTest, DeleteWithTheBoxTickedTurnsTheWarningOff)
{
    warnBeforeDeleting(true);
    QVTLineItem *first = payment("-1", food);
    QVTLineItem *second = payment("-2", food);
    showAccount(checking);
    select({first});
    choose(QStringLiteral("deleteTransaction:"));
    // The tick takes effect together with Delete. The same tick with Cancel, in the test above,
    // leaves the preference alone.
    answerSheet(table()->registerCommands().deleteWarning(), QStringLiteral("Delete"), true);
    EXPECT_TRUE(first->isDeleted());
    EXPECT_FALSE(warnsBeforeDeleting());
    EXPECT_EQ(undoName(), QStringLiteral("Delete"));

    // The next deletion asks no more.
    select({second});
    choose(QStringLiteral("deleteTransaction:"));
    EXPECT_FALSE(table()->registerCommands().deleteWarning());
    EXPECT_TRUE(second->isDeleted());
}

TEST_F(RegisterCommandsTest, DeleteWithoutTheTickKeepsTheWarning)
{
    warnBeforeDeleting(true);
    QVTLineItem *line = payment("-1", food);
    showAccount(checking);
    select({line});
    choose(QStringLiteral("deleteTransaction:"));
    answerSheet(table()->registerCommands().deleteWarning(), QStringLiteral("Delete"));
    EXPECT_TRUE(line->isDeleted());
    EXPECT_TRUE(warnsBeforeDeleting());
}

TEST_F(RegisterCommandsTest, RightClickedRowOutsideTheSelectionIsTheOnlyOneDeleted)
{
    QVTLineItem *first = payment("-1", food);
    QVTLineItem *second = payment("-2", food);
    QVTLineItem *third = payment("-3", food);
    showAccount(checking);
    select({first, second});
    // The clicked row lies outside the selection, so the command must act on it alone and leave
    // the two selected rows in place.
    choose(QStringLiteral("deleteTransaction:"), rowOf(third));
    EXPECT_TRUE(third->isDeleted());
    EXPECT_FALSE(first->isDeleted());
    EXPECT_FALSE(second->isDeleted());
}

TEST_F(RegisterCommandsTest, SelectionAfterDeletion)
{
    QVTLineItem *first = payment("-1", food);
    QVTLineItem *second = payment("-2", food);
    QVTLineItem *third = payment("-3", food);
    QVTLineItem *fourth = payment("-4", food);
    showAccount(checking);
    // The row after the deleted ones takes the selection.
    select({second});
    choose(QStringLiteral("deleteTransaction:"));
    // With rows first, second, third and fourth at 0 to 3, deleting row 1 moves third up into row
    // 1, and that is the row selected next.
    EXPECT_EQ(table()->selectedLineItems(), QList<QVTLineItem *>{third});
    // Deleting the last rows selects the new last row.
    select({third, fourth});
    choose(QStringLiteral("deleteTransaction:"));
    // Rows 1 and 2 are gone and no row follows them, so the selection falls back to the last one
    // left, row 0.
    EXPECT_EQ(table()->selectedLineItems(), QList<QVTLineItem *>{first});
    // Deleting every row leaves no selection.
    choose(QStringLiteral("deleteTransaction:"));
    // No selection was made for this last deletion: it acts on the row that the step before left
    // selected, so these steps depend on their order.
    EXPECT_TRUE(first->isDeleted());
    EXPECT_TRUE(table()->selectedLineItems().isEmpty());
    EXPECT_TRUE(table()->arrangedLineItems().isEmpty());
}

TEST_F(RegisterCommandsTest, DeletingWithNothingSelectedStillSaves)
{
    payment("-1", food);
    showAccount(checking);
    select({});
    // An unrelated pending change. It reaches the disk only if the delete command saves even
    // though it has no row to remove.
    rent->setName(QStringLiteral("Housing"));
    // Called directly, so the empty selection reaches the deletion itself without passing through
    // a menu item.
    table()->registerCommands().doDelete();
    EXPECT_FALSE(context->hasChanges());
    const auto copy = reopened();
    EXPECT_EQ(copy->managedObjectContext()->objectWithID(rent->objectID())->stringValue(QStringLiteral("name")),
              QStringLiteral("Housing"));
}

TEST_F(RegisterCommandsTest, TransferSidesSelectedTogetherAreDeletedOnce)
{
    // A smart account lists both sides of a transfer between two accounts.
    QVTLineItem *transfer = payment("-50", savings);
    // A predicate that is true for any line item brings the checking side and the savings side of
    // the transfer into one table.
    QVTSmartAccount *smart = package->insertNewSmartAccount(QStringLiteral("Everything"), Predicate::truePredicate(), nullptr);
    ASSERT_TRUE(smart);
    showAccount(smart);
    const QList<QVTLineItem *> rows = table()->arrangedLineItems();
    // With fewer than two rows the two sides could not be selected together, and the test would
    // prove nothing.
    ASSERT_GE(rows.size(), 2);
    select(rows);
    // Both rows lead to the same transaction, so the command must cope with meeting it twice
    // without reporting an error.
    choose(QStringLiteral("deleteTransaction:"));
    EXPECT_TRUE(transfer->isDeleted());
    EXPECT_TRUE(interaction.errors.empty());
}

TEST_F(RegisterCommandsTest, DeleteTitleCountsOnlyMoreThanOne)
{
    QVTLineItem *first = payment("-1", food);
    QVTLineItem *second = payment("-2", food);
    QVTLineItem *third = payment("-3", food);
    QVTLineItem *fourth = payment("-4", food);
    showAccount(checking);
    const QString selector = QStringLiteral("deleteTransaction:");
    select({first});
    EXPECT_EQ(menuItem(selector)->text(), QStringLiteral("Delete Transaction"));
    select({first, second, third});
    EXPECT_EQ(menuItem(selector)->text(), QStringLiteral("Delete 3 Transactions"));
    // A click inside the selection stands for the whole selection, hence 3; a click on the fourth
    // row, outside it, stands for that row alone and drops the number.
    EXPECT_EQ(menuItem(selector, rowOf(second))->text(), QStringLiteral("Delete 3 Transactions"));
    EXPECT_EQ(menuItem(selector, rowOf(fourth))->text(), QStringLiteral("Delete Transaction"));
}

// ---- the transfer --------------------------------------------------------------------------------

TEST_F(RegisterCommandsTest, GoToTransferTitles)
{
    QVTLineItem *transfer = payment("-50", savings);
    QVTLineItem *groceries = payment("-10", food);
    showAccount(checking);
    select({transfer});
    EXPECT_EQ(goToTitle(), QStringLiteral("Go to Transfer in \"Savings\""));
    EXPECT_TRUE(goToEnabled());
    select({groceries});
    // The other side is a category here, so the title names no account and the item is disabled.
    EXPECT_EQ(goToTitle(), QStringLiteral("Go to Transfer"));
    EXPECT_FALSE(goToEnabled());
    // The register's own answer agrees.
    EXPECT_FALSE(table()->registerCommands().validateAction(QStringLiteral("goToCategoryOfSelectedTransaction:"), false));
}

TEST_F(RegisterCommandsTest, GoToTransferOfASplitFollowsTheEditorsSplitLine)
{
    QVTLineItem *line = payment("-100", food);
    QVTTransaction *transaction = line->transaction();
    // Both amount changes sit inside one edit because the sum is off in between; at the end it
    // balances again: -100 + 40 + 60 = 0.
    transaction->beginEditing();
    QVTLineItem *toSavings = transaction->insertNewLineItem();
    toSavings->setAccount(savings);
    toSavings->setTransactionAmount(D("40"));
    transaction->orderedLineItems().at(1)->setTransactionAmount(D("60"));
    transaction->endEditing();
    showAccount(checking);
    select({line});
    QVTTransactionEditorDetailsBinder &details = table()->transactionEditorController()->detailsBinder();
    details.selectNextDetailsRow();
    // The position of the savings line among the detail rows is not assumed. The bound of three
    // further steps turns a line that is never reached into a failed assertion instead of an
    // endless loop.
    for (int step = 0; step < 3 && details.selectedDetailLineItem() != toSavings; ++step)
        details.selectNextDetailsRow();
    ASSERT_EQ(details.selectedDetailLineItem(), toSavings);
    EXPECT_EQ(goToTitle(), QStringLiteral("Go to Transfer in \"Savings\""));
    EXPECT_TRUE(goToEnabled());
}

TEST_F(RegisterCommandsTest, GoToTransferAsksTheWindowForTheOtherSide)
{
    QVTLineItem *transfer = payment("-50", savings);
    QVTLineItem *groceries = payment("-10", food);
    showAccount(checking);
    select({transfer});
    choose(QStringLiteral("goToCategoryOfSelectedTransaction:"));
    // Asserted rather than expected, since the lines below index the first request.
    ASSERT_EQ(window.recorder.requests.size(), 1u);
    EXPECT_EQ(window.recorder.requests[0].lineItem, transfer->orderedSiblingLineItems().constFirst());
    EXPECT_EQ(window.recorder.requests[0].account, savings);
    EXPECT_TRUE(window.recorder.requests[0].childWindow);
    // A category is no place to go.
    select({groceries});
    // Called past the menu, whose item is disabled for a category, to show that the command itself
    // also declines.
    table()->goToCategoryOfSelectedTransaction();
    // Gives a request that was merely queued the chance to arrive before the count is compared
    // with the one left from the transfer.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.recorder.requests.size(), 1u);
}

// ---- the cleared glyph ---------------------------------------------------------------------------

TEST_F(RegisterCommandsTest, ClearedClicksSwapTheState)
{
    QVTLineItem *line = payment("-1", food);
    showAccount(checking);
    const int row = rowOf(line);
    table()->reconsileStateInTableClicked(row);
    EXPECT_EQ(line->reconciledState(), 1);
    table()->reconsileStateInTableClicked(row);
    EXPECT_EQ(line->reconciledState(), 0);
    // The second click returns the mark to unset, which is not the same as a stored false.
    EXPECT_EQ(line->cleared(), std::nullopt);
    // Off the rows nothing happens.
    table()->reconsileStateInTableClicked(-1);
    table()->reconsileStateInTableClicked(row + 5);
    EXPECT_EQ(line->reconciledState(), 0);
}

TEST_F(RegisterCommandsTest, ReconciledLineItemsStayAndSayWhy)
{
    QVTLineItem *line = payment("-1", food);
    QVTStatement *statement =
        package->insertNewStatementForAccount(checking, dayAt(2024, 3, 1), dayAt(2024, 3, 31), nullptr);
    ASSERT_TRUE(statement);
    // Being on a statement as well as cleared is what gives state 2; a cleared line without a
    // statement has state 1.
    line->setStatement(statement);
    line->setCleared(true);
    showAccount(checking);
    const int row = rowOf(line);

    // While reconciling its own statement: how to unreconcile it.
    table()->setReconcileStatement(statement);
    // The click must change nothing and explain itself instead; the state and the statement are
    // compared after the alert is closed.
    table()->reconsileStateInTableClicked(row);
    QMessageBox *alert = table()->registerCommands().reconciledAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("This transaction is currently reconciled."));
    EXPECT_TRUE(alert->informativeText().startsWith(QStringLiteral("Unlock the selected statement")));
    answerSheet(alert, QStringLiteral("OK"));
    EXPECT_EQ(line->reconciledState(), 2);
    EXPECT_EQ(line->statement(), statement);

    // Elsewhere: the statement's view is the place.
    table()->setReconcileStatement(nullptr);
    table()->reconsileStateInTableClicked(row);
    // Fetched again because the first alert has been answered and this click opens its own.
    alert = table()->registerCommands().reconciledAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("You can remove this transaction from the statement %1 by switching to the statement view.")
                  .arg(statement->displayTitle(Calendar::current())));
    answerSheet(alert, QStringLiteral("OK"));
    EXPECT_EQ(line->reconciledState(), 2);
}

// The editor covers the selected row: its context menu carries the
// register's commands after the split commands, validated for the selection.
TEST_F(RegisterCommandsTest, TheEditorsContextMenuCarriesTheRegistersCommands)
{
    payment("-1", food);
    QVTLineItem *edited = payment("-2", food);
    showAccount(checking);
    select({edited});
    QMenu *menu = table()->transactionEditorController()->detailsBinder().contextMenu();
    ASSERT_TRUE(menu);
    // The menu is never put on screen, so the signal is sent by hand to let it prepare its actions
    // as it would before being shown.
    Q_EMIT menu->aboutToShow();
    const QList<QAction *> actions = menu->actions();
    // Looked up by the selector property, so the test does not depend on the item's wording or its
    // place after the split commands.
    const auto copy = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
        return action->property("qvtSelector").toString() == QStringLiteral("copy:");
    });
    ASSERT_NE(copy, actions.cend());
    ASSERT_TRUE((*copy)->isEnabled());
    (*copy)->trigger();
    QCoreApplication::processEvents();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(QString::fromLatin1(kQVTDehydratedTransactionPboardType)));
    mirvo::Error error;
    const auto forms = QVTDehydratedTransaction::transactionsFromPasteboardData(
        data->data(QString::fromLatin1(kQVTDehydratedTransactionPboardType)), &error);
    ASSERT_TRUE(forms && forms->size() == 1) << error.localizedDescription().toStdString();
    // The amount tells the rows apart: -2 is the edited payment, while -1 would mean that the
    // wrong row was copied.
    EXPECT_EQ(forms->first().amount(), std::optional<mirvo::Decimal>(mirvo::Decimal(-2)));
}
