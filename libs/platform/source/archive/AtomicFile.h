#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QString>

namespace mirvo {

// Errors of file writes: the code is the system's errno value.
inline constexpr auto kFileWriteErrorDomain = "MirvoFileWrite";

// Replaces the file at `path` with `bytes` so that a crash or power loss
// leaves either the old or the new content, never a mix: the bytes go to a
// temporary file in the same folder, which is flushed to disk, renamed over
// the target, and the folder itself is flushed. An existing file keeps its
// permissions. On failure the target is untouched and no temporary file is
// left behind.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, Error *error);

} // namespace mirvo
