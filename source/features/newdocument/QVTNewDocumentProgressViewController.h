#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

#include "QVTNewDocumentConversion.h"
#include "newdocument/QVTQIFImportOperation.h"
#include "qif/QIFDateFormatChoiceSheet.h"

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVTMigrationOperation;

namespace mirvo {
class OperationQueue;
}

// Builds the document from the choices: empty, from a QIF file, or
// converted. The conversion runs on the step's queue with its progress
// shown and may be cancelled; the other roads cannot be.
class QVTNewDocumentProgressViewController : public QVTNewDocumentAssistantViewControllerBase
{
    Q_OBJECT

public:
    explicit QVTNewDocumentProgressViewController(std::shared_ptr<QVTNewDocumentRun> run);
    ~QVTNewDocumentProgressViewController() override;

    // The sheet itself never ends from here (Escape beeps): the Cancel
    // button asks a running conversion to stop and the sheet ends once it
    // has.
    bool viewCanCancelForAssistantWindowController(QVTAssistantWindowController &) override { return false; }
    void cancel() override;
    // The build starts half a second after the step was shown, once the sheet has settled.
    void applySetupInfoLater();
    void applySetupInfo();
    void processQIFForDateFormat(const QString &dateFormat);
    bool dateSheetShown() const { return m_dateSheetShown; }
    // The reader's date sheet while it asks for the file's date format.
    QIFDateFormatChoiceSheet *dateSheet() const { return m_dateSheet; }
    // Whether a conversion is running on the queue.
    bool isConverting() const { return bool(m_conversion); }

protected:
    void loadView(QWidget *view) override;

private:
    class ImportDelegate;
    void importQIFOperationDidFinish(QVTQIFImportOperation &operation);
    mirvo::OperationQueue &operationQueue();
    void startConversion(const std::optional<QString> &password);
    void updateProgress(double fraction, const QString &message);
    void migrationDidFinish(QVTMigrationOperation &operation);
    // The converted package takes the untitled document's place.
    void beginReadFileForURL(const QString &path, const QList<QVTNewDocumentConversion::Issue> &issues);
    // Presented, the sheet ends with 0 and the document closes.
    void failRun(const mirvo::Error &error);
    void showMessage(const QString &message);

    std::unique_ptr<mirvo::OperationQueue> m_operationQueue;
    std::shared_ptr<ImportDelegate> m_importDelegate;
    std::shared_ptr<QVTQIFImportOperation> m_import;
    std::shared_ptr<QVTMigrationOperation> m_conversion;
    bool m_passwordAsked = false;
    std::optional<QString> m_password; // the one the converted document keeps
    QLabel *m_message = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancelButton = nullptr;
    bool m_dateSheetShown = false;
    QPointer<QIFDateFormatChoiceSheet> m_dateSheet;
};
