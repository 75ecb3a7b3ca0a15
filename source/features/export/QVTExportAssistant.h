#pragma once
// The Export… command: the export assistant as a sheet on a document's window.

class QVTAccountsPackage;
class QVTAssistantWindowController;
class QWidget;

// Starts the assistant on the window for the document; it deletes itself
// when it ends. Answers the running assistant.
QVTAssistantWindowController *qvtBeginExportAssistant(QWidget *window, QVTAccountsPackage *package);

// Makes the main window's "export:" command run it.
void qvtRegisterExportFeatures();
