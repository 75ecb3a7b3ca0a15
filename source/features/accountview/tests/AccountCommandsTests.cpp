/*
 * Exercises the commands of the account register: changing type, category and security, marking as
 * cleared, clipboard work, schedules, templates and statements. A typical test builds transactions
 * with the fixture's helpers, shows an account, selects rows and then triggers a command by its
 * selector, through a menu or the responder chain. The order matters, since the selection belongs
 * to the account on show. Results are read from the live objects and, where saving counts, from a
 * reopened copy. Refusals are counted as beeps or recorded errors in the shared interaction
 * object.
 */
#include "CommandsTestSupport.h"

#include "QVTAccountCommands.h"
#include "QVTNewStatementWindowController.h"
#include "QVTTransactionReconcileViewController.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"

#include "predicate/Predicate.h"
#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTSmartAccount.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QMimeData>

using namespace mirvo;

namespace {

// Decodes what is on the clipboard now. A decoding failure gives an empty list and its error is
// dropped, so a test that expects forms sees it as a wrong size.
QList<QVTDehydratedTransaction> clipboardForms()
{
    Error error;
    const auto forms = QVTDehydratedTransaction::transactionsFromPasteboardData(
        QVTAccountCommands::clipboardTransactionData(), &error);
    return forms.value_or(QList<QVTDehydratedTransaction>());
}

} // namespace

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class AccountCommandsTest : public CommandsTest
{
};

// ---- transaction types ---------------------------------------------------------------------------

TEST_F(AccountCommandsTest, TypeChangeTurnsTheSignOnlyWhenTheDirectionChanges)
{
    struct Case
    {
        const char *from;
        const char *amount;
        const char *to;
        const char *expected;
    };
    // The amounts are those of the line in the checking account. In the first row a deposit of 50
    // becomes a withdrawal of -50, and the line in savings must then stand at 50. Withdrawal to
    // POS keeps -20 because both types take money out, and zero has no sign to turn.
    const Case cases[] = {
        {"Deposit", "50", "Withdrawal", "-50"},
        {"Deposit", "50", "Check", "-50"},
        {"Withdrawal", "-20", "POS", "-20"},
        // Transfers go both ways: one to another transfer keeps its sign.
        {"Transfer", "-30", "Transfer", "-30"},
        {"Transfer", "30", "Transfer", "30"},
        {"Deposit", "0", "Withdrawal", "0"},
    };
    // Kept in the order of the cases, so that one index finds both the line and what is expected
    // of it.
    QList<QVTLineItem *> lines;
    for (const Case &c : cases) {
        QVTLineItem *line = payment("0", savings);
        QVTTransaction *transaction = line->transaction();
        transaction->setTransactionType(type(c.from));
        transaction->beginEditing();
        line->setAccountAmount(D(c.amount));
        // The line on the savings side is named as the one to fix up, so that it takes up the
        // difference left by the new amount.
        transaction->endEditingWithFixupLineItem(line->orderedSiblingLineItems().constFirst());
        lines.append(line);
    }
    showAccount(checking);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(std::string(cases[i].from) + " " + cases[i].amount + " -> " + cases[i].to);
        // Checks the starting amount first, so that a setup that had already turned the sign could
        // not pass for the command's work.
        ASSERT_EQ(lines[i]->accountAmount(), D(cases[i].amount));
        // The row is looked up anew for each case, as an earlier change may have moved the lines
        // in the table.
        chooseFrom(QStringLiteral("defaultChangeTransactionTypeAction:"), type(cases[i].to), rowOf(lines[i]));
        EXPECT_EQ(lines[i]->transaction()->transactionType(), type(cases[i].to));
        EXPECT_EQ(lines[i]->accountAmount(), D(cases[i].expected));
        // The other side balances it.
        EXPECT_EQ(lines[i]->orderedSiblingLineItems().constFirst()->accountAmount(), -D(cases[i].expected));
    }
    EXPECT_EQ(interaction.beeps, 0);

    // The command leaves the save to the document; what it changed is saved whole.
    Error error;
    ASSERT_TRUE(package->save(&error));
    const auto copy = reopened();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // The reopened copy has objects of its own. The line is therefore looked up in it, and the
        // type is compared by identifier and not by pointer.
        QVTLineItem *line = stored(copy, lines[i]);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->transaction()->transactionType()->identifier(), QString::fromLatin1(cases[i].to));
        EXPECT_EQ(line->accountAmount(), D(cases[i].expected));
    }
}

// No row is passed to the menu here, so the selection alone decides what changes. Both deposits
// must turn, 40 to -40 and 15 to -15, and not just the first or the current one.
TEST_F(AccountCommandsTest, TypeMenuActsOnTheWholeSelection)
{
    QVTLineItem *first = payment("40");
    QVTLineItem *second = payment("15");
    first->transaction()->setTransactionType(type("Deposit"));
    second->transaction()->setTransactionType(type("Deposit"));
    showAccount(checking);
    select({first, second});
    chooseFrom(QStringLiteral("defaultChangeTransactionTypeAction:"), type("Withdrawal"));
    EXPECT_EQ(first->accountAmount(), D("-40"));
    EXPECT_EQ(second->accountAmount(), D("-15"));
}

// ---- categories ----------------------------------------------------------------------------------

TEST_F(AccountCommandsTest, CategoryChangeLeavesSplitsAloneAndBeepsOnce)
{
    QVTCategory *travel = category(QStringLiteral("Travel"));
    // Three shapes of transaction: one with a category, one split over two, and one without any. A
    // single new category cannot stand for both parts of the split, so that one is refused while
    // its neighbours are changed.
    QVTLineItem *groceries = payment("-10", food);
    QVTLineItem *threeWay = split();
    QVTLineItem *uncategorised = payment("-20");
    showAccount(checking);
    select({groceries, threeWay, uncategorised});
    chooseFrom(QStringLiteral("defaultChangeCategoryAction:"), travel);

    EXPECT_EQ(groceries->orderedSiblingLineItems().constFirst()->account(), travel);
    EXPECT_EQ(uncategorised->orderedSiblingLineItems().constFirst()->account(), travel);
    // Both parts are checked by position, so a category that replaced one part or swapped the two
    // would show up.
    const QList<QVTLineItem *> splitLines = threeWay->orderedSiblingLineItems();
    ASSERT_EQ(splitLines.size(), 2);
    EXPECT_EQ(splitLines.at(0)->account(), food);
    EXPECT_EQ(splitLines.at(1)->account(), rent);
    // One beep for the whole command, although two of the three transactions were changed: a
    // partial refusal is reported without stopping the rest.
    EXPECT_EQ(interaction.beeps, 1);

    // Saved by the command itself.
    const auto copy = reopened();
    // Names are compared because the travel object belongs to the live context and not to the
    // reopened copy.
    EXPECT_EQ(stored(copy, groceries)->orderedSiblingLineItems().constFirst()->account()->name(), QStringLiteral("Travel"));
    EXPECT_EQ(stored(copy, uncategorised)->orderedSiblingLineItems().constFirst()->account()->name(),
              QStringLiteral("Travel"));
    EXPECT_EQ(stored(copy, threeWay)->orderedSiblingLineItems().at(0)->account()->name(), QStringLiteral("Food"));
}

// The menu offers categories and other accounts alike, since choosing an account makes a transfer.
// The account on show must be missing, or a transaction could have the same account on both sides.
TEST_F(AccountCommandsTest, CategoryMenuLeavesTheAccountItselfOut)
{
    payment("-10", food);
    showAccount(checking);
    QAction *item = menuItem(QStringLiteral("defaultChangeCategoryAction:"));
    ASSERT_TRUE(item && item->menu());
    QList<mirvo::ManagedObject *> offered;
    for (QAction *choice : item->menu()->actions())
        offered.append(QVTResponderMenus::representedObject(choice));
    EXPECT_TRUE(offered.contains(food));
    EXPECT_TRUE(offered.contains(savings));
    EXPECT_FALSE(offered.contains(checking));
}

// The editor has to follow a change made behind its back by the menu. The frame is fetched once
// and the row is not selected again, so the new text can come only from the open editor refreshing
// itself.
TEST_F(AccountCommandsTest, OpenEditorShowsTheNewCategory)
{
    QVTCategory *travel = category(QStringLiteral("Travel"));
    QVTLineItem *groceries = payment("-10", food);
    showAccount(checking);
    select({groceries});
    QVTTransactionEditorFrameView *frame = table()->transactionEditorController()->view();
    // Proves that the editor had loaded this transaction before the change, without which the last
    // check would say little.
    ASSERT_EQ(frame->categoryField()->text(), QStringLiteral("Food"));
    chooseFrom(QStringLiteral("defaultChangeCategoryAction:"), travel);
    EXPECT_EQ(frame->categoryField()->text(), QStringLiteral("Travel"));
}

// ---- security and cleared -----------------------------------------------------------------------

TEST_F(AccountCommandsTest, SecurityGoesToTradesOnly)
{
    QVTSecurity *other = context->insertNewObject<QVTSecurity>(QStringLiteral("Security"));
    other->setStringValue(QStringLiteral("name"), QStringLiteral("Bond Fund"));
    other->setStringValue(QStringLiteral("symbol"), QStringLiteral("BND"));
    other->setToOne(QStringLiteral("currency"), usd);
    // A trade and a plain deposit in the same brokerage account, selected together. The security
    // must reach the trade, while the deposit keeps a null security and causes the one beep.
    QVTLineItem *buy = trade("Buy");
    QVTLineItem *cash = brokerage->insertNewTransaction(dayAt(2024, 4, 2));
    cash->transaction()->setTransactionType(type("Deposit"));
    cash->setAccountAmount(D("100"));
    showAccount(brokerage);
    select({buy, cash});
    chooseFrom(QStringLiteral("defaultChangeSecurityAction:"), other);
    EXPECT_EQ(buy->security(), other);
    EXPECT_EQ(cash->security(), nullptr);
    EXPECT_EQ(interaction.beeps, 1);
}

// State 1 is cleared and 0 is not. The third line stays out of the selection throughout, so it
// shows both that the selection limits the command and that a right-click can reach beyond it.
TEST_F(AccountCommandsTest, MarkAsClearedAndUncleared)
{
    QVTLineItem *first = payment("-10");
    QVTLineItem *second = payment("-20");
    QVTLineItem *third = payment("-30");
    showAccount(checking);
    select({first, second});
    choose(QStringLiteral("markAsCleared:"));
    EXPECT_EQ(first->reconciledState(), 1);
    EXPECT_EQ(second->reconciledState(), 1);
    EXPECT_EQ(third->reconciledState(), 0);
    // A right-click inside the selection takes the selection, outside it the row.
    choose(QStringLiteral("markAsUncleared:"), rowOf(first));
    EXPECT_EQ(first->reconciledState(), 0);
    EXPECT_EQ(second->reconciledState(), 0);
    choose(QStringLiteral("markAsCleared:"), rowOf(third));
    EXPECT_EQ(third->reconciledState(), 1);
    // The first line is still selected here. Its unchanged 0 shows that the right-click on the
    // third row did not act on the selection as well.
    EXPECT_EQ(first->reconciledState(), 0);
}

// ---- copy, cut and paste -------------------------------------------------------------------------

TEST_F(AccountCommandsTest, CopyAndPasteBetweenTwoAccounts)
{
    QVTLineItem *rentPaid = payment("-800", rent, QStringLiteral("Landlord"));
    QVTLineItem *groceries = payment("-45.10", food, QStringLiteral("Grocer"));
    // Left out of the selection on purpose: if copying took the whole account, three forms would
    // arrive where two are expected.
    payment("-3", food, QStringLiteral("Bakery"));
    showAccount(checking);
    select({rentPaid, groceries});
    choose(QStringLiteral("copy:"));

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The transport type must be the sole format, so the copy offers no plain text to other
    // programs.
    EXPECT_EQ(data->formats(), QStringList{QString::fromLatin1(kQVTDehydratedTransactionPboardType)});
    ASSERT_EQ(clipboardForms().size(), 2);

    showAccount(savings);
    // Savings has to be empty at the start, so that whatever is found there later was pasted.
    ASSERT_TRUE(savings->orderedLineItems().isEmpty());
    choose(QStringLiteral("paste:"));
    EXPECT_TRUE(interaction.errors.empty());
    const QList<QVTLineItem *> pasted = savings->orderedLineItems();
    ASSERT_EQ(pasted.size(), 2);
    QStringList payees;
    for (QVTLineItem *line : pasted)
        payees.append(line->transaction()->title());
    // Sorted because the test makes no demand on the order in which the pasted lines arrive.
    payees.sort();
    EXPECT_EQ(payees, (QStringList{QStringLiteral("Grocer"), QStringLiteral("Landlord")}));
    // The pasted transactions are selected; one undo step takes them back.
    QList<QVTLineItem *> selected = table()->selectedLineItems();
    // Both lists are sorted by pointer value, which has no meaning of its own but lets the two
    // selections be compared as sets.
    std::sort(selected.begin(), selected.end());
    QList<QVTLineItem *> expected = pasted;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(undoName(), QStringLiteral("Paste"));

    // Saved by the command.
    const auto copy = reopened();
    // Finds the same account in the reopened copy by its object ID. The cast gives null if that
    // object is missing or of another class, and the assertion below stops the test before it is
    // used.
    auto *storedSavings = dynamic_cast<QVTPrimaryAccount *>(copy->managedObjectContext()->objectWithID(savings->objectID()));
    ASSERT_TRUE(storedSavings);
    ASSERT_EQ(storedSavings->orderedLineItems().size(), 2);
    QList<Decimal> amounts;
    for (QVTLineItem *line : storedSavings->orderedLineItems())
        amounts.append(line->accountAmount());
    std::sort(amounts.begin(), amounts.end());
    EXPECT_EQ(amounts, (QList<Decimal>{D("-800"), D("-45.10")}));
}

// Covers both sides of the right-click rule for copying. The row outside the selection gives one
// form, the row inside gives two, and the second copy has to replace the first and not add to it.
TEST_F(AccountCommandsTest, CopyTakesTheRightClickedRowOutsideTheSelection)
{
    QVTLineItem *first = payment("-1", food, QStringLiteral("First"));
    QVTLineItem *second = payment("-2", food, QStringLiteral("Second"));
    QVTLineItem *third = payment("-3", food, QStringLiteral("Third"));
    showAccount(checking);
    select({first, second});
    choose(QStringLiteral("copy:"), rowOf(third));
    QList<QVTDehydratedTransaction> forms = clipboardForms();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms.constFirst().title(), QStringLiteral("Third"));

    // Inside the selection the whole selection counts.
    choose(QStringLiteral("copy:"), rowOf(second));
    EXPECT_EQ(clipboardForms().size(), 2);
}

// The data carries the right type but content that is no archive, so the paste gets as far as
// decoding and fails there. That has to end in a single reported error.
TEST_F(AccountCommandsTest, DamagedClipboardDataIsRefusedAndInsertsNothing)
{
    payment("-1", food);
    showAccount(savings);
    auto *damaged = new QMimeData;
    damaged->setData(QString::fromLatin1(kQVTDehydratedTransactionPboardType), QByteArray("bplist00 not an archive"));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(damaged);
    const qsizetype before = savings->orderedLineItems().size();
    choose(QStringLiteral("paste:"));
    ASSERT_EQ(interaction.errors.size(), 1u);
    EXPECT_EQ(savings->orderedLineItems().size(), before);
    // Goes further than the count above: an object inserted and then abandoned anywhere in the
    // context would leave pending changes.
    EXPECT_FALSE(context->hasChanges());
}

// Walks the clipboard through three states: no transaction data, foreign text, and a real copy.
// The last enables pasting in a normal account and still not in a smart one, which gathers its
// lines by a predicate and has no place of its own to insert them.
TEST_F(AccountCommandsTest, PasteIsDisabledWithoutTransportDataAndInSmartAccounts)
{
    QVTLineItem *line = payment("-1", food);
    QVTSmartAccount *smart = package->insertNewSmartAccount(QStringLiteral("Everything"), Predicate::truePredicate(), nullptr);
    ASSERT_TRUE(smart);
    showAccount(checking);
    // The clipboard is shared by the whole process, so this check relies on no transaction data
    // being left over from an earlier test.
    EXPECT_FALSE(menuItem(QStringLiteral("paste:"))->isEnabled());
    auto *text = new QMimeData;
    text->setText(QStringLiteral("Grocer -1.00"));
    QGuiApplication::clipboard()->setMimeData(text);
    EXPECT_FALSE(menuItem(QStringLiteral("paste:"))->isEnabled());

    select({line});
    choose(QStringLiteral("copy:"));
    // The counterpart to the refusals: without it, an item that is permanently disabled would
    // pass.
    EXPECT_TRUE(menuItem(QStringLiteral("paste:"))->isEnabled());
    showAccount(smart);
    EXPECT_FALSE(menuItem(QStringLiteral("paste:"))->isEnabled());
}

// Cutting copies first and deletes after the warning is answered. Cancel stops the deletion but
// does not take back the copy, so both transactions stay in the account and both forms stay on the
// clipboard.
TEST_F(AccountCommandsTest, CutThenCancelLeavesTransactionsAndClipboard)
{
    // With this default on, the cut waits for an answer in a message box, which the test then
    // fetches and closes itself.
    defaults->setBool(true, QString::fromLatin1(kQVTTransactionTableViewWarnBeforeDeletingLineItemKey));
    QVTLineItem *first = payment("-1", food, QStringLiteral("First"));
    QVTLineItem *second = payment("-2", food, QStringLiteral("Second"));
    showAccount(checking);
    select({first, second});
    choose(QStringLiteral("cut:"));
    QMessageBox *warning = table()->registerCommands().deleteWarning();
    ASSERT_TRUE(warning);
    answerSheet(warning, QStringLiteral("Cancel"));
    EXPECT_FALSE(first->isDeleted());
    EXPECT_FALSE(second->isDeleted());
    EXPECT_EQ(checking->orderedLineItems().size(), 2);
    EXPECT_EQ(clipboardForms().size(), 2);
}

// The warning is not switched on in this test, so the cut is expected to delete at once, with no
// box to answer. The paste then works from the clipboard alone, because the original is already
// gone from checking.
TEST_F(AccountCommandsTest, CutWithoutWarningMovesTransactions)
{
    QVTLineItem *first = payment("-7", food, QStringLiteral("Moved"));
    showAccount(checking);
    select({first});
    choose(QStringLiteral("cut:"));
    EXPECT_TRUE(checking->orderedLineItems().isEmpty());
    showAccount(savings);
    choose(QStringLiteral("paste:"));
    ASSERT_EQ(savings->orderedLineItems().size(), 1);
    EXPECT_EQ(savings->orderedLineItems().constFirst()->transaction()->title(), QStringLiteral("Moved"));
}

// ---- schedules and enabling ---------------------------------------------------------------------

TEST_F(AccountCommandsTest, SelectionCommandsNeedOperationalLineItems)
{
    payment("-1", food);
    showAccount(checking);
    // An empty selection is the point of the test: the account has a line, but nothing says that
    // it is the one meant.
    select({});
    for (const char *selector : {"defaultChangeCategoryAction:", "defaultChangeTransactionTypeAction:",
                                 "defaultChangeSecurityAction:", "markAsCleared:", "markAsUncleared:", "copy:", "cut:",
                                 "deleteTransaction:", "makeScheduledTransactionsFromSelection:"}) {
        SCOPED_TRACE(selector);
        EXPECT_FALSE(menuItem(QString::fromLatin1(selector))->isEnabled());
        // The same item with row 0 right-clicked is enabled, since that row now serves as the
        // target. This holds even for the security command on a plain payment: being a trade is
        // not a condition for enabling it.
        EXPECT_TRUE(menuItem(QString::fromLatin1(selector), 0)->isEnabled());
    }
}

// From a trade and a deposit only the deposit becomes a schedule, and the trade causes the beep.
// The number of templates is compared with the count taken beforehand, so templates that already
// exist do not matter.
TEST_F(AccountCommandsTest, SchedulesFromTheSelectionLeaveTradesOut)
{
    QVTLineItem *buy = trade("Buy");
    QVTLineItem *cash = brokerage->insertNewTransaction(dayAt(2024, 4, 2));
    cash->transaction()->setTitle(QStringLiteral("Monthly deposit"));
    cash->transaction()->setTransactionType(type("Deposit"));
    cash->setAccountAmount(D("100"));
    showAccount(brokerage);
    QVTTransactionTemplateFeaturePackage *templates =
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    ASSERT_TRUE(templates);
    const qsizetype before = templates->orderedTransactionTemplates().size();
    select({buy, cash});
    choose(QStringLiteral("makeScheduledTransactionsFromSelection:"));
    EXPECT_EQ(interaction.beeps, 1);
    const QList<QVTTransactionTemplate *> after = templates->orderedTransactionTemplates();
    ASSERT_EQ(after.size(), before + 1);
    // The new template is searched for by title, as its position in the list is not taken for
    // granted.
    QStringList titles;
    for (const QVTTransactionTemplate *made : after)
        titles.append(made->title());
    EXPECT_TRUE(titles.contains(QStringLiteral("Monthly deposit")));
    EXPECT_FALSE(context->hasChanges()) << "the schedule is saved";
    // The one schedule made shows among the schedules, its window open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.recorder.scheduleRequests.empty(); }));
    ASSERT_EQ(window.recorder.scheduleRequests.size(), 1u);
    EXPECT_EQ(window.recorder.scheduleRequests.front().first->title(), QStringLiteral("Monthly deposit"));
    EXPECT_TRUE(window.recorder.scheduleRequests.front().second);
}

// ---- memorizing and statements from the Transactions menu ----------------------------------------

TEST_F(AccountCommandsTest, MemorizeMakesSavedTemplatesOfTheSelectionWithoutSchedules)
{
    // Inside this test the name rent means this line and hides the fixture's category. It lies
    // outside the brokerage account and is not selected, so it must not be memorized.
    QVTLineItem *rent = payment("-750", food);
    rent->transaction()->setTitle(QStringLiteral("Landlord"));
    QVTLineItem *buy = trade("Buy");
    QVTLineItem *cash = brokerage->insertNewTransaction(dayAt(2024, 4, 2));
    cash->transaction()->setTitle(QStringLiteral("Broker fee"));
    cash->transaction()->setTransactionType(type("Withdrawal"));
    cash->setAccountAmount(D("-12.50"));
    showAccount(brokerage);
    QVTTransactionTemplateFeaturePackage *templates =
        QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    ASSERT_TRUE(templates);
    const qsizetype templatesBefore = templates->orderedTransactionTemplates().size();
    // Schedules are counted apart from templates, because this command has to add one to the first
    // number and nothing to the second.
    const qsizetype schedulesBefore = templates->orderedScheduledMatchTemplates().size();
    QTableView *register_ = table()->lineItemTableView();

    select({});
    // The action is sent up the responder chain from the register, with no menu involved. False
    // means that no responder took it, which is how an empty selection refuses the command.
    EXPECT_FALSE(QVTResponderChain::sendAction(QStringLiteral("memorizeSelectedTransactions:"), nullptr, register_))
        << "nothing selected, nothing to memorize";
    select({buy, cash});
    ASSERT_TRUE(QVTResponderChain::sendAction(QStringLiteral("memorizeSelectedTransactions:"), nullptr, register_));
    EXPECT_EQ(interaction.beeps, 1) << "the trade is left out";
    const QList<QVTTransactionTemplate *> after = templates->orderedTransactionTemplates();
    ASSERT_EQ(after.size(), templatesBefore + 1);
    EXPECT_EQ(templates->orderedScheduledMatchTemplates().size(), schedulesBefore) << "a memorized transaction has no schedule";
    // Stays null when no title matches, and the assertion after the loop catches that before the
    // amount is read.
    QVTTransactionTemplate *made = nullptr;
    for (QVTTransactionTemplate *candidate : after)
        if (candidate->title() == QStringLiteral("Broker fee"))
            made = candidate;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->amount(), D("-12.50"));
    EXPECT_FALSE(context->hasChanges()) << "the template is saved";
    EXPECT_TRUE(window.recorder.scheduleRequests.empty()) << "memorizing leaves the register in front";
    EXPECT_TRUE(interaction.errors.empty());
}

// Runs the sheet twice in one test, first cancelled and then accepted. Finding a single statement
// at the end therefore also proves that the cancelled run left none behind.
TEST_F(AccountCommandsTest, NewStatementAsksInItsSheetThenShowsTheStatementInTheReconcileView)
{
    payment("-20", food);
    showAccount(checking);
    QTableView *register_ = table()->lineItemTableView();

    // Cancel: nothing made, the register stays.
    ASSERT_TRUE(QVTResponderChain::sendAction(QStringLiteral("makeNewStatement:"), nullptr, register_));
    // A QPointer turns null if the sheet is destroyed, so closing it cannot leave a dangling
    // pointer in the test.
    QPointer<QVTNewStatementWindowController> sheet = accountView->commands().newStatementSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }));
    EXPECT_TRUE(sheet->windowTitle().contains(QStringLiteral("Statement")));
    EXPECT_EQ(sheet->primaryAccount(), checking);
    sheet->cancelButton()->click();
    // Lets events queued by the click run, so that the checks below see the state after the sheet
    // has finished.
    QCoreApplication::processEvents();
    EXPECT_EQ(accountView->aspect(), quint64(QVTAccountViewController::RegisterAspect));
    EXPECT_TRUE(checking->orderedStatements().isEmpty());

    // OK: the statement is made and saved, and the reconcile view shows it unlocked.
    ASSERT_TRUE(QVTResponderChain::sendAction(QStringLiteral("makeNewStatement:"), nullptr, table()->lineItemTableView()));
    sheet = accountView->commands().newStatementSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }));
    sheet->endBalanceField()->setText(QStringLiteral("100.00"));
    sheet->okButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(accountView->aspect(), quint64(QVTAccountViewController::ReconcileAspect));
    // The cast confirms that the view on show really is the reconcile view, and gives access to
    // its statements and lock state.
    auto *reconcile = dynamic_cast<QVTTransactionReconcileViewController *>(accountView->currentViewController());
    ASSERT_TRUE(reconcile);
    ASSERT_EQ(reconcile->statements().size(), 1);
    EXPECT_EQ(reconcile->selectedStatement(), reconcile->statements().first());
    EXPECT_FALSE(reconcile->locked());
    EXPECT_FALSE(context->hasChanges()) << "the statement is saved";
    EXPECT_TRUE(interaction.errors.empty());
}

// The command is validated directly, without opening its sheet. The same call must change its
// answer when the smart account comes on show, so the result depends on the current account and
// not on the lines it lists.
TEST_F(AccountCommandsTest, NewStatementIsForSourceAccountsOnly)
{
    payment("-20", food);
    QVTSmartAccount *smart = package->insertNewSmartAccount(QStringLiteral("Everything"), Predicate::truePredicate(), nullptr);
    ASSERT_TRUE(smart);
    showAccount(checking);
    EXPECT_TRUE(accountView->commands().validateAction(QStringLiteral("makeNewStatement:"), false));
    showAccount(smart);
    EXPECT_FALSE(accountView->commands().validateAction(QStringLiteral("makeNewStatement:"), false));
}

// The menu built here has no link to the register. The router has to find it through the keyboard
// focus, so the window is activated and the test waits for the focus to arrive before it
// validates.
TEST_F(AccountCommandsTest, ApplicationMenuItemsFollowTheFocusedRegister)
{
    QVTLineItem *first = payment("-1", food);
    QVTLineItem *second = payment("-2", food);
    showAccount(checking);
    select({first, second});
    QApplication::setActiveWindow(&window);
    table()->lineItemTableView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == table()->lineItemTableView(); }));

    QVTActionRouter router;
    QMenu edit;
    QAction *deleteItem = router.addAction(&edit, QStringLiteral("Delete"), QStringLiteral("deleteTransaction:"));
    QAction *categories = router.addAction(&edit, QStringLiteral("Change Category"),
                                           QStringLiteral("defaultChangeCategoryAction:"));
    // Validation does more than enable: it rewrites the plain Delete title to include the number
    // of selected transactions, here two, and gives the category item its submenu. Both are absent
    // until this call.
    router.validateMenu(&edit);
    EXPECT_TRUE(deleteItem->isEnabled());
    EXPECT_EQ(deleteItem->text(), QStringLiteral("Delete 2 Transactions"));
    ASSERT_TRUE(categories->menu());
    EXPECT_FALSE(categories->menu()->actions().isEmpty());
}
