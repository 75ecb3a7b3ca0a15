// The editor's text fields in the register of a real document, driven by
// real keystrokes: completion lists, payee autofill from a memorized payee
// with its tints and its taking back, typed values committed into the
// store, refusals, and the new-category and new-security sheets.
#include "EditorTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTNewSecurityWindowController.h"
#include "QVTPayeeMemory.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorFieldsBinder.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionTableViewController.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "NewCategoryController.h"
#include "primary/QVTCategory.h"
#include "primary/QVTTransaction.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

#include <random>

namespace {

// Reads the palette's Base role, the background of a text entry widget, so that the tests can
// compare an autofill tint with the untinted colour without looking at pixels.
QColor baseColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::Base);
}

// Adds to the register fixture a known payment, a subcategory and two memorized payees, and
// helpers that reach the editor through key events. Many helpers assert inside a void function,
// and such a failure ends the helper only, not the test that called it.
class FieldsBinderTest : public EditorRegisterTest
{
protected:
    // The order matters: the base fixture makes the document and its accounts, the items are added
    // and saved next, and showRegister() comes last because it hands the table the line items as
    // they stand at that moment. A test that adds items later must call setVisibleLineItems()
    // again.
    void SetUp() override
    {
        EditorRegisterTest::SetUp();
        mirvo::Error error;
        // Made under Food, so completion spells it "Food:Dining".
        dining = package->insertNewCategory(QStringLiteral("Dining"), food, &error);
        ASSERT_TRUE(dining) << error.localizedDescription().toStdString();
        // "Grocer" is only in the document and never goes into the payee memory. It shares the
        // letters "gro" with the two memorized payees, so a list drawn from the transactions would
        // show one name too many.
        ordinary = payment("-20", food, QStringLiteral("Grocer"));
        // Two memorized payees, as earlier commits left them.
        QVTPayeeMemory::updatePayee(QStringLiteral("Groceries"), *payment("-42.50", food, QStringLiteral("Groceries")));
        // The capitals let the tests see that matching ignores case. The category and amount
        // differ from those of `ordinary`, so an unwanted autofill would show in both fields.
        QVTPayeeMemory::updatePayee(QStringLiteral("GROWERS MARKET"), *payment("-10", rent, QStringLiteral("GROWERS MARKET")));
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

        showRegister(900);
        // With the warning off, the first keystroke in a field starts the edit. Tests about the
        // warning switch it on again themselves.
        editor()->setWarnBeforeEditingAll(false);
        // Keyboard focus follows the active window, so the focus checks in these tests mean
        // nothing until the window is active.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QVTTransactionEditorFrameView *frame() { return editor()->view(); }

    // A transaction created for entry, being edited.
    QVTLineItem *enterNewTransaction()
    {
        // The transaction goes straight into the live document, so the table needs a fresh list
        // before it can edit the new row. Passing true leaves the editor editing at once, where
        // select() passes false and leaves it showing only.
        QVTLineItem *fresh = checking->insertNewTransaction(dayAt(2024, 4, 2));
        table.setVisibleLineItems(checking->orderedLineItems());
        EXPECT_TRUE(table.beginEditingLineItem(fresh, true));
        EXPECT_TRUE(editor()->editing());
        return fresh;
    }

    // Shows a line item without starting an edit; the first change in a field, or startEditing(),
    // does that.
    void select(QVTLineItem *lineItem)
    {
        // A sheet just gone may leave the window inactive for a while.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(table.beginEditingLineItem(lineItem, false));
        QCoreApplication::processEvents();
    }

    // Text goes in at the cursor or over the selection, so a caller that means to replace what a
    // field holds calls selectAll() first. Taking the focus also makes the field left behind write
    // its value, which some tests depend on.
    void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(field, text);
        QCoreApplication::processEvents();
    }

    // The key goes straight to the given widget, whichever has the focus. Events are processed
    // afterwards so that a sheet or focus change it causes has happened when the caller looks.
    void press(QWidget *widget, Qt::Key key)
    {
        QTest::keyClick(widget, key);
        QCoreApplication::processEvents();
    }

    // The stored line item, read afresh from the document.
    QVTLineItem *stored(QVTLineItem *lineItem)
    {
        // A new package is made on each call, so the result reflects what has reached the document
        // and not the editor's working copy. It is null when the package has no counterpart of the
        // line item.
        m_reader = package->makeScratchPadAccountsPackage();
        return dynamic_cast<QVTLineItem *>(m_reader->objectForForeignObject(lineItem));
    }

    // Looks a sheet up by type, where editorSheet() goes by object name.
    template<typename Sheet>
    Sheet *openSheet()
    {
        // Visibility is checked because an answered sheet may still be a child of the window for a
        // while.
        for (Sheet *sheet : window.findChildren<Sheet *>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }

    // Finds the button by object name, so the test doesn't depend on its title.
    void click(QWidget *sheet, const char *buttonName)
    {
        auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(buttonName));
        ASSERT_TRUE(button);
        button->click();
        QCoreApplication::processEvents();
    }

    QVTCategory *dining = nullptr;
    // A payment of 20.00 to Grocer in Food, already saved when the tests start. Tests that select
    // it expect these values, so changing them in SetUp() means changing the expectations too.
    QVTLineItem *ordinary = nullptr;

private:
    // Keeps alive the package that the last result of stored() belongs to. The next call replaces
    // it, so don't hold on to an earlier result.
    std::shared_ptr<QVTAccountsPackage> m_reader;
};

// The second half changes the document's own transaction behind the editor's back; the fields must
// follow without the row being selected again.
TEST_F(FieldsBinderTest, TheFieldsShowTheLineItemAndFollowTheStore)
{
    select(ordinary);
    EXPECT_EQ(frame()->payeeField()->text(), QStringLiteral("Grocer"));
    EXPECT_EQ(frame()->categoryField()->text(), QStringLiteral("Food"));
    // Only the digits are looked for, since the field may format the amount with more around them.
    EXPECT_TRUE(frame()->debitField()->text().contains(QStringLiteral("20.00")));
    EXPECT_EQ(frame()->memoField()->text(), QStringLiteral("weekly"));

    ordinary->transaction()->setTitle(QStringLiteral("Corner Shop"));
    ordinary->transaction()->setNote(QStringLiteral("monthly"));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame()->payeeField()->text(), QStringLiteral("Corner Shop"));
    EXPECT_EQ(frame()->memoField()->text(), QStringLiteral("monthly"));
}

TEST_F(FieldsBinderTest, ThePayeeFieldListsTheMemorizedPayeesThatBeginWithTheTypedLetters)
{
    enterNewTransaction();
    auto *payee = frame()->payeeField();
    typeInto(payee, QStringLiteral("gro"));
    ASSERT_TRUE(payee->isCompleting());
    // What is typed stays as typed; the rest is offered, selected.
    QStringList shown = {payee->text()};
    // Three letters were typed, so everything from index 3 on is the offered rest and must be the
    // selection; the next keystroke then replaces it.
    EXPECT_EQ(payee->selectedText(), payee->text().mid(3));
    press(payee, Qt::Key_Down);
    shown.append(payee->text());
    shown.sort();
    // Sorting makes the check independent of which name is offered first. Capitals sort before
    // small letters, so at the fourth character "W" puts "groWERS MARKET" ahead of "groceries".
    EXPECT_EQ(shown, (QStringList{QStringLiteral("groWERS MARKET"), QStringLiteral("groceries")}));
}

// Tab normally leaves a field. After a parent name and its colon it must stay and open the list
// instead.
TEST_F(FieldsBinderTest, TabAfterAParentNameWithItsColonListsItsSubcategories)
{
    select(ordinary);
    auto *category = frame()->categoryField();
    // Without this the typed text would be added to the "Food" already in the field.
    category->selectAll();
    typeInto(category, QStringLiteral("Food:"));
    ASSERT_TRUE(editor()->editing());
    press(category, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), category);
    ASSERT_TRUE(category->isCompleting());
    press(category, Qt::Key_Down);
    EXPECT_EQ(category->text(), QStringLiteral("Food:Dining"));
}

TEST_F(FieldsBinderTest, AMemorizedPayeeTypedInFullFillsANewTransactionAndOneMoreLetterTakesItBack)
{
    enterNewTransaction();
    QVTTransactionEditorFieldsBinder *binder = frame()->findChild<QVTTransactionEditorFieldsBinder *>();
    ASSERT_TRUE(binder);
    // The earlier texts are recorded, not assumed empty, because taking the autofill back must
    // restore exactly what a new transaction showed.
    const QString debitBefore = frame()->debitField()->text();
    const QString categoryBefore = frame()->categoryField()->text();
    const QColor plain = baseColour(frame()->debitField());

    typeInto(frame()->payeeField(), QStringLiteral("Groceries"));
    // The signed amount is read from the editor's copy, while the debit field shows the same 42.50
    // without relying on the sign.
    EXPECT_EQ(editor()->editorItem()->accountAmount(), D("-42.50"));
    EXPECT_TRUE(frame()->debitField()->text().contains(QStringLiteral("42.50")));
    EXPECT_EQ(frame()->categoryField()->text(), QStringLiteral("Food"));
    // The credit field is expected to be tinted too, although the memorized amount is a debit: the
    // fill covers the amount as a whole. The casts give the list a single element type.
    for (QWidget *field : {static_cast<QWidget *>(frame()->payeeField()), static_cast<QWidget *>(frame()->debitField()),
                           static_cast<QWidget *>(frame()->creditField()), static_cast<QWidget *>(frame()->categoryField())})
        EXPECT_EQ(baseColour(field), QVTTransactionEditorFieldsBinder::autofillBackgroundColor()) << field->objectName().toStdString();

    // The payee is now "Groceriesx", which nobody memorized, so the amount, the category and all
    // the tints must go.
    typeInto(frame()->payeeField(), QStringLiteral("x"));
    EXPECT_EQ(frame()->debitField()->text(), debitBefore);
    EXPECT_EQ(frame()->categoryField()->text(), categoryBefore);
    EXPECT_EQ(binder->tintedFields(), QVTAutofillFields());
    EXPECT_EQ(baseColour(frame()->debitField()), plain);
    EXPECT_EQ(baseColour(frame()->categoryField()), plain);
}

// Typing this payee in full would bring -10 and Rent into a new transaction. Here the amount must
// stay -20 and the category Food.
TEST_F(FieldsBinderTest, AMemorizedPayeeNeverFillsAnExistingTransaction)
{
    select(ordinary);
    auto *payee = frame()->payeeField();
    payee->selectAll();
    typeInto(payee, QStringLiteral("GROWERS MARKET"));
    ASSERT_TRUE(editor()->editing());
    EXPECT_EQ(editor()->editorItem()->accountAmount(), D("-20"));
    EXPECT_EQ(frame()->categoryField()->text(), QStringLiteral("Food"));
    EXPECT_NE(baseColour(frame()->categoryField()), QVTTransactionEditorFieldsBinder::autofillBackgroundColor());
}

// Covers a partial fill: an amount the user typed wins over the memorized -42.50, and only the
// fields that were really filled are tinted.
TEST_F(FieldsBinderTest, ATypedAmountStaysWhileTheCategoryFillsAndAllIsCommittedWithTheNewPayeeMemorized)
{
    QVTLineItem *fresh = enterNewTransaction();
    // Leaving the field for the payee writes the amount.
    typeInto(frame()->debitField(), QStringLiteral("15"));
    typeInto(frame()->payeeField(), QStringLiteral("Groceries"));
    // 15 typed as a debit is stored as -15.
    EXPECT_EQ(editor()->editorItem()->accountAmount(), D("-15"));
    EXPECT_EQ(frame()->categoryField()->text(), QStringLiteral("Food"));
    EXPECT_EQ(baseColour(frame()->categoryField()), QVTTransactionEditorFieldsBinder::autofillBackgroundColor());
    EXPECT_NE(baseColour(frame()->debitField()), QVTTransactionEditorFieldsBinder::autofillBackgroundColor());

    // One letter more makes a payee nobody has memorized yet.
    typeInto(frame()->payeeField(), QStringLiteral(" Mart"));
    // No selectAll() is needed here: "Groceries Mart" matches no memorized payee, so the filled-in
    // Food has been taken back before Rent is typed.
    typeInto(frame()->categoryField(), QStringLiteral("Rent"));
    editor()->saveChanges();
    ASSERT_FALSE(editor()->editing());

    QVTLineItem *line = stored(fresh);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->transaction()->title(), QStringLiteral("Groceries Mart"));
    EXPECT_EQ(line->accountAmount(), D("-15"));
    EXPECT_EQ(QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*line), QStringLiteral("Rent"));
    // Asked for in small letters, the payee saved as "Groceries Mart" is still found, and exactly
    // once.
    EXPECT_EQ(QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package)->transactionTemplatesForPayee(QStringLiteral("groceries mart"), true).size(), 1);
}

// One field and a text it can't read, for the parameterized test below.
struct Refusal
{
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char *name;
    // A pointer to the getter, not to a field, because these values are built when the tests are
    // registered, before any frame exists.
    QVTTransactionEditorTextFieldCell *(QVTTransactionEditorFrameView::*field)() const;
    QString text;
};

class RefusalTest : public FieldsBinderTest, public testing::WithParamInterface<Refusal>
{
};

// A refusal must leave the edit running and the typed text in place, so that the user can correct
// it.
TEST_P(RefusalTest, TextTheFieldCannotReadIsRefusedWithAnAlertAndNothingIsWritten)
{
    select(ordinary);
    QLineEdit *field = (frame()->*GetParam().field)();
    field->selectAll();
    typeInto(field, GetParam().text);
    ASSERT_TRUE(editor()->editing());
    ASSERT_EQ(field->text(), GetParam().text);
    // The second attempt shows that the refusal isn't used up: dismissing the alert must not let
    // the same bad text through next time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(editor()->commitEditing());
        auto *alert = openSheet<QMessageBox>();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->objectName(), QStringLiteral("fieldError"));
        alert->button(QMessageBox::Ok)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(editor()->editing());
        EXPECT_EQ(field->text(), GetParam().text);
    }
    editor()->discardChanges();
    // All three stored values are checked whichever field was refused, so a bad text in one field
    // can't change another unnoticed.
    EXPECT_EQ(stored(ordinary)->transaction()->checkNumber(), std::nullopt);
    EXPECT_EQ(stored(ordinary)->accountAmount(), D("-20"));
    // The document's transaction serves as the reference here, since the edit was made on a copy.
    EXPECT_EQ(stored(ordinary)->transaction()->date(), ordinary->transaction()->date());
}

// The lambda names the cases after their field, so a failure reads as ending in "/debit" and not
// "/2".
INSTANTIATE_TEST_SUITE_P(Fields, RefusalTest,
                         testing::Values(Refusal{"date", &QVTTransactionEditorFrameView::dateField, QStringLiteral("the 40th")},
                                         Refusal{"number", &QVTTransactionEditorFrameView::transactionNumberField, QStringLiteral("12a")},
                                         Refusal{"debit", &QVTTransactionEditorFrameView::debitField, QStringLiteral("lots")}),
                         [](const testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(FieldsBinderTest, AnUnknownCategoryOpensTheNewCategorySheetWhoseCategoryTheCommitBringsIn)
{
    // The object name of the button that answers the sheet, and whether a category comes of it.
    struct Answer
    {
        const char *button;
        bool made;
    };
    // Cancel has to come first. Once the OK round has committed Travel the name is known, and
    // typing it would open no sheet.
    for (const Answer answer : {Answer{"cancelButton", false}, Answer{"okButton", true}}) {
        SCOPED_TRACE(answer.button);
        select(ordinary);
        auto *category = frame()->categoryField();
        category->selectAll();
        typeInto(category, QStringLiteral("Travel"));
        press(category, Qt::Key_Return);
        auto *sheet = openSheet<NewCategoryController>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->name(), QStringLiteral("Travel"));
        // The commit is refused while the sheet is still waiting for its answer.
        EXPECT_FALSE(editor()->commitEditing());
        click(sheet, answer.button);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(category->text(), QStringLiteral("Travel"));
        if (!answer.made) {
            // Still refused until the text changes.
            EXPECT_FALSE(editor()->commitEditing());
            // The refused commit above put the sheet up again. It is cancelled before the changes
            // are discarded, so the next round starts with no sheet open.
            EXPECT_TRUE(openSheet<NewCategoryController>());
            click(openSheet<NewCategoryController>(), "cancelButton");
            editor()->discardChanges();
            continue;
        }
        // The new category is at first known to the editor's copy only. The document must not have
        // it until commitChanges() brings it in together with the line item.
        EXPECT_EQ(QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*editor()->editorItem()), QStringLiteral("Travel"));
        EXPECT_FALSE(package->accountForFullyQualifiedDisplayName(QStringLiteral("Travel")));
        ASSERT_TRUE(editor()->commitChanges());
        EXPECT_EQ(QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*stored(ordinary)), QStringLiteral("Travel"));
    }
}

TEST_F(FieldsBinderTest, AnUnknownSecurityOpensTheNewSecuritySheetWithTheTypedSymbol)
{
    // Booked without a security, so the symbol field starts empty and the text can be typed
    // without selecting first.
    QVTLineItem *trade = book(brokerage, dayAt(2024, 3, 9), "-100");
    trade->transaction()->setTitle(QStringLiteral("Buy"));
    // The account and the list of line items are set together, since the table is still showing
    // the checking account.
    table.setPrimaryAccount(brokerage);
    table.setVisibleLineItems(brokerage->orderedLineItems());
    select(trade);
    auto *symbol = frame()->securitySymbolField();
    typeInto(symbol, QStringLiteral("NEWCO"));
    ASSERT_TRUE(editor()->editing());
    // The commit attempt is what opens the sheet, and it is refused because the symbol has no
    // security yet.
    EXPECT_FALSE(editor()->commitEditing());
    auto *sheet = openSheet<QVTNewSecurityWindowController>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), QStringLiteral("newSecuritySheet"));
    EXPECT_EQ(sheet->symbol(), QStringLiteral("NEWCO"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->nameField()->setText(QStringLiteral("New Company"));
    click(sheet, "okButton");
    // The new security is made in the editor's own package and set on its line item. This test
    // never commits, so the document must still not know the symbol at the end.
    ASSERT_TRUE(editor()->editingPackage());
    QVTSecurity *made = editor()->editingPackage()->securityWithSymbol(QStringLiteral("NEWCO"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), QStringLiteral("New Company"));
    EXPECT_EQ(editor()->editorItem()->security(), made);
    // Only checked for not being empty, as how the field spells a chosen security isn't this
    // test's concern.
    EXPECT_FALSE(symbol->text().isEmpty());
    EXPECT_FALSE(package->securityWithSymbol(QStringLiteral("NEWCO")));
}

TEST_F(FieldsBinderTest, ACommissionIsTypedAsTheFeeAndCostsCashOnABuyAndOnASale)
{
    // Cash moved by a trade, worked out in cents apart from the model:
    // a buy pays shares × price plus the fee, a sale brings shares × price less the fee.
    const struct
    {
        // The share count is given twice, as text for the fixture's trade() and as a number for
        // the expected cash. The two must agree in value and sign, negative for a sale.
        const char *type;
        const char *shares;
        std::int64_t sharesCount, priceCents, feeCents;
        const char *price, *fee;
    } cases[] = {
        {"Buy", "10", 10, 5000, 500, "50.00", "5.00"},
        {"Sell", "-10", -10, 5000, 500, "50.00", "5.00"},
        {"Buy", "3", 3, 1999, 1, "19.99", "0.01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        QVTLineItem *trading = trade(c.type, c.shares);
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        table.setPrimaryAccount(brokerage);
        table.setVisibleLineItems(brokerage->orderedLineItems());
        select(trading);
        frame()->securityPriceField()->selectAll();
        typeInto(frame()->securityPriceField(), QString::fromLatin1(c.price));
        frame()->securityCommissionField()->selectAll();
        typeInto(frame()->securityCommissionField(), QString::fromLatin1(c.fee));
        // Leaving the fee field writes it before the commit.
        press(frame()->securityCommissionField(), Qt::Key_Tab);
        ASSERT_TRUE(editor()->commitChanges());

        // Cash out is negative. Buying 10 at 50.00 with a fee of 5.00 gives -50000 - 500 = -50500
        // cents, or -505.00; selling 10 gives 50000 - 500 = 49500, or 495.00; buying 3 at 19.99
        // with a fee of 0.01 gives -5998, or -59.98.
        const std::int64_t cashCents = -c.sharesCount * c.priceCents - c.feeCents;
        QVTLineItem *line = stored(trading);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->accountAmount(), mirvo::Decimal(cashCents) / mirvo::Decimal(100));
        // The fee is stored as a negative amount for a buy and a sale alike: 5.00 typed becomes
        // -5.00. The field turns it positive again below.
        EXPECT_EQ(line->securityCommission(), mirvo::Decimal(-c.feeCents) / mirvo::Decimal(100));

        // Shown again, the field holds the fee as it was typed.
        select(trading);
        EXPECT_EQ(frame()->securityCommissionField()->text(), money(c.fee));
        ASSERT_TRUE(editor()->requestEditing(nullptr));
    }
}

// Losing the focus with the window and losing it to another field both reach the field as a
// focus-out event. Only the second may treat the half-typed symbol as finished.
TEST_F(FieldsBinderTest, AHalfTypedSecurityOpensNoSheetWhenTheWindowGoesInactiveOnlyWhenTheFieldIsLeft)
{
    QVTLineItem *trading = trade("Buy");
    mirvo::Error error;
    ASSERT_TRUE(package->save(&error));
    table.setPrimaryAccount(brokerage);
    table.setVisibleLineItems(brokerage->orderedLineItems());
    select(trading);
    ASSERT_TRUE(editor()->requestEditing(nullptr));
    auto *symbol = frame()->securitySymbolField();
    symbol->setFocus(Qt::OtherFocusReason);
    symbol->selectAll();
    QTest::keyClicks(symbol, QStringLiteral("NEWC"));
    // Another window takes the focus a moment (a pop-up, a notice).
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // The event is sent to the field alone with the window reason, so the window really stays
    // active and the test doesn't depend on the window system.
    QApplication::sendEvent(symbol, &away);
    QCoreApplication::processEvents();
    EXPECT_FALSE(openSheet<QVTNewSecurityWindowController>()) << "no sheet in the middle of typing";
    symbol->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(symbol, QStringLiteral("O"));
    // Completion may have added to the text, so only the five typed letters are compared.
    EXPECT_EQ(symbol->text().left(5), QStringLiteral("NEWCO"));
    press(symbol, Qt::Key_Tab);
    auto *sheet = openSheet<QVTNewSecurityWindowController>();
    ASSERT_TRUE(sheet) << "leaving the field with an unknown name offers it";
    EXPECT_EQ(sheet->symbol(), QStringLiteral("NEWCO"));
    click(sheet, "cancelButton");
}

// The category field driven through edit sequences a person might type:
// the road once reported to end the program, then random sequences from a
// fixed seed. Every step must leave the field, the editor and the copy whole.
TEST_F(FieldsBinderTest, TheCategoryCompletionSurvivesEditSequences)
{
    mirvo::Error error;
    // The names are chosen to compete: "Ho" begins both Home and Housing, and ":R" under Home
    // begins both Repairs and Rates.
    QVTCategory *home = package->insertNewCategory(QStringLiteral("Home"), nullptr, &error);
    ASSERT_TRUE(home);
    ASSERT_TRUE(package->insertNewCategory(QStringLiteral("Repairs"), home, &error));
    ASSERT_TRUE(package->insertNewCategory(QStringLiteral("Rates"), home, &error));
    ASSERT_TRUE(package->insertNewCategory(QStringLiteral("Housing"), nullptr, &error));
    ASSERT_TRUE(package->save(&error));

    QVTLineItem *fresh = enterNewTransaction();
    // Not a memorized payee, so no autofill interferes with the amount or the category typed next.
    typeInto(frame()->payeeField(), QStringLiteral("Landlord"));
    typeInto(frame()->debitField(), QStringLiteral("900"));
    typeInto(frame()->transactionNumberField(), QStringLiteral("102"));
    QLineEdit *category = frame()->categoryField();
    category->setFocus(Qt::OtherFocusReason);
    // Erases with key presses and not with clear(), so that the completion goes through the same
    // steps as under a user's hands.
    const auto selectAllAndErase = [category] {
        QTest::keyClick(category, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(category, Qt::Key_Backspace);
    };
    // The reported road.
    QTest::keyClicks(category, QStringLiteral("Rent"));
    selectAllAndErase();
    QTest::keyClicks(category, QStringLiteral("Hou"));
    selectAllAndErase();
    QTest::keyClicks(category, QStringLiteral("Ho"));
    EXPECT_TRUE(category->text().startsWith(QStringLiteral("Ho")));
    // End drops the selection and keeps the offered rest, so "Ho" becomes a full "Home" and the
    // colon that follows asks for its subcategories.
    QTest::keyClick(category, Qt::Key_End);
    QTest::keyClicks(category, QStringLiteral(":R"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor()->editing());
    // Letter case is ignored because typed letters stay as typed while the offered rest has the
    // category's own spelling.
    EXPECT_TRUE(category->text().startsWith(QStringLiteral("Home:R"), Qt::CaseInsensitive)) << category->text().toStdString();

    // Random sequences, the same every run.
    std::mt19937 random(20261224);
    // Mostly letters of the category names, in both cases, with the colon and the space, so that
    // random typing often lands on real beginnings and parent names.
    const QString letters = QStringLiteral("HhoOmeRrsuniga: ");
    // Tab, Return and Escape are left out, since they could leave the field or end the edit, which
    // the loop requires to go on.
    const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_End, Qt::Key_Home, Qt::Key_Left,
                            Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (int step = 0; step < 600; ++step) {
        // Of ten values, 0 to 4 type a letter, 5 erases everything, 6 selects everything and 7 to
        // 9 press one of the keys above. Taking remainders of the engine's output keeps the
        // sequence the same with every standard library.
        const unsigned pick = random() % 10;
        if (pick < 5)
            QTest::keyClicks(category, QString(letters.at(int(random() % letters.size()))));
        else if (pick < 6)
            selectAllAndErase();
        else if (pick < 7)
            QTest::keyClick(category, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(category, keys[random() % std::size(keys)]);
        // Events are processed only now and then, so that work the field has queued must also cope
        // with text that has changed many times since.
        if (step % 50 == 0)
            QCoreApplication::processEvents();
        ASSERT_TRUE(editor()->editing()) << "step " << step;
        // A cursor beyond the end of the text would mean that completion had shortened the text
        // without moving it.
        ASSERT_LE(category->cursorPosition(), category->text().size()) << "step " << step;
    }
    selectAllAndErase();
    QTest::keyClicks(category, QStringLiteral("Housing"));
    press(category, Qt::Key_Tab);
    editor()->saveChanges();
    ASSERT_FALSE(editor()->editing());
    QVTLineItem *line = stored(fresh);
    ASSERT_TRUE(line);
    EXPECT_EQ(QVTLineItemFeatureDisplay::fullyQualifiedCategoryDisplayName(*line), QStringLiteral("Housing"));
    // The amount typed before the 600 steps must have come through them unchanged.
    EXPECT_EQ(line->accountAmount(), D("-900"));
}

// What the Down arrow is expected to do in one field while the editor only shows a transaction.
struct ArrowCase
{
    const char *name;
    // A function and not a pointer to the getter, because the getters return different field
    // types; each lambda converts its result to QLineEdit.
    QLineEdit *(*field)(QVTTransactionEditorFrameView &);
    bool movesThroughTheRegister;
    bool opensTheList;
};

const ArrowCase kArrowCases[] = {
    {"memo", [](QVTTransactionEditorFrameView &f) -> QLineEdit * { return f.memoField(); }, true, false},
    {"payee", [](QVTTransactionEditorFrameView &f) -> QLineEdit * { return f.payeeField(); }, false, true},
};

TEST_F(FieldsBinderTest, TheDownArrowWhileOnlyShowingMovesThroughTheRegisterOrOpensTheList)
{
    for (const ArrowCase &arrow : kArrowCases) {
        SCOPED_TRACE(arrow.name);
        select(ordinary);
        QLineEdit *field = arrow.field(*frame());
        field->setFocus();
        press(field, Qt::Key_Down);
        EXPECT_FALSE(editor()->editing());
        // The editor's original item tells which row is shown, so it changes exactly when the
        // arrow moved through the register.
        EXPECT_EQ(editor()->originalItem() != ordinary, arrow.movesThroughTheRegister);
        // Null for a field without completion, which then counts as not completing.
        auto *completing = qobject_cast<QVTAutoCompleteTextView *>(field);
        EXPECT_EQ(completing && completing->isCompleting(), arrow.opensTheList);
        if (arrow.movesThroughTheRegister) {
            // The field is asked for again after the move, and Up must lead back to the starting
            // row.
            press(arrow.field(*frame()), Qt::Key_Up);
            EXPECT_EQ(editor()->originalItem(), ordinary);
        }
    }
}

// The date field's step keys, while editing and, past the warning, while
// only showing: the stepped date is written as a typed one is.
TEST_F(FieldsBinderTest, TheDateSteppedByADayLandsInTheCopy)
{
    struct Step
    {
        const char *name;
        Qt::Key key;
        int days;
    };
    const Step steps[] = {{"up", Qt::Key_Up, 1}, {"down", Qt::Key_Down, -1}, {"plus", Qt::Key_Plus, 1},
                          {"minus", Qt::Key_Minus, -1}};
    // Copied before any step, as the fixed point every round is measured from.
    const QDateTime shown = ordinary->transaction()->date();
    for (const bool whileEditing : {true, false}) {
        for (const Step &step : steps) {
            SCOPED_TRACE(std::string(step.name) + (whileEditing ? " editing" : " showing"));
            // The warning is on only for the rounds that start from a transaction merely shown.
            editor()->setWarnBeforeEditingAll(!whileEditing);
            defaults->registerDefaults({{QString::fromLatin1(kTransactionEditorWarnEditingAllKey), true}});
            select(ordinary);
            if (whileEditing)
                editor()->startEditing();
            QLineEdit *date = frame()->dateField();
            date->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(date, step.key);
            QCoreApplication::processEvents();
            if (!whileEditing) {
                EXPECT_FALSE(editor()->editing()) << "held back";
                // The held-back key press must take effect once "Edit" is chosen, without being
                // pressed again.
                answerSheet(editorSheet(&window, QStringLiteral("beginEditingWarning")), QStringLiteral("Edit"));
            }
            ASSERT_TRUE(editor()->editing());
            EXPECT_EQ(editor()->editorItem()->transaction()->date().date(), shown.date().addDays(step.days));
            // A second step goes on from the first.
            QTest::keyClick(date, step.key);
            // Two presses of Up give the shown date plus two days, two of Minus the date less two.
            // Reckoning the second step from the document's date would give one day only.
            EXPECT_EQ(editor()->editorItem()->transaction()->date().date(), shown.date().addDays(2 * step.days));
            EXPECT_EQ(ordinary->transaction()->date(), shown) << "the document waits for the commit";
            // Each round must start again from the unchanged date.
            editor()->discardChanges();
        }
    }
}

// A name picked from a list opened while only showing is a change: it
// waits for the warning and lands after "Edit"; "Cancel" keeps the payee.
TEST_F(FieldsBinderTest, APickFromTheListWhileOnlyShowingWaitsForTheWarning)
{
    editor()->setWarnBeforeEditingAll(true);
    defaults->registerDefaults({{QString::fromLatin1(kTransactionEditorWarnEditingAllKey), true}});
    // Cancel goes first, since the "Edit" round commits Groceries and the payee would no longer be
    // Grocer.
    for (const char *button : {"Cancel", "Edit"}) {
        SCOPED_TRACE(button);
        select(ordinary);
        auto *payee = frame()->payeeField();
        payee->setFocus(Qt::OtherFocusReason);
        press(payee, Qt::Key_Down);
        ASSERT_TRUE(payee->isCompleting());
        EXPECT_EQ(payee->text(), QStringLiteral("Groceries"));
        press(payee, Qt::Key_Return);
        EXPECT_FALSE(editor()->editing());
        QMessageBox *warning = editorSheet(&window, QStringLiteral("beginEditingWarning"));
        ASSERT_TRUE(warning) << "the pick asks first";
        // Until the question is answered the picked name must not stay in the field, where it
        // would look like a change already made.
        EXPECT_EQ(payee->text(), QStringLiteral("Grocer")) << "the field shows the transaction meanwhile";
        answerSheet(warning, QString::fromLatin1(button));
        if (QString::fromLatin1(button) == QStringLiteral("Cancel")) {
            EXPECT_FALSE(editor()->editing());
            EXPECT_EQ(payee->text(), QStringLiteral("Grocer"));
            continue;
        }
        ASSERT_TRUE(editor()->editing());
        EXPECT_EQ(payee->text(), QStringLiteral("Groceries"));
        EXPECT_EQ(editor()->editorItem()->transaction()->title(), QStringLiteral("Groceries"));
        ASSERT_TRUE(editor()->commitChanges());
        EXPECT_EQ(stored(ordinary)->transaction()->title(), QStringLiteral("Groceries"));
    }
}

// Tab walks the fields a plain payment shows, in their order, then the
// split disclosure, and leads on out of the editor (Shift+Tab out of its
// first field); the register keeps its row, and the save and revert
// buttons are not in the order.
TEST_F(FieldsBinderTest, TabGoesThroughTheFieldsInTheirOrderAndOn)
{
    // The window's next control after the register.
    auto *outside = new QLineEdit(&window);
    outside->setObjectName(QStringLiteral("outside"));
    // A child added to a window that is already shown stays hidden until told otherwise, and Tab
    // skips hidden widgets.
    outside->show();
    select(ordinary);
    editor()->startEditing();
    ASSERT_TRUE(editor()->editing());
    frame()->dateField()->setFocus(Qt::TabFocusReason);
    const QStringList loop{QStringLiteral("dateField"),   QStringLiteral("transactionTypePopUp"),
                           QStringLiteral("payeeField"),  QStringLiteral("debitField"),
                           QStringLiteral("transactionNumberField"), QStringLiteral("categoryField"),
                           QStringLiteral("memoField"),   QStringLiteral("currencyPopUp"),
                           QStringLiteral("detailsButton")};
    QStringList visited;
    // The name is noted before Tab is pressed, so the ninth and last Tab is pressed on the details
    // button.
    for (qsizetype step = 0; step < loop.size(); ++step) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        visited.append(focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(visited, loop);
    // Leaving the row during an edit would have raised this alert.
    EXPECT_FALSE(editorSheet(&window, QStringLiteral("saveChangesAlert"))) << "the register kept its row";
    EXPECT_TRUE(editor()->editing());
    EXPECT_TRUE(window.isActiveWindow());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_FALSE(frame()->isAncestorOf(QApplication::focusWidget()))
        << "Tab leads on out of the editor: " << QApplication::focusWidget()->objectName().toStdString();
    frame()->memoField()->setFocus(Qt::TabFocusReason);
    // One step back inside the editor checks the reverse order, before the step out of the first
    // field below.
    QTest::keyClick(frame()->memoField(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), frame()->categoryField());
    frame()->dateField()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(frame()->dateField(), Qt::Key_Backtab);
    EXPECT_FALSE(frame()->isAncestorOf(QApplication::focusWidget())) << "Shift+Tab leads out the other way";
}

} // namespace

// A field that shows a name, and whether the long name belongs to a category or to a payee.
struct LongNameCase
{
    const char *name;
    QLineEdit *(*field)(QVTTransactionEditorFrameView &);
    bool isCategory;
};

const LongNameCase kLongNameCases[] = {
    {"payee", [](QVTTransactionEditorFrameView &f) -> QLineEdit * { return f.payeeField(); }, false},
    {"category", [](QVTTransactionEditorFrameView &f) -> QLineEdit * { return f.categoryField(); }, true},
};

// A payee or category too long for its field shows its beginning cut with
// an ellipsis while the field is not typed in, and whole in its tool tip.
// Two names alike but for their beginnings must look different; two alike
// but for their ends, cut before the end, the same.
TEST_F(FieldsBinderTest, ALongPayeeOrCategoryShowsItsBeginningCutAndWholeInItsToolTip)
{
    // Long enough to overflow the field by itself, so the names differ only in their first word or
    // in what follows the cut.
    const QString tail = QStringLiteral(" Household Maintenance and Repairs for the Kitchen, the Laundry, the Garden and the Garage");
    for (const LongNameCase &longName : kLongNameCases) {
        SCOPED_TRACE(longName.name);
        const QStringList names{QStringLiteral("Alpha") + tail, QStringLiteral("Omega") + tail,
                                QStringLiteral("Alpha") + tail + QStringLiteral(" Too")};
        QList<QVTLineItem *> lines;
        for (const QString &name : names) {
            mirvo::Error error;
            // In the category case each name becomes a category of its own and the payee stays the
            // same; in the payee case it is the other way round. Only the field under test differs
            // between the rows.
            QVTCategory *category = longName.isCategory ? package->insertNewCategory(name, nullptr, &error) : food;
            ASSERT_TRUE(category) << error.localizedDescription().toStdString();
            lines.append(payment("-5", category, longName.isCategory ? QStringLiteral("Grocer") : name));
        }
        table.setVisibleLineItems(checking->orderedLineItems());

        QList<QImage> shown;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            select(lines[i]);
            QLineEdit *field = longName.field(*frame());
            ASSERT_EQ(field->text(), names[i]);
            // The cut applies only without the focus, so the table takes it before the picture is
            // grabbed.
            table.lineItemTableView()->setFocus();
            QCoreApplication::processEvents();
            ASSERT_FALSE(field->hasFocus());
            // Guards the test itself: in a field wide enough for the whole name nothing would be
            // cut and the pictures would prove nothing.
            ASSERT_GT(field->fontMetrics().horizontalAdvance(names[i]), field->width());
            shown.append(field->grab().toImage());

            QToolTip::hideText();
            // Sending the help event directly asks for the tool tip at once, with no mouse to move
            // and no hover delay.
            QHelpEvent help(QEvent::ToolTip, field->rect().center(), field->mapToGlobal(field->rect().center()));
            QCoreApplication::sendEvent(field, &help);
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), names[i]);
            QToolTip::hideText();
        }
        EXPECT_NE(shown[0], shown[1]) << "the names' beginnings must show";
        // Names 0 and 2 differ only by " Too" at the end. Equal pictures mean that this part was
        // cut off, and unequal ones for 0 and 1 that "Alpha" and "Omega" were not.
        EXPECT_EQ(shown[0], shown[2]) << "the names' ends must be cut";
    }
}
