#pragma once

#include "QVTTransactionEditorSession.h"
#include "QVTTransactionEditorWarning.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QEvent;
class QMessageBox;
class QMouseEvent;
class QVTLineItem;
class QVTTransactionEditorControlsBinder;
class QVTTransactionEditorControllerDelegate;
class QVTTransactionEditorDetailsBinder;
class QVTTransactionEditorFieldsBinder;
class QVTTransactionEditorFrameView;
class QVTTransactionEditorUndoCommands;
class QWidget;

namespace mirvo {
class UndoManager;
class UserDefaults;
} // namespace mirvo

// The in-place transaction editor of the register. It shows the register
// line item of the document's package until the first change; then, past
// the warning the line item's kind may call for, it edits a copy in a
// scratch pad (its session), which a commit copies back and a discard
// throws away. Its host is told through the delegate.
//
// The first key, click or input-method event in an editing field while not
// editing is held back: with a warning due it waits for the warning and is
// sent again to the same widget after "Edit"; without one, editing begins
// and the event goes on.
class QVTTransactionEditorController : public QObject
{
public:
    // What the editor's neighbours do; each may be left empty.
    struct Hooks
    {
        // The payee memory, after every attempted copy back.
        std::function<void(const QString &payee, QVTLineItem *mainLineItem)> updatePayee;
        std::function<void()> clearAutofillColors;
        std::function<void()> updateControlsEnabling;
        // The split lines' details content, after the line item shown changed.
        std::function<void()> reloadDetailsContent;
        // Editing is about to end: whatever holds the copy lets go before
        // its scratch pad goes.
        std::function<void()> willEndEditing;
        // The attachment editor: none open when these are empty.
        std::function<bool()> fileAttachmentEditorIsOpen;
        std::function<bool()> fileAttachmentEditorEdited;
        // Commits the attachment editor's changes and closes it; false when it refuses.
        std::function<bool()> closeFileAttachmentEditor;
        std::function<void()> cancelFileAttachmentEditor;
        // The focused field ends its editing; false when it refuses (its
        // text is invalid) and keeps the focus. Empty: a line edit with an
        // unacceptable text refuses, any other field hands the focus to the view.
        std::function<bool()> endFieldEditing;
        std::function<void()> discardFieldEditing;
        // Whether events into `widget` change the transaction. Empty: text
        // fields, pop-ups, spin boxes and item views do, buttons do not.
        std::function<bool(QWidget *widget)> isEditingField;
    };

    QVTTransactionEditorController();
    // Commits with `copyBack` instead of the package's transaction copy.
    explicit QVTTransactionEditorController(QVTTransactionEditorSession::TransactionCopier copyBack);
    ~QVTTransactionEditorController() override;
    QVTTransactionEditorController(const QVTTransactionEditorController &) = delete;
    QVTTransactionEditorController &operator=(const QVTTransactionEditorController &) = delete;

    // Made on first use; owned by the widget it is placed in.
    QVTTransactionEditorFrameView *view();

    QVTTransactionEditorControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTTransactionEditorControllerDelegate *delegate) { m_delegate = delegate; }
    Hooks &hooks() { return m_hooks; }
    // The standard defaults unless set; not owned.
    void setUserDefaults(mirvo::UserDefaults *defaults) { m_defaults = defaults; }

    QVTLineItem *originalItem() const { return m_session.originalItem(); }
    // Ends an edit without committing; nothing happens for the item shown.
    void setOriginalItem(QVTLineItem *lineItem);
    // The copy while editing, else the original.
    QVTLineItem *editorItem() const { return m_session.editorItem(); }
    QVTAccountsPackage *editingPackage() const { return m_session.editingPackage(); }

    bool editingNewTransaction() const { return m_editingNewTransaction; }
    // Set by the host right after it inserted the transaction: the
    // document's step being recorded then is the insertion, which the
    // commit joins, so that a typed entry is one step for Undo.
    void setEditingNewTransaction(bool flag);
    // The document's undo step that inserted the transaction created for
    // entry (0: none known): a discarded entry takes it back.
    quint64 newTransactionUndoStep() const { return m_newTransactionUndoStep; }

    bool editing() const { return m_session.isEditing(); }
    void setEditing(bool flag);
    // Begins editing without a warning (a new transaction).
    void startEditing() { setEditing(true); }
    bool hasUnsavedEdits() const;
    // Editing a transaction created for entry that nothing was typed into,
    // chosen or changed in yet.
    bool isUntouchedNewTransaction() const;

    // The gate of actions other than typing and clicking (pop-ups, split
    // line commands): true when the action may go on now. Otherwise a
    // warning is up, and `repeat` runs after "Edit" once editing began.
    bool requestEditing(std::function<void()> repeat);
    std::optional<QVTTransactionEditorAlertState> warningDue() const;
    QVTTransactionEditorAlertState transactionEditorAlertState() const;

    // Copies the edit back; false (editing on, the error in a sheet) when it fails.
    bool commitChanges();
    // The save button: the focused field ends its editing first.
    void saveChanges();
    // The revert button.
    void discardChanges();
    void discardEditing();
    // The host's commit: true when nothing is left to save; with unsaved
    // edits the save-changes question is asked and the answer is false.
    bool commitEditing();
    // Asks whether to save the changes (when there are) and reports once
    // with true when they were saved or discarded. Discard is the revert
    // button's discardChanges.
    void commitEditingWithCompletion(const std::function<void(bool committed)> &didCommit);
    bool closeFileAttachmentEditor();

    // Undo and redo of changes to the copy, while editing.
    mirvo::UndoManager *undoManager() const { return m_session.undoManager(); }
    void undo();
    void redo();
    // Names the step just recorded in the copy, as Edit > Undo shows it.
    void setEditActionName(const QString &name);

    bool warnBeforeEditingAll() const { return m_warning.warnBeforeEditingAll; }
    void setWarnBeforeEditingAll(bool warn) { m_warning.warnBeforeEditingAll = warn; }
    bool warnBeforeEditingCleared() const { return m_warning.warnBeforeEditingCleared; }
    void setWarnBeforeEditingCleared(bool warn) { m_warning.warnBeforeEditingCleared = warn; }
    bool warnBeforeEditingReconciled() const { return m_warning.warnBeforeEditingReconciled; }
    void setWarnBeforeEditingReconciled(bool warn) { m_warning.warnBeforeEditingReconciled = warn; }

    bool showRunningBalance() const;
    void setShowRunningBalance(bool show);
    void adjustEditorHeight();
    // The host's views go: the edit is discarded and the line item let go.
    void releaseViews();

    // QVTTransactionEditorControlsBinder: the pop-ups, cleared button, enabling and layout flags.
    QVTTransactionEditorControlsBinder *controlsBinder() const { return m_controlsBinder.get(); }
    // -- QVTTransactionEditorDetailsBinder: the split lines in the details table.
    QVTTransactionEditorDetailsBinder &detailsBinder() { return *m_detailsBinder; }
    // The document's line item of the last split line selected in the details.
    QVTLineItem *selectedDetailLineItem() const;

    // Ends the typing in the focused field (the text goes into the edited
    // transaction, which stays in editing); false, after the field's
    // sentence, when its text cannot be taken: the field keeps the focus.
    bool endFieldEditing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    mirvo::UserDefaults &userDefaults() const;
    void connectView();
    // -- register drag and drop: the view's drag starts a drag of the line item.
    void dragLineItem(QMouseEvent *event);
    bool attachmentEditorIsOpen() const;
    bool isEditingField(QWidget *widget) const;
    bool isEditingEvent(QWidget *widget, QEvent *event) const;
    bool handleUndoKey(QWidget *widget, QEvent *event);
    void showLineItem();
    void askToBeginEditing(QVTTransactionEditorAlertState state, std::function<void()> repeat);
    // What a text field held when its first key was held back.
    struct HeldFieldState
    {
        QString text;
        int selectionStart = -1;
        int selectionLength = 0;
        int cursorPosition = 0;
    };
    void replayEvent(const QPointer<QWidget> &target, const std::shared_ptr<QEvent> &event,
                     const std::optional<HeldFieldState> &field = std::nullopt);
    void replayTypedOn();
    void presentCommitError(const mirvo::Error &error);
    QWidget *sheetWindow();

    QVTTransactionEditorSession m_session;
    QVTTransactionEditorWarning m_warning;
    Hooks m_hooks;
    QVTTransactionEditorControllerDelegate *m_delegate = nullptr;
    mirvo::UserDefaults *m_defaults = nullptr;
    // Edit > Undo and Redo while editing; the view answers them with these.
    std::unique_ptr<QVTTransactionEditorUndoCommands> m_undoCommands;
    QPointer<QVTTransactionEditorFrameView> m_view;
    QPointer<QMessageBox> m_warningBox;
    // The keys typed on while the warning waited to show or be answered.
    QList<std::shared_ptr<QEvent>> m_typedOn;
    QPointer<QMessageBox> m_saveBox;
    bool m_editingNewTransaction = false;
    quint64 m_newTransactionUndoStep = 0;
    // QVTTransactionEditorControlsBinder
    std::unique_ptr<QVTTransactionEditorControlsBinder> m_controlsBinder;
    // -- QVTTransactionEditorDetailsBinder (last: it goes before the session).
    std::unique_ptr<QVTTransactionEditorDetailsBinder> m_detailsBinder;
    // Fields binder: made with the view, its parent.
    QPointer<QVTTransactionEditorFieldsBinder> m_fieldsBinder;
};
