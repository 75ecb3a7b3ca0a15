// The editor's session on real documents: the scratch-pad copy, commit with
// its dropping of empty split lines, the copy back taken back when it fails,
// and the warning due before the first change.
#include "LedgerTestSupport.h"

#include "QVTTransactionEditorSession.h"
#include "QVTTransactionEditorWarning.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTStatement.h"

#include "defaults/UserDefaults.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>

namespace {

// Drives QVTTransactionEditorSession through its life: setOriginalItem, beginEditing, changes to
// the copy that editorItem() then returns, commitChanges and endEditing. The copy lives in a
// scratch-pad package with its own context and undo manager, so the tests look at both sides: the
// document's line item and the copy. The last two tests leave the session aside and ask
// QVTTransactionEditorWarning which caution is due for a line item. The fixture starts each test
// from one saved transaction of Checking and Food, with its undo step closed.
class SessionTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        food = category(QStringLiteral("Food"));
        // Checking gets -30 and the second line, on Food, the opposite 30. Tests below count on
        // these two lines and their order.
        line = book(checking, dayAt(2026, 5, 4), "-30", food);
        line->transaction()->setTitle(QStringLiteral("Grocer"));
        // Saving here lets a later hasChanges() or storedTitle() speak only of what the test
        // itself did.
        saveDocument();
        // The setting up is one undo step of its own, closed as an event would close it.
        QCoreApplication::processEvents();
    }

    // A failed ASSERT_TRUE leaves only this helper. The calling test is marked as failed but runs
    // on.
    void saveDocument()
    {
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // The line item's transaction as stored: read through a fresh scratch pad.
    QString storedTitle(QVTLineItem *lineItem)
    {
        std::shared_ptr<QVTAccountsPackage> reader = package->makeScratchPadAccountsPackage();
        auto *stored = dynamic_cast<QVTLineItem *>(reader->objectForForeignObject(lineItem));
        return stored ? stored->transaction()->title() : QStringLiteral("<none>");
    }

    // The account may be null and the amount "0", which makes an empty line. An amount of 0 also
    // leaves the transaction's balance as it was, so no fixup is needed at the end.
    static void addSplitLine(QVTLineItem *lineItem, QVTAccount *account, const QString &memo, const char *amount)
    {
        QVTTransaction *transaction = lineItem->transaction();
        transaction->beginEditing();
        QVTLineItem *split = transaction->insertNewLineItem();
        split->setAccount(account);
        split->setMemo(memo);
        split->setTransactionAmount(D(amount));
        transaction->endEditing();
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
    QVTLineItem *line = nullptr;
};

} // namespace

TEST_F(SessionTest, EditingChangesOnlyTheCopyUntilDiscarded)
{
    QVTTransactionEditorSession session;
    session.setOriginalItem(line);
    // Until beginEditing the session shows the document's own line item, and it does so again
    // after endEditing.
    EXPECT_EQ(session.editorItem(), line);
    ASSERT_TRUE(session.beginEditing());

    QVTLineItem *copy = session.editorItem();
    ASSERT_NE(copy, line);
    ASSERT_NE(session.editingPackage(), nullptr);
    // The copy must live in the scratch pad's context; otherwise its changes would count as
    // changes of the document.
    EXPECT_EQ(copy->managedObjectContext(), session.editingPackage()->managedObjectContext());
    EXPECT_EQ(copy->transaction()->title(), QStringLiteral("Grocer"));
    EXPECT_EQ(copy->transactionAmount(), D("-30"));
    EXPECT_EQ(copy->transaction()->orderedLineItems().size(), 2);
    // Undo inside the editor belongs to the scratch pad, and making the copy is no step of it.
    ASSERT_NE(session.undoManager(), nullptr);
    EXPECT_EQ(session.undoManager(), session.editingPackage()->managedObjectContext()->undoManager());
    EXPECT_FALSE(session.undoManager()->canUndo());

    copy->transaction()->setTitle(QStringLiteral("Baker"));
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Grocer"));
    // This can hold only because SetUp saved: the new title sits in the copy's context and leaves
    // the document's clean.
    EXPECT_FALSE(context->hasChanges());

    // Ending without a commit is how an edit is discarded. The scratch pad is gone from the
    // session afterwards, so the copy is not used past this call.
    session.endEditing();
    EXPECT_FALSE(session.isEditing());
    EXPECT_EQ(session.editorItem(), line);
    EXPECT_EQ(session.editingPackage(), nullptr);
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Grocer"));
}

TEST_F(SessionTest, CommitCopiesBackAndTellsThePayeeMemory)
{
    QVTTransactionEditorSession session;
    QList<QPair<QString, QVTLineItem *>> memorized;
    // The callback records each payee together with the line item, so that the number of calls and
    // the object passed can both be checked.
    session.updatePayee = [&](const QString &payee, QVTLineItem *mainLineItem) { memorized.append({payee, mainLineItem}); };
    session.setOriginalItem(line);

    // Not editing: nothing to copy, nothing memorized.
    EXPECT_TRUE(session.commitChanges(nullptr));
    EXPECT_TRUE(memorized.isEmpty());

    ASSERT_TRUE(session.beginEditing());
    QVTLineItem *copy = session.editorItem();
    copy->transaction()->setTitle(QStringLiteral("Baker"));
    QVTTransaction *copied = copy->transaction();
    // Changing one amount unbalances the transaction until the bracket is closed. Ending it with
    // the changed line as fixup item brings the other line along, from 30 to 45.10, while -45.10
    // stays as set.
    copied->beginEditing();
    copy->setTransactionAmount(D("-45.10"));
    copied->endEditingWithFixupLineItem(copy);

    mirvo::Error error;
    ASSERT_TRUE(session.commitChanges(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Baker"));
    EXPECT_EQ(line->transactionAmount(), D("-45.10"));
    EXPECT_EQ(line->transaction()->orderedLineItems().at(1)->transactionAmount(), D("45.10"));
    // Exactly one entry, from the real commit, and it carries the document's line item rather than
    // the copy, which would not outlast the edit.
    EXPECT_EQ(memorized, (QList<QPair<QString, QVTLineItem *>>{{QStringLiteral("Baker"), line}}));
    // One undo step of the document takes the whole copy back.
    context->undoManager()->undo();
    // Title and amount were changed separately in the copy, yet a single undo in the document
    // reverts both.
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Grocer"));
    EXPECT_EQ(line->transactionAmount(), D("-30"));
}

TEST_F(SessionTest, ATransactionNeverSavedIsCopiedOntoAFreshOneAndCommittedIntoTheOriginal)
{
    // Made after the save in SetUp and not saved itself, so the store holds no transaction that a
    // scratch pad could read for it.
    QVTLineItem *fresh = checking->insertNewTransaction(dayAt(2026, 6, 1));
    QVTTransactionEditorSession session;
    session.setOriginalItem(fresh);
    ASSERT_TRUE(session.beginEditing());
    QVTLineItem *copy = session.editorItem();
    ASSERT_NE(copy, fresh);
    EXPECT_EQ(copy->transaction()->date(), dayAt(2026, 6, 1));
    // The account has to be the scratch pad's counterpart of Checking; the document's own object
    // belongs to another context.
    EXPECT_EQ(copy->account(), session.editingPackage()->objectForForeignObject(checking));

    copy->transaction()->setTitle(QStringLiteral("Landlord"));
    QVTTransaction *copied = copy->transaction();
    copied->beginEditing();
    copy->setTransactionAmount(D("-900"));
    copied->endEditingWithFixupLineItem(copy);
    ASSERT_TRUE(session.commitChanges(nullptr));
    // The session is ended before the checks, so they show what remains in the document without
    // it.
    session.endEditing();

    EXPECT_EQ(fresh->transaction()->title(), QStringLiteral("Landlord"));
    EXPECT_EQ(fresh->transactionAmount(), D("-900"));
    saveDocument();
    EXPECT_EQ(storedTitle(fresh), QStringLiteral("Landlord"));
    // The two are the line from SetUp and this one. A third would mean that the commit had added a
    // transaction instead of filling the original.
    EXPECT_EQ(checking->orderedLineItems().size(), 2);
}

TEST_F(SessionTest, CategoriesMadeSinceTheLastSaveCanBeChosenInTheCopy)
{
    // Created after the save in SetUp, so the category exists only in the document's memory when
    // the copy is made.
    QVTCategory *rent = category(QStringLiteral("Rent"));
    QVTTransactionEditorSession session;
    session.setOriginalItem(line);
    ASSERT_TRUE(session.beginEditing());
    auto *padRent = session.editingPackage()->objectForForeignObject(rent);
    ASSERT_NE(padRent, nullptr);
    EXPECT_NE(padRent, rent);
}

TEST_F(SessionTest, EmptySplitLinesAreDroppedWhileMoreThanOneIsLeft)
{
    // Each case describes the first of two split lines; the second is always empty. Empty means no
    // account, no memo and a zero amount, and any one of these being filled is enough to keep the
    // line.
    struct Case
    {
        const char *name;
        // This is the amount of the register side, and the first split line gets the opposite:
        // "-2.50" leaves 2.50 on it.
        const char *registerAmount;
        bool withAccount;
        QString memo;
        // Tells which line survives: index 0 if true, index 1 if false.
        bool firstKept;
    };
    // The first split line as given, then an empty one.
    const Case cases[] = {
        {"both empty: the first goes, the second stays", "0", false, QString(), false},
        {"the first with a memo", "0", false, QStringLiteral("tip"), true},
        {"the first with an account", "0", true, QString(), true},
        {"the first with an amount", "-2.50", false, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVTLineItem *original = book(checking, dayAt(2026, 5, 9), c.registerAmount, c.withAccount ? food : nullptr);
        original->orderedSiblingLineItems().at(0)->setMemo(c.memo);
        addSplitLine(original, nullptr, QString(), "0");
        saveDocument();
        // The empty line must still be there before the edit, or the commit would have nothing to
        // drop.
        ASSERT_EQ(original->orderedSiblingLineItems().size(), 2);

        QVTTransactionEditorSession session;
        int dropReports = 0;
        session.didDropSplitLines = [&] { ++dropReports; };
        session.setOriginalItem(original);
        ASSERT_TRUE(session.beginEditing());
        const QList<QVTLineItem *> before = session.editorItem()->orderedSiblingLineItems();
        ASSERT_TRUE(session.commitChanges(nullptr));

        // One split line always remains, even an empty one.
        EXPECT_EQ(session.editorItem()->orderedSiblingLineItems(), QList<QVTLineItem *>{before.at(c.firstKept ? 0 : 1)});
        // Dropping happens in the copy, and the copy back has to delete the surplus line of the
        // original as well.
        ASSERT_EQ(original->orderedSiblingLineItems().size(), 1);
        EXPECT_EQ(original->orderedSiblingLineItems().at(0)->memo(), c.memo);
        // One report for the commit, whichever of the two lines was dropped.
        EXPECT_EQ(dropReports, 1);
        session.endEditing();
    }
}

// The copy back fails the way the model's does: the values are copied, then
// deleting a surplus split line fails.
TEST_F(SessionTest, AFailedCopyBackLeavesTheDocumentAsItWas)
{
    // The memo marks this third line, so that it can be recognised after the failure, and the
    // amount of 0 keeps the transaction balanced.
    addSplitLine(line, nullptr, QStringLiteral("deposit"), "0");
    saveDocument();
    ASSERT_EQ(line->transaction()->orderedLineItems().size(), 3);

    const mirvo::Error deleteFailed(QStringLiteral("Test Domain"), 7, QStringLiteral("The split line cannot be deleted."));
    // The session takes its copy function from the constructor. This one does the real copy first
    // and only then reports failure, so the document is already changed when the session learns of
    // it. Returning false at once would leave nothing to take back, and the checks below would
    // prove nothing.
    QVTTransactionEditorSession session([&](QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error) {
        EXPECT_TRUE(QVTAccountsPackage::copyTransactionForLineItem(source, destination, deep, error));
        *error = deleteFailed;
        return false;
    });
    QStringList memorized;
    session.updatePayee = [&](const QString &payee, QVTLineItem *) { memorized.append(payee); };
    session.setOriginalItem(line);
    ASSERT_TRUE(session.beginEditing());
    QVTLineItem *copy = session.editorItem();
    copy->transaction()->setTitle(QStringLiteral("Baker"));
    QVTTransaction *copied = copy->transaction();
    copied->beginEditing();
    copy->setTransactionAmount(D("-12"));
    // Among the siblings, index 0 is the Food line and index 1 the deposit line. Deleting the
    // latter leaves the copy with two lines against the document's three, which makes a line of
    // the original surplus.
    copied->deleteLineItem(copy->orderedSiblingLineItems().at(1));
    copied->endEditingWithFixupLineItem(copy);
    // Counted just before the commit, so that a leftover step of the failed copy would show as a
    // difference.
    const int undoStepsBefore = context->undoManager()->undoCount();

    mirvo::Error error;
    EXPECT_FALSE(session.commitChanges(&error));
    // The caller gets the error of the copy function itself, with its code and domain unchanged.
    EXPECT_EQ(error.code(), 7);
    EXPECT_EQ(error.domain(), QStringLiteral("Test Domain"));

    // The document's transaction is as it was, nothing is left to save or redo.
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Grocer"));
    // Amounts, number of lines and the memo are all checked, because the copy had altered each of
    // them before the failure was reported.
    EXPECT_EQ(line->transactionAmount(), D("-30"));
    ASSERT_EQ(line->transaction()->orderedLineItems().size(), 3);
    EXPECT_EQ(line->transaction()->orderedLineItems().at(1)->transactionAmount(), D("30"));
    EXPECT_EQ(line->transaction()->orderedLineItems().at(2)->memo(), QStringLiteral("deposit"));
    EXPECT_EQ(context->undoManager()->undoCount(), undoStepsBefore);
    // Undoing the failed copy in the ordinary way would leave a redo step, and with it the refused
    // values could come back.
    EXPECT_FALSE(context->undoManager()->canRedo());
    // Nor is anything memorized from a commit that was refused.
    EXPECT_TRUE(memorized.isEmpty());
    // What the autosave writes now is the transaction as it was.
    saveDocument();
    // Reads the stored title, since a stale change in the context could still reach the file with
    // this save.
    EXPECT_EQ(storedTitle(line), QStringLiteral("Grocer"));
    // The edit stays, for the user to mend.
    ASSERT_TRUE(session.isEditing());
    EXPECT_EQ(session.editorItem()->transaction()->title(), QStringLiteral("Baker"));
    // The two lines show that the deletion made in the copy also survives the refused commit.
    EXPECT_EQ(session.editorItem()->transaction()->orderedLineItems().size(), 2);
}

TEST_F(SessionTest, TheCopyCannotBeMadeWithoutALineItemOfAnAccount)
{
    QVTTransactionEditorSession session;
    // No original item has been set, so beginEditing refuses and leaves the session without a
    // scratch pad.
    EXPECT_FALSE(session.beginEditing());
    EXPECT_FALSE(session.isEditing());
    EXPECT_EQ(session.editingPackage(), nullptr);
}

TEST_F(SessionTest, TheWarningDueFollowsTheLineItemsOwnKind)
{
    QTemporaryDir home;
    // The settings live in a temporary directory, apart from the user's own. The directory is
    // declared first and so outlives the defaults that use it.
    mirvo::UserDefaults defaults(home.filePath(QStringLiteral("defaults.ini")));
    const QString keys[] = {QString::fromLatin1(kTransactionEditorWarnEditingAllKey),
                            QString::fromLatin1(kTransactionEditorWarnEditingClearedKey),
                            QString::fromLatin1(kTransactionEditorWarnEditingReconciledKey)};
    defaults.registerDefaults({{keys[0], true}, {keys[1], true}, {keys[2], true}});

    QVTLineItem *cleared = book(checking, dayAt(2026, 5, 10), "-5");
    cleared->setCleared(true);
    // Reconciled comes from belonging to a statement; the cleared flag is not set by this test.
    QVTLineItem *reconciled = book(checking, dayAt(2026, 5, 11), "-6");
    reconciled->setStatement(package->insertNewStatementForAccount(checking, dayAt(2026, 5, 1), dayAt(2026, 5, 31)));

    using State = QVTTransactionEditorAlertState;
    struct Kind
    {
        QVTLineItem *lineItem;
        State state;
        // A pointer to member, so that one loop can set a different switch of the warning for each
        // kind.
        bool QVTTransactionEditorWarning::*editorSwitch;
        QString key;
    };
    const Kind kinds[] = {
        {line, State::Ordinary, &QVTTransactionEditorWarning::warnBeforeEditingAll, keys[0]},
        {cleared, State::Cleared, &QVTTransactionEditorWarning::warnBeforeEditingCleared, keys[1]},
        {reconciled, State::Reconciled, &QVTTransactionEditorWarning::warnBeforeEditingReconciled, keys[2]},
    };
    // Three kinds with two switches each give twelve combinations. A warning is due in one of the
    // four for each kind: when the editor and the user both want it.
    for (const Kind &kind : kinds) {
        for (const bool editorWarns : {true, false}) {
            for (const bool userWarns : {true, false}) {
                SCOPED_TRACE(testing::Message() << kind.key.toStdString() << " editor " << editorWarns << " user " << userWarns);
                QVTTransactionEditorWarning warning;
                warning.*kind.editorSwitch = editorWarns;
                defaults.setBool(userWarns, kind.key);
                // The other kinds are switched off, and never consulted.
                for (const Kind &other : kinds) {
                    // The other keys get the opposite of userWarns. While the user's switch for
                    // this kind is off they are therefore on, and an answer read from a wrong key
                    // would show as a wrong result.
                    if (other.key != kind.key)
                        defaults.setBool(!userWarns, other.key);
                }
                // The second argument tells whether the transaction was created for entry; it is
                // false here and true in the last check.
                const std::optional<State> due = warning.warningDue(kind.lineItem, false, defaults);
                if (editorWarns && userWarns)
                    EXPECT_EQ(due, kind.state);
                else
                    EXPECT_EQ(due, std::nullopt);
                // A transaction created for entry never warns.
                EXPECT_EQ(warning.warningDue(kind.lineItem, true, defaults), std::nullopt);
            }
        }
    }
}

TEST_F(SessionTest, ThePlainCautionIsOnlyForEntriesSomebodySaved)
{
    QTemporaryDir home;
    mirvo::UserDefaults defaults(home.filePath(QStringLiteral("defaults.ini")));
    // All three user switches are on, so only the entry's content and its being saved can decide
    // the answer.
    defaults.registerDefaults({{QString::fromLatin1(kTransactionEditorWarnEditingAllKey), true},
                               {QString::fromLatin1(kTransactionEditorWarnEditingClearedKey), true},
                               {QString::fromLatin1(kTransactionEditorWarnEditingReconciledKey), true}});
    using State = QVTTransactionEditorAlertState;
    using Fill = std::function<void(QVTLineItem &)>;
    // Index 0 is the register line and index 1 the split line, where memo and category are set.
    const auto other = [](QVTLineItem &lineItem) { return lineItem.transaction()->orderedLineItems().at(1); };
    const struct
    {
        const char *name;
        Fill fill;
        // Once saved; before, none warns but the cleared one.
        std::optional<State> saved;
    } cases[] = {
        {"as created", [](QVTLineItem &) {}, std::nullopt},
        {"a payee", [](QVTLineItem &l) { l.transaction()->setTitle(QStringLiteral("Kiosk")); }, State::Ordinary},
        {"a number", [](QVTLineItem &l) { l.transaction()->setCheckNumber(101); }, State::Ordinary},
        {"an amount", [](QVTLineItem &l) { l.setTransactionAmount(D("-7")); }, State::Ordinary},
        {"a memo", [other](QVTLineItem &l) { other(l)->setMemo(QStringLiteral("milk")); }, State::Ordinary},
        {"a category", [this, other](QVTLineItem &l) { other(l)->setAccount(food); }, State::Ordinary},
        {"cleared, empty", [](QVTLineItem &l) { l.setCleared(true); }, State::Cleared},
    };
    QList<QVTLineItem *> lineItems;
    // All the transactions are made before the first check, so that one save later covers them
    // together. Each row fills one thing only, which shows that this alone makes the entry worth a
    // caution.
    for (const auto &c : cases) {
        QVTLineItem *lineItem = checking->insertNewTransaction(dayAt(2026, 5, 12));
        QVTTransaction *transaction = lineItem->transaction();
        transaction->beginEditing();
        c.fill(*lineItem);
        transaction->endEditing();
        lineItems.append(lineItem);
    }
    // Left at its initial values, which have to be switched on for the Ordinary and Cleared rows
    // to pass.
    const QVTTransactionEditorWarning warning;
    for (qsizetype i = 0; i < lineItems.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // "a payee" expects Ordinary once saved and so nothing here, while "cleared, empty"
        // expects Cleared both times.
        const std::optional<State> unsaved = cases[i].saved == State::Cleared ? cases[i].saved : std::nullopt;
        EXPECT_EQ(warning.warningDue(lineItems[i], false, defaults), unsaved) << "never saved";
    }
    // Only the save lies between the two loops, so a changed answer comes from it. "as created"
    // must stay without a warning even then.
    saveDocument();
    for (qsizetype i = 0; i < lineItems.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(warning.warningDue(lineItems[i], false, defaults), cases[i].saved) << "saved";
    }
}
