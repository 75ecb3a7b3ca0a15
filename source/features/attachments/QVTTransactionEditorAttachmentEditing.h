#pragma once

#include "QVTGenerateQLPreviewOperation.h"
#include "QVTTransactionFileAttachmentEditorWindowController.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class QVTTransactionEditorController;

// The in-place editor's attachment: a double click on the editor's picture
// opens the attachment editor for the shown transaction, attached to the
// editor's window, one at a time. It answers the editor's attachment hooks,
// so committing or discarding the transaction editor first closes it.
class QVTTransactionEditorAttachmentEditing : public QObject, public QVTTransactionFileAttachmentEditorDelegate
{
public:
    // Watches the editor's picture; `thumbnailMaker` makes the previews
    // (empty: pictures only).
    explicit QVTTransactionEditorAttachmentEditing(
        QVTTransactionEditorController &editor, QVTGenerateQLPreviewOperation::ThumbnailMaker thumbnailMaker = {});
    // Closes an open attachment editor without saving.
    ~QVTTransactionEditorAttachmentEditing() override;

    // The attachment editor, while one is open.
    QVTTransactionFileAttachmentEditorWindowController *fileAttachmentEditorController() const
    {
        return m_fileAttachmentEditor;
    }

    // Runs on each attachment editor before it is shown (the host or a test
    // sets its panels).
    std::function<void(QVTTransactionFileAttachmentEditorWindowController &)> prepareEditor;

    // The picture was double-clicked at `point`, in its window's coordinates.
    void imageViewDidDoubleClickAtPoint(const QPointF &point);

    void transactionFileAttachmentEditorControllerDidCommitChanges(
        QVTTransactionFileAttachmentEditorWindowController *editor, bool committed,
        QVTTransactionFileAttachment *fileAttachment) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installHooks();
    bool closeFileAttachmentEditor();

    QVTTransactionEditorController &m_editor;
    const QVTGenerateQLPreviewOperation::ThumbnailMaker m_thumbnailMaker;
    QPointer<QWidget> m_imageView;
    QPointer<QVTTransactionFileAttachmentEditorWindowController> m_fileAttachmentEditor;
};
