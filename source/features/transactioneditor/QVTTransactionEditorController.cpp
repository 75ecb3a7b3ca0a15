#include "QVTTransactionEditorController.h"

#include "QVTSheetMessageBox.h"
#include "support/QVTMTypingPause.h"

#include "QVTTransactionEditorControllerDelegate.h"
#include "QVTTransactionEditorControlsBinder.h"
#include "QVTTransactionEditorDetailsBinder.h"
#include "QVTTransactionEditorFieldsBinder.h"
#include "QVTTransactionEditorFrameView.h"
#include "QVTTransactionEditorUndoCommands.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"

#include "defaults/UserDefaults.h"
#include "store/ManagedObjectContext.h"
#include "store/UndoManager.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>

namespace {

bool isTypingKey(const QKeyEvent &key)
{
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut))
        return true;
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint();
}

// The text field's own undo comes first: typing not yet in the copy is
// taken back there.
bool fieldHasOwnUndo(const QWidget *widget, bool redo)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return redo ? line->isRedoAvailable() : line->isUndoAvailable();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return redo ? text->document()->isRedoAvailable() : text->document()->isUndoAvailable();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return redo ? plain->document()->isRedoAvailable() : plain->document()->isUndoAvailable();
    return false;
}


} // namespace

QVTTransactionEditorController::QVTTransactionEditorController() : QVTTransactionEditorController(&QVTAccountsPackage::copyTransactionForLineItem)
{
}

QVTTransactionEditorController::QVTTransactionEditorController(QVTTransactionEditorSession::TransactionCopier copyBack)
    : m_session(std::move(copyBack)), m_undoCommands(std::make_unique<QVTTransactionEditorUndoCommands>(*this))
{
    // QVTTransactionEditorControlsBinder
    m_controlsBinder = std::make_unique<QVTTransactionEditorControlsBinder>(
        *this, [this]() -> mirvo::UserDefaults & { return userDefaults(); });
    m_hooks.updateControlsEnabling = [this] { m_controlsBinder->updateEnabledControlls(); };

    // Fields come and go with the view's content: one filter sees them all.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);

    // -- QVTTransactionEditorDetailsBinder
    m_detailsBinder = std::make_unique<QVTTransactionEditorDetailsBinder>(
        *this, [this]() -> mirvo::UserDefaults & { return userDefaults(); });
    m_hooks.reloadDetailsContent = [this] { m_detailsBinder->reloadDetailsContent(); };
    m_hooks.willEndEditing = [this] { m_detailsBinder->willEndEditing(); };
    // -- end QVTTransactionEditorDetailsBinder
    // Fields binder: its hooks.
    m_hooks.updatePayee = &QVTTransactionEditorFieldsBinder::updatePayee;
    m_hooks.clearAutofillColors = [this] { if (m_fieldsBinder) m_fieldsBinder->clearAutofillColors(); };
    // An open split-line cell ends first: its category may wait for a sheet.
    m_hooks.endFieldEditing = [this] {
        return m_detailsBinder->endCellEditing() && (!m_fieldsBinder || m_fieldsBinder->endFieldEditing());
    };
    m_hooks.discardFieldEditing = [this] { if (m_fieldsBinder) m_fieldsBinder->discardFieldEditing(); };
    connectView();
}

QVTTransactionEditorController::~QVTTransactionEditorController()
{
    m_delegate = nullptr;
    delete m_warningBox.data();
    delete m_saveBox.data();
    delete m_view.data();
}

QVTTransactionEditorFrameView *QVTTransactionEditorController::view()
{
    if (!m_view) {
        m_view = new QVTTransactionEditorFrameView;
        m_view->setEditCommands(m_undoCommands.get());
        // Fields binder: one for each view.
        m_fieldsBinder = new QVTTransactionEditorFieldsBinder(*this, *m_view);
        connectView();
    }
    return m_view;
}

void QVTTransactionEditorController::connectView()
{
    if (!m_view || !m_fieldsBinder || !m_controlsBinder || !m_detailsBinder)
        return;
    // The binders of one view share what the user touched: autofill leaves
    // a type chosen in the pop-up or split lines typed in the details alone.
    QVTEditorEditedFlags &edited = m_fieldsBinder->editedFlags();
    m_controlsBinder->setEditedFlags(&edited);
    m_detailsBinder->didEditDetails = [this] {
        if (m_fieldsBinder)
            m_fieldsBinder->editedFlags().editedDetails = true;
    };
    // A pop-up's choice changes amounts and numbers: the fields show them,
    // keeping what is being typed.
    m_controlsBinder->showFieldValues = [this] {
        if (m_fieldsBinder)
            m_fieldsBinder->refreshFields();
    };
    connect(m_view, &QVTTransactionEditorFrameView::saveClicked, this, &QVTTransactionEditorController::saveChanges,
            Qt::UniqueConnection);
    connect(m_view, &QVTTransactionEditorFrameView::revertClicked, this,
            &QVTTransactionEditorController::discardChanges, Qt::UniqueConnection);
    // -- register drag and drop
    connect(m_view, &QVTTransactionEditorFrameView::mouseDragged, this, &QVTTransactionEditorController::dragLineItem,
            Qt::UniqueConnection);
}

// -- register drag and drop: the host fills the drag; the register's own
// format in the data tells its drop target that the drag is its own.
void QVTTransactionEditorController::dragLineItem(QMouseEvent *event)
{
    QVTLineItem *lineItem = originalItem();
    if (!m_delegate || !lineItem || !m_view)
        return;
    const QPixmap image = m_delegate->dragImageForLineItem(this, lineItem);
    std::unique_ptr<QMimeData> data = m_delegate->pasteboardForDraggedLineItem(this, lineItem);
    if (!data)
        return;
    // Deleted by Qt once the drag ends.
    auto *drag = new QDrag(m_view);
    drag->setMimeData(data.release());
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(event->position().toPoint() + QPoint(1, 1));
    }
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
// -- end register drag and drop

mirvo::UserDefaults &QVTTransactionEditorController::userDefaults() const
{
    return m_defaults ? *m_defaults : mirvo::UserDefaults::standardUserDefaults();
}

bool QVTTransactionEditorController::attachmentEditorIsOpen() const
{
    return m_hooks.fileAttachmentEditorIsOpen && m_hooks.fileAttachmentEditorIsOpen();
}

// ---- the line item and editing ---------------------------------------------------------------

void QVTTransactionEditorController::setOriginalItem(QVTLineItem *lineItem)
{
    if (lineItem == originalItem())
        return;
    setEditing(false);
    m_session.setOriginalItem(lineItem);
    showLineItem();
    if (m_hooks.clearAutofillColors)
        m_hooks.clearAutofillColors();
}

void QVTTransactionEditorController::showLineItem()
{
    // Fields binder: fills the fields, keeping what is being typed, and
    // counts its edited flags from here.
    if (m_fieldsBinder)
        m_fieldsBinder->lineItemShown();
    else
        view()->showLineItem(editorItem());
    // QVTTransactionEditorControlsBinder
    m_controlsBinder->reloadControls();
    if (m_hooks.reloadDetailsContent)
        m_hooks.reloadDetailsContent();
}

void QVTTransactionEditorController::setEditing(bool flag)
{
    if (editing() == flag)
        return;
    QVTTransactionEditorLayoutHelper &helper = view()->helper();
    // Save and revert are enabled while there is a copy to save or revert.
    view()->setDirty(flag && originalItem());
    if (flag && originalItem()) {
        helper.setShowEditingControlls(true);
        if (m_session.beginEditing()) {
            showLineItem();
            if (!attachmentEditorIsOpen() && m_delegate)
                m_delegate->objectDidBeginEditing(this);
        } else {
            helper.setShowEditingControlls(false);
            view()->setDirty(false);
        }
    } else {
        helper.setShowEditingControlls(false);
        if (m_hooks.willEndEditing)
            m_hooks.willEndEditing();
        m_session.endEditing();
        showLineItem();
        if (!attachmentEditorIsOpen() && m_delegate)
            m_delegate->objectDidEndEditing(this);
    }
    view()->relayout();
    adjustEditorHeight();
}

void QVTTransactionEditorController::setEditingNewTransaction(bool flag)
{
    m_editingNewTransaction = flag;
    m_newTransactionUndoStep = 0;
    const QVTLineItem *lineItem = originalItem();
    mirvo::ManagedObjectContext *context = lineItem ? lineItem->managedObjectContext() : nullptr;
    if (flag && context && context->undoManager())
        m_newTransactionUndoStep = context->undoManager()->openStepSerial();
}

bool QVTTransactionEditorController::hasUnsavedEdits() const
{
    if (editing())
        return true;
    return attachmentEditorIsOpen() && m_hooks.fileAttachmentEditorEdited && m_hooks.fileAttachmentEditorEdited();
}

bool QVTTransactionEditorController::isUntouchedNewTransaction() const
{
    if (!m_editingNewTransaction || !editing())
        return false;
    // The copy starts with nothing to undo: any change kept since is one.
    const mirvo::UndoManager *undo = undoManager();
    if (undo && undo->canUndo())
        return false;
    return !m_fieldsBinder || !m_fieldsBinder->hasTypedText();
}

// ---- the begin-editing gate ------------------------------------------------------------------

QVTTransactionEditorAlertState QVTTransactionEditorController::transactionEditorAlertState() const
{
    const QVTLineItem *lineItem = editorItem();
    return lineItem ? QVTTransactionEditorWarning::alertState(*lineItem) : QVTTransactionEditorAlertState::Ordinary;
}

std::optional<QVTTransactionEditorAlertState> QVTTransactionEditorController::warningDue() const
{
    return m_warning.warningDue(editorItem(), m_editingNewTransaction, userDefaults());
}

bool QVTTransactionEditorController::requestEditing(std::function<void()> repeat)
{
    if (editing())
        return true;
    if (!originalItem() || m_warningBox)
        return false;
    if (const std::optional<QVTTransactionEditorAlertState> due = warningDue()) {
        askToBeginEditing(*due, std::move(repeat));
        return false;
    }
    setEditing(true);
    return editing();
}

void QVTTransactionEditorController::askToBeginEditing(QVTTransactionEditorAlertState state, std::function<void()> repeat)
{
    QMessageBox *box = qvtMakeSheetMessageBox(sheetWindow(), QMessageBox::Warning, QVTTransactionEditorWarning::messageText(state),
                                 QVTTransactionEditorWarning::informativeText(state));
    box->setObjectName(QStringLiteral("beginEditingWarning"));
    QPushButton *edit = box->addButton(qvtLocalizedString(QStringLiteral("Edit")), QMessageBox::AcceptRole);
    box->addButton(qvtLocalizedString(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(edit);
    box->setCheckBox(new QCheckBox(qvtLocalizedString(QStringLiteral("Do not show this message again")), box));
    QObject::connect(box, &QMessageBox::finished, this, [this, box, edit, state, repeat = std::move(repeat)] {
        m_warningBox = nullptr;
        if (box->clickedButton() != edit) {
            // Cancel takes back what was typed toward the edit.
            m_typedOn.clear();
            return;
        }
        if (box->checkBox()->isChecked())
            userDefaults().setBool(false, QVTTransactionEditorDefaults::warningKey(state));
        setEditing(true);
        if (editing() && repeat)
            repeat();
        replayTypedOn();
    });
    m_warningBox = box;
    m_typedOn.clear();
    // Shown once the typing pauses: the keys typed on are the field's.
    QVTMTypingPause::openWhenTypingPauses(box);
}

bool QVTTransactionEditorController::isEditingField(QWidget *widget) const
{
    if (m_hooks.isEditingField)
        return m_hooks.isEditingField(widget);
    if (widget == m_view || qobject_cast<QAbstractButton *>(widget))
        return false;
    // The balance and the suppressed line's amounts are only shown.
    if (const auto *line = qobject_cast<QLineEdit *>(widget); line && line->isReadOnly())
        return false;
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) || qobject_cast<QAbstractSpinBox *>(widget)
        || qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget)
        || qobject_cast<QAbstractItemView *>(widget))
        return true;
    // The viewport of a split-line table or a text view.
    QWidget *parent = widget->parentWidget();
    return parent && parent != m_view && isEditingField(parent);
}

bool QVTTransactionEditorController::isEditingEvent(QWidget *widget, QEvent *event) const
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return isEditingField(widget) && isTypingKey(*static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click only puts the caret in a text field, and a pop-up's
        // choice asks for itself: the first key or choice is the change.
        return isEditingField(widget) && !qobject_cast<QLineEdit *>(widget) && !qobject_cast<QComboBox *>(widget);
    case QEvent::InputMethod: {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        return isEditingField(widget) && !(input->commitString().isEmpty() && input->preeditString().isEmpty());
    }
    default:
        return false;
    }
}

bool QVTTransactionEditorController::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::InputMethod)
        return false;
    if (!m_view || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget != m_view && !m_view->isAncestorOf(widget))
        return false;
    if (editing())
        return handleUndoKey(widget, event);
    if (!originalItem())
        return false;
    if (m_warningBox && event->spontaneous() && (type == QEvent::KeyPress || type == QEvent::InputMethod)) {
        // Typed on before the warning showed: kept, in order, for the
        // field once Edit answers it; no key of them answers the warning.
        // (A key a control sends on, as a completion list does, is not typed.)
        m_typedOn.append(std::shared_ptr<QEvent>(event->clone()));
        return true;
    }
    // -- QVTTransactionEditorDetailsBinder: in the details table only what
    // opens a cell changes the transaction, not moving about in it.
    int row = -1;
    int column = -1;
    const auto tableEvent = m_detailsBinder->tableEvent(widget, event, &row, &column);
    using TableEvent = QVTTransactionEditorDetailsBinder::TableEvent;
    if (tableEvent == TableEvent::Browses || (tableEvent == TableEvent::Elsewhere && !isEditingEvent(widget, event)))
        return false;
    if (m_warningBox)
        return true;
    const std::optional<QVTTransactionEditorAlertState> due = warningDue();
    if (tableEvent == TableEvent::ClickOpensCell) {
        // Editing puts the copy's lines in the table: the click itself
        // would land on rows that went, so the cell is opened instead.
        if (!due) {
            setEditing(true);
            m_detailsBinder->openCell(row, column);
            return true;
        }
        // After the warning has gone, which hands the focus back as it found it.
        askToBeginEditing(*due, [this, row, column] {
            QMetaObject::invokeMethod(this, [this, row, column] { m_detailsBinder->openCell(row, column); },
                                      Qt::QueuedConnection);
        });
        return true;
    }
    // -- end QVTTransactionEditorDetailsBinder
    if (!due) {
        setEditing(true);
        return false;
    }
    // Held back until the warning is answered, then sent again to the
    // field as it stood: editing shows the copy's values, which would
    // otherwise take the selection the key was typed over.
    std::shared_ptr<QEvent> copy(event->clone());
    const QPointer<QWidget> target(widget);
    std::optional<HeldFieldState> field;
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        field = HeldFieldState{line->text(), line->selectionStart(), int(line->selectedText().size()), line->cursorPosition()};
    askToBeginEditing(*due, [this, target, copy, field] { replayEvent(target, copy, field); });
    return true;
}

void QVTTransactionEditorController::replayEvent(const QPointer<QWidget> &target, const std::shared_ptr<QEvent> &event,
                                                 const std::optional<HeldFieldState> &field)
{
    if (!target)
        return;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) {
        // After the refresh editing queued and the sheet's own hand-back
        // of the focus, so that the key meets the field as it was.
        QMetaObject::invokeMethod(this, [this, target, event, field] {
            if (!target || !editing())
                return;
            target->setFocus(Qt::OtherFocusReason);
            if (auto *line = qobject_cast<QLineEdit *>(target.data()); line && field && line->text() == field->text) {
                if (field->selectionLength > 0)
                    line->setSelection(field->selectionStart, field->selectionLength);
                else
                    line->setCursorPosition(field->cursorPosition);
            }
            std::unique_ptr<QEvent> again(event->clone());
            QCoreApplication::sendEvent(target, again.get());
        }, Qt::QueuedConnection);
        return;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<const QMouseEvent *>(event.get());
        // After the warning has gone, which hands the focus back as it found it.
        if (target->focusPolicy() & Qt::ClickFocus) {
            QMetaObject::invokeMethod(
                target, [target] { if (target) target->setFocus(Qt::MouseFocusReason); }, Qt::QueuedConnection);
        }
        QCoreApplication::postEvent(target, mouse->clone());
        // The button went up while the warning was up.
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, mouse->position(),
                                                            mouse->scenePosition(), mouse->globalPosition(),
                                                            mouse->button(), Qt::NoButton, mouse->modifiers(),
                                                            mouse->pointingDevice()));
        return;
    }
    QCoreApplication::postEvent(target, event->clone());
}

void QVTTransactionEditorController::replayTypedOn()
{
    // After the first key's own replay, each to the field that has the
    // keys by then (a Tab among them moves on, as it did for the typist).
    QMetaObject::invokeMethod(this, [this, keys = std::exchange(m_typedOn, {})] {
        for (const std::shared_ptr<QEvent> &key : keys) {
            // The window's own: it may not have the keys back from the warning yet.
            QWidget *field = m_view ? m_view->window()->focusWidget() : nullptr;
            if (!editing() || !field || !m_view->isAncestorOf(field))
                return;
            std::unique_ptr<QEvent> again(key->clone());
            QCoreApplication::sendEvent(field, again.get());
        }
    }, Qt::QueuedConnection);
}

bool QVTTransactionEditorController::handleUndoKey(QWidget *widget, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool isUndo = key->matches(QKeySequence::Undo);
    const bool isRedo = key->matches(QKeySequence::Redo);
    if ((!isUndo && !isRedo) || fieldHasOwnUndo(widget, isRedo))
        return false;
    if (isUndo)
        undo();
    else
        redo();
    return true;
}

void QVTTransactionEditorController::undo()
{
    if (mirvo::UndoManager *manager = undoManager(); manager && manager->canUndo()) {
        manager->undo();
        showLineItem();
    }
}

void QVTTransactionEditorController::setEditActionName(const QString &name)
{
    mirvo::UndoManager *manager = undoManager();
    if (!manager)
        return;
    // The copy's changes become its step when they are processed: now,
    // so that the name goes to them.
    if (QVTAccountsPackage *package = editingPackage(); package && package->managedObjectContext())
        package->managedObjectContext()->processPendingChanges();
    manager->setActionName(name);
}

void QVTTransactionEditorController::redo()
{
    if (mirvo::UndoManager *manager = undoManager(); manager && manager->canRedo()) {
        manager->redo();
        showLineItem();
    }
}

// ---- commit and discard ----------------------------------------------------------------------

bool QVTTransactionEditorController::commitChanges()
{
    // Without a copy there is nothing to copy back (an attachment editor's
    // changes are its own to save).
    if (!editing())
        return true;
    m_session.updatePayee = m_hooks.updatePayee;
    m_session.didDropSplitLines = m_hooks.updateControlsEnabling;
    QVTLineItem *lineItem = originalItem();
    // The copy back, the payee it memorizes and what the host does on
    // hearing of it (its save) are one step for Undo, named for the change;
    // for a transaction created for entry, the same step as its insertion,
    // so that Undo never leaves an empty transaction behind.
    mirvo::ManagedObjectContext *context = lineItem ? lineItem->managedObjectContext() : nullptr;
    mirvo::UndoManager *undo = context ? context->undoManager() : nullptr;
    const bool joinsInsertion = undo && m_editingNewTransaction && undo->reopenStep(m_newTransactionUndoStep);
    if (undo)
        undo->beginUndoGrouping();
    mirvo::Error error;
    const bool committed = m_session.commitChanges(&error);
    if (m_hooks.clearAutofillColors)
        m_hooks.clearAutofillColors();
    if (!committed) {
        // Nothing of a refused commit is left for Undo to meet.
        if (undo) {
            undo->revertOpenGroup();
            if (joinsInsertion)
                undo->endUndoGrouping();
        }
        showLineItem();
        presentCommitError(error);
        return false;
    }
    if (m_delegate)
        m_delegate->transactionEditorControllerDidEdit(this, true, lineItem);
    if (undo) {
        undo->setActionName(qvtLocalizedString(QStringLiteral("Transaction Change")));
        undo->endUndoGrouping();
        if (joinsInsertion)
            undo->endUndoGrouping();
    }
    setEditing(false);
    setEditingNewTransaction(false);
    return true;
}

void QVTTransactionEditorController::presentCommitError(const mirvo::Error &error)
{
    QMessageBox *box = qvtMakeSheetMessageBox(sheetWindow(), QMessageBox::Warning, error.localizedDescription(), error.localizedRecoverySuggestion());
    box->setObjectName(QStringLiteral("commitError"));
    box->setIcon(QMessageBox::Critical);
    box->addButton(QMessageBox::Ok);
    box->open();
}

bool QVTTransactionEditorController::endFieldEditing()
{
    if (m_hooks.endFieldEditing)
        return m_hooks.endFieldEditing();
    QWidget *focus = QApplication::focusWidget();
    if (!m_view || !focus || focus == m_view || !m_view->isAncestorOf(focus))
        return true;
    if (const auto *line = qobject_cast<QLineEdit *>(focus); line && !line->hasAcceptableInput())
        return false;
    m_view->setFocus(Qt::OtherFocusReason);
    return true;
}

void QVTTransactionEditorController::saveChanges()
{
    if (endFieldEditing())
        commitChanges();
}

void QVTTransactionEditorController::discardEditing()
{
    if (attachmentEditorIsOpen() && m_hooks.cancelFileAttachmentEditor)
        m_hooks.cancelFileAttachmentEditor();
    if (m_hooks.discardFieldEditing)
        m_hooks.discardFieldEditing();
    setEditing(false);
}

void QVTTransactionEditorController::discardChanges()
{
    QVTLineItem *lineItem = originalItem();
    discardEditing();
    if (m_hooks.clearAutofillColors)
        m_hooks.clearAutofillColors();
    if (m_delegate)
        m_delegate->transactionEditorControllerDidEdit(this, false, lineItem);
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
    setEditingNewTransaction(false);
}

bool QVTTransactionEditorController::closeFileAttachmentEditor()
{
    if (!attachmentEditorIsOpen())
        return true;
    return !m_hooks.closeFileAttachmentEditor || m_hooks.closeFileAttachmentEditor();
}

bool QVTTransactionEditorController::commitEditing()
{
    if (!closeFileAttachmentEditor() || !endFieldEditing())
        return false;
    if (!hasUnsavedEdits())
        return true;
    commitEditingWithCompletion(nullptr);
    return false;
}

void QVTTransactionEditorController::commitEditingWithCompletion(const std::function<void(bool)> &didCommit)
{
    const auto report = [didCommit](bool committed) {
        if (didCommit)
            didCommit(committed);
    };
    if (m_saveBox || !closeFileAttachmentEditor()) {
        report(false);
        return;
    }
    const bool fieldsEnded = endFieldEditing();
    if (!fieldsEnded || !editing()) {
        report(fieldsEnded);
        return;
    }
    QMessageBox *box = qvtMakeSheetMessageBox(sheetWindow(), QMessageBox::Warning, qvtLocalizedString(QStringLiteral("Save Transaction Changes?")),
                                 qvtLocalizedString(QStringLiteral("Would you like to save the changes to this transaction?")));
    box->setObjectName(QStringLiteral("saveChangesAlert"));
    QPushButton *save = box->addButton(qvtLocalizedString(QStringLiteral("Save")), QMessageBox::AcceptRole);
    QPushButton *discard = box->addButton(qvtLocalizedString(QStringLiteral("Discard")), QMessageBox::DestructiveRole);
    box->addButton(qvtLocalizedString(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(save);
    QObject::connect(box, &QMessageBox::finished, this, [this, box, save, discard, report] {
        bool result = false;
        if (box->clickedButton() == save) {
            result = commitChanges();
        } else if (box->clickedButton() == discard) {
            // As the revert button: the host hears of it, and takes back a
            // new transaction that was never saved.
            discardChanges();
            result = true;
        }
        report(result);
    });
    m_saveBox = box;
    box->open();
}

// ---- layout and views ------------------------------------------------------------------------

QWidget *QVTTransactionEditorController::sheetWindow()
{
    return m_view ? m_view->window() : nullptr;
}

bool QVTTransactionEditorController::showRunningBalance() const
{
    return m_view ? m_view->helper().showRunningBalance() : false;
}

void QVTTransactionEditorController::setShowRunningBalance(bool show)
{
    QVTTransactionEditorFrameView *frameView = view();
    if (frameView->helper().showRunningBalance() == show)
        return;
    frameView->helper().setShowRunningBalance(show);
    frameView->relayout();
}

void QVTTransactionEditorController::adjustEditorHeight()
{
    QVTTransactionEditorFrameView *frameView = view();
    const double height = frameView->helper().editorHeight();
    if (m_delegate) {
        m_delegate->transactionEditorControllerNeedsViewHeightChange(this, frameView, height);
        return;
    }
    frameView->resizeFrame(QRect(frameView->pos(), QSize(frameView->width(), int(std::lround(height)))), true);
}

// -- QVTTransactionEditorDetailsBinder
QVTLineItem *QVTTransactionEditorController::selectedDetailLineItem() const
{
    return m_detailsBinder->selectedDetailLineItem();
}
// -- end QVTTransactionEditorDetailsBinder

void QVTTransactionEditorController::releaseViews()
{
    discardEditing();
    m_session.setOriginalItem(nullptr);
    delete m_view.data();
}
