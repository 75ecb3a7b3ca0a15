#pragma once

#include "core/Error.h"

namespace mirvo {

// Errors of keyed archives (reading and writing).
inline constexpr auto kKeyedArchiveErrorDomain = "MirvoKeyedArchive";
enum KeyedArchiveErrorCode {
    KeyedArchiveReadCorrupt = 1,     // not a keyed archive, or a damaged object graph
    KeyedArchiveClassNotAllowed = 2, // the archive holds a class outside the allowed list
    KeyedArchiveUnknownClass = 3,    // no coder is registered for an archived class
    KeyedArchiveWriteInvalid = 4,    // a value without an archivable form
    KeyedArchiveTooComplex = 5,      // nesting or expansion beyond the limits
    KeyedArchiveUnsupportedValue = 6, // a known class in a form this process has no value for
};

inline Error keyedArchiveError(KeyedArchiveErrorCode code, const QString &description)
{
    return Error(QString::fromLatin1(kKeyedArchiveErrorDomain), code, description);
}

} // namespace mirvo
