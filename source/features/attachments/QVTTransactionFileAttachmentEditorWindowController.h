#pragma once

#include "QVTGenerateQLPreviewOperation.h"
#include "QVTMainSourceListItemEditorWindowController.h"
#include "views/QVTMFileDropImageView.h"

#include "core/Error.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTemporaryDir;
class QVTTransaction;
class QVTTransactionFileAttachment;
class QVTTransactionFileAttachmentEditorWindowController;

namespace mirvo {
class OperationQueue;
}

// The outcome of an attachment editor, for the one that opened it. A
// delegate of another kind hears nothing of it.
class QVTTransactionFileAttachmentEditorDelegate : public QVTMainSourceListItemEditorDelegate
{
public:
    // Whether the editor saved, and the attachment of the document's main
    // context (null after a deletion or a cancel).
    virtual void transactionFileAttachmentEditorControllerDidCommitChanges(
        QVTTransactionFileAttachmentEditorWindowController *editor, bool committed,
        QVTTransactionFileAttachment *fileAttachment) = 0;
};

// The attached window that edits the one file attachment of a transaction:
// the user picks a file (open panel, drop, or a picture), mirrors a
// picture, names the attachment, marks it as the transaction's picture,
// opens the stored file or deletes the attachment. The name and the
// picture mark are edited on a buffer in the editor's scratch pad; Save
// copies the chosen file into the package's "TransactionAttachments"
// folder under a new unique name and writes the record into the main
// context, which it then saves.
//
// A stored file is only ever replaced once its successor is copied and the
// document saved, so a failure leaves the attachment as it was.
class QVTTransactionFileAttachmentEditorWindowController : public QVTMainSourceListItemEditorWindowController,
                                                           public QVTGenerateQLPreviewOperationDelegate,
                                                           public QVTMFileDropImageViewDelegate
{
    Q_OBJECT

public:
    // The path of the file chosen, or empty when cancelled.
    using OpenPanel = std::function<QString(QWidget *parent)>;
    // The picture taken, or a null image when cancelled.
    using PicturePanel = std::function<QImage(QWidget *parent)>;

    explicit QVTTransactionFileAttachmentEditorWindowController(
        std::shared_ptr<QVTAccountsPackage> accountsPackage, QObject *parent = nullptr);
    // Cancels the thumbnails being made.
    ~QVTTransactionFileAttachmentEditorWindowController() override;

    // Both of the main context; set before the editor is shown.
    QVTTransaction *transaction() const { return m_transaction; }
    void setTransaction(QVTTransaction *transaction) { m_transaction = transaction; }
    QVTTransactionFileAttachment *fileAttachment() const { return m_fileAttachment; }
    void setFileAttachment(QVTTransactionFileAttachment *attachment) { m_fileAttachment = attachment; }
    // The buffer, in the scratch pad, once the editor is shown.
    QVTTransactionFileAttachment *scratchPadFileAttachment() const { return m_scratchPadFileAttachment; }

    // The picture shown: the preview of the stored or chosen file.
    QImage fileIcon() const { return m_fileIcon; }
    QString sourceFilePath() const { return m_sourceFilePath; }
    // A new file to store on save; null for none. Shows its preview and
    // marks the editor edited.
    void setSourceFilePath(const QString &path);
    bool deleteOnSave() const { return m_deleteOnSave; }
    bool hasAttachmentToEdit() const { return m_hasAttachmentToEdit; }

    // Where files and pictures come from; the defaults are dialogs.
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }
    void setPicturePanel(PicturePanel panel) { m_picturePanel = std::move(panel); }
    // How previews are made; empty: pictures only.
    void setThumbnailMaker(QVTGenerateQLPreviewOperation::ThumbnailMaker maker) { m_thumbnailMaker = std::move(maker); }

    void showAccountEditorForWindow(QWidget *parentWindow, const QPointF &point) override;

    // The window's actions.
    void chooseFile();
    void pictureTaker();
    void flipImage();
    void deleteAttachment();
    void openWithFinder();
    void quickLook() { }
    void valueChanged() { setEdited(true); }
    void save() override;
    void cancel() override;
    void discardEditing() override;
    void closeWindow() override;

    // Applies the edit to the main context; false, with nothing applied,
    // when the chosen file cannot be stored.
    bool saveFileAttachment(mirvo::Error *error);

    void fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *view, const QStringList &paths) override;
    void qlGeneratePreviewOperationDidFinish(QVTGenerateQLPreviewOperation &operation) override;

    // The folder of the pictures taken and mirrored, private to this editor.
    QString temporaryFolderPath();

    QVTMFileDropImageView *imageView() const { return m_imageView; }
    QLineEdit *nameField() const { return m_nameField; }
    QCheckBox *displayImageCheckBox() const { return m_displayImageCheckBox; }

Q_SIGNALS:
    void fileIconChanged();

protected:
    QWidget *loadContentView() override;

private:
    void setupScratchPadForFileAttachment(QVTTransactionFileAttachment *attachment);
    bool applyChanges(mirvo::Error *error);
    void updateIconForFileAtPath(const QString &path);
    void setFileIcon(const QImage &image);
    void setBufferName(const QString &name);
    void showBuffer();
    void updateControls();
    // Writes the picture as a PNG named `fileName` in the private folder.
    QString writeTemporaryPicture(const QImage &picture, const QString &fileName, mirvo::Error *error);
    // Saves the main context; the files replaced go only once that worked.
    void saveAccountsPackage();
    QWidget *panelParent();
    QWidget *errorWindow();
    QVTTransactionFileAttachmentEditorDelegate *attachmentDelegate() const;
    void reportCommit(bool committed);

    QVTTransaction *m_transaction = nullptr;
    QVTTransactionFileAttachment *m_fileAttachment = nullptr;
    QVTTransactionFileAttachment *m_scratchPadFileAttachment = nullptr;
    QImage m_fileIcon;
    QString m_sourceFilePath;
    bool m_deleteOnSave = false;
    bool m_hasAttachmentToEdit = false;
    // Stored files the saved edit no longer uses.
    QStringList m_fileIDsToRemoveAfterSave;
    OpenPanel m_openPanel;
    PicturePanel m_picturePanel;
    QVTGenerateQLPreviewOperation::ThumbnailMaker m_thumbnailMaker;
    QPointer<QWidget> m_parentWindow;
    std::unique_ptr<QTemporaryDir> m_temporaryFolder;

    QPointer<QVTMFileDropImageView> m_imageView;
    QPointer<QLineEdit> m_nameField;
    QPointer<QCheckBox> m_displayImageCheckBox;
    QPointer<QPushButton> m_flipButton;
    QPointer<QPushButton> m_openButton;
    QPointer<QPushButton> m_deleteButton;

    // Last: it goes first, once its operations are cancelled.
    std::unique_ptr<mirvo::OperationQueue> m_operationQueue;
};
