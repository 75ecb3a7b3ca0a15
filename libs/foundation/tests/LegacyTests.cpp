/*
 * Checks the exact results of the object, string and index set helpers, down to how they treat
 * empty, null, duplicate and unknown input. The notice tests register a lambda with the shared
 * default notification centre, post through the helpers and then read the local vector the lambda
 * filled, so they need delivery to happen before the posting call returns. The remaining tests
 * call the helpers directly and compare return values. ASSERT is used where later lines index or
 * dereference a result, EXPECT elsewhere, so one mismatch doesn't hide the next.
 */
#include "base/ArrayIndexSet.h"
#include "base/ObjectUtils.h"
#include "base/StringUtilities.h"

#include "notifications/NotificationCenter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using mirvo::Notification;
using mirvo::NotificationCenter;

TEST(LegacyObjectUtils, PropertyChangeNotices)
{
    int owner = 0;
    std::vector<Notification> seen;
    auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kANObjectUtilsNotifyKeyedPropertyValueChanged), &owner,
        [&](const Notification &n) { seen.push_back(n); });

    notifyKeyedPropertyValueChanged(&owner, QStringLiteral("name"));
    notifyKeyedPropertyValueChanged(&owner, QStringLiteral("balance"), QVariant(12));
    // Holds the same value as owner but has another address, so a filter that compared contents
    // instead of pointers would let a third notice through.
    int other = 0;
    notifyKeyedPropertyValueChanged(&other, QStringLiteral("ignored"));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].object, &owner);
    EXPECT_EQ(seen[0].userInfo.value(QStringLiteral("kANObjectUtilsKeyPathUserInfoKey")), QVariant(QStringLiteral("name")));
    // Without an old value the key is absent altogether, rather than present with an invalid
    // QVariant.
    EXPECT_FALSE(seen[0].userInfo.contains(QStringLiteral("kANObjectUtilsOldValueUserInfoKey")));
    EXPECT_EQ(seen[1].userInfo.value(QStringLiteral("kANObjectUtilsOldValueUserInfoKey")), QVariant(12));
}

TEST(LegacyObjectUtils, RelationshipNoticesAreNamedByKeyPath)
{
    int owner = 0;
    std::vector<Notification> seen;
    auto token = NotificationCenter::defaultCenter().addObserver(QStringLiteral("children"), &owner,
                                                                 [&](const Notification &n) { seen.push_back(n); });
    notifyKeyedRelationshipValueAdded(&owner, QStringLiteral("children"), QVariant(QStringLiteral("kid")), 3);
    // The largest quint32 shows that the index keeps its unsigned type; passed through a signed
    // int it would turn into -1.
    notifyKeyedRelationshipValueRemoved(&owner, QStringLiteral("children"), QVariant(QStringLiteral("kid")), 0xFFFFFFFFu);

    ASSERT_EQ(seen.size(), 2u);
    for (const Notification &n : seen) {
        EXPECT_EQ(n.name, QStringLiteral("children"));
        EXPECT_EQ(n.userInfo.value(QStringLiteral("kANObjectUtilsKeyPathUserInfoKey")).toString(), QStringLiteral("children"));
        EXPECT_EQ(n.userInfo.value(QStringLiteral("kANObjectUtilsValueUserInfoKey")).toString(), QStringLiteral("kid"));
    }
    const QVariant index = seen[1].userInfo.value(QStringLiteral("kANObjectUtilsIndexUserInfoKey"));
    EXPECT_EQ(index.metaType(), QMetaType::fromType<quint32>());
    EXPECT_EQ(index.value<quint32>(), 0xFFFFFFFFu);
    EXPECT_EQ(seen[0].userInfo.value(QStringLiteral("kANObjectUtilsIndexUserInfoKey")).value<quint32>(), 3u);
}

TEST(LegacyObjectUtils, StringTests)
{
    // Upper case in groups of 8-4-4-4-12 with no braces; the default QUuid::toString() form, lower
    // case in braces, would not match.
    static const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuid.match(generateUniqueId()).hasMatch());
    EXPECT_NE(generateUniqueId(), generateUniqueId());

    EXPECT_TRUE(containsString(u"Checking Account", u"ACCOUNT"));
    // An empty search text counts as not found, unlike in QString::contains().
    EXPECT_FALSE(containsString(u"Checking Account", u""));

    EXPECT_TRUE(matchesBegginingOfString(u"CHE", u"checking"));
    EXPECT_TRUE(matchesBegginingOfString(u"checking", u"Checking"));
    // The prefix comes first and the full text second. Here an empty prefix does match, the
    // reverse of the rule in containsString().
    EXPECT_TRUE(matchesBegginingOfString(u"", u"x"));
    EXPECT_FALSE(matchesBegginingOfString(u"checking!", u"checking"));
    EXPECT_FALSE(matchesBegginingOfString(u"hec", u"checking"));

    EXPECT_LT(displayCompare(u"B", u"a"), 0); // plain comparison: upper case first
    EXPECT_EQ(displayCompare(u"same", u"same"), 0);
    EXPECT_GT(displayCompare(u"b", u"a"), 0);
}

TEST(LegacyObjectUtils, MenuStatesCycle)
{
    constexpr int off = 0, on = 1, mixed = -1;
    EXPECT_EQ(nextState(off), mixed);
    EXPECT_EQ(nextState(mixed), on);
    EXPECT_EQ(nextState(on), off);
    // An unlisted state is treated like off and moves on to mixed.
    EXPECT_EQ(nextState(7), mixed);
    EXPECT_EQ(oppositeState(off), on);
    EXPECT_EQ(oppositeState(mixed), off);
    EXPECT_EQ(oppositeState(on), off);
    // Here the fallback differs from off: an unlisted state gives mixed, while off gives on.
    EXPECT_EQ(oppositeState(-5), mixed);
}

namespace {
// Equality covers the payload as well as the id, so two items can share an id and still differ.
// The lookups below depend on that to tell an identifier search from a full match.
struct Item
{
    QString id;
    int payload = 0;
    QString uniqueIdentifier() const { return id; }
    bool operator==(const Item &other) const { return id == other.id && payload == other.payload; }
};
} // namespace

TEST(LegacyObjectUtils, LookupsByIdentifier)
{
    const QList<Item> items{{"A", 1}, {"B", 2}, {"B", 3}};
    ASSERT_NE(objectWithIdentifier(items, QStringLiteral("B")), nullptr);
    // Two items carry the id B; the first in list order wins, so the payload is 2 and not 3.
    EXPECT_EQ(objectWithIdentifier(items, QStringLiteral("B"))->payload, 2);
    EXPECT_EQ(indexOfObjectWithIdentifier(items, QStringLiteral("B")), 1);
    EXPECT_EQ(objectWithIdentifier(items, QStringLiteral("Z")), nullptr);
    EXPECT_EQ(indexOfObjectWithIdentifier(items, QStringLiteral("Z")), -1);

    // Index 1 has the same id but payload 2, so the search must go on past it to the equal item at
    // index 2. With payload 4 no item is equal, and sharing an id is not enough.
    EXPECT_EQ(indexOfObjectMatchingIdentifier(items, Item{"B", 3}), 2);
    EXPECT_EQ(indexOfObjectMatchingIdentifier(items, Item{"B", 4}), -1);
    // The result points into the list itself, not at a copy. As items is const, indexing it cannot
    // detach the list and change the address.
    EXPECT_EQ(objectMatchingIdentifier(items, Item{"A", 1}), &items[0]);

    // Lists of pointers, null entries skipped.
    const auto b = std::make_shared<Item>(Item{"B", 9});
    const std::vector<const Item *> pointers{nullptr, b.get()};
    // Skipped null entries still count towards the index, hence 1. The object lookup returns a
    // pointer to the list element, itself a pointer, which is why the next check dereferences once
    // before comparing.
    EXPECT_EQ(indexOfObjectWithIdentifier(pointers, QStringLiteral("B")), 1);
    EXPECT_EQ(*objectWithIdentifier(pointers, QStringLiteral("B")), b.get());
}

TEST(LegacyStringUtilities, ContainsStrings)
{
    const QStringList both{"Bank", "Fee"};
    // The last argument picks the mode: false demands each listed string, true is content with
    // one. "Bank Charge" holds only "Bank", so it fails the first way and passes the second. An
    // empty list passes in both modes.
    EXPECT_TRUE(stringContainsStrings(u"Bank Fee", both, false));
    EXPECT_FALSE(stringContainsStrings(u"Bank Charge", both, false));
    EXPECT_TRUE(stringContainsStrings(u"Bank Charge", both, true));
    EXPECT_FALSE(stringContainsStrings(u"bank fee", both, true)); // case matters
    EXPECT_TRUE(stringContainsStrings(u"anything", {}, true));
    EXPECT_TRUE(stringContainsStrings(u"anything", {}, false));
}

TEST(LegacyStringUtilities, Conversions)
{
    struct Case
    {
        const char *name;
        QString (*convert)(QStringView);
        const char16_t *input;
        const char16_t *output;
    };
    // Ampersands are decoded before the other entities, so "&amp;lt;" becomes "&lt;" and then "<".
    // The custom escape rewrites "&amp;" but leaves a bare "&" alone. High characters are written
    // per UTF-16 unit, without a "#": the emoji U+1F600 is the pair D83D DE00, giving 55357 and
    // 56832, while U+007F is still below the limit. For the web, backslash, ampersand, quote,
    // slash and semicolon vanish, whereas line breaks, tab and bullet each become a space.
    const Case cases[] = {
        {"convertEntities", convertEntities, u"&amp;lt;", u"<"},
        {"convertEntities", convertEntities, u"&quot;A&apos;s&quot; &gt; &lt;", u"\"A's\" > <"},
        {"convertCustomEscapes", convertCustomEscapes, u"Tom's &amp; Co & more", u"Tom-!1-s -!!- Co & more"},
        {"convertCustomEntities", convertCustomEntities, u"Tom-!1-s -!!- Co", u"Tom's & Co"},
        {"convertHighCharsToEntities", convertHighCharsToEntities, u"a\u00E9€😀", u"a&233;&8364;&55357;&56832;"},
        {"convertHighCharsToEntities", convertHighCharsToEntities, u"\u007F", u"\u007F"},
        {"removeOddCharactersForWeb", removeOddCharactersForWeb, u"a\\b&c\"d/e;f\ng\rh\u2022i\tj", u"abcdef g h i j"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.convert(QString::fromUtf16(c.input)), QString::fromUtf16(c.output)) << c.name;

    // The round trip turns the ampersand entity into a bare ampersand.
    EXPECT_EQ(convertCustomEntities(convertCustomEscapes(u"&amp;")), QStringLiteral("&"));
    EXPECT_EQ(convertCustomEntities(convertCustomEscapes(u"it's")), QStringLiteral("it's"));
}

TEST(LegacyStringUtilities, SmallHelpers)
{
    EXPECT_EQ(replaceAll(u"a-b-c", QStringLiteral("-"), QStringLiteral("::")), QStringLiteral("a::b::c"));
    EXPECT_EQ(replaceAll(u"--", QStringLiteral("-"), QStringLiteral("+")), QStringLiteral("++"));
    // An empty search text leaves the input unchanged; QString::replace() would insert the new
    // text around each character.
    EXPECT_EQ(replaceAll(u"abc", QString(), QStringLiteral("+")), QStringLiteral("abc"));
    EXPECT_EQ(lastCharacter(u"abc"), QStringLiteral("c"));
    // The result is a null string, not merely an empty one.
    EXPECT_TRUE(lastCharacter(u"").isNull());
    EXPECT_EQ(lastCharacter(u"x😀").size(), 1); // one UTF-16 unit, half of the pair
}

TEST(LegacyIndexSet, FromNumbers)
{
    mirvo::Error error;
    // Six inputs shrink to four: 3.9 is cut to 3, true counts as 1 and repeats 1u, and the second
    // 5 is dropped. The result is in ascending order, and 1 << 40 shows that values beyond 32 bits
    // survive.
    const auto set = qvtfIndexSet(QVariantList{5, 1u, qlonglong(5), 3.9, true, qulonglong(1) << 40}, &error);
    ASSERT_TRUE(set);
    EXPECT_EQ(*set, (QList<quint64>{1, 3, 5, quint64(1) << 40}));
    EXPECT_TRUE(error.isNull());

    // A negative number is not refused but wraps to 2^64 - 1. The error pointer may be null.
    const auto negative = qvtfIndexSet(QVariantList{-1}, nullptr);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->front(), quint64(-1));
    // An empty input is a success with an empty list, distinct from the empty optional that
    // signals failure.
    EXPECT_EQ(qvtfIndexSet(QVariantList{}, nullptr), std::optional<QList<quint64>>(QList<quint64>{}));

    // One element that is not a number fails the whole call, even a string such as "2" that could
    // be converted. An invalid QVariant is refused likewise.
    EXPECT_FALSE(qvtfIndexSet(QVariantList{1, QStringLiteral("2")}, &error));
    EXPECT_EQ(error.domain(), QStringLiteral("NSInvalidArgumentException"));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Element in NSArray not of type NSNumber"));
    EXPECT_FALSE(qvtfIndexSet(QVariantList{QVariant()}, nullptr));
}
