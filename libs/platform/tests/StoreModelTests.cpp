// The model, the SQLite layout, metadata and opening stores.

#include "StoreTestModel.h"

#include "store/SqliteConnection.h"
#include "store/StoreError.h"
#include "store/StoreSchema.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>

using namespace mirvo;
using namespace mirvo::storetest;

TEST(StoreModel, InheritanceKeepsPropertyIndexesAndHashes)
{
    auto model = makeTestModel();
    const EntityDescription *account = model->entityNamed(QStringLiteral("Account"));
    const EntityDescription *group = model->entityNamed(QStringLiteral("GroupAccount"));
    const EntityDescription *category = model->entityNamed(QStringLiteral("Category"));
    ASSERT_TRUE(account && group && category);
    EXPECT_TRUE(account->isAbstract());
    EXPECT_EQ(group->rootEntity(), account);
    EXPECT_TRUE(group->isKindOfEntity(model->entityNamed(QStringLiteral("PrimaryAccount"))));
    EXPECT_FALSE(category->isKindOfEntity(group));
    // Inherited properties are the parent's own descriptions.
    EXPECT_EQ(group->propertyNamed(QStringLiteral("name")), account->propertyNamed(QStringLiteral("name")));
    EXPECT_EQ(group->propertyNamed(QStringLiteral("type")), model->entityNamed(QStringLiteral("PrimaryAccount"))->propertyNamed(QStringLiteral("type")));
    EXPECT_EQ(category->propertyNamed(QStringLiteral("type")), nullptr);
    EXPECT_EQ(account->selfAndDescendants().size(), 5);

    const auto *lineItems = account->propertyNamed(QStringLiteral("lineItems"));
    EXPECT_EQ(lineItems->inverseRelationship()->name(), QStringLiteral("account"));
    EXPECT_TRUE(model->entityNamed(QStringLiteral("Tag"))->propertyNamed(QStringLiteral("transactions"))->isManyToMany());

    // Hashes change with the stored shape only.
    auto v2 = makeTestModel(2);
    const QVariantMap h1 = model->entityVersionHashes(), h2 = v2->entityVersionHashes();
    EXPECT_EQ(h1.value(QStringLiteral("LineItem")), h2.value(QStringLiteral("LineItem")));
    EXPECT_NE(h1.value(QStringLiteral("Tag")), h2.value(QStringLiteral("Tag")));
}

TEST(StoreModel, RefusesInvalidModels)
{
    struct Case
    {
        const char *name;
        std::function<void(ObjectModel &)> build;
    } cases[] = {
        {"unknown destination", [](ObjectModel &m) {
             m.addEntity(QStringLiteral("A")).addRelationship(QStringLiteral("b"), QStringLiteral("Nope"), QString(), false);
         }},
        {"inverse that does not point back", [](ObjectModel &m) {
             m.addEntity(QStringLiteral("A")).addRelationship(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), false);
             m.addEntity(QStringLiteral("B")).addRelationship(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("other"), true);
         }},
        {"to-many without inverse", [](ObjectModel &m) {
             m.addEntity(QStringLiteral("A")).addRelationship(QStringLiteral("bs"), QStringLiteral("A"), QString(), true);
         }},
        {"bad name", [](ObjectModel &m) { m.addEntity(QStringLiteral("A")).addAttribute(QStringLiteral("x\"; DROP"), AttributeType::String); }},
        {"duplicate key", [](ObjectModel &m) {
             auto &a = m.addEntity(QStringLiteral("A"));
             a.addAttribute(QStringLiteral("x"), AttributeType::String);
             m.addEntity(QStringLiteral("B")).setParent(QStringLiteral("A")).addAttribute(QStringLiteral("x"), AttributeType::Decimal);
         }},
        {"parent cycle", [](ObjectModel &m) {
             m.addEntity(QStringLiteral("A")).setParent(QStringLiteral("B"));
             m.addEntity(QStringLiteral("B")).setParent(QStringLiteral("A"));
         }},
    };
    for (const Case &c : cases) {
        ObjectModel model;
        c.build(model);
        Error error;
        EXPECT_FALSE(model.finalize(&error)) << c.name;
        EXPECT_EQ(error.code(), StoreInvalidModel) << c.name;
    }
}

TEST(StoreModel, DecimalEncodingKeepsValueAndOrder)
{
    const char *texts[] = {"-1e120", "-123456789012345678901234567890.12345678", "-100", "-10.5", "-10.05", "-10",
                           "-1.23", "-1.2", "-1", "-0.001", "0", "0.001", "0.01", "0.1", "1", "1.2", "1.23", "9.99",
                           "10", "10.05", "10.5", "100", "12345678901234567890123456789012345678", "1e126"};
    std::vector<Decimal> values;
    for (const char *t : texts)
        values.push_back(Decimal::fromString(QString::fromLatin1(t)));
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
    EXPECT_LT(StoreSchema::encodeDecimal(Decimal::notANumber()).toLatin1(), encoded.first().toLatin1());
    EXPECT_EQ(StoreSchema::encodeDecimal(Decimal::fromString(u"1.50")), StoreSchema::encodeDecimal(Decimal::fromString(u"1.5")));
    for (const char *bad : {"", "3", "3abc1", "1500", "35001x", "9"})
        EXPECT_FALSE(StoreSchema::decodeDecimal(QString::fromLatin1(bad)).has_value()) << bad;
}

using StoreFile = StoreFixture;

TEST_F(StoreFile, ValuesOfEveryTypeSurviveReopening)
{
    QString smartId, categoryId;
    {
        ManagedObjectContext ctx(coordinator);
        ManagedObject *smart = ctx.insertNewObject(QStringLiteral("SmartAccount"));
        smart->setStringValue(QStringLiteral("name"), QStringLiteral("Größe \"quoted\" ';--"));
        smart->setDataValue(QStringLiteral("predicateData"), QByteArray("\0\x01\xff", 3));
        smart->setIntegerValue(QStringLiteral("type"), 5);
        smart->setIntegerValue(QStringLiteral("index"), std::numeric_limits<qint64>::max());
        smart->setBoolValue(QStringLiteral("hidden"), false); // NO, not nil
        smart->setDateValue(QStringLiteral("creationTime"), QDateTime::fromMSecsSinceEpoch(1325419200123, Qt::UTC));
        smart->setDecimalValue(QStringLiteral("totalBalance"), Decimal::fromString(u"-12345678901234567890.123456789"));
        ManagedObject *category = ctx.insertNewObject(QStringLiteral("Category"));
        category->setStringValue(QStringLiteral("name"), QString());
        category->setStringValue(QStringLiteral("name"), QStringLiteral(""));
        category->setDoubleValue(QStringLiteral("rate"), 0.1);
        Error error;
        ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
        EXPECT_FALSE(smart->objectID().isTemporaryID());
        smartId = coordinator->uriRepresentation(smart->objectID());
        categoryId = coordinator->uriRepresentation(category->objectID());
    }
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
    EXPECT_EQ(category->doubleValue(QStringLiteral("rate")), 0.1);
    EXPECT_TRUE(category->stringValue(QStringLiteral("name")).isEmpty());
    EXPECT_FALSE(category->stringValue(QStringLiteral("name")).isNull());
    EXPECT_EQ(smart->valueForKey(QStringLiteral("type")), QVariant::fromValue(qint64(5)));
}

TEST_F(StoreFile, SetValueConvertsOrRefuses)
{
    ManagedObjectContext ctx(coordinator);
    ManagedObject *t = ctx.insertNewObject(QStringLiteral("Transaction"));
    Error error;
    EXPECT_TRUE(t->setValue(QStringLiteral("checkNumber"), 1024, &error));
    EXPECT_FALSE(t->setValue(QStringLiteral("checkNumber"), 70000, &error)); // beyond 16 bits
    EXPECT_EQ(error.code(), StoreValidationValueInvalid);
    EXPECT_FALSE(t->setValue(QStringLiteral("checkNumber"), 1.5, &error)); // no silent truncation
    EXPECT_FALSE(t->setValue(QStringLiteral("title"), 12, &error));
    EXPECT_FALSE(t->setValue(QStringLiteral("nosuchkey"), 12, &error));
    EXPECT_EQ(error.code(), StoreUnknownKey);
    EXPECT_EQ(t->integerValue(QStringLiteral("checkNumber")), 1024);
    ManagedObject *item = ctx.insertNewObject(QStringLiteral("LineItem"));
    EXPECT_TRUE(item->setValue(QStringLiteral("amount"), QVariant(qint64(3)), &error));
    EXPECT_EQ(item->decimalValue(QStringLiteral("amount")), Decimal(3));
    EXPECT_FALSE(item->setValue(QStringLiteral("transaction"), QVariant::fromValue(ObjectReference(item)), &error));
    EXPECT_TRUE(item->setValue(QStringLiteral("transaction"), QVariant::fromValue(ObjectReference(t)), &error));
    EXPECT_EQ(item->toOne(QStringLiteral("transaction")), t);
}

TEST_F(StoreFile, MetadataIsReadWithoutAContextAndWrittenWithTheNextSave)
{
    Error error;
    QVariantMap metadata = PersistentStoreCoordinator::metadataForPersistentStore(path(), &error);
    ASSERT_FALSE(metadata.isEmpty()) << error.localizedDescription().toStdString();
    EXPECT_EQ(metadata.value(QLatin1String(kStoreModelVersionIdentifierKey)).toString(), QStringLiteral("test-1"));
    EXPECT_TRUE(model->isConfigurationCompatibleWithStoreMetadata(metadata));
    EXPECT_FALSE(makeTestModel(2)->isConfigurationCompatibleWithStoreMetadata(metadata));
    const QString uuid = metadata.value(QLatin1String(kStoreUUIDKey)).toString();
    EXPECT_EQ(uuid.size(), 36);

    // The application's keys; the store's own keys cannot be replaced.
    metadata.insert(QStringLiteral("QVTFixupDatabaseNumber"), qint64(3));
    metadata.insert(QLatin1String(kStoreUUIDKey), QStringLiteral("forged"));
    coordinator->setMetadata(metadata);
    EXPECT_TRUE(coordinator->hasPendingMetadata());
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
    ASSERT_TRUE(coordinator->saveMetadata(&error));
    EXPECT_EQ(PersistentStoreCoordinator::metadataForPersistentStore(path(), nullptr).value(QStringLiteral("QVTFixupDatabaseNumber")).toLongLong(), 4);
}

TEST_F(StoreFile, AStoreOfAnotherModelVersionIsRecognised)
{
    {
        ManagedObjectContext ctx(coordinator);
        ctx.insertNewObject(QStringLiteral("Tag"))->setStringValue(QStringLiteral("name"), QStringLiteral("t"));
        ASSERT_TRUE(ctx.save(nullptr));
    }
    auto newer = std::make_shared<PersistentStoreCoordinator>(makeTestModel(2));
    Error error;
    EXPECT_FALSE(newer->addPersistentStore(path(), &error));
    EXPECT_EQ(error.domain(), QLatin1String(kStoreErrorDomain));
    EXPECT_EQ(error.code(), StoreIncompatibleVersionHash);
    EXPECT_FALSE(newer->hasStore());
    // The model it was made with still opens it.
    auto same = std::make_shared<PersistentStoreCoordinator>(makeTestModel(1));
    EXPECT_TRUE(same->addPersistentStore(path(), &error));
}

TEST_F(StoreFile, FilesThatAreNotStoresGiveClearErrors)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int code;
    };
    // An SQLite database of another program.
    const QString foreign = path(QStringLiteral("foreign.db"));
    {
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
    EXPECT_TRUE(PersistentStoreCoordinator::metadataForPersistentStore(path(QStringLiteral("missing.mirvo")), &error).isEmpty());
    EXPECT_EQ(error.code(), StoreFileOpenFailed);
}

TEST_F(StoreFile, LayoutHasTablesPerRootEntityAndRegisterIndexes)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QStringList tables, indexes;
    sqlite3_stmt *st = nullptr;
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
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &jm, nullptr);
    sqlite3_step(jm);
    const QString journal = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(jm, 0)));
    sqlite3_finalize(jm);
    Q_UNUSED(mode);
    sqlite3_close(db);
    for (const char *t : {"Account", "Transaction", "LineItem", "Tag", "_metadata", "_join_Tag_transactions"})
        EXPECT_TRUE(tables.contains(QLatin1String(t))) << t;
    EXPECT_FALSE(tables.contains(QStringLiteral("Category"))); // lives in Account
    for (const char *i : {"Account_uniqueID", "LineItem_uniqueID", "LineItem_account", "LineItem_transaction"})
        EXPECT_TRUE(indexes.contains(QLatin1String(i))) << i;
    EXPECT_EQ(lineItemIndexSql,
              QStringLiteral("CREATE INDEX \"LineItem_i0\" ON \"LineItem\" (\"account\", \"transaction__date\", \"intraDaySortIndex\", \"creationTime\")"));
    EXPECT_EQ(journal, QStringLiteral("wal"));
}
