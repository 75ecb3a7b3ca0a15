// The editor's pop-ups, cleared button, enabling and layout flags in the
// register of a real document: choices reach the copy and the store, the
// cleared toggle writes the document at once, and the controls follow the
// model and the preferences.
#include "EditorTestSupport.h"

#include "QVTAccountViewController.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorControlsBinder.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorPopUpButton.h"
#include "QVTTransactionEditorTextFieldCell.h"
#include "QVTTransactionTableViewController.h"

#include "QVTEditorClearedState.h"
#include "QVTEditorDistributionChoice.h"
#include "QVTTransactionEditorDefaults.h"

#include "calendar/Calendar.h"
#include "primary/QVTStatement.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The tests here switch warnings on and off through the editor, so these keys serve to turn on all
// three preferences in SetUp.
const QString kWarnAll = QString::fromLatin1(kTransactionEditorWarnEditingAllKey);
const QString kWarnCleared = QString::fromLatin1(kTransactionEditorWarnEditingClearedKey);
const QString kWarnReconciled = QString::fromLatin1(kTransactionEditorWarnEditingReconciledKey);

// Gives the entries from top to bottom, so that a comparison with an expected list checks their
// order and number as well as their wording.
QStringList titles(const QComboBox *popUp)
{
    QStringList result;
    for (int i = 0; i < popUp->count(); ++i)
        result.append(popUp->itemText(i));
    return result;
}

// A deposit, a cleared and a reconciled line item in checking, each with a transaction type. The
// tests work the editor's own controls and then look in three places: the copy in the editor, the
// document's line item, and the store as stored() reads it.
class ControlsBinderTest : public EditorRegisterTest
{
protected:
    void SetUp() override
    {
        EditorRegisterTest::SetUp();
        defaults->registerDefaults({{kWarnAll, true}, {kWarnCleared, true}, {kWarnReconciled, true}});
        deposit = typed(payment("100", food, QStringLiteral("Employer")), "Deposit");
        cleared = typed(payment("-30", food, QStringLiteral("Baker")), "Withdrawal");
        cleared->setCleared(true);
        statement = package->insertNewStatementForAccount(checking, dayAt(2024, 3, 1), dayAt(2024, 3, 31));
        // The reconciled line item gets both the statement and the cleared flag. Its state then
        // reads 2, where a line item that is merely cleared reads 1.
        reconciled = typed(payment("-40", food, QStringLiteral("Butcher")), "Withdrawal");
        reconciled->setStatement(statement);
        reconciled->setCleared(true);
        save();

        showRegister(900);
    }

    // Hands back the line item it was given, so a payment can be made and given its type in one
    // expression.
    QVTLineItem *typed(QVTLineItem *lineItem, const char *identifier)
    {
        lineItem->transaction()->setTransactionType(type(identifier));
        return lineItem;
    }

    // The type comes from the document's package, so its pointer can be compared with the types of
    // the document's line items. The copy being edited lives in a package of its own; its types
    // are compared by identifier instead.
    QVTTransactionType *type(const char *identifier)
    {
        return package->transactionTypeForIdentifier(QString::fromLatin1(identifier));
    }

    void save()
    {
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    QVTTransactionEditorFrameView *view() { return editor()->view(); }

    // The rows are handed over again on every call, because many tests add payments after SetUp
    // and the table could not otherwise find them.
    void select(QVTLineItem *lineItem)
    {
        table.setVisibleLineItems(checking->orderedLineItems());
        ASSERT_TRUE(table.beginEditingLineItem(lineItem, false));
        ASSERT_EQ(editor()->originalItem(), lineItem);
        QCoreApplication::processEvents();
    }

    // The line item as the store holds it, read through a package of its own.
    struct Stored
    {
        QString amount;
        QString type;
        // Stays at -1 when the line item is not in the store, which no real state matches: the
        // tests meet 0 for not cleared, 1 for cleared and 2 for reconciled.
        int reconciledState = -1;
    };
    Stored stored(QVTLineItem *lineItem)
    {
        // The values are copied out as strings and a number before this reader ends, so nothing in
        // the result points into its objects.
        std::shared_ptr<QVTAccountsPackage> reader = package->makeScratchPadAccountsPackage();
        auto *line = dynamic_cast<QVTLineItem *>(reader->objectForForeignObject(lineItem));
        if (!line)
            return {};
        const QVTTransactionType *storedType = line->transaction()->transactionType();
        return {line->accountAmount().toString(), storedType ? storedType->identifier() : QString(),
                line->reconciledState()};
    }

    // EXPECT is used because a function that returns a value cannot contain a fatal ASSERT. If the
    // title is missing, the message lists what the pop-up offers and the caller gets -1.
    int indexOf(QComboBox *popUp, const QString &title)
    {
        const int index = popUp->findText(title);
        EXPECT_GE(index, 0) << title.toStdString() << " in " << titles(popUp).join(QLatin1Char(',')).toStdString();
        return index;
    }

public:
    // Reached through the tables of cases.
    QVTLineItem *deposit = nullptr;
    QVTLineItem *cleared = nullptr;
    QVTLineItem *reconciled = nullptr;
    QVTStatement *statement = nullptr;
};

} // namespace

// Changing the type turns the sign of the amount to fit: 100 as a deposit becomes -100 as a
// withdrawal, and 0 stays 0. The change is made in the copy, and the store shows the old type
// until saveChanges().
TEST_F(ControlsBinderTest, ADepositChangedToAWithdrawalTypeIsSavedNegated)
{
    const struct
    {
        const char *name;
        const char *amount;
        bool warn;
        const char *stored;
    } cases[] = {
        {"typed into the pop-up", "100", false, "-100"},
        {"chosen behind the warning", "100", true, "-100"},
        {"zero has no direction", "0", false, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVTLineItem *line = typed(payment(c.amount, food, QStringLiteral("Employer")), "Deposit");
        save();
        editor()->setWarnBeforeEditingAll(c.warn);
        select(line);
        QVTTransactionEditorPopUpButton *popUp = view()->transactionTypePopUp();
        ASSERT_EQ(popUp->currentText(), type("Deposit")->localizedName());
        const QString withdrawal = type("Withdrawal")->localizedName();

        if (c.warn) {
            // A choice that reached the pop-up without a click (the wheel).
            Q_EMIT popUp->activated(indexOf(popUp, withdrawal));
            QMessageBox *warning = editorSheet(&window, QStringLiteral("beginEditingWarning"));
            ASSERT_TRUE(warning);
            // The held choice must not show in the pop-up before the answer; otherwise it would
            // name a type that the transaction does not have.
            EXPECT_EQ(popUp->currentText(), type("Deposit")->localizedName()) << "the choice waits for the answer";
            EXPECT_FALSE(editor()->editing());
            answerSheet(warning, QStringLiteral("Edit"));
        } else {
            popUp->setFocus();
            // Real keys are sent to the pop-up here, where the other branch emits its signal. The
            // five letters are enough to tell the withdrawal from the deposit that is showing.
            QTest::keyClicks(popUp, QStringLiteral("Withd"));
            QCoreApplication::processEvents();
            EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning")));
        }
        ASSERT_TRUE(editor()->editing());
        QVTLineItem *copy = editor()->editorItem();
        EXPECT_EQ(copy->transaction()->transactionType()->identifier(), QStringLiteral("Withdrawal"));
        EXPECT_EQ(copy->accountAmount(), D(c.stored));
        EXPECT_TRUE(editor()->controlsBinder()->editedFlags().editedTransactionType);
        EXPECT_EQ(popUp->currentText(), withdrawal);
        EXPECT_EQ(stored(line).type, QStringLiteral("Deposit")) << "the document waits for the save";

        editor()->saveChanges();
        EXPECT_FALSE(editor()->editing());
        const Stored after = stored(line);
        EXPECT_EQ(after.type, QStringLiteral("Withdrawal"));
        // The amount expected goes through the same decimal type and toString() as the stored one,
        // so the two strings cannot differ in their notation alone.
        EXPECT_EQ(after.amount, D(c.stored).toString());
        editor()->setWarnBeforeEditingAll(true);
    }
}

// After "Cancel" the pop-up, the document and the editing state must all be as before; the choice
// may not linger in the control alone.
TEST_F(ControlsBinderTest, ACancelledWarningLeavesTheTypeAlone)
{
    select(deposit);
    QVTTransactionEditorPopUpButton *popUp = view()->transactionTypePopUp();
    Q_EMIT popUp->activated(indexOf(popUp, type("Withdrawal")->localizedName()));
    answerSheet(editorSheet(&window, QStringLiteral("beginEditingWarning")), QStringLiteral("Cancel"));
    EXPECT_FALSE(editor()->editing());
    EXPECT_EQ(popUp->currentText(), type("Deposit")->localizedName());
    EXPECT_EQ(deposit->transaction()->transactionType(), type("Deposit"));
}

// Moves between types with and without numbers. The highest number in use is 7, so choosing the
// check type fills in 8 and tints the field. Whether a number is cleared on leaving that type
// depends on the flag that it was edited.
TEST_F(ControlsBinderTest, ATypeNeedingANumberFillsAndTintsTheNumberFieldAndLeavingItClearsIt)
{
    editor()->setWarnBeforeEditingAll(false);
    QVTLineItem *numbered = typed(payment("-12", food, QStringLiteral("Plumber")), "Check");
    numbered->transaction()->setCheckNumber(7);
    save();
    select(deposit);
    // There is no action to repeat, hence the null. With the warning switched off, the call opens
    // the edit at once and returns true.
    ASSERT_TRUE(editor()->requestEditing(nullptr));
    QVTTransactionEditorPopUpButton *popUp = view()->transactionTypePopUp();
    QVTTransactionEditorControlsBinder *binder = editor()->controlsBinder();
    // The plain colour is read before any choice is made, since the tinted field has to be
    // compared with it after the next selection.
    const QColor plain = view()->transactionNumberField()->palette().color(QPalette::Base);

    Q_EMIT popUp->activated(indexOf(popUp, type("Check")->localizedName()));
    EXPECT_EQ(editor()->editorItem()->transaction()->checkNumber(), std::optional<qint64>(8));
    EXPECT_EQ(view()->transactionNumberField()->text(), QStringLiteral("8"));
    EXPECT_TRUE(binder->editedFlags().editedTransactionNumber);
    EXPECT_EQ(view()->transactionNumberField()->palette().color(QPalette::Base),
              QColor::fromRgbF(250.0f / 255.0f, 1.0f, 189.0f / 255.0f));

    // A number the choice filled in counts as typed: it stays.
    Q_EMIT popUp->activated(indexOf(popUp, type("Deposit")->localizedName()));
    EXPECT_EQ(editor()->editorItem()->transaction()->checkNumber(), std::optional<qint64>(8));

    // Another line item starts with clean flags and a plain field; the number
    // of a type without numbers goes when the user did not type it.
    select(numbered);
    EXPECT_EQ(view()->transactionNumberField()->palette().color(QPalette::Base), plain);
    ASSERT_TRUE(editor()->requestEditing(nullptr));
    // Here the 7 was stored earlier and not entered in this edit, so the flag is false. That is
    // why the change to a withdrawal clears it, where the 8 above was kept.
    EXPECT_FALSE(binder->editedFlags().editedTransactionNumber);
    Q_EMIT popUp->activated(indexOf(popUp, type("Withdrawal")->localizedName()));
    // A cleared number is no number at all, not 0, and the field is empty to match.
    EXPECT_EQ(editor()->editorItem()->transaction()->checkNumber(), std::nullopt);
    EXPECT_EQ(view()->transactionNumberField()->text(), QString());
    EXPECT_EQ(view()->transactionNumberField()->palette().color(QPalette::Base), plain);
}

TEST_F(ControlsBinderTest, AProposedCheckNumberIsSelectedSoTheTypedNumberReplacesIt)
{
    editor()->setWarnBeforeEditingAll(false);
    QVTLineItem *numbered = typed(payment("-12", food, QStringLiteral("Plumber")), "Check");
    numbered->transaction()->setCheckNumber(7);
    save();
    // Qt gives keyboard focus only within an active window. Without the wait, the field might not
    // get the focus event on which its text is selected.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Entered by Tab and by a click, as a person enters it.
    for (const bool byClick : {false, true}) {
        SCOPED_TRACE(byClick ? "click" : "tab");
        select(deposit);
        ASSERT_TRUE(editor()->requestEditing(nullptr));
        QVTTransactionEditorPopUpButton *popUp = view()->transactionTypePopUp();
        Q_EMIT popUp->activated(indexOf(popUp, type("Check")->localizedName()));
        QLineEdit *number = view()->transactionNumberField();
        ASSERT_EQ(number->text(), QStringLiteral("8"));
        if (byClick) {
            // The click falls 3 pixels from the right edge, well past the single digit. A click
            // there would normally just set the caret behind the text, so the selection has to
            // outlast the mouse event.
            QTest::mouseClick(number, Qt::LeftButton, {}, QPoint(number->width() - 3, number->height() / 2));
        } else {
            // The focus goes to another field first, so that the next line is a true entry into
            // the number field even if it had the focus before.
            view()->dateField()->setFocus(Qt::OtherFocusReason);
            number->setFocus(Qt::OtherFocusReason); // not a Tab: the field's own select-all does not apply
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(number->selectedText(), QStringLiteral("8"));
        QTest::keyClicks(number, QStringLiteral("101"));
        // If the 8 were not selected, the typed digits would be added to it and the field would
        // read 8101 or 1018.
        EXPECT_EQ(number->text(), QStringLiteral("101"));
        // Tab leaves the field and so ends its editing, which hands the typed number to the copy
        // before the commit.
        QTest::keyClick(number, Qt::Key_Tab);
        ASSERT_TRUE(editor()->commitChanges());
        EXPECT_EQ(deposit->transaction()->checkNumber(), std::optional<qint64>(101));
        // The deposit goes back to having no number. With 101 still in the account, the second
        // round could not count on 8 being proposed again.
        deposit->transaction()->setCheckNumber(std::nullopt);
        deposit->transaction()->setTransactionType(type("Deposit"));
        save();
    }
}

// The payment for a purchase appears in checking, but its type belongs to the brokerage. The
// pop-up then offers that one type, disabled, with a tool tip that says where it can be changed.
TEST_F(ControlsBinderTest, ATypeOfAnotherAccountIsShownAloneDisabledWithItsToolTip)
{
    // A purchase paid from checking, seen from the checking side.
    QVTLineItem *purchase = trade("Buy");
    // The other side of the purchase is moved to checking, which makes it a line item of that
    // register while its transaction keeps the type "Buy".
    QVTLineItem *paying = purchase->orderedSiblingLineItems().first();
    paying->setAccount(checking);
    save();

    QStringList checkingTypes;
    for (QVTTransactionType *valid : checking->validTransactionTypes())
        checkingTypes.append(valid->localizedName());
    // Each case fills one of two pointers: own for a line item of the fixture, other for the one
    // made in this test. select() below takes whichever is set.
    const struct
    {
        const char *name;
        QVTLineItem *ControlsBinderTest::*own;
        QVTLineItem *other;
        QStringList titles;
        bool enabled;
        QString toolTip;
    } cases[] = {
        {"the account's own", &ControlsBinderTest::deposit, nullptr, checkingTypes, true, QString()},
        {"a purchase's payment", nullptr, paying, {type("Buy")->localizedName()}, false,
         QStringLiteral("The type for this transaction can only be changed in the account that created it.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.own ? this->*c.own : c.other);
        QVTTransactionEditorPopUpButton *popUp = view()->transactionTypePopUp();
        EXPECT_EQ(titles(popUp), c.titles);
        // The lone foreign type stands at index 0, while the deposit is looked up among all the
        // types of checking.
        EXPECT_EQ(popUp->currentIndex(), c.enabled ? indexOf(popUp, type("Deposit")->localizedName()) : 0);
        EXPECT_EQ(popUp->isEnabled(), c.enabled);
        EXPECT_EQ(popUp->toolTip(), c.toolTip);
    }
}

// Clearing is no edit of the transaction: it asks nothing, opens no edit and ends none. During an
// edit the state has to change in the document and in the copy alike, because the commit copies
// the state back and would otherwise undo the click.
TEST_F(ControlsBinderTest, TheClearedButtonWritesTheDocumentAtOnceWithoutAWarning)
{
    const struct
    {
        const char *name;
        QVTLineItem *ControlsBinderTest::*lineItem;
        bool editing;
        int after;
    } cases[] = {
        {"cleared, not editing", &ControlsBinderTest::cleared, false, 0},
        {"not cleared, not editing", &ControlsBinderTest::deposit, false, 1},
        {"cleared, editing", &ControlsBinderTest::cleared, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVTLineItem *line = this->*c.lineItem;
        const int before = line->reconciledState();
        select(line);
        // The switch is off just long enough to open the edit. It is on again before the click, so
        // a warning set off by the button would be seen.
        if (c.editing) {
            editor()->setWarnBeforeEditingCleared(false);
            ASSERT_TRUE(editor()->requestEditing(nullptr));
            editor()->setWarnBeforeEditingCleared(true);
        }
        QToolButton *button = view()->clearedButton();
        // The name of the picture is kept in a property because a QIcon cannot be asked which file
        // it came from.
        EXPECT_EQ(button->property("imageName").toString(), QVTEditorClearedState::clearedImageName(before));
        EXPECT_FALSE(button->icon().isNull()) << "the register's picture";

        button->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(editorSheet(&window, QStringLiteral("beginEditingWarning")));
        EXPECT_EQ(editor()->editing(), c.editing);
        EXPECT_EQ(line->reconciledState(), c.after) << "the document's line item";
        EXPECT_EQ(editor()->editorItem()->reconciledState(), c.after);
        EXPECT_EQ(button->property("imageName").toString(), QVTEditorClearedState::clearedImageName(c.after));
        if (c.editing) {
            // The commit keeps the state it copies back.
            editor()->saveChanges();
            EXPECT_EQ(stored(line).reconciledState, c.after);
        }
        // Back as it was for the next case.
        line->setCleared(before == 0 ? std::nullopt : std::optional<bool>(true));
        // Saved so that the document and the store agree again before the next case, which may use
        // the same line item.
        save();
    }
}

// A reconciled line item cannot be changed with the button; the click brings up an explanation
// instead. Its wording depends on whether the register is reconciling the statement that holds the
// line item.
TEST_F(ControlsBinderTest, AReconciledLineItemExplainsItselfAndStaysReconciled)
{
    const QString viaStatementView =
        QStringLiteral("You can remove this transaction from the statement %1 by switching to the statement view.")
            .arg(statement->displayTitle(mirvo::Calendar::current()));
    const QString viaCheckbox =
        QStringLiteral("Unlock the selected statement (if necessary) and use the checkbox in the column to the left to "
                       "unreconcile this transaction.");
    const struct
    {
        const char *name;
        QVTStatement *ControlsBinderTest::*hostStatement;
        QString informative;
    } cases[] = {
        {"in the register", nullptr, viaStatementView},
        {"reconciling its own statement", &ControlsBinderTest::statement, viaCheckbox},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The statement is set before the line item is selected, so the editor is already in the
        // right surroundings when the button is clicked.
        table.setReconcileStatement(c.hostStatement ? this->*c.hostStatement : nullptr);
        select(reconciled);
        view()->clearedButton()->click();
        QMessageBox *alert = editorSheet(&window, QStringLiteral("reconciledAlert"));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->text(), QStringLiteral("This transaction is currently reconciled."));
        EXPECT_EQ(alert->informativeText(), c.informative);
        // Qt gives this label inside the message box a fixed object name, which is how it can be
        // reached. Plain text matters because the message contains the title of a statement, and
        // characters such as < would otherwise be read as markup.
        auto *informative = alert->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(informative);
        EXPECT_EQ(informative->textFormat(), Qt::PlainText) << "shown as plain text";
        EXPECT_EQ(reconciled->reconciledState(), 2);
        EXPECT_EQ(reconciled->statement(), statement);
        EXPECT_FALSE(editor()->editing());
        answerSheet(alert, QStringLiteral("OK"));
        EXPECT_EQ(view()->clearedButton()->property("imageName").toString(), QStringLiteral("line_item_reconciled.png"));
    }
    // Takes the register out of reconciling, so the table does not go on pointing at the
    // statement.
    table.setReconcileStatement(nullptr);
}

// The pop-up needs two things to show: more than one currency in the document and a type that
// takes no security. Each is taken away in turn, and the deposit is shown again in between to
// prove that the pop-up comes back.
TEST_F(ControlsBinderTest, TheCurrencyControlsShowOnlyForSeveralCurrenciesAndNoSecurity)
{
    select(deposit);
    QVTTransactionEditorPopUpButton *popUp = view()->currencyPopUp();
    EXPECT_TRUE(popUp->isVisibleTo(&window));
    EXPECT_EQ(titles(popUp), (QStringList{eur->codeAndSymbolDisplayName(), usd->codeAndSymbolDisplayName()}));
    EXPECT_EQ(popUp->currentText(), usd->codeAndSymbolDisplayName());

    // A trade of the brokerage: its type requires a security.
    QVTLineItem *purchase = trade("Buy");
    save();
    // The account is changed before the rows, since the line items that follow belong to the
    // brokerage.
    table.setPrimaryAccount(brokerage);
    table.setVisibleLineItems(brokerage->orderedLineItems());
    ASSERT_TRUE(table.beginEditingLineItem(purchase, false));
    EXPECT_FALSE(view()->currencyPopUp()->isVisibleTo(&window));

    // One currency left in the document: the model change hides them.
    table.setPrimaryAccount(checking);
    select(deposit);
    ASSERT_TRUE(popUp->isVisibleTo(&window));
    // Deleting the currency reaches the editor as a change of the model, handled when the event
    // loop runs. No new selection is needed for the pop-up to go.
    context->deleteObject(eur);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popUp->isVisibleTo(&window));
    EXPECT_EQ(titles(popUp), QStringList{usd->codeAndSymbolDisplayName()});
}

TEST_F(ControlsBinderTest, ChoosingACurrencyChangesTheCopyOnly)
{
    editor()->setWarnBeforeEditingAll(false);
    select(deposit);
    QVTTransactionEditorPopUpButton *popUp = view()->currencyPopUp();
    Q_EMIT popUp->activated(indexOf(popUp, eur->codeAndSymbolDisplayName()));
    ASSERT_TRUE(editor()->editing());
    // Compared by code, because the currency of the copy is an object of the editing package. The
    // document's own currency two lines on can be compared by pointer.
    EXPECT_EQ(editor()->editorItem()->transaction()->currency()->code(), QStringLiteral("EUR"));
    EXPECT_EQ(popUp->currentText(), eur->codeAndSymbolDisplayName());
    EXPECT_EQ(deposit->transaction()->currency(), usd);
}

// Which line item the controls follow depends on the state: the document's while it is merely
// shown, the copy while it is edited.
TEST_F(ControlsBinderTest, ModelChangesReloadTheControlsTheyConcern)
{
    select(deposit);
    QVTTransactionEditorPopUpButton *typePopUp = view()->transactionTypePopUp();
    QToolButton *button = view()->clearedButton();

    // Changes made elsewhere (an import, another window) reach the editor.
    deposit->transaction()->setTransactionType(type("ATM"));
    QCoreApplication::processEvents();
    EXPECT_EQ(typePopUp->currentText(), type("ATM")->localizedName());

    deposit->setCleared(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(button->property("imageName").toString(), QStringLiteral("line_item_cleared.png"));

    // While editing, the copy's changes count.
    editor()->setWarnBeforeEditingCleared(false);
    ASSERT_TRUE(editor()->requestEditing(nullptr));
    // The type is looked up in the editing package, the one the copy belongs to. An object of the
    // document's package must not be tied to an object of the other.
    editor()->editorItem()->transaction()->setTransactionType(editor()->editingPackage()->transactionTypeForIdentifier(
        QStringLiteral("Withdrawal")));
    QCoreApplication::processEvents();
    EXPECT_EQ(typePopUp->currentText(), type("Withdrawal")->localizedName());
    // A withdrawal takes money out, so the debit field is open and the credit field is not; for a
    // deposit it is the other way round.
    EXPECT_FALSE(view()->creditField()->isEnabled());
    EXPECT_TRUE(view()->debitField()->isEnabled());
}

// The entries depend on the type of the trade, and each carries its distribution as item data. The
// editor stores that number, not the position in the list, which may differ from type to type.
TEST_F(ControlsBinderTest, TheDistributionPopUpOffersWhatTheTypeAllowsAndAChoiceReachesTheCopy)
{
    QVTLineItem *dividend = trade("Dividend");
    dividend->setSecurityDistribution(QVTSecurityDistributionCash);
    save();
    table.setPrimaryAccount(brokerage);
    table.setVisibleLineItems(brokerage->orderedLineItems());
    ASSERT_TRUE(table.beginEditingLineItem(dividend, false));
    QVTTransactionEditorPopUpButton *popUp = view()->distributionPopUp();
    const QStringList offered = QVTEditorDistributionChoice::distributionPopUpContents(*dividend).titles();
    // With a single entry there would be nothing else to choose, and the steps below could not
    // show a change.
    ASSERT_GE(offered.size(), 2) << "a dividend may be paid out or reinvested";
    EXPECT_EQ(titles(popUp), offered);
    EXPECT_TRUE(popUp->isVisibleTo(&window));
    EXPECT_EQ(popUp->currentData().toInt(), int(QVTSecurityDistributionCash));

    editor()->setWarnBeforeEditingAll(false);
    const int last = popUp->count() - 1;
    const int tag = popUp->itemData(last).toInt();
    Q_EMIT popUp->activated(last);
    ASSERT_TRUE(editor()->editing());
    EXPECT_EQ(editor()->editorItem()->securityDistribution(), tag);
    EXPECT_EQ(popUp->currentData().toInt(), tag);
    // The dividend in the document still pays out in cash: the choice has reached the copy but has
    // not been committed.
    EXPECT_EQ(dividend->securityDistribution(), int(QVTSecurityDistributionCash));
}

// A deposit opens the credit field alone until the preference opens both. The second half checks
// the wording of the revert button, which is "Revert" for a stored transaction and "Cancel" for
// one just created.
TEST_F(ControlsBinderTest, EnablingFollowsTheTypeTheEnableAllPreferenceAndTheEntryKind)
{
    const QString enableAll = QString::fromLatin1(kQVTTransactionEditorEnableAllFieldsPrefKey);
    const struct
    {
        const char *name;
        bool enableAllFields;
        bool credit;
        bool debit;
    } cases[] = {
        {"a deposit takes credits", false, true, false},
        {"every field open", true, true, true},
    };
    select(deposit);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The preference takes effect without a new line item.
        defaults->setBool(c.enableAllFields, enableAll);
        // Read straight after the preference is set, without running the event loop, so the editor
        // has to respond within setBool() itself.
        EXPECT_EQ(view()->creditField()->isEnabled(), c.credit);
        EXPECT_EQ(view()->debitField()->isEnabled(), c.debit);
    }
    defaults->setBool(false, enableAll);

    // The revert button says what it does.
    editor()->setWarnBeforeEditingAll(false);
    ASSERT_TRUE(editor()->requestEditing(nullptr));
    EXPECT_EQ(view()->revertButton()->text(), QStringLiteral("Revert"));
    // The edit is closed before the new line item is selected, so the label read next belongs to
    // the new entry.
    editor()->discardEditing();
    QVTLineItem *fresh = checking->insertNewTransaction(dayAt(2024, 4, 2));
    table.setVisibleLineItems(checking->orderedLineItems());
    ASSERT_TRUE(table.beginEditingLineItem(fresh, true));
    EXPECT_EQ(view()->revertButton()->text(), QStringLiteral("Cancel"));
}

TEST_F(ControlsBinderTest, HidingThePictureColumnNarrowsTheEditorsPicture)
{
    const QString hidden = QString::fromLatin1(kQVTRegisterImageColumnHiddenPrefKey);
    select(deposit);
    QList<QRect> dateFields;
    // Hidden comes first, so the list below holds the narrow layout at 0 and the wide one at 1,
    // and the column is shown again at the end.
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        defaults->setBool(hide, hidden);
        EXPECT_EQ(view()->helper().showTransactionIcons(), !hide);
        // The helper works in fractions of a pixel and the widget in whole ones. toAlignedRect()
        // gives the smallest whole rectangle around the frame, so x = 10.4 becomes 10.
        EXPECT_EQ(view()->dateField()->geometry(), view()->helper().dateFrame().toAlignedRect())
            << "laid out from the changed helper";
        dateFields.append(view()->dateField()->geometry());
    }
    EXPECT_LT(dateFields.at(0).x(), dateFields.at(1).x()) << "the fields move over with the narrow picture";
}
