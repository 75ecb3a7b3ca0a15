/*
 * Drives the account, group and smart-account editors through key presses and clicks and checks
 * what reaches the copy, the document, the delegate and the disk. Typing changes a copy in a
 * scratch package; Save carries the values to the document and Cancel leaves it alone. Both report
 * an outcome to the delegate, which saves the package on a commit, so no pending changes remain.
 * AccountEditorTest supplies opening and button lookup, and SmartAccountEditorTest adds rule rows
 * and predicates on top of it. Typed text follows the current text unless the field is selected
 * first.
 */
#include "EditorTestSupport.h"

#include "QVTGroupAccountEditorWindowController.h"
#include "QVTPrimaryAccountEditorWindowController.h"
#include "QVTPrimaryAccountWebSiteURL.h"
#include "QVTSmartAccountEditorWindowController.h"

#include <QScrollArea>
#include <QScrollBar>

#include "popup/QVTMPopupWindow.h"
#include "ruleeditor/QVTMRuleEditor.h"
#include "store/ManagedObjectContext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using mirvo::ComparisonModifier;
using mirvo::Predicate;
using mirvo::PredicateOperator;

namespace {

// The point handed to the editors as the row's place; the pop-up must report it back unchanged.
const QPointF kRowPoint(180, 120);

class AccountEditorTest : public EditorDocumentTest
{
protected:
    std::unique_ptr<QVTPrimaryAccountEditorWindowController> openEditor(QVTPrimaryAccount *account)
    {
        auto editor = std::make_unique<QVTPrimaryAccountEditorWindowController>(package->shared_from_this());
        editor->setAccount(account);
        editor->setDelegate(&delegate);
        editor->showAccountEditorForWindow(mainWindow.get(), kRowPoint);
        return editor;
    }

    // Looks buttons up by object name and not by title, so translated titles do not matter; the
    // result is null when no such button exists.
    static QPushButton *button(QVTMainSourceListItemEditorWindowController *editor, const char *name)
    {
        return editor->window()->findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

TEST_F(AccountEditorTest, OpensAttachedBesideTheRowAndEditsACopy)
{
    auto editor = openEditor(checking);
    QVTMPopupWindow *popup = editor->window();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWindow(), mainWindow.get());
    EXPECT_EQ(popup->point(), kRowPoint);
    // To the right of the row, higher or lower as the screen allows.
    EXPECT_TRUE(popup->side() == QVTMPositionRight || popup->side() == QVTMPositionRightTop
                || popup->side() == QVTMPositionRightBottom)
        << popup->side();
    EXPECT_EQ(popup->preferredWindowPosition(), QVTMPositionRight);
    ASSERT_TRUE(editor->scratchPadAccountsPackage());
    ASSERT_TRUE(editor->scratchPadAccount());
    // Two objects with one id: the copy is matched to its original by uniqueID, not by address.
    EXPECT_NE(editor->scratchPadAccount(), checking);
    EXPECT_EQ(editor->scratchPadAccount()->uniqueID(), checking->uniqueID());
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Checking"));
    EXPECT_FALSE(editor->edited());

    QTest::keyClicks(editor->nameField(), QStringLiteral(" Plus"));
    EXPECT_TRUE(editor->edited());
    EXPECT_EQ(editor->scratchPadAccount()->name(), QStringLiteral("Checking Plus"));
    EXPECT_EQ(checking->name(), QStringLiteral("Checking")) << "the main context waits for Save";
    saveEditorScreenshot(popup, QStringLiteral("account-editor"));
}

TEST_F(AccountEditorTest, CancelDropsTheCopyAndLeavesTheDocumentAlone)
{
    auto editor = openEditor(checking);
    QTest::keyClicks(editor->nameField(), QStringLiteral("X"));
    QTest::keyClicks(editor->mininumBalanceField(), QStringLiteral("50"));
    QTest::mouseClick(button(editor.get(), "cancelButton"), Qt::LeftButton);

    EXPECT_EQ(delegate.outcomes, QList<bool>{false});
    // The outcome names the document's account and not the copy, whose package is gone once Cancel
    // is done.
    EXPECT_EQ(delegate.lastAccount, checking);
    EXPECT_FALSE(editor->edited());
    EXPECT_FALSE(editor->isWindowVisible());
    EXPECT_EQ(editor->scratchPadAccountsPackage(), nullptr) << "an editor serves one edit";
    EXPECT_EQ(checking->name(), QStringLiteral("Checking"));
    EXPECT_FALSE(checking->thresholdBalance().has_value());
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

TEST_F(AccountEditorTest, SaveCopiesTheEditedValuesIntoTheDocument)
{
    auto editor = openEditor(checking);
    auto *window = editor->window();
    QTest::keyClicks(editor->nameField(), QStringLiteral(" Main"));
    QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("bankNameField")), QStringLiteral("First Bank"));
    QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("routingNumberField")), QStringLiteral("123456789"));
    QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("accountNumberField")), QStringLiteral("0042"));
    QTest::keyClicks(editor->webSiteField(), QStringLiteral("  bank.example.com "));
    QTest::keyClicks(editor->interestRateField(), QStringLiteral("2.5"));
    QTest::keyClicks(editor->mininumBalanceField(), QStringLiteral("100"));
    QTest::mouseClick(window->findChild<QCheckBox *>(QStringLiteral("includeInTotalsBox")), Qt::LeftButton);
    QTest::keyClicks(window->findChild<QPlainTextEdit *>(QStringLiteral("noteField")), QStringLiteral("joint"));
    // Read after the box was clicked but before Save. It still holds the old value because the
    // click changed the copy; if the click reached the document at once, the inverted comparison
    // below would fail.
    const bool wasIncluded = checking->includeInAccountTotals();
    QTest::mouseClick(button(editor.get(), "saveButton"), Qt::LeftButton);

    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    EXPECT_FALSE(delegate.windowVisibleAtOutcome) << "the account editor closes before it reports";
    EXPECT_FALSE(editor->isWindowVisible());
    EXPECT_EQ(checking->name(), QStringLiteral("Checking Main"));
    EXPECT_EQ(checking->bankName(), QStringLiteral("First Bank"));
    EXPECT_EQ(checking->bankRoutingNumber(), QStringLiteral("123456789"));
    // The number is kept as text: as an integer, 0042 would come back as 42.
    EXPECT_EQ(checking->bankAccountNumber(), QStringLiteral("0042"));
    EXPECT_EQ(checking->bankWebSiteURL().toString(), QStringLiteral("http://bank.example.com"));
    EXPECT_EQ(checking->interestRate(), std::optional(D("2.5")));
    EXPECT_EQ(checking->thresholdBalance(), std::optional(D("100")));
    EXPECT_EQ(checking->includeInAccountTotals(), !wasIncluded);
    EXPECT_EQ(checking->note(), QStringLiteral("joint"));

    // The delegate saved the document: the values are on disk.
    auto reopened = reopen();
    QVTPrimaryAccount *stored = reopened->primaryAccountForId(checking->uniqueID());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name(), QStringLiteral("Checking Main"));
    EXPECT_EQ(stored->thresholdBalance(), std::optional(D("100")));
}

TEST_F(AccountEditorTest, ReturnSavesAndEscapeCancels)
{
    auto editor = openEditor(checking);
    QTest::keyClicks(editor->nameField(), QStringLiteral(" One"));
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    EXPECT_EQ(checking->name(), QStringLiteral("Checking One"));

    auto second = openEditor(savings);
    QTest::keyClicks(second->nameField(), QStringLiteral(" Two"));
    QTest::keyClick(second->nameField(), Qt::Key_Escape);
    // The delegate is shared by both editors, so its outcomes add up: {true} after Return, {true,
    // false} after Escape.
    EXPECT_EQ(delegate.outcomes, (QList<bool>{true, false}));
    EXPECT_EQ(savings->name(), QStringLiteral("Savings"));
}

TEST_F(AccountEditorTest, CommitEditingWithoutEditsAnswersYesWithoutAnAlert)
{
    auto editor = openEditor(checking);
    auto alert = answerNextAlert(QStringLiteral("Save"));
    EXPECT_TRUE(editor->commitEditing());
    // Gives the watcher, which looks every five milliseconds, time to notice an alert before its
    // absence is asserted.
    QTest::qWait(20);
    EXPECT_FALSE(alert->shown);
    EXPECT_TRUE(editor->isWindowVisible());
}

// One row of the table below: the button pressed and the state expected afterwards, with
// `outcomes` empty where the delegate hears nothing.
struct AlertChoice
{
    const char *button;
    bool changesSaved;
    bool staysOpen;
    QList<bool> outcomes;
};

// With edits pending, commitEditing gives false whichever button is pressed, even when Save has
// stored the values, so the choice has to be read from the window, the edited flag and the
// outcome. Save and Discard both close the editor, reporting true and false; Cancel leaves it open
// and edited and reports nothing.
TEST_F(AccountEditorTest, CommitEditingWithEditsAsksAndAnswersNoWhateverIsChosen)
{
    const AlertChoice choices[] = {
        {"Save", true, false, {true}},
        {"Discard", false, false, {false}},
        {"Cancel", false, true, {}},
    };
    for (const AlertChoice &choice : choices) {
        SCOPED_TRACE(choice.button);
        // Clears the records of the previous round in place, so the fixture's object keeps its
        // address. The reset also empties packageToSave, which is why it is set again.
        delegate = RecordingEditorDelegate();
        delegate.packageToSave = package.get();
        auto editor = openEditor(savings);
        QTest::keyClicks(editor->nameField(), QStringLiteral(" Reserve"));
        auto alert = answerNextAlert(QString::fromLatin1(choice.button));

        EXPECT_FALSE(editor->commitEditing());

        EXPECT_TRUE(alert->shown);
        EXPECT_EQ(alert->text, QStringLiteral("Save Changes"));
        EXPECT_EQ(alert->informativeText, QStringLiteral("Would you like to save the changes to this account?"));
        QStringList buttons = alert->buttons;
        // Sorted because the box orders its buttons by platform convention.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"Cancel", "Discard", "Save"}));
        EXPECT_EQ(alert->modality, Qt::ApplicationModal);
        EXPECT_EQ(savings->name(), choice.changesSaved ? QStringLiteral("Savings Reserve") : QStringLiteral("Savings"));
        EXPECT_EQ(editor->isWindowVisible(), choice.staysOpen);
        EXPECT_EQ(editor->edited(), choice.staysOpen);
        EXPECT_EQ(delegate.outcomes, choice.outcomes);
        // The saved round has renamed the stored account, so the name is put back; otherwise the
        // next round would start from "Savings Reserve".
        if (choice.changesSaved) {
            savings->setName(QStringLiteral("Savings"));
            mirvo::Error error;
            ASSERT_TRUE(package->save(&error));
        }
    }
}

// The callback tells Discard from Cancel, unlike the return value of commitEditing: Discard gives
// true, as the edits are dealt with and the window has closed, and Cancel gives false. Neither
// changes the stored name.
TEST_F(AccountEditorTest, CommitCallbackHearsWhatTheAlertDecided)
{
    for (const auto &[button, committed] : {std::pair{"Cancel", false}, std::pair{"Discard", true}}) {
        SCOPED_TRACE(button);
        auto editor = openEditor(checking);
        QTest::keyClicks(editor->nameField(), QStringLiteral("!"));
        auto alert = answerNextAlert(QString::fromLatin1(button));
        // An empty optional means the callback has not run, so the check below also proves that it
        // ran before the call returned.
        std::optional<bool> answer;
        editor->commitEditingWithDelegate(
            [&answer](QVTMainSourceListItemEditorWindowController *, bool didCommit) { answer = didCommit; });
        EXPECT_TRUE(alert->shown);
        EXPECT_EQ(answer, std::optional(committed));
        EXPECT_EQ(editor->isWindowVisible(), !committed);
    }
    EXPECT_EQ(checking->name(), QStringLiteral("Checking"));
}

TEST_F(AccountEditorTest, AFieldThatCannotEndEditingBlocksCommitAndSave)
{
    auto editor = openEditor(checking);
    // "12+" is not a finished number, so the field takes the keys yet has no acceptable input. The
    // ASSERT guards the rest: with a valid text, commitEditing would raise the alert instead.
    QTest::keyClicks(editor->mininumBalanceField(), QStringLiteral("12+"));
    ASSERT_FALSE(editor->mininumBalanceField()->hasAcceptableInput());
    auto alert = answerNextAlert(QStringLiteral("Save"));
    EXPECT_FALSE(editor->commitEditing());
    std::optional<bool> answer;
    editor->commitEditingWithDelegate([&answer](auto *, bool didCommit) { answer = didCommit; });
    EXPECT_EQ(answer, std::optional(false));
    QTest::mouseClick(button(editor.get(), "saveButton"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_FALSE(alert->shown);
    EXPECT_TRUE(editor->isWindowVisible());
    EXPECT_TRUE(editor->edited());
    EXPECT_TRUE(delegate.outcomes.isEmpty());
}

// Of the four calls two change the flag: the first false repeats the state on opening, and the
// second true repeats the call before it.
TEST_F(AccountEditorTest, EditedTellsTheDelegateOnlyOfChanges)
{
    auto editor = openEditor(checking);
    editor->setEdited(false);
    editor->setEdited(true);
    editor->setEdited(true);
    editor->setEdited(false);
    EXPECT_EQ(delegate.calls, (QStringList{"didBegin", "didEnd"}));
}

TEST_F(AccountEditorTest, DiscardKeepsTheSameCopy)
{
    auto editor = openEditor(checking);
    QTest::keyClicks(editor->nameField(), QStringLiteral("Z"));
    // Held to show that discardEditing neither makes a new copy nor refills this one: the flag
    // falls while the typed Z stays. Cancel, by contrast, drops the copy together with its
    // package.
    QVTPrimaryAccount *copy = editor->scratchPadAccount();
    editor->discardEditing();
    EXPECT_FALSE(editor->edited());
    EXPECT_EQ(editor->scratchPadAccount(), copy);
    EXPECT_EQ(copy->name(), QStringLiteral("CheckingZ")) << "typed values are not rolled back";
}

TEST_F(AccountEditorTest, TheDelegateMayRefuseTheCloseOrLetGoOfTheEditor)
{
    auto editor = openEditor(checking);
    // A willClose that returns false stops the close; the same editor is then cancelled again
    // further down.
    delegate.allowClose = false;
    QTest::mouseClick(button(editor.get(), "cancelButton"), Qt::LeftButton);
    EXPECT_TRUE(editor->isWindowVisible());

    delegate.allowClose = true;
    delegate.releaseOnClose = true;
    // The delegate will delete this editor, so the unique_ptr gives it up first; otherwise it
    // would be deleted twice. The QPointer turns null on deletion and so shows that it happened.
    QPointer<QVTPrimaryAccountEditorWindowController> released(editor.release());
    QTest::mouseClick(button(released, "cancelButton"), Qt::LeftButton);
    // What deleteLater asks for happens when the DeferredDelete event is handled, and no event
    // loop runs here to do it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(released.isNull());
    // The refused close left its own willClose in the list, so the last three calls alone are
    // compared. The outcome comes after didClose, while the editor still exists because its
    // deletion was put off.
    EXPECT_EQ(delegate.calls.mid(delegate.calls.size() - 3), (QStringList{"willClose", "didClose", "outcome"}));
}

TEST(BankWebSiteURL, TypedTextIsTrimmedAndGivenAScheme)
{
    struct Case
    {
        const char *typed;
        std::optional<QString> stored;
    };
    const Case cases[] = {
        {"  bank.example.com \n", QStringLiteral("http://bank.example.com")},
        {"https://secure.example.com", QStringLiteral("https://secure.example.com")},
        {"go.example.com/?next=http://x.example.com", QStringLiteral("go.example.com/?next=http://x.example.com")},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        std::optional<QString> value = QString::fromLatin1(c.typed);
        mirvo::Error error;
        // Validation rewrites the value in place and still answers true, so the result must be
        // read back from the variable.
        EXPECT_TRUE(qvtValidateBankWebSiteURLString(&value, &error));
        EXPECT_EQ(value, c.stored);
    }
    // A missing value counts as valid, and here the error pointer may be null.
    std::optional<QString> none;
    EXPECT_TRUE(qvtValidateBankWebSiteURLString(&none, nullptr));
    EXPECT_FALSE(none.has_value());

    // A refused text is left as it was typed, and the error's domain carries the message.
    std::optional<QString> broken = QStringLiteral("http://bank example.com/%zz");
    mirvo::Error error;
    EXPECT_FALSE(qvtValidateBankWebSiteURLString(&broken, &error));
    EXPECT_EQ(error.domain(), QStringLiteral("Couldn't format string to URL"));
    EXPECT_EQ(error.code(), 111);
    EXPECT_EQ(broken, std::optional(QStringLiteral("http://bank example.com/%zz")));
}

// Runs through the answers in rising priority: nothing set, then a web address, then an
// OFXSettings object, which wins although the address is still there.
TEST_F(AccountEditorTest, OnlineAccessMethodPrefersOnlineBankingSettings)
{
    EXPECT_EQ(qvtOnlineAccessMethod(checking), QStringLiteral("Not set up"));
    qvtSetBankWebSiteURLString(checking, QStringLiteral("http://bank.example.com"));
    EXPECT_EQ(qvtBankWebSiteURLString(checking), QStringLiteral("http://bank.example.com"));
    EXPECT_EQ(qvtOnlineAccessMethod(checking), QStringLiteral("Web browser"));
    mirvo::ManagedObject *settings = package->managedObjectContext()->insertNewObject(QStringLiteral("OFXSettings"));
    settings->setStringValue(QStringLiteral("accountID"), checking->uniqueID());
    EXPECT_EQ(qvtOnlineAccessMethod(checking), QStringLiteral("OFX (direct connect)"));
    qvtSetBankWebSiteURLString(checking, QString());
    EXPECT_EQ(qvtBankWebSiteURLString(checking), QString());
}

// Group and smart-account editors

TEST_F(AccountEditorTest, GroupEditorRenamesOnlyAndReportsBeforeClosing)
{
    mirvo::Error error;
    // Gives the group a child, so the comparison of children after Save is not one of two empty
    // lists, and saves, so that later pending changes can come from the editor alone.
    ASSERT_TRUE(checking->moveToGroupAccount(group, 0, &error));
    ASSERT_TRUE(package->save(&error));
    const auto childrenBefore = group->orderedChildAccounts();
    const qint32 typeBefore = group->accountType();

    QVTGroupAccountEditorWindowController editor(package->shared_from_this());
    editor.setGroupAccount(group);
    editor.setDelegate(&delegate);
    editor.showAccountEditorForWindow(mainWindow.get(), kRowPoint);
    EXPECT_EQ(editor.nameField()->text(), QStringLiteral("Banks"));
    editor.nameField()->selectAll();
    QTest::keyClicks(editor.nameField(), QStringLiteral("My Banks"));
    EXPECT_TRUE(editor.edited());
    EXPECT_EQ(group->name(), QStringLiteral("Banks"));
    saveEditorScreenshot(editor.window(), QStringLiteral("group-account-editor"));
    QTest::mouseClick(button(&editor, "saveButton"), Qt::LeftButton);

    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    EXPECT_TRUE(delegate.windowVisibleAtOutcome) << "the group editor reports before it closes";
    EXPECT_FALSE(editor.isWindowVisible());
    EXPECT_EQ(group->name(), QStringLiteral("My Banks"));
    EXPECT_EQ(group->orderedChildAccounts(), childrenBefore);
    EXPECT_EQ(group->accountType(), typeBefore);
    EXPECT_FALSE(package->managedObjectContext()->hasChanges()) << "the delegate saved";
}

TEST_F(AccountEditorTest, GroupEditorCancelChangesNothing)
{
    QVTGroupAccountEditorWindowController editor(package->shared_from_this());
    editor.setGroupAccount(group);
    editor.setDelegate(&delegate);
    editor.showAccountEditorForWindow(mainWindow.get(), kRowPoint);
    QTest::keyClicks(editor.nameField(), QStringLiteral(" 2"));
    QTest::mouseClick(button(&editor, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(delegate.outcomes, QList<bool>{false});
    EXPECT_EQ(group->name(), QStringLiteral("Banks"));
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

class SmartAccountEditorTest : public AccountEditorTest
{
protected:
    std::unique_ptr<QVTSmartAccountEditorWindowController> openSmartEditor()
    {
        auto editor = std::make_unique<QVTSmartAccountEditorWindowController>(package->shared_from_this());
        editor->setSmartAccount(smart);
        editor->setDelegate(&delegate);
        editor->showAccountEditorForWindow(mainWindow.get(), kRowPoint);
        return editor;
    }

    // Builds by hand the comparison a category row stands for, with operator and modifier free, so
    // a test can also state forms that the editor rewrites.
    Predicate category(const QVTCategory *c, PredicateOperator op, ComparisonModifier modifier)
    {
        return Predicate::comparison(mirvo::Expression::keyPath(QStringLiteral("transaction.lineItems.account.uniqueID")),
                                     mirvo::Expression::constant(c->uniqueID()), op, modifier);
    }
};

// Save rewrites category conditions directly under the top AND: "is" gets ANY and "is not" gets
// ALL. The difference matters for a transaction with a Dining and a Groceries line: ANY !=
// Groceries is met by the Dining line, while ALL != Groceries is not met. Nothing is edited here,
// so the rewrite comes from saving itself.
TEST_F(SmartAccountEditorTest, SaveRewritesTopLevelCategoryConditionsOnly)
{
    // Holds the same "is not" with ANY as the top level does, but one level down, so it must come
    // back unchanged.
    const Predicate nested = Predicate::orPredicate(
        {category(salary, PredicateOperator::NotEqualTo, ComparisonModifier::Any),
         P("accountAmount > 10")});
    smart->setLineItemPredicate(Predicate::andPredicate({
        category(dining, PredicateOperator::EqualTo, ComparisonModifier::Direct),
        category(groceries, PredicateOperator::NotEqualTo, ComparisonModifier::Any),
        nested,
        P("transaction.title CONTAINS[cd] %@", {QStringLiteral("cafe")}),
    }));
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));

    auto editor = openSmartEditor();
    EXPECT_FALSE(editor->edited()) << "filling the rule editor is no edit";
    saveEditorScreenshot(editor->window(), QStringLiteral("smart-account-editor"));
    QTest::mouseClick(button(editor.get(), "saveButton"), Qt::LeftButton);

    EXPECT_EQ(delegate.outcomes, QList<bool>{true});
    EXPECT_TRUE(delegate.windowVisibleAtOutcome);
    const Predicate expected = Predicate::andPredicate({
        category(dining, PredicateOperator::EqualTo, ComparisonModifier::Any),
        category(groceries, PredicateOperator::NotEqualTo, ComparisonModifier::All),
        nested,
        P("transaction.title CONTAINS[cd] %@", {QStringLiteral("cafe")}),
    });
    EXPECT_EQ(smart->lineItemPredicate(), expected)
        << smart->lineItemPredicate().predicateFormat().toStdString();
    auto reopened = reopen();
    auto *stored = dynamic_cast<QVTSmartAccount *>(reopened->primaryAccountForId(smart->uniqueID()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->lineItemPredicate(), expected);
}

TEST_F(SmartAccountEditorTest, AStoredAllConditionShowsAsAnEditableCategoryRow)
{
    // ALL is the form Save writes for "is not", so a saved account has to open again with an
    // ordinary row and not with an unrepresentable condition.
    smart->setLineItemPredicate(
        Predicate::andPredicate({category(groceries, PredicateOperator::NotEqualTo, ComparisonModifier::All)}));
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    auto editor = openSmartEditor();
    const auto rows = editor->predicateEditor()->rowViews();
    // Row 0 is the group row and row 1 the condition. In a condition's row, pop-up 0 holds the
    // subject, 1 the operator and 2 the value.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1)->kind(), QVTMRuleEditorRowView::Kind::Comparison);
    EXPECT_EQ(rows.at(1)->popup(0)->currentText(), QStringLiteral("Category"));
    EXPECT_EQ(rows.at(1)->popup(2)->currentText(), QStringLiteral("Food:Groceries"));
    EXPECT_TRUE(editor->predicateEditor()->unrepresentablePredicates().isEmpty());
}

// Three editors in turn, each in its own block so that it is gone before the next opens. Typing,
// adding a row and removing one must each mark the edit, and cancelling must leave the stored
// condition as it was.
TEST_F(SmartAccountEditorTest, RowChangesAndTypingMarkTheEditorEdited)
{
    smart->setLineItemPredicate(
        Predicate::andPredicate({P("transaction.title CONTAINS[cd] %@", {QStringLiteral("cafe")})}));
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    {
        auto editor = openSmartEditor();
        EXPECT_FALSE(editor->edited());
        QVTMRuleEditorRowView *row = editor->predicateEditor()->rowViews().at(1);
        ASSERT_TRUE(row->textField());
        QTest::keyClicks(row->textField(), QStringLiteral("s"));
        EXPECT_TRUE(editor->edited());
        // The copy follows the keystroke: "cafe" plus "s" is in its condition before any Save.
        EXPECT_EQ(editor->scratchPadSmartAccount()->lineItemPredicate(),
                  Predicate::andPredicate({P("transaction.title CONTAINS[cd] %@", {QStringLiteral("cafes")})}));
        editor->cancel();
    }
    {
        auto editor = openSmartEditor();
        QTest::mouseClick(editor->predicateEditor()->rowViews().at(1)->addButton(), Qt::LeftButton);
        EXPECT_EQ(editor->predicateEditor()->numberOfRows(), 3);
        EXPECT_TRUE(editor->edited());
        editor->cancel();
    }
    {
        auto editor = openSmartEditor();
        QTest::mouseClick(editor->predicateEditor()->rowViews().at(1)->removeButton(), Qt::LeftButton);
        EXPECT_TRUE(editor->edited());
        editor->cancel();
    }
    EXPECT_EQ(delegate.outcomes, (QList<bool>{false, false, false}));
    EXPECT_EQ(smart->lineItemPredicate(),
              Predicate::andPredicate({P("transaction.title CONTAINS[cd] %@", {QStringLiteral("cafe")})}));
}

// Every condition's "+" shows without scrolling, also after a row of every
// kind the first pop-up offers has been added, while the screen has room.
TEST_F(SmartAccountEditorTest, EveryRowsAddButtonIsVisibleWithoutScrolling)
{
    auto editor = openSmartEditor();
    QVTMPopupWindow *popup = editor->window();
    ASSERT_TRUE(QTest::qWaitFor([popup] { return !popup->isAnimating(); }, 3000));
    QVTMRuleEditor *rules = editor->predicateEditor();
    ASSERT_GE(rules->rowViews().size(), 2);
    const int kinds = rules->rowViews().at(1)->popup(0)->count();
    for (int kind = 0; kind < kinds; ++kind) {
        QTest::mouseClick(rules->rowViews().constLast()->addButton(), Qt::LeftButton);
        QVTMRuleEditorRowView *made = rules->rowViews().constLast();
        made->popup(0)->setCurrentIndex(kind);
        // Setting the index from code does not send `activated`, which a person's choice would, so
        // it is sent by hand.
        emit made->popup(0)->activated(kind);
        QCoreApplication::processEvents();
    }
    // Laid out as it is drawn, once the window has fitted its rows.
    saveEditorScreenshot(popup, QStringLiteral("smart-account-editor"));
    auto *scroll = rules->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    const QRect shown = popup->rect();
    for (QVTMRuleEditorRowView *row : rules->rowViews()) {
        QAbstractButton *add = row->addButton();
        // Rows that do not offer the button are left out; isVisibleTo asks this relative to the
        // row, whatever may hide the row's own parents.
        if (!add->isVisibleTo(row))
            continue;
        const QRect inViewport(add->mapTo(scroll->viewport(), QPoint(0, 0)), add->size());
        const QRect inPopup(add->mapTo(popup, QPoint(0, 0)), add->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inViewport) && shown.contains(inPopup))
            << "the + at " << inPopup.x() << "," << inPopup.y() << " of a window " << shown.width() << "x"
            << shown.height();
        // Nothing of the window lies over it.
        EXPECT_EQ(popup->childAt(inPopup.center()), add) << "at " << inPopup.y();
    }
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "nothing to scroll to";
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "nothing to scroll to sideways";
}

TEST_F(SmartAccountEditorTest, RenameAndNewConditionAreSavedTogether)
{
    auto editor = openSmartEditor();
    editor->nameField()->selectAll();
    QTest::keyClicks(editor->nameField(), QStringLiteral("Restaurants"));
    QVTMRuleEditor *rules = editor->predicateEditor();
    // The new row goes in right after the one whose button was pressed, hence index 2 below.
    QTest::mouseClick(rules->rowViews().at(1)->addButton(), Qt::LeftButton);
    QVTMRuleEditorRowView *row = rules->rowViews().at(2);
    row->popup(0)->setCurrentIndex(row->popup(0)->findText(QStringLiteral("Category")));
    // Fetched anew, since a new subject changes the operators and values on offer and may replace
    // the row's view.
    row = rules->rowViews().at(2);
    row->popup(1)->setCurrentIndex(1); // is not
    row->popup(2)->setCurrentIndex(row->popup(2)->findText(QStringLiteral("Salary")));
    QTest::mouseClick(button(editor.get(), "saveButton"), Qt::LeftButton);

    EXPECT_EQ(smart->name(), QStringLiteral("Restaurants"));
    // The fixture stored a single comparison; with a second condition beside it the result is a
    // compound of two parts, the new one last.
    const Predicate stored = smart->lineItemPredicate();
    ASSERT_EQ(stored.kind(), Predicate::Kind::Compound);
    ASSERT_EQ(stored.subpredicates().size(), 2);
    // The row was set to a plain "is not"; the ALL comes from saving.
    EXPECT_EQ(stored.subpredicates().at(1), category(salary, PredicateOperator::NotEqualTo, ComparisonModifier::All));
}

} // namespace
