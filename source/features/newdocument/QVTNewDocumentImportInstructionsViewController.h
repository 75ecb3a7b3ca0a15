#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

#include "views/QVTMFileDropImageView.h"

class QLabel;

// How to export from the other program, and the file (or files) it made.
class QVTNewDocumentImportInstructionsViewController : public QVTNewDocumentAssistantViewControllerBase,
                                                       private QVTMFileDropImageViewDelegate
{
    Q_OBJECT

public:
    using QVTNewDocumentAssistantViewControllerBase::QVTNewDocumentAssistantViewControllerBase;

    QString instructions() const;
    QStringList allowedSourcePathTypes() const;
    bool fileDropImageViewCanAcceptFiles(QVTMFileDropImageView *, const QStringList &files) override;
    void fileDropImageViewDidAcceptDraggedFiles(QVTMFileDropImageView *, const QStringList &files) override;
    void next();

protected:
    void loadView(QWidget *view) override;

private:
    QLabel *m_file = nullptr;
    QPushButton *m_forward = nullptr;
};
