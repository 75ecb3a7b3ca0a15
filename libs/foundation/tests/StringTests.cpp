/*
 * Checks the text helpers: unique ids, comparison and escaping of strings, currency rounding, XML
 * entities, CSV reading and the conversion of SGML to XML. Most tests run a table of inputs and
 * expected results through one function and print the input or a label on failure. The id tests
 * depend on state kept per thread: an id sorts after those the same thread drew before, also
 * across tests. The switch to repeatable ids would change that for the rest of the process, so it
 * is tried in a child process. The tests on large input measure no time; a quadratic path shows as
 * a very long run.
 */
#include "base/CSVScanner.h"
#include "base/CurrencyRounding.h"
#include "base/SGMLConversion.h"
#include "base/StringUtils.h"
#include "base/XMLEntities.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

using mirvo::CharacterSet;
using mirvo::SearchOption;
using mirvo::TextEncoding;
using mirvo::TextRange;

namespace {

// Lets the tables hold plain char16_t literals. The text is read up to its terminating null, so a
// literal with a null inside would be cut there.
QString q(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// --- unique ids and small texts -------------------------------------------

TEST(StringUtils, UniqueIdsHaveTheStoredForm)
{
    // Upper-case hex digits in groups of 8, 4, 4, 4 and 12, without braces. The anchors reject
    // anything before or after them.
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // A set drops duplicates, so its size reaches 200 only if no id came twice.
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = qvtfGenerateUniqueId();
        EXPECT_TRUE(form.match(id).hasMatch()) << qPrintable(id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
    const QString uuid = qvtfGenerateUUIDString();
    EXPECT_TRUE(form.match(uuid).hasMatch());
    // A time-ordered (version 7) id of the standard variant, the same value as the text QUuid reads,
    // led by the milliseconds of its making.
    EXPECT_EQ(uuid[14], QLatin1Char('7')) << qPrintable(uuid);
    // Index 19 is the first digit of the fourth group (8+1+4+1+4+1). The standard variant sets its
    // top two bits to 10, which leaves 8, 9, A and B.
    EXPECT_TRUE(QStringLiteral("89AB").contains(uuid[19])) << qPrintable(uuid);
    // QUuid writes lower case, hence toUpper() before the comparison.
    EXPECT_EQ(QUuid::fromString(uuid).toString(QUuid::WithoutBraces).toUpper(), uuid);
    // The first 12 hex digits are the 48-bit time in milliseconds. remove() edits in place, so it
    // works on a copy, as uuid is const.
    const qint64 made = QString(uuid).remove(QLatin1Char('-')).left(12).toLongLong(nullptr, 16);
    // A minute of slack either way allows for a slow machine and for ids that run a little ahead
    // of the clock.
    EXPECT_LE(std::abs(made - QDateTime::currentMSecsSinceEpoch()), 60'000) << qPrintable(uuid);
}

TEST(StringUtils, UniqueIdsOfOneThreadRise)
{
    // More ids than one millisecond's sequence holds, so the sequence also
    // carries into the next millisecond; each id sorts after the one before.
    QString previous = qvtfGenerateUniqueId();
    for (int i = 0; i < 10'000; ++i) {
        const QString id = qvtfGenerateUniqueId();
        // Comparing the texts compares the values: the length is fixed, and the digits sort before
        // the letters A to F. ASSERT ends the test at the first failure instead of reporting
        // thousands.
        ASSERT_LT(previous, id) << i;
        previous = id;
    }
}

TEST(StringUtils, UniqueIdsAtAGivenTimeAreLedByItAndStillRise)
{
    // Reads the milliseconds back out of the first 12 hex digits of an id.
    auto madeAt = [](const QString &id) { return QString(id).remove(QLatin1Char('-')).left(12).toLongLong(nullptr, 16); };
    // Later than this thread's ids so far (by little: later ids of the
    // thread stay near the clock), then an earlier time, which does not
    // take ids back.
    const qint64 later = QDateTime::currentMSecsSinceEpoch() + 50;
    const QString first = qvtfGenerateUniqueIdAt(later);
    // The match is exact only while the thread has not yet drawn an id with a later time, which is
    // what the 50 ms lead is for.
    EXPECT_EQ(madeAt(first), later) << qPrintable(first);
    // The same millisecond asked for twice: the time digits stay equal, so the digits after them
    // must rise.
    const QString second = qvtfGenerateUniqueIdAt(later);
    EXPECT_EQ(madeAt(second), later);
    EXPECT_LT(first, second);
    // With a clock at 1000, later is 1050 and this asks for 1040. The id must still sort after the
    // one made for 1050, so its time digits may differ from those asked for and are not checked.
    const QString third = qvtfGenerateUniqueIdAt(later - 10);
    EXPECT_LT(second, third);
    EXPECT_EQ(third[14], QLatin1Char('7'));
    // Ids with and without a given time share one order within the thread, even though the clock
    // may still be behind later.
    EXPECT_LT(third, qvtfGenerateUniqueId());
}

TEST(StringUtils, UniqueIdsOfDifferentThreadsDiffer)
{
    // Each thread draws from a generator of its own: seeded alike, they would repeat each other's ids.
    constexpr int kThreads = 4, kEach = 1000;
    // Sized before the threads start and not resized after, so the threads can each fill their own
    // list without a lock.
    std::vector<QStringList> drawn(kThreads);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop changes t while earlier threads are already
    // running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kEach; ++i)
                drawn[size_t(t)].append(qvtfGenerateUniqueId());
        });
    // The lists may be read only after these joins.
    for (std::thread &thread : threads)
        thread.join();
    QSet<QString> seen;
    for (const QStringList &ids : drawn)
        for (const QString &id : ids)
            seen.insert(id);
    // 4 threads with 1000 ids each must leave 4000 different texts.
    EXPECT_EQ(seen.size(), kThreads * kEach);
}

// The parent sees nothing but the child's exit code, so the child folds its checks into one flag:
// 0 when they hold, 1 when one fails.
TEST(StringUtils, RepeatableIdsRepeatAndStillRise)
{
    // In a child process: the switch holds for the rest of a process. Two
    // threads that start after it draw the same ids, led by the time zero,
    // rising, as two processes would.
    EXPECT_EXIT(
        {
            qvtfMakeUniqueIdsRepeatable();
            QStringList drawn[2];
            for (QStringList &ids : drawn) {
                // A new thread for each list gives each a generator that has drawn nothing yet.
                // The join lets the first thread finish before the second starts. The zero time is
                // checked on the first id alone; the ids after it need only rise.
                std::thread([&ids] {
                    for (int i = 0; i < 5000; ++i)
                        ids.append(qvtfGenerateUniqueId());
                }).join();
            }
            bool ok = drawn[0] == drawn[1] && drawn[0].first().startsWith(QLatin1String("00000000-0000-7"));
            for (qsizetype i = 1; i < drawn[0].size(); ++i)
                ok = ok && drawn[0].at(i - 1) < drawn[0].at(i);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The limits catch conversions through the wrong type: the smallest signed value has no positive
// counterpart in 64 bits, so negating it first would overflow, and the largest unsigned value
// would print as -1 if it passed through a signed type.
TEST(StringUtils, IntegerTexts)
{
    EXPECT_EQ(qvtfStringWithInteger(std::numeric_limits<std::int64_t>::min()), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(qvtfStringWithUnsignedInteger(std::numeric_limits<std::uint64_t>::max()),
              QStringLiteral("18446744073709551615"));
    EXPECT_EQ(qvtfStringWithLongLong(-42), QStringLiteral("-42"));
    EXPECT_EQ(qvtfStringWithInteger(0), QStringLiteral("0"));
}

// Case is ignored beyond ASCII too, as "ü" and "Ü" show. An empty search text is never found, not
// even in an empty text, whereas QString::contains() would say true.
TEST(StringUtils, ContainsIgnoresCase)
{
    EXPECT_TRUE(qvtfContainsString(u"xabcx", u"ABC"));
    EXPECT_TRUE(qvtfContainsString(u"Zürich", u"ZÜR"));
    EXPECT_FALSE(qvtfContainsString(u"xabcx", u"abd"));
    EXPECT_FALSE(qvtfContainsString(u"xabcx", u""));
    EXPECT_FALSE(qvtfContainsString(u"", u""));
}

// QString's own == treats a null and an empty string as equal; this function tells them apart, and
// two nulls are equal. Letter case counts.
TEST(StringUtils, NilAwareEquality)
{
    EXPECT_TRUE(qvtfString(QString(), QString()));
    EXPECT_FALSE(qvtfString(QString(), QStringLiteral("")));
    EXPECT_FALSE(qvtfString(QStringLiteral(""), QString()));
    EXPECT_TRUE(qvtfString(QStringLiteral(""), QStringLiteral("")));
    EXPECT_TRUE(qvtfString(QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_FALSE(qvtfString(QStringLiteral("a"), QStringLiteral("A")));
}

// The last argument names characters to escape on top of the usual ones: a space is escaped
// without being named, "&" only when it is. With "=%" the text "a=b" first becomes "a%3Db", and
// the pass for "%" then makes it "a%253Db".
TEST(StringUtils, PercentEscapes)
{
    const TextEncoding utf8 = TextEncoding::utf8();
    EXPECT_EQ(qvtfStringByAddingPercentEscapesUsingEncoding(u"a b&c", utf8, u""), QStringLiteral("a%20b&c"));
    EXPECT_EQ(qvtfStringByAddingPercentEscapesUsingEncoding(u"a b&c", utf8, u"&"), QStringLiteral("a%20b%26c"));
    // The bytes of the encoded text are escaped, not its characters: "ü" is the two bytes C3 BC in
    // UTF-8, while "é" below is the single byte E9 in Latin-1.
    EXPECT_EQ(qvtfStringByAddingPercentEscapesUsingEncoding(u"Zürich", utf8, u""), QStringLiteral("Z%C3%BCrich"));
    EXPECT_EQ(qvtfStringByAddingPercentEscapesUsingEncoding(u"100%", utf8, u""), QStringLiteral("100%25"));
    // Extra characters run in order over the text as it stands: a later "%"
    // escapes the escapes made before it.
    EXPECT_EQ(qvtfStringByAddingPercentEscapesUsingEncoding(u"a=b", utf8, u"=%"), QStringLiteral("a%253Db"));
    // "%X" has no leading zero.
    EXPECT_EQ(qvtfStringByAddingPercentEscapesUsingEncoding(u"a.b", utf8, u"."), QStringLiteral("a%2Eb"));
    EXPECT_EQ(qvtfStringByAddingPercentEscapesUsingEncoding(u"\u00E9", TextEncoding::latin1(), u""),
              QStringLiteral("%E9"));
    // ASCII has no euro sign. The result is then no value at all, not a text with a replacement in
    // it.
    EXPECT_FALSE(qvtfStringByAddingPercentEscapesUsingEncoding(u"€", TextEncoding::ascii(), u""));
}

TEST(StringUtils, DataDecoding)
{
    EXPECT_EQ(qvtfStringWithData(QByteArray("Caf\xC3\xA9"), TextEncoding::utf8()), q(u"Café"));
    // Byte 8E is "é" in Mac Roman, so both encodings must arrive at the same text.
    EXPECT_EQ(qvtfStringWithData(QByteArray("Caf\x8E"), TextEncoding::macRoman()), q(u"Café"));
    // In UTF-8, E9 opens a sequence of three bytes. Here the data ends after it, so the decoding
    // fails as a whole and gives no value.
    EXPECT_FALSE(qvtfStringWithData(QByteArray("Caf\xE9"), TextEncoding::utf8()));
}

TEST(StringUtils, StripCharacters)
{
    // Characters of the set go wherever they stand, not just at the ends; the dot is not in the
    // set and stays.
    EXPECT_EQ(qvtfStringByStrippingCharatersInSet(u"1,234.56 €", CharacterSet::fromCharacters(u", €")),
              QStringLiteral("1234.56"));
    // The emoji takes two UTF-16 units. Both must go together, or half a surrogate pair would be
    // left behind.
    EXPECT_EQ(qvtfStringByStrippingCharatersInSet(u"a😀b😀", CharacterSet::fromCharacters(u"😀")), QStringLiteral("ab"));
    // This comparison accepts a null and an empty result alike.
    EXPECT_EQ(qvtfStringByStrippingCharatersInSet(u"", CharacterSet::letters()), QString());
    EXPECT_EQ(qvtfStringByStrippingCharatersInSet(u"keep", CharacterSet()), QStringLiteral("keep"));
}

// Looks for a whole run of digits inside a range. A run that touches the range's edge in the
// direction of the search may go on beyond it, so it counts as not found.
TEST(StringUtils, FullRangeOfCharacters)
{
    const CharacterSet digits = CharacterSet::decimalDigits();
    const auto backwardsAnchored = SearchOption::Backwards | SearchOption::Anchored;
    struct Case
    {
        const char16_t *text;
        mirvo::SearchOptions options;
        // Ranges are start and length: {3, 2} in "abc12" is "12".
        TextRange range;
        TextRange expected;
    };
    // The edge where the search begins does not matter: {3, 4} in "ab123cd" covers "23cd", and the
    // run "23" is reported although a digit stands before it. Anchored requires the run to begin
    // at once, so the same text searched forwards from "a" gives nothing.
    const Case cases[] = {
        {u"abc12", backwardsAnchored, {0, 5}, {3, 2}},
        {u"12", backwardsAnchored, {0, 2}, TextRange::notFound()}, // the run reaches the range's start
        {u"ab123cd", {}, {0, 7}, {2, 3}},
        {u"ab123", {}, {0, 5}, TextRange::notFound()}, // the run reaches the range's end
        {u"ab123cd", {}, {3, 4}, {3, 2}},
        {u"ab123cd", SearchOption::Backwards, {0, 7}, {2, 3}},
        {u"ab123cd", SearchOption::Anchored, {0, 7}, TextRange::notFound()},
        {u"abcd", {}, {0, 4}, TextRange::notFound()},
        {u"a1b", {}, {0, 3}, {1, 1}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qvtfFullRangeOfCharactersFromSet(q(c.text), digits, c.options, c.range), c.expected)
            << qPrintable(q(c.text));
    }
}

// Amounts go to the nearest multiple of the currency's step, and a tie goes to the even multiple.
TEST(StringUtils, CurrencyRoundingTiesToEven)
{
    const mirvo::Locale swiss(QStringLiteral("de_CH"));
    const mirvo::Locale us(QStringLiteral("en_US"));
    // The Swiss step is 0.05. 1.125 is 22.5 steps, a tie that goes to 22, so 1.10. 1.03 is 20.6
    // steps and becomes 21, so 1.05. -2.374 is -47.48 steps and becomes -47, so -2.35.
    EXPECT_DOUBLE_EQ(qvtfRoundCurrencyValue(swiss, 1.125), 1.1);
    EXPECT_DOUBLE_EQ(qvtfRoundCurrencyValue(swiss, 1.03), 1.05);
    EXPECT_DOUBLE_EQ(qvtfRoundCurrencyValue(swiss, -2.374), -2.35);
    // 0.125 and 0.375 are exact in binary, so these are true ties: 12.5 cents go down to 12, and
    // 37.5 cents go up to 38.
    EXPECT_DOUBLE_EQ(qvtfRoundCurrencyValue(us, 0.125), 0.12);
    EXPECT_DOUBLE_EQ(qvtfRoundCurrencyValue(us, 0.375), 0.38);
    EXPECT_DOUBLE_EQ(qvtfRoundCurrencyValue(us, 1.126), 1.13);
}

// --- XML entities -----------------------------------------------------------

TEST(XMLEntities, Escaping)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *escaped;
    };
    // Tabs, line ends, other control characters and unassigned code points are dropped, not
    // escaped. The input is taken as plain text, so an "&amp;" already in it is escaped again;
    // escaping twice is not the same as escaping once.
    const Case cases[] = {
        {u"a < b & c", u"a &lt; b &amp; c"},
        {u"x\ty", u"xy"},
        {u"line\r\nbreak", u"linebreak"},
        {u"it's \"quoted\" >", u"it's &quot;quoted&quot; &gt;"},
        {u"&amp;", u"&amp;amp;"},
        {u"bell\u0007 unassigned\u0378 kept\u00A0€😀", u"bell unassigned kept\u00A0€😀"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvtfStringByEscapingStandardXMLEntities(q(c.text)), q(c.escaped)) << qPrintable(q(c.text));

    // A lone surrogate cannot be written as XML: it goes.
    EXPECT_EQ(qvtfStringByEscapingStandardXMLEntities(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")),
              QStringLiteral("ab"));
}

TEST(XMLEntities, Unescaping)
{
    // One level is undone per call. If "&amp;" were replaced first and the result searched again,
    // "&amp;lt;" would wrongly end as "<".
    EXPECT_EQ(qvtfStringByUnescapingStandardXMLEntities(u"&amp;lt;"), QStringLiteral("&lt;"));
    EXPECT_EQ(qvtfStringByUnescapingStandardXMLEntities(u"a &lt; b &amp; c &quot;d&quot; &gt;"),
              QStringLiteral("a < b & c \"d\" >"));
    // The standard table has no apostrophe: escaping leaves it alone, so unescaping must leave
    // "&apos;" alone too.
    EXPECT_EQ(qvtfStringByUnescapingStandardXMLEntities(u"&apos; stays"), QStringLiteral("&apos; stays"));

    // The round trip holds for texts like this one, without the characters that escaping drops; a
    // tab would not come back.
    const QString text = q(u"Tom & \"Jerry\" <3 café");
    EXPECT_EQ(qvtfStringByUnescapingStandardXMLEntities(qvtfStringByEscapingStandardXMLEntities(text)), text);
}

TEST(XMLEntities, ExtraEntries)
{
    // Keys are characters, values their entities. An extra entry wins over the standard one, so
    // the quote becomes "&#34;" here and not "&quot;", while "&" still follows the standard table.
    // A key must be one character: the emoji counts as one despite its two UTF-16 units, and "ab"
    // is ignored.
    const QVTFEntityTable extra{{QStringLiteral("'"), QStringLiteral("&apos;")},
                                {QStringLiteral("\""), QStringLiteral("&#34;")},
                                {QStringLiteral("😀"), QStringLiteral("&#128512;")},
                                {QStringLiteral("ab"), QStringLiteral("&ignored;")}};
    EXPECT_EQ(qvtfStringByEscapingEntities(u"'a\"b' & 😀 ab", extra), q(u"&apos;a&#34;b&apos; &amp; &#128512; ab"));
    EXPECT_EQ(qvtfStringByUnescapingEntities(u"&apos;a&#34;b&apos; &amp; &#128512;", extra), q(u"'a\"b' & 😀"));
}

// --- CSV ------------------------------------------------------------------------

TEST(CSV, FieldsOfOneLine)
{
    struct Case
    {
        const char16_t *line;
        QStringList fields;
    };
    // Blanks right after a separator are skipped, but those before the next separator and at the
    // start of the line are kept. A separator at the end opens no further field, so "a,,b," has
    // three fields and "," has one, which is empty. Quotes may open in the middle of a field. A
    // doubled quote stands for a quote character only inside quotes; outside, the pair opens and
    // closes around nothing.
    const Case cases[] = {
        {u"a,\"b,c\",d", {"a", "b,c", "d"}},
        {u"x,\"say \"\"hi\"\"\",y", {"x", "say \"hi\"", "y"}},
        {u"a, b ,c", {"a", "b ", "c"}},
        {u"a,\t\t b", {"a", "b"}},
        {u"a,,b,", {"a", "", "b"}},
        {u"ab\"\"cd", {"abcd"}},
        {u"\"a\"\"b\"", {"a\"b"}},
        {u"  lead,x", {"  lead", "x"}},
        {u"pre\"mid,dle\"post,z", {"premid,dlepost", "z"}},
        {u",", {""}},
    };
    for (const Case &c : cases) {
        const QList<QStringList> rows = csvRows(q(c.line));
        // front() needs a row to exist, so a wrong count must end the test here.
        ASSERT_EQ(rows.size(), 1) << qPrintable(q(c.line));
        EXPECT_EQ(rows.front(), c.fields) << qPrintable(q(c.line));
    }
}

TEST(CSV, RowsAndLineEnds)
{
    EXPECT_TRUE(csvRows(u"").isEmpty());
    // Blank lines give no rows, whichever line ends they use.
    EXPECT_TRUE(csvRows(u"\n\r\n\n").isEmpty());

    // The line of three spaces is not blank in this sense: it gives a row with one field. The last
    // row needs no line end.
    const QList<QStringList> rows = csvRows(u"a,b\r\n\r\nc,d\n   \n\"multi\nline\",e\nlast");
    const QList<QStringList> expected{{"a", "b"}, {"c", "d"}, {"   "}, {"multi\nline", "e"}, {"last"}};
    EXPECT_EQ(rows, expected);

    // A line-end run inside quotes is kept whole.
    EXPECT_EQ(csvRows(u"\"x\r\n\r\ny\""), (QList<QStringList>{{"x\r\n\r\ny"}}));
    // An unterminated quote runs to the end of the text.
    EXPECT_EQ(csvRows(u"a,\"b\nc"), (QList<QStringList>{{"a", "b\nc"}}));
}

TEST(CSV, SemicolonSeparator)
{
    // The comma in "b,c" is inside quotes and separates nothing. In the last text here, semicolons
    // give two fields in both rows, while commas would give two and then one.
    EXPECT_EQ(csvRows(u"\"a\";\"b,c\";d\ne;f"), (QList<QStringList>{{"a", "b,c", "d"}, {"e", "f"}}));
    // Semicolons without quotes separate too, as most European banks write.
    EXPECT_EQ(csvRows(u"a;b;c"), (QList<QStringList>{{"a", "b", "c"}}));
    // Once switched, commas are plain text in every row.
    EXPECT_EQ(csvRows(u"1,5;2\n\"x\";\"y\""), (QList<QStringList>{{"1,5", "2"}, {"x", "y"}}));
}

TEST(CSV, TheSeparatorIsTheOneThatSplitsTheRowsAlike)
{
    struct Case
    {
        const char *what;
        const char16_t *text;
        char16_t separator;
        QList<QStringList> rows;
    };
    // Expected separators follow from how evenly each candidate splits the rows. In the tab case,
    // tabs give three fields in each row and commas give 1, 2 and 1. With the semicolon in one
    // memo, commas give four fields twice, semicolons two and one. The account preamble shows that
    // the rows need not all match: semicolons give 2, 2, 4, 4 and 4. Where nothing separates, as
    // with one column or no text, the answer is the comma.
    const Case cases[] = {
        {"semicolons without quotes, decimal commas in the amounts",
         u"Buchungstag;Empf\u00E4nger;Betrag\n01.02.2026;Miete;-1.234,56\n03.02.2026;B\u00E4cker;-12,5\n",
         u';',
         {{"Buchungstag", "Empf\u00E4nger", "Betrag"},
          {"01.02.2026", "Miete", "-1.234,56"},
          {"03.02.2026", "B\u00E4cker", "-12,5"}}},
        {"semicolons with quoted fields holding commas",
         u"\"Datum\";\"Text\";\"Betrag\"\r\n\"01.02.2026\";\"M\u00FCller, Hans\";\"-1,00\"\r\n",
         u';',
         {{"Datum", "Text", "Betrag"}, {"01.02.2026", "M\u00FCller, Hans", "-1,00"}}},
        {"tabs, a comma inside a field",
         u"Date\tPayee\tAmount\n1/2/2026\tSmith, John\t-5.00\n1/3/2026\tJones\t7\n",
         u'\t',
         {{"Date", "Payee", "Amount"}, {"1/2/2026", "Smith, John", "-5.00"}, {"1/3/2026", "Jones", "7"}}},
        {"commas, a quoted semicolon and a quoted comma",
         u"Date,Payee,Amount\n1/2/2026,\"Smith; John\",-5.00\n1/3/2026,\"Jones, Inc.\",\"1,234.50\"\n",
         u',',
         {{"Date", "Payee", "Amount"}, {"1/2/2026", "Smith; John", "-5.00"}, {"1/3/2026", "Jones, Inc.", "1,234.50"}}},
        {"commas, an unquoted semicolon in one memo",
         u"1/2/2026,Rent,-800.00,May; June\n1/3/2026,Pay,1500.00,May\n",
         u',',
         {{"1/2/2026", "Rent", "-800.00", "May; June"}, {"1/3/2026", "Pay", "1500.00", "May"}}},
        {"pipes", u"a|b|c\n1|2|3\n", u'|', {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"a single column", u"Notes\nfirst note\nsecond note\n", u',',
         {{"Notes"}, {"first note"}, {"second note"}}},
        {"rows of unequal length: an account preamble, a blank line, the table",
         u"Konto;12345\nZeitraum;01.01.2026 - 31.01.2026;\n\nDatum;Text;Betrag;W\u00E4hrung\n"
         u"01.02.2026;Miete;-1.234,56;EUR\n02.02.2026;B\u00E4cker, S\u00FCd;-12,50;EUR\n",
         u';',
         {{"Konto", "12345"},
          {"Zeitraum", "01.01.2026 - 31.01.2026"},
          {"Datum", "Text", "Betrag", "W\u00E4hrung"},
          {"01.02.2026", "Miete", "-1.234,56", "EUR"},
          {"02.02.2026", "B\u00E4cker, S\u00FCd", "-12,50", "EUR"}}},
        {"two columns split alike by either: the semicolon, as a comma may be a decimal one",
         u"Miete;-12,50\nBrot;-2,25\n", u';', {{"Miete", "-12,50"}, {"Brot", "-2,25"}}},
        {"a quoted line break does not end the row",
         u"a;\"b\nc\";d\ne;f;g\n", u';', {{"a", "b\nc", "d"}, {"e", "f", "g"}}},
        {"nothing at all", u"", u',', {}},
    };
    for (const Case &c : cases) {
        // Adds the label to failure messages, since several checks share one case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(csvSeparatorOf(q(c.text)), QChar(c.separator));
        EXPECT_EQ(csvRows(q(c.text)), c.rows);
        // The rows' lines follow the same separator.
        EXPECT_EQ(csvRowLines(q(c.text)).size(), c.rows.size());
    }
    // The caller's separator overrides the text's own.
    EXPECT_EQ(csvRows(u"a;b,c", QChar(u',')), (QList<QStringList>{{"a;b", "c"}}));
}

TEST(CSV, CallersSeparatorWithLines)
{
    struct Case
    {
        const char16_t *text;
        char16_t separator;
        // A row here is its fields plus, for each field, the line it begins on, counted from 1.
        QList<CSVRow> rows;
    };
    const Case cases[] = {
        // A quoted comma stays in its field; the row's fields keep their lines.
        {u"1/2/05,\"Smith, John\",-5\r\n1/3/05,Jones,7", u',',
         {{{"1/2/05", "Smith, John", "-5"}, {1, 1, 1}}, {{"1/3/05", "Jones", "7"}, {2, 2, 2}}}},
        // A field after a quoted line break begins on the later line; blank lines count.
        {u"a;\"x\ny\";b\n\n\nc", u';', {{{"a", "x\ny", "b"}, {1, 1, 2}}, {{"c"}, {5}}}},
        // A tab separator keeps empty fields instead of skipping tabs as blanks.
        {u"a\t\tb\t c", u'\t', {{{"a", "", "b", "c"}, {1, 1, 1, 1}}}},
        // The text's own quote-semicolon-quote does not switch the caller's separator.
        {u"\"a\";\"b\",c", u',', {{{"a;b", "c"}, {1, 1}}}},
        // A separator that cannot be one stands for a comma.
        {u"a,b", u'\n', {{{"a", "b"}, {1, 1}}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(csvRowsWithLines(q(c.text), QChar(c.separator)), c.rows) << qPrintable(q(c.text));
}

TEST(CSV, LargeInputStaysLinear)
{
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("2024-01-%1,\"Payee, Inc.\",-12.50,\"memo \"\"x\"\"\"\r\n").arg(i % 28 + 1);
    const QList<QStringList> rows = csvRows(text);
    ASSERT_EQ(rows.size(), 20000);
    // The last index is 19999; 19999 % 28 is 7, so its day is 8, written without a leading zero.
    EXPECT_EQ(rows.last(), (QStringList{"2024-01-8", "Payee, Inc.", "-12.50", "memo \"x\""}));

    // One quote at the start of quote-free text makes all of it one field.
    const QString plain = QStringLiteral("a,b\r\n").repeated(50000);
    // The quote is never closed, so 250,000 characters, line ends included, become one field. Code
    // that looked for the closing quote anew at each line would read the text over and over.
    const QList<QStringList> one = csvRows(QStringLiteral("\"") + plain);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.front(), QStringList{plain});
}

// --- SGML to XML ----------------------------------------------------------------

TEST(SGML, OrphanTagSet)
{
    struct Case
    {
        const char16_t *text;
        QSet<QString> orphans;
    };
    // A name is an orphan when its last tag in the text is a start tag. Self-closing tags, "<?"
    // and "<!" do not count. A name must follow "<" directly and cannot start with a digit; white
    // space ends it, and so does the end of the text, as "<A" shows.
    const Case cases[] = {
        {u"<OFX><CODE>0<SEVERITY>INFO</OFX>", {"CODE", "SEVERITY"}},
        {u"<A></A><A>x", {"A"}}, // the last tag of A is a start tag
        {u"<A>x</A>", {}},
        {u"<?xml version=\"1.0\"?><!DOCTYPE x><B>", {"B"}},
        {u"<BR/><HR /><IMG src=\"x\"/>", {}},
        {u"<1X><_Y><:Z>", {"_Y", ":Z"}},
        {u"< SPACED>< /SPACED><T\n  a=1>", {"T"}},
        {u"<ÉTÉ>", {"ÉTÉ"}},
        {u"no tags at all <", {}},
        {u"<A", {"A"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvtfXMLStringConvertBuildOrphanedTagSet(q(c.text)), c.orphans) << qPrintable(q(c.text));
}

TEST(SGML, ClosingOrphans)
{
    struct Case
    {
        const char16_t *sgml;
        const char16_t *xml;
    };
    // The end tag goes in front of the next tag, but before any line ends that precede it. An
    // orphan container is treated like any other: in "<R><V>7" the R is closed at once, and V does
    // not end up inside it.
    const Case cases[] = {
        {u"<STATUS><CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>",
         u"<STATUS><CODE>0</CODE>\r\n<SEVERITY>INFO</SEVERITY>\r\n</STATUS>"},
        // Spaces and tabs before the next tag stay inside the element.
        {u"<A><B>x \t<C>y</A>", u"<A><B>x \t</B><C>y</C></A>"},
        // An orphan followed at once by a tag is closed empty.
        {u"<A><B><C>1</A>", u"<A><B></B><C>1</C></A>"},
        // An end tag already in place is not doubled.
        {u"<A>1</A><A>2\n<X></X>", u"<A>1</A><A>2</A>\n<X></X>"},
        // The last orphan is closed at the end of the text.
        {u"<R><V>7\n\n", u"<R></R><V>7</V>\n\n"},
        {u"<V", u"<V</V>"},
        {u"head <A>1", u"head <A>1</A>"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qvtfXMLStringConvertedFromSGMLString(q(c.sgml), nullptr), q(c.xml)) << qPrintable(q(c.sgml));

    // Here the caller names the orphans. A is not among them, so it stays open.
    EXPECT_EQ(qvtfXMLStringFromSGMLStringByFixingOrphanTags(u"<A>1<B>2", {"B"}), QStringLiteral("<A>1<B>2</B>"));
    const CharacterSet ends = qvtfXMLStringConvertEndTagNameCharacterSet();
    EXPECT_TRUE(ends.contains(U'>'));
    EXPECT_TRUE(ends.contains(U'\n'));
    EXPECT_TRUE(ends.contains(U' '));
    EXPECT_FALSE(ends.contains(U'/'));
}

TEST(SGML, OfxDocumentBecomesWellFormed)
{
    // Like OFX files in SGML form, the elements that hold a value have no end tag, while those
    // that hold other elements do. Just the former may be changed.
    const QString sgml = QStringLiteral(
        "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n"
        "<OFX>\r\n<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
        "<DTSERVER>20240105120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\r\n"
        "<BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\r\n"
        "<STMTTRN><TRNTYPE>DEBIT<TRNAMT>-12.50<NAME>Caf&amp;e</STMTTRN>\r\n"
        "<STMTTRN><TRNTYPE>CREDIT<TRNAMT>100.00<NAME>Pay</STMTTRN>\r\n"
        "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n");
    const QString xml = qvtfXMLStringConvertedFromSGMLString(sgml, nullptr);
    EXPECT_TRUE(xml.contains(QStringLiteral("<CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<DTSERVER>20240105120000</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS>")));
    // "&amp;" passes through as it is: the conversion adds tags and does not unescape text.
    EXPECT_TRUE(xml.contains(QStringLiteral("<TRNAMT>-12.50</TRNAMT><NAME>Caf&amp;e</NAME></STMTTRN>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<NAME>Pay</NAME></STMTTRN>")));
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1>\r\n</OFX>\r\n")));
    // Two names in the input, so exactly two end tags: none missing, none doubled.
    EXPECT_EQ(xml.count(QStringLiteral("</NAME>")), 2);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<OFX>")));
}

TEST(SGML, BytesInAnEncoding)
{
    // The bytes are decoded, converted and encoded again, so byte 8E must come back as 8E and not
    // as UTF-8.
    const QByteArray roman("<A><N>Caf\x8E\r\n</A>");
    const auto converted = qvtfXMLDataConvertedFromSGMLEncoding(roman, TextEncoding::macRoman(), nullptr);
    // Reading an empty optional is undefined, so the test must stop here if there is no value.
    ASSERT_TRUE(converted);
    EXPECT_EQ(*converted, QByteArray("<A><N>Caf\x8E</N>\r\n</A>"));

    // Starts with known contents to show that a failed decoding leaves the error as it was. A
    // caller has to judge by the missing result, not by the error.
    mirvo::Error error(QStringLiteral("untouched"), 7);
    // FF occurs nowhere in valid UTF-8.
    EXPECT_FALSE(qvtfXMLDataConvertedFromSGMLEncoding(QByteArray("<A>\xFF"), TextEncoding::utf8(), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("untouched"));
    // Empty data is a success with an empty value, which differs from the missing value of a
    // failure.
    EXPECT_EQ(qvtfXMLDataConvertedFromSGMLEncoding(QByteArray(), TextEncoding::utf8(), nullptr),
              std::optional<QByteArray>(QByteArray()));
}

TEST(SGML, LargeAndHostileInputStaysLinear)
{
    // Two names are orphans, each 50,000 times. Inserting the end tags into the text in place
    // would move the rest of it 100,000 times.
    QString big;
    for (int i = 0; i < 50000; ++i)
        big += QStringLiteral("<STMTTRN><TRNAMT>-1.00<MEMO>m\r\n</STMTTRN>\r\n");
    const QString xml = qvtfXMLStringConvertedFromSGMLString(big, nullptr);
    EXPECT_EQ(xml.count(QStringLiteral("</TRNAMT>")), 50000);
    EXPECT_EQ(xml.count(QStringLiteral("</MEMO>")), 50000);

    // Many tags without ">" and a long run of line ends between orphans.
    const QString hostile = QString(100000, QLatin1Char('<')) + QStringLiteral("<A>") + QString(100000, QLatin1Char('\n'))
        + QStringLiteral("<A>x");
    // A search for ">" from each "<", or a walk back over the line ends from each possible
    // position, would cover the same 100,000 characters again and again. The second A is the last
    // tag and is closed at the end of the text.
    const QString out = qvtfXMLStringConvertedFromSGMLString(hostile, nullptr);
    EXPECT_TRUE(out.endsWith(QStringLiteral("<A>x</A>")));
}
