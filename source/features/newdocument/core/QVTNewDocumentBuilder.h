#pragma once

#include "QVTNewDocumentSetupInfo.h"

#include "core/Error.h"

#include <QString>

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTQIFImportOperation;

// The roads of the new-document progress step without its window: an empty
// document, and the shell and import operation of a QIF document. The
// caller owns the document and says how it is saved to a new place.
namespace QVTNewDocumentBuilder {

// Saves the document as the package at the path (a save-as).
using SaveAs = std::function<bool(const QString &path, mirvo::Error *error)>;

// The format the date sheet proposes when the file's dates settle on none.
inline constexpr auto kDateSheetPresetFormat = "M/d/yy";
// Account names of a transfer-format import are cut to this length.
inline constexpr int kEssentialsMaxAccountNameLength = 31;

// Its currency, the chosen category trees and the transaction types, then
// saved at the save path. False with the error when the save failed.
bool buildEmptyDocument(QVTAccountsPackage &package, const QVTNewDocumentSetupInfo &info, const SaveAs &saveAs,
                        mirvo::Error *error);

// The date format the QIF file's dates settle on; null when they settle on
// none (the user then chooses it in the date sheet).
QString dateFormatForQIFFile(const QString &path);

// What the import fills: the transaction types, saved at the save path,
// with the chosen currency unless the document already has the locale's.
// A failed save ends the road before any import.
bool prepareQIFShell(QVTAccountsPackage &package, const QVTNewDocumentSetupInfo &info, const SaveAs &saveAs,
                     mirvo::Error *error);

// The import of the run's source file into the package.
std::shared_ptr<QVTQIFImportOperation> makeQIFImportOperation(const std::shared_ptr<QVTAccountsPackage> &package,
                                                              const QVTNewDocumentSetupInfo &info,
                                                              const QString &dateFormat);

} // namespace QVTNewDocumentBuilder
