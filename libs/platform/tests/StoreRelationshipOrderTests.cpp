// Ordered to-manys keep their order in the store; many-to-many prefetching.

#include "StoreTestModel.h"

#include <functional>

using namespace mirvo;
using namespace mirvo::storetest;

namespace {

const QString kName = QStringLiteral("name");
const QString kAttachments = QStringLiteral("attachments");
const QString kTags = QStringLiteral("tags");
const QString kTickets = QStringLiteral("tickets");

// The result follows the order of the vector, so comparing it with a QStringList checks order as
// well as membership.
QStringList namesOf(const std::vector<ManagedObject *> &objects)
{
    QStringList out;
    for (const ManagedObject *o : objects)
        out.append(o->stringValue(kName));
    return out;
}

// The object is only inserted into ctx; it reaches the store when the caller saves. Returning it
// lets a caller chain a setToOne onto the call.
ManagedObject *named(ManagedObjectContext &ctx, const char *entity, const QString &name)
{
    ManagedObject *o = ctx.insertNewObject(QString::fromLatin1(entity));
    o->setStringValue(kName, name);
    return o;
}

// The outer loop runs over names, so the result takes their order and not that of items: items a,
// b, c, d with names d, b, a, c come back as d, b, a, c. A name that matches no item is dropped
// without notice, so a misspelt one shortens the list.
std::vector<ManagedObject *> inOrder(const std::vector<ManagedObject *> &items, const QStringList &names)
{
    std::vector<ManagedObject *> out;
    for (const QString &n : names)
        for (ManagedObject *o : items)
            if (o->stringValue(kName) == n)
                out.push_back(o);
    return out;
}

// ASSERT_TRUE returns from this helper only. A failed save is recorded with its message, but the
// calling test goes on.
void save(ManagedObjectContext &ctx)
{
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
}

} // namespace

using StoreRelationshipOrder = StoreFixture;

TEST_F(StoreRelationshipOrder, OneToManyOrderSurvivesReloadAndEdits)
{
    // Outlives the first context: every later step finds the transaction again by this ID.
    ObjectID transactionID;
    {
        ManagedObjectContext ctx(coordinator);
        ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
        t->setDateValue(QStringLiteral("date"), day(1));
        // The link is made from the attachment's end. The transaction's to-many is filled through
        // the inverse, in the order a, b, c, d.
        for (const char *n : {"a", "b", "c", "d"})
            named(ctx, "Attachment", QString::fromLatin1(n))->setToOne(QStringLiteral("transaction"), t);
        save(ctx);
        transactionID = t->objectID();
        // Rearranged against row order, in a later save.
        t->setToMany(t->property(kAttachments), inOrder(t->toMany(kAttachments), {"d", "b", "a", "c"}));
        // Checked before the save, so a wrong order here points at the objects in memory and not
        // at the store.
        EXPECT_EQ(namesOf(t->toMany(kAttachments)), (QStringList{"d", "b", "a", "c"}));
        save(ctx);
    }

    // Each step reopens the store, checks the order, then edits it.
    using Edit = std::function<void(ManagedObjectContext &, ManagedObject *)>;
    // Opens the file through a new coordinator and context, so the order has to come from the file
    // and not from objects of an earlier step. The steps form a chain: each expects what the edit
    // before it saved. An ASSERT in here leaves only the lambda, and the steps after it still run.
    const auto reopen = [&](const QStringList &expected, const Edit &edit) {
        auto c = open(path());
        ManagedObjectContext ctx(c);
        ManagedObject *t = ctx.existingObjectWithID(transactionID, nullptr);
        ASSERT_NE(t, nullptr);
        // Fatal, so that no edit is made on top of a wrong order.
        ASSERT_EQ(namesOf(t->toMany(kAttachments)), expected);
        // An empty function converts to false, which turns the step into a check without an edit
        // or a save.
        if (edit) {
            edit(ctx, t);
            save(ctx);
        }
    };
    reopen({"d", "b", "a", "c"}, [](ManagedObjectContext &ctx, ManagedObject *t) {
        // front() needs a match; the order asserted just before contains b.
        ctx.deleteObject(inOrder(t->toMany(kAttachments), {"b"}).front());
        named(ctx, "Attachment", QStringLiteral("e"))->setToOne(QStringLiteral("transaction"), t);
        // Taking b out of d, b, a, c leaves d, a, c, and the new member goes to the end. Both
        // effects must show before the save.
        EXPECT_EQ(namesOf(t->toMany(kAttachments)), (QStringList{"d", "a", "c", "e"}));
    });
    reopen({"d", "a", "c", "e"}, [](ManagedObjectContext &ctx, ManagedObject *t) {
        // The new attachment f is not linked by setToOne here; it becomes a member only through
        // the setToMany below, in first place.
        std::vector<ManagedObject *> wanted{named(ctx, "Attachment", QStringLiteral("f"))};
        for (ManagedObject *o : inOrder(t->toMany(kAttachments), {"c", "e", "d", "a"}))
            wanted.push_back(o);
        t->setToMany(t->property(kAttachments), wanted);
    });
    const QStringList last{"f", "c", "e", "d", "a"};
    reopen(last, {});

    // Prefetching reads the same order as loading one owner.
    auto c = open(path());
    ManagedObjectContext ctx(c);
    FetchRequest r(QStringLiteral("Transaction"));
    r.relationshipKeyPathsForPrefetching = {kAttachments};
    Error error;
    const QList<ManagedObject *> fetched = ctx.executeFetchRequest(r, &error);
    // Fatal, since fetched[0] is read next.
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(namesOf(fetched[0]->toMany(kAttachments)), last);
}

TEST_F(StoreRelationshipOrder, ReorderIsUndoneAndRolledBack)
{
    ManagedObjectContext ctx(coordinator);
    ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
    t->setDateValue(QStringLiteral("date"), day(1));
    for (const char *n : {"a", "b", "c"})
        named(ctx, "Attachment", QString::fromLatin1(n))->setToOne(QStringLiteral("transaction"), t);
    // Makes a, b, c the saved order, which the rollback further down has to return to.
    save(ctx);
    // With grouping by event off, the explicit begin and end below bound what undo() takes back.
    // Clearing the actions drops those recorded while the objects were set up.
    ctx.undoManager()->setGroupsByEvent(false);
    ctx.undoManager()->removeAllActions();

    ctx.undoManager()->beginUndoGrouping();
    t->setToMany(t->property(kAttachments), inOrder(t->toMany(kAttachments), {"c", "a", "b"}));
    ctx.undoManager()->endUndoGrouping();
    // The members are the same three as before; a new order alone must count as a change.
    EXPECT_TRUE(t->hasChanges());
    ctx.undoManager()->undo();
    EXPECT_EQ(namesOf(t->toMany(kAttachments)), (QStringList{"a", "b", "c"}));

    t->setToMany(t->property(kAttachments), inOrder(t->toMany(kAttachments), {"b", "c", "a"}));
    ctx.rollback();
    EXPECT_EQ(namesOf(t->toMany(kAttachments)), (QStringList{"a", "b", "c"}));
    // A save after the rollback must not write the discarded b, c, a. The second context checks
    // that by reading the transaction by its ID.
    save(ctx);
    ManagedObjectContext other(coordinator);
    EXPECT_EQ(namesOf(other.objectWithID(t->objectID())->toMany(kAttachments)), (QStringList{"a", "b", "c"}));
}

TEST_F(StoreRelationshipOrder, ManyToManyKeepsEachSidesOrder)
{
    ObjectID ticketID, tagID;
    {
        ManagedObjectContext ctx(coordinator);
        ManagedObject *k1 = named(ctx, "Ticket", QStringLiteral("k1"));
        ManagedObject *k2 = named(ctx, "Ticket", QStringLiteral("k2"));
        ManagedObject *t1 = named(ctx, "Tag", QStringLiteral("t1"));
        ManagedObject *t2 = named(ctx, "Tag", QStringLiteral("t2"));
        ManagedObject *t3 = named(ctx, "Tag", QStringLiteral("t3"));
        // Only t1 belongs to both tickets, so it is the one tag whose own side has an order to
        // check.
        k1->setToMany(k1->property(kTags), {t3, t1, t2});
        k2->setToMany(k2->property(kTags), {t1});
        save(ctx);
        // The tag's side has its own order: k2 before k1.
        t1->setToMany(t1->property(kTickets), {k2, k1});
        // This save carries a new order for one side only; k1 must still list t3, t1, t2
        // afterwards.
        save(ctx);
        ticketID = k1->objectID();
        tagID = t1->objectID();
    }
    auto c = open(path());
    for (bool prefetched : {false, true}) {
        SCOPED_TRACE(prefetched ? "prefetched" : "loaded one by one");
        // A new context for each pass, so the prefetched pass does not find the objects the first
        // pass loaded.
        ManagedObjectContext ctx(c);
        if (prefetched) {
            FetchRequest r(QStringLiteral("Ticket"));
            r.relationshipKeyPathsForPrefetching = {kTags};
            Error error;
            // Both directions are prefetched, tags of the tickets here and tickets of the tags
            // below, because each side keeps an order of its own.
            EXPECT_EQ(ctx.executeFetchRequest(r, &error).size(), 2);
            FetchRequest tags(QStringLiteral("Tag"));
            tags.relationshipKeyPathsForPrefetching = {kTickets};
            EXPECT_EQ(ctx.executeFetchRequest(tags, &error).size(), 3);
        }
        ManagedObject *k1 = ctx.objectWithID(ticketID);
        ManagedObject *t1 = ctx.objectWithID(tagID);
        EXPECT_EQ(namesOf(k1->toMany(kTags)), (QStringList{"t3", "t1", "t2"}));
        EXPECT_EQ(namesOf(t1->toMany(kTickets)), (QStringList{"k2", "k1"}));
        // Read by key, the relationship is a plain variant list, a type that holds its elements in
        // sequence.
        EXPECT_EQ(k1->valueForKey(kTags).typeId(), QMetaType::QVariantList);
    }
}

TEST_F(StoreRelationshipOrder, ManyToManyPrefetchLoadsEveryBatchAtFetchTime)
{
    // More owners than one batch holds, each with its own members.
    constexpr int kTransactions = 1203;
    {
        ManagedObjectContext ctx(coordinator);
        std::vector<ManagedObject *> tags;
        for (int i = 0; i < 7; ++i)
            tags.push_back(named(ctx, "Tag", QString::number(i)));
        // Transaction i gets tag i % 7, and every third one the next tag too, wrapping at 7: i = 6
        // gets tags 6 and 0. The two always differ.
        for (int i = 0; i < kTransactions; ++i) {
            ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
            t->setDateValue(QStringLiteral("date"), day(i % 300));
            // Dates repeat every 300 transactions, so this number is what identifies i again after
            // the fetch, in whatever order the objects arrive.
            t->setIntegerValue(QStringLiteral("checkNumber"), i);
            t->addToMany(kTags, tags[size_t(i % 7)]);
            if (i % 3 == 0)
                t->addToMany(kTags, tags[size_t((i + 1) % 7)]);
        }
        save(ctx);
    }
    // The fetch must come before the writer's save below; run after it, it would find no tags to
    // load.
    ManagedObjectContext reader(coordinator);
    FetchRequest r(QStringLiteral("Transaction"));
    r.relationshipKeyPathsForPrefetching = {kTags};
    Error error;
    const QList<ManagedObject *> fetched = reader.executeFetchRequest(r, &error);
    ASSERT_EQ(fetched.size(), kTransactions);

    // Another context empties every tag's transactions; the reader has not
    // merged that save, so what it shows was loaded by the fetch.
    {
        ManagedObjectContext writer(coordinator);
        Error e;
        for (ManagedObject *tag : writer.executeFetchRequest(FetchRequest(QStringLiteral("Tag")), &e))
            tag->setToMany(tag->property(QStringLiteral("transactions")), {});
        save(writer);
    }
    // A relationship left to load on first access would now read the emptied rows and give no
    // names.
    for (ManagedObject *t : fetched) {
        const int i = int(*t->integerValue(QStringLiteral("checkNumber")));
        QStringList expected{QString::number(i % 7)};
        if (i % 3 == 0)
            expected.append(QString::number((i + 1) % 7));
        QStringList names = namesOf(t->toMany(kTags));
        // Order is not the subject here, so both lists are sorted: for i = 6, expected starts as
        // 6, 0 and becomes 0, 6.
        names.sort();
        expected.sort();
        ASSERT_EQ(names, expected) << "transaction " << i;
    }
}
