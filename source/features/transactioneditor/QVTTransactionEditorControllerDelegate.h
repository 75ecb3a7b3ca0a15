#pragma once

#include <QMimeData>
#include <QPixmap>

#include <memory>

class QMenu;
class QVTLineItem;
class QVTStatement;
class QVTTransactionEditorController;
class QWidget;

// What the in-place editor asks of its host (the register table). The two
// first operations are always answered; the others have empty defaults.
class QVTTransactionEditorControllerDelegate
{
public:
    virtual ~QVTTransactionEditorControllerDelegate() = default;

    // The editor's height must change; `height` is the new total height.
    virtual void transactionEditorControllerNeedsViewHeightChange(QVTTransactionEditorController *editor, QWidget *view,
                                                                   double height) = 0;
    // true after a commit, with the main package's line item; false after
    // the revert button discarded the edit.
    virtual void transactionEditorControllerDidEdit(QVTTransactionEditorController *editor, bool committed,
                                                    QVTLineItem *lineItem) = 0;

    virtual QVTStatement *reconsileStatementForTransactionEditorController(QVTTransactionEditorController *) { return nullptr; }
    virtual void transactionEditorControllerDidChangeLayout(QVTTransactionEditorController *) { }
    virtual void transactionEditorControllerSelectNextTransaction(QVTTransactionEditorController *) { }
    virtual void transactionEditorControllerSelectPreviousTransaction(QVTTransactionEditorController *) { }
    virtual void objectDidBeginEditing(QVTTransactionEditorController *) { }
    virtual void objectDidEndEditing(QVTTransactionEditorController *) { }
    virtual QMenu *contextualMenuForTransactionEditorController(QVTTransactionEditorController *) { return nullptr; }
    // The editor's context menu is about to show with the items of the menu
    // above: the host enables and titles them for its selection.
    virtual void transactionEditorControllerWillShowContextualMenu(QVTTransactionEditorController *) { }

    // -- register drag and drop: the user drags the edited transaction out
    // of the editor. Its picture (null: none) and its drag data (null: no drag).
    virtual QPixmap dragImageForLineItem(QVTTransactionEditorController *, QVTLineItem *) { return {}; }
    virtual std::unique_ptr<QMimeData> pasteboardForDraggedLineItem(QVTTransactionEditorController *, QVTLineItem *)
    {
        return nullptr;
    }
    // -- end register drag and drop
};
