/*
 * Does the work that the earlier steps only described in the setup info. applySetupInfo takes one
 * of three roads: a QIF import once the date format is settled, the conversion of an older
 * document, or an empty document built on the spot. The first two run as operations on the step's
 * queue and come back in importQIFOperationDidFinish and migrationDidFinish, which push the next
 * step or end in failRun. m_conversion is set while a conversion runs, and progress, cancelling
 * and the finish all depend on it.
 */
#include "QVTNewDocumentProgressViewController.h"

#include "QVTNewDocumentAccountTypeSelectionViewController.h"
#include "QVTNewDocumentBuilder.h"
#include "QVTNewDocumentConversion.h"
#include "QVTNewDocumentFinishedViewController.h"
#include "QVTNewDocumentOptions.h"

#include "qif/QIFDateFormatChoiceSheet.h"

#include "migration/QVTMigrationOperation.h"
#include "primary/QVTAccountsPackage.h"
#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"
#include "store/MigrationManager.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

// Stands between the import operation and the step, so that the operation never holds the step
// itself. The QPointer turns null when the step is destroyed, and a finish that comes later is
// dropped.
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
    // A conversion that outlives its step must not place a package nobody opens.
    if (m_conversion)
        m_conversion->requestCancel();
    // Also takes in a QIF import, which the request above does not reach.
    if (m_operationQueue)
        m_operationQueue->cancelAllOperations();
}

mirvo::OperationQueue &QVTNewDocumentProgressViewController::operationQueue()
{
    // Made on first use: a run that builds an empty document needs no queue.
    if (!m_operationQueue) {
        m_operationQueue = std::make_unique<mirvo::OperationQueue>();
        m_operationQueue->setMaxConcurrentOperationCount(3);
    }
    return *m_operationQueue;
}

void QVTNewDocumentProgressViewController::loadView(QWidget *view)
{
    auto *layout = new QVBoxLayout(view);
    m_message = new QLabel(tr("Setting up your document..."));
    m_message->setObjectName(QStringLiteral("progressMessage"));
    layout->addWidget(m_message);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progressDisplay"));
    // A range of 0 to 0 shows a busy bar without a measure. startConversion sets a real range, and
    // updateProgress takes a maximum of 0 to mean that there is none yet.
    m_progress->setRange(0, 0);
    layout->addWidget(m_progress);
    layout->addStretch(1);
    // The bar must be made before cancelButton() is read below. Continue stays off because this
    // step moves on by itself.
    makeButtonBar(false, tr("Continue"))->setEnabled(false);
    m_cancelButton = cancelButton();
    m_cancelButton->setEnabled(false); // until a conversion runs
}

void QVTNewDocumentProgressViewController::showMessage(const QString &message)
{
    view();
    m_message->setText(message);
}

void QVTNewDocumentProgressViewController::applySetupInfoLater()
{
    // The half second gives the pushed view time to appear before the work starts. The timer is
    // bound to this step, so the call is dropped if the step goes first.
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
        // The dates settle on no format: the reader's date sheet asks, and
        // the import waits for its answer.
        QIFDateFormatChoiceSheet *sheet = QIFDateFormatChoiceSheet::begin(info.sourceFilePath, window(), &error);
        if (!sheet) {
            failRun(error);
            return;
        }
        m_dateSheetShown = true;
        m_dateSheet = sheet;
        connect(sheet, &QIFDateFormatChoiceSheet::formatChosen, this,
                &QVTNewDocumentProgressViewController::processQIFForDateFormat);
        // Cancelled, there is nothing to go on with.
        connect(sheet, &QIFDateFormatSheet::cancelled, this, [this] { failRun(mirvo::Error()); });
        // The method returns while the sheet is still open; the run goes on from one of its two
        // signals.
        return;
    }
    if (info.sourceFileOption == QVTNewDocumentConvert) {
        startConversion(std::nullopt);
        return;
    }
    // Built directly in this call, without an operation, so the finished step can follow at once.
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
    // The package has to be prepared before the import is queued, as the operation works on the
    // same one. If this fails, the run ends with nothing queued.
    if (!QVTNewDocumentBuilder::prepareQIFShell(*run()->host.package, setupInfo(), run()->host.saveAs, &error)) {
        failRun(error);
        return;
    }
    m_import = QVTNewDocumentBuilder::makeQIFImportOperation(run()->host.package, setupInfo(), dateFormat);
    m_importDelegate = std::make_shared<ImportDelegate>(this);
    m_import->setDelegate(m_importDelegate);
    operationQueue().addOperation(m_import);
}

// Called first without a password, then again with each one the user enters. Every round is a new
// operation with the same source and destination, and the bar goes back to 0.
void QVTNewDocumentProgressViewController::startConversion(const std::optional<QString> &password)
{
    view();
    showMessage(tr("Updating data from previous version of Mirvo..."));
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    auto operation = std::make_shared<QVTMigrationOperation>();
    operation->sourceURL = setupInfo().sourceFilePath;
    operation->destinationURL = setupInfo().savePath;
    operation->password = password;
    // Kept for beginReadFileForURL, so that the converted package is opened with the password of
    // the round that succeeded.
    m_password = password;
    QPointer<QVTNewDocumentProgressViewController> step(this);
    // The worker tells every step of its way; the window hears of a change
    // of a tenth of a percent or of the message, not of each object.
    struct Last
    {
        std::mutex mutex;
        int value = -1;
        QString message;
    };
    // Held by the callback and not by this method, which returns long before the operation is
    // done.
    auto last = std::make_shared<Last>();
    operation->progress = [step, last](double fraction, const QString &message) {
        // Thousandths, held between 0 and 1000: 0.4567 and 0.4569 both give 456, so the second is
        // dropped unless its message differs, and 1.2 gives 1000.
        const int value = qBound(0, int(fraction * 1000), 1000);
        {
            std::lock_guard lock(last->mutex);
            if (value == last->value && message == last->message)
                return;
            last->value = value;
            last->message = message;
        }
        // Widgets may be touched only on the main thread. The step is tested there and not here,
        // as it can go while the call is waiting.
        mirvo::performOnMainThread([step, value, message] {
            if (step)
                step->updateProgress(value / 1000.0, message);
        }, false);
    };
    operation->migrationDidFinish = [step](QVTMigrationOperation *finished) {
        // Only the current round counts: the finish of an operation that m_conversion no longer
        // points to is ignored.
        if (step && step->m_conversion.get() == finished)
            step->migrationDidFinish(*finished);
    };
    // Set before the operation is queued; otherwise a quick finish would not match m_conversion in
    // the callback above and would be lost.
    m_conversion = operation;
    if (m_cancelButton)
        m_cancelButton->setEnabled(true);
    operationQueue().addOperation(operation);
}

void QVTNewDocumentProgressViewController::updateProgress(double fraction, const QString &message)
{
    // Once migrationDidFinish has emptied m_conversion, updates that arrive late are dropped until
    // another round begins.
    if (!m_conversion || m_progress->maximum() == 0)
        return;
    m_progress->setValue(int(fraction * 1000));
    // While a conversion runs, a disabled Cancel button means that cancelling has been accepted,
    // and its message must not be overwritten by the worker's.
    if (!message.isEmpty() && m_cancelButton && m_cancelButton->isEnabled())
        m_message->setText(message);
}

void QVTNewDocumentProgressViewController::cancel()
{
    // An accepted request only begins the cancelling. m_conversion stays set, and the sheet closes
    // when the operation reports back and migrationDidFinish finds it cancelled.
    if (!m_conversion || !m_conversion->requestCancel()) {
        QApplication::beep(); // the other roads, and a conversion already placing its package
        return;
    }
    m_message->setText(tr("Cancelling..."));
    m_cancelButton->setEnabled(false);
}

void QVTNewDocumentProgressViewController::migrationDidFinish(QVTMigrationOperation &operation)
{
    // Emptying m_conversion comes first: from here on Cancel finds nothing to stop, and
    // startConversion can set a new round below. The local pointer keeps a hold on the operation
    // until this method has read its result.
    const std::shared_ptr<QVTMigrationOperation> finished = std::move(m_conversion);
    if (m_cancelButton)
        m_cancelButton->setEnabled(false);
    if (operation.wasCancelled()) {
        failRun(mirvo::Error()); // nothing was placed; the untitled document goes
        return;
    }
    if (operation.error()) {
        failRun(operation.error());
        return;
    }
    const QVTConversionResult result = operation.result();
    // The first round carries no password, so needing one is no mistake yet. If m_passwordAsked is
    // already set, the last entry was not accepted, and the beep says so.
    if (result.passwordNeeded) {
        // The old document kept a password: asked until it is right or the sheet is cancelled.
        if (m_passwordAsked)
            QApplication::beep();
        m_passwordAsked = true;
        const QVTNewDocumentAssistantHost &host = run()->host;
        bool entered = false;
        std::optional<QString> password = host.askPassword
            ? host.askPassword(window())
            : std::optional<QString>(QInputDialog::getText(window(), tr("Password"), tr("The document's password:"),
                                                           QLineEdit::Password, QString(), &entered));
        // QInputDialog returns a string even when it is cancelled, so only entered tells the two
        // apart. An empty password confirmed with OK is still tried.
        if (!host.askPassword && !entered)
            password.reset();
        if (!password) {
            failRun(mirvo::Error());
            return;
        }
        startConversion(password);
        return;
    }
    const QString savePath = setupInfo().savePath;
    // A converted document is a package, and so a folder. The absence of an error does not prove
    // that one was made, so the result is looked for on disk.
    if (!QFileInfo(savePath).isDir()) {
        // Nothing of the current kind was made: a document of the XML kind is passed by untouched.
        failRun(mirvo::Error(QStringLiteral("QVTNewDocumentConversion"), 1,
                             tr("“%1” could not be converted: Mirvo can't read documents of this kind.")
                                 .arg(QFileInfo(setupInfo().sourceFilePath).fileName())));
        return;
    }
    QList<QVTNewDocumentConversion::Issue> issues;
    for (const QVTMigrationIssue &issue : result.issues)
        issues.append({qint32(issue.type()), issue.message()});
    beginReadFileForURL(savePath, issues);
}

void QVTNewDocumentProgressViewController::beginReadFileForURL(const QString &path,
                                                               const QList<QVTNewDocumentConversion::Issue> &issues)
{
    m_progress->setValue(m_progress->maximum());
    showMessage(tr("Opening the converted document..."));
    QVTNewDocumentAssistantHost &host = run()->host;
    mirvo::Error error;
    // After this call the host serves the converted document, so the finished step pushed below
    // checks and saves that one and not the untitled document.
    if (!host.openConverted || !host.openConverted(path, m_password, &error)) {
        failRun(error);
        return;
    }
   push(std::make_unique<QVTNewDocumentFinishedViewController>(run(), issues));
}

void QVTNewDocumentProgressViewController::importQIFOperationDidFinish(QVTQIFImportOperation &operation)
{
    setupInfo().combinedFolder.reset(); // the combined file has served
    // The folder is released above on both outcomes; only an import without an error goes on to
    // the account types.
    if (operation.error()) {
        failRun(operation.error());
        return;
    }
    push(std::make_unique<QVTNewDocumentAccountTypeSelectionViewController>(run()));
}

// The way out for a run that cannot go on. An empty error means there is nothing to tell, as after
// a cancel, and the alert is left out. The order matters: the alert comes while the sheet still
// shows, then the sheet ends, and the document closes last.
void QVTNewDocumentProgressViewController::failRun(const mirvo::Error &error)
{
    if (error)
        alert(error.localizedDescription(), error.localizedRecoverySuggestion());
    // The cast picks QDialog's done(int), with 0 for rejected, and not the done() without
    // arguments that the finished step calls.
    if (QVTAssistantWindowController *sheet = assistant())
        static_cast<QDialog *>(sheet)->done(0);
    if (run()->host.closeDocument)
        run()->host.closeDocument();
}
