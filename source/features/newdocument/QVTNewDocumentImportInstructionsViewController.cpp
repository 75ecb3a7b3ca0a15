/*
 * Shows the instructions for the chosen option and takes the source file, whose path goes into the
 * run's setup info for the later steps. A drop, the file dialog and the document offered for an
 * update all end in fileDropImageViewDidAcceptDraggedFiles. That method checks the files against
 * the option, joins several into one where this is allowed, enables Continue and asks for a
 * preview. The preview is made on the step's queue and comes back through
 * qlGeneratePreviewOperationDidFinish.
 */
#include "QVTNewDocumentImportInstructionsViewController.h"

#include "QVTNewDocumentOptions.h"
#include "QVTNewDocumentQIFCombiner.h"
#include "QVTNewDocumentSaveLocationViewController.h"

#include "runloop/OperationQueue.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QVTNewDocumentImportInstructionsViewController::QVTNewDocumentImportInstructionsViewController(
    std::shared_ptr<QVTNewDocumentRun> run)
    : QVTNewDocumentAssistantViewControllerBase(std::move(run))
{
}

QVTNewDocumentImportInstructionsViewController::~QVTNewDocumentImportInstructionsViewController()
{
    // A pending preview must not reach a step that is gone.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
}

void QVTNewDocumentImportInstructionsViewController::updateIconForFileAtPath(const QString &path)
{
    // Makes sure the view is built, as m_imageView is null before that.
    view();
    if (path.isEmpty()) {
        m_imageView->setImage(QImage());
        return;
    }
    QVTGenerateQLPreviewOperation::requestPreview(m_operationQueue, path, this);
}

void QVTNewDocumentImportInstructionsViewController::qlGeneratePreviewOperationDidFinish(QVTGenerateQLPreviewOperation &operation)
{
    if (m_imageView)
        m_imageView->setImage(operation.image());
}

QString QVTNewDocumentImportInstructionsViewController::instructions() const
{
    return QVTNewDocumentOptions::instructions(setupInfo().sourceFileOption);
}

QStringList QVTNewDocumentImportInstructionsViewController::allowedSourcePathTypes() const
{
    return QVTNewDocumentOptions::allowedSourcePathTypes(setupInfo().sourceFileOption);
}

void QVTNewDocumentImportInstructionsViewController::loadView(QWidget *view)
{
    // Only a file chosen here counts: nothing is carried over from another option.
    setupInfo().sourceFilePath.clear();
    auto *layout = new QHBoxLayout(view);
    auto *text = new QLabel(instructions());
    text->setObjectName(QStringLiteral("instructions"));
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    auto *side = new QVBoxLayout;
    m_imageView = new QVTMFileDropImageView;
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_imageView->setMinimumSize(140, 120);
    m_imageView->setDelegate(this);
    side->addWidget(m_imageView);
    m_file = new QLabel(tr("Drag File Here"));
    m_file->setObjectName(QStringLiteral("sourceFile"));
    side->addWidget(m_file);
    auto *choose = new QPushButton(tr("Choose File..."));
    side->addWidget(choose);
    side->addStretch(1);
    layout->addLayout(side);
    m_forward = makeButtonBar(true, tr("Continue"));
    // Off until a file has been accepted. next() tests the path as well, since it can be called
    // without the button.
    m_forward->setEnabled(false);
    connect(m_forward, &QPushButton::clicked, this, &QVTNewDocumentImportInstructionsViewController::next);
    // An update offers the document the earlier version used last.
    if (setupInfo().sourceFileOption == QVTNewDocumentConvert) {
        // This has to come after the widgets are made: accepting a file sets the text of m_file,
        // enables m_forward and changes the picture.
        const QString last = QVTNewDocumentOptions::lastUsedEarlierVersionDocument(QDir::homePath());
        if (!last.isEmpty())
            fileDropImageViewDidAcceptDraggedFiles(nullptr, {last});
    }
    connect(choose, &QPushButton::clicked, this, [this] {
        QStringList patterns;
        // Each type goes in as written and in capitals, for dialogs that match by case: the type
        // "qif" gives "*.qif *.QIF".
        for (const QString &type : allowedSourcePathTypes())
            patterns << QStringLiteral("*.") + type << QStringLiteral("*.") + type.toUpper();
        const QString filter = tr("Files (%1)").arg(patterns.join(QLatin1Char(' ')));
        const QStringList files = QVTNewDocumentOptions::allowsMultipleFiles(setupInfo().sourceFileOption)
            ? QFileDialog::getOpenFileNames(window(), tr("Choose File"), QString(), filter)
            : QStringList{QFileDialog::getOpenFileName(window(), tr("Choose File"), QString(), filter)};
        // A cancelled dialog for a single file returns an empty string, which makes a list with
        // one empty entry. So the first entry is tested as well as the list.
        if (!files.isEmpty() && !files.first().isEmpty())
            fileDropImageViewDidAcceptDraggedFiles(nullptr, files);
    });
}

bool QVTNewDocumentImportInstructionsViewController::fileDropImageViewCanAcceptFiles(QVTMFileDropImageView *,
                                                                                     const QStringList &files)
{
    return QVTNewDocumentOptions::canAcceptFiles(setupInfo().sourceFileOption, files);
}

void QVTNewDocumentImportInstructionsViewController::fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *,
                                                                                           const QStringList &files)
{
    // The file dialog and the offered document call this method directly, so the files are checked
    // here and not only by the drop view.
    if (files.isEmpty() || !fileDropImageViewCanAcceptFiles(nullptr, files))
        return;
    view();
    QVTNewDocumentSetupInfo &info = setupInfo();
    // The later steps know one source path, so several files are first combined into one QIF file.
    // If that fails, the method returns before it touches the setup info, and an earlier choice
    // stays in force. In the other branch the last file of the list counts.
    if (files.size() > 1 && QVTNewDocumentOptions::allowsMultipleFiles(info.sourceFileOption)) {
        mirvo::Error error;
        const auto combined = QVTNewDocumentCombinedQIF::qifFilePathByCombiningQIFFiles(files, &error);
        if (!combined) {
            alert(error.localizedDescription(), QString());
            return;
        }
        info.sourceFilePath = combined->path();
        // The folder is kept in the setup info because the combined file is read long after this
        // step, by the import. The progress step lets go of it when the import has finished.
        info.combinedFolder = combined->folder();
        m_file->setText(tr("%n files", nullptr, int(files.size())));
    } else {
        info.sourceFilePath = files.last();
        m_file->setText(QFileInfo(files.last()).fileName());
    }
    m_forward->setEnabled(true);
    // Chosen: Return goes on, not back to the file dialog.
    m_forward->setDefault(true);
    m_forward->setFocus(Qt::OtherFocusReason);
    updateIconForFileAtPath(info.sourceFilePath);
}

void QVTNewDocumentImportInstructionsViewController::next()
{
    if (setupInfo().sourceFilePath.isEmpty())
        return;
    push(std::make_unique<QVTNewDocumentSaveLocationViewController>(run()));
}
