// Benchmarks of the object store on a document shaped like the accounts
// model: 40 accounts, 200 categories, transactions over 20 years with 2.5
// line items each, 24% of the line items in one account. Sizes are the
// transaction count (10k, 50k, 100k), so the growth of each cost shows.
// The documents are built in a temporary folder and thrown away.

#include "decimal/Decimal.h"
#include "notifications/NotificationCenter.h"
#include "predicate/Predicate.h"
#include "store/FetchRequest.h"
#include "store/ManagedObject.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/SqliteConnection.h"
#include "store/StoreKey.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <malloc.h>

#include <map>
#include <memory>

using namespace mirvo;

namespace {

// Account 0 is the busy one. The other 39 share the remaining line items that go to accounts.
constexpr int kAccounts = 40;
constexpr int kCategories = 200;

// Builds the entities and finalizes the model before it is handed out as const, so it is not
// changed once stores use it. A relationship is declared on both sides, each naming the other as
// its inverse; the last argument tells to-many (true) from to-one.
std::shared_ptr<const ObjectModel> makeModel()
{
    auto model = std::make_shared<ObjectModel>();
    model->setVersionName(QStringLiteral("bench-1"));
    // Objects are inserted as PrimaryAccount or Category. Since relationships name Account as
    // their target, a line item can point at either.
    auto &account = model->addEntity(QStringLiteral("Account")).setAbstract(true);
    account.addAttribute(QStringLiteral("name"), AttributeType::String);
    account.addAttribute(QStringLiteral("uniqueID"), AttributeType::String).setIndexed(true);
    account.addAttribute(QStringLiteral("hidden"), AttributeType::Boolean);
    account.addRelationship(QStringLiteral("parentAccount"), QStringLiteral("Account"), QStringLiteral("childAccounts"), false);
    account.addRelationship(QStringLiteral("childAccounts"), QStringLiteral("Account"), QStringLiteral("parentAccount"), true);
    account.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("account"), true)
        .setDeleteRule(DeleteRule::Deny);
    auto &primary = model->addEntity(QStringLiteral("PrimaryAccount")).setParent(QStringLiteral("Account"));
    primary.addAttribute(QStringLiteral("type"), AttributeType::Integer32);
    model->addEntity(QStringLiteral("Category")).setParent(QStringLiteral("Account"));

    auto &transaction = model->addEntity(QStringLiteral("Transaction"));
    transaction.addAttribute(QStringLiteral("date"), AttributeType::Date);
    transaction.addAttribute(QStringLiteral("title"), AttributeType::String);
    transaction.addAttribute(QStringLiteral("uniqueID"), AttributeType::String).setIndexed(true);
    transaction.addAttribute(QStringLiteral("checkNumber"), AttributeType::Integer32);
    // The rule is the opposite of the account's: line items go with their transaction, while an
    // account that still has some refuses to be deleted. No benchmark here deletes anything.
    transaction.addRelationship(QStringLiteral("lineItems"), QStringLiteral("LineItem"), QStringLiteral("transaction"), true)
        .setDeleteRule(DeleteRule::Cascade);

    auto &lineItem = model->addEntity(QStringLiteral("LineItem"));
    lineItem.addAttribute(QStringLiteral("amount"), AttributeType::Decimal);
    lineItem.addAttribute(QStringLiteral("memo"), AttributeType::String);
    lineItem.addAttribute(QStringLiteral("cleared"), AttributeType::Boolean);
    lineItem.addAttribute(QStringLiteral("intraDaySortIndex"), AttributeType::Integer32);
    lineItem.addAttribute(QStringLiteral("uniqueID"), AttributeType::String).setIndexed(true);
    lineItem.addAttribute(QStringLiteral("creationTime"), AttributeType::Date);
    // The transaction's date is mirrored into the line item, where it is the column
    // transaction__date that BM_SqliteRegisterFloor sorts by. The register can thus be ordered
    // without a join to the transactions.
    lineItem.addRelationship(QStringLiteral("transaction"), QStringLiteral("Transaction"), QStringLiteral("lineItems"), false)
        .setMirroredKeys({QStringLiteral("date")});
    lineItem.addRelationship(QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("lineItems"), false);
    // Has the account first and then the three sort keys of fetchRegister in their order. SQLite
    // can find an account's rows and read them already sorted; a change to the order here or there
    // would bring a separate sort into the cost.
    lineItem.addIndex({QStringLiteral("account"), QStringLiteral("transaction.date"), QStringLiteral("intraDaySortIndex"),
                       QStringLiteral("creationTime")});
    Error error;
    if (!model->finalize(&error))
        qFatal("model: %s", qPrintable(error.localizedDescription()));
    return model;
}

// A new memo every time, also across the runs of one benchmark on the same
// document (an unchanged value would make the save a no-op).
QString freshMemo()
{
    // Static, so the number goes on rising over all calls in the process and no memo is handed out
    // twice.
    static qint64 serial = 0;
    return QStringLiteral("changed %1").arg(++serial);
}

// All the coordinators share this one finalized model, so building it is paid for once and not
// with each open.
const std::shared_ptr<const ObjectModel> &model()
{
    static const auto m = makeModel();
    return m;
}

// Inserts the document into `ctx`; answers the busy account.
ManagedObject *populate(ManagedObjectContext &ctx, int transactions)
{
    // Kept in order of insertion, because the line items below pick their target by position.
    std::vector<ManagedObject *> accounts, categories;
    for (int i = 0; i < kAccounts; ++i) {
        ManagedObject *a = ctx.insertNewObject(QStringLiteral("PrimaryAccount"));
        a->setStringValue(QStringLiteral("name"), QStringLiteral("Account %1").arg(i));
        a->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("A-%1").arg(i));
        accounts.push_back(a);
    }
    for (int i = 0; i < kCategories; ++i) {
        ManagedObject *c = ctx.insertNewObject(QStringLiteral("Category"));
        c->setStringValue(QStringLiteral("name"), QStringLiteral("Category %1").arg(i));
        categories.push_back(c);
    }
    const QDateTime start(QDate(2004, 1, 1), QTime(0, 0), Qt::UTC);
    // Twenty years of 365 days, or 630,720,000 seconds.
    const qint64 span = qint64(20) * 365 * 86400;
    const QString kDate = QStringLiteral("date");
    int item = 0;
    for (int i = 0; i < transactions; ++i) {
        ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
        // Spreads the transactions evenly over the span, so 10,000 of them lie 63,072 seconds
        // (about 17.5 hours) apart. The product is formed first in 64 bits; dividing i by the
        // count first would give 0 for each one.
        t->setDateValue(kDate, start.addSecs(span * i / transactions));
        t->setStringValue(QStringLiteral("title"), QStringLiteral("Payee %1").arg(i % 700));
        t->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("T-%1").arg(i));
        // 2.5 line items per transaction; 24% of them (60,000 of 250,000) in account 0.
        const int count = i % 2 ? 3 : 2;
        // `item` runs on across the transactions and k starts again with each. The unique IDs, the
        // creation times and the choice of account all depend on `item` not being reset.
        for (int k = 0; k < count; ++k, ++item) {
            ManagedObject *li = ctx.insertNewObject(QStringLiteral("LineItem"));
            // Whole cents between -500.00 and 499.99, divided as Decimal so that nothing is
            // rounded in binary. i = 1000 with k = 1 gives 37001 - 50000 = -12999, so -129.99.
            li->setDecimalValue(QStringLiteral("amount"), Decimal(std::int64_t((i * 37 + k) % 100000 - 50000)) / Decimal(100));
            li->setIntegerValue(QStringLiteral("intraDaySortIndex"), i % 5);
            // One minute more for each item, so no two creation times are equal. As the last sort
            // key of the register this leaves no ties, and its order is fully determined.
            li->setDateValue(QStringLiteral("creationTime"), start.addSecs(qint64(item) * 60));
            li->setStringValue(QStringLiteral("uniqueID"), QStringLiteral("L-%1").arg(item));
            if (item % 4 == 0)
                li->setStringValue(QStringLiteral("memo"), QStringLiteral("memo %1").arg(item % 1000));
            // Six of each 25 consecutive items go to account 0. Of the others, the first in its
            // transaction goes to one of the accounts 1 to 39 and the rest to a category. Item 45
            // has 45 % 25 = 20, so it goes to account 1 + 45 % 39 = 7 if it is the first, or else
            // to category 45.
            ManagedObject *target = item % 25 < 6 ? accounts[0]
                : k == 0 ? accounts[size_t(1 + item % (kAccounts - 1))]
                         : categories[size_t(item % kCategories)];
            li->setToOne(QStringLiteral("account"), target);
            li->setToOne(QStringLiteral("transaction"), t);
        }
    }
    // Belongs to `ctx` and is of use only while that exists; document() therefore keeps its object
    // ID instead.
    return accounts[0];
}

// One saved document per size, plain or encrypted, built on first use. An
// encrypted one keeps its key: the derivation from the password is a fixed
// cost of an open, measured on its own (BM_DeriveStoreKey).
struct Document
{
    QTemporaryDir dir;
    QString path;
    // An ID and not an object, because the context that built the document is gone when the
    // benchmarks run. Each of them looks the account up in its own context.
    ObjectID busyAccount;
    // Empty for a plain document. The same value goes to the coordinator on each later open.
    std::optional<StoreKey> key;
};

// Benchmarks with the same size share a document, and some of them save into it. They save nothing
// but memos, so the number of rows and the order of the register stay the same for those that
// follow.
Document &document(int transactions, bool encrypted = false)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<Document>> documents;
    auto &d = documents[{transactions, encrypted}];
    if (!d) {
        d = std::make_unique<Document>();
        d->path = d->dir.filePath(QStringLiteral("bench.mirvo"));
        if (encrypted)
            d->key = StoreKey::generate(QStringLiteral("bench password"));
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model());
        // The key has to be set before the store is added, since adding it is what opens the file.
        // openStore keeps the same order.
        coordinator->setStoreKey(d->key);
        Error error;
        if (!coordinator->addPersistentStore(d->path, &error))
            qFatal("open: %s", qPrintable(error.localizedDescription()));
        ManagedObjectContext ctx(coordinator);
        // Without an undo manager the context need not record how to undo the many insertions.
        ctx.setUndoManager(nullptr);
        ManagedObject *busy = populate(ctx, transactions);
        if (!ctx.save(&error))
            qFatal("save: %s", qPrintable(error.localizedDescription()));
        // Taken after the save, when the account has its row in the store. BM_SqliteRegisterFloor
        // uses the key in this ID directly in its query.
        d->busyAccount = busy->objectID();
    }
    return *d;
}

// Ends the process if the store can't be opened, so callers use the result without a test. The key
// must be the one the document was built with, or none for a plain document.
std::shared_ptr<PersistentStoreCoordinator> openStore(const QString &path, const std::optional<StoreKey> &key = std::nullopt)
{
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(model());
    coordinator->setStoreKey(key);
    Error error;
    if (!coordinator->addPersistentStore(path, &error))
        qFatal("open: %s", qPrintable(error.localizedDescription()));
    return coordinator;
}

// The register of an account: its line items by date, intra-day index and creation time.
QList<ManagedObject *> fetchRegister(ManagedObjectContext &ctx, const ObjectID &account)
{
    ManagedObject *a = ctx.objectWithID(account);
    // The sort keys match the index on LineItem and the ORDER BY of BM_SqliteRegisterFloor. The
    // three have to change together, or the comparison with SQLite's floor no longer holds.
    FetchRequest r(QStringLiteral("LineItem"), Predicate::parse(QStringLiteral("account == %@"), {QVariant::fromValue(ObjectReference(a))}),
                   {{QStringLiteral("transaction.date"), true},
                    {QStringLiteral("intraDaySortIndex"), true},
                    {QStringLiteral("creationTime"), true}});
    Error error;
    QList<ManagedObject *> items = ctx.executeFetchRequest(r, &error);
    // The error is tested and not the list, as an account without line items would rightly give an
    // empty one.
    if (error)
        qFatal("fetch: %s", qPrintable(error.localizedDescription()));
    return items;
}

// Adds the bytes in use in malloc's arenas and those in blocks mapped on their own. Large
// allocations are mapped that way and would be missed by the first number alone.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Times the insertions and the single save. Each pass opens a new store in a folder of its own,
// with the timing paused, so no pass adds to the document of another.
void BM_InsertAllAndSaveOnce(benchmark::State &state)
{
    const int transactions = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto coordinator = openStore(dir.filePath(QStringLiteral("insert.mirvo")));
        {
            ManagedObjectContext ctx(coordinator);
            ctx.setUndoManager(nullptr);
            state.ResumeTiming();
            populate(ctx, transactions);
            Error error;
            if (!ctx.save(&error))
                qFatal("save: %s", qPrintable(error.localizedDescription()));
            // Paused before the inner block closes, so destroying the context with all its objects
            // is not counted.
            state.PauseTiming();
        }
        coordinator.reset();
        state.ResumeTiming();
    }
    // The average of 2 and 3 line items is 5/2 for each transaction: 10,000 of them make 40 + 200
    // + 10,000 + 25,000 = 35,240 objects.
    state.counters["objects"] = double(kAccounts + kCategories + transactions + transactions * 5 / 2);
}

// Times opening the store and fetching the busy account's register into an empty context. With the
// timing paused it then measures memory, first after loading and again after changing each item.
void BM_OpenAndFetchRegister(benchmark::State &state)
{
    Document &d = document(int(state.range(0)), state.range(1) != 0);
    qsizetype count = 0;
    double bytesPerItem = 0, snapshotBytesPerItem = 0;
    for (auto _ : state) {
        // Read before the store is opened, so the bytes per loaded item also hold a share of the
        // coordinator, the connection and the context. That share shrinks as the register grows to
        // 60,000 items at the largest size.
        const size_t before = heapInUse();
        auto coordinator = openStore(d.path, d.key);
        ManagedObjectContext ctx(coordinator);
        const QList<ManagedObject *> items = fetchRegister(ctx, d.busyAccount);
        count = items.size();
        state.PauseTiming();
        const size_t loaded = heapInUse();
        // A change copies the saved values once (the snapshot).
        for (ManagedObject *o : items)
            o->setIntegerValue(QStringLiteral("intraDaySortIndex"), 9);
        const size_t changed = heapInUse();
        bytesPerItem = double(loaded - before) / double(count);
        snapshotBytesPerItem = double(changed - loaded) / double(count);
        // Drops the changes unsaved, so the stored sort indexes stay as they were and the next
        // pass loads the same register.
        ctx.reset();
        state.ResumeTiming();
    }
    state.counters["lineItems"] = double(count);
    state.counters["bytesPerLoadedItem"] = bytesPerItem;
    state.counters["snapshotBytesPerItem"] = snapshotBytesPerItem;
}

// Measures a save of one changed object while the whole register is loaded. The size of the
// document is the variable: a cost that grows with it points to work done for objects that did not
// change.
void BM_ChangeOneAndSave(benchmark::State &state)
{
    Document &d = document(int(state.range(0)), state.range(1) != 0);
    auto coordinator = openStore(d.path, d.key);
    ManagedObjectContext ctx(coordinator);
    ctx.setUndoManager(nullptr);
    const QList<ManagedObject *> items = fetchRegister(ctx, d.busyAccount);
    qint64 n = 0;
    for (auto _ : state) {
        // Goes through the register one item at a time and starts again at its end, so successive
        // saves write different rows.
        ManagedObject *o = items[qsizetype(n % items.size())];
        o->setStringValue(QStringLiteral("memo"), freshMemo());
        ++n;
        Error error;
        if (!ctx.save(&error))
            qFatal("save: %s", qPrintable(error.localizedDescription()));
    }
    state.counters["registered"] = double(ctx.registeredObjectCount());
}

// Two contexts share one coordinator and both hold the register. The writer's change and save are
// paused out, and what is timed is the reader taking in the notification.
void BM_MergeOneObjectDidSave(benchmark::State &state)
{
    Document &d = document(int(state.range(0)));
    auto coordinator = openStore(d.path);
    ManagedObjectContext writer(coordinator);
    writer.setUndoManager(nullptr);
    ManagedObjectContext reader(coordinator);
    const QList<ManagedObject *> items = fetchRegister(writer, d.busyAccount);
    fetchRegister(reader, d.busyAccount); // the reader holds the whole register
    QList<Notification> saves;
    // Only the writer's saves are observed. The callback appends to `saves` by reference, which is
    // declared before the token and so still exists when the token is destroyed.
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(ManagedObjectContextDidSaveNotification), &writer, [&](const Notification &n) { saves.append(n); });
    qint64 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ManagedObject *o = items[qsizetype(n % items.size())];
        o->setStringValue(QStringLiteral("memo"), freshMemo());
        ++n;
        // Emptied before the save, so a notification found afterwards belongs to this pass and the
        // check below can't be met by an older one.
        saves.clear();
        Error error;
        if (!writer.save(&error))
            qFatal("save: %s", qPrintable(error.localizedDescription()));
        if (saves.isEmpty())
            qFatal("no did-save notification");
        state.ResumeTiming();
        reader.mergeChangesFromContextDidSave(saves.last());
        // Part of the measured time, so changes the merge left pending are counted with it.
        reader.processPendingChanges();
    }
    state.counters["registered"] = double(reader.registeredObjectCount());
}

// SQLite's own floor under the register: the same rows, every column
// stepped through, on a connection opened as the store opens them (so with
// the store's mapping of the file, which the cipher cannot use, and its
// cache), plain or encrypted. The ratio of the two is the cipher's cost.
void BM_SqliteRegisterFloor(benchmark::State &state)
{
    // Takes the same two arguments as BM_OpenAndFetchRegister, so rows of equal size and
    // encryption can be set side by side. The connection is opened in each pass, as the store is
    // there.
    Document &d = document(int(state.range(0)), state.range(1) != 0);
    qint64 rows = 0;
    for (auto _ : state) {
        SqliteConnection connection;
        Error error;
        // Turns the optional key into a pointer, which is null for a plain document.
        if (!connection.open(d.path, SqliteConnection::Mode::ReadWrite, &error, d.key ? &*d.key : nullptr))
            qFatal("open: %s", qPrintable(error.localizedDescription()));
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(connection.handle(),
                           "SELECT * FROM LineItem WHERE account = ? ORDER BY transaction__date, intraDaySortIndex, creationTime",
                           -1, &statement, nullptr);
        // SQLite counts parameters from 1, but the columns read below from 0.
        sqlite3_bind_int64(statement, 1, d.busyAccount.key());
        rows = 0;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Asking for the size makes SQLite fetch the value of each column. For a number it
            // also means a conversion to text, so the floor is a little above that of merely
            // stepping through the rows.
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_bytes(statement, c));
            ++rows;
        }
        // The statement is finalized before the connection goes out of scope, because SQLite does
        // not fully close a connection that still has statements.
        sqlite3_finalize(statement);
    }
    state.counters["rows"] = double(rows);
}

// What a protected document's open adds once: the key from the password.
void BM_DeriveStoreKey(benchmark::State &state)
{
    // The same salt of the required length in each pass, so the same derivation is timed again and
    // again.
    const QByteArray salt(StoreKey::kSaltLength, 's');
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreKey::derive(QStringLiteral("bench password"), salt));
}

} // namespace

// One pass for each size, as a single pass already fills and saves a whole document.
BENCHMARK(BM_InsertAllAndSaveOnce)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
// The second argument: 1 for the same document encrypted.
BENCHMARK(BM_OpenAndFetchRegister)
    ->Args({10000, 0})->Args({50000, 0})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChangeOneAndSave)
    ->Args({10000, 0})->Args({50000, 0})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
// Only the largest size, plain and encrypted, which are also the last two cases of
// BM_OpenAndFetchRegister.
BENCHMARK(BM_SqliteRegisterFloor)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeriveStoreKey)->Unit(benchmark::kMillisecond);
// Uses plain documents only. The cost should follow the one merged object; growth from 10,000 to
// 100,000 would show work that depends on how many objects the reader holds.
BENCHMARK(BM_MergeOneObjectDidSave)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
