/*
 * Reads QIF text into registers and sees them through to the import, either at once on the calling
 * thread or on a queue thread behind a progress window. Both ways parse with the account's saved
 * date format and meet in continueAfterReading, which ends in an alert, in the importer's
 * runImport hook or in a sheet asking for the date format. Between a start and a late answer the
 * importer is held by a guarded pointer and the account by its id, and both are looked up again
 * before use.
 */
#include "entrypoints/QVTQIFImport.h"

#include "entrypoints/QVTImportProblemsAlert.h"
#include "QVTImportFileSteps.h"
#include "qif/QIFDateFormatSheet.h"

#include "readers/QIFUtilities.h"
#include "readers/QVTQIFReadOperation.h"
#include "routing/QVTQIFRegisterRouting.h"
#include "settings/AccountImportAttributes.h"

#include "QVTResponder.h"
#include "QVTUserInteraction.h"
#include "windows/QVTProgressController.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace QVTQIFImport {

void joinReader(QVTDocumentImporter::Readers &readers)
{
    // The hook takes the background road; the progress window it returns is not needed here, since
    // the reading's end takes it down.
    readers.importQIFString = [](QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account) {
        readQIFStringInBackground(importer, text, account);
    };
}

void joinDateFormatGuessing(QVTDocumentImporter::Readers &readers)
{
    readers.dateFormatForTexts = QVTImportFileSteps::guessedCSVDateFormat;
}

namespace {

// Declared ahead because both entry functions below call it before its definition; the result is
// taken by value so that each caller can hand its own over without a copy.
QIFDateFormatSheet *continueAfterReading(QVTDocumentImporter &importer, QVTPrimaryAccount *account,
                                         const QString &fileName, QVTQIFReadOperation::Result read);

// One queue serves all importers and runs one reading at a time, so a second file waits for the
// first. It is made on first use, and the exit routine is registered then too, provided an
// application object exists.
mirvo::OperationQueue &readingQueue()
{
    static mirvo::OperationQueue *queue = [] {
        auto *made = new mirvo::OperationQueue;
        made->setName(QStringLiteral("QIF reading"));
        made->setMaxConcurrentOperationCount(1);
        // A reading still running when the application ends is let finish:
        // its text must not go with the statics under it.
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                // Cancelling comes before the wait, so that readings which can still be dropped do
                // not hold up the exit.
                readingQueue().cancelAllOperations();
                readingQueue().waitUntilAllOperationsAreFinished();
            });
        return made;
    }();
    return *queue;
}

} // namespace

QIFDateFormatSheet *importQIFString(QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account)
{
    // A null return means that no date sheet was needed: the registers were handed on or an alert
    // was shown.
    return continueAfterReading(importer, account, importer.importFileName(),
                                QVTQIFReadOperation::read(text, QVTQIFReadOperation::savedDateFormat(account)));
}

QVTProgressController *readQIFStringInBackground(QVTDocumentImporter &importer, const QString &text,
                                                 QVTPrimaryAccount *account)
{
    // The window is a child of the importer and is destroyed with it, which is why the finishing
    // callback holds it by a guarded pointer as well.
    auto *progress = new QVTProgressController(&importer);
    progress->setMessage(qvtLocalizedString(QStringLiteral("Preparing Transactions")));
    progress->startAnimation();
    progress->showWindowAsModal();
    // The account travels by its id and the importer by a guard: either may
    // be gone when the reading ends. The file's name is known only now.
    const QString accountID = account ? account->uniqueID() : QString();
    const QString fileName = importer.importFileName();
    auto read = std::make_shared<QVTQIFReadOperation>(
        text, QVTQIFReadOperation::savedDateFormat(account),
        [guard = QPointer<QVTDocumentImporter>(&importer), progress = QPointer<QVTProgressController>(progress),
         accountID, fileName](QVTQIFReadOperation::Result result) {
            // The progress window goes first, ahead of the early returns below, so that it does
            // not stay up when the account has gone.
            if (progress) {
                progress->hide();
                progress->deleteLater();
            }
            if (!guard)
                return;
            AccountsDocument *document = guard->document();
            // An empty id means the import was started without an account and goes on with null.
            // An id that no longer resolves also gives null, so the check after this one needs the
            // id to tell the two apart.
            QVTPrimaryAccount *account = !accountID.isEmpty() && document && document->isLoaded()
                                             ? document->accountsPackage()->primaryAccountForId(accountID)
                                             : nullptr;
            if (!accountID.isEmpty() && !account)
                return; // the account went meanwhile: nothing lands elsewhere
            continueAfterReading(*guard, account, fileName, std::move(result));
        });
    readingQueue().addOperation(read);
    return progress;
}

namespace {

QIFDateFormatSheet *continueAfterReading(QVTDocumentImporter &importer, QVTPrimaryAccount *account,
                                         const QString &fileName, QVTQIFReadOperation::Result read)
{
    AccountsDocument *document = importer.document();
    QWidget *window = document ? document->windowForSheet() : nullptr;
    // The person answers the date sheet; nothing answers it in advance.
    QVTImportFileSteps::Reading reading = QVTImportFileSteps::afterQIFReading(std::move(read), fileName);
    // The outcomes are tested in order: an alert ends the import, a missing date sheet means the
    // registers are ready, and what remains needs the person's answer.
    if (reading.alert) {
        importer.showNothingToImportSentence(*reading.alert);
        return nullptr;
    }
    if (!reading.dateSheet) {
        QVTImportProblemsAlert::show(window, reading.problems);
        const QVTDocumentImporter::Readers &readers = importer.readers();
        // The registers are handed over before the window is asked for, so that it opens on an
        // import already begun. The window hook is optional; without runImport the person is told
        // that importing is not possible yet.
        if (readers.runImport) {
            readers.runImport(reading.registers, account, fileName);
            if (readers.showImportWindow)
                readers.showImportWindow();
        } else {
            importer.showCannotImportYetAlert();
        }
        return nullptr;
    }

    // The sheet takes over the reading's parser data and deletes itself on closing, so the
    // returned pointer is good only while the sheet is open.
    auto *sheet = new QIFDateFormatSheet(std::move(*reading.dateSheet), window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setSelectedAccount(account);
    // The account travels by its id: it may be gone when the person answers.
    const QString accountID = account ? account->uniqueID() : QString();
    // The importer is the connection's context object, so Qt drops this answer when the importer
    // is destroyed before the person decides.
    QObject::connect(sheet, &QIFDateFormatSheet::finishedParsingRegisters, &importer,
                     [guard = QPointer<QVTDocumentImporter>(&importer), accountID, window, fileName](
                         const QVariantList &registers, const QVTImportProblems &problems) {
                         if (!guard)
                             return;
                         QVTImportProblemsAlert::show(window, problems);
                         AccountsDocument *document = guard->document();
                         QVTPrimaryAccount *account =
                             !accountID.isEmpty() && document && document->isLoaded()
                             ? document->accountsPackage()->primaryAccountForId(accountID)
                             : nullptr;
                         guard->readerDidFinishParsingRegisters(registers, account, fileName);
                     });
    QObject::connect(sheet, &QIFDateFormatSheet::helpRequested, sheet, [](const QString &) {
        // Without an application responder the help button does nothing.
        if (QVTResponder *application = QVTResponderChain::applicationResponder())
            application->performAction(QStringLiteral("showHelp:"), nullptr);
    });
    QObject::connect(sheet, &QIFDateFormatSheet::cancelled, sheet, &QWidget::close);
    // Connected after the importer's handler above: Qt calls slots in the order of connection, so
    // the registers are delivered before the sheet closes.
    QObject::connect(sheet, &QIFDateFormatSheet::finishedParsingRegisters, sheet, &QWidget::close);
    sheet->runAsSheetOnWindow(window, &importer);
    return sheet;
}

} // namespace

} // namespace QVTQIFImport
