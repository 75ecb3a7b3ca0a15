#include "QVTNewDocumentProgressViewController.h"

#include "QVTNewDocumentAccountTypeSelectionViewController.h"
#include "QVTNewDocumentBuilder.h"
#include "QVTNewDocumentConversion.h"
#include "QVTNewDocumentFinishedViewController.h"
#include "QVTNewDocumentOptions.h"

#include "primary/QVTAccountsPackage.h"
#include "runloop/OperationQueue.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

class QVTNewDocumentProgressViewController::ImportDelegate : public QVTQIFImportOperationDelegate
{
public:
    explicit ImportDelegate(QVTNewDocumentProgressViewController *step) : m_step(step) {}
    void importQIFOperationDidFinish(QVTQIFImportOperation &operation) override
    {
        if (m_step)
            m_step->importQIFOperationDidFinish(operation);
    }

private:
    QPointer<QVTNewDocumentProgressViewController> m_step;
};

QVTNewDocumentProgressViewController::QVTNewDocumentProgressViewController(std::shared_ptr<QVTNewDocumentRun> run)
    : QVTNewDocumentAssistantViewControllerBase(std::move(run))
{
}

QVTNewDocumentProgressViewController::~QVTNewDocumentProgressViewController()
{
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
}

void QVTNewDocumentProgressViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    m_message = new QLabel(tr("Setting up your document..."));
    m_message->setObjectName(QStringLiteral("progressMessage"));
    layout->addWidget(m_message);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progressDisplay"));
    m_progress->setRange(0, 0);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    makeButtonBar(false, tr("Continue"))->setEnabled(false);
}

void QVTNewDocumentProgressViewController::showMessage(const QString &message)
{
    view();
    m_message->setText(message);
}

void QVTNewDocumentProgressViewController::applySetupInfoLater()
{
    QTimer::singleShot(500, this, &QVTNewDocumentProgressViewController::applySetupInfo);
}

void QVTNewDocumentProgressViewController::applySetupInfo()
{
    QVTNewDocumentSetupInfo &info = setupInfo();
    const QVTNewDocumentAssistantHost &host = run()->host;
    mirvo::Error error;
    if (QVTNewDocumentOptions::isQIFOption(info.sourceFileOption)) {
        const QString format = QVTNewDocumentBuilder::dateFormatForQIFFile(info.sourceFilePath);
        if (!format.isEmpty()) {
            processQIFForDateFormat(format);
            return;
        }
        m_dateSheetShown = true;
        const QString preset = QString::fromLatin1(QVTNewDocumentBuilder::kDateSheetPresetFormat);
        const QString chosen = host.askDateFormat
            ? host.askDateFormat(window(), preset)
            : QInputDialog::getText(window(), tr("Date Format"), tr("The dates of the file are written as:"),
                                    QLineEdit::Normal, preset);
        if (chosen.isEmpty()) {
            failRun(mirvo::Error()); // the date sheet was cancelled: nothing to go on with
            return;
        }
        processQIFForDateFormat(chosen);
        return;
    }
    if (info.sourceFileOption == QVTNewDocumentConvert) {
        showMessage(tr("Updating data from previous version of Mirvo..."));
        QVTNewDocumentConversion::Result result;
        std::optional<QString> password;
        while (true) {
            if (!QVTNewDocumentConversion::convert(info.sourceFilePath, info.savePath, password, &result, &error)) {
                failRun(error);
                return;
            }
            if (!result.passwordNeeded)
                break;
            // The old document kept a password: asked until it is right or the sheet is cancelled.
            if (password)
                QApplication::beep();
            bool entered = false;
            password = host.askPassword ? host.askPassword(window())
                                        : std::optional<QString>(QInputDialog::getText(
                                              window(), tr("Password"), tr("The document's password:"),
                                              QLineEdit::Password, QString(), &entered));
            if (!host.askPassword && !entered)
                password.reset();
            if (!password) {
                failRun(mirvo::Error());
                return;
            }
        }
        QList<QVTNewDocumentConversion::Issue> issues = result.issues;
        push(std::make_unique<QVTNewDocumentFinishedViewController>(run(), issues));
        return;
    }
    if (!QVTNewDocumentBuilder::buildEmptyDocument(*host.package, info, host.saveAs, &error)) {
        alert(error.localizedDescription(), error.localizedRecoverySuggestion()); // the step stays
        return;
    }
    push(std::make_unique<QVTNewDocumentFinishedViewController>(run()));
}

void QVTNewDocumentProgressViewController::processQIFForDateFormat(const QString &dateFormat)
{
    showMessage(tr("Parsing file..."));
    mirvo::Error error;
    if (!QVTNewDocumentBuilder::prepareQIFShell(*run()->host.package, setupInfo(), run()->host.saveAs, &error)) {
        failRun(error);
        return;
    }
    m_import = QVTNewDocumentBuilder::makeQIFImportOperation(run()->host.package, setupInfo(), dateFormat);
    m_importDelegate = std::make_shared<ImportDelegate>(this);
    m_import->setDelegate(m_importDelegate);
    if (!m_operationQueue) {
        m_operationQueue = std::make_unique<mirvo::OperationQueue>();
        m_operationQueue->setMaxConcurrentOperationCount(3);
    }
    m_operationQueue->addOperation(m_import);
}

void QVTNewDocumentProgressViewController::importQIFOperationDidFinish(QVTQIFImportOperation &operation)
{
    setupInfo().combinedFolder.reset(); // the combined file has served
    if (operation.error()) {
        failRun(operation.error());
        return;
    }
    push(std::make_unique<QVTNewDocumentAccountTypeSelectionViewController>(run()));
}

void QVTNewDocumentProgressViewController::failRun(const mirvo::Error &error)
{
    if (error)
        alert(error.localizedDescription(), error.localizedRecoverySuggestion());
    if (QVTAssistantWindowController *sheet = assistant())
        static_cast<QDialog *>(sheet)->done(0);
    if (run()->host.closeDocument)
        run()->host.closeDocument();
}
