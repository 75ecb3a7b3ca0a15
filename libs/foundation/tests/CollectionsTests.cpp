// The non-retaining set and map: membership by identity, values that are
// not owned, and enumerators over snapshots.

#include "structures/QVTFNonretainingMutableCollection.h"
#include "structures/QVTFNonretainingMutableMap.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Equal by value, so identity is what tells two members apart; counts its
// destructions to show the containers never destroy anything.
struct Member
{
    explicit Member(int v, int *destroyed = nullptr) : value(v), destroyedCount(destroyed) {}
    ~Member()
    {
        if (destroyedCount)
            ++*destroyedCount;
    }
    bool operator==(const Member &other) const { return value == other.value; }
    int value;
    int *destroyedCount;
};

} // namespace

TEST(NonretainingCollection, MembershipIsByIdentity)
{
    Member first(1);
    Member equal(1);
    QVTFNonretainingMutableCollection<Member> set(8);
    set.addObject(&first);
    set.addObject(&first);
    EXPECT_EQ(set.count(), 1);
    set.addObject(&equal); // equal but distinct: a second member
    EXPECT_EQ(set.count(), 2);
    set.addObject(nullptr);
    EXPECT_EQ(set.count(), 2);

    EXPECT_EQ(set.member(&first), &first);
    EXPECT_EQ(set.member(&equal), &equal);
    Member stranger(1);
    EXPECT_EQ(set.member(&stranger), nullptr);

    set.removeObject(&first);
    EXPECT_EQ(set.member(&first), nullptr);
    EXPECT_EQ(set.member(&equal), &equal);
    set.removeObject(&stranger); // not a member: nothing happens
    EXPECT_EQ(set.count(), 1);
}

TEST(NonretainingCollection, NeverOwnsItsMembers)
{
    int destroyed = 0;
    auto member = std::make_unique<Member>(5, &destroyed);
    {
        QVTFNonretainingMutableCollection<Member> set;
        set.addObject(member.get());
        QVTFNonretainingMutableMap<QString, Member> map;
        map.setObject(member.get(), QStringLiteral("five"));
        set.removeObject(member.get());
        map.removeObjectForKey(QStringLiteral("five"));
    }
    EXPECT_EQ(destroyed, 0);
    member.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(NonretainingCollection, EnumeratorsWalkASnapshot)
{
    Member a(1), b(2), c(3);
    QVTFNonretainingMutableCollection<Member> set;
    for (Member *m : {&a, &b, &c})
        set.addObject(m);

    auto enumerator = set.objectEnumerator();
    set.removeObject(&b); // after the snapshot: the enumerator still sees it
    QList<Member *> seen;
    seen.append(enumerator.nextObject());
    const QList<Member *> rest = enumerator.allObjects();
    seen += rest;
    EXPECT_EQ(rest.size(), 2);
    EXPECT_EQ(enumerator.nextObject(), nullptr); // finished after allObjects
    EXPECT_TRUE(enumerator.allObjects().isEmpty());
    std::sort(seen.begin(), seen.end(), [](Member *x, Member *y) { return x->value < y->value; });
    EXPECT_EQ(seen, (QList<Member *>{&a, &b, &c}));

    // Loops yield the members themselves.
    int sum = 0;
    for (Member *m : set)
        sum += m->value;
    EXPECT_EQ(sum, 4);

    QVTFNonretainingMutableCollection<Member> empty;
    EXPECT_EQ(empty.objectEnumerator().nextObject(), nullptr);
    EXPECT_EQ(empty.begin(), empty.end());
}

TEST(NonretainingMap, ValuesByKey)
{
    Member one(1), two(2), equalToOne(1);
    QVTFNonretainingMutableMap<QString, Member> map(4);
    map.setObject(&one, QStringLiteral("a"));
    map.setObject(&two, QStringLiteral("b"));
    EXPECT_EQ(map.count(), 2);
    EXPECT_EQ(map.objectForKey(QStringLiteral("a")), &one);
    EXPECT_EQ(map.objectForKey(QStringLiteral("missing")), nullptr);

    map.setObject(&equalToOne, QStringLiteral("a")); // replaces by key
    EXPECT_EQ(map.objectForKey(QStringLiteral("a")), &equalToOne);
    EXPECT_EQ(map.count(), 2);

    // Keys are copies: changing the caller's string changes nothing.
    QString key = QStringLiteral("c");
    map.setObject(&two, key);
    key[0] = QLatin1Char('z');
    EXPECT_EQ(map.objectForKey(QStringLiteral("c")), &two);
    EXPECT_EQ(map.objectForKey(key), nullptr);

    map.setObject(nullptr, QStringLiteral("c")); // no value: the key goes
    EXPECT_EQ(map.count(), 2);
    map.removeObjectForKey(QStringLiteral("b"));
    map.removeObjectForKey(QStringLiteral("never"));
    EXPECT_EQ(map.count(), 1);

    map.setObject(&two, QStringLiteral("b"));
    QStringList keys;
    for (const QString &each : map)
        keys.append(each);
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"a", "b"}));

    auto enumerator = map.keyEnumerator();
    map.removeObjectForKey(QStringLiteral("a"));
    QStringList enumerated = enumerator.allObjects();
    enumerated.sort();
    EXPECT_EQ(enumerated, (QStringList{"a", "b"}));
    EXPECT_TRUE(enumerator.nextObject().isNull());
}
