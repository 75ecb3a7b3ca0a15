#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QVariant>

namespace mirvo {

inline constexpr auto kClassicArchiveErrorDomain = "MirvoClassicArchiveErrorDomain";
enum ClassicArchiveErrorCode {
    ClassicArchiveNotAnArchive = 1,   // no stream header, or a big-endian stream
    ClassicArchiveTruncated = 2,      // the data ends inside a value
    ClassicArchiveMalformed = 3,      // a tag, reference or type that makes no sense here
    ClassicArchiveUnsupportedClass = 4,
    ClassicArchiveTooDeep = 5,
};

// Reads the classic (non-keyed, "typed stream") archives that older
// documents hold, as far as they need it: the root object of a stream of
// strings (NSString, NSMutableString), numbers (NSNumber), data (NSData) and
// arrays and dictionaries of those (NSArray, NSMutableArray, NSDictionary,
// NSMutableDictionary with string keys), answered as QString, a number,
// QByteArray, QVariantList and QVariantMap. A nil root is a null QVariant without error.
//
// Every length, tag and back-reference is checked against what was read;
// any other class, a damaged stream or trailing garbage inside a value
// fails with an error of kClassicArchiveErrorDomain and a null result.
class ClassicUnarchiver
{
public:
    static constexpr int kMaxDepth = 64;

    static QVariant unarchiveObjectWithData(const QByteArray &data, Error *error);
};

} // namespace mirvo
