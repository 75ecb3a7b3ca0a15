/*
 * Declares the step that takes the source file and acts as the delegate of both its drop view and
 * its preview operation. The delegate bases are private, but the two drop methods are public, so
 * files can be handed in without a drop.
 */
#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

#include "QVTGenerateQLPreviewOperation.h"
#include "views/QVTMFileDropImageView.h"

namespace mirvo {
class OperationQueue;
}

class QLabel;

// How to export from the other program, and the file (or files) it made.
class QVTNewDocumentImportInstructionsViewController : public QVTNewDocumentAssistantViewControllerBase,
                                                       private QVTMFileDropImageViewDelegate,
                                                       private QVTGenerateQLPreviewOperationDelegate
{
    Q_OBJECT

public:
    explicit QVTNewDocumentImportInstructionsViewController(std::shared_ptr<QVTNewDocumentRun> run);
    ~QVTNewDocumentImportInstructionsViewController() override;

    QString instructions() const;
    // Extensions without "*.", which the file dialog's filter puts in front itself.
    QStringList allowedSourcePathTypes() const;
    bool fileDropImageViewCanAcceptFiles(QVTMFileDropImageView *, const QStringList &files) override;
    void fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *, const QStringList &files) override;
    void next();
    // The source file's picture, made on the step's own queue; none clears it.
    void updateIconForFileAtPath(const QString &path);
    QVTMFileDropImageView *imageView() const { return m_imageView; }

protected:
    void loadView(QWidget *view) override;

private:
    void qlGeneratePreviewOperationDidFinish(QVTGenerateQLPreviewOperation &operation) override;

    // Can be null when no preview has been asked for, so it is tested before use.
    std::unique_ptr<mirvo::OperationQueue> m_operationQueue;
    // The three widgets below are null until loadView has made them; methods that need them call
    // view() first.
    QVTMFileDropImageView *m_imageView = nullptr;
    QLabel *m_file = nullptr;
    QPushButton *m_forward = nullptr;
};
