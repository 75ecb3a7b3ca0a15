#pragma once

#include <QString>

class QFileDialog;

// A document package is a folder on disk but one item to a person. Every
// file dialog of the application shows it as a document, and choosing it —
// Open on its row, a double click, its path typed with Return — chooses the
// package instead of entering it; a save dialog offers to replace it.
namespace QVTPackageFileDialogs {

// A folder whose name carries the document extension.
bool isPackage(const QString &path);
// Makes the (non-native) dialog treat packages as single items.
void adopt(QFileDialog *dialog);
// Every file dialog shown from now on is the application's own and adopted,
// the dialogs of the features' static calls included.
void installApplicationWide();

} // namespace QVTPackageFileDialogs
