#pragma once

#include "QVTNewDocumentAssistantViewControllerBase.h"

#include <functional>

// Starts the new-document assistant on the untitled document's window: at
// its first step, or (for a file opened directly) at the save location
// with the file as source and option 5 for QIF files, 1 for files to
// convert. `didEnd` receives the return code; the assistant deletes itself.
QVTAssistantWindowController *qvtBeginNewDocumentAssistant(QWidget *window, QVTNewDocumentAssistantHost host,
                                                           std::function<void(qint64 returnCode)> didEnd,
                                                           const QString &openedFilePath = QString());

// Makes every new untitled document shown on screen start the assistant
// (called once by the application at start-up).
void qvtRegisterNewDocumentAssistant();
