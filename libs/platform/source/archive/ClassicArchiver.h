#pragma once

#include "archive/ClassicUnarchiver.h"
#include "core/Error.h"

#include <QByteArray>
#include <QVariant>

namespace mirvo {

// Writes classic (non-keyed, "typed stream") archives of the values that
// ClassicUnarchiver reads back: strings (NSString), numbers (NSNumber:
// booleans as a char, integers that fit 32 bits as an int, every other
// number as a double), data (NSData) and arrays of those (NSArray). A null
// root writes a nil root.
//
// Anything else - maps, dates, decimals, a null inside an array, an
// integer that no double holds exactly, nesting past what the reader takes -
// fails with an error of kClassicArchiveErrorDomain and an empty result.
class ClassicArchiver
{
public:
    // Deepest array nesting written: the reader counts each object and the
    // classes above it, and the deepest class chain (a number's) is three long.
    static constexpr int kMaxNesting = ClassicUnarchiver::kMaxDepth - 4;

    static QByteArray archivedDataWithRootObject(const QVariant &rootObject, Error *error);
};

} // namespace mirvo
