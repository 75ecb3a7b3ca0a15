#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QVariant>

namespace mirvo {

// Errors of reading and writing property lists.
inline constexpr auto kPropertyListErrorDomain = "MirvoPropertyList";
enum PropertyListErrorCode {
    PropertyListReadCorrupt = 1,  // not a property list, or a damaged one
    PropertyListReadTooComplex = 2, // nests too deeply or expands beyond the limits
    PropertyListWriteInvalid = 3, // a value that a property list cannot hold
};

// Property lists as QVariants:
//   dictionary  QVariantMap (string keys)     array    QVariantList
//   string      QString                        integer  qint64
//   real        double                         boolean  bool
//   data        QByteArray                     date     QDateTime (UTC)
//   uid         PlistUid (keyed archives only)
// Writing also takes QVariantHash, QStringList, the other integer types and
// float. A null QVariant has no property-list form.
//
// Readers never trust their input: damaged, truncated or hostile bytes give
// a PropertyListReadCorrupt error, never a crash; nesting is limited to
// kMaxDepth levels and the values a file can expand to are bounded by its size.
class PropertyList
{
public:
    enum class Format { Xml, Binary, OpenStep };

    static constexpr int kMaxDepth = 512;

    // Detects the format (binary, XML, or the old ASCII form) and reads it.
    static QVariant read(const QByteArray &data, Error *error, Format *format = nullptr);
    static QVariant readBinary(const QByteArray &data, Error *error);
    static QVariant readXml(const QByteArray &data, Error *error);
    // The old ASCII form: strings, ( arrays ), { dictionaries } and <hex data>;
    // also a bare "key" = "value"; list as strings files have it.
    static QVariant readOpenStep(const QByteArray &data, Error *error);

    // Binary or XML; the old ASCII form is read only.
    static QByteArray write(const QVariant &value, Format format, Error *error);
};

} // namespace mirvo
