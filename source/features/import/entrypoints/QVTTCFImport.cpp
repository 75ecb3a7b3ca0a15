/*
 * Reads one-line bank text on the calling thread, passes the registers to the importer and then
 * shows what the reader left out.
 */
#include "entrypoints/QVTTCFImport.h"

#include "entrypoints/QVTImportProblemsAlert.h"

#include "QVTImportFileSteps.h"

#include "AccountsDocument.h"
#include "primary/QVTAccountModelErrors.h"

#include <QMessageBox>
#include <QPointer>

void QVTTCFImport::joinReader(QVTDocumentImporter::Readers &readers)
{
    readers.importTCFString = [](QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account) {
        importTCFString(importer, text, account);
    };
}

QMessageBox *QVTTCFImport::importTCFString(QVTDocumentImporter &importer, const QString &text,
                                           QVTPrimaryAccount *account)
{
    const QVTImportFileSteps::Reading reading = QVTImportFileSteps::readTCFText(text);
    // The registers go over before the alert is made, and also when the list is empty, so the
    // importer hears of every reading.
    importer.readerDidFinishParsingRegisters(reading.registers, account);

    QWidget *window = importer.document() ? importer.document()->windowForSheet() : nullptr;
    return QVTImportProblemsAlert::show(window, reading.problems);
}
