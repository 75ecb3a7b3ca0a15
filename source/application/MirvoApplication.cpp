#include "MirvoApplication.h"

#include "QVTCheckPrintingWindowController.h" // check printing
#include "AccountsDocument.h"
#include "AppController.h"
#include "CVLDocumentController.h"
#include "QVTPackageFileDialogs.h"
#include "QVTSingleInstance.h"

#include "calculations/QVTCalculationFeaturePackage.h"
#include "localization/QVTApplicationTranslator.h" // -- interface localisation
#include "settings/ImportAttributesCommand.h" // -- import settings
#include "QVTCurrenciesWindowController.h" // -- currencies window
#include "QVTScheduledTransactionsConfirmationWindowController.h" // -- schedule confirmation
#include "runloop/OperationQueue.h"
#include "support/QVTMKeysReturnOnClose.h"
#include "support/QVTMMenuEscape.h"
#include "support/QVTMTabLeavesItemViews.h"
#include "support/QVTMContextMenuKey.h"
#include "support/QVTMTypingPause.h"
#include "QVTMigrationWarningsWindowController.h" // -- document migration: the repair log window

#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>

void MirvoApplication::setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Mirvo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("mirvo.org"));
    QCoreApplication::setApplicationName(QStringLiteral("Mirvo"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Mirvo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("mirvo"));
    // Windows and code look their texts up in the user's language from here on.
    QVTApplicationTranslator::installForSystemLocale(); // -- interface localisation
}

QStringList MirvoApplication::filesFromArguments(const QStringList &arguments)
{
    QStringList files = arguments.mid(1);
    files.erase(std::remove_if(files.begin(), files.end(), [](const QString &a) { return a.startsWith(QLatin1Char('-')); }),
                files.end());
    return files;
}

MirvoApplication::MirvoApplication(QVTSingleInstance &instance, const QStringList &files)
{
    AppController::initialize();
    QVTPackageFileDialogs::installApplicationWide();
    QVTMTabLeavesItemViews::installApplicationWide();
    QVTMKeysReturnOnClose::installApplicationWide();
    QVTMTypingPause::installApplicationWide();
    QVTMContextMenuKey::installApplicationWide();
    QVTMMenuEscape::installApplicationWide();
    ImportAttributesCommand::installInDocuments(); // -- import settings
    QVTCurrenciesWindowController::installInDocuments(); // -- currencies window
    QVTScheduledTransactionsConfirmationWindowController::installInDocuments(); // -- schedule confirmation
    QVTCheckPrintingWindowController::installInDocuments(); // check printing
    QVTMigrationWarningsWindowController::installInDocuments(); // -- document migration: the repair log window
    AppController *controller = AppController::sharedAppController();
    m_controller = controller;
    connect(&instance, &QVTSingleInstance::openRequested, controller, [controller](const QStringList &paths) {
        for (const QString &path : paths)
            controller->openFile(path);
        if (!paths.isEmpty())
            return;
        // Launched again without files: bring the documents forward, or
        // reopen as at start when none is open.
        if (AccountsDocument *document = controller->activeDocument())
            document->showWindows();
        else
            controller->applicationShouldHandleReopen();
    });
    connect(qApp, &QGuiApplication::commitDataRequest, controller,
            [controller](QSessionManager &manager) { controller->commitDataRequest(manager); });
    // The application lives as long as it has documents: closing the last
    // one quits, unless a dialog (the open panel, an alert) is still up.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(&CVLDocumentController::sharedDocumentController(), &CVLDocumentController::documentRemoved, controller,
            [controller] {
                QTimer::singleShot(0, controller, [controller] {
                    if (CVLDocumentController::sharedDocumentController().documents().isEmpty()
                        && !QApplication::activeModalWidget() && !controller->isTerminating())
                        controller->lastDocumentClosed();
                });
            });
    QTimer::singleShot(0, controller, [controller, files] { controller->applicationDidFinishLaunching(files); });
}

MirvoApplication::~MirvoApplication()
{
    // No balance calculation may outlive the process's statics.
    QVTCalculationFeaturePackage::operationQueue().cancelAllOperations();
    QVTCalculationFeaturePackage::operationQueue().waitUntilAllOperationsAreFinished();
    // Closed documents go (with their packages) on this thread, before the application.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_controller;
}
