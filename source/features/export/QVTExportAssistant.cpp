#include "QVTExportAssistant.h"

#include "primary/QVTAccountModelErrors.h"

#include "QVTAssistantWindowController.h"
#include "QVTExportInfo.h"
#include "QVTExportTypeViewController.h"

#include "QVTDocumentFeatures.h"
#include "QVTMainAccountsWindowController.h"

#include <QCoreApplication>

QVTAssistantWindowController *qvtBeginExportAssistant(QWidget *window, QVTAccountsPackage *package)
{
    auto *assistant = new QVTAssistantWindowController(window);
    assistant->setWindowTitle(qvtLocalizedString(QStringLiteral("Export")));
    assistant->setRepresentedObject(std::make_shared<QVTExportInfo>(package));
    assistant->pushViewController(std::make_unique<QVTExportTypeViewController>());
    // Whatever its end, the assistant goes once it has ended.
    assistant->beginSheetModalForWindow(window, [](QVTAssistantWindowController &ended, qint64) { ended.deleteLater(); });
    return assistant;
}

void qvtRegisterExportFeatures()
{
    QVTDocumentFeatures::shared().windowSheets.insert(QStringLiteral("export:"), [](QVTMainAccountsWindowController *window) {
        // Editing in progress ends first; a field that refuses keeps the window as it is.
        if (!window->endEditingInWindow())
            return;
        qvtBeginExportAssistant(window->window(), window->accountsPackage());
    });
}
