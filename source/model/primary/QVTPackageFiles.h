#pragma once

#include "core/Error.h"
#include "store/StoreKey.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The files of a package beside its store and settings: attachments,
// pictures, logs. A protected document keeps each of them sealed with its
// key; reading takes either form, so a package caught halfway by a change of
// its password still reads whole, and the next change finishes the job.
namespace QVTPackageFiles {

// The bytes of the file at `path`: opened with `key` when sealed. Nullopt
// when it cannot be read, or is sealed with another key.
std::optional<QByteArray> read(const QString &path, const mirvo::StoreKey *key);
// Whether the file at `path` is sealed.
bool isSealedFile(const QString &path);
// Writes `bytes` to `path` atomically, sealed when a key is given.
bool write(const QString &path, const QByteArray &bytes, const mirvo::StoreKey *key, mirvo::Error *error);

// Every file of the package's folders rewritten in the form of `to`: sealed
// with it, or plain for nullopt, opened with `from` where sealed. The store's
// files, the settings and the copies of the store an upgrade kept are not
// among them.
bool rewriteAll(const QString &packagePath, const mirvo::StoreKey *from, const mirvo::StoreKey *to, mirvo::Error *error);
// Removes the copies of the store an upgrade kept: after a change of the
// password they would still open with the old one.
void removeStoreCopies(const QString &packagePath);

} // namespace QVTPackageFiles
