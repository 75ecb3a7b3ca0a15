#pragma once

#include <QPointer>

#include <functional>

class QVTLineItem;
class QVTTransactionEditorControllerDelegate;
class QVTTransactionEditorFrameView;
class QWidget;

// The in-place transaction editor of the register, as the register table
// drives it. Stand-in until the editor proper comes: it shows the row's
// fields read-only and never edits, so it has no unsaved edits and every
// commit succeeds.
class QVTTransactionEditorController
{
public:
    QVTTransactionEditorController();
    ~QVTTransactionEditorController();
    QVTTransactionEditorController(const QVTTransactionEditorController &) = delete;
    QVTTransactionEditorController &operator=(const QVTTransactionEditorController &) = delete;

    // Made on first use; owned by the widget it is placed in.
    QVTTransactionEditorFrameView *view();

    QVTTransactionEditorControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTTransactionEditorControllerDelegate *delegate) { m_delegate = delegate; }

    QVTLineItem *originalItem() const { return m_originalItem; }
    void setOriginalItem(QVTLineItem *lineItem);
    // The copy while editing, else the original.
    QVTLineItem *editorItem() const { return m_originalItem; }

    bool editingNewTransaction() const { return m_editingNewTransaction; }
    void setEditingNewTransaction(bool flag) { m_editingNewTransaction = flag; }
    bool editing() const { return false; }
    void startEditing() { }
    bool hasUnsavedEdits() const { return false; }

    bool commitEditing() { return true; }
    void discardEditing() { }
    void commitEditingWithCompletion(const std::function<void(bool committed)> &didCommit);

    bool warnBeforeEditingAll() const { return m_warnAll; }
    void setWarnBeforeEditingAll(bool warn) { m_warnAll = warn; }
    bool warnBeforeEditingCleared() const { return m_warnCleared; }
    void setWarnBeforeEditingCleared(bool warn) { m_warnCleared = warn; }
    bool warnBeforeEditingReconciled() const { return m_warnReconciled; }
    void setWarnBeforeEditingReconciled(bool warn) { m_warnReconciled = warn; }

    bool showRunningBalance() const;
    void setShowRunningBalance(bool show);

private:
    QVTTransactionEditorControllerDelegate *m_delegate = nullptr;
    QPointer<QVTTransactionEditorFrameView> m_view;
    QVTLineItem *m_originalItem = nullptr;
    bool m_editingNewTransaction = false;
    bool m_warnAll = true;
    bool m_warnCleared = true;
    bool m_warnReconciled = true;
};
