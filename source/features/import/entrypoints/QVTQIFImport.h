#pragma once

#include "entrypoints/QVTDocumentImporter.h"

class QIFDateFormatSheet;
class QVTProgressController;

// The document's QIF import: the date format is the account's saved one,
// else the one the file's dates decide; with neither the reader's sheet asks
// the person. The records the reader left out are listed in an alert.
namespace QVTQIFImport {

// Joins the QIF reader to the importer's reader hooks.
void joinReader(QVTDocumentImporter::Readers &readers);
// Joins the date-format guessing the CSV import asks of its date column.
void joinDateFormatGuessing(QVTDocumentImporter::Readers &readers);

// importQIFString:forAccount:createAccounts: (never making accounts), read
// on this thread. The sheet, when one is needed, is answered later; it is
// returned for tests.
QIFDateFormatSheet *importQIFString(QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account);

// The same with the reading on a queue thread, the "Preparing Transactions"
// progress window up meanwhile; what follows the reading runs on this
// thread once it is done. The window is returned for tests; it goes when
// the reading ends.
QVTProgressController *readQIFStringInBackground(QVTDocumentImporter &importer, const QString &text,
                                                 QVTPrimaryAccount *account);

} // namespace QVTQIFImport
