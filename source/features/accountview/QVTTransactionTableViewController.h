#pragma once

#include "QVTAccountAspectViewController.h"
#include "QVTRegisterDragAndDrop.h"
// Register commands
#include "QVTRegisterCommands.h"
#include "QVTRegisterContextMenu.h"
#include "QVTTransactionEditorControllerDelegate.h"
#include "QVTTransactionTableSorting.h"

#include "notifications/ObserverToken.h"
#include "store/ObjectID.h"

#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

class QCheckBox;
class QVTRegisterOverlayText;
class QVTStatement;
class QVTTransactionEditorController;
class QVTTransactionEditorAttachmentEditing; // -- attachments
class QVTTransactionTableHeaderView;
class QVTTransactionTableModel;
class QVTTransactionTableOverlayView;
class QVTTransactionTableView;
class QVTTransactionTableViewCell;
class QVTTransactionTableViewCheckboxCell;
class QVTTransactionTableViewControllerDelegate;

// The register: one row per line item, sorted from its two-line header,
// with the in-place editor over the selected row, so that selecting a row
// is the first step of every transaction edit. The account view makes one
// per register; reconciliation, the import review and the due schedules'
// sheet embed their own.
//
// Style 0 is the plain register; style 1 adds a tick-box column and a tick
// box in the editor (the import review ticks what to import with them).
class QVTTransactionTableViewController : public QVTAccountAspectViewController,
                                          public QVTTransactionEditorControllerDelegate
{
public:
    static constexpr int kNoRow = -1;

    QVTTransactionTableViewController();
    ~QVTTransactionTableViewController() override;

    QVTTransactionTableView *lineItemTableView();
    QVTTransactionEditorController *transactionEditorController() const { return m_editor.get(); }
    QWidget *editorView() const;
    QVTTransactionTableHeaderView *headerView() const;
    QVTTransactionTableViewCell *lineItemCell() const;
    QVTTransactionTableOverlayView *overlayView() const;

    QVTTransactionTableViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTTransactionTableViewControllerDelegate *delegate) { m_delegate = delegate; }

    // The arranged rows; null outside them, and -1 for a line item that is no row.
    QVTLineItem *lineItemForTableRow(int row) const;
    int tableRowForLineItem(const QVTLineItem *lineItem) const;
    // The selected rows in ascending order, each once.
    QList<int> selectedTableRows() const;
    const QList<QVTLineItem *> &arrangedLineItems() const;
    // The row the editor covers, kNoRow while it is hidden.
    int editingRow() const { return m_editingRow; }

    // The aspect.
    void releaseViews() override;
    void setPrimaryAccount(QVTPrimaryAccount *account) override;
    void setVisibleLineItems(const QList<QVTLineItem *> &lineItems) override;
    bool selectLineItems(const QList<QVTLineItem *> &lineItems) override;
    QList<QVTLineItem *> selectedLineItems() const override { return m_selectedLineItems; }
    QList<QVTLineItem *> operationalLineItems() const override;
    bool beginEditingLineItem(QVTLineItem *lineItem, bool newTransaction) override;
    bool focusUntouchedNewTransaction() override;
    bool saveState(QVariantMap &state) const override;
    void loadState(const QVariantMap &state) override;
    bool commitEditing() override;
    void discardEditing() override;
    bool endFieldEditing() override;
    void commitEditingWithCompletion(const std::function<void(bool committed)> &didCommit) override;
    bool hasUnsavedEdits() const;

    bool showRunningBalance() const { return m_showRunningBalance; }
    void setShowRunningBalance(bool show);
    bool warnBeforeDeleting() const { return m_warnBeforeDeleting; }
    void setWarnBeforeDeleting(bool warn) { m_warnBeforeDeleting = warn; }
    QVTStatement *reconcileStatement() const { return m_reconcileStatement; }
    void setReconcileStatement(QVTStatement *statement) { m_reconcileStatement = statement; }

    int transactionTableViewStyle() const { return m_style; }
    void setTransactionTableViewStyle(int style);
    // The ticked line items (style 1). Setting them tells the delegate nothing.
    const QSet<QVTLineItem *> &selectionLineItems() const { return m_selectionLineItems; }
    void setSelectionLineItems(const QSet<QVTLineItem *> &lineItems);
    // The editor's tick box was clicked.
    void setSelectedLineItemFromSender(bool checked);

    void placeEditorForSelectionChange();
    void selectNextLineItem();
    void selectPreviousLineItem();
    // Asked before every change of the selection: with unsaved edits the
    // editor's commit starts and the change is refused.
    bool selectionShouldChange();

    // Sorting: the state is the core's; the rows follow it.
    QVTTransactionTableSorting &sorting() { return m_sorting; }
    const QVTTransactionTableSorting &sorting() const { return m_sorting; }
    void sortBy(int order, bool ascending) { m_sorting.sortBy(order, ascending); }
    void updateTableHeader();
    // The header segment under the click; answered and run by the sorting.
    bool willClickInTransactionTable(int field) const;
    void didClickInTransactionTable(int field);

    // Register commands: deletion, the jump to a transfer and the cleared
    // glyph's click are theirs; the context menu sends the account commands.
    QVTRegisterCommands &registerCommands() { return m_registerCommands; }
    QVTRegisterContextMenu *contextMenu() const { return m_contextMenu; }
    void deleteLineItem() { m_registerCommands.deleteLineItem(); }
    void goToCategoryOfSelectedTransaction() { m_registerCommands.goToCategoryOfSelectedTransaction(); }
    // The cleared glyph of a row was clicked.
    virtual void reconsileStateInTableClicked(int row);
    // The overlay shows the first visible row's sorted value while the user scrolls.
    void scrollerContentViewChanged();
    void preferencesChanged();
    // Widens the type column of rows, header and editor alike until the
    // longest type name of the shown language fits in each.
    void fitTransactionTypeColumn();
    // Widens the amount and balance columns to the longest shown.
    void fitAmountColumns();

    // The editor's questions.
    void transactionEditorControllerNeedsViewHeightChange(QVTTransactionEditorController *editor, QWidget *view,
                                                           double height) override;
    void transactionEditorControllerDidEdit(QVTTransactionEditorController *editor, bool committed,
                                            QVTLineItem *lineItem) override;
    QVTStatement *reconsileStatementForTransactionEditorController(QVTTransactionEditorController *editor) override;
    void transactionEditorControllerDidChangeLayout(QVTTransactionEditorController *editor) override;
    void transactionEditorControllerSelectNextTransaction(QVTTransactionEditorController *editor) override;
    void transactionEditorControllerSelectPreviousTransaction(QVTTransactionEditorController *editor) override;

    // -- register drag and drop: rows and the edited transaction drag out;
    // rows of this register, of other registers and receipt files drop in.
    QVTRegisterDragAndDrop &dragAndDrop() { return *m_dragAndDrop; }
    // Register commands: the editor's context menu carries the register's items.
    QMenu *contextualMenuForTransactionEditorController(QVTTransactionEditorController *editor) override;
    void transactionEditorControllerWillShowContextualMenu(QVTTransactionEditorController *editor) override;
    QPixmap dragImageForLineItem(QVTTransactionEditorController *editor, QVTLineItem *lineItem) override;
    std::unique_ptr<QMimeData> pasteboardForDraggedLineItem(QVTTransactionEditorController *editor,
                                                            QVTLineItem *lineItem) override;
    // -- end register drag and drop

    // The row tint: the line item's display colour while
    // "drawCategoryBackgroundColors" is on.
    virtual QColor backgroundColorForLineItem(const QVTLineItem &lineItem, const QString &sectionIdentifier) const;

protected:
    QWidget *makeView() override;

private:
    // The table and its parts belong to the widget the view is placed in,
    // which may delete them before this controller: they are held weakly.
    void rearrange();
    void selectRowAlone(int row);
    void tableViewSelectionDidChange();
    void toggleTickOfRow(int row);
    int rowHeight(int row) const;
    void resizeEditingRow(int row);
    QRect editorFrameForRow(int row) const;
    void showEditorTickBox(bool shown);
    void focusEditor(bool newTransaction);
    void scrollRowIntoView(int row);

    QVTTransactionTableSorting m_sorting;
    std::unique_ptr<QVTTransactionEditorController> m_editor;
    QPointer<QVTTransactionTableView> m_tableView;
    QPointer<QVTTransactionTableModel> m_model;
    QPointer<QVTTransactionTableViewCell> m_rowCell;
    QPointer<QVTTransactionTableViewCheckboxCell> m_checkboxCell;
    QPointer<QVTTransactionTableHeaderView> m_header;
    QPointer<QVTTransactionTableOverlayView> m_overlay;
    QPointer<QCheckBox> m_editorSelectionButton;
    QVTTransactionTableViewControllerDelegate *m_delegate = nullptr;
    QVTStatement *m_reconcileStatement = nullptr;
    QList<QVTLineItem *> m_selectedLineItems;
    // The rows chosen when a refill (a search) left none of them: chosen
    // again when they come back, as long as nothing else was chosen.
    QSet<mirvo::ObjectID> m_choiceHiddenByFilter;
    QSet<QVTLineItem *> m_selectionLineItems;
    int m_editingRow = kNoRow;
    int m_style = 0;
    bool m_showRunningBalance = false;
    bool m_warnBeforeDeleting = true;
    bool m_placingEditor = false;
    std::vector<mirvo::ObserverToken> m_defaultsObservers;
    std::unique_ptr<QVTRegisterOverlayText> m_overlayText;
    // -- register drag and drop
    void connectDragAndDrop();
    void disconnectDragAndDrop();
    std::unique_ptr<QVTRegisterDragAndDrop> m_dragAndDrop = std::make_unique<QVTRegisterDragAndDrop>(*this);
    // -- end register drag and drop
    // -- attachments: the editor's picture opens the attachment editor.
    std::unique_ptr<QVTTransactionEditorAttachmentEditing> m_attachmentEditing;
    // Register commands
    QVTRegisterCommands m_registerCommands{*this};
    QPointer<QVTRegisterContextMenu> m_contextMenu;
};
