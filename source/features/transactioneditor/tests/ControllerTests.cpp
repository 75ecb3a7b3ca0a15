// The editor in the register of a real document: the first keystroke or
// click held back by the warning its kind asks for and replayed after
// "Edit", commits saved by the account view, the save-changes question and
// a failed commit.
#include "EditorTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorControllerDelegate.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionTableViewController.h"

#include "primary/QVTStatement.h"
#include "store/UndoManager.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include <QTest>

#include <optional>

namespace {

// The three preference keys are held as QString because the defaults store is called with them and
// the tables below compare them. They stand first in the namespace: kKinds copies them, and
// variables of one source file are initialised in the order they are written.
const QString kWarnAll = QString::fromLatin1(kTransactionEditorWarnEditingAllKey);
const QString kWarnCleared = QString::fromLatin1(kTransactionEditorWarnEditingClearedKey);
const QString kWarnReconciled = QString::fromLatin1(kTransactionEditorWarnEditingReconciledKey);

// One line item for each kind of warning, in a register on screen, and a plain line edit inside
// the editor's view. Typing into that line edit passes the gate and can begin an edit, but it does
// not change the copy. Tests that need something to commit therefore set the title of the copy
// themselves.
class ControllerTest : public EditorRegisterTest
{
protected:
    // The line items are saved before the register is shown, so storedPayee() finds every one of
    // them in the store from the start. The three preferences begin as true, so a warning is due
    // unless a test turns off a preference or a switch of the editor.
    void SetUp() override
    {
        EditorRegisterTest::SetUp();
        defaults->registerDefaults({{kWarnAll, true}, {kWarnCleared, true}, {kWarnReconciled, true}});
        ordinary = payment("-20", food, QStringLiteral("Grocer"));
        cleared = payment("-30", food, QStringLiteral("Baker"));
        cleared->setCleared(true);
        reconciled = payment("-40", food, QStringLiteral("Butcher"));
        // A statement alone makes this line item count as reconciled here; its cleared flag is not
        // set. The two dates span the whole of March 2024.
        reconciled->setStatement(package->insertNewStatementForAccount(checking, dayAt(2024, 3, 1), dayAt(2024, 3, 31)));
        mirvo::Error error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // document that could not be saved.
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

        showRegister();
        // A text field of the test's own: the gate holds back events into
        // any editing field of the editor's view.
        field = new QLineEdit(table.editorView());
        // The field is 20 pixels high at its own origin, so the clicks at (2, 10) further down
        // fall at its left edge and half way down.
        field->setGeometry(10, 4, 200, 20);
        field->show();
    }


    // Puts the editor on an existing line item (the false says it is not a new one) with an empty,
    // focused field. clear() changes the text from code, not through a key event, so it does not
    // set off the gate. A failed ASSERT leaves this helper only; the calling test goes on.
    void select(QVTLineItem *lineItem)
    {
        ASSERT_TRUE(table.beginEditingLineItem(lineItem, false));
        ASSERT_EQ(editor()->originalItem(), lineItem);
        field->clear();
        field->setFocus();
        QCoreApplication::processEvents();
    }

    // Sends real key events, since setText() would go past the gate that the tests are about. The
    // event loop then runs once, so work queued by the keys is done before the caller looks at the
    // editor.
    void type(const QString &text)
    {
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }

    // The stored payee of the line item's transaction, read afresh.
    QString storedPayee(QVTLineItem *lineItem)
    {
        // A second package reads the store, so a title that was changed in the document but not
        // saved does not show up here. The title is returned as a value, because the line item
        // found belongs to this reader and the reader ends with the function.
        std::shared_ptr<QVTAccountsPackage> reader = package->makeScratchPadAccountsPackage();
        auto *stored = dynamic_cast<QVTLineItem *>(reader->objectForForeignObject(lineItem));
        return stored ? stored->transaction()->title() : QStringLiteral("<none>");
    }

public:
    // Reached through the table of kinds below.
    QVTLineItem *ordinary = nullptr;
    QVTLineItem *cleared = nullptr;
    QVTLineItem *reconciled = nullptr;
    // A child of the editor's view, which deletes it as its Qt parent; the fixture must not delete
    // it as well.
    QLineEdit *field = nullptr;
};

// What sets one kind of warning apart: the line item that calls for it, its preference, the
// editor's own switch and the text shown. Line item and switch are pointers to members because the
// table exists before any fixture or editor does. A test binds them with this->* or editor()->*.
struct Kind
{
    const char *name;
    QVTLineItem *ControllerTest::*lineItem;
    QString key;
    void (QVTTransactionEditorController::*setEditorSwitch)(bool);
    QString message;
};

const Kind kKinds[] = {
    {"ordinary", &ControllerTest::ordinary, kWarnAll, &QVTTransactionEditorController::setWarnBeforeEditingAll,
     QStringLiteral("Edit Transaction")},
    {"cleared", &ControllerTest::cleared, kWarnCleared, &QVTTransactionEditorController::setWarnBeforeEditingCleared,
     QStringLiteral("Edit Cleared Transaction")},
    {"reconciled", &ControllerTest::reconciled, kWarnReconciled,
     &QVTTransactionEditorController::setWarnBeforeEditingReconciled, QStringLiteral("Edit Reconciled Transaction")},
};

} // namespace

// Three kinds, two editor switches and two preferences give twelve rounds. In three of them, one
// for each kind, both sides ask and the sheet must appear; in the other nine the key must begin
// the edit at once.
TEST_F(ControllerTest, TheFirstKeystrokeWarnsOnlyWhenTheEditorAndTheUserBothAskForIt)
{
    for (const Kind &kind : kKinds) {
        for (const bool editorWarns : {true, false}) {
            for (const bool userWarns : {true, false}) {
                SCOPED_TRACE(testing::Message() << kind.name << " editor " << editorWarns << " user " << userWarns);
                (editor()->*kind.setEditorSwitch)(editorWarns);
                // setBool takes the value first and the key second. The other two preferences then
                // get the opposite value, so a controller that read the key of the wrong kind
                // would give the opposite result and the round would fail.
                defaults->setBool(userWarns, kind.key);
                // The other kinds' defaults never count.
                for (const Kind &other : kKinds)
                    if (other.key != kind.key)
                        defaults->setBool(!userWarns, other.key);
                select(this->*kind.lineItem);
                type(QStringLiteral("x"));

                QMessageBox *warning = editorSheet(&window, QStringLiteral("beginEditingWarning"));
                if (editorWarns && userWarns) {
                    ASSERT_TRUE(warning);
                    EXPECT_EQ(warning->text(), kind.message);
                    EXPECT_FALSE(editor()->editing());
                    EXPECT_EQ(field->text(), QString()) << "the keystroke waits for the answer";
                    // Cancel has to drop the held key, not merely delay it: the field is still
                    // empty afterwards and no edit is open.
                    answerSheet(warning, QStringLiteral("Cancel"));
                    EXPECT_FALSE(editor()->editing());
                    EXPECT_EQ(field->text(), QString());
                } else {
                    EXPECT_FALSE(warning);
                    EXPECT_TRUE(editor()->editing());
                    EXPECT_EQ(field->text(), QStringLiteral("x"));
                    // While editing, the editor item is a copy. If it were the document's own line
                    // item, typing would change the document before any commit.
                    ASSERT_NE(editor()->editorItem(), this->*kind.lineItem);
                }
                // Ends the edit in the rounds that began one, so the next round starts from a line
                // item that is merely shown. After Cancel there is no edit, and the call must
                // leave things as they are.
                editor()->discardEditing();
                (editor()->*kind.setEditorSwitch)(true);
            }
        }
    }
}

// Follows one key through the gate. "B" is held, replayed after "Edit", and then "read" is typed.
// The result "Bread" shows that the replay happened once and before the later keys: a lost key
// would leave "read", a doubled one "BBread".
TEST_F(ControllerTest, EditAfterTheClearedWarningLandsTheKeystrokeInTheField)
{
    select(cleared);
    type(QStringLiteral("B"));
    QMessageBox *warning = editorSheet(&window, QStringLiteral("beginEditingWarning"));
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), QStringLiteral("Edit Cleared Transaction"));
    EXPECT_EQ(warning->windowModality(), Qt::WindowModal);
    answerSheet(warning, QStringLiteral("Edit"));
    EXPECT_TRUE(editor()->editing());
    EXPECT_EQ(field->text(), QStringLiteral("B"));
    // Editing now: the next keys go straight in.
    type(QStringLiteral("read"));
    EXPECT_EQ(field->text(), QStringLiteral("Bread"));
    EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning")));
    // A click only places the caret: the first key after it asks, and
    // lands where the click put the caret.
    editor()->discardEditing();
    select(reconciled);
    field->setText(QStringLiteral("Butcher"));
    // setText() leaves the caret behind the last of the seven letters of "Butcher". The caret has
    // to start away from 0, or the click that moves it to 0 would prove nothing.
    ASSERT_EQ(field->cursorPosition(), 7);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(2, 10));
    EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning")));
    EXPECT_FALSE(editor()->editing());
    EXPECT_EQ(field->cursorPosition(), 0);
    type(QStringLiteral("A"));
    warning = editorSheet(&window, QStringLiteral("beginEditingWarning"));
    ASSERT_TRUE(warning);
    EXPECT_EQ(field->text(), QStringLiteral("Butcher")) << "the key waits for the answer";
    answerSheet(warning, QStringLiteral("Edit"));
    EXPECT_TRUE(editor()->editing());
    // The window's focus, whether or not the window is active after the sheet.
    EXPECT_EQ(window.focusWidget(), field);
}

// A field that only shows (the balance, the suppressed line's amounts) is
// no place to begin editing: clicking or typing there asks nothing.
TEST_F(ControllerTest, AReadOnlyFieldNeverAsksToBeginEditing)
{
    // The cleared line item is chosen because its warning is due: if the click or the key counted
    // as a wish to edit, the sheet would appear. setReadOnly() bars input by the user only, not
    // changes made from code.
    select(cleared);
    field->setText(QStringLiteral("120.00"));
    field->setReadOnly(true);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(2, 10));
    type(QStringLiteral("1"));
    EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning")));
    EXPECT_FALSE(editor()->editing());
    EXPECT_EQ(field->text(), QStringLiteral("120.00"));
}

// Pop-ups and split-line commands ask through the action gate: held back
// while the warning is up, run again only after "Edit".
TEST_F(ControllerTest, AHeldBackActionRunsAgainOnlyAfterEdit)
{
    for (const bool edit : {true, false}) {
        SCOPED_TRACE(edit ? "Edit" : "Cancel");
        select(cleared);
        // The two actions count differently so that the total tells which one ran: the held action
        // adds 1, the others add 100. A total of 1 means the held action ran once, while 101 would
        // mean that a refused one ran too.
        int repeats = 0;
        // False tells the caller to leave the action undone for now. The function passed in is its
        // second chance, called after "Edit" when the editor is already editing.
        EXPECT_FALSE(editor()->requestEditing([&] {
            EXPECT_TRUE(editor()->editing());
            ++repeats;
        }));
        // A second action while the warning is up is refused, not queued.
        EXPECT_FALSE(editor()->requestEditing([&] { repeats += 100; }));
        answerSheet(editorSheet(&window, QStringLiteral("beginEditingWarning")), edit ? QStringLiteral("Edit") : QStringLiteral("Cancel"));
        EXPECT_EQ(repeats, edit ? 1 : 0);
        EXPECT_EQ(editor()->editing(), edit);
        // Editing, or nothing due: the action goes on at once.
        editor()->setWarnBeforeEditingCleared(false);
        // True means the caller carries on by itself, so the function passed in must not be called
        // and the count stays as it was. After "Edit" the editor is already editing; after
        // "Cancel" the edit begins here without a question, because the switch is off.
        EXPECT_TRUE(editor()->requestEditing([&] { repeats += 100; }));
        EXPECT_TRUE(editor()->editing());
        EXPECT_EQ(repeats, edit ? 1 : 0);
        editor()->setWarnBeforeEditingCleared(true);
        editor()->discardEditing();
    }
}

// The ticked box is a choice that takes effect together with "Edit". With "Cancel" the tick is
// forgotten and every preference stays on.
TEST_F(ControllerTest, TheTickedBoxSwitchesOffOnlyTheKindShownAndOnlyOnEdit)
{
    for (const Kind &kind : kKinds) {
        for (const bool edit : {true, false}) {
            SCOPED_TRACE(testing::Message() << kind.name << (edit ? " Edit" : " Cancel"));
            // An earlier round with "Edit" leaves one preference off, so all three are turned on
            // again before the next sheet is called for.
            for (const Kind &each : kKinds)
                defaults->setBool(true, each.key);
            select(this->*kind.lineItem);
            type(QStringLiteral("x"));
            answerSheet(editorSheet(&window, QStringLiteral("beginEditingWarning")), edit ? QStringLiteral("Edit") : QStringLiteral("Cancel"),
                   true);
            // The expected value is false for one key at most. For the cleared kind with "Edit"
            // the three keys read true, false, true; with "Cancel" they read true, true, true.
            for (const Kind &each : kKinds)
                EXPECT_EQ(defaults->boolForKey(each.key), !(edit && each.key == kind.key)) << each.name;
            EXPECT_EQ(editor()->editing(), edit);
            editor()->discardEditing();
        }
    }
}

// The true given to beginEditingLineItem marks the line item as new. That opens the edit at once,
// even though all the preferences and switches ask for a warning.
TEST_F(ControllerTest, ATransactionCreatedForEntryNeverWarnsAndIsSavedIntoTheDocument)
{
    QVTLineItem *fresh = checking->insertNewTransaction(dayAt(2024, 4, 2));
    // The new line item was inserted after the rows were last handed over, so the table gets the
    // current list before it is asked to edit it.
    table.setVisibleLineItems(checking->orderedLineItems());
    ASSERT_TRUE(table.beginEditingLineItem(fresh, true));
    EXPECT_TRUE(editor()->editing());
    field->setFocus();
    type(QStringLiteral("Landlord"));
    EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning")));
    EXPECT_EQ(field->text(), QStringLiteral("Landlord"));

    editor()->editorItem()->transaction()->setTitle(field->text());
    ASSERT_TRUE(editor()->commitChanges());
    EXPECT_FALSE(editor()->editing());
    // The commit also ends the state of being new. From here on the line item is an ordinary one.
    EXPECT_FALSE(editor()->editingNewTransaction());
    // The account view saved at once.
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(storedPayee(fresh), QStringLiteral("Landlord"));
}

// Nothing changed is no step for Undo: the last step keeps its own name
// (it is not renamed for a change that never happened).
TEST_F(ControllerTest, ACommitWithoutChangesStillCopiesBackAndAddsNoUndoStep)
{
    // The key begins an edit but leaves the copy as it was, so the commit has nothing to write. It
    // still has to close the edit and tell the payee memory.
    editor()->setWarnBeforeEditingAll(false);
    select(ordinary);
    QList<QPair<QString, QVTLineItem *>> memorized;
    // The hook refers to a local list, so it may be called only while this test body runs.
    editor()->hooks().updatePayee = [&](const QString &payee, QVTLineItem *lineItem) { memorized.append({payee, lineItem}); };
    // Waiting events are handled before the undo name and count are read, and again before they
    // are compared. A step registered late by the set-up then falls into the first reading, and
    // one from the commit into the second.
    QCoreApplication::processEvents();
    const QString lastStep = context->undoManager()->undoActionName();
    const int steps = context->undoManager()->undoCount();
    type(QStringLiteral("x"));
    ASSERT_TRUE(editor()->editing());
    ASSERT_TRUE(editor()->commitChanges());
    EXPECT_FALSE(editor()->editing());
    // Without an edit, editorItem() gives the document's own line item again. The hook is handed
    // that one too, not the copy.
    EXPECT_EQ(editor()->editorItem(), ordinary);
    QCoreApplication::processEvents();
    EXPECT_EQ(context->undoManager()->undoActionName(), lastStep);
    EXPECT_EQ(context->undoManager()->undoCount(), steps);
    EXPECT_EQ(memorized, (QList<QPair<QString, QVTLineItem *>>{{QStringLiteral("Grocer"), ordinary}}));
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(storedPayee(ordinary), QStringLiteral("Grocer"));
}

// Each button is tried on a copy with the title "Deli". The completion is told whether the host
// may go on, not whether anything was saved: "Discard" reports true although the store keeps
// "Grocer", and "Cancel" alone reports false.
TEST_F(ControllerTest, TheSaveQuestionSavesDiscardsOrKeepsEditing)
{
    struct Case
    {
        const char *button;
        bool reported;
        bool editingAfter;
        const char *storedPayee;
    };
    const Case cases[] = {
        {"Save", true, false, "Deli"},
        {"Discard", true, false, "Grocer"},
        {"Cancel", false, true, "Grocer"},
    };
    editor()->setWarnBeforeEditingAll(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        select(ordinary);
        type(QStringLiteral("Deli"));
        ASSERT_TRUE(editor()->editing());
        QVTLineItem *copy = editor()->editorItem();
        copy->transaction()->setTitle(field->text());

        // The host asks before the selection changes: the question, and no change yet.
        QList<bool> reports;
        editor()->commitEditingWithCompletion([&](bool committed) { reports.append(committed); });
        QMessageBox *question = editorSheet(&window, QStringLiteral("saveChangesAlert"));
        ASSERT_TRUE(question);
        EXPECT_EQ(question->text(), QStringLiteral("Save Transaction Changes?"));
        // No answer may reach the host while the question is open; it would change the selection
        // under an edit that is not yet decided.
        EXPECT_TRUE(reports.isEmpty());
        answerSheet(question, QString::fromLatin1(c.button));
        EXPECT_EQ(reports, QList<bool>{c.reported});
        EXPECT_EQ(editor()->editing(), c.editingAfter);
        if (c.editingAfter) {
            // "Cancel" goes on with the very same copy. A fresh copy would have lost the title
            // "Deli".
            EXPECT_EQ(editor()->editorItem(), copy);
        }
        EXPECT_EQ(storedPayee(ordinary), QString::fromLatin1(c.storedPayee));
        editor()->discardEditing();
        // After "Save" the document holds "Deli", while the next cases expect to begin from
        // "Grocer". The old title is therefore put back and saved, so that storedPayee() reads it
        // too.
        if (ordinary->transaction()->title() != QStringLiteral("Grocer")) {
            ordinary->transaction()->setTitle(QStringLiteral("Grocer"));
            mirvo::Error error;
            ASSERT_TRUE(package->save(&error));
        }
    }
    // Nothing to save: no question, and the answer at once.
    select(ordinary);
    QList<bool> reports;
    editor()->commitEditingWithCompletion([&](bool committed) { reports.append(committed); });
    EXPECT_FALSE(editorSheet(&window, QStringLiteral("saveChangesAlert")));
    EXPECT_EQ(reports, QList<bool>{true});
}

// The editor has an undo manager for the copy, apart from the document's. Undo and Redo pressed in
// the field must move the title of the copy between "Grocer" and "Changed", while the document's
// title and number of steps stay put.
TEST_F(ControllerTest, UndoWhileEditingTakesBackChangesToTheCopyOnly)
{
    editor()->setWarnBeforeEditingAll(false);
    select(ordinary);
    type(QStringLiteral("x"));
    ASSERT_TRUE(editor()->editing());
    ASSERT_TRUE(editor()->undoManager());
    QVTLineItem *copy = editor()->editorItem();
    // The explicit group makes the change of title one step of its own, so a single Undo takes
    // back exactly that.
    editor()->undoManager()->beginUndoGrouping();
    copy->transaction()->setTitle(QStringLiteral("Changed"));
    editor()->undoManager()->endUndoGrouping();
    const int documentSteps = context->undoManager()->undoCount();

    field->setText(QString()); // no typing of the field's own left to undo
    QTest::keySequence(field, QKeySequence::Undo);
    EXPECT_EQ(copy->transaction()->title(), QStringLiteral("Grocer"));
    QTest::keySequence(field, QKeySequence::Redo);
    EXPECT_EQ(copy->transaction()->title(), QStringLiteral("Changed"));
    EXPECT_EQ(ordinary->transaction()->title(), QStringLiteral("Grocer"));
    EXPECT_EQ(context->undoManager()->undoCount(), documentSteps);
}

// Ending the edit in the focused field comes before the commit. If the field refuses,
// saveChanges() stops there: the focus stays, the edit stays open and the document keeps its
// title.
TEST_F(ControllerTest, AFieldThatRefusesToEndEditingKeepsTheFocusAndNothingIsCommitted)
{
    editor()->setWarnBeforeEditingAll(false);
    select(ordinary);
    // With the range 10 to 99 a single "5" is unfinished input: it may be typed, but it is not
    // acceptable as a final value. The second "5" makes it 55, which is in range, and the same
    // saveChanges() goes through.
    field->setValidator(new QIntValidator(10, 99, field));
    type(QStringLiteral("5"));
    ASSERT_TRUE(editor()->editing());
    editor()->editorItem()->transaction()->setTitle(QStringLiteral("Deli"));
    editor()->saveChanges();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(editor()->editing());
    EXPECT_EQ(ordinary->transaction()->title(), QStringLiteral("Grocer"));

    type(QStringLiteral("5"));
    editor()->saveChanges();
    EXPECT_FALSE(editor()->editing());
    EXPECT_EQ(storedPayee(ordinary), QStringLiteral("Deli"));
}

// Setting the line item that is already shown must not start the editor afresh, or a reload of the
// register would throw away what was typed. Setting a different one ends the edit, and the change
// to the copy is dropped.
TEST_F(ControllerTest, SettingTheLineItemShownAgainKeepsTheEdit)
{
    editor()->setWarnBeforeEditingAll(false);
    select(ordinary);
    type(QStringLiteral("x"));
    QVTLineItem *copy = editor()->editorItem();
    editor()->setOriginalItem(ordinary);
    EXPECT_TRUE(editor()->editing());
    EXPECT_EQ(editor()->editorItem(), copy);
    // Another line item ends the edit without committing.
    copy->transaction()->setTitle(QStringLiteral("Deli"));
    editor()->setOriginalItem(cleared);
    EXPECT_FALSE(editor()->editing());
    EXPECT_EQ(ordinary->transaction()->title(), QStringLiteral("Grocer"));
}

namespace {

// Writes down what the controller tells its host. Each entry in edits pairs the committed flag
// with the line item, so a test can see both the order and the outcome, and an empty list means
// the host heard nothing.
struct RecordingEditorDelegate : QVTTransactionEditorControllerDelegate
{
    void transactionEditorControllerNeedsViewHeightChange(QVTTransactionEditorController *, QWidget *, double height) override
    {
        heights.append(height);
    }
    void transactionEditorControllerDidEdit(QVTTransactionEditorController *, bool committed, QVTLineItem *lineItem) override
    {
        edits.append({committed, lineItem});
    }
    void objectDidBeginEditing(QVTTransactionEditorController *) override { ++begins; }
    void objectDidEndEditing(QVTTransactionEditorController *) override { ++ends; }
    QList<double> heights;
    QList<QPair<bool, QVTLineItem *>> edits;
    int begins = 0;
    int ends = 0;
};

} // namespace

// The copy back fails as the model's does when a surplus split line cannot
// be deleted: values copied, then false.
TEST_F(ControllerTest, AFailedCommitStaysEditingWithTheErrorSheetAndTellsTheHostNothing)
{
    // The copy function is handed in from outside, so the test can do the real copy and then
    // report failure. The controller has to supply a place for the error, since it is written to
    // without a check.
    QVTTransactionEditorController failing([](QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error) {
        QVTAccountsPackage::copyTransactionForLineItem(source, destination, deep, error);
        *error = mirvo::Error(QStringLiteral("Test Domain"), 3, QStringLiteral("The split line cannot be deleted."));
        return false;
    });
    RecordingEditorDelegate delegate;
    failing.setDelegate(&delegate);
    failing.setUserDefaults(defaults.get());
    failing.view()->setParent(&window);
    failing.view()->setGeometry(0, 200, 800, 49);
    failing.view()->show();
    failing.setOriginalItem(ordinary);
    // Marked as new so that the end of the test can show that discarding clears this mark along
    // with the edit.
    failing.setEditingNewTransaction(true);
    failing.startEditing();
    ASSERT_TRUE(failing.editing());
    EXPECT_EQ(delegate.begins, 1);
    EXPECT_EQ(delegate.heights.constLast(), failing.view()->helper().editorHeight());
    failing.editorItem()->transaction()->setTitle(QStringLiteral("Deli"));

    EXPECT_FALSE(failing.commitChanges());
    QMessageBox *error = editorSheet(&window, QStringLiteral("commitError"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), QStringLiteral("The split line cannot be deleted."));
    EXPECT_TRUE(failing.editing());
    EXPECT_EQ(failing.editorItem()->transaction()->title(), QStringLiteral("Deli"));
    EXPECT_TRUE(delegate.edits.isEmpty());
    // The copy function had already written "Deli" into the document's line item when it returned
    // false. Reading "Grocer" here means that the controller took the written values back.
    EXPECT_EQ(ordinary->transaction()->title(), QStringLiteral("Grocer"));
    EXPECT_NE(context->undoManager()->undoActionName(), QStringLiteral("Transaction Change"));
    answerSheet(error, QStringLiteral("OK"));

    // The revert button: the host hears NO and the edit is gone.
    failing.discardChanges();
    EXPECT_FALSE(failing.editing());
    EXPECT_FALSE(failing.editingNewTransaction());
    EXPECT_EQ(delegate.edits, (QList<QPair<bool, QVTLineItem *>>{{false, ordinary}}));
    EXPECT_EQ(delegate.ends, 1);
    // The window is the Qt parent of this view and deletes its children. The view is taken out
    // again, so the window has no claim on a widget that belongs with a local controller.
    failing.view()->setParent(nullptr);
}

// A refused commit is bad input: the document, its undo steps and the payee
// memory stay as they were, so Undo never meets a step of the refused commit.
TEST_F(ControllerTest, AFailedCommitLeavesTheUndoStepsAndThePayeeMemoryAsTheyWere)
{
    QVTTransactionEditorController failing([](QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error) {
        QVTAccountsPackage::copyTransactionForLineItem(source, destination, deep, error);
        *error = mirvo::Error(QStringLiteral("Test Domain"), 3, QStringLiteral("The split line cannot be deleted."));
        return false;
    });
    failing.setUserDefaults(defaults.get());
    failing.view()->setParent(&window);
    failing.view()->setGeometry(0, 200, 800, 49);
    failing.view()->show();
    failing.setOriginalItem(ordinary);
    failing.startEditing();
    ASSERT_TRUE(failing.editing());
    failing.editorItem()->transaction()->setTitle(QStringLiteral("Deli"));

    // Undo count, undo name and size of the payee memory are noted after the waiting events have
    // run. Whatever differs later must then come from the refused commit.
    mirvo::UndoManager *undo = context->undoManager();
    QCoreApplication::processEvents();
    const int stepsBefore = undo->undoCount();
    const QString nameBefore = undo->undoActionName();
    auto *templates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    ASSERT_TRUE(templates);
    const qsizetype memorizedBefore = templates->orderedTransactionTemplates().size();

    EXPECT_FALSE(failing.commitChanges());
    QCoreApplication::processEvents();
    EXPECT_EQ(undo->undoCount(), stepsBefore);
    EXPECT_EQ(undo->undoActionName(), nameBefore);
    // Taking the values back with an ordinary undo would leave a step to redo, and Redo would then
    // bring the refused commit back. The empty redo side shows that no such step remains.
    EXPECT_FALSE(undo->canRedo());
    EXPECT_TRUE(templates->transactionTemplatesForPayee(QStringLiteral("Grocer"), true).isEmpty());
    EXPECT_TRUE(templates->transactionTemplatesForPayee(QStringLiteral("Deli"), true).isEmpty());
    EXPECT_EQ(templates->orderedTransactionTemplates().size(), memorizedBefore);
    EXPECT_EQ(ordinary->transaction()->title(), QStringLiteral("Grocer"));
    // The edit stays for the user to mend.
    EXPECT_TRUE(failing.editing());
    EXPECT_EQ(failing.editorItem()->transaction()->title(), QStringLiteral("Deli"));
    // The sheet is closed if it is up, so that it does not stay over the window while the edit is
    // discarded. That it appears is checked in the test above.
    if (QMessageBox *error = editorSheet(&window, QStringLiteral("commitError")))
        answerSheet(error, QStringLiteral("OK"));
    failing.discardChanges();
    failing.view()->setParent(nullptr);
}

// The editor's own buttons: enabled while a copy is edited; save commits the
// typed payee into the document, revert throws it away.
TEST_F(ControllerTest, TheSaveAndRevertButtonsAndTheirKeysCommitAndDiscardTheCopy)
{
    // Uses the editor's real payee field, not the fixture's own, so the typed text reaches the
    // copy without any help from the test.
    editor()->setWarnBeforeEditingAll(false);
    QVTTransactionEditorFrameView *view = editor()->view();
    struct Case
    {
        const char *way;
        // None: the button is clicked.
        std::optional<Qt::Key> key;
        bool saves;
        const char *typed;
        const char *storedPayee;
    };
    // Each case starts from what the one before stored.
    const Case cases[] = {
        {"save button", std::nullopt, true, "Deli", "Deli"},
        {"revert button", std::nullopt, false, "Bistro", "Deli"},
        {"Return", Qt::Key_Return, true, "Cafe", "Cafe"},
        {"Escape", Qt::Key_Escape, false, "Diner", "Cafe"},
        {"Enter", Qt::Key_Enter, true, "Eatery", "Eatery"},
    };
    // The cases form a chain and their order matters. "Deli" is saved, "Bistro" is reverted to
    // "Deli", "Cafe" is saved, "Diner" is dropped for "Cafe", and "Eatery" is saved last.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_TRUE(table.beginEditingLineItem(ordinary, false));
        EXPECT_FALSE(view->saveButton()->isEnabled());
        view->payeeField()->setFocus();
        // The field already shows the stored payee. With all of it selected, the first typed
        // letter replaces it; otherwise the new text would be joined to the old.
        view->payeeField()->selectAll();
        QTest::keyClicks(view->payeeField(), QString::fromLatin1(c.typed));
        QCoreApplication::processEvents();
        ASSERT_TRUE(editor()->editing());
        view->relayout();
        EXPECT_TRUE(view->saveButton()->isEnabled());
        EXPECT_TRUE(view->revertButton()->isEnabled());

        // Qt reports the Enter of the number pad as a key of its own that comes with the keypad
        // modifier, so it is sent that way; Return and Escape carry none.
        if (c.key)
            QTest::keyClick(view->payeeField(), *c.key, *c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        else
            (c.saves ? view->saveButton() : view->revertButton())->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor()->editing());
        EXPECT_FALSE(editorSheet(&window, QStringLiteral("saveChangesAlert")));
        EXPECT_EQ(storedPayee(ordinary), QString::fromLatin1(c.storedPayee));
        EXPECT_EQ(view->payeeField()->text(), QString::fromLatin1(c.storedPayee));
    }

    // Shown but not edited, neither key begins or ends anything.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(view->dateField(), key);
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor()->editing());
        EXPECT_EQ(editor()->originalItem(), ordinary);
    }
}

namespace {

// The register as the account view builds it, before its window shows.
class EditorWidthTest : public EditorRegisterTest
{
};

// The line item is chosen while the window is still hidden, when there is no useful width to lay
// out for. The editor must therefore take its width again on showing and on each resize, not keep
// the one from the time of the selection.
TEST_F(EditorWidthTest, TheEditorSpansTheRowAtEveryWidthAlsoWhenPlacedBeforeTheWindowShowed)
{
    QVTLineItem *line = payment("-20", food, QStringLiteral("Grocer"));
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    // Selected while nothing is on screen yet: the viewport has no width.
    accountView.setAccountsPackage(package);
    table.setDelegate(&accountView);
    table.setPrimaryAccount(checking);
    table.setVisibleLineItems(checking->orderedLineItems());
    editor()->setUserDefaults(defaults.get());
    table.view()->setParent(&window);
    ASSERT_TRUE(table.beginEditingLineItem(line, false));
    // The first width is the one at which the window appears. After that it grows twice, shrinks
    // to 700 and returns to 1024, so the layout is tried in both directions and at a width it has
    // had before.
    for (const int width : {820, 1024, 1400, 700, 1024}) {
        SCOPED_TRACE(width);
        window.resize(width, 420);
        table.view()->setGeometry(window.rect());
        if (!window.isVisible()) {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        QCoreApplication::processEvents();
        QVTTransactionEditorFrameView *frame = editor()->view();
        // The viewport is measured, not the window, because a frame or a scroll bar of the table
        // may take part of the width.
        const int viewportWidth = table.lineItemTableView()->viewport()->width();
        EXPECT_EQ(frame->width(), viewportWidth) << "the editor spans the row";
        EXPECT_EQ(frame->helper().editorWidth(), viewportWidth) << "its fields are laid out for that width";
        // The right-hand group is anchored to the right edge.
        EXPECT_EQ(frame->debitField()->geometry().right() > viewportWidth / 2, true);
        // QRect::right() is the last column inside the rectangle, x + width - 1. In a viewport 800
        // pixels wide, a field that ends flush with the edge reads 799.
        EXPECT_LE(frame->balanceField()->geometry().right(), viewportWidth);
    }
}

} // namespace
