#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

#include "newdocument/QVTQIFImportOperation.h"

class QLabel;
class QProgressBar;

namespace mirvo {
class OperationQueue;
}

// Builds the document from the choices: empty, from a QIF file, or
// converted; cannot be cancelled.
class QVTNewDocumentProgressViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    explicit QVTNewDocumentProgressViewController(std::shared_ptr<QVTNewDocumentRun> run);
    ~QVTNewDocumentProgressViewController() override;

    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    // The build starts half a second after the step was shown, once the sheet has settled.
    void applySetupInfoLater();
    void applySetupInfo();
    void processQIFForDateFormat(const QString &dateFormat);
    bool dateSheetShown() const { return m_dateSheetShown; }

protected:
    void loadView(QWidget *view) override;

private:
    class ImportDelegate;
    void importQIFOperationDidFinish(QVTQIFImportOperation &operation);
    // Presented, the sheet ends with 0 and the document closes.
    void failRun(const mirvo::Error &error);
    void showMessage(const QString &message);

    std::unique_ptr<mirvo::OperationQueue> m_operationQueue;
    std::shared_ptr<ImportDelegate> m_importDelegate;
    std::shared_ptr<QVTQIFImportOperation> m_import;
    QLabel *m_message = nullptr;
    QProgressBar *m_progress = nullptr;
    bool m_dateSheetShown = false;
};
