/*
 * Opens an attachment editor from a double click on the transaction editor's picture and follows
 * it until it reports back. The constructor filters the picture's events and fills the editor's
 * hooks, through which the transaction editor asks about, closes or cancels the attachment editor.
 * m_fileAttachmentEditor is the shared state: it is set just before the editor is shown and
 * cleared when the editor reports a commit or a cancel. The transaction editor must outlive this
 * object, whose destructor still writes to its hooks.
 */
#include "QVTTransactionEditorAttachmentEditing.h"

#include "QVTTransactionEditorController.h"
#include "QVTTransactionEditorControllerDelegate.h"
#include "QVTTransactionEditorFrameView.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"

#include <QLabel>
#include <QMouseEvent>

QVTTransactionEditorAttachmentEditing::QVTTransactionEditorAttachmentEditing(
    QVTTransactionEditorController &editor, QVTGenerateQLPreviewOperation::ThumbnailMaker thumbnailMaker)
    : m_editor(editor)
    , m_thumbnailMaker(std::move(thumbnailMaker))
{
    m_imageView = editor.view()->imageView();
    if (m_imageView)
        m_imageView->installEventFilter(this);
    installHooks();
}

QVTTransactionEditorAttachmentEditing::~QVTTransactionEditorAttachmentEditing()
{
    // The hooks capture `this`, so they must be emptied before it goes.
    QVTTransactionEditorController::Hooks &hooks = m_editor.hooks();
    hooks.fileAttachmentEditorIsOpen = nullptr;
    hooks.fileAttachmentEditorEdited = nullptr;
    hooks.closeFileAttachmentEditor = nullptr;
    hooks.cancelFileAttachmentEditor = nullptr;
    // Deleted here, with no delegate to call back, because as a child object it would otherwise
    // live until the QObject destructor, when the members of this class are already gone.
    if (m_fileAttachmentEditor) {
        m_fileAttachmentEditor->setDelegate(nullptr);
        delete m_fileAttachmentEditor.data();
    }
}

void QVTTransactionEditorAttachmentEditing::installHooks()
{
    QVTTransactionEditorController::Hooks &hooks = m_editor.hooks();
    hooks.fileAttachmentEditorIsOpen = [this] { return !m_fileAttachmentEditor.isNull(); };
    hooks.fileAttachmentEditorEdited = [this] { return m_fileAttachmentEditor && m_fileAttachmentEditor->edited(); };
    hooks.closeFileAttachmentEditor = [this] { return closeFileAttachmentEditor(); };
    hooks.cancelFileAttachmentEditor = [this] {
        if (m_fileAttachmentEditor)
            m_fileAttachmentEditor->cancel();
    };
}

// Returns false when the attachment editor would not commit; it then stays open.
bool QVTTransactionEditorAttachmentEditing::closeFileAttachmentEditor()
{
    QPointer<QVTTransactionFileAttachmentEditorWindowController> attachmentEditor = m_fileAttachmentEditor;
    if (!attachmentEditor)
        return true;
    // With changes the attachment editor asks whether to save them.
    const bool closable = attachmentEditor->edited() ? attachmentEditor->commitEditing() : true;
    // A commit may already have reported and cleared m_fileAttachmentEditor. The report that
    // cancel() sends then no longer matches and is ignored.
    if (closable && attachmentEditor)
        attachmentEditor->cancel();
    return closable;
}

bool QVTTransactionEditorAttachmentEditing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_imageView && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The point is converted to window coordinates, and the event ends here, so the
            // picture does not handle the double click as well.
            imageViewDidDoubleClickAtPoint(m_imageView->mapTo(m_imageView->window(), mouse->position()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QVTTransactionEditorAttachmentEditing::imageViewDidDoubleClickAtPoint(const QPointF &point)
{
    if (m_fileAttachmentEditor)
        return;
    QVTLineItem *lineItem = m_editor.originalItem();
    QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    QVTAccountsPackage *package = lineItem ? lineItem->accountsPackage() : nullptr;
    // The attachment editor shares ownership of the package; lock() gives null for a package that
    // no shared pointer holds, and nothing opens.
    std::shared_ptr<QVTAccountsPackage> sharedPackage = package ? package->weak_from_this().lock() : nullptr;
    if (!transaction || !sharedPackage)
        return;
    // It works on the main package, outside the transaction editor's copy.
    auto *attachmentEditor = new QVTTransactionFileAttachmentEditorWindowController(std::move(sharedPackage), this);
    attachmentEditor->setDelegate(this);
    // Attachment and transaction must be set before showing, which fills the scratch pad from
    // them. A null attachment makes the editor prepare a new one for the transaction.
    attachmentEditor->setFileAttachment(transaction->transactionFileAttachmentCreate(false));
    attachmentEditor->setTransaction(transaction);
    attachmentEditor->setThumbnailMaker(m_thumbnailMaker);
    if (prepareEditor)
        prepareEditor(*attachmentEditor);
    // Set before showing, so that hooks called meanwhile find the editor.
    m_fileAttachmentEditor = attachmentEditor;
    attachmentEditor->showAccountEditorForWindow(m_editor.view()->window(), point);
    if (!m_editor.editing() && m_editor.delegate())
        m_editor.delegate()->objectDidBeginEditing(&m_editor);
}

void QVTTransactionEditorAttachmentEditing::transactionFileAttachmentEditorControllerDidCommitChanges(
    QVTTransactionFileAttachmentEditorWindowController *editor, bool, QVTTransactionFileAttachment *)
{
    if (editor != m_fileAttachmentEditor)
        return;
    // Cleared before the delegate is told, so that the hooks already answer that no editor is
    // open. After a save this runs before the package is written, because save() reports first.
    m_fileAttachmentEditor = nullptr;
    if (!m_editor.editing() && m_editor.delegate())
        m_editor.delegate()->objectDidEndEditing(&m_editor);
    // It is still on its way out of the call that reported.
    editor->deleteLater();
}
