#pragma once

#include <QFlags>
#include <QString>
#include <QStringView>

namespace mirvo {

// What a comparison may ignore. With no option set, text is compared as it
// is, unit by unit. With any option set, both sides are also brought to one
// canonical form first, so a precomposed "é" and "e" + U+0301 match.
enum class FoldOption : unsigned {
    None = 0x0,
    CaseInsensitive = 0x1,      // full Unicode case folding: "Straße" matches "STRASSE"
    DiacriticInsensitive = 0x2, // combining marks dropped: "Café" matches "Cafe"
    WidthInsensitive = 0x4,     // full- and half-width forms read as their plain forms
};
Q_DECLARE_FLAGS(FoldOptions, FoldOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(FoldOptions)

// The text as the options see it: two texts compare equal under the options
// exactly when their folded forms are equal. Folding may change the length
// (ß folds to "ss"), so positions in the folded text are not positions in
// the original. Text of plain ASCII takes a fast path. Broken UTF-16 (a lone
// surrogate) is kept as it is.
QString foldString(QStringView text, FoldOptions options);

// -1, 0 or 1: the folded texts ordered by their UTF-16 units.
int compareStrings(QStringView a, QStringView b, FoldOptions options);

// Convenience tests over the folded forms; an empty needle is never found
// (and so never a prefix or suffix either).
bool stringsEqual(QStringView a, QStringView b, FoldOptions options);
bool containsString(QStringView haystack, QStringView needle, FoldOptions options);
bool hasPrefix(QStringView text, QStringView prefix, FoldOptions options);
bool hasSuffix(QStringView text, QStringView suffix, FoldOptions options);

} // namespace mirvo
