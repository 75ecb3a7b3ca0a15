#pragma once

#include "core/Error.h"

#include <QString>

class QVTAccountsPackage;

// The files of transaction attachments in the package's
// "TransactionAttachments" folder: how a stored file is named, found and
// copied in. Stored names are made from what the user typed or dropped,
// so they are reduced to one harmless path component.
namespace QVTTransactionAttachmentFiles {

// The attachment folder's group name.
QString groupName();

// The text after the last dot of the name's last path component; empty
// when there is none or the component starts with its only dot.
QString pathExtension(const QString &name);
// The name without that extension and its dot.
QString deletingPathExtension(const QString &name);

// One path component that names no hidden file: slashes, backslashes and
// control or format characters become "_", so do leading dots; at most
// `maxUtf8Bytes` bytes of UTF-8, never cutting a character in two.
QString sanitizedComponent(const QString &text, int maxUtf8Bytes);

// The stored name of a new file: the display name without its extension,
// a space, `uniqueId`, and the source file's extension when it has one.
QString storedFileName(const QString &displayName, const QString &sourcePath, const QString &uniqueId);

// Whether a stored file ID names a file directly in the folder. Other IDs
// ("../x", "a/b") are never read, opened or removed: the package would map
// them onto another file.
bool isDirectFileName(const QString &fileID);

// The stored file's path for a direct file ID (whether or not it exists);
// empty otherwise or for a package without a folder.
QString pathForFileID(QVTAccountsPackage &package, const QString &fileID);

// Copies the source file into the folder (made when missing) under
// `storedName`. On failure nothing is left under that name and the error
// says why.
bool copyFileIntoGroup(
    QVTAccountsPackage &package, const QString &sourcePath, const QString &storedName, mirvo::Error *error);

} // namespace QVTTransactionAttachmentFiles
