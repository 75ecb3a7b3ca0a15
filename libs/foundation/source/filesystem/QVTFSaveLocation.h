#pragma once

#include "core/Error.h"

#include <QString>

// Whether two paths name the same file-system object: both can be examined
// and have the same device and node numbers. Symbolic links are followed, so
// a link and its target, or two spellings of one folder, are equivalent. A
// path that does not exist is equivalent to nothing.
//
// The second path is examined first; when that fails the answer is false
// and `error` receives the failure. Otherwise `error` receives the result of
// examining the first path (a null error when it could be read).
bool qvtfIsPathEquivalentToPath(const QString &path, const QString &otherPath, mirvo::Error *error);

// Whether `path` is equivalent to `otherPath` or to one of the folders above
// it, so a path is its own ancestor. The walk stops before an empty path or
// "/", so the root folder is never reported. On a match `error` receives the
// matching test's error; when nothing matches it is left alone.
bool qvtfIsPathAnsestorOfPath(const QString &path, const QString &otherPath, mirvo::Error *error);

// `path` without its last component, as the walk above uses it: trailing
// slashes are ignored, "/a" gives "/" and "a" gives "".
QString qvtfPathByDeletingLastPathComponent(const QString &path);
