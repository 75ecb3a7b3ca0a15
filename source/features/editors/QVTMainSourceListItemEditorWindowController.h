#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>

class QBoxLayout;
class QVTAccountsPackage;
class QVTGroupAccount;
class QVTMainSourceListItemEditorWindowController;
class QVTMPopupWindow;
class QVTPrimaryAccount;
class QVTBudget;
class QVTReport;
class QVTSmartAccount;
class QWidget;

// What an item editor tells the one that opened it (the source list). Every
// operation is optional: the defaults answer as an absent delegate would.
// A delegate that lets go of the editor when told it closed uses deleteLater.
class QVTMainSourceListItemEditorDelegate
{
public:
    virtual ~QVTMainSourceListItemEditorDelegate() = default;

    // May the window close.
    virtual bool mainSourceListItemEditorWindowWillClose(QVTMainSourceListItemEditorWindowController *) { return true; }
    virtual void mainSourceListItemEditorWindowDidClose(QVTMainSourceListItemEditorWindowController *) { }
    virtual void mainSourceListItemEditorDidBeginEditng(QVTMainSourceListItemEditorWindowController *) { }
    virtual void mainSourceListItemEditorDidEndEditng(QVTMainSourceListItemEditorWindowController *) { }

    // The outcome of each kind of editor: did it commit, and the item of
    // the document's main context.
    virtual void primaryAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *, bool,
                                                                QVTPrimaryAccount *)
    {
    }
    virtual void groupAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *, bool,
                                                              QVTGroupAccount *)
    {
    }
    virtual void smartAccountEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *, bool,
                                                              QVTSmartAccount *)
    {
    }
    virtual void reportEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *, bool, QVTReport *)
    {
    }
    virtual void budgetEditorControllerDidCommitChanges(QVTMainSourceListItemEditorWindowController *, bool, QVTBudget *)
    {
    }
};

// The base of the editors that open attached to the main window beside a
// source-list row. An editor edits a copy of its item in a scratch-pad
// package made when the editor is; Save copies the copy back into the
// document's main context, Cancel drops the scratch pad. One editor serves
// one edit: after it closed it holds no scratch pad.
class QVTMainSourceListItemEditorWindowController : public QObject
{
    Q_OBJECT

public:
    // The callback of commitEditingWithDelegate: the editor and whether it
    // committed.
    using CommitCallback = std::function<void(QVTMainSourceListItemEditorWindowController *, bool)>;

    explicit QVTMainSourceListItemEditorWindowController(std::shared_ptr<QVTAccountsPackage> accountsPackage,
                                                         QObject *parent = nullptr);
    ~QVTMainSourceListItemEditorWindowController() override;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratchPadAccountsPackage.get(); }
    const std::shared_ptr<QVTAccountsPackage> &sharedScratchPadAccountsPackage() const { return m_scratchPadAccountsPackage; }

    QVTMainSourceListItemEditorDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTMainSourceListItemEditorDelegate *delegate) { m_delegate = delegate; }

    // The informative text of the save-changes alert.
    virtual QString saveChangesDialog() const;

    // The pop-up window, made on first use around the editor's view.
    QVTMPopupWindow *window();
    bool isWindowLoaded() const { return !m_window.isNull(); }
    bool isWindowVisible() const;

    // Shows the editor attached to the point (in the parent window's
    // coordinates), to the right when there is room.
    virtual void showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point);

    // The window's buttons.
    virtual void save();
    virtual void cancel();

    virtual bool canCloseWindow();
    virtual void closeWindow();

    // The editing protocol. commitEditing answers YES only when nothing is
    // edited; with edits it asks Save / Discard / Cancel and answers NO.
    virtual bool commitEditing();
    virtual void commitEditingWithDelegate(CommitCallback callback);
    virtual void discardEditing();

    bool edited() const { return m_edited; }
    virtual void setEdited(bool edited);
    // A text field of the editor began editing.
    void controlTextDidBeginEditing() { setEdited(true); }

protected:
    // The delegate's operation that hears the outcome of one kind of editor.
    template <typename Item>
    using DidCommitChanges =
        void (QVTMainSourceListItemEditorDelegate::*)(QVTMainSourceListItemEditorWindowController *, bool, Item *);

    // The delegate hears the outcome of a save, then the window closes as
    // after any save (unless the delegate let go of the editor).
    template <typename Item>
    void reportSaveAndClose(bool saved, Item *item, DidCommitChanges<Item> didCommitChanges)
    {
        QPointer<QVTMainSourceListItemEditorWindowController> self(this);
        if (m_delegate)
            (m_delegate->*didCommitChanges)(this, saved, item);
        if (self)
            QVTMainSourceListItemEditorWindowController::save();
    }
    // Cancels, then tells the delegate that nothing of the item was committed.
    template <typename Item>
    void cancelAndReport(Item *item, DidCommitChanges<Item> didCommitChanges)
    {
        QPointer<QVTMainSourceListItemEditorWindowController> self(this);
        QVTMainSourceListItemEditorWindowController::cancel();
        if (self && m_delegate)
            (m_delegate->*didCommitChanges)(this, false, item);
    }

    // The Cancel and Save buttons at the foot of an editor's view; Save is
    // the default button.
    void addCancelAndSaveButtons(QBoxLayout *layout);

    bool eventFilter(QObject *watched, QEvent *event) override;
    // The view the pop-up window carries; made once.
    virtual QWidget *loadContentView() = 0;
    // Ends field editing in the window; false when a field refuses.
    bool makeWindowFirstResponder();
    // Runs the save-changes alert when committing with edits.
    virtual void editorDidCommit(bool didCommit, const CommitCallback &callback);
    // The answer of the save-changes alert: 0 Save, 1 Discard, 2 Cancel.
    virtual void saveAlertDidEnd(int returnCode, const CommitCallback &callback);

private:
    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    std::shared_ptr<QVTAccountsPackage> m_scratchPadAccountsPackage;
    QVTMainSourceListItemEditorDelegate *m_delegate = nullptr;
    QPointer<QVTMPopupWindow> m_window;
    bool m_edited = false;
};
