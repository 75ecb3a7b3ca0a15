#pragma once

#include "entrypoints/QVTDocumentImporter.h"

class QMessageBox;

// The document's import of one-line bank text: the reader gets the TCF
// layout and the day-month-year date format, its registers go to the review,
// and the lines it left out are listed in an alert.
namespace QVTTCFImport {

// Joins the reader to the importer's hook for tcf and txt files.
void joinReader(QVTDocumentImporter::Readers &readers);

// importTCFString: reads the text at once; the review opens half a second
// after the reader answered. The alert, when lines were left out, is returned.
QMessageBox *importTCFString(QVTDocumentImporter &importer, const QString &text, QVTPrimaryAccount *account);

} // namespace QVTTCFImport
