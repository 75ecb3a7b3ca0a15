#include "QVTNewDocumentAssistant.h"

#include "QVTNewDocumentConversion.h"
#include "QVTNewDocumentImportSelectionsViewController.h"
#include "QVTNewDocumentSaveLocationViewController.h"

#include <QFileInfo>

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
