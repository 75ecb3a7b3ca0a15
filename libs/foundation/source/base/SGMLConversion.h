#pragma once

// Turning the SGML of OFX 1.x files into well-formed XML: elements that are
// never closed (leaf elements such as <CODE>0) get their end tags. Linear in
// the text; any input, however broken, gives some text.

#include "core/Error.h"
#include "locale/CharacterSet.h"
#include "locale/TextEncoding.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// The characters that end a tag name: white space, line ends and ">".
mirvo::CharacterSet qvtfXMLStringConvertEndTagNameCharacterSet();

// The names whose last tag in the text is a start tag (names of processing
// instructions and declarations never enter).
QSet<QString> qvtfXMLStringConvertBuildOrphanedTagSet(QStringView receiver);

// The text with an end tag added behind each start tag of an orphaned name,
// right before the next tag and ahead of the line ends that precede it. An
// end tag already standing there is not doubled.
QString qvtfXMLStringFromSGMLStringByFixingOrphanTags(QStringView receiver, const QSet<QString> &orphans);

// Both steps. The conversion cannot fail: `error` is never written.
QString qvtfXMLStringConvertedFromSGMLString(QStringView receiver, mirvo::Error *error);

// The bytes decoded in `encoding`, converted, and encoded again in the same
// encoding without loss. nullopt when the bytes do not decode or the result
// does not encode; `error` is never written.
std::optional<QByteArray> qvtfXMLDataConvertedFromSGMLEncoding(const QByteArray &receiver,
                                                               const mirvo::TextEncoding &encoding,
                                                               mirvo::Error *error);
