/*
 * Edits the one file attached to a transaction: choosing, dropping, pasting, flipping, renaming or
 * deleting it. Name and check box are edited on a buffer object in the scratch pad, while
 * m_sourceFilePath and m_deleteOnSave record what is to happen to the file. The main package stays
 * untouched until save(), which runs applyChanges(), reports to the delegate, writes the package
 * and then removes replaced files. Previews are made on an operation queue and arrive through
 * qlGeneratePreviewOperationDidFinish(). Opening must fill the scratch pad before the widgets, as
 * showAccountEditorForWindow() does.
 */
#include "QVTTransactionFileAttachmentEditorWindowController.h"

#include "QVTEditorSupport.h"
#include "QVTTransactionAttachmentFiles.h"
#include "QVTUserInteraction.h"

#include "popup/QVTMPopupWindow.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionFileAttachment.h"

#include "base/QVTFAssertionHandler.h"
#include "base/StringUtils.h"
#include "runloop/OperationQueue.h"
#include "store/ManagedObjectContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace Files = QVTTransactionAttachmentFiles;

namespace {

// The result is empty when the user cancels, which chooseFile() takes as no change.
QString chooseAnyFile(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, qvtEditorText("Choose File"));
}

// There is no camera panel here: the picture comes from the clipboard or
// from a picture file.
QImage takePicture(QWidget *parent)
{
    // Read once, before the question is shown, so that the enabled state of the paste button and
    // the picture returned agree even if the clipboard changes meanwhile.
    const QImage clipboardImage = QApplication::clipboard()->image();
    QMessageBox box(QMessageBox::Question, qvtEditorText("Transaction Image"),
        qvtEditorText("Where should the picture come from?"), QMessageBox::NoButton, parent);
    QPushButton *paste = box.addButton(qvtEditorText("Paste Picture"), QMessageBox::AcceptRole);
    paste->setEnabled(!clipboardImage.isNull());
    QPushButton *file = box.addButton(qvtEditorText("Choose Picture File…"), QMessageBox::ActionRole);
    box.addButton(qvtEditorText("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(clipboardImage.isNull() ? file : paste);
    box.exec();
    if (box.clickedButton() == paste)
        return clipboardImage;
    // Cancel and closing the box both end here with a null picture, which pictureTaker() takes as
    // no change.
    if (box.clickedButton() != file)
        return QImage();
    // The filter lists what the installed image plugins can read, in the form "Pictures (*.bmp
    // *.png)".
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    const QString path = QFileDialog::getOpenFileName(parent, qvtEditorText("Transaction Image"), QString(),
        qvtEditorText("Pictures") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return path.isEmpty() ? QImage() : QImage(path);
}

} // namespace

// The Qt dialogs above are the default panels. An empty panel function acts like a cancelled
// dialog.
QVTTransactionFileAttachmentEditorWindowController::QVTTransactionFileAttachmentEditorWindowController(
    std::shared_ptr<QVTAccountsPackage> accountsPackage, QObject *parent)
    : QVTMainSourceListItemEditorWindowController(std::move(accountsPackage), parent)
    , m_openPanel(&chooseAnyFile)
    , m_picturePanel(&takePicture)
{
}

QVTTransactionFileAttachmentEditorWindowController::~QVTTransactionFileAttachmentEditorWindowController()
{
    // The queue waits for a running preview; cancelled, it hands nothing here.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
}

QVTTransactionFileAttachmentEditorDelegate *
QVTTransactionFileAttachmentEditorWindowController::attachmentDelegate() const
{
    // Null when the delegate does not implement the attachment interface; reportCommit() then
    // tells nobody.
    return dynamic_cast<QVTTransactionFileAttachmentEditorDelegate *>(delegate());
}

void QVTTransactionFileAttachmentEditorWindowController::reportCommit(bool committed)
{
    // After a deletion m_fileAttachment is null, so a committed report can carry no attachment.
    if (QVTTransactionFileAttachmentEditorDelegate *receiver = attachmentDelegate())
        receiver->transactionFileAttachmentEditorControllerDidCommitChanges(
            this, committed, committed ? m_fileAttachment : nullptr);
}

// --- opening ------------------------------------------------------------------

void QVTTransactionFileAttachmentEditorWindowController::setupScratchPadForFileAttachment(
    QVTTransactionFileAttachment *attachment)
{
    QVTAccountsPackage *scratchPad = scratchPadAccountsPackage();
    if (!scratchPad || !accountsPackage())
        return;
    m_scratchPadFileAttachment = nullptr;
    // An object in the scratch pad without a transaction, there to hold the name and the check box
    // value while they are edited.
    const auto makeUnlinkedBuffer = [scratchPad] {
        return scratchPad->managedObjectContext()->insertNewObject<QVTTransactionFileAttachment>(
            QStringLiteral("TransactionFileAttachment"));
    };
    if (attachment) {
        m_scratchPadFileAttachment =
            dynamic_cast<QVTTransactionFileAttachment *>(scratchPad->objectForForeignObject(attachment));
        // An attachment not saved yet has no copy in the scratch pad.
        if (!m_scratchPadFileAttachment)
            m_scratchPadFileAttachment = makeUnlinkedBuffer();
        if (m_scratchPadFileAttachment) {
            // Copied onto a counterpart found in the scratch pad too, so the buffer starts with
            // the attachment's current values, saved or not.
            m_scratchPadFileAttachment->setName(attachment->name());
            m_scratchPadFileAttachment->setUseAsDisplayImage(attachment->useAsDisplayImage());
        }
        // An ID that names no direct file gives an empty path; the editor then opens as if no file
        // were attached, with the name field and check box disabled.
        updateIconForFileAtPath(Files::pathForFileID(*accountsPackage(), attachment->fileID()));
        return;
    }
    QVTFAssert(m_transaction, QStringLiteral("We must have a transaction if we are going to create an attachment"));
    // The document gets no attachment before a file is saved.
    auto *scratchTransaction =
        m_transaction ? dynamic_cast<QVTTransaction *>(scratchPad->objectForForeignObject(m_transaction)) : nullptr;
    // Passing true creates the attachment, but on the scratch pad's copy of the transaction. A
    // transaction without such a copy gets the unlinked buffer.
    m_scratchPadFileAttachment =
        scratchTransaction ? scratchTransaction->transactionFileAttachmentCreate(true) : makeUnlinkedBuffer();
    updateIconForFileAtPath(QString());
}

void QVTTransactionFileAttachmentEditorWindowController::showAccountEditorForWindow(
    QWidget *parentWindow, const QPointF &point)
{
    // Kept first, because panels and error messages fall back to this window while the editor's
    // own is not loaded or visible.
    m_parentWindow = parentWindow;
    setupScratchPadForFileAttachment(m_fileAttachment);
    // Called to load the content view, so that showBuffer() has widgets to fill. The icon was set
    // before they existed, which is why showBuffer() sets the picture again.
    window();
    showBuffer();
    QVTMainSourceListItemEditorWindowController::showAccountEditorForWindow(parentWindow, point);
}

// --- choosing a file ----------------------------------------------------------

void QVTTransactionFileAttachmentEditorWindowController::setSourceFilePath(const QString &path)
{
    // A null path withdraws the chosen file and leaves m_deleteOnSave alone; a real path cancels a
    // deletion asked for earlier. Either way the editor counts as edited.
    m_sourceFilePath = path;
    if (!path.isNull())
        m_deleteOnSave = false;
    updateIconForFileAtPath(path);
    setEdited(true);
}

void QVTTransactionFileAttachmentEditorWindowController::chooseFile()
{
    const QString path = m_openPanel ? m_openPanel(panelParent()) : QString();
    if (path.isEmpty())
        return;
    setSourceFilePath(path);
    // The name keeps its extension here ("scan.pdf"), while a dropped file is named without it
    // ("scan"). storedFileName() removes an extension from the display name itself, so both give
    // the same stored base name.
    setBufferName(QFileInfo(path).fileName());
}

void QVTTransactionFileAttachmentEditorWindowController::fileDropImageViewDidAcceptDraggedFiles(
    QVTMFileDropImageView *, const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // An attachment holds one file, so of several dropped together the last one is taken: "a.pdf"
    // and "b.png" attach "b.png" under the name "b".
    const QString path = paths.last();
    setSourceFilePath(path);
    setBufferName(Files::deletingPathExtension(QFileInfo(path).fileName()));
}

void QVTTransactionFileAttachmentEditorWindowController::pictureTaker()
{
    const QImage picture = m_picturePanel ? m_picturePanel(panelParent()) : QImage();
    if (picture.isNull())
        return;
    mirvo::Error error;
    // Saving copies from a path, so a picture held in memory first becomes a file. The
    // attachment's name is left as it is.
    const QString path = writeTemporaryPicture(picture, QStringLiteral("picture.png"), &error);
    if (path.isEmpty()) {
        QVTUserInteraction::current().presentError(error, errorWindow());
        return;
    }
    setSourceFilePath(path);
}

void QVTTransactionFileAttachmentEditorWindowController::flipImage()
{
    // What is mirrored is the picture shown, not the stored file.
    if (m_fileIcon.isNull())
        return;
    // The new file has the size of the preview and is a PNG, so flipping a document replaces it
    // with a mirrored picture of its preview. A second flip starts from the picture shown by then
    // and turns it back.
    const QImage mirrored = m_fileIcon.convertToFormat(QImage::Format_ARGB32).mirrored(true, false);
    mirvo::Error error;
    const QString path = writeTemporaryPicture(mirrored, QStringLiteral("picture-flipped.png"), &error);
    if (path.isEmpty()) {
        QVTUserInteraction::current().presentError(error, errorWindow());
        return;
    }
    setSourceFilePath(path);
}

void QVTTransactionFileAttachmentEditorWindowController::deleteAttachment()
{
    // Nothing is removed yet: applyChanges() deletes the attachment, and the stored file goes
    // after the package is saved. Cancelling therefore loses nothing.
    setBufferName(QString());
    setSourceFilePath(QString());
    m_deleteOnSave = true;
    // setSourceFilePath() updated the controls before the flag was set, and the Open button
    // depends on the flag.
    updateControls();
}

void QVTTransactionFileAttachmentEditorWindowController::openWithFinder()
{
    // Only a stored file: one chosen but not saved is not opened.
    if (!m_fileAttachment || !accountsPackage())
        return;
    // The path is looked up from the attachment in the main package, so a name still being edited
    // in the buffer has no effect on what is opened.
    const QString path = Files::pathForFileID(*accountsPackage(), m_fileAttachment->fileID());
    if (path.isEmpty() || QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    // The desktop found nothing to show it with: say so rather than nothing.
    const QString name = m_fileAttachment->name().isEmpty() ? QFileInfo(path).fileName() : m_fileAttachment->name();
    QVTUserInteraction::current().presentError(
        mirvo::Error(QStringLiteral("QVTAttachmentErrorDomain"), 1,
                     qvtLocalizedString(QStringLiteral("No program on this computer can open “%1”.")).arg(name)),
        errorWindow());
}

// The folder is made on first use and removed with its contents when the QTemporaryDir goes. A
// source path inside it is thus good for as long as the controller keeps the folder, and
// applyChanges() must copy the file before that. If the folder cannot be made, later calls return
// an empty path too.
QString QVTTransactionFileAttachmentEditorWindowController::temporaryFolderPath()
{
    if (!m_temporaryFolder)
        m_temporaryFolder =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mirvo-attachment-XXXXXX"));
    return m_temporaryFolder->isValid() ? m_temporaryFolder->path() : QString();
}

QString QVTTransactionFileAttachmentEditorWindowController::writeTemporaryPicture(
    const QImage &picture, const QString &fileName, mirvo::Error *error)
{
    const QString folder = temporaryFolderPath();
    const QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(fileName);
    if (!path.isEmpty()) {
        // Written whole or not at all, replacing an earlier one.
        QSaveFile file(path);
        // commit() is reached after a complete write. If a step before it fails, the QSaveFile is
        // dropped uncommitted and an earlier picture of that name stays intact.
        if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit())
            return path;
    }
    mirvo::setError(error,
        mirvo::Error(QStringLiteral("NSCocoaErrorDomain"), 512,
            qvtLocalizedString(QStringLiteral("The picture could not be kept for the attachment."))));
    return QString();
}

// --- the picture --------------------------------------------------------------

void QVTTransactionFileAttachmentEditorWindowController::updateIconForFileAtPath(const QString &path)
{
    // Only the newest file's preview may arrive.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
    // An empty path means no file: the picture is cleared and, through setFileIcon(), the controls
    // that need a file are disabled.
    if (path.isEmpty()) {
        m_hasAttachmentToEdit = false;
        setFileIcon(QImage());
        return;
    }
    // Set before the preview exists, so the name can be edited while it is being made, or if none
    // can be made.
    m_hasAttachmentToEdit = true;
    if (!m_operationQueue) {
        m_operationQueue = std::make_unique<mirvo::OperationQueue>();
        // One at a time: a newer preview waits until a cancelled one still running has ended.
        m_operationQueue->setMaxConcurrentOperationCount(1);
        m_operationQueue->setName(QStringLiteral("attachment previews"));
    }
    auto operation = std::make_shared<QVTGenerateQLPreviewOperation>(m_thumbnailMaker);
    operation->setFileURL(QUrl::fromLocalFile(path));
    // The operation calls back into this controller, which is why the destructor, closeWindow()
    // and each change of file cancel the queue.
    operation->setDelegate(this);
    m_operationQueue->addOperation(operation);
    updateControls();
}

void QVTTransactionFileAttachmentEditorWindowController::qlGeneratePreviewOperationDidFinish(
    QVTGenerateQLPreviewOperation &operation)
{
    setFileIcon(operation.image());
}

void QVTTransactionFileAttachmentEditorWindowController::setFileIcon(const QImage &image)
{
    // Kept apart from the view, which may not be loaded yet, and because flipImage() works on this
    // picture.
    m_fileIcon = image;
    if (m_imageView)
        m_imageView->setImage(image);
    updateControls();
    Q_EMIT fileIconChanged();
}

// --- the buffer and the window ------------------------------------------------

void QVTTransactionFileAttachmentEditorWindowController::setBufferName(const QString &name)
{
    // The buffer is written directly, since setText() does not emit textEdited and the handler in
    // loadContentView() will not run.
    if (m_scratchPadFileAttachment)
        m_scratchPadFileAttachment->setName(name);
    if (m_nameField)
        m_nameField->setText(name);
}

void QVTTransactionFileAttachmentEditorWindowController::showBuffer()
{
    // Fills the widgets from the buffer, or with empty values when there is none.
    if (m_nameField)
        m_nameField->setText(m_scratchPadFileAttachment ? m_scratchPadFileAttachment->name() : QString());
    if (m_displayImageCheckBox)
        m_displayImageCheckBox->setChecked(
            m_scratchPadFileAttachment && m_scratchPadFileAttachment->useAsDisplayImage());
    if (m_imageView)
        m_imageView->setImage(m_fileIcon);
    updateControls();
}

void QVTTransactionFileAttachmentEditorWindowController::updateControls()
{
    // Name and check box need both a file and a buffer to write to. Delete needs a file, and Flip
    // a picture as well, so it stays off for a file without a preview.
    const bool editable = m_hasAttachmentToEdit && m_scratchPadFileAttachment;
    if (m_nameField)
        m_nameField->setEnabled(editable);
    if (m_displayImageCheckBox)
        m_displayImageCheckBox->setEnabled(editable);
    if (m_flipButton)
        m_flipButton->setEnabled(m_hasAttachmentToEdit && !m_fileIcon.isNull());
    if (m_deleteButton)
        m_deleteButton->setEnabled(m_hasAttachmentToEdit);
    if (m_openButton)
        m_openButton->setEnabled(m_fileAttachment && accountsPackage() && !m_deleteOnSave &&
            !Files::pathForFileID(*accountsPackage(), m_fileAttachment->fileID()).isEmpty());
}

QWidget *QVTTransactionFileAttachmentEditorWindowController::loadContentView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTTransactionFileAttachmentEditorWindow"));
    auto *layout = new QVBoxLayout(view);

    m_imageView = new QVTMFileDropImageView;
    m_imageView->setObjectName(QStringLiteral("fileDropImageView"));
    m_imageView->setDelegate(this);
    m_imageView->setMinimumSize(240, 180);
    m_imageView->setToolTip(qvtEditorText("Drop a file here to attach it"));
    layout->addWidget(m_imageView, 1);

    // Makes a button that calls one of this class's methods. Choose and Picture are not kept in
    // members, because updateControls() leaves them enabled: they are how an editor without a file
    // gets one.
    const auto button = [this](const char *title, const char *name,
                            void (QVTTransactionFileAttachmentEditorWindowController::*action)()) {
        auto *b = new QPushButton(qvtEditorText(title));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        return b;
    };
    auto *fileButtons = new QHBoxLayout;
    fileButtons->addWidget(
        button("Choose…", "chooseFileButton", &QVTTransactionFileAttachmentEditorWindowController::chooseFile));
    fileButtons->addWidget(
        button("Picture…", "pictureTakerButton", &QVTTransactionFileAttachmentEditorWindowController::pictureTaker));
    m_flipButton = button("Flip", "flipImageButton", &QVTTransactionFileAttachmentEditorWindowController::flipImage);
    fileButtons->addWidget(m_flipButton);
    fileButtons->addStretch();
    m_openButton =
        button("Open", "openWithFinderButton", &QVTTransactionFileAttachmentEditorWindowController::openWithFinder);
    fileButtons->addWidget(m_openButton);
    m_deleteButton = button(
        "Delete", "deleteAttachmentButton", &QVTTransactionFileAttachmentEditorWindowController::deleteAttachment);
    fileButtons->addWidget(m_deleteButton);
    layout->addLayout(fileButtons);

    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_nameField->setMinimumWidth(220);
    form->addRow(qvtEditorText("Name:"), m_nameField);
    m_displayImageCheckBox = new QCheckBox(qvtEditorText("Show as the transaction's picture"));
    m_displayImageCheckBox->setObjectName(QStringLiteral("displayImageCheckBox"));
    form->addRow(QString(), m_displayImageCheckBox);
    layout->addLayout(form);
    addCancelAndSaveButtons(layout);

    // textEdited comes from the user's typing and not from setText(), so filling the field in
    // showBuffer() or setBufferName() does not mark the editor as edited.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_scratchPadFileAttachment)
            m_scratchPadFileAttachment->setName(text);
        valueChanged();
    });
    // For the same reason clicked is used: setChecked() does not emit it.
    connect(m_displayImageCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_scratchPadFileAttachment)
            m_scratchPadFileAttachment->setUseAsDisplayImage(checked);
        valueChanged();
    });
    return view;
}

QWidget *QVTTransactionFileAttachmentEditorWindowController::panelParent()
{
    // A loaded window is enough to be a panel's parent, whereas errorWindow() asks for a visible
    // one.
    return isWindowLoaded() ? window() : m_parentWindow.data();
}

QWidget *QVTTransactionFileAttachmentEditorWindowController::errorWindow()
{
    if (isWindowVisible())
        return window();
    return m_parentWindow;
}

// --- saving -------------------------------------------------------------------

bool QVTTransactionFileAttachmentEditorWindowController::applyChanges(mirvo::Error *error)
{
    // Changes the main package in memory, while a new file is copied into its folder at once. A
    // pending deletion is handled first, then a new file, then a plain change of name. Writing the
    // document is left to saveAccountsPackage().
    if (!accountsPackage()) {
        mirvo::setError(error,
            mirvo::Error(QString::fromLatin1(QVTAccountModelErrorsDomain), 0,
                qvtLocalizedString(QStringLiteral("The attachment could not be made."))));
        return false;
    }
    QVTAccountsPackage &package = *accountsPackage();
    if (m_deleteOnSave) {
        // Without an attachment in the document there is nothing to delete, and the save still
        // succeeds.
        if (m_fileAttachment) {
            // The file goes once the document no longer names it.
            if (Files::isDirectFileName(m_fileAttachment->fileID()))
                m_fileIDsToRemoveAfterSave.append(m_fileAttachment->fileID());
            m_fileAttachment->managedObjectContext()->deleteObject(m_fileAttachment);
            m_fileAttachment = nullptr;
        }
        return true;
    }
    const QString bufferName = m_scratchPadFileAttachment ? m_scratchPadFileAttachment->name() : QString();
    QVTTransactionFileAttachment *attachment = m_fileAttachment;
    if (!m_sourceFilePath.isEmpty()) {
        // The id is new for each save, so a replacement gets its own name beside the old file,
        // which the document on disk may still need.
        const QString storedName = Files::storedFileName(bufferName, m_sourceFilePath, qvtfGenerateUniqueId());
        // Copied before the attachment is created or changed, so a failed copy leaves the
        // document's objects as they were.
        if (!Files::copyFileIntoGroup(package, m_sourceFilePath, storedName, error))
            return false;
        if (!attachment) {
            attachment = m_transaction ? m_transaction->transactionFileAttachmentCreate(true) : nullptr;
            // No attachment will name the fresh copy, so it is removed again before the error is
            // returned.
            if (!attachment) {
                package.deleteFileNameFromGroup(storedName, Files::groupName(), nullptr);
                mirvo::setError(error,
                    mirvo::Error(QString::fromLatin1(QVTAccountModelErrorsDomain), 0,
                        qvtLocalizedString(QStringLiteral("The attachment could not be made."))));
                return false;
            }
            m_fileAttachment = attachment;
        }
        // Read before setFileID() overwrites it. When "Rent A.pdf" gives way to "Rent B.pdf", the
        // first is noted for removal after the save; an ID that is no direct file name is not.
        const QString previous = attachment->fileID();
        if (Files::isDirectFileName(previous) && previous != storedName)
            m_fileIDsToRemoveAfterSave.append(previous);
        attachment->setFileID(storedName);
        attachment->setName(bufferName);
        // Cleared so that another save does not copy the same file again.
        m_sourceFilePath.clear();
    } else if (attachment) {
        // Renaming keeps the stored file.
        attachment->setName(bufferName);
    }
    // Applies to a new file and to a plain rename alike.
    if (attachment && m_scratchPadFileAttachment)
        attachment->setUseAsDisplayImage(m_scratchPadFileAttachment->useAsDisplayImage());
    return true;
}

bool QVTTransactionFileAttachmentEditorWindowController::saveFileAttachment(mirvo::Error *error)
{
    // The edited mark comes back when applying fails, so that closing the editor still asks about
    // the changes.
    const bool wasEdited = edited();
    setEdited(false);
    if (applyChanges(error))
        return true;
    setEdited(wasEdited);
    return false;
}

void QVTTransactionFileAttachmentEditorWindowController::saveAccountsPackage()
{
    if (!accountsPackage())
        return;
    QVTAccountsPackage &package = *accountsPackage();
    mirvo::Error error;
    // The document is written before old files are removed; the other way round, a failed write
    // would leave it naming files that are gone. A failure is shown here but does not stop save()
    // from finishing.
    if (!package.save(&error)) {
        // The files replaced stay: the document on disk may still name them.
        m_fileIDsToRemoveAfterSave.clear();
        QVTUserInteraction::current().presentError(error, m_parentWindow);
        return;
    }
    // exchange() empties the list first, so a later save does not try the same IDs again.
    for (const QString &fileID : std::exchange(m_fileIDsToRemoveAfterSave, {})) {
        if (package.fileNameExistsInGroup(fileID, Files::groupName()))
            package.deleteFileNameFromGroup(fileID, Files::groupName(), nullptr);
    }
}

void QVTTransactionFileAttachmentEditorWindowController::save()
{
    if (!makeWindowFirstResponder())
        return;
    mirvo::Error error;
    if (!saveFileAttachment(&error)) {
        QVTUserInteraction::current().presentError(error, errorWindow());
        return;
    }
    // The delegate may delete this controller while it is told, and members must not be used after
    // that. The pointer turns null in that case, so it is checked after the report and again after
    // the package is saved.
    QPointer<QVTTransactionFileAttachmentEditorWindowController> self(this);
    reportCommit(true);
    if (!self)
        return;
    saveAccountsPackage();
    if (self)
        QVTMainSourceListItemEditorWindowController::save();
}

void QVTTransactionFileAttachmentEditorWindowController::cancel()
{
    // The base class goes first, and this object may not survive it; the delegate hears of the
    // cancel if it does.
    QPointer<QVTTransactionFileAttachmentEditorWindowController> self(this);
    QVTMainSourceListItemEditorWindowController::cancel();
    if (self)
        reportCommit(false);
}

void QVTTransactionFileAttachmentEditorWindowController::discardEditing()
{
    // Discarding ends as a cancel, so the delegate gets its report and can let go of the editor.
    QVTMainSourceListItemEditorWindowController::discardEditing();
    cancel();
}

void QVTTransactionFileAttachmentEditorWindowController::closeWindow()
{
    // The buffer belongs to the scratch pad, which goes with the window.
    m_scratchPadFileAttachment = nullptr;
    // A preview still being made has no window left to appear in.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
    QVTMainSourceListItemEditorWindowController::closeWindow();
}
