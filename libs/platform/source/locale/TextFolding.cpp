/*
 * Folds text to a form in which differences of case, diacritics or width disappear, and builds the
 * comparison and search functions on it. Non-ASCII text is decomposed, passed through the steps
 * its options ask for and composed again; ASCII text needs at most lower-casing. The search
 * functions fold both sides with the same options and then compare plain UTF-16 units. With no
 * option set, they work on the given views directly.
 */
#include "locale/TextFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace mirvo {

namespace {

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Width folding touches ASCII never, case folding only its letters, and
// ASCII has no combining marks: plain ASCII folds with a loop.
QString foldAscii(QStringView text, FoldOptions options)
{
    QString result = text.toString();
    if (options & FoldOption::CaseInsensitive) {
        for (QChar &c : result) {
            const char16_t u = c.unicode();
            if (u >= 'A' && u <= 'Z')
                c = QChar(char16_t(u + ('a' - 'A')));
        }
    }
    return result;
}

// The length is passed explicitly because a QStringView need not end in a NUL.
icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

// Makes a deep copy, so the result outlives the ICU string it was read from.
QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// True for characters whose Unicode decomposition is tagged wide or narrow, such as the full-width
// letter U+FF21 or the ideographic space U+3000.
bool isWidthVariant(UChar32 c)
{
    const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
    return type == U_DT_WIDE || type == U_DT_NARROW;
}

// Replaces each full- or half-width form by its compatibility decomposition,
// leaving every other compatibility character (ligatures, superscripts) alone.
icu::UnicodeString foldWidth(const icu::UnicodeString &text, const icu::Normalizer2 &nfkd)
{
    icu::UnicodeString result;
    // Steps by code point, so i advances by 2 over a surrogate pair and by 1 otherwise. A lone
    // surrogate is read as a single unit and copied through.
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if (isWidthVariant(c)) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::UnicodeString decomposed = nfkd.normalize(icu::UnicodeString(c), status);
            result.append(U_SUCCESS(status) ? decomposed : icu::UnicodeString(c));
        } else {
            result.append(c);
        }
        i += U16_LENGTH(c);
    }
    return result;
}

// Removes only non-spacing marks that stand as characters of their own, so the text must be
// decomposed first. A letter without a decomposition, such as "ø", stays as it is.
icu::UnicodeString dropMarks(const icu::UnicodeString &text)
{
    icu::UnicodeString result;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            result.append(c);
        i += U16_LENGTH(c);
    }
    return result;
}

} // namespace

QString foldString(QStringView text, FoldOptions options)
{
    if (options == FoldOption::None)
        return text.toString();
    if (isAscii(text))
        return foldAscii(text, options);

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
    // Without the normalizers, only the letters A to Z can still be folded; all other characters
    // stay unchanged.
    if (U_FAILURE(status))
        return foldAscii(text, options);

    icu::UnicodeString folded = nfd->normalize(toIcu(text), status);
    if (U_FAILURE(status))
        return text.toString();
    // Half-width U+FF76 U+FF9E becomes U+30AB U+3099 here. The final composition joins them to
    // U+30AC, or, if diacritics are ignored, the mark is dropped and U+30AB remains.
    if (options & FoldOption::WidthInsensitive)
        folded = foldWidth(folded, *nfkd);
    if (options & FoldOption::CaseInsensitive) {
        // Full folding (ß → ss, İ → i + U+0307); it may leave text that is
        // no longer normalised, so decompose again before marks are dropped.
        folded.foldCase(U_FOLD_CASE_DEFAULT);
        folded = nfd->normalize(folded, status);
    }
    if (options & FoldOption::DiacriticInsensitive)
        folded = dropMarks(folded);
    // Composing again matters for searches: if only case is ignored, "Café" ends in the single
    // unit U+00E9, so "cafe" is not found in it. Left decomposed, its first four units would
    // match. The check below also catches a failure of the second decomposition, as the status is
    // carried along.
    folded = nfc->normalize(folded, status);
    if (U_FAILURE(status))
        return text.toString();
    return fromIcu(folded);
}

int compareStrings(QStringView a, QStringView b, FoldOptions options)
{
    // Without options the views are compared directly, which saves two copies. The raw result is
    // then reduced to its sign.
    const int order = options == FoldOption::None
        ? QStringView(a).compare(b)
        : QStringView(foldString(a, options)).compare(QStringView(foldString(b, options)));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool stringsEqual(QStringView a, QStringView b, FoldOptions options)
{
    if (options == FoldOption::None)
        return a == b;
    // ASCII folds to itself or its lower case (see foldAscii): two ASCII
    // texts are compared in place, without folding copies of them.
    if (isAscii(a) && isAscii(b))
        return options & FoldOption::CaseInsensitive ? a.compare(b, Qt::CaseInsensitive) == 0 : a == b;
    return foldString(a, options) == foldString(b, options);
}

bool containsString(QStringView haystack, QStringView needle, FoldOptions options)
{
    // Qt finds an empty needle in every string, so the rule that it is never found has to be
    // enforced here.
    if (needle.isEmpty())
        return false;
    if (options == FoldOption::None)
        return haystack.contains(needle);
    const QString foldedNeedle = foldString(needle, options);
    // A needle can become empty by folding: a lone U+0301 does when diacritics are ignored.
    // Without this test it would match every haystack.
    return !foldedNeedle.isEmpty() && foldString(haystack, options).contains(foldedNeedle);
}

bool hasPrefix(QStringView text, QStringView prefix, FoldOptions options)
{
    if (prefix.isEmpty())
        return false;
    if (options == FoldOption::None)
        return text.startsWith(prefix);
    // The match is made on folded units, not on whole original characters: ignoring case, "ßa"
    // folds to "ssa" and so has the prefix "s".
    const QString foldedPrefix = foldString(prefix, options);
    return !foldedPrefix.isEmpty() && foldString(text, options).startsWith(foldedPrefix);
}

bool hasSuffix(QStringView text, QStringView suffix, FoldOptions options)
{
    if (suffix.isEmpty())
        return false;
    if (options == FoldOption::None)
        return text.endsWith(suffix);
    // As with prefixes, the match may begin inside an original character: ignoring case, "Straße"
    // folds to "strasse" and has the suffix "SE".
    const QString foldedSuffix = foldString(suffix, options);
    return !foldedSuffix.isEmpty() && foldString(text, options).endsWith(foldedSuffix);
}

} // namespace mirvo
