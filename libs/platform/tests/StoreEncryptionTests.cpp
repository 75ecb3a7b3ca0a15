// Encrypted stores: a store made with a key says nothing without it, opens
// only with it (and with the bare password through the cipher's own key
// derivation), and is written anew under another key, or none, by a copy
// that takes its place while its contexts keep working.
#include "StoreCrashShape.h"

#include "store/FetchRequest.h"
#include "store/SealedData.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"
#include "store/StoreKey.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPasswordDigestor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace mirvo;

namespace {

// The 37 characters are plain ASCII, so the UTF-8 and Latin-1 forms are the same bytes. The text
// is long enough not to turn up by chance in encrypted pages, so finding it means that contents
// leaked.
const QString kSecretMemo = QStringLiteral("Groceries at Marguerite's corner shop");

// Every byte of every file in `folder` (the store, its log, copies).
QByteArray folderBytes(const QString &folder)
{
    QByteArray all;
    // Hidden files and subfolders are included, so a log or a copy left in an unexpected place is
    // searched too. The files are joined in the order the iterator gives them, and their names are
    // not part of the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

// Whether `text` appears in `bytes` in any of the encodings a store or a
// settings archive might hold it in.
bool holdsText(const QByteArray &bytes, const QString &text)
{
    // Takes the string's own UTF-16 units in the machine's byte order, two bytes to a unit: the 37
    // characters of the memo become a pattern of 74 bytes.
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes.contains(text.toUtf8()) || bytes.contains(utf16) || bytes.contains(text.toLatin1());
}

// Adds the rows of `saves` calls to insertSave and then one LineItem with the secret memo, which
// is why callers expect saves * kItemsPerSave + 1 items. A failed ASSERT here returns from this
// helper only; the calling test goes on.
void fillEncryptionFixture(ManagedObjectContext &ctx, int saves)
{
    for (int n = 0; n < saves; ++n)
        crashtest::insertSave(ctx, n);
    ManagedObject *marked = ctx.insertNewObject(QStringLiteral("LineItem"));
    marked->setStringValue(QStringLiteral("memo"), kSecretMemo);
    marked->setIntegerValue(QStringLiteral("sequence"), -1);
    Error error;
    ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
}

// The memos are sorted because the request asks for no order; without that, two lists of the same
// rows could compare unequal.
QStringList memosOfStore(ManagedObjectContext &ctx)
{
    FetchRequest request(QStringLiteral("LineItem"));
    Error error;
    QStringList out;
    for (ManagedObject *li : ctx.executeFetchRequest(request, &error))
        out.append(li->stringValue(QStringLiteral("memo")));
    out.sort();
    return out;
}

// Opens the store in a new coordinator with `key`; the error's code, or 0.
int openCode(const QString &path, const std::optional<StoreKey> &key, QStringList *memosRead = nullptr)
{
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(crashtest::makeModel());
    // The key has to be set before the store is added, since adding it is what opens the file and
    // accepts or refuses the key.
    coordinator->setStoreKey(key);
    Error error;
    if (!coordinator->addPersistentStore(path, &error))
        return error.code();
    // Reached only once the store has opened, so after a refusal the caller's list is left
    // untouched.
    if (memosRead) {
        ManagedObjectContext ctx(coordinator);
        *memosRead = memosOfStore(ctx);
    }
    return 0;
}

// Gives a test its own temporary folder, deleted with the fixture, so a search through the
// folder's bytes sees only what that test wrote. m_store is just a path at first: the file appears
// when a test adds the store.
class StoreEncryption : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = m_dir.filePath(QStringLiteral("accountsData.mirvo"));
    }
    QTemporaryDir m_dir;
    QString m_store;
};

} // namespace

// Checks the key by itself, with no store: the same password and salt must give the same key
// again, and a change to either must give another.
TEST(StoreKeyDerivation, TheKeyDependsOnPasswordAndSaltAndTheSaltStandsAtTheFileStart)
{
    const auto a = StoreKey::generate(QStringLiteral("correct horse"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->key().size(), StoreKey::kKeyLength);
    EXPECT_EQ(a->salt().size(), StoreKey::kSaltLength);
    // This is how a store is reopened: the password comes from the user, the salt from the earlier
    // key, and together they must reproduce it exactly.
    const auto again = StoreKey::derive(QStringLiteral("correct horse"), a->salt());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *a);
    // Only the case of the last letter differs and the salt is the same, so the password alone
    // must account for the different key.
    EXPECT_NE(StoreKey::derive(QStringLiteral("correct horsE"), a->salt())->key(), a->key());
    const auto b = StoreKey::generate(QStringLiteral("correct horse"));
    EXPECT_NE(b->salt(), a->salt()) << "every new store gets its own salt";
    EXPECT_NE(b->key(), a->key());
    // A salt of the wrong length, here 15 bytes, gives no key at all; it is not padded to fit.
    EXPECT_FALSE(StoreKey::derive(QStringLiteral("x"), QByteArray(15, 'a')));
    // The derivation is the standard one: PBKDF2-HMAC-SHA256, checked against
    // Qt's independent implementation.
    const QByteArray salt = a->salt();
    EXPECT_EQ(a->key(), QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, QByteArrayLiteral("correct horse"),
                                                           salt, StoreKey::kDerivationRounds, StoreKey::kKeyLength));
    // A subkey depends on its label and differs from the main key, so bytes derived for one use do
    // not serve for another.
    EXPECT_NE(a->subkey("one"), a->subkey("two"));
    EXPECT_NE(a->subkey("one"), a->key());
}

// Fills a store under a key, looks for the memo in the folder's raw bytes both while it is open
// and after it has closed, then tries it with no key, a wrong key and the right one.
TEST_F(StoreEncryption, AnEncryptedStoreSaysNothingWithoutItsKeyAndOpensOnlyWithIt)
{
    const auto key = StoreKey::generate(QStringLiteral("s3cret"));
    ASSERT_TRUE(key);
    {
        // The inner scope ends the context and the coordinator, so the checks after it see the
        // files as a closed store leaves them.
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(crashtest::makeModel());
        coordinator->setStoreKey(key);
        Error error;
        ASSERT_TRUE(coordinator->addPersistentStore(m_store, &error)) << error.localizedDescription().toStdString();
        ManagedObjectContext ctx(coordinator);
        fillEncryptionFixture(ctx, 50);
        // While open, the log holds the latest pages: it says nothing either.
        EXPECT_FALSE(holdsText(folderBytes(m_dir.path()), kSecretMemo));
    }
    EXPECT_FALSE(holdsText(folderBytes(m_dir.path()), kSecretMemo));
    EXPECT_TRUE(StoreKey::isEncryptedStore(m_store));
    // The salt can be read without the key. It has to be, because the password yields the key only
    // together with the salt, as the last open below does.
    EXPECT_EQ(StoreKey::saltOfStore(m_store), key->salt());

    // Taken after the store has closed, so a difference found later can come only from the refused
    // opens.
    const QByteArray before = folderBytes(m_dir.path());
    EXPECT_EQ(openCode(m_store, std::nullopt), StoreFileNotADatabase);
    // The right salt with a wrong password: the refusal cannot be put down to a different salt.
    EXPECT_EQ(openCode(m_store, StoreKey::derive(QStringLiteral("s3creT"), key->salt())), StoreFileNotADatabase);
    EXPECT_EQ(folderBytes(m_dir.path()), before) << "a refused key changes no byte";

    QStringList read;
    ASSERT_EQ(openCode(m_store, StoreKey::derive(QStringLiteral("s3cret"), StoreKey::saltOfStore(m_store)), &read), 0);
    // 50 saves of kItemsPerSave items each, plus the one marked item.
    EXPECT_EQ(read.size(), 50 * crashtest::kItemsPerSave + 1);
    EXPECT_TRUE(read.contains(kSecretMemo));
}

// Opens the file through the SQLite API alone, with no cipher settings given. It therefore holds
// only while StoreKey derives its key, and the store is written, the way the cipher does by
// default; changing the rounds or the page layout on one side would break it.
TEST_F(StoreEncryption, TheCipherItselfOpensTheStoreWithTheBarePassword)
{
    {
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(crashtest::makeModel());
        // The "ä" takes two bytes in UTF-8, so the 8 characters make 9 bytes. This fails if the
        // two sides encode the password differently, which an ASCII password would not show.
        coordinator->setStoreKey(StoreKey::generate(QStringLiteral("pässword")));
        ASSERT_TRUE(coordinator->addPersistentStore(m_store, nullptr));
        ManagedObjectContext ctx(coordinator);
        fillEncryptionFixture(ctx, 3);
    }
    // No raw key here: the cipher derives its key from the password itself.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_store.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const QByteArray password = QStringLiteral("pässword").toUtf8();
    // SQLITE_OK here does not prove the password right, since the key is first put to use when a
    // page is read. The prepare below reads the schema and is the real check.
    ASSERT_EQ(sqlite3_key(db, password.constData(), int(password.size())), SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM LineItem WHERE memo = ?", -1, &s, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    const QByteArray memo = kSecretMemo.toUtf8();
    sqlite3_bind_text(s, 1, memo.constData(), int(memo.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 1);
    // The statement must be finalized first: sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// Plain to encrypted, to another key, and back to plain, each while a
// context holds the store open and goes on saving afterwards.
TEST_F(StoreEncryption, ChangingTheKeyWritesACopyThatTakesTheStoresPlace)
{
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(crashtest::makeModel());
    ASSERT_TRUE(coordinator->addPersistentStore(m_store, nullptr));
    ManagedObjectContext ctx(coordinator);
    ManagedObjectContext other(coordinator); // a second connection, re-pointed too
    fillEncryptionFixture(ctx, 40);
    // The control for the searches below: unless the memo can be found in a plain store, not
    // finding it in an encrypted one would prove nothing.
    ASSERT_TRUE(holdsText(folderBytes(m_dir.path()), kSecretMemo)) << "the fixture's memo is readable in a plain store";
    const QStringList expected = memosOfStore(ctx);

    struct Step
    {
        const char *password; // null: plain
    };
    // Starts well above the numbers 0 to 39 the fixture used, so the new saves do not repeat them.
    // The distance from 1000 also counts the saves made in the loop.
    int saves = 1000;
    // The store goes from plain to "first", to "second", back to plain and then to "third", which
    // covers encrypting, changing the key, decrypting and encrypting once more on the same open
    // coordinator.
    for (const Step step : {Step{"first"}, Step{"second"}, Step{nullptr}, Step{"third"}}) {
        SCOPED_TRACE(step.password ? step.password : "plain");
        const auto key = step.password ? StoreKey::generate(QString::fromUtf8(step.password)) : std::nullopt;
        Error error;
        ASSERT_TRUE(coordinator->changeStoreKey(key, &error)) << error.localizedDescription().toStdString();
        EXPECT_EQ(StoreKey::isEncryptedStore(m_store), bool(step.password));
        // The whole folder is searched, not just the store, so plain pages left behind in a log or
        // a leftover copy would fail this. After the plain step the memo must be readable again.
        EXPECT_EQ(holdsText(folderBytes(m_dir.path()), kSecretMemo), !step.password);
        EXPECT_FALSE(QFileInfo::exists(PersistentStoreCoordinator::rekeyingCopyPath(m_store)));
        // Compared inside EXPECT_TRUE so that a failure does not print both long lists.
        EXPECT_TRUE(memosOfStore(other) == memosOfStore(ctx)) << "both connections read the new file";
        // Both contexts keep saving into the new file.
        crashtest::insertSave(ctx, saves++);
        ASSERT_TRUE(ctx.save(&error)) << error.localizedDescription().toStdString();
        crashtest::insertSave(other, saves++);
        ASSERT_TRUE(other.save(&error)) << error.localizedDescription().toStdString();
        QStringList read;
        // Reads through a coordinator of its own while the first one is still open, so it sees
        // what was really committed to the file under the new key, not objects held in memory.
        ASSERT_EQ(openCode(m_store, key, &read), 0);
        // Two saves are made in a round: after the first, saves is 1002 and two saves' items are
        // added to the original count; after the fourth it is 1008, and eight saves' items are.
        EXPECT_EQ(read.size(), expected.size() + (saves - 1000) * crashtest::kItemsPerSave);
        if (step.password) {
            EXPECT_EQ(openCode(m_store, std::nullopt), StoreFileNotADatabase);
            // Searched again because the saves above have written new pages and log entries since
            // the key changed.
            EXPECT_FALSE(holdsText(folderBytes(m_dir.path()), kSecretMemo));
        }
    }
}

// Seals contents of 0, 1, 37 and 100000 bytes and checks the size, the salt and the way back, then
// that a wrong key, a changed byte or a missing byte opens nothing.
TEST(SealedFiles, SealedBytesOpenOnlyWithTheirKeyAndUnchanged)
{
    const auto key = StoreKey::generate(QStringLiteral("pw"));
    // The same password with a salt of its own gives a different key, so these two must not open
    // each other's files.
    const auto otherSalt = StoreKey::generate(QStringLiteral("pw"));
    ASSERT_TRUE(key && otherSalt);
    for (const QByteArray &plain : {QByteArray(), QByteArrayLiteral("x"), kSecretMemo.toUtf8(), QByteArray(100000, 'z')}) {
        SCOPED_TRACE(plain.size());
        const QByteArray sealed = SealedData::seal(plain, *key);
        ASSERT_TRUE(SealedData::isSealed(sealed));
        // Sealing adds a fixed number of bytes and no padding, so empty contents still give a
        // sealed file made of the magic, salt, nonce and tag alone.
        EXPECT_EQ(sealed.size(), plain.size() + SealedData::kMagicLength + SealedData::kSaltLength + SealedData::kNonceLength
                                     + SealedData::kTagLength);
        EXPECT_EQ(SealedData::saltOf(sealed), key->salt());
        // (A byte or two of the contents turns up in any random bytes; a run of eight does not.)
        if (plain.size() >= 8)
            EXPECT_FALSE(sealed.contains(plain));
        EXPECT_NE(SealedData::seal(plain, *key), sealed) << "a fresh nonce for every file";
        ASSERT_EQ(SealedData::open(sealed, *key), plain);
        EXPECT_FALSE(SealedData::open(sealed, *StoreKey::derive(QStringLiteral("pW"), key->salt())));
        EXPECT_FALSE(SealedData::open(sealed, *otherSalt));
        // A changed byte anywhere (magic, nonce, body, tag) opens nothing.
        for (qsizetype at : {qsizetype(0), qsizetype(SealedData::kMagicLength), qsizetype(SealedData::kMagicLength + SealedData::kSaltLength),
                             qsizetype(sealed.size() / 2), sealed.size() - 1}) {
            QByteArray changed = sealed;
            // Turning the lowest bit changes the byte whatever it held, for example 0x41 to 0x40;
            // writing a fixed value could by chance leave it as it was.
            changed[at] = char(changed[at] ^ 0x01);
            EXPECT_FALSE(SealedData::open(changed, *key)) << "byte " << at;
        }
        EXPECT_FALSE(SealedData::open(sealed.left(sealed.size() - 1), *key));
    }
    // "bplist00" begins a binary property list, so a plain archive of that kind must not be
    // mistaken for a sealed one.
    EXPECT_FALSE(SealedData::isSealed(QByteArrayLiteral("bplist00")));
}

// Only a store the cipher wrote is taken for an encrypted one: garbage, a
// damaged plain store or a short file is not, so it keeps its own error.
TEST_F(StoreEncryption, OnlyAStoreTheCipherWroteIsTakenForAnEncryptedOne)
{
    {
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(crashtest::makeModel());
        coordinator->setStoreKey(StoreKey::generate(QStringLiteral("pw")));
        ASSERT_TRUE(coordinator->addPersistentStore(m_store, nullptr));
    }
    QFile encrypted(m_store);
    ASSERT_TRUE(encrypted.open(QIODevice::ReadOnly));
    const QByteArray page = encrypted.read(4096);
    ASSERT_TRUE(StoreKey::isEncryptedStore(m_store));
    // The text has 15 characters; the explicit length of 16 takes in the closing zero byte, which
    // belongs to SQLite's file header.
    QByteArray plainHeader("SQLite format 3", 16);
    plainHeader += page.mid(16);
    // The last two cases change one field of a real encrypted page. Byte 20 holds the space
    // reserved at the end of each page, set here to 0x50 = 80. Bytes 16 and 17 hold the page size,
    // high byte first: 0x0300 is 768, not a power of two and so no valid size. "Too short" stops
    // just before byte 20.
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool encrypted;
    } cases[] = {
        {"the encrypted store's first page", page, true},
        {"a plain store's header", plainHeader, false},
        {"text", QByteArray(4096, 'x'), false},
        {"zeros", QByteArray(4096, '\0'), false},
        {"too short", page.left(20), false},
        {"empty", QByteArray(), false},
        {"another reserve", QByteArray(page).replace(20, 1, "\x50"), false},
        {"a page size that is none", QByteArray(page).replace(16, 2, QByteArray("\x03\x00", 2)), false},
    };
    const QString probe = m_dir.filePath(QStringLiteral("probe.mirvo"));
    for (const auto &c : cases) {
        QFile out(probe);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        // Closed before the check, because isEncryptedStore opens the file by its path and must
        // find the buffered bytes written.
        out.close();
        EXPECT_EQ(StoreKey::isEncryptedStore(probe), c.encrypted) << c.what;
    }
    EXPECT_FALSE(StoreKey::isEncryptedStore(m_dir.filePath(QStringLiteral("missing.mirvo"))));
}

// A store damaged past reading still tells its own key from another: the
// pages left whole carry the tag only its key gives them.
TEST_F(StoreEncryption, AStoreDamagedPastReadingStillKnowsItsKeyByThePagesLeftWhole)
{
    const auto key = StoreKey::generate(QStringLiteral("s3cret"));
    ASSERT_TRUE(key);
    {
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(crashtest::makeModel());
        coordinator->setStoreKey(key);
        ASSERT_TRUE(coordinator->addPersistentStore(m_store, nullptr));
        ManagedObjectContext ctx(coordinator);
        fillEncryptionFixture(ctx, 50);
    }
    QFile file(m_store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    // The page size is read from the encrypted file itself, high byte first: 0x10 0x00 gives 16 *
    // 256 + 0 = 4096. The quint8 casts keep a byte of 0x80 or more from turning negative.
    const int pageSize = quint8(whole[16]) << 8 | quint8(whole[17]);
    // The cases below cut and garble by whole pages; with fewer than four, some would leave
    // nothing to tell apart.
    ASSERT_GE(whole.size(), 4 * pageSize) << "a store of several pages";
    const auto wrong = StoreKey::derive(QStringLiteral("s3creT"), key->salt());
    ASSERT_TRUE(wrong);

    QByteArray firstPageGarbled = whole;
    // Starts at byte 24, so the salt and the page size stay readable. Only the first page is lost,
    // and the later ones must be enough to know the key.
    for (int i = 24; i < pageSize; ++i)
        firstPageGarbled[i] = char(i * 7);
    QByteArray middleGarbled = whole;
    // Overwrites from the second page up to the last, which is left whole like the first. With
    // four pages of 4096 bytes that is bytes 4096 to 12287.
    for (qsizetype i = pageSize; i < whole.size() - pageSize; ++i)
        middleGarbled[i] = char(i * 13);
    QByteArray everyTagGarbled = whole;
    // Steps through the last byte of each page (4095, 8191 and so on for 4096-byte pages), which
    // is part of its tag. The contents stay intact, yet no page can be verified any more.
    for (qsizetype at = pageSize - 1; at < whole.size(); at += pageSize)
        everyTagGarbled[at] = char(everyTagGarbled[at] ^ 0x01);
    // The two flags are separate because a store can fail to open while its key is still
    // recognised: cut to 2.5 pages it is no usable database, but its whole pages still verify. The
    // first 24 bytes hold no complete page, so nothing vouches for the key.
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool readable; // the key opens it as a store
        bool keyKnown; // its pages still tell the key
    } cases[] = {
        {"the whole store", whole, true, true},
        {"cut after its first page", whole.left(pageSize), false, true},
        {"cut in the middle of a page", whole.left(2 * pageSize + pageSize / 2), false, true},
        {"its first page garbled", firstPageGarbled, false, true},
        {"every page after the first garbled", middleGarbled, false, true},
        {"one bit of every page's tag turned", everyTagGarbled, false, false},
        {"its first 24 bytes alone", whole.left(24), false, false},
    };
    const QString damaged = m_dir.filePath(QStringLiteral("damaged.mirvo"));
    for (const auto &c : cases) {
        QFile::remove(damaged);
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        EXPECT_EQ(openCode(damaged, key) == 0, c.readable) << c.what;
        EXPECT_EQ(key->signsAPageOf(damaged), c.keyKnown) << c.what << ": its own key";
        // Expected even for the undamaged store. The wrong key was derived with the store's own
        // salt, so a matching salt must not be enough to be recognised.
        EXPECT_FALSE(wrong->signsAPageOf(damaged)) << c.what << ": another key";
    }
    // A file that does not exist counts as having no page signed by the key, not as an error.
    EXPECT_FALSE(key->signsAPageOf(m_dir.filePath(QStringLiteral("missing.mirvo"))));
}
