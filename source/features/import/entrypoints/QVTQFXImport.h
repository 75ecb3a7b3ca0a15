#pragma once

#include "entrypoints/QVTDocumentImporter.h"

#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QMessageBox;

// The document's import of QFX and OFX statement files: the file is read as
// an OFX answer would be, its transactions turned into import dictionaries
// by the built-in key mapping. A file of one account goes the road of a
// direct download of that account; a file of several opens one review pane
// per account that has transactions, labelled by its account type.
namespace QVTQFXImport {

// Where a one-account file goes: the document's answer to a finished
// download (converted transactions, the statement's balance information,
// the account the import was started for). It is also told of a file
// without transactions, and says so as a download would.
using DownloadDelivery = std::function<void(QVTDocumentImporter &importer, const QVariantList &transactions,
                                            const QVariantMap &ledgerBalanceInfo, QVTPrimaryAccount *account)>;

// Joins the reader to the importer's hook for qfx and ofx files.
void joinReader(QVTDocumentImporter::Readers &readers, DownloadDelivery delivery);

// Reads the bytes at once. A file that is no statement, or whose markup
// breaks off, imports nothing and shows an alert, which is returned.
QMessageBox *importQFXData(QVTDocumentImporter &importer, const QByteArray &data,
                           QVTImportFileRoute::Encoding encoding, QVTPrimaryAccount *account,
                           const DownloadDelivery &delivery);

} // namespace QVTQFXImport
