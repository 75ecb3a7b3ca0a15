/*
 * Ties the editor's text fields to the line item being shown or edited: it displays the model's
 * values, collects typing, writes entries back, and handles completion and keys. Typing marks a
 * field as typed; leaving it runs fieldEditingFinished and commitField, which settles unknown
 * category or security names through a sheet, writes the value inside an undo step and refreshes
 * the view. The set of typed fields is the state everything shares: a marked field still has text
 * to write, and refreshFields leaves that text alone. Ending an edit goes through endFieldEditing,
 * which writes what is pending, or discardFieldEditing, which drops it.
 */
#include "QVTTransactionEditorFieldsBinder.h"

#include "QVTSheetMessageBox.h"

#include "QVTDetailsLineItemScrollView.h"
#include "QVTEditorCompletion.h"
#include "QVTEditorFieldErrors.h"
#include "QVTEditorKeyboardCommands.h"
#include "QVTEditorNameEntry.h"
#include "QVTLineItemFeatureDisplay.h"
#include "QVTNewSecurityWindowController.h"
#include "QVTPayeeMemory.h"
#include "QVTTransactionEditorAutoCompleteTextFieldCell.h"
#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorControllerDelegate.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorTextFieldCell.h"

#include "primary/QVTAccount.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTSecurity.h"
#include "primary/QVTTransaction.h"

#include "base/QVTFLogging.h"
#include "base/QVTFNSDecimalNumber_Utils.h"
#include "locale/DateFormatter.h"
#include "notifications/NotificationCenter.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

using OptionalDecimal = std::optional<mirvo::Decimal>;

// Text typed into a field that reads it as a date, a number or a name.
constexpr auto kEntryErrorDomain = "QVTEditorEntryErrorDomain";
constexpr int kEntryErrorUnreadable = 1;

// Callers pass the field's text untrimmed, so the message quotes exactly what was typed, spaces
// included.
mirvo::Error unreadableTextError(const QString &text)
{
    return mirvo::Error(QString::fromLatin1(kEntryErrorDomain), kEntryErrorUnreadable,
                        qvtLocalizedString(QStringLiteral("“%1” is not a valid value.")).arg(text));
}

// One formatter for every use of the date field here: writeField reads with it, stepDate reads and
// writes with it, and eventFilter takes its pattern to tell a typed sign from a step. Changing the
// style in one place alone would leave stepDate writing dates that writeField cannot read.
mirvo::DateFormatter shortDates()
{
    mirvo::DateFormatter dates;
    dates.setDateStyle(mirvo::DateFormatter::Style::Short);
    dates.setTimeStyle(mirvo::DateFormatter::Style::None);
    return dates;
}

// Up and "+" step the date a day on, Down and "-" a day back; 0 for other
// keys. A sign the date pattern writes (a "-" between its parts) is typed.
int dateStepFor(const QKeyEvent &key, const QString &datePattern)
{
    // Shift is left out of this test and ruled out for the arrows alone, because many keyboards
    // need Shift to type "+".
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (key.key() == Qt::Key_Up && !(key.modifiers() & Qt::ShiftModifier))
        return 1;
    if (key.key() == Qt::Key_Down && !(key.modifiers() & Qt::ShiftModifier))
        return -1;
    const QString text = key.text();
    // With a pattern such as "yyyy-MM-dd" the "-" returns 0 here and goes into the field, while
    // "+" still steps a day on. With "M/d/yy" neither sign is in the pattern, so both step.
    if (text.isEmpty() || datePattern.contains(text))
        return 0;
    if (text == QLatin1String("+"))
        return 1;
    if (text == QLatin1String("-"))
        return -1;
    return 0;
}

// Reduces a key press to the command that QVTEditorKeyboardCommands decides on. The two document
// moves are matched first: their platform shortcuts carry modifiers, and the modifier test below
// would turn them into Other.
QVTEditorCommand commandFor(const QKeyEvent &key)
{
    if (key.matches(QKeySequence::MoveToEndOfDocument))
        return QVTEditorCommand::MoveToEndOfDocument;
    if (key.matches(QKeySequence::MoveToStartOfDocument))
        return QVTEditorCommand::MoveToBeginningOfDocument;
    // The keypad modifier is masked out because Qt sets it for arrow keys on macOS as well as for
    // keypad keys; without the mask a plain Up or Down there would count as modified and become
    // Other.
    if ((key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)) != Qt::NoModifier)
        return QVTEditorCommand::Other;
    switch (key.key()) {
    case Qt::Key_Down:
        return QVTEditorCommand::MoveDown;
    case Qt::Key_Up:
        return QVTEditorCommand::MoveUp;
    case Qt::Key_Escape:
        return QVTEditorCommand::CancelOperation;
    default:
        return QVTEditorCommand::Other;
    }
}

} // namespace

// The view is the QObject parent, so the binder's life is tied to it. The controller is held by
// reference and asked anew in each handler, so it has to stay alive for as long as the view can
// send signals.
QVTTransactionEditorFieldsBinder::QVTTransactionEditorFieldsBinder(QVTTransactionEditorController &controller,
                                                                   QVTTransactionEditorFrameView &view)
    : QObject(&view), m_controller(controller), m_view(view)
{
    QVTTransactionEditorFrameView &frame = m_view;
    connect(&frame, &QVTTransactionEditorFrameView::fieldTextEdited, this, &QVTTransactionEditorFieldsBinder::fieldTextEdited);
    connect(&frame, &QVTTransactionEditorFrameView::fieldEditingFinished, this,
            &QVTTransactionEditorFieldsBinder::fieldEditingFinished);
    // Moves to another transaction are dropped while editing, so an open edit does not lose the
    // transaction under it. Without a delegate there is nobody to move the selection, and the
    // request does nothing.
    const auto select = [this](bool next) {
        QVTTransactionEditorControllerDelegate *delegate = m_controller.delegate();
        if (!delegate || m_controller.editing())
            return;
        if (next)
            delegate->transactionEditorControllerSelectNextTransaction(&m_controller);
        else
            delegate->transactionEditorControllerSelectPreviousTransaction(&m_controller);
    };
    connect(&frame, &QVTTransactionEditorFrameView::moveDownRequested, this, [select] { select(true); });
    connect(&frame, &QVTTransactionEditorFrameView::moveUpRequested, this, [select] { select(false); });

    // Payees and securities come from the document, categories from the
    // package being edited, where a new category made by the sheet lives.
    frame.setCompletionProvider(QVTTransactionEditorFrameView::CompletingField::Payee, [this](const QString &word) {
        // The package is looked up at each request, not captured once, because the editor shows
        // other line items over the binder's life. With no line item or no package the list is
        // simply empty.
        QVTLineItem *original = m_controller.originalItem();
        QVTAccountsPackage *package = original ? original->accountsPackage() : nullptr;
        return package ? QVTEditorCompletion::payeeCompletionNamesForWord(*package, word) : QStringList();
    });
    frame.setCompletionProvider(QVTTransactionEditorFrameView::CompletingField::SecuritySymbol, [this](const QString &word) {
        QVTLineItem *original = m_controller.originalItem();
        QVTAccountsPackage *package = original ? original->accountsPackage() : nullptr;
        return package ? QVTEditorCompletion::securityCompletionNamesForWord(*package, word) : QStringList();
    });
    frame.setCompletionProvider(QVTTransactionEditorFrameView::CompletingField::Category, [this](const QString &word) {
        QVTLineItem *lineItem = m_controller.editorItem();
        QVTAccountsPackage *package = lineItem ? lineItem->accountsPackage() : nullptr;
        return package ? QVTEditorCompletion::categoryCompletionNamesForWord(*package, word) : QStringList();
    });
    // Qt calls the slots of a signal in the order they were connected, so for the category field
    // categoryCompleted places the caret before completionPicked, connected below, looks at the
    // pick.
    connect(frame.categoryField(), &QVTAutoCompleteTextView::completedWord, this,
            [this](const QString &word) { categoryCompleted(word); });
    for (QVTAutoCompleteTextView *completing : {frame.payeeField(), frame.categoryField(), frame.securitySymbolField()}) {
        connect(completing, &QVTAutoCompleteTextView::completedWord, this,
                [this, completing](const QString &, int movement, bool isFinal) {
                    completionPicked(completing, movement, isFinal);
                });
    }

    // The filter sees each field's events before the QLineEdit does. That lets eventFilter take a
    // "+" as a date step before it is inserted, and note the focus reason before the field reports
    // its end of editing.
    for (QLineEdit *field : fields())
        field->installEventFilter(this);
}

// The sheets and the alert are made for the view's window, not as children of the binder, so they
// are deleted here; their end handlers point back at this object. Deleting a null pointer does
// nothing, so a sheet that was not opened needs no test.
QVTTransactionEditorFieldsBinder::~QVTTransactionEditorFieldsBinder()
{
    delete m_categorySheet.data();
    delete m_securitySheet.data();
    delete m_errorBox.data();
}

// The colour is red 250, green 255, blue 189: a pale yellow that setFieldTint paints behind a
// value filled in by autofill.
QColor QVTTransactionEditorFieldsBinder::autofillBackgroundColor()
{
    return QColor::fromRgbF(250.0f / 255.0f, 1.0f, 189.0f / 255.0f, 1.0f);
}

QVTTransactionEditorFrameView &QVTTransactionEditorFieldsBinder::view() const
{
    return m_view;
}

// The fields a person can write through this binder. The balance and income fields are missing
// because they merely display. Two callers depend on the list: commitField treats a line edit
// outside it as somebody else's, and endFieldEditing writes leftover typing in this order, the
// date first and the memo last, stopping at the first refusal.
QList<QLineEdit *> QVTTransactionEditorFieldsBinder::fields() const
{
    const QVTTransactionEditorFrameView &frame = view();
    return {frame.dateField(), frame.transactionNumberField(), frame.securitySymbolField(), frame.securityPriceField(),
            frame.securityCommissionField(), frame.payeeField(), frame.debitField(), frame.creditField(),
            frame.accountField(), frame.transactionAmountField(), frame.exchangeRateField(),
            frame.securitySharesOutField(), frame.securitySharesInField(), frame.categoryField(), frame.memoField()};
}

// The answer serves both the edited flags and the keyboard commands. Fields without a case of
// their own, such as the account, the price or the exchange rate, come out as Other and share its
// treatment.
QVTEditorControl QVTTransactionEditorFieldsBinder::controlFor(const QWidget *widget) const
{
    const QVTTransactionEditorFrameView &frame = view();
    if (widget == frame.dateField())
        return QVTEditorControl::DateField;
    if (widget == frame.payeeField())
        return QVTEditorControl::PayeeField;
    if (widget == frame.categoryField())
        return QVTEditorControl::CategoryField;
    if (widget == frame.transactionNumberField())
        return QVTEditorControl::TransactionNumberField;
    if (widget == frame.transactionAmountField())
        return QVTEditorControl::TransactionAmountField;
    if (widget == frame.creditField())
        return QVTEditorControl::CreditField;
    if (widget == frame.debitField())
        return QVTEditorControl::DebitField;
    if (widget == frame.securitySymbolField())
        return QVTEditorControl::SecuritySymbolField;
    if (widget == frame.detailsTable())
        return QVTEditorControl::DetailsTable;
    return QVTEditorControl::Other;
}

// ---- showing the line item --------------------------------------------------------------------

void QVTTransactionEditorFieldsBinder::lineItemShown()
{
    // The edited flags count from the line item set, for one edit.
    if (m_controller.originalItem() != m_shownOriginal || !m_controller.editing()) {
        // Reset for another original, and whenever the editor is not editing. Going from an
        // original to its copy, or an undo within the edit, keeps the original the same while
        // editing is on, so the flags and the pending typing survive those.
        m_shownOriginal = m_controller.originalItem();
        m_edited = QVTEditorEditedFlags();
        m_typedFields.clear();
    }
    // A new copy, or one stepped back by Undo: the typing that follows is
    // a step of its own (the numbers of steps start again with each copy).
    m_typingStep = 0;
    watchContext(m_controller.editorItem());
    refreshFields();
}

// Keeps at most one observer, on the context of the line item shown, so that changes made
// elsewhere in that context reach the fields. A null line item, or one without a context, ends the
// watching.
void QVTTransactionEditorFieldsBinder::watchContext(QVTLineItem *lineItem)
{
    mirvo::ManagedObjectContext *context = lineItem ? lineItem->managedObjectContext() : nullptr;
    // refreshFields calls this on every pass and is itself called by the observer. Without the
    // early return, each notification would replace the very observer that is delivering it.
    if (context == m_watchedContext)
        return;
    m_contextObserver.reset();
    m_watchedContext = context;
    if (!context)
        return;
    // Posted once a pass of the event loop: a full refresh is cheap enough.
    m_contextObserver = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(mirvo::ManagedObjectContextObjectsDidChangeNotification), context, this,
        [this](const mirvo::Notification &) { refreshFields(); });
}

// Redraws the fields from the line item without disturbing the person typing. It notes the typed
// texts and the focused field's caret, shows the model's values around them, then restores
// whatever was overwritten. It can run in the middle of an entry, since autofill and context
// notifications both lead here.
void QVTTransactionEditorFieldsBinder::refreshFields()
{
    QVTTransactionEditorFrameView &frame = view();
    QVTLineItem *lineItem = m_controller.editorItem();
    // The store may have let go of the context watched; follow editorItem.
    watchContext(lineItem);
    // Typing not yet written back stays; the focused field keeps its selection.
    QHash<QLineEdit *, QString> typed;
    for (QLineEdit *field : std::as_const(m_typedFields))
        typed.insert(field, field->text());
    // Focus outside the frame is treated as no focus, so no other part of the window has its text
    // or selection touched.
    auto *focused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (focused && !frame.isAncestorOf(focused))
        focused = nullptr;
    const QString focusedText = focused ? focused->text() : QString();
    const int cursor = focused ? focused->cursorPosition() : 0;
    // QLineEdit gives -1 when nothing is selected. In a field showing "Coffee" with the completed
    // "fee" selected, the start is 3 and the length 3, and both are put back below so that the
    // next key still replaces the completion.
    const int selectionStart = focused ? focused->selectionStart() : -1;
    const int selectionLength = focused ? int(focused->selectedText().size()) : 0;
    const bool focusedModified = focused && focused->isModified();

    // Fields holding typing keep it untouched, and with it their own undo.
    QSet<const QLineEdit *> keep;
    for (const auto *field : std::as_const(m_typedFields))
        keep.insert(field);
    // The modified flag is QLineEdit's own: typing sets it and setText clears it. It covers a
    // focused field that was changed but is not marked as typed.
    if (focused && focusedModified)
        keep.insert(focused);
    frame.showLineItem(lineItem, keep);
    if (lineItem) {
        // These values are set here and not by showLineItem, so they need their own test against
        // the fields to keep.
        const auto show = [&keep](QVTTransactionEditorTextFieldCell *field, const auto &value) {
            if (!keep.contains(field))
                field->setDecimalValue(value);
        };
        show(frame.securityPriceField(), lineItem->securityPricePerShare());
        // The model keeps a commission as its effect on cash (a fee is negative);
        // a person reads and writes the fee itself.
        show(frame.securityCommissionField(), qvtfDecimalNumberByNegatingNumber(lineItem->securityCommission()));
        show(frame.securityIncomeField(), lineItem->securityIncome());
        show(frame.balanceField(), lineItem->runningBalance());
        if (!keep.contains(frame.memoField()))
            frame.memoField()->setText(lineItem->transaction() ? lineItem->transaction()->note() : QString());
    }
    // The texts are compared first because setText clears the field's undo history, its selection
    // and its modified flag. A field that was left alone must not pay that price.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        if (it.key()->text() != it.value())
            it.key()->setText(it.value());
    if (focused && focusedModified && !typed.contains(focused) && focused->text() != focusedText)
        focused->setText(focusedText);
    // The caret and selection are put back just when the text is the one they were taken from;
    // positions in a different text would point at the wrong characters. The modified flag follows
    // last because a setText above would have cleared it, and the next refresh relies on it.
    if (focused && focused->text() == focusedText) {
        if (selectionStart >= 0 && selectionLength > 0)
            focused->setSelection(selectionStart, selectionLength);
        else
            focused->setCursorPosition(cursor);
        focused->setModified(focusedModified);
    }
}

// ---- typing and ending an entry ---------------------------------------------------------------

void QVTTransactionEditorFieldsBinder::fieldTextEdited(QLineEdit *field, const QString &text)
{
    // Outside an edit nothing is marked, so text changed there is not written and the next refresh
    // may replace it.
    if (!m_controller.editing())
        return;
    m_typedFields.insert(field);
    // Typing over an autofilled value makes it the person's own, so the autofill colour comes off
    // the field.
    if (m_edited.beginTyping(controlFor(field)))
        setFieldTint(field, false);
    // The payee is the one field that fills others as it is typed, so each keystroke runs
    // autofill, and does so inside the typing step so that Undo takes back the text's effects
    // together.
    if (field == view().payeeField())
        recordTyping([this, text] { autofill(text); });
}

void QVTTransactionEditorFieldsBinder::recordTyping(const std::function<void()> &change)
{
    // A field's typing, what autofill does on the way and its writing back
    // are one step of the edit, named as typing.
    mirvo::UndoManager *undo = m_controller.undoManager();
    // A group is open after this line either way: the previous typing step is opened again, or a
    // new one begins. Typing "Ca" as a payee opens a step at "C" and stores its number; "a"
    // reopens that step, so a single Undo covers both. A stored number of 0 stands for no step to
    // continue.
    if (undo && !undo->reopenStep(m_typingStep))
        undo->beginUndoGrouping();
    change();
    if (!undo)
        return;
    m_controller.setEditActionName(qvtLocalizedString(QStringLiteral("Typing")));
    // The number is read while the group is still open; it names the step that the next keystroke
    // should rejoin.
    m_typingStep = undo->openStepSerial();
    undo->endUndoGrouping();
}

// One departure can bring two calls, the field's own report and the queued check from eventFilter.
// Whichever writes the entry first removes the typed mark, and the other then returns at the test
// below. With a sheet open the entry is already being settled there.
void QVTTransactionEditorFieldsBinder::fieldEditingFinished(QLineEdit *field)
{
    if (!m_typedFields.contains(field) || sheetIsOpen())
        return;
    // A window going inactive under the typing (a pop-up, another
    // window) has not left the field: a half-typed name must not open the
    // New Security or New Category sheet, which would take the next keys.
    // The typing is written when the field is left or the entry ends.
    if (m_focusOutReason == Qt::ActiveWindowFocusReason || m_focusOutReason == Qt::PopupFocusReason)
        return;
    // A click on the editor's buttons is no move to another field: the
    // revert button's click discards the entry, and a question now would
    // swallow it; Save checks the fields itself.
    if (QWidget *focus = QApplication::focusWidget();
        focus && (focus == view().revertButton() || focus == view().saveButton()))
        return;
    // When commitField opened a sheet or an alert, the focus belongs to that, and its end handler
    // brings it back.
    if (!commitField(field) && !sheetIsOpen()) {
        // Kept in the field until the text is changed or cleared.
        QPointer<QLineEdit> kept(field);
        // Queued because the focus is still on its way to the next widget; set at once, it would
        // be overridden by that move. The field may be gone by the time the call runs, hence the
        // guarded pointer.
        QMetaObject::invokeMethod(this, [kept] { if (kept) kept->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

// Settles one entry. True means that nothing holds the person in the field, which includes a field
// without typing and an editor that is not editing. False means the text was refused or waits for
// a sheet; the field then stays marked as typed, so its text survives refreshes and is tried
// again.
bool QVTTransactionEditorFieldsBinder::commitField(QLineEdit *field)
{
    // A line edit of a neighbour's (a split-line cell) ends as its validator says.
    if (!fields().contains(field))
        return field->hasAcceptableInput();
    QVTLineItem *lineItem = m_controller.editorItem();
    if (!m_controller.editing() || !lineItem || !m_typedFields.contains(field))
        return true;
    // Unknown names are settled before any undo step is opened, because the sheet runs on after
    // this method returns. The sheet's end handler puts the new name into the field and calls
    // commitField again, and that call does the writing.
    if (field == view().categoryField() && !categoryNameEnds(field))
        return false;
    if (field == view().securitySymbolField() && !securityNameEnds(field))
        return false;
    mirvo::Error error;
    bool written = false;
    // Writing reopens the step of the typing that led to it, so Undo does not stop halfway between
    // the two.
    recordTyping([&] {
        written = writeField(field, *lineItem, &error);
        // Autofill runs again on the final payee because a name picked from the completion list is
        // put in with setText and need not have passed through fieldTextEdited.
        if (written && field == view().payeeField())
            autofill(field->text());
    });
    // The next field's typing is a step of its own.
    m_typingStep = 0;
    if (!written) {
        refuse(field, error);
        return false;
    }
    // The mark goes before the refresh. A field still marked would keep the typed text, and the
    // person would not see the value as the model took it, for instance a payee without its outer
    // spaces.
    m_typedFields.remove(field);
    refreshFields();
    return true;
}

// Turns the field's text into a model value and stores it. Where text can be refused, the check
// comes before the setter, so a false result leaves the value unchanged and the reason in `error`,
// which must not be null. The caller supplies the undo step.
bool QVTTransactionEditorFieldsBinder::writeField(QLineEdit *field, QVTLineItem &lineItem, mirvo::Error *error)
{
    namespace Display = QVTLineItemFeatureDisplay;
    QVTTransactionEditorFrameView &frame = view();
    QVTTransaction *transaction = lineItem.transaction();
    if (!transaction) {
        *error = qvtMakeEditorFieldError(QVTEditorFieldErrorNoTransaction);
        return false;
    }
    const QString text = field->text();
    if (field == frame.payeeField()) {
        // The payee loses its outer spaces so that one name is not stored in two spellings; the
        // memo below is free text and is kept as typed.
        transaction->setTitle(text.trimmed());
        return true;
    }
    if (field == frame.memoField()) {
        transaction->setNote(text);
        return true;
    }
    if (field == frame.dateField()) {
        const QDateTime date = shortDates().dateFromString(text.trimmed());
        if (!date.isValid()) {
            *error = unreadableTextError(text);
            return false;
        }
        transaction->setDate(date);
        return true;
    }
    if (field == frame.transactionNumberField()) {
        const QString digits = text.trimmed();
        // Starting `ok` from isEmpty lets an empty field pass without parsing and clear the
        // number. " 104 " is trimmed and stored as 104, "12a" fails in toLongLong and is refused,
        // and a number too large for 64 bits fails the same way.
        bool ok = digits.isEmpty();
        const qint64 number = ok ? 0 : digits.toLongLong(&ok);
        if (!ok) {
            *error = unreadableTextError(text);
            return false;
        }
        transaction->setCheckNumber(digits.isEmpty() ? std::nullopt : std::optional<qint64>(number));
        return true;
    }
    if (field == frame.categoryField() || field == frame.accountField() || field == frame.securitySymbolField()) {
        // The validators get the address of `name`, and the setter then uses whatever they left in
        // it, so a validator may put the name into its proper form before it is stored.
        QString name = text.trimmed();
        if (field == frame.categoryField()) {
            if (!Display::validateFullyQualifiedCategoryDisplayName(lineItem, &name, error))
                return false;
            Display::setFullyQualifiedCategoryDisplayName(lineItem, name);
        } else if (field == frame.accountField()) {
            if (!Display::validateFullyQualifiedAccountDisplayName(lineItem, &name, error))
                return false;
            Display::setFullyQualifiedAccountDisplayName(lineItem, name);
        } else {
            if (!Display::validateSecuritySymbol(lineItem, &name, error)) {
                // A validation that fails without filling in the error gets a general message, so
                // the alert has something to say.
                if (error->domain().isEmpty())
                    *error = unreadableTextError(text);
                return false;
            }
            Display::setSecuritySymbol(lineItem, name);
        }
        return true;
    }

    // What remains are number fields, read by the cell's own parser, which reports unreadable text
    // through `error`. The debit, credit, exchange amount and exchange rate then pass a check
    // against the line item; shares, price and commission are written as read.
    auto *cell = qobject_cast<QVTTransactionEditorTextFieldCell *>(field);
    OptionalDecimal value;
    if (!cell || !cell->decimalValue(&value, error))
        return false;
    if (field == frame.debitField()) {
        if (!Display::validateAccountDebitAmount(lineItem, &value, error))
            return false;
        Display::setAccountDebitAmount(lineItem, value);
    } else if (field == frame.creditField()) {
        if (!Display::validateAccountCreditAmount(lineItem, &value, error))
            return false;
        Display::setAccountCreditAmount(lineItem, value);
    } else if (field == frame.transactionAmountField()) {
        if (!Display::validateTransactionExchangeAmount(lineItem, &value, error))
            return false;
        Display::setTransactionExchangeAmount(lineItem, value);
    } else if (field == frame.exchangeRateField()) {
        if (!Display::validateAccountExchangeRate(lineItem, &value, error))
            return false;
        Display::setAccountExchangeRate(lineItem, value);
    } else if (field == frame.securitySharesInField()) {
        Display::setSecuritySharesIn(lineItem, value);
    } else if (field == frame.securitySharesOutField()) {
        Display::setSecuritySharesOut(lineItem, value);
    } else if (field == frame.securityPriceField()) {
        lineItem.setSecurityPricePerShare(value);
    } else if (field == frame.securityCommissionField()) {
        // The reverse of the negation in refreshFields: a fee typed as 9.95 is stored as -9.95 and
        // shown as 9.95 again. The two must change together, or each commit would flip the sign.
        lineItem.setSecurityCommission(qvtfDecimalNumberByNegatingNumber(value));
    }
    // The balance and income fields show what the model works out.
    return true;
}

// True lets commitField go on to write the text; false means the new-category sheet has been
// opened and newCategorySheetDidEnd will carry on. Without a package there is nothing to look the
// name up in, and the text is left to writeField's validation.
bool QVTTransactionEditorFieldsBinder::categoryNameEnds(QLineEdit *field)
{
    QVTAccountsPackage *package = m_controller.editingPackage();
    if (!package || QVTEditorNameEntry::categoryTextIsAccepted(*package, field->text().trimmed()))
        return true;
    QVTFCheck(!m_categorySheet || !m_categorySheet->isSheetOpen(),
              QStringLiteral("We should not have a NewCategoryController here"));
    // The sheet is made once and used again for later names. Its package is passed in a shared_ptr
    // built on an empty owner: it points at the package but does not own it, so releasing the
    // pointer does not delete a package that belongs to the edit.
    if (!m_categorySheet)
        m_categorySheet = new NewCategoryController(view().window());
    // The scratch pad outlives the sheet: ending the edit closes it first.
    m_categorySheet->setAccountsPackage(std::shared_ptr<QVTAccountsPackage>(std::shared_ptr<void>(), package));
    // Remembered for the end handler, which has no other way to know which field asked.
    m_categorySheetField = field;
    m_categorySheet->runAsSheetOnWindow(view().window(), this);
    m_categorySheet->setName(field->text().trimmed());
    if (const QVTLineItem *lineItem = m_controller.editorItem())
        m_categorySheet->setDebit(QVTEditorNameEntry::proposesExpenseCategory(*lineItem, nullptr));
    return false;
}

// Runs when the new-category sheet closes; `category` is null when none was made. In that case the
// text stays in the field, still marked as typed, so the next attempt to leave asks again.
void QVTTransactionEditorFieldsBinder::newCategorySheetDidEnd(NewCategoryController *, QVTCategory *category)
{
    // Taken and cleared in one step, because commitField at the end may find the name still
    // unknown and open the sheet once more, which sets the field afresh.
    const QPointer<QLineEdit> field = std::exchange(m_categorySheetField, nullptr);
    if (m_categorySheet)
        m_categorySheet->setAccountsPackage(nullptr);
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (!category)
        return;
    // The package's lists of accounts follow its processed changes.
    if (mirvo::ManagedObjectContext *context = category->managedObjectContext())
        context->processPendingChanges();
    // setText does not emit textEdited, so the field has to be marked by hand; commitField skips
    // fields without the mark and the new category would not be written.
    field->setText(QVTEditorNameEntry::categoryFieldText(*category));
    m_typedFields.insert(field);
    commitField(field);
}

// Works as categoryNameEnds does, but the answer comes back through the callback given to the
// sheet. True lets the entry be written; false holds it until that callback commits it.
bool QVTTransactionEditorFieldsBinder::securityNameEnds(QLineEdit *field)
{
    QVTAccountsPackage *package = m_controller.editingPackage();
    const QString text = field->text().trimmed();
    if (!package || QVTEditorNameEntry::securityTextIsAccepted(*package, text))
        return true;
    // Each sheet is scheduled for deletion in its callback, so a later unknown symbol gets a new
    // one, made for the package being edited at that time.
    if (!m_securitySheet)
        m_securitySheet = new QVTNewSecurityWindowController(*package, view().window());
    // Name and note start empty because the person has given no more than a symbol.
    m_securitySheet->setName(QString());
    m_securitySheet->setSymbol(text);
    m_securitySheet->setNote(QString());
    // A security bought in an account is priced in that account's currency.
    const QVTLineItem *lineItem = m_controller.editorItem();
    QVTCurrency *accountCurrency = lineItem && lineItem->account() ? lineItem->account()->currency() : nullptr;
    m_securitySheet->setCurrency(accountCurrency ? accountCurrency : package->documentCurrency());
    const QPointer<QLineEdit> kept(field);
    m_securitySheet->beginSheetModalForWindow(view().window(), [this, kept](QVTNewSecurityWindowController *,
                                                                         QVTSecurity *made) {
        // Deferred, because the sheet is still in the middle of calling this callback; an
        // immediate delete would destroy it under its own running code.
        if (m_securitySheet)
            m_securitySheet->deleteLater();
        if (!kept)
            return;
        // Where the person was going when the sheet came up (the keys typed
        // meanwhile are there); a cancelled security is mended where it stands.
        const QPointer<QWidget> goingTo(view().window() ? view().window()->focusWidget() : nullptr);
        // After a cancel the typed symbol remains marked, so leaving the field again brings the
        // question back.
        if (!made) {
            kept->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (mirvo::ManagedObjectContext *context = made->managedObjectContext())
            context->processPendingChanges();
        kept->setText(QVTEditorNameEntry::securityFieldText(*made));
        m_typedFields.insert(kept);
        commitField(kept);
        // Someone who typed a symbol and tabbed to the price continues in the price field. When
        // the earlier target is the symbol field itself, lies outside the frame or no longer
        // exists, the focus goes to the symbol field. The target was noted before commitField,
        // which may move the focus.
        QWidget *next = goingTo && goingTo != kept && view().isAncestorOf(goingTo) ? goingTo.data() : kept.data();
        // Not as a Tab would: the field keeps what was typed into it, unselected.
        next->setFocus(Qt::OtherFocusReason);
    });
    return false;
}

// Guards against a second question on top of the first. The entry points that could raise one ask
// here beforehand, and endFieldEditing refuses to finish while an answer is outstanding.
bool QVTTransactionEditorFieldsBinder::sheetIsOpen() const
{
    return (m_categorySheet && m_categorySheet->isSheetOpen()) || (m_securitySheet && m_securitySheet->isSheetOpen())
        || (m_errorBox && m_errorBox->isVisible());
}

// Shows why an entry was refused and afterwards returns to the field. Autofill passes a null field
// for its own errors; the alert then appears and the focus is left as it is.
void QVTTransactionEditorFieldsBinder::refuse(QLineEdit *field, const mirvo::Error &error)
{
    QMessageBox *box = qvtMakeSheetMessageBox(view().window(), QMessageBox::Warning, error.localizedDescription(),
                                          error.localizedRecoverySuggestion());
    box->setObjectName(QStringLiteral("fieldError"));
    box->addButton(QMessageBox::Ok);
    const QPointer<QLineEdit> kept(field);
    // After the alert has gone, which hands the focus back as it found it.
    connect(box, &QMessageBox::finished, this, [this, kept] {
        QMetaObject::invokeMethod(this, [kept] { if (kept) kept->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    });
    // Stored before the box opens, so that sheetIsOpen can see it from the moment it is visible.
    // open() returns at once, so the caller goes on while the alert is still up.
    m_errorBox = box;
    box->open();
}

// Must succeed before the edit can be saved: true means that no typing is left unwritten. It is
// false while a sheet or alert is up, when an entry is refused, and when an unknown name has just
// opened a sheet; the caller then has to try again later.
bool QVTTransactionEditorFieldsBinder::endFieldEditing()
{
    if (sheetIsOpen())
        return false;
    QVTTransactionEditorFrameView &frame = view();
    auto *focus = QApplication::focusWidget();
    if (focus && focus != &frame && frame.isAncestorOf(focus)) {
        // The focused field goes first, since that is the entry the person is in the middle of. It
        // may also be a split-line cell, which commitField answers for by its validator.
        if (auto *field = qobject_cast<QLineEdit *>(focus); field && !commitField(field))
            return false;
    }
    // Typing left in a field that lost the focus without ending (its window
    // was not active) is written too.
    for (QLineEdit *field : fields()) {
        // Stops at the first entry that does not end and takes the person there. Entries earlier
        // in the list are already written; later ones keep their marks for the next attempt.
        if (m_typedFields.contains(field) && !commitField(field)) {
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // Moves the focus off the field, so that keys pressed afterwards do not go on changing an
    // entry that has just been written.
    if (focus && focus != &frame && frame.isAncestorOf(focus))
        frame.setFocus(Qt::OtherFocusReason);
    return true;
}

void QVTTransactionEditorFieldsBinder::discardFieldEditing()
{
    // The sheets are ended before the marks are cleared, so that any mark set by an end handler is
    // dropped as well.
    if (m_categorySheet && m_categorySheet->isSheetOpen())
        m_categorySheet->endSheet(QVTSheetController::kCancelTag);
    if (m_securitySheet && m_securitySheet->isSheetOpen())
        m_securitySheet->endSheet(QVTSheetController::kCancelTag);
    // refreshFields keeps a field for either of two reasons, its typed mark or the modified flag
    // of the focused one, so both have to go. The old values come back with the next refresh, not
    // here.
    m_typedFields.clear();
    // What was typed goes too: the fields show the transaction again, the
    // focused one included.
    for (QLineEdit *field : fields())
        field->setModified(false);
}

// ---- autofill and the payee memory ------------------------------------------------------------

void QVTTransactionEditorFieldsBinder::autofill(const QString &payee)
{
    // Null unless an edit is on, so the original line item is not handed over as the copy to fill.
    QVTLineItem *copy = m_controller.editing() ? m_controller.editorItem() : nullptr;
    // A snapshot of what the person has changed in this edit, so that autofill can tell those
    // fields from the ones still open to it.
    const QVTEditorEditedFields edited{m_edited.editedPayee,           m_edited.editedAmount,
                                       m_edited.editedCategory,        m_edited.editedTransactionType,
                                       m_edited.editedDetails,         m_edited.editedTransactionNumber};
    const QPointer<QVTTransactionEditorFieldsBinder> self(this);
    // The error callback holds a guarded pointer, as it may be called when the binder is gone. An
    // error arriving while another question is up is dropped rather than stacked on it.
    const QVTPayeeAutofill autofill(copy, m_controller.originalItem(), [self](const mirvo::Error &error) {
        if (self && !self->sheetIsOpen())
            self->refuse(nullptr, error);
    });
    const QVTAutofillOutcome outcome = autofill.autofillWithPayeeName(payee, m_controller.editingNewTransaction(), edited);
    // The outcome either withdraws all tints, after which the controls are checked again, or names
    // fields to tint in addition to those already tinted.
    if (outcome.tintsCleared) {
        clearAutofillColors();
        if (m_controller.hooks().updateControlsEnabling)
            m_controller.hooks().updateControlsEnabling();
    } else {
        tint(outcome.tintedFields);
    }
    // Brings the filled values into the view. The payee being typed is marked, so its text and
    // caret stay as they are.
    refreshFields();
}

// Without a main line item there is nothing to remember for the payee, and the call does nothing.
void QVTTransactionEditorFieldsBinder::updatePayee(const QString &payee, QVTLineItem *mainLineItem)
{
    if (mainLineItem)
        QVTPayeeMemory::updatePayee(payee, *mainLineItem);
}

// The single mapping from autofill's fields to widgets; setFieldTint also uses it backwards to
// find the field of a widget. The null at the end is accepted there.
QWidget *QVTTransactionEditorFieldsBinder::widgetFor(QVTAutofillField field) const
{
    const QVTTransactionEditorFrameView &frame = view();
    switch (field) {
    case QVTAutofillField::Payee:
        return frame.payeeField();
    case QVTAutofillField::TransactionNumber:
        return frame.transactionNumberField();
    case QVTAutofillField::Debit:
        return frame.debitField();
    case QVTAutofillField::Credit:
        return frame.creditField();
    case QVTAutofillField::Category:
        return frame.categoryField();
    case QVTAutofillField::Details:
        return frame.detailsTable();
    }
    return nullptr;
}

// Adds tints without removing others: a field missing from `fields` keeps the colour it had until
// someone types in it or clearAutofillColors runs.
void QVTTransactionEditorFieldsBinder::tint(QVTAutofillFields fields)
{
    for (const QVTAutofillField field : {QVTAutofillField::Payee, QVTAutofillField::TransactionNumber,
                                         QVTAutofillField::Debit, QVTAutofillField::Credit, QVTAutofillField::Category,
                                         QVTAutofillField::Details}) {
        if (fields.testFlag(field))
            setFieldTint(widgetFor(field), true);
    }
}

void QVTTransactionEditorFieldsBinder::clearAutofillColors()
{
    for (const QVTAutofillField field : {QVTAutofillField::Payee, QVTAutofillField::TransactionNumber,
                                         QVTAutofillField::Debit, QVTAutofillField::Credit, QVTAutofillField::Category,
                                         QVTAutofillField::Details})
        setFieldTint(widgetFor(field), false);
}

// Keeps two things in step, the flag in m_tinted and the colour on screen, so tints should be
// changed through here. A widget that belongs to no autofill field, such as the date field, gets
// its palette set but touches no flag.
void QVTTransactionEditorFieldsBinder::setFieldTint(QWidget *field, bool tinted)
{
    if (!field)
        return;
    for (const QVTAutofillField each : {QVTAutofillField::Payee, QVTAutofillField::TransactionNumber,
                                        QVTAutofillField::Debit, QVTAutofillField::Credit, QVTAutofillField::Category,
                                        QVTAutofillField::Details}) {
        if (widgetFor(each) == field)
            m_tinted.setFlag(each, tinted);
    }
    // The split-line table paints its rows on its viewport.
    QWidget *painted = field;
    if (auto *table = qobject_cast<QVTDetailsLineItemScrollView *>(field))
        painted = table->viewport();
    // Starts from the widget's own palette and replaces the base colour alone. Taking the tint off
    // uses the base of a default QPalette, which is the application's, so the field follows the
    // current theme.
    QPalette colours = painted->palette();
    colours.setBrush(QPalette::Base, tinted ? QBrush(autofillBackgroundColor()) : QPalette().base());
    painted->setPalette(colours);
}

// ---- completion and keys ----------------------------------------------------------------------

void QVTTransactionEditorFieldsBinder::completionPicked(QVTAutoCompleteTextView *field, int movement, bool isFinal)
{
    // While editing the pick is typing like any other; a list opened while
    // only showing changes the transaction only past the gate.
    const bool takes = movement == QVTReturnTextMovement || movement == QVTTabTextMovement
        || movement == QVTBacktabTextMovement;
    // Stepping through the list also reports words, so a pick counts just when it is final and was
    // taken with Return, Tab or Backtab.
    if (m_controller.editing() || !isFinal || !takes)
        return;
    // Saved first, because the refresh may put the line item's text back over it. If the field
    // shows the same text afterwards, the pick changes nothing and there is no reason to start an
    // edit.
    const QString picked = field->text();
    // The field shows the line item again until editing began.
    refreshFields();
    if (field->text() == picked)
        return;
    const QPointer<QVTTransactionEditorFieldsBinder> self(this);
    const QPointer<QVTAutoCompleteTextView> kept(field);
    // May run much later, after the person has agreed to edit, so it checks that both the binder
    // and the field still exist.
    const auto apply = [self, kept, picked] {
        if (self && kept)
            self->applyPickedCompletion(kept, picked);
    };
    // When editing starts at once, the change is applied here. Otherwise the gate holds `apply`
    // and can run it after the person chooses to edit.
    if (m_controller.requestEditing(apply) && m_controller.editing())
        apply();
}

void QVTTransactionEditorFieldsBinder::applyPickedCompletion(QVTAutoCompleteTextView *field, const QString &picked)
{
    // Checked again because the call may come from the gate some time after the pick.
    if (!m_controller.editing())
        return;
    field->setText(picked);
    // setText emits no textEdited, so the marking and untinting that fieldTextEdited does for
    // typing are repeated here.
    m_typedFields.insert(field);
    if (m_edited.beginTyping(controlFor(field)))
        setFieldTint(field, false);
    // A parent's name with its colon goes on to the list of its children.
    if (field == view().categoryField() && picked.endsWith(QLatin1Char(':'))) {
        // "Auto:" is half a name, so it is not committed: the list opens again for its children. A
        // pick such as "Auto:Fuel" goes on to commitField.
        field->setFocus(Qt::OtherFocusReason);
        field->complete();
        return;
    }
    commitField(field);
}

void QVTTransactionEditorFieldsBinder::stepDate(int days)
{
    if (!m_controller.editing()) {
        // The step is a change: it waits for the gate, and "Edit" takes it.
        const QPointer<QVTTransactionEditorFieldsBinder> self(this);
        // If the edit starts at once, this call carries on and does the step itself; if it has to
        // wait, this call returns and the gate runs stepDate again from the start. Either way the
        // date moves once.
        if (!m_controller.requestEditing([self, days] { if (self) self->stepDate(days); }) || !m_controller.editing())
            return;
    }
    QLineEdit *field = view().dateField();
    QVTLineItem *lineItem = m_controller.editorItem();
    const QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    if (!transaction)
        return;
    const mirvo::DateFormatter dates = shortDates();
    // From the date typed so far, else the transaction's.
    QDateTime date = dates.dateFromString(field->text().trimmed());
    // Unreadable text does not block stepping: with "abc" in the field and a transaction dated 5
    // March, a step on gives 6 March and replaces the text.
    if (!date.isValid())
        date = transaction->date();
    // Neither the field nor the transaction has a date to count from, so there is nothing to step.
    if (!date.isValid()) {
        QApplication::beep();
        return;
    }
    // Written as a typed date is, through the field's validation.
    field->setText(dates.format(date.addDays(days)));
    // Marked by hand, as setText does not do it; commitField would otherwise return true without
    // writing. addDays carries over months, so 31 January and one day gives 1 February.
    m_typedFields.insert(field);
    if (commitField(field))
        field->selectAll();
}

void QVTTransactionEditorFieldsBinder::categoryCompleted(const QString &word)
{
    QLineEdit *field = view().categoryField();
    // Moves the caret behind the colon and drops any selection, so the next key adds to the
    // parent's name instead of replacing it.
    if (!word.isEmpty() && field->text().endsWith(QLatin1Char(':')))
        field->end(false);
}

// Returning true keeps the event from the field. A focus-out is noted and passed on; a key press
// is offered in turn to the category list, the date steps and the editor's commands, and reaches
// the field when none of them takes it.
bool QVTTransactionEditorFieldsBinder::eventFilter(QObject *watched, QEvent *event)
{
    // Seen before the field's own focus-out, which ends its editing.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Read by fieldEditingFinished, which the field triggers while handling this same event.
        // The reset is queued to come after that, so that a later end of editing, by Return for
        // example, is not judged by an old reason.
        m_focusOutReason = reason;
        QMetaObject::invokeMethod(this, [this] { m_focusOutReason.reset(); }, Qt::QueuedConnection);
        // The field reports the end of its editing only when its text
        // changed since it last did: a name refused once and left as it
        // was is checked again at every attempt to leave, after that
        // report would have come.
        if (auto *field = qobject_cast<QLineEdit *>(watched);
            field && m_typedFields.contains(field) && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason) {
            // Waits until the focus has settled. By then the field's own report may have written
            // the entry, a sheet may have opened, or the focus may have come back; in each case
            // there is nothing left to check.
            const QPointer<QLineEdit> left(field);
            QMetaObject::invokeMethod(this, [this, left] {
                if (left && m_typedFields.contains(left) && !sheetIsOpen() && QApplication::focusWidget() != left)
                    fieldEditingFinished(left);
            }, Qt::QueuedConnection);
        }
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    auto *completing = qobject_cast<QVTAutoCompleteTextView *>(field);

    // Tab after a parent's name with its colon opens the list of its children.
    if (completing && field == view().categoryField() && key->key() == Qt::Key_Tab && completing->isCompleting()) {
        // Ending the completion as a Tab takes the highlighted word first, and the text is then
        // examined. With "Auto:" the Tab is used up by opening the children's list; with a full
        // name it is passed on and moves to the next field as usual.
        completing->endCompletion(QVTTabTextMovement);
        if (!field->text().isEmpty() && field->text().endsWith(QLatin1Char(':'))) {
            completing->complete();
            return true;
        }
        return false;
    }
    // While the list shows, the arrows step through it.
    if (completing && completing->isCompleting())
        return false;

    if (field == view().dateField()) {
        // Comes before the editor's commands, so that Up and Down in the date field change the
        // day. A result of 0 lets the key fall through to them.
        if (const int days = dateStepFor(*key, shortDates().dateFormat())) {
            stepDate(days);
            return true;
        }
    }

    // The same key can mean different things by field and by whether an edit is on, so all three
    // are passed and the result alone decides what happens here.
    const QVTEditorCommandEffect effect
        = QVTEditorKeyboardCommands::effect(m_controller.editing(), controlFor(field), commandFor(*key));
    switch (effect) {
    case QVTEditorCommandEffect::NotHandled:
        return false;
    case QVTEditorCommandEffect::ShowCompletions:
        // The whole text is selected before the list opens, so a picked word can replace it. In a
        // field without completion the key is still used up.
        if (completing) {
            completing->selectAll();
            completing->complete();
        }
        return true;
    case QVTEditorCommandEffect::SelectNextTransaction:
    case QVTEditorCommandEffect::SelectPreviousTransaction:
        // The key counts as handled even without a delegate, so it does not reach the field as an
        // ordinary arrow.
        if (QVTTransactionEditorControllerDelegate *delegate = m_controller.delegate()) {
            if (effect == QVTEditorCommandEffect::SelectNextTransaction)
                delegate->transactionEditorControllerSelectNextTransaction(&m_controller);
            else
                delegate->transactionEditorControllerSelectPreviousTransaction(&m_controller);
        }
        return true;
    default:
        return true;
    }
}
