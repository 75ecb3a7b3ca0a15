#include "QVTNewDocumentAssistant.h"

#include "QVTNewDocumentConversion.h"
#include "QVTNewDocumentImportSelectionsViewController.h"
#include "QVTNewDocumentSaveLocationViewController.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTMigrationWarningsWindowController.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

QVTAssistantWindowController *qvtBeginNewDocumentAssistant(QWidget *window, QVTNewDocumentAssistantHost host,
                                                           std::function<void(qint64 returnCode)> didEnd,
                                                           const QString &openedFilePath)
{
    auto run = std::make_shared<QVTNewDocumentRun>();
    run->host = std::move(host);
    auto *assistant = new QVTAssistantWindowController(window);
    assistant->setRepresentedObject(run);
    if (openedFilePath.isEmpty()) {
        assistant->pushViewController(std::make_unique<QVTNewDocumentImportSelectionsViewController>(run));
    } else {
        run->info.sourceFilePath = openedFilePath;
        run->info.sourceFileOption = QVTNewDocumentConversion::needToMigrateFileAtURL(openedFilePath)
            ? QVTNewDocumentConvert
            : QVTNewDocumentOtherQIF;
        assistant->pushViewController(std::make_unique<QVTNewDocumentSaveLocationViewController>(run));
    }
    assistant->beginSheetModalForWindow(window, [didEnd](QVTAssistantWindowController &sheet, qint64 code) {
        if (didEnd)
            didEnd(code);
        sheet.deleteLater();
    });
    return assistant;
}

void qvtRegisterNewDocumentAssistant()
{
    CVLDocumentController::setNewDocumentAssistant([](AccountsDocument *document) {
        QPointer<AccountsDocument> guarded(document);
        QVTNewDocumentAssistantHost host;
        host.package = document->sharedAccountsPackage();
        const QString untitledPath = document->fileURL();
        host.saveAs = [guarded, untitledPath](const QString &path, mirvo::Error *error) {
            if (!guarded || !guarded->writeToURL(path, false, error))
                return false;
            guarded->setFileURL(path);
            if (!guarded->accountsPackage()->save(error))
                return false;
            // The untitled package was only ever this run's: the chosen one replaces it.
            if (QFileInfo(untitledPath).isDir() && QFileInfo(untitledPath).canonicalFilePath() != QFileInfo(path).canonicalFilePath())
                QDir(untitledPath).removeRecursively();
            CVLDocumentController::sharedDocumentController().noteNewRecentDocumentURL(path);
            return true;
        };
        host.openExisting = [guarded](const QString &path, mirvo::Error *error) {
            if (!CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, true, error))
                return false;
            if (guarded)
                CVLDocumentController::sharedDocumentController().newDocumentSetupDidEnd(guarded, false);
            return true;
        };
        host.closeDocument = [guarded] {
            if (guarded)
                CVLDocumentController::sharedDocumentController().newDocumentSetupDidEnd(guarded, false);
        };
        host.makeNewAccount = [guarded] {
            if (QVTMainAccountsWindowController *main = guarded ? guarded->mainAccountsWindowController() : nullptr)
                main->performAction(QStringLiteral("makeNewAccount:"), nullptr);
        };
        host.showWarnings = [guarded](const QList<std::pair<qint32, QString>> &issues) {
            if (!guarded)
                return;
            QVTMigrationIssues log;
            for (const auto &[type, message] : issues)
                log.append(QVTMigrationIssue(type, message));
            auto *window = new QVTMigrationWarningsWindowController(log, guarded);
            window->setDocument(guarded);
            guarded->addWindowController(window);
            window->showWindow();
        };
        qvtBeginNewDocumentAssistant(document->windowForSheet(), host, [guarded](qint64 code) {
            if (guarded && code == 1)
                CVLDocumentController::sharedDocumentController().newDocumentSetupDidEnd(guarded, true);
        });
    });
}
