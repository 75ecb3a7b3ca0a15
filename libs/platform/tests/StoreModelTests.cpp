// The model, the SQLite layout, metadata and opening stores.

#include "StoreTestModel.h"

#include "store/EntityKeys.h"
#include "store/ObjectArena.h"
#include "store/ObjectCast.h"
#include "store/ObjectRegistry.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"

#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

using namespace mirvo;
using namespace mirvo::storetest;

// Checks the object store from the bottom up: model building and hashing, decimal encoding, the
// registry, key caches, casts and the arena first, then whole stores on disk. The plain tests
// build their own models and need no fixture, while the StoreFile ones work on the fixture's
// coordinator and file path. The store tests mostly save through one context, read back through
// another context or a reopened coordinator, and compare with values computed from the loop index.
// Some open the same file with SQLite directly, to see columns and indexes that the object layer
// does not expose. Contexts are scoped so that the writer's cached objects cannot answer for the
// file.
TEST(StoreModel, InheritanceKeepsPropertyIndexesAndHashes)
{
    auto model = makeTestModel();
    const EntityDescription *account = model->entityNamed(QStringLiteral("Account"));
    const EntityDescription *group = model->entityNamed(QStringLiteral("GroupAccount"));
    const EntityDescription *category = model->entityNamed(QStringLiteral("Category"));
    ASSERT_TRUE(account && group && category);
    EXPECT_TRUE(account->isAbstract());
    // The root is the top of the parent chain, not the direct parent: GroupAccount descends from
    // PrimaryAccount, yet its root is Account. The root decides which table and which registry
    // family an object belongs to, so later tests rely on this.
    EXPECT_EQ(group->rootEntity(), account);
    EXPECT_TRUE(group->isKindOfEntity(model->entityNamed(QStringLiteral("PrimaryAccount"))));
    EXPECT_FALSE(category->isKindOfEntity(group));
    // Inherited properties are the parent's own descriptions.
    EXPECT_EQ(group->propertyNamed(QStringLiteral("name")), account->propertyNamed(QStringLiteral("name")));
    // The key comes from the middle of the chain: PrimaryAccount declares it, GroupAccount
    // inherits it, and Category, which branches off elsewhere, must not see it.
    EXPECT_EQ(group->propertyNamed(QStringLiteral("type")), model->entityNamed(QStringLiteral("PrimaryAccount"))->propertyNamed(QStringLiteral("type")));
    EXPECT_EQ(category->propertyNamed(QStringLiteral("type")), nullptr);
    // The count includes Account itself, so five means four descendants at any depth. Adding an
    // account entity to the test model changes this number.
    EXPECT_EQ(account->selfAndDescendants().size(), 5);

    const auto *lineItems = account->propertyNamed(QStringLiteral("lineItems"));
    EXPECT_EQ(lineItems->inverseRelationship()->name(), QStringLiteral("account"));
    EXPECT_TRUE(model->entityNamed(QStringLiteral("Tag"))->propertyNamed(QStringLiteral("transactions"))->isManyToMany());

    // Hashes change with the stored shape only.
    auto v2 = makeTestModel(2);
    // Version 2 of the test model alters Tag but not LineItem, so one hash must differ while the
    // other stays equal. Comparing entity by entity shows that a change in one does not spill into
    // the hashes of unrelated ones.
    const QVariantMap h1 = model->entityVersionHashes(), h2 = v2->entityVersionHashes();
    EXPECT_EQ(h1.value(QStringLiteral("LineItem")), h2.value(QStringLiteral("LineItem")));
    EXPECT_NE(h1.value(QStringLiteral("Tag")), h2.value(QStringLiteral("Tag")));
}

TEST(StoreModel, RefusesInvalidModels)
{
    // Each case fills an empty model with one defect. The build step reports nothing itself; the
    // refusal is expected from finalize, where all entities are known and names can be resolved
    // against each other.
    struct Case
    {
        const char *name;
        std::function<void(ObjectModel &)> build;
    } cases[] = {
        {"unknown destination", [](ObjectModel &m) {
             m.addEntity(QStringLiteral("A")).addRelationship(QStringLiteral("b"), QStringLiteral("Nope"), QString(), false);
         }},
        {"inverse that does not point back", [](ObjectModel &m) {
             // A.b names B.a as its inverse, but B.a names "other", so the pair disagrees. Both
             // destinations exist, which keeps this case apart from the unknown destination above.
             m.addEntity(QStringLiteral("A")).addRelationship(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), false);
             m.addEntity(QStringLiteral("B")).addRelationship(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("other"), true);
         }},
        {"to-many without inverse", [](ObjectModel &m) {
             // The destination is the entity itself and therefore valid; the empty inverse name on
             // a to-many is the only thing wrong here.
             m.addEntity(QStringLiteral("A")).addRelationship(QStringLiteral("bs"), QStringLiteral("A"), QString(), true);
         }},
        {"bad name", [](ObjectModel &m) { m.addEntity(QStringLiteral("A")).addAttribute(QStringLiteral("x\"; DROP"), AttributeType::String); }},
        {"duplicate key", [](ObjectModel &m) {
             // B inherits x from A and then declares x again with another type. Since inherited
             // properties are shared descriptions, one name would stand for two different ones in
             // B.
             auto &a = m.addEntity(QStringLiteral("A"));
             a.addAttribute(QStringLiteral("x"), AttributeType::String);
             m.addEntity(QStringLiteral("B")).setParent(QStringLiteral("A")).addAttribute(QStringLiteral("x"), AttributeType::Decimal);
         }},
        {"parent cycle", [](ObjectModel &m) {
             // Neither entity has a root, because following the parents goes A, B, A without end.
             // Finalizing has to notice this and return rather than walk the chain forever.
             m.addEntity(QStringLiteral("A")).setParent(QStringLiteral("B"));
             m.addEntity(QStringLiteral("B")).setParent(QStringLiteral("A"));
         }},
    };
    for (const Case &c : cases) {
        // A fresh model per case keeps the entities of one case out of the next, as several of
        // them reuse the names A and B.
        ObjectModel model;
        c.build(model);
        Error error;
        EXPECT_FALSE(model.finalize(&error)) << c.name;
        EXPECT_EQ(error.code(), StoreInvalidModel) << c.name;
    }
}

TEST(StoreModel, DecimalEncodingKeepsValueAndOrder)
{
    // The list must stay in ascending numeric order, because the order check below compares only
    // neighbours. It mixes signs, magnitudes from 0.001 to 1e126, and pairs such as -10.5 and
    // -10.05 that differ only in where a zero stands. The two longest texts carry 38 significant
    // digits, so a detour through a double would show.
    const char *texts[] = {"-1e120", "-123456789012345678901234567890.12345678", "-100", "-10.5", "-10.05", "-10",
                           "-1.23", "-1.2", "-1", "-0.001", "0", "0.001", "0.01", "0.1", "1", "1.2", "1.23", "9.99",
                           "10", "10.05", "10.5", "100", "12345678901234567890123456789012345678", "1e126"};
    std::vector<Decimal> values;
    for (const char *t : texts)
        values.push_back(Decimal::fromString(QString::fromLatin1(t)));
    // The encodings are collected in the order of the texts, so that entry i of this list belongs
    // to texts[i] in the messages of the order check.
    QStringList encoded;
    for (const Decimal &d : values) {
        ASSERT_FALSE(d.isNaN());
        const QString e = StoreSchema::encodeDecimal(d);
        const auto back = StoreSchema::decodeDecimal(e);
        ASSERT_TRUE(back.has_value()) << e.toStdString();
        EXPECT_EQ(*back, d) << d.toString().toStdString();
        encoded.append(e);
    }
    // Byte order of the encodings is numeric order.
    for (qsizetype i = 1; i < encoded.size(); ++i)
        EXPECT_LT(encoded[i - 1].toLatin1(), encoded[i].toLatin1()) << texts[i - 1] << " vs " << texts[i];
    // NaN has an encoding of its own that sorts before the lowest number in the list, so a column
    // holding it still has a total order.
    EXPECT_LT(StoreSchema::encodeDecimal(Decimal::notANumber()).toLatin1(), encoded.first().toLatin1());
    // Equal values must give identical text: 1.50 and 1.5 differ only in a trailing zero.
    // Otherwise comparing the stored text for equality would miss one of them.
    EXPECT_EQ(StoreSchema::encodeDecimal(Decimal::fromString(u"1.50")), StoreSchema::encodeDecimal(Decimal::fromString(u"1.5")));
    // Decoding reports malformed text as an empty optional instead of a guessed number. The
    // samples cover empty text, text cut short, letters among the digits and a trailing character
    // after a well-formed value.
    for (const char *bad : {"", "3", "3abc1", "1500", "35001x", "9"})
        EXPECT_FALSE(StoreSchema::decodeDecimal(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_FALSE(StoreSchema::decodeDecimal(u"3\u0665001").has_value()); // a digit, but not an ASCII one
    // One, read without parsing from either form, is the one parsing makes.
    for (const std::optional<Decimal> &one :
         {StoreSchema::decodeDecimal(QLatin1StringView("35001")), StoreSchema::decodeDecimal(u"35001")}) {
        // Both overloads, the Latin-1 and the UTF-16 one, are held to the same fields. Comparing
        // mantissa and exponent separately is stricter than comparing values, since 10 with
        // exponent -1 would also equal one.
        ASSERT_TRUE(one.has_value());
        EXPECT_EQ(one->mantissa(), Decimal::Mantissa(1));
        EXPECT_EQ(one->exponent(), 0);
        EXPECT_FALSE(one->isNegative());
        EXPECT_EQ(one->toString(), QStringLiteral("1"));
    }
    // The byte form that rows are bound and read with is the same text.
    for (const Decimal &d : values) {
        // The caller owns the buffer and must provide kMaxEncodedDecimal bytes. The returned
        // length is what delimits the text, so the readers below are given n and do not look for a
        // terminating zero.
        char bytes[StoreSchema::kMaxEncodedDecimal];
        const int n = StoreSchema::encodeDecimal(d, bytes);
        EXPECT_EQ(QByteArray(bytes, n), StoreSchema::encodeDecimal(d).toLatin1());
        EXPECT_EQ(StoreSchema::decodeDecimal(QLatin1StringView(bytes, n)), d);
    }
    // The byte overload gets its own list of bad inputs, because passing the UTF-16 checks above
    // says nothing about it. Its 15001 has the length of a well-formed value such as 35001, yet
    // has to be refused.
    for (const char *bad : {"", "3", "1500", "15001", "9"})
        EXPECT_FALSE(StoreSchema::decodeDecimal(QLatin1StringView(bad)).has_value()) << bad;
}

TEST(StoreModel, RegistryFindsEveryIdThroughGrowthAndRemovals)
{
    auto model = makeTestModel();
    const EntityDescription *item = model->entityNamed(QStringLiteral("LineItem"));
    const EntityDescription *group = model->entityNamed(QStringLiteral("GroupAccount"));
    const EntityDescription *category = model->entityNamed(QStringLiteral("Category"));
    ObjectRegistry registry;
    // This map is the reference the registry is compared with. It is keyed by root entity and
    // number, the same identity the registry uses, and holds plain pointers because the registry
    // owns the objects.
    std::map<std::pair<const EntityDescription *, qint64>, ManagedObject *> expected;
    // Row keys and temporary keys of two tables, with the same numbers in both.
    for (qint64 k = -3000; k <= 3000; k += (k % 7 == 0 ? 1 : 3)) {
        // From a multiple of 7 the step is 1, otherwise 3, so once the walk reaches -2982 it
        // visits 0, 1, 4 and 7 of each group of seven. That gives short runs and gaps on both
        // sides of zero. LineItem and GroupAccount get the same numbers, so the number alone
        // cannot identify an object.
        for (const EntityDescription *e : {item, group}) {
            auto object = std::make_unique<ManagedObject>();
            // The pointer is noted before the object moves into the registry on the next line;
            // afterwards the unique_ptr is empty.
            expected[{e->rootEntity(), k}] = object.get();
            registry.insert(ObjectID(e, k), std::move(object));
        }
    }
    ASSERT_EQ(registry.size(), expected.size());
    // Taking every third leaves the others reachable.
    size_t n = 0;
    // The counter runs over the map's order, removing entries 0, 3, 6 and so on from both
    // families. The erase returns the next iterator, which is why only the other branch advances
    // it.
    for (auto it = expected.begin(); it != expected.end();) {
        if (n++ % 3 == 0) {
            // Taking hands ownership back to the caller, so the object is destroyed at the end of
            // this step. Its address is compared before that and its map entry is dropped with it.
            const auto taken = registry.take(ObjectID(it->first.first, it->first.second));
            EXPECT_EQ(taken.get(), it->second);
            it = expected.erase(it);
        } else {
            ++it;
        }
    }
    EXPECT_EQ(registry.size(), expected.size());
    for (const auto &[id, object] : expected)
        EXPECT_EQ(registry.find(ObjectID(id.first, id.second)), object) << id.second;
    // An entity of the same family finds the same object; another family does not.
    const auto &[firstId, firstObject] = *expected.begin();
    // The map is ordered by entity address first, so which family comes first varies from run to
    // run. The lookup therefore asks with LineItem if that family leads, and otherwise with
    // Category, which shares the root Account with the GroupAccount objects that were inserted.
    EXPECT_EQ(registry.find(ObjectID(firstId.first == item ? item : category, firstId.second)), firstObject);
    EXPECT_EQ(registry.find(ObjectID(model->entityNamed(QStringLiteral("Tag")), firstId.second)), nullptr);
    // No Tag was ever inserted, although the other two families were given the number 1. Taking an
    // unknown id returns null and must leave their objects alone.
    EXPECT_EQ(registry.take(ObjectID(model->entityNamed(QStringLiteral("Tag")), 1)), nullptr);
    EXPECT_EQ(registry.find(ObjectID()), nullptr);
    // The flag starts out true so that the check below proves the call writes false on a hit,
    // instead of merely leaving the variable untouched. The factory is not expected to run, as its
    // result would be a different object.
    bool added = true;
    EXPECT_EQ(registry.findOrAdd(ObjectID(firstId.first, firstId.second), [] { return std::make_unique<ManagedObject>(); }, &added),
              firstObject);
    EXPECT_FALSE(added);
    registry.clear();
    EXPECT_EQ(registry.size(), 0u);
    EXPECT_EQ(registry.find(ObjectID(firstId.first, firstId.second)), nullptr);
}

// Temporary keys as a context sees them: drawn from one sequence that other
// contexts share, so with gaps, one far ahead, one older than the first.
// After a save every object answers to its row's key, some beyond the
// row arrays' reach, and none to its temporary id.
TEST(StoreModel, RegistryMovesTemporaryIdsToTheirKeys)
{
    auto model = makeTestModel();
    const EntityDescription *item = model->entityNamed(QStringLiteral("LineItem"));
    const EntityDescription *group = model->entityNamed(QStringLiteral("GroupAccount"));
    ObjectRegistry registry;
    struct Case
    {
        const EntityDescription *entity;
        qint64 temporary;
        qint64 key; // 0: not saved, keeps its temporary id
    };
    std::vector<Case> cases;
    // Temporary ids run -1000, -1002, -1004 and so on, leaving a gap between neighbours. With k
    // from 0 the saved keys are 1, 2, 3, none, 5, 6, 7, none: each fourth object stays unsaved,
    // which mixes moved and unmoved entries throughout. Every third one is a GroupAccount, so both
    // families draw from the same sequence.
    for (qint64 k = 0; k < 5000; ++k)
        cases.push_back({k % 3 ? item : group, -(1000 + k * 2), k % 4 == 3 ? 0 : 1 + k});
    cases.push_back({item, -(1000 + 10'000'000), 9'000'000}); // far ahead; saved beyond the arrays' reach
    cases.push_back({group, -500, 20'000});                  // older than the first
    cases.push_back({group, -1000, 20'001});                 // the number of the first item
    // The loop made entry 0 a GroupAccount with the id -1000, the same identity as the last case
    // above. Turning it into a LineItem keeps all ids distinct; with a duplicate, findOrAdd would
    // return the earlier object and the added flag would be false.
    cases[0].entity = item;
    std::vector<ManagedObject *> objects;
    for (const Case &c : cases) {
        auto object = std::make_unique<ManagedObject>();
        // The raw pointer must be recorded first, because the factory below moves the unique_ptr
        // into the registry. The factory runs only if the id is new, which the test requires for
        // all cases.
        objects.push_back(object.get());
        bool added = false;
        EXPECT_EQ(registry.findOrAdd(ObjectID(c.entity, c.temporary), [&] { return std::move(object); }, &added), objects.back());
        EXPECT_TRUE(added) << c.temporary;
    }
    ASSERT_EQ(registry.size(), cases.size());
    // Before the save no object has a row key, so all of them count as unindexed. This is the set
    // that the rekeying below has to walk.
    ASSERT_EQ(registry.unindexedCount(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(registry.find(ObjectID(cases[i].entity, cases[i].temporary)), objects[i]) << cases[i].temporary;
    EXPECT_EQ(registry.find(ObjectID(group, -1002)), nullptr); // an item's key, another family

    // Only objects with a key enter this map, which stands in for the result of a save. It is
    // keyed by object, as the rekeying asks for the new id by object and not by the old id.
    std::map<const ManagedObject *, ObjectID> saved;
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].key)
            saved[objects[i]] = ObjectID(cases[i].entity, cases[i].key);
    registry.rekeyUnindexed([&](const ManagedObject *o) {
        const auto it = saved.find(o);
        // An empty ObjectID tells the registry that this object has no new key and keeps its
        // temporary id. Objects are moved, not added or dropped, so the size below stays the same.
        return it == saved.end() ? ObjectID() : it->second;
    });
    EXPECT_EQ(registry.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        if (c.key) {
            EXPECT_EQ(registry.find(ObjectID(c.entity, c.key)), objects[i]) << c.key;
            // The old id must stop answering. If it still did, one object would be reachable under
            // two identities, and a later take by one of them would leave the other dangling.
            EXPECT_EQ(registry.find(ObjectID(c.entity, c.temporary)), nullptr) << c.temporary;
        } else {
            EXPECT_EQ(registry.find(ObjectID(c.entity, c.temporary)), objects[i]) << c.temporary;
        }
    }
    // The unsaved ones can still be given up one by one, then new ones come.
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].key) {
            // The returned unique_ptr lives until the end of this expression, so the address can
            // still be compared before the object goes.
            EXPECT_EQ(registry.take(ObjectID(cases[i].entity, cases[i].temporary)).get(), objects[i]);
        }
    }
    EXPECT_EQ(registry.unindexedCount(), 1u); // the far key, in the hash
    // A new temporary id after the rekeying must find working storage again. The id -1000 checked
    // below belonged to the first item, now known under key 1, and must not come back to life
    // through this insert.
    registry.insert(ObjectID(item, -50'000), std::make_unique<ManagedObject>());
    EXPECT_NE(registry.find(ObjectID(item, -50'000)), nullptr);
    EXPECT_EQ(registry.find(ObjectID(item, -1000)), nullptr);
}

// Looking a property up by name answers by the text, whatever address it
// sits at: a literal asked again, texts made and freed in turn (so one
// address holds different names), the same names on other entities, and
// models made again with their properties in another order.
TEST(StoreModel, PropertyNamesAnswerByTextWhereverItSits)
{
    auto model = makeTestModel();
    const EntityDescription *item = model->entityNamed(QStringLiteral("LineItem"));
    const EntityDescription *category = model->entityNamed(QStringLiteral("Category"));
    const EntityDescription *transaction = model->entityNamed(QStringLiteral("Transaction"));
    struct Case
    {
        const EntityDescription *entity;
        const char *name;
        bool exists;
    };
    // The same names appear with different answers on different entities: memo exists on LineItem
    // and not on Category, name the other way round. An answer remembered by text alone, without
    // the entity, would fail here. The empty name must find nothing.
    const std::vector<Case> cases{
        {item, "memo", true},          {item, "name", false},   {category, "name", true}, {category, "memo", false},
        {transaction, "date", true},   {item, "date", false},   {category, "debit", true}, {item, "uniqueID", true},
        {transaction, "uniqueID", true}, {category, "uniqueID", true}, {item, "", false},
    };
    for (int round = 0; round < 200; ++round) {
        for (const Case &c : cases) {
            // The string dies at the end of the iteration, so the allocator may hand its address
            // to the next name. A lookup remembering addresses has to compare the text as well
            // before trusting a match.
            const QString text = QString::fromLatin1(c.name); // made and freed each time
            const PropertyDescription *p = c.entity->propertyNamed(text);
            ASSERT_EQ(p != nullptr, c.exists) << c.name << " of " << qPrintable(c.entity->name());
            if (p) {
                EXPECT_EQ(p->name(), text);
                // Matching the name is not enough, since another entity may have a property of the
                // same name. The description also has to be one of this entity's own, inherited
                // ones included.
                EXPECT_TRUE(c.entity->properties().contains(p));
            }
        }
        EXPECT_EQ(item->propertyNamed(QStringLiteral("amount"))->name(), QStringLiteral("amount"));
    }
    // The same entity name and literals in models of another shape.
    for (int round = 0; round < 20; ++round) {
        ObjectModel other;
        auto &thing = other.addEntity(QStringLiteral("Thing"));
        // Odd rounds add first and then second, even rounds the reverse. The types below switch
        // along with the names, so first stays a String and second an Integer32 while their
        // positions change. A position remembered from the previous model would return the wrong
        // type.
        const QStringList names = round % 2 ? QStringList{QStringLiteral("first"), QStringLiteral("second")}
                                            : QStringList{QStringLiteral("second"), QStringLiteral("first")};
        thing.addAttribute(names[0], round % 2 ? AttributeType::String : AttributeType::Integer32);
        thing.addAttribute(names[1], round % 2 ? AttributeType::Integer32 : AttributeType::String);
        Error error;
        ASSERT_TRUE(other.finalize(&error)) << qPrintable(error.localizedDescription());
        const EntityDescription *e = other.entityNamed(QStringLiteral("Thing"));
        EXPECT_EQ(e->propertyNamed(QStringLiteral("first"))->attributeType(), AttributeType::String);
        EXPECT_EQ(e->propertyNamed(QStringLiteral("second"))->attributeType(), AttributeType::Integer32);
        // In round 1 first sits at position 0, in round 2 at position 1. Checking the exact
        // description rules out a match that merely has the right type.
        EXPECT_EQ(e->propertyNamed(QStringLiteral("first")), e->properties()[round % 2 ? 0 : 1]);
    }
}

namespace {

// A small set of keys as entityKeys expects it: built from an entity, with each name looked up
// once in the constructor. The members point at the model's own descriptions, so they are valid
// only as long as that model lives. Without an entity both members are null.
struct ThingKeys
{
    explicit ThingKeys(const EntityDescription *e = nullptr)
        : first(keyNamed(e, QStringLiteral("first")))
        , second(keyNamed(e, QStringLiteral("second")))
    {
    }
    const PropertyDescription *first, *second;
};

class Shape : public ManagedObject
{
};
class Round : public Shape
{
};
class Square : public Shape
{
};
class Unshaped : public ManagedObject
{
};

} // namespace

TEST(StoreModel, KeysLookedUpOncePerEntityFollowEveryModel)
{
    // Models made and freed in turn (often at the same address), and more
    // entities alive at once than the cache keeps at hand: each answer must
    // be the description of the entity asked about.
    for (int round = 0; round < 30; ++round) {
        std::vector<std::unique_ptr<ObjectModel>> models;
        for (int m = 0; m < 3; ++m) {
            auto model = std::make_unique<ObjectModel>();
            for (int e = 0; e < 4; ++e) {
                auto &thing = model->addEntity(QStringLiteral("Thing%1").arg(e));
                // The order of the two names alternates with the round, the model and the entity.
                // In round 0 model 0 has first in front for Thing0 and second in front for Thing1,
                // so keys belonging to another entity or an earlier model do not fit.
                const bool swapped = (round + m + e) % 2;
                thing.addAttribute(swapped ? QStringLiteral("second") : QStringLiteral("first"), AttributeType::String);
                thing.addAttribute(swapped ? QStringLiteral("first") : QStringLiteral("second"), AttributeType::String);
                if (e == 3)
                    thing.addAttribute(QStringLiteral("third"), AttributeType::Integer32);
            }
            Error error;
            ASSERT_TRUE(model->finalize(&error)) << qPrintable(error.localizedDescription());
            // The vector keeps this round's three models, twelve entities in all, alive together
            // until the round ends. Then they are freed together, and the next round may get the
            // same addresses for different contents.
            models.push_back(std::move(model));
        }
        const EntityDescription *firstThing = models.front()->entityNamed(QStringLiteral("Thing0"));
        // This is a reference, not a copy, so the checks after the passes show that the look-ups
        // in between neither overwrite nor move the answer. It is used only within the round,
        // because its descriptions go with the models.
        const ThingKeys &held = entityKeys<ThingKeys>(firstThing);
        // The second pass asks again for entities whose keys were already looked up, after all the
        // others have been asked for in between. A correct first answer alone would not show that
        // repeated questions work.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto &model : models) {
                for (int e = 0; e < 4; ++e) {
                    const EntityDescription *entity = model->entityNamed(QStringLiteral("Thing%1").arg(e));
                    const ThingKeys &keys = entityKeys<ThingKeys>(entity);
                    EXPECT_EQ(keys.first, entity->propertyNamed(QStringLiteral("first")));
                    EXPECT_EQ(keys.second, entity->propertyNamed(QStringLiteral("second")));
                }
            }
        }
        // An answer held across the other look-ups still describes its entity.
        EXPECT_EQ(held.first, firstThing->propertyNamed(QStringLiteral("first")));
        EXPECT_EQ(held.second, firstThing->propertyNamed(QStringLiteral("second")));
    }
    // A null entity is a legal question and yields keys that are all null, so a caller can ask
    // without checking first.
    const ThingKeys &none = entityKeys<ThingKeys>(nullptr);
    EXPECT_EQ(none.first, nullptr);
}

TEST(StoreModel, ObjectCastAnswersAsDynamicCastWhateverTheOrder)
{
    Round round;
    Square square;
    Unshaped unshaped;
    Shape shape;
    ManagedObject plain;
    // The order alternates between matching and unrelated classes, repeats two objects and ends
    // with null. A cast that remembers the previous class must therefore switch its answer from
    // one element to the next.
    const std::vector<ManagedObject *> objects{&round, &unshaped, &square, &plain, &shape, &round, &plain, nullptr};
    for (int pass = 0; pass < 3; ++pass) {
        for (ManagedObject *o : objects) {
            // The expected value comes from dynamic_cast itself, address included. Round must pass
            // as a Shape but a plain Shape must not pass as a Round, so comparing only for the
            // exact class would fail in one direction.
            EXPECT_EQ(objectCast<Shape>(o), dynamic_cast<Shape *>(o));
            EXPECT_EQ(objectCast<Round>(o), dynamic_cast<Round *>(o));
            EXPECT_EQ(objectCast<Square>(o), dynamic_cast<Square *>(o));
            const ManagedObject *constant = o;
            // The const form is a separate instantiation, and it has to agree with dynamic_cast
            // just as the mutable one does.
            EXPECT_EQ(objectCast<const Shape>(constant), dynamic_cast<const Shape *>(constant));
        }
    }
}

using StoreFile = StoreFixture;

TEST_F(StoreFile, ValuesOfEveryTypeSurviveReopening)
{
    QString smartId, categoryId;
    {
        ManagedObjectContext ctx(coordinator);
        ManagedObject *smart = ctx.insertNewObject(QStringLiteral("SmartAccount"));
        smart->setStringValue(QStringLiteral("name"), QStringLiteral("Größe \"quoted\" ';--"));
        // The length is given explicitly because the data begins with a zero byte; without it the
        // array would be built from an empty C string. The bytes are also not valid UTF-8, so
        // storing them as text would damage them.
        smart->setDataValue(QStringLiteral("predicateData"), QByteArray("\0\x01\xff", 3));
        smart->setIntegerValue(QStringLiteral("type"), 5);
        // The largest 64-bit value would lose its last digits in a double, which holds 53 bits
        // exactly. Reading it back unchanged shows that it stays an integer all the way.
        smart->setIntegerValue(QStringLiteral("index"), std::numeric_limits<qint64>::max());
        smart->setBoolValue(QStringLiteral("hidden"), false); // NO, not nil
        smart->setDateValue(QStringLiteral("creationTime"), QDateTime::fromMSecsSinceEpoch(1325419200123, Qt::UTC));
        // This value has 29 significant digits, more than a double or a 64-bit integer can carry.
        smart->setDecimalValue(QStringLiteral("totalBalance"), Decimal::fromString(u"-12345678901234567890.123456789"));
        ManagedObject *category = ctx.insertNewObject(QStringLiteral("Category"));
        category->setStringValue(QStringLiteral("name"), QString());
        // A null string is set first and then an empty one, and the last write counts. After
        // reopening, the string must be empty but not null, as the two are distinct values in the
        // store.
        category->setStringValue(QStringLiteral("name"), QStringLiteral(""));
        category->setDoubleValue(QStringLiteral("rate"), 0.1);
        Error error;
        ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
        EXPECT_FALSE(smart->objectID().isTemporaryID());
        // Object ids belong to this coordinator, so the textual form is kept instead. The reopened
        // coordinator turns the text back into an id of its own.
        smartId = coordinator->uriRepresentation(smart->objectID());
        categoryId = coordinator->uriRepresentation(category->objectID());
    }
    // The writing context has ended with its block and the coordinator is released here, so
    // everything read below comes from the file and not from objects still in memory.
    coordinator.reset();
    auto reopened = open(path());
    ManagedObjectContext ctx(reopened);
    ManagedObject *smart = ctx.existingObjectWithID(reopened->managedObjectIDForURIRepresentation(smartId), nullptr);
    ManagedObject *category = ctx.existingObjectWithID(reopened->managedObjectIDForURIRepresentation(categoryId), nullptr);
    ASSERT_TRUE(smart && category);
    EXPECT_EQ(smart->entity()->name(), QStringLiteral("SmartAccount"));
    EXPECT_EQ(smart->stringValue(QStringLiteral("name")), QStringLiteral("Größe \"quoted\" ';--"));
    EXPECT_EQ(smart->dataValue(QStringLiteral("predicateData")), QByteArray("\0\x01\xff", 3));
    EXPECT_EQ(smart->integerValue(QStringLiteral("index")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(smart->boolValue(QStringLiteral("hidden")), std::optional<bool>(false));
    EXPECT_EQ(category->boolValue(QStringLiteral("hidden")), std::nullopt); // nil stays nil
    EXPECT_EQ(smart->dateValue(QStringLiteral("creationTime")).toMSecsSinceEpoch(), 1325419200123);
    EXPECT_EQ(smart->decimalValue(QStringLiteral("totalBalance")), Decimal::fromString(u"-12345678901234567890.123456789"));
    EXPECT_EQ(category->decimalValue(QStringLiteral("totalBalance")), std::nullopt); // not a key of categories
    // 0.1 has no exact binary form, so exact equality holds only if the same double comes back,
    // without a trip through shortened text.
    EXPECT_EQ(category->doubleValue(QStringLiteral("rate")), 0.1);
    EXPECT_TRUE(category->stringValue(QStringLiteral("name")).isEmpty());
    EXPECT_FALSE(category->stringValue(QStringLiteral("name")).isNull());
    EXPECT_EQ(smart->valueForKey(QStringLiteral("type")), QVariant::fromValue(qint64(5)));
}

// A save writes many rows per statement: more rows than one statement
// takes, an odd number per table, entities of one family interleaved,
// to-ones to objects of the same save and to a saved one, texts beyond
// Latin-1, empty and nil values.
TEST_F(StoreFile, ALargeSaveWritesEveryRowOfEveryTable)
{
    constexpr int kItems = 203;
    const QString name = QStringLiteral("name");
    QString savedId;
    {
        ManagedObjectContext ctx(coordinator);
        ManagedObject *saved = ctx.insertNewObject(QStringLiteral("Category"));
        saved->setStringValue(name, QStringLiteral("Saved"));
        Error error;
        ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
        savedId = coordinator->uriRepresentation(saved->objectID());
    }
    auto memoFor = [](int i) {
        // The texts cycle with i: 1 gives a text with characters outside Latin-1, one of them a
        // surrogate pair, 2 gives an empty string, and 3 and 4 give null. Writer and checker share
        // this function, so both agree on every index.
        return i % 4 == 1 ? QStringLiteral("naïve € \U0001D11E %1").arg(i) : i % 4 == 2 ? QStringLiteral("") : QString();
    };
    {
        ManagedObjectContext ctx(coordinator);
        ManagedObject *saved = ctx.existingObjectWithID(coordinator->managedObjectIDForURIRepresentation(savedId), nullptr);
        ASSERT_TRUE(saved);
        ManagedObject *account = nullptr;
        for (int i = 0; i < kItems; ++i) {
            ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
            t->setDateValue(QStringLiteral("date"), day(i % 50));
            t->setStringValue(QStringLiteral("title"), QStringLiteral("Payee %1").arg(i));
            if (i % 3 == 0) {
                // An account is made for each third index, and the items in between reuse it:
                // items 3, 4 and 5 belong to account 3. Index 0 makes the first one, so the
                // pointer is set before its first use. Even indexes give a Category and odd ones a
                // GroupAccount, which interleaves two entities in the one Account table.
                account = ctx.insertNewObject(i % 2 ? QStringLiteral("GroupAccount") : QStringLiteral("Category"));
                account->setStringValue(name, QStringLiteral("Ä %1").arg(i));
            }
            ManagedObject *li = ctx.insertNewObject(QStringLiteral("LineItem"));
            // The amounts rise from -5 at index 0 in steps of 0.07 and change sign on the way, so
            // negative and positive decimals meet in the same statements.
            li->setDecimalValue(QStringLiteral("amount"), Decimal(i * 7 - 500) / Decimal(100));
            // The number is padded to three digits because the fetch below sorts by this text.
            // Unpadded, L-10 would come before L-2 and items[i] would no longer be the item made
            // at index i. With 203 items three digits are enough.
            li->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("L-%1").arg(i, 3, 10, QLatin1Char('0')));
            li->setStringValue(QStringLiteral("memo"), memoFor(i));
            li->setToOne(QStringLiteral("transaction"), t);
            // Each fifth item points to the category saved by the earlier context, the rest to an
            // account that has no row key until this save. The save has to resolve both kinds of
            // target within the same table.
            li->setToOne(QStringLiteral("account"), i % 5 == 0 ? saved : account);
        }
        Error error;
        ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
    }
    coordinator.reset();
    auto reopened = open(path());
    ManagedObjectContext ctx(reopened);
    Error error;
    const QList<ManagedObject *> items =
        ctx.executeFetchRequest(FetchRequest(QStringLiteral("LineItem"), {}, {{QStringLiteral("uniqueID"), true}}), &error);
    ASSERT_FALSE(error) << error.localizedDescription().toStdString();
    ASSERT_EQ(items.size(), kItems);
    for (int i = 0; i < kItems; ++i) {
        ManagedObject *li = items[i];
        EXPECT_EQ(li->decimalValue(QStringLiteral("amount")), Decimal(i * 7 - 500) / Decimal(100)) << i;
        const QString memo = li->stringValue(QStringLiteral("memo"));
        EXPECT_EQ(memo, memoFor(i)) << i;
        // QString treats null and empty as equal, so the comparison above cannot tell them apart.
        // This check does.
        EXPECT_EQ(memo.isNull(), memoFor(i).isNull()) << i;
        ManagedObject *t = li->toOne(QStringLiteral("transaction"));
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->stringValue(QStringLiteral("title")), QStringLiteral("Payee %1").arg(i));
        EXPECT_EQ(t->dateValue(QStringLiteral("date")), day(i % 50));
        ManagedObject *a = li->toOne(QStringLiteral("account"));
        ASSERT_TRUE(a) << i;
        // Dividing and multiplying by 3 finds the index of the account an item was given: 11 / 3 *
        // 3 is 9, so item 11 belongs to "Ä 9", a GroupAccount. Multiples of 5 went to the saved
        // category instead.
        EXPECT_EQ(a->stringValue(name), i % 5 == 0 ? QStringLiteral("Saved") : QStringLiteral("Ä %1").arg(i / 3 * 3)) << i;
        EXPECT_EQ(a->entity()->name(), i % 5 == 0 || (i / 3 * 3) % 2 == 0 ? QStringLiteral("Category") : QStringLiteral("GroupAccount"));
    }
    // The copied transaction date is on every row, and every table has all its rows.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto count = [db](const char *sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        // A query that yields no row gives -1, which none of the expected counts can equal. A
        // statement that failed to prepare ends there too, since stepping a null statement reports
        // misuse and finalizing null does nothing.
        const qint64 n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };
    EXPECT_EQ(count("SELECT count(*) FROM LineItem l JOIN \"Transaction\" t ON t._pk = l.\"transaction\" "
                    "WHERE l.transaction__date = t.date"),
              kItems);
    EXPECT_EQ(count("SELECT count(*) FROM \"Transaction\""), kItems);
    // Accounts were made at 0, 3, ..., 201, which is (203 + 2) / 3 = 68, and the category of the
    // first save makes 69. The division rounds up, as index 0 also makes one.
    EXPECT_EQ(count("SELECT count(*) FROM Account"), 1 + (kItems + 2) / 3);
    // Counting distinct keys shows that no key was handed out twice while rows were written in
    // batches.
    EXPECT_EQ(count("SELECT count(DISTINCT _pk) FROM LineItem"), kItems);
    sqlite3_close(db);
}

TEST_F(StoreFile, SetValueConvertsOrRefuses)
{
    ManagedObjectContext ctx(coordinator);
    ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
    Error error;
    EXPECT_TRUE(t->setValue(QStringLiteral("checkNumber"), 1024, &error));
    EXPECT_FALSE(t->setValue(QStringLiteral("checkNumber"), 70000, &error)); // beyond 16 bits
    EXPECT_EQ(error.code(), StoreValidationValueInvalid);
    // A fraction cannot be kept in an integer attribute, so the value is refused even though its
    // whole part would fit.
    EXPECT_FALSE(t->setValue(QStringLiteral("checkNumber"), 1.5, &error)); // no silent truncation
    EXPECT_FALSE(t->setValue(QStringLiteral("title"), 12, &error));
    EXPECT_FALSE(t->setValue(QStringLiteral("nosuchkey"), 12, &error));
    EXPECT_EQ(error.code(), StoreUnknownKey);
    // The refused values between the first set and this line must have left the object as it was:
    // a failed setValue changes nothing.
    EXPECT_EQ(t->integerValue(QStringLiteral("checkNumber")), 1024);
    ManagedObject *item = ctx.insertNewObject(QStringLiteral("LineItem"));
    EXPECT_TRUE(item->setValue(QStringLiteral("amount"), QVariant(qint64(3)), &error));
    EXPECT_EQ(item->decimalValue(QStringLiteral("amount")), Decimal(3));
    // The reference is valid but points to a LineItem, while the relationship expects a
    // Transaction. The same call with t succeeds, which pins the refusal on the target's entity.
    EXPECT_FALSE(item->setValue(QStringLiteral("transaction"), QVariant::fromValue(ObjectReference(item)), &error));
    EXPECT_TRUE(item->setValue(QStringLiteral("transaction"), QVariant::fromValue(ObjectReference(t)), &error));
    EXPECT_EQ(item->toOne(QStringLiteral("transaction")), t);
}

TEST(StoreModel, ObjectsAreMadeOfTheNearestRegisteredClassEvenWhenRegisteredLate)
{
    ObjectModel model;
    model.addEntity(QStringLiteral("Shape")).addAttribute(QStringLiteral("name"), AttributeType::String);
    model.addEntity(QStringLiteral("Polygon")).setParent(QStringLiteral("Shape"));
    model.addEntity(QStringLiteral("Square")).setParent(QStringLiteral("Polygon"));
    model.addEntity(QStringLiteral("Loose")).addAttribute(QStringLiteral("name"), AttributeType::String);
    model.registerClass(QStringLiteral("Shape"), [] { return std::make_unique<Shape>(); });
    Error error;
    ASSERT_TRUE(model.finalize(&error)) << qPrintable(error.localizedDescription());
    // The factory returns an owning pointer. In the checks below it lives until the end of the
    // full expression, long enough for the cast to inspect the object.
    auto made = [&](const char *entity) { return model.makeObject(model.entityNamed(QString::fromLatin1(entity))); };
    // Square and Polygon have no class of their own yet, so the search climbs Square, Polygon,
    // Shape and stops at the first registration. Loose has no registered ancestor and gets an
    // object that is not a Shape.
    EXPECT_TRUE(dynamic_cast<Shape *>(made("Square").get()));
    EXPECT_FALSE(dynamic_cast<Square *>(made("Square").get()));
    EXPECT_FALSE(dynamic_cast<Shape *>(made("Loose").get()));
    // A class registered after the model was finalized still counts.
    model.registerClass(QStringLiteral("Polygon"), [] { return std::make_unique<Square>(); });
    // Polygon is now nearer to the Square entity than Shape is, so the answer from a moment ago
    // must not be reused. The C++ class Square is registered here for the entity Polygon; the two
    // names need not match.
    EXPECT_TRUE(dynamic_cast<Square *>(made("Square").get()));
    EXPECT_TRUE(dynamic_cast<Square *>(made("Polygon").get()));
    EXPECT_FALSE(dynamic_cast<Square *>(made("Shape").get()));
}

TEST(StoreModel, AttributeSetsTellWhetherAnyHasAValueAcrossWordsAndFaults)
{
    // Seventy attributes, so that the nil bits of one object span two words.
    auto model = std::make_shared<ObjectModel>();
    auto &wide = model->addEntity(QStringLiteral("Wide"));
    for (int i = 0; i < 70; ++i)
        wide.addAttribute(QStringLiteral("a%1").arg(i), AttributeType::Decimal);
    model->addEntity(QStringLiteral("Other")).addAttribute(QStringLiteral("a3"), AttributeType::Decimal);
    Error error;
    ASSERT_TRUE(model->finalize(&error)) << qPrintable(error.localizedDescription());
    const EntityDescription *entity = model->entityNamed(QStringLiteral("Wide"));
    // One member lies in each word: a3 in the first, and a66 in the second at bit 66 - 64 = 2. The
    // set is built from descriptions, so the model has to be finalized before.
    const AttributeSet set(entity, {entity->propertyNamed(QStringLiteral("a3")), entity->propertyNamed(QStringLiteral("a66"))});

    // The directory is declared before the coordinator and the contexts, so it is destroyed after
    // them and its files are not removed under an open store.
    QTemporaryDir dir;
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
    ASSERT_TRUE(coordinator->addPersistentStore(dir.filePath(QStringLiteral("wide.mirvo")), &error));
    ManagedObjectContext ctx(coordinator);
    ManagedObject *o = ctx.insertNewObject(QStringLiteral("Wide"));
    ManagedObject *other = ctx.insertNewObject(QStringLiteral("Other"));
    // This object has a value in an attribute that is also called a3, but the attribute belongs to
    // another entity. The check further down expects false, so the set must go by entity and not
    // by name or position.
    other->setDecimalValue(QStringLiteral("a3"), Decimal(1));
    EXPECT_FALSE(o->hasAnyValue(set));
    o->setDecimalValue(QStringLiteral("a10"), Decimal(5)); // not in the set
    EXPECT_FALSE(o->hasAnyValue(set));
    o->setDecimalValue(QStringLiteral("a66"), Decimal(2)); // the second word
    EXPECT_TRUE(o->hasAnyValue(set));
    o->setDecimalValue(QStringLiteral("a66"), std::nullopt);
    EXPECT_FALSE(o->hasAnyValue(set));
    // Only nil counts as missing. A test for a nonzero amount would wrongly leave this object out.
    o->setDecimalValue(QStringLiteral("a3"), Decimal(0)); // zero is a value
    EXPECT_TRUE(o->hasAnyValue(set));
    EXPECT_FALSE(other->hasAnyValue(set)); // another entity's object
    ASSERT_TRUE(ctx.save(&error)) << qPrintable(error.localizedDescription());

    ManagedObjectContext reader(coordinator);
    const QList<ManagedObject *> found = reader.executeFetchRequest(FetchRequest(QStringLiteral("Wide")), &error);
    ASSERT_EQ(found.size(), 1);
    // The fetch returned a loaded object, so it is turned back into a fault on purpose. Its nil
    // bits then say nothing about the row until it is loaded again.
    reader.refreshObject(found.first(), false);
    ASSERT_TRUE(found.first()->isFault());
    EXPECT_TRUE(found.first()->hasAnyValue(set)); // loads the row first
}

// New objects start from a copied blank block holding the defaults; rows
// read back must hold what was saved, nil included, never a default.
TEST(StoreModel, NewObjectsTakeTheDefaultsAndLoadedRowsTheirOwnValues)
{
    auto model = std::make_shared<ObjectModel>();
    auto &thing = model->addEntity(QStringLiteral("Thing"));
    // There is a default for each kind of storage: decimals, integers, booleans, strings, bytes
    // and dates. The strings and byte arrays share their contents by reference counting, so
    // copying them as raw memory would upset the counts.
    thing.addAttribute(QStringLiteral("rate"), AttributeType::Decimal).setDefaultValue(QVariant::fromValue(Decimal(1)));
    thing.addAttribute(QStringLiteral("count"), AttributeType::Integer64).setDefaultValue(qint64(7));
    thing.addAttribute(QStringLiteral("flag"), AttributeType::Boolean).setDefaultValue(true);
    thing.addAttribute(QStringLiteral("label"), AttributeType::String).setDefaultValue(QStringLiteral("none"));
    thing.addAttribute(QStringLiteral("blob"), AttributeType::Binary).setDefaultValue(QByteArray("ab"));
    thing.addAttribute(QStringLiteral("when"), AttributeType::Date)
        .setDefaultValue(QDateTime::fromMSecsSinceEpoch(86400000, Qt::UTC));
    thing.addAttribute(QStringLiteral("plain"), AttributeType::Decimal);
    thing.addAttribute(QStringLiteral("note"), AttributeType::String);
    // The entity relates to itself, one other against many others. Setting the to-one side on one
    // object must make it appear in the to-many side of its target, which is checked at the end.
    thing.addRelationship(QStringLiteral("other"), QStringLiteral("Thing"), QStringLiteral("others"), false);
    thing.addRelationship(QStringLiteral("others"), QStringLiteral("Thing"), QStringLiteral("other"), true);
    Error error;
    ASSERT_TRUE(model->finalize(&error)) << qPrintable(error.localizedDescription());

    QTemporaryDir dir;
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
    ASSERT_TRUE(coordinator->addPersistentStore(dir.filePath(QStringLiteral("things.mirvo")), &error));
    ManagedObjectContext ctx(coordinator);
    // The expectations apply to objects just inserted as well as to a loaded one whose defaults
    // were saved. They include an unset to-one, so only objects that do not point elsewhere may be
    // passed in.
    auto expectDefaults = [](const ManagedObject *o) {
        EXPECT_EQ(o->decimalValue(QStringLiteral("rate")), Decimal(1));
        EXPECT_EQ(o->integerValue(QStringLiteral("count")), 7);
        EXPECT_EQ(o->boolValue(QStringLiteral("flag")), std::optional<bool>(true));
        EXPECT_EQ(o->stringValue(QStringLiteral("label")), QStringLiteral("none"));
        EXPECT_EQ(o->dataValue(QStringLiteral("blob")), QByteArray("ab"));
        EXPECT_EQ(o->dateValue(QStringLiteral("when")).toMSecsSinceEpoch(), 86400000);
        EXPECT_EQ(o->decimalValue(QStringLiteral("plain")), std::nullopt);
        EXPECT_TRUE(o->stringValue(QStringLiteral("note")).isNull());
        EXPECT_EQ(o->toOne(QStringLiteral("other")), nullptr);
    };
    ManagedObject *fresh = ctx.insertNewObject(QStringLiteral("Thing"));
    expectDefaults(fresh);
    EXPECT_TRUE(fresh->toMany(QStringLiteral("others")).empty());
    ManagedObject *cleared = ctx.insertNewObject(QStringLiteral("Thing"));
    expectDefaults(cleared);
    // Each key with a default is set to nil, which must be stored as nil. If nil were skipped on
    // saving, or filled in on loading, the default would return below.
    for (const char *key : {"rate", "count", "flag", "label", "blob", "when"})
        cleared->setValue(QString::fromLatin1(key), QVariant());
    cleared->setStringValue(QStringLiteral("note"), QStringLiteral("kept"));
    cleared->setToOne(QStringLiteral("other"), fresh);
    // One object's values never reach the next one's start.
    expectDefaults(ctx.insertNewObject(QStringLiteral("Thing")));
    ASSERT_TRUE(ctx.save(&error)) << qPrintable(error.localizedDescription());

    // A second context has none of these objects in memory, so what it returns was built from rows
    // and not from the blank block.
    ManagedObjectContext reader(coordinator);
    ManagedObject *read = reader.existingObjectWithID(cleared->objectID(), &error);
    ASSERT_TRUE(read);
    for (const char *key : {"rate", "count", "flag", "label", "blob", "when"})
        EXPECT_TRUE(read->valueForKey(QString::fromLatin1(key)).isNull()) << key;
    EXPECT_EQ(read->stringValue(QStringLiteral("note")), QStringLiteral("kept"));
    ManagedObject *readFresh = reader.existingObjectWithID(fresh->objectID(), &error);
    ASSERT_TRUE(readFresh);
    EXPECT_EQ(read->toOne(QStringLiteral("other")), readFresh);
    expectDefaults(readFresh);
    // Only cleared was pointed at fresh, so the inverse holds exactly that one. It must be the
    // very object read above, as a context keeps one object per id.
    EXPECT_EQ(readFresh->toMany(QStringLiteral("others")), std::vector<ManagedObject *>{read});
}

TEST_F(StoreFile, MetadataIsReadWithoutAContextAndWrittenWithTheNextSave)
{
    Error error;
    QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(path(), &error);
    ASSERT_FALSE(metadata.isEmpty()) << error.localizedDescription().toStdString();
    EXPECT_EQ(metadata.value(QLatin1String(kStoreModelVersionIdentifierKey)).toString(), model->versionIdentifier());
    EXPECT_TRUE(model->versionIdentifier().startsWith(QLatin1String("test-")));
    EXPECT_TRUE(model->isConfigurationCompatibleWithStoreMetadata(metadata));
    // Version 2 has another hash for Tag, and that one difference is enough to make the whole
    // model incompatible with this file.
    EXPECT_FALSE(makeTestModel(2)->isConfigurationCompatibleWithStoreMetadata(metadata));
    const QString uuid = metadata.value(QLatin1String(kStoreUUIDKey)).toString();
    // The textual UUID without braces has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(uuid.size(), 36);

    // The application's keys; the store's own keys cannot be replaced.
    metadata.insert(QStringLiteral("QVTFixupDatabaseNumber"), qint64(3));
    // The map read from the file is handed back with a changed UUID, as an application might do by
    // accident. After the save the file must still carry the original one, while the application's
    // own key goes through.
    metadata.insert(QLatin1String(kStoreUUIDKey), QStringLiteral("forged"));
    coordinator->setMetadata(metadata);
    EXPECT_TRUE(coordinator->hasPendingMetadata());
    // Setting metadata changes only the coordinator. The file is read again here to show that
    // nothing has been written before a save.
    EXPECT_FALSE(PersistentStoreCoordinator::metadataForPersistentStore(path(), nullptr).contains(QStringLiteral("QVTFixupDatabaseNumber")));

    ManagedObjectContext ctx(coordinator);
    ASSERT_FALSE(ctx.hasChanges());
    ASSERT_TRUE(ctx.save(&error)); // a save without object changes writes it
    EXPECT_FALSE(coordinator->hasPendingMetadata());
    const QVariantMap written = PersistentStoreCoordinator::metadataForPersistentStore(path(), &error);
    EXPECT_EQ(written.value(QStringLiteral("QVTFixupDatabaseNumber")).toLongLong(), 3);
    EXPECT_EQ(written.value(QLatin1String(kStoreUUIDKey)).toString(), uuid);
    EXPECT_TRUE(model->isConfigurationCompatibleWithStoreMetadata(written));

    metadata.insert(QStringLiteral("QVTFixupDatabaseNumber"), qint64(4));
    coordinator->setMetadata(metadata);
    // This is the second way to write metadata: directly through the coordinator, with no context
    // involved. The map still contains the forged UUID from above.
    ASSERT_TRUE(coordinator->saveMetadata(&error));
    EXPECT_EQ(PersistentStoreCoordinator::metadataForPersistentStore(path(), nullptr).value(QStringLiteral("QVTFixupDatabaseNumber")).toLongLong(), 4);
}

TEST_F(StoreFile, FilesThatAreNotStoresGiveClearErrors)
{
    struct Case
    {
        // The expected code tells a file that is no SQLite database from one that is a database
        // but not a store, so that the user can be told which it is.
        const char *name;
        QByteArray bytes;
        int code;
    };
    // An SQLite database of another program.
    const QString foreign = path(QStringLiteral("foreign.db"));
    {
        // A real database is needed, not just a header, so that SQLite opens it without complaint
        // and the refusal has to come from looking at the contents.
        sqlite3 *db = nullptr;
        sqlite3_open(foreign.toUtf8().constData(), &db);
        sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Case cases[] = {
        {"text", QByteArray("this is not a database at all, just text\n").repeated(200), StoreFileNotADatabase},
        {"truncated header", QByteArray("SQLite format 3\0garbage", 23).append(QByteArray(4096, '\x7f')), StoreFileNotADatabase},
        {"other program's database", f.readAll(), StoreFileNotAMirvoStore},
    };
    for (const Case &c : cases) {
        const QString file = path(QStringLiteral("case.mirvo"));
        QFile::remove(file);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        // A new coordinator is used for each file, so a failed opening leaves nothing behind for
        // the next case. Reading the metadata by path below must give the same code as opening
        // does.
        auto coord = std::make_shared<PersistentStoreCoordinator>(model);
        Error error;
        EXPECT_FALSE(coord->addPersistentStore(file, &error)) << c.name;
        EXPECT_EQ(error.code(), c.code) << c.name << ": " << error.localizedDescription().toStdString();
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        Error metaError;
        EXPECT_TRUE(PersistentStoreCoordinator::metadataForPersistentStore(file, &metaError).isEmpty()) << c.name;
        EXPECT_EQ(metaError.code(), c.code) << c.name;
    }
    Error error;
    // A path with no file is a third kind of failure, with its own code. The reader must not take
    // it for an empty store.
    EXPECT_TRUE(PersistentStoreCoordinator::metadataForPersistentStore(path(QStringLiteral("missing.mirvo")), &error).isEmpty());
    EXPECT_EQ(error.code(), StoreFileOpenFailed);
}

TEST_F(StoreFile, LayoutHasTablesPerRootEntityAndRegisterIndexes)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QStringList tables, indexes;
    sqlite3_stmt *st = nullptr;
    // SQLite leaves the sql column NULL for indexes it creates itself, and coalesce turns that
    // into empty text. Anything that is not a table is listed with the indexes below.
    sqlite3_prepare_v2(db, "SELECT type, name, coalesce(sql, '') FROM sqlite_master ORDER BY name", -1, &st, nullptr);
    QString lineItemIndexSql;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        (type == QLatin1String("table") ? tables : indexes).append(name);
        if (name == QLatin1String("LineItem_i0"))
            lineItemIndexSql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
    }
    sqlite3_finalize(st);
    char *mode = nullptr;
    sqlite3_stmt *jm = nullptr;
    // Write-ahead logging is recorded in the database file, so a separate connection reports the
    // mode that the store chose when it made the file.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &jm, nullptr);
    sqlite3_step(jm);
    const QString journal = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(jm, 0)));
    sqlite3_finalize(jm);
    Q_UNUSED(mode);
    sqlite3_close(db);
    // The list takes in a table per root entity, the store's own metadata table and the join
    // table. The last one exists because Tag.transactions is many-to-many and has no column in
    // either row.
    for (const char *t : {"Account", "Transaction", "LineItem", "Tag", "_metadata", "_join_Tag_transactions"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    EXPECT_FALSE(tables.contains(QStringLiteral("Category"))); // lives in Account
    for (const char *i : {"Account_uniqueID", "LineItem_uniqueID", "LineItem_transaction", "Account__ent"})
        EXPECT_TRUE(indexes.contains(QLatin1String(i))) << i;
    // Indexes another one answers cost every insert and serve no query: the
    // account column leads LineItem_i0, and line items are one entity.
    for (const char *i : {"LineItem_account", "LineItem__ent"})
        EXPECT_FALSE(indexes.contains(QLatin1String(i))) << i;
    // The whole statement is compared, since the order of the columns decides which queries the
    // index can serve: account first, then the copied transaction date, then the two tie-breakers.
    // The copied date allows sorting an account's items without a join.
    EXPECT_EQ(lineItemIndexSql,
              QStringLiteral("CREATE INDEX \"LineItem_i0\" ON \"LineItem\" (\"account\", \"transaction__date\", \"intraDaySortIndex\", \"creationTime\")"));
    EXPECT_EQ(journal, QStringLiteral("wal"));
}

// A statement bound and not yet stepped stays alive while its holder
// prepares others, however many: a save fills an insert, loads a related
// row, then steps the insert. Outside a hold the cache trims itself.
TEST_F(StoreFile, AHeldStatementCacheFinalizesNothingAndTrimsAfterwards)
{
    SqliteConnection connection;
    Error error;
    ASSERT_TRUE(connection.open(path(QStringLiteral("cache.db")), SqliteConnection::Mode::ReadWriteCreate, &error))
        << error.localizedDescription().toStdString();
    // The numbers make each text different, so each call adds a new statement instead of finding a
    // cached one. A failed ASSERT in here leaves only the lambda, not the test.
    const auto fill = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            ASSERT_TRUE(connection.prepare(QStringLiteral("SELECT %1").arg(i), &error));
    };
    {
        const SqliteConnection::CacheHold hold(connection);
        sqlite3_stmt *bound = connection.prepare(QStringLiteral("SELECT ?1"), &error);
        ASSERT_TRUE(bound);
        // The bound value lives in the statement, not in the cache. If the statement were
        // finalized by the calls to prepare that follow, stepping it would be a use of freed
        // memory, and a newly prepared copy would yield NULL instead of 42.
        ASSERT_EQ(sqlite3_bind_int64(bound, 1, 42), SQLITE_OK);
        const quint64 generation = connection.statementGeneration();
        // A hundred texts beyond the limit would force trimming at once if the hold did not
        // prevent it. The unchanged generation and the count above the limit show that it was put
        // off.
        fill(0, int(SqliteConnection::kStatementCacheLimit) + 100);
        EXPECT_EQ(connection.statementGeneration(), generation) << "nothing finalized under the hold";
        EXPECT_GT(connection.cachedStatementCount(), SqliteConnection::kStatementCacheLimit);
        ASSERT_EQ(sqlite3_step(bound), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(bound, 0), 42);
        sqlite3_reset(bound);
    }
    const quint64 generation = connection.statementGeneration();
    // The first prepare after the hold brings the cache back into bounds. The rising generation
    // tells holders of older statement pointers that they may be gone, and at most two statements
    // remain.
    fill(10000, 1);
    EXPECT_GT(connection.statementGeneration(), generation);
    EXPECT_LE(connection.cachedStatementCount(), 2);
}

TEST(StoreModel, ArenaPiecesNeverOverlapAndGivenBackOnesAreTakenAgainBySize)
{
    // Sizes on both sides of the alignment, of the header and of the
    // largest piece an arena cuts (larger ones come from the heap).
    const std::vector<size_t> sizes{1, 7, 8, 9, 16, 24, 100, 312, 4087, 4088, 4089, 10000};
    ObjectArena arena;
    struct Piece
    {
        unsigned char *bytes;
        size_t size;
        unsigned char mark;
    };
    std::vector<Piece> pieces;
    auto take = [&](const std::vector<size_t> &wanted) {
        for (const size_t size : wanted) {
            auto *bytes = static_cast<unsigned char *>(ObjectArena::allocate(&arena, size));
            EXPECT_EQ(reinterpret_cast<quintptr>(bytes) % 8, 0u) << size;
            // The mark depends on the piece's index: 7, 38, 69 and so on, modulo 256. As 31 is
            // odd, a mark repeats only after 256 pieces, so neighbours differ and an overlap shows
            // up as a wrong byte in one of them.
            const auto mark = static_cast<unsigned char>(pieces.size() * 31 + 7);
            std::memset(bytes, mark, size);
            pieces.push_back({bytes, size, mark});
        }
    };
    auto intact = [&] {
        // Every byte of every piece is compared, so a write past the end of one piece is found in
        // the piece it hit, whichever was handed out first.
        for (const Piece &p : pieces) {
            if (std::any_of(p.bytes, p.bytes + p.size, [&](unsigned char c) { return c != p.mark; }))
                return false;
        }
        return true;
    };
    std::vector<size_t> first;
    for (size_t i = 0; i < 3000; ++i)
        first.push_back(sizes[i % sizes.size()]);
    take(first);
    ASSERT_TRUE(intact());
    // Every other piece back; the pieces of the arena's sizes are taken
    // again before it cuts new ones.
    std::set<const void *> given;
    std::vector<size_t> givenSizes;
    std::vector<Piece> kept;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The twelve sizes repeat an even number of positions apart, so the pieces at even indexes
        // have the sizes 1, 8, 16, 100, 4087 and 4089, 250 of each. The others are kept, with
        // their marks, to show that reuse does not disturb them.
        if (i % 2) {
            kept.push_back(pieces[i]);
            continue;
        }
        // Only 4089 among the returned sizes belongs to the heap, so 1250 of the 1500 addresses
        // are recorded. The heap makes no promise to return the same address, so its pieces cannot
        // be counted as reused.
        if (pieces[i].size + 8 <= 4096) // the arena's; the rest were the heap's
            given.insert(pieces[i].bytes);
        givenSizes.push_back(pieces[i].size);
        ObjectArena::deallocate(pieces[i].bytes, pieces[i].size);
    }
    pieces = kept;
    // The live count covers the arena's own pieces only. That is why it is expected to grow by the
    // number of recorded addresses and not by all the sizes taken again.
    const size_t live = arena.liveCount();
    take(givenSizes);
    ASSERT_TRUE(intact());
    size_t reused = 0;
    // The kept pieces come first in the list and the new ones are appended, so counting starts
    // behind them. Every recorded address must turn up again, which means the arena cut nothing
    // new for these sizes.
    for (size_t i = kept.size(); i < pieces.size(); ++i)
        reused += given.count(pieces[i].bytes);
    EXPECT_EQ(reused, given.size());
    EXPECT_EQ(arena.liveCount(), live + given.size());
    // With pieces still in use the arena must refuse to let go of its memory. Only after all have
    // been returned does the same call succeed.
    EXPECT_FALSE(arena.releaseIfEmpty());
    for (const Piece &p : pieces)
        ObjectArena::deallocate(p.bytes, p.size);
    EXPECT_EQ(arena.liveCount(), 0u);
    EXPECT_TRUE(arena.releaseIfEmpty());

    // Without an arena every piece is the heap's, and goes back there.
    void *heap = ObjectArena::allocate(nullptr, 40);
    std::memset(heap, 1, 40);
    // Deallocation is told the address and the size but not the arena. It has to find out by
    // itself that this piece came from the heap.
    ObjectArena::deallocate(heap, 40);
    // Objects made in a scope come from its arena, others from the heap.
    EXPECT_EQ(ObjectArena::current(), nullptr);
    {
        const ObjectArena::Scope outer(&arena);
        ObjectArena inner;
        {
            const ObjectArena::Scope nested(&inner);
            EXPECT_EQ(ObjectArena::current(), &inner);
            // The object is declared after the nested scope and so destroyed before it. Its piece
            // goes back to inner, whose count is zero again by the time the outer arena is
            // current.
            auto object = std::make_unique<ManagedObject>();
            EXPECT_EQ(inner.liveCount(), 1u);
        }
        // Leaving a scope restores the arena that was current before, not null, so scopes can be
        // nested.
        EXPECT_EQ(ObjectArena::current(), &arena);
        EXPECT_EQ(inner.liveCount(), 0u);
    }
    EXPECT_EQ(ObjectArena::current(), nullptr);
    // No scope is open here, so the arena emptied above must stay at zero although an object now
    // exists.
    auto outside = std::make_unique<ManagedObject>();
    EXPECT_EQ(arena.liveCount(), 0u);
}

// The objects of a context and their values live in its arena: turned into
// faults and loaded again, changed (a snapshot), deleted (kept as zombies)
// and reset, every value still reads as saved.
TEST_F(StoreFile, ObjectsKeepTheirValuesThroughFaultsChangesDeletesAndResets)
{
    constexpr int kCount = 400;
    {
        ManagedObjectContext writer(coordinator);
        for (int n = 0; n < kCount; ++n) {
            ManagedObject *t = writer.insertNewObject(QStringLiteral("Transaction"));
            t->setDateValue(QStringLiteral("date"), day(n));
            t->setStringValue(QStringLiteral("title"), QStringLiteral("Payee number %1").arg(n));
            t->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("id-%1").arg(n));
        }
        Error error;
        ASSERT_TRUE(writer.save(&error)) << error.localizedDescription().toStdString();
    }
    // The result is keyed by uniqueID because the fetch has no sort order. Reading both strings
    // also loads any fault on the way.
    auto titles = [](const QList<ManagedObject *> &objects) {
        std::map<QString, QString> out;
        for (ManagedObject *o : objects)
            out[o->stringValue(QStringLiteral("uniqueID"))] = o->stringValue(QStringLiteral("title"));
        return out;
    };
    std::map<QString, QString> expected;
    for (int n = 0; n < kCount; ++n)
        expected[QStringLiteral("id-%1").arg(n)] = QStringLiteral("Payee number %1").arg(n);

    ManagedObjectContext reader(coordinator);
    const FetchRequest all(QStringLiteral("Transaction"));
    Error error;
    QList<ManagedObject *> fetched = reader.executeFetchRequest(all, &error);
    ASSERT_EQ(fetched.size(), kCount);
    EXPECT_EQ(titles(fetched), expected);
    for (int round = 0; round < 3; ++round) {
        for (ManagedObject *o : std::as_const(fetched))
            reader.refreshObject(o, false);
        EXPECT_TRUE(std::all_of(fetched.begin(), fetched.end(), [](ManagedObject *o) { return o->isFault(); }));
        // The context keeps one object per id, so the fetch fills the same objects again. Three
        // rounds repeat giving up and refilling their values, where a piece returned twice or too
        // early would spoil a title.
        fetched = reader.executeFetchRequest(all, &error);
        EXPECT_EQ(titles(fetched), expected) << round;
    }
    // Changes keep the saved values aside until the save; deleted objects
    // keep their addresses as zombies until the reset.
    for (int n = 0; n < kCount; n += 3) {
        // Here n is a position in the fetched list and not the number in the original title. The
        // expectation is therefore updated through the object's own uniqueID.
        fetched[n]->setStringValue(QStringLiteral("title"), QStringLiteral("Renamed %1").arg(n));
        expected[fetched[n]->stringValue(QStringLiteral("uniqueID"))] = QStringLiteral("Renamed %1").arg(n);
    }
    for (int n = 1; n < kCount; n += 10) {
        // The uniqueID is read before the deletion, while the object still answers. Some
        // positions, such as 21, were renamed above and are deleted here; they must vanish despite
        // the pending change.
        expected.erase(fetched[n]->stringValue(QStringLiteral("uniqueID")));
        reader.deleteObject(fetched[n]);
    }
    ASSERT_TRUE(reader.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(fetched[1]->isInvalid());
    // The reset ends the life of all objects of this context, so the pointers in fetched must not
    // be used again. The list is replaced by the next fetch.
    reader.reset();
    EXPECT_EQ(reader.registeredObjectCount(), 0);
    fetched = reader.executeFetchRequest(all, &error);
    EXPECT_EQ(titles(fetched), expected);
    ManagedObjectContext other(coordinator);
    EXPECT_EQ(titles(other.executeFetchRequest(all, &error)), expected);
}

// Objects fetched with some keys only hold those, read the rest of their
// row when another key is first asked for, and save, delete and merge as
// whole objects do. Every key is compared with a context that read whole rows.
TEST_F(StoreFile, ObjectsFetchedWithSomeKeysReadTheRestOnFirstUseAndSaveWhole)
{
    constexpr int kTransactions = 30;
    {
        ManagedObjectContext writer(coordinator);
        const Booking b = book(writer);
        for (int n = 0; n < kTransactions; ++n) {
            ManagedObject *t = transactionIn(writer, b.account, b.category, day(n * 3), 100 + 7 * n, n % 4);
            t->setStringValue(QStringLiteral("title"), QStringLiteral("Payee %1").arg(n));
            // Each third check number is nil, so a key that was not fetched must not be confused
            // with one that was read and is nil.
            t->setIntegerValue(QStringLiteral("checkNumber"), n % 3 ? std::optional<qint64>(1000 + n) : std::nullopt);
            for (ManagedObject *item : t->toMany(QStringLiteral("lineItems"))) {
                item->setStringValue(QStringLiteral("memo"), QStringLiteral("memo %1 ü").arg(n));
                item->setStringValue(QStringLiteral("uniqueID"), QUuid::createUuid().toString());
                item->setBoolValue(QStringLiteral("cleared"), n % 2 == 0);
                item->setDateValue(QStringLiteral("creationTime"), day(n, 9));
            }
        }
        Error error;
        ASSERT_TRUE(writer.save(&error)) << error.localizedDescription().toStdString();
    }
    // Every stored key of an object, to-ones by their ids.
    auto rowOf = [](ManagedObject *o) {
        QStringList out;
        // Walking the entity's properties covers new keys without a change here. To-many
        // relationships have no column in the row and are skipped.
        for (const PropertyDescription *p : o->entity()->properties()) {
            if (!p->isStoredInRow())
                continue;
            if (p->isToOne()) {
                ManagedObject *target = o->toOne(p);
                out.append(p->name() + QLatin1Char('=') + (target ? target->objectID().toString() : QString()));
            } else {
                out.append(p->name() + QLatin1Char('=') + o->value(p).toString());
            }
        }
        return out;
    };
    auto rowsOf = [&](ManagedObjectContext &context, const QString &entity) {
        std::map<qint64, QStringList> rows;
        Error error;
        for (ManagedObject *o : context.executeFetchRequest(FetchRequest(entity), &error))
            rows[o->objectID().primaryKey()] = rowOf(o);
        return rows;
    };
    // This context reads whole rows before any edit and is not refreshed later. It thus serves as
    // the record of the original state for the comparisons and look-ups below.
    ManagedObjectContext whole(coordinator);
    const auto items = rowsOf(whole, QStringLiteral("LineItem"));
    const auto transactions = rowsOf(whole, QStringLiteral("Transaction"));

    ManagedObjectContext partial(coordinator);
    FetchRequest request(QStringLiteral("LineItem"));
    // A dotted path limits the keys of the prefetched objects, not those of the line item. Here
    // the item reads its amount and its transaction reads its title.
    request.propertiesToFetch = {QStringLiteral("amount"), QStringLiteral("transaction.title")};
    request.relationshipKeyPathsForPrefetching = {QStringLiteral("transaction")};
    Error error;
    const QList<ManagedObject *> fetched = partial.executeFetchRequest(request, &error);
    ASSERT_FALSE(error);
    ASSERT_EQ(fetched.size(), qsizetype(items.size()));
    // The keys asked for, without reading more.
    for (ManagedObject *o : fetched) {
        ManagedObject *whole0 = whole.objectWithID(o->objectID());
        EXPECT_EQ(o->decimalValue(QStringLiteral("amount")), whole0->decimalValue(QStringLiteral("amount")));
        ManagedObject *t = o->toOne(QStringLiteral("transaction"));
        ASSERT_NE(t, nullptr);
        // A partly loaded object is not a fault: the prefetch has already given it the title.
        EXPECT_FALSE(t->isFault());
        EXPECT_EQ(t->stringValue(QStringLiteral("title")), whole0->toOne(QStringLiteral("transaction"))->stringValue(QStringLiteral("title")));
    }
    // Every other key of every object, of every type, as a whole row reads it.
    for (ManagedObject *o : fetched)
        EXPECT_EQ(rowOf(o), items.at(o->objectID().primaryKey())) << o->objectID().toString().toStdString();
    EXPECT_EQ(rowsOf(partial, QStringLiteral("Transaction")), transactions);

    // Another context of partly loaded objects changes keys it did not read,
    // points a line item at a transaction read without its date, and
    // deletes a transaction: the rows come out whole, the mirrored date right.
    ManagedObjectContext editor(coordinator);
    FetchRequest titles(QStringLiteral("Transaction"), {}, {{QStringLiteral("title"), true}});
    titles.propertiesToFetch = {QStringLiteral("title")};
    const QList<ManagedObject *> ts = editor.executeFetchRequest(titles, &error);
    // The booking made by the fixture's helper adds one transaction to the thirty of the loop.
    ASSERT_EQ(ts.size(), kTransactions + 1);
    request.propertiesToFetch = {QStringLiteral("amount")};
    request.relationshipKeyPathsForPrefetching.clear();
    const QList<ManagedObject *> editable = editor.executeFetchRequest(request, &error);
    ManagedObject *moved = editable[4];
    ManagedObject *target = ts[7];
    // The date is taken from the whole context, because asking target for it would load the rest
    // of its row. The save would then no longer have to fetch the missing date itself.
    const QDateTime targetDate = whole.objectWithID(target->objectID())->dateValue(QStringLiteral("date"));
    moved->setToOne(QStringLiteral("transaction"), target);
    editable[5]->setStringValue(QStringLiteral("memo"), QStringLiteral("changed"));
    ManagedObject *gone = ts[12];
    const ObjectID goneID = gone->objectID();
    // The ids of the deleted transaction's items are also collected from the whole context, so the
    // deletion starts from an object that knows only its title. Its items are expected to go with
    // it.
    std::vector<ObjectID> goneItems;
    for (ManagedObject *item : whole.objectWithID(goneID)->toMany(QStringLiteral("lineItems")))
        goneItems.push_back(item->objectID());
    editor.deleteObject(gone);
    ASSERT_TRUE(editor.save(&error)) << error.localizedDescription().toStdString();

    ManagedObjectContext after(coordinator);
    auto expectedItems = items;
    for (const ObjectID &id : goneItems)
        expectedItems.erase(id.primaryKey());
    // Looking up with at throws if the row is missing, so the two edited items must not belong to
    // the deleted transaction. Only the changed entry is replaced, and all other keys have to
    // match the original row.
    QStringList &changed = expectedItems.at(editable[5]->objectID().primaryKey());
    changed.replaceInStrings(QRegularExpression(QStringLiteral("^memo=.*")), QStringLiteral("memo=changed"));
    QStringList &pointed = expectedItems.at(moved->objectID().primaryKey());
    pointed.replaceInStrings(QRegularExpression(QStringLiteral("^transaction=.*")),
                             QStringLiteral("transaction=") + target->objectID().toString());
    EXPECT_EQ(rowsOf(after, QStringLiteral("LineItem")), expectedItems);
    auto expectedTransactions = transactions;
    expectedTransactions.erase(goneID.primaryKey());
    EXPECT_EQ(rowsOf(after, QStringLiteral("Transaction")), expectedTransactions);
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        // The mirrored column is read from the file itself. A wrong date there would leave the
        // objects looking right but sort the item wrongly in its account's index.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT transaction__date FROM LineItem WHERE _pk = ?", -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_int64(st, 1, moved->objectID().primaryKey());
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int64(st, 0), targetDate.toMSecsSinceEpoch());
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    // A merged save turns partly loaded objects into faults that read the saved row.
    ManagedObjectContext merging(coordinator);
    request.propertiesToFetch = {QStringLiteral("amount"), QStringLiteral("transaction.title")};
    request.relationshipKeyPathsForPrefetching = {QStringLiteral("transaction")};
    const QList<ManagedObject *> mergingItems = merging.executeFetchRequest(request, &error);
    ASSERT_FALSE(mergingItems.isEmpty());
    ManagedObject *retitled = mergingItems.front()->toOne(QStringLiteral("transaction"));
    QList<Notification> saves;
    ManagedObjectContext other(coordinator);
    // Only saves of the context other are collected, and the notification is copied into the list
    // so that it can be merged after the save has returned.
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(ManagedObjectContextDidSaveNotification), &other, [&](const Notification &n) { saves.append(n); });
    other.objectWithID(retitled->objectID())->setStringValue(QStringLiteral("title"), QStringLiteral("Renamed"));
    // One change is to a key that the merging context has read on the transaction, the other to a
    // memo it has not read. The first needs the old value dropped; the second must not be filled
    // from an outdated row.
    other.objectWithID(mergingItems.back()->objectID())->setStringValue(QStringLiteral("memo"), QStringLiteral("elsewhere"));
    ASSERT_TRUE(other.save(&error));
    ASSERT_EQ(saves.size(), 1);
    merging.mergeChangesFromContextDidSave(saves[0]);
    // The pointer was obtained before the merge and stays usable: the object is the same and only
    // its values are read again.
    EXPECT_EQ(retitled->stringValue(QStringLiteral("title")), QStringLiteral("Renamed"));
    EXPECT_EQ(mergingItems.back()->stringValue(QStringLiteral("memo")), QStringLiteral("elsewhere"));
    EXPECT_EQ(rowOf(mergingItems.back()), rowOf(other.objectWithID(mergingItems.back()->objectID())));
}
