/*
 * Table-driven checks of how text is folded and compared, converted to and from bytes, and
 * classified by character. Each table row holds an input and its exact expected answer, and the
 * test body runs the row through one or more entry points that must agree. The folding tests hold
 * equality, ordering and the folded form against one another. The encoding tests require strict
 * conversion, so bad input gives an empty optional instead of a repaired string. The set tests go
 * from single membership through set algebra to searching a range of UTF-16 text.
 */
#include "locale/CharacterSet.h"
#include "locale/TextEncoding.h"
#include "locale/TextFolding.h"

#include <gtest/gtest.h>

using namespace mirvo;

namespace {

constexpr FoldOptions kCase = FoldOption::CaseInsensitive;
constexpr FoldOptions kDiacritic = FoldOption::DiacriticInsensitive;
constexpr FoldOptions kWidth = FoldOption::WidthInsensitive;
const FoldOptions kCaseDiacritic = FoldOption::CaseInsensitive | FoldOption::DiacriticInsensitive;

// One pair of strings under one set of options. The same expected flag serves for equality, for a
// zero comparison result and for equal folded forms, so a row cannot describe a pair on which
// these three differ.
struct EqualityCase
{
    const char16_t *a;
    const char16_t *b;
    FoldOptions options;
    bool equal;
};

// The rows show that folding can change length: "Straße" has 6 units and "STRASSE" 7, yet they are
// equal without regard to case, so unequal lengths alone don't decide the answer. Composed and
// decomposed accents also match as soon as the case option is set, while empty options compare the
// units as they stand. Each option works alone: "Café" and "cafe" stay different under case or
// diacritics, because the other difference remains.
const EqualityCase kEqualityCases[] = {
    {u"Bank", u"bank", {}, false},
    {u"Bank", u"bank", kCase, true},
    {u"BANK", u"bank", kCase, true},
    {u"Café", u"cafe", kCase, false},
    {u"Café", u"Cafe", kDiacritic, true},
    {u"Café", u"cafe", kDiacritic, false},
    {u"CAFÉ", u"cafe", kCaseDiacritic, true},
    {u"Straße", u"STRASSE", kCase, true},
    {u"\u00C5ngstr\u00F6m", u"A\u030Angstro\u0308m", kCase, true}, // composed vs decomposed
    {u"\u00E9", u"e\u0301", {}, false},                             // no options: literal units
    {u"\u00E9", u"e\u0301", kCase, true},
    {u"Ｂａｎｋ", u"Bank", kWidth, true},
    {u"Ｂａｎｋ", u"bank", kWidth, false},
    {u"Ｂａｎｋ", u"bank", kWidth | kCase, true},
    {u"ｶ", u"カ", kWidth, true},
    {u"ﬁ", u"fi", kWidth, false}, // width folding leaves ligatures alone
    {u"Ünïcödé", u"unicode", kCaseDiacritic, true},
    {u"Ärger", u"Aerger", kCaseDiacritic, false},
    {u"Ø", u"O", kCaseDiacritic, false}, // a letter of its own, not a mark
    // ASCII on both sides is compared in place.
    {u"Bank", u"Banks", kCase, false},
    {u"A-1 Bank 2", u"a-1 BANK 2", kCaseDiacritic, true},
    {u"Bank", u"BANK", kDiacritic, false},
    {u"@[\\]^_", u"`{|}~\x7f", kCase, false}, // the neighbours of the letters are no case pairs
    {u"Savings", u"savings", kWidth | kCase, true},
};

} // namespace

TEST(TextFolding, EqualityUnderOptions)
{
    for (const EqualityCase &c : kEqualityCases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(stringsEqual(a, b, c.options), c.equal) << qPrintable(a) << " vs " << qPrintable(b);
        // Just zero or non-zero matters here; the sign of the result is tested with the orderings
        // further down.
        EXPECT_EQ(compareStrings(a, b, c.options) == 0, c.equal) << qPrintable(a) << " vs " << qPrintable(b);
        // Code that stores folded strings as lookup keys relies on this: two folded forms must be
        // identical exactly when the direct comparison calls the strings equal.
        EXPECT_EQ(foldString(a, c.options) == foldString(b, c.options), c.equal);
    }
}

TEST(TextFolding, FoldedFormsAndOrdering)
{
    EXPECT_EQ(foldString(u"MiXeD 123", kCase), QStringLiteral("mixed 123"));
    EXPECT_EQ(foldString(u"Crème Brûlée", kCaseDiacritic), QStringLiteral("creme brulee"));
    EXPECT_EQ(foldString(u"Unchanged", {}), QStringLiteral("Unchanged"));

    EXPECT_EQ(compareStrings(u"apple", u"Banana", {}), 1); // "B" sorts before "a" by units
    // Folding turns "Banana" into "banana", so "a" now sorts before "b" and the sign flips from
    // the unit order tested just above.
    EXPECT_EQ(compareStrings(u"apple", u"Banana", kCase), -1);
    EXPECT_EQ(compareStrings(u"b", u"A", kCase), 1);
    EXPECT_EQ(compareStrings(u"", u"", kCase), 0);
}

TEST(TextFolding, SubstringTests)
{
    EXPECT_TRUE(containsString(u"Grocery Store", u"STORE", kCase));
    EXPECT_FALSE(containsString(u"Grocery Store", u"STORE", {}));
    EXPECT_TRUE(containsString(u"Zürich Versicherung", u"zurich", kCaseDiacritic));
    // An empty needle is not found, with or without options. This differs from QString::contains,
    // which reports true for an empty string, so the two can't be swapped freely.
    EXPECT_FALSE(containsString(u"anything", u"", kCase));
    EXPECT_FALSE(containsString(u"anything", u"", {}));
    // A needle of nothing but marks folds away: it is not found either.
    EXPECT_FALSE(containsString(u"e\u0301", u"\u0301", kDiacritic));

    EXPECT_TRUE(hasPrefix(u"Éclair", u"ecl", kCaseDiacritic));
    // Case folding alone turns "É" into "é", which is still not "e"; the diacritic option has to
    // be set as well for the prefix to match.
    EXPECT_FALSE(hasPrefix(u"Éclair", u"ecl", kCase));
    EXPECT_FALSE(hasPrefix(u"abc", u"", kCase));
    // "Maße" folds to "masse", whose last three letters are "sse". The match exists just in the
    // folded text, so a suffix test on the original units would miss it.
    EXPECT_TRUE(hasSuffix(u"Maße", u"SSE", kCase));
    EXPECT_FALSE(hasSuffix(u"Maße", u"SSE", {}));
}

TEST(TextFolding, BrokenTextIsKept)
{
    // 0xD800 is a high surrogate that needs a low one after it, and "A" is not one, so this is
    // malformed UTF-16. The letters after it must still be folded, and the stray unit must not
    // make equal strings differ.
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("AB");
    const QString folded = foldString(lone, kCaseDiacritic);
    EXPECT_TRUE(folded.endsWith(QStringLiteral("ab")));
    EXPECT_TRUE(stringsEqual(lone, QString(QChar(0xD800)) + QStringLiteral("ab"), kCase));
}

TEST(TextEncoding, RoundTripsInNamedEncodings)
{
    struct Case
    {
        const char *name;
        const char16_t *text;
        // Built from a C string, so the bytes end at the first zero; none of the rows contains
        // one. Hex escapes also run on over following hex digits, so a new row may need its
        // literal split after an escape.
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8", u"Zürich €", QByteArray("Z\xC3\xBCrich \xE2\x82\xAC")},
        {"macintosh", u"Café ©", QByteArray("Caf\x8E \xA9")},
        {"windows-1252", u"Café €", QByteArray("Caf\xE9 \x80")},
        {"windows-1254", u"İstanbul ş", QByteArray("\xDDstanbul \xFE")},
        {"ISO-8859-1", u"naïve", QByteArray("na\xEFve")},
        {"US-ASCII", u"plain", QByteArray("plain")},
    };
    for (const Case &c : cases) {
        const auto encoding = TextEncoding::fromName(QString::fromLatin1(c.name));
        // Stops the test before the result is dereferenced, since an unknown name gives an empty
        // one.
        ASSERT_TRUE(encoding) << c.name;
        const QString text = QString::fromUtf16(c.text);
        // Both directions are checked against fixed bytes instead of against each other, so an
        // encoder and decoder sharing the same mistake would still fail. The euro sign, for
        // instance, is E2 82 AC in UTF-8 but the single byte 80 in windows-1252.
        EXPECT_EQ(encoding->encode(text), std::optional<QByteArray>(c.bytes)) << c.name;
        EXPECT_EQ(encoding->decode(c.bytes), std::optional<QString>(text)) << c.name;
    }
}

TEST(TextEncoding, NumbersNameTheSameConverters)
{
    EXPECT_EQ(TextEncoding::fromNumber(TextEncoding::UTF8), TextEncoding::utf8());
    EXPECT_EQ(TextEncoding::fromNumber(TextEncoding::MacRoman), TextEncoding::macRoman());
    // The bare numbers are part of the contract: 12 must select the converter also named "cp1252",
    // and 30 the one named "macintosh". Unknown numbers give an empty result instead of a fallback
    // converter.
    EXPECT_EQ(TextEncoding::fromNumber(12), TextEncoding::fromName(u"cp1252"));
    EXPECT_EQ(TextEncoding::fromNumber(30), TextEncoding::fromName(u"macintosh"));
    EXPECT_FALSE(TextEncoding::fromNumber(0));
    EXPECT_FALSE(TextEncoding::fromNumber(9999));
    EXPECT_FALSE(TextEncoding::fromName(u"no-such-encoding"));
    EXPECT_FALSE(TextEncoding::fromName(u""));
    // Names that would make ICU read a file or parse options are refused.
    EXPECT_FALSE(TextEncoding::fromName(u"../../tmp/x"));
    EXPECT_FALSE(TextEncoding::fromName(u"UTF-8,version=1"));
}

TEST(TextEncoding, StrictBothWays)
{
    // Invalid or truncated UTF-8 does not decode.
    EXPECT_FALSE(TextEncoding::utf8().decode(QByteArray("ab\xFF")));
    // E2 82 begins the three-byte form of the euro sign and lacks its last byte. The whole decode
    // fails; the good "ab" before it is not returned on its own.
    EXPECT_FALSE(TextEncoding::utf8().decode(QByteArray("ab\xE2\x82")));
    EXPECT_FALSE(TextEncoding::utf8().decode(QByteArray("\xC0\xAF"))); // overlong
    EXPECT_FALSE(TextEncoding::ascii().decode(QByteArray("caf\xE9")));
    EXPECT_FALSE(TextEncoding::fromNumber(TextEncoding::ShiftJIS)->decode(QByteArray("\x82")));
    // Mac Roman reads every byte.
    QByteArray allBytes;
    // The counter is an int because a char could not reach 256. The zero byte is appended like the
    // others, as QByteArray tracks its length.
    for (int b = 0; b < 256; ++b)
        allBytes.append(char(b));
    const auto roman = TextEncoding::macRoman().decode(allBytes);
    ASSERT_TRUE(roman);
    EXPECT_EQ(roman->size(), 256);

    // Characters the encoding lacks fail; nothing is replaced by "?".
    EXPECT_FALSE(TextEncoding::ascii().encode(u"café"));
    // Mac Roman does have the first two characters, so one missing letter at the end is enough to
    // fail the whole string.
    EXPECT_FALSE(TextEncoding::macRoman().encode(u"Ω≠ش"));
    EXPECT_FALSE(TextEncoding::windows1252().encode(u"€ и"));
    // A low surrogate alone is no character and has no UTF-8 form, whereas the emoji below is a
    // full pair and can be encoded.
    EXPECT_FALSE(TextEncoding::utf8().encode(QString(QChar(0xDC00))));
    EXPECT_TRUE(TextEncoding::utf8().canEncode(u"😀"));

    // Empty input is a success: the optional holds an empty value, which callers must tell apart
    // from the empty optional that means failure.
    EXPECT_EQ(TextEncoding::utf8().decode(QByteArray()), std::optional<QString>(QString()));
    EXPECT_EQ(TextEncoding::utf8().encode(u""), std::optional<QByteArray>(QByteArray()));
}

TEST(TextEncoding, UnicodeForms)
{
    const auto le = TextEncoding::fromNumber(TextEncoding::UTF16LittleEndian);
    ASSERT_TRUE(le);
    // The euro sign is U+20AC, so its low byte AC comes first, and no byte order mark is written.
    // The length 4 is given because the zero byte would otherwise end the literal.
    EXPECT_EQ(le->encode(u"A€"), std::optional<QByteArray>(QByteArray("A\x00\xAC\x20", 4)));
    const auto utf16 = TextEncoding::fromNumber(TextEncoding::UTF16);
    ASSERT_TRUE(utf16);
    // The literal is split because "A" is a hex digit and would be read as part of the escape
    // before it. The mark FF FE selects little endian and is dropped from the text; without a
    // mark, as in the next check, 00 41 is read as big endian.
    EXPECT_EQ(utf16->decode(QByteArray("\xFF\xFE" "A\x00", 4)), std::optional<QString>(QStringLiteral("A")));
    EXPECT_EQ(utf16->decode(QByteArray("\x00" "A", 2)), std::optional<QString>(QStringLiteral("A")));
    EXPECT_FALSE(utf16->decode(QByteArray("\x00", 1)));
}

TEST(CharacterSet, PredefinedMembership)
{
    struct Case
    {
        CharacterSet set;
        const char *name;
        char32_t member;
        char32_t nonMember;
    };
    // Some rows mark less obvious borders: a combining accent counts as a letter, an unassigned
    // code point as illegal, and a range includes its upper end. The emoji is stored as one code
    // point, so the first half of its surrogate pair, 0xD83D, is not a member.
    const Case cases[] = {
        {CharacterSet::whitespaces(), "whitespaces", U'\t', U'\n'},
        {CharacterSet::whitespaces(), "whitespaces", 0x00A0, U'a'},
        {CharacterSet::whitespacesAndNewlines(), "whitespacesAndNewlines", U'\r', U'x'},
        {CharacterSet::whitespacesAndNewlines(), "whitespacesAndNewlines", 0x2028, 0x200B},
        {CharacterSet::newlines(), "newlines", 0x85, U' '},
        {CharacterSet::decimalDigits(), "decimalDigits", 0x0663, U'x'},
        {CharacterSet::letters(), "letters", 0x0301, U'1'},
        {CharacterSet::controlCharacters(), "controlCharacters", U'\t', U' '},
        {CharacterSet::illegalCharacters(), "illegalCharacters", 0x0378, U'a'},
        {CharacterSet::fromCharacters(u"a😀"), "fromCharacters", 0x1F600, 0xD83D},
        {CharacterSet::fromRange(U'a', U'f'), "fromRange", U'f', U'g'},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(c.set.contains(c.member)) << c.name << " " << unsigned(c.member);
        EXPECT_FALSE(c.set.contains(c.nonMember)) << c.name << " " << unsigned(c.nonMember);
    }
    EXPECT_TRUE(CharacterSet().isEmpty());
    // One past the last Unicode code point, 0x10FFFF; such a value must answer false.
    EXPECT_FALSE(CharacterSet::letters().contains(0x110000));
}

TEST(CharacterSet, Algebra)
{
    const CharacterSet lineEnds = CharacterSet::whitespacesAndNewlines().subtracted(CharacterSet::whitespaces());
    EXPECT_TRUE(lineEnds.contains(U'\n'));
    EXPECT_FALSE(lineEnds.contains(U'\t'));
    EXPECT_FALSE(lineEnds.contains(U' '));
    EXPECT_TRUE(CharacterSet::decimalDigits().inverted().contains(U'x'));
    EXPECT_FALSE(CharacterSet::decimalDigits().inverted().contains(U'7'));
    EXPECT_TRUE(CharacterSet::fromCharacters(u"a").united(CharacterSet::fromCharacters(u"b")).contains(U'b'));
    // Equality goes by the members, not by how a set was built.
    EXPECT_EQ(CharacterSet::fromCharacters(u"ab"), CharacterSet::fromRange(U'a', U'b'));
}

// Sets answer ASCII from a table of their own: every ASCII code, also of
// derived sets, must answer as the Unicode categories do.
TEST(CharacterSet, AsciiAnswersFollowTheCategories)
{
    const CharacterSet letters = CharacterSet::letters();
    const CharacterSet notLetters = letters.inverted();
    const CharacterSet blanks = CharacterSet::whitespacesAndNewlines();
    const CharacterSet digits = CharacterSet::decimalDigits();
    const CharacterSet controls = CharacterSet::controlCharacters();
    const CharacterSet tagEnd = blanks.united(CharacterSet::fromCharacters(u">?"));
    for (char32_t c = 0; c < 128; ++c) {
        const bool isLetter = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        // 0x09 to 0x0D are tab, line feed, vertical tab, form feed and carriage return. They
        // belong to the control characters too, so the sets overlap here.
        const bool isBlank = c == U' ' || (c >= 0x09 && c <= 0x0D);
        EXPECT_EQ(letters.contains(c), isLetter) << unsigned(c);
        EXPECT_EQ(notLetters.contains(c), !isLetter) << unsigned(c);
        EXPECT_EQ(blanks.contains(c), isBlank) << unsigned(c);
        EXPECT_EQ(digits.contains(c), c >= U'0' && c <= U'9') << unsigned(c);
        EXPECT_EQ(controls.contains(c), c < 0x20 || c == 0x7F) << unsigned(c);
        EXPECT_EQ(tagEnd.contains(c), isBlank || c == U'>' || c == U'?') << unsigned(c);
    }
}

TEST(CharacterSet, RangeOfCharacter)
{
    const CharacterSet digits = CharacterSet::decimalDigits();
    struct Case
    {
        const char16_t *text;
        SearchOptions options;
        TextRange range;
        TextRange expected;
    };
    // Ranges are a start and a length in UTF-16 units, and results count from the start of the
    // text, not of the range. Anchored looks just at the edge where the search begins: backwards
    // over {0, 5} that is "c", so nothing is found, while {0, 4} ends on "2" and gives {3, 1}.
    const Case cases[] = {
        {u"ab12c3", {}, {0, 6}, {2, 1}},
        {u"ab12c3", SearchOption::Backwards, {0, 6}, {5, 1}},
        {u"ab12c3", SearchOption::Anchored, {0, 6}, TextRange::notFound()},
        {u"ab12c3", SearchOption::Anchored, {2, 4}, {2, 1}},
        {u"ab12c3", SearchOption::Backwards | SearchOption::Anchored, {0, 5}, TextRange::notFound()},
        {u"ab12c3", SearchOption::Backwards | SearchOption::Anchored, {0, 4}, {3, 1}},
        {u"ab12c3", {}, {4, 100}, {5, 1}}, // clipped to the text
        {u"abc", {}, {0, 3}, TextRange::notFound()},
        {u"x𝟙", {}, {0, 3}, {1, 2}}, // a digit outside the BMP is one character
        {u"x𝟙", SearchOption::Backwards, {0, 3}, {1, 2}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(rangeOfCharacterFromSet(QString::fromUtf16(c.text), digits, c.options, c.range), c.expected)
            << qPrintable(QString::fromUtf16(c.text)) << " at " << c.range.location;
    }
}
