// The accounts package against real documents in temporary folders.
#include "PackageTestSupport.h"

#include "budgets/QVTBudgetFeaturePackage.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPasswordDigest.h"
#include "primary/QVTTransactionType.h"

#include "archive/KeyedArchiver.h"
#include "crypto/QVTFHash.h"
#include "filesystem/QVTFThreading.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/SealedData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <atomic>
#include <functional>

using namespace mirvo;

namespace {

// Looks through the package's context to its coordinator for an attached store. The tests call it
// after a refused open, to see that the failure left no store behind.
bool hasStore(QVTAccountsPackage &package)
{
    return package.managedObjectContext()->persistentStoreCoordinator()->hasStore();
}

// Truncate drops the old content, so a file ends up holding exactly these bytes. ASSERT_TRUE
// returns only from this helper: if the file can't be opened the test is marked failed, but the
// calling test carries on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Nothing is closed by hand: the destructor of QFile flushes and closes the file, so the path
    // can be read as soon as this function has returned.
    file.write(bytes);
}

// A file that can't be opened and an empty file both give an empty array. A caller for which the
// difference matters has to check it separately.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the main event loop until the condition holds (or a long limit
// passes, which fails the caller's next check instead of hanging).
template <typename Condition>
void spinUntil(Condition condition)
{
    QDeadlineTimer deadline(20000);
    // The condition is tested before the first round, so nothing is processed when it already
    // holds. processEvents returns once the queue is empty, so this loop polls and does not sleep.
    // The condition runs outside event handling and must release its locks before it returns.
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// GoogleTest builds a new fixture object for each test, so each one works in a temporary folder of
// its own and may reuse the same document names without meeting another test's files.
class AccountsPackageTest : public ::testing::Test
{
protected:
    // Only puts the path together; nothing is created on the disk. The name may contain a
    // subfolder, as the read-only test uses it, but that subfolder has to exist before a document
    // is written there.
    QString documentPath(const QString &name = QStringLiteral("Household.mirvodoc")) const
    {
        return m_dir.filePath(name);
    }

    // A new document on disk with one currency, the password given.
    QString makeDocument(const std::optional<QString> &password, const QString &name = QStringLiteral("Household.mirvodoc"))
    {
        auto package = makeDocumentPackage();
        // EXPECT and not ASSERT in this helper: the fatal macros return without a value, which
        // does not compile in a function that returns a QString.
        EXPECT_TRUE(QVTCurrency::insertNewCurrency(QStringLiteral("CHF"), QStringLiteral("Swiss Franc"),
                                                   QStringLiteral("Fr."), package->managedObjectContext(), nullptr));
        // The optional is tested, not the text. std::nullopt leaves the document open to anyone,
        // while an empty QString is set as a password like any other.
        if (password) {
            EXPECT_TRUE(package->setPassword(password));
        }
        Error error;
        // The password is set before this write so that it belongs to the document from the start.
        // The package goes away when the function returns, and the tests then open the path with a
        // package of their own.
        EXPECT_TRUE(package->writeToURL(documentPath(name), &error)) << error.localizedDescription().toStdString();
        return documentPath(name);
    }

    // Removes the folder with everything in it when the fixture is destroyed, after the test body
    // and its local packages are gone.
    QTemporaryDir m_dir;
};

// Writes one word into a list it shares with the other listeners of a test, so that the order of
// the calls can be read from the list afterwards.
class RecordingDelegate : public QVTAccountsPackageDelegate
{
public:
    explicit RecordingDelegate(QStringList *log) : m_log(log) { }
    void accountsPackageDidSave(QVTAccountsPackage *) override { m_log->append(QStringLiteral("delegate")); }

private:
    // Borrowed from the test, which has to keep the list alive for as long as the delegate can be
    // called.
    QStringList *m_log;
};

// The feature's side of the same record: it adds its word to the list the delegate also writes to,
// which shows who was told first.
class LoggingFeature : public QVTFeaturePackageOf<LoggingFeature>
{
public:
    LoggingFeature() : QVTFeaturePackageOf(QStringLiteral("logging feature")) { }
    void accountsPackageDidSave(const Notification &) override
    {
        if (log)
            log->append(QStringLiteral("feature"));
    }
    // Borrowed as well, and null until a test sets it. A save announced before that is ignored and
    // not written through a null pointer.
    QStringList *log = nullptr;
};

} // namespace

// One package writes the document and another reads it, so the values checked at the end have come
// from the disk and not from objects still in memory.
TEST_F(AccountsPackageTest, NewDocumentIsWrittenAndReadBack)
{
    const QString path = makeDocument(std::nullopt);
    EXPECT_TRUE(QFileInfo(QDir(path).filePath(QStringLiteral("accountsData.mirvo"))).isFile());

    auto package = makeDocumentPackage();
    NotificationRecorder recorder(package.get());
    // Every feature hears the load before it is posted (budgets: their list is dropped).
    QVTBudgetFeaturePackage *budgets = QVTAccountsPackageBudget::budgetFeaturePackage(*package);
    ASSERT_NE(budgets, nullptr);
    // The callback appends to the recorder's own list. The budgets' signal and the posted
    // notifications thereby share one sequence, and the comparison below can check that the signal
    // falls between the two.
    const ObserverToken budgetList =
        budgets->addOrderedBudgetsObserver([&recorder] { recorder.names.append(QStringLiteral("orderedBudgets")); });
    Error error;
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(recorder.names, (QStringList{QStringLiteral("QVTAccountsPackageDidChange"), QStringLiteral("orderedBudgets"),
                                           QStringLiteral("QVTAccountsPackageDidLoad")}));
    EXPECT_EQ(package->packageURL(), QDir::cleanPath(path));
    // The document holds CHF and is asked for chf: the lookup has to find a currency whatever the
    // case of the code.
    QVTCurrency *chf = QVTCurrency::currencyForCurrencyCode(QStringLiteral("chf"), package->managedObjectContext());
    ASSERT_NE(chf, nullptr);
    EXPECT_EQ(chf->name(), QStringLiteral("Swiss Franc"));
}

// All attempts use the same package: three that must fail and then the right one. This also checks
// that a refused open leaves the package in a state from which it can still be opened.
TEST_F(AccountsPackageTest, PasswordGatesTheOpen)
{
    const QString path = makeDocument(QStringLiteral("s3cret"));
    auto package = makeDocumentPackage();
    NotificationRecorder recorder(package.get());

    // The wrong answers are no password at all, an empty one, and one that differs from the right
    // one only in the case of its first letter.
    for (const std::optional<QString> &wrong : {std::optional<QString>(), std::optional<QString>(QString()),
                                                std::optional<QString>(QStringLiteral("S3cret"))}) {
        Error error;
        EXPECT_FALSE(package->readFromURL(path, wrong, &error));
        EXPECT_EQ(error.domain(), QLatin1String(kQVTAccountModelErrorsDomain));
        EXPECT_EQ(error.code(), 4);
        EXPECT_EQ(error.localizedFailureReason(),
                  QStringLiteral("The password for the file at %1 is invalid").arg(QDir::cleanPath(path)));
        EXPECT_FALSE(hasStore(*package));
    }
    // Checked once after the three refusals: a failed open must not tell observers that the
    // package has changed or been loaded.
    EXPECT_TRUE(recorder.names.isEmpty());

    Error error;
    ASSERT_TRUE(package->readFromURL(path, QStringLiteral("s3cret"), &error));
    EXPECT_EQ(recorder.names, (QStringList{QStringLiteral("QVTAccountsPackageDidChange"),
                                           QStringLiteral("QVTAccountsPackageDidLoad")}));
    // The stored digest already has the current form, so opening has nothing to replace and the
    // settings must stay clean. A document in the older form is covered by
    // OldSHA1DigestOpensAndIsReplacedOnce.
    EXPECT_EQ(QVTPasswordDigest::formOf(package->passwordHash()), QVTPasswordDigest::Form::PBKDF2V1);
    EXPECT_FALSE(package->dirtySettings());
}

// A new package is used for each password, so that an open which succeeded earlier can't influence
// the next one. None, empty and arbitrary text are all accepted when the document has no digest to
// check against.
TEST_F(AccountsPackageTest, DocumentWithoutPasswordOpensWithAnyPassword)
{
    const QString path = makeDocument(std::nullopt);
    for (const std::optional<QString> &password : {std::optional<QString>(), std::optional<QString>(QString()),
                                                   std::optional<QString>(QStringLiteral("anything"))}) {
        auto package = makeDocumentPackage();
        Error error;
        EXPECT_TRUE(package->readFromURL(path, password, &error));
        EXPECT_FALSE(package->hasPassword());
    }
}

// An empty password is still a password. Passing none is refused, the empty string opens the
// document, and a single space is refused, so the text must not be trimmed before it is compared.
TEST_F(AccountsPackageTest, EmptyPasswordProtectsTheDocument)
{
    const QString path = makeDocument(QString());
    struct Case
    {
        std::optional<QString> password;
        bool opens;
    } cases[] = {{std::nullopt, false}, {QString(), true}, {QStringLiteral(" "), false}};
    for (const Case &c : cases) {
        auto package = makeDocumentPackage();
        EXPECT_EQ(package->readFromURL(path, c.password, nullptr), c.opens);
        // Holds for the refused opens too: the package knows from the settings that there is a
        // password even though the one given did not fit.
        EXPECT_TRUE(package->hasPassword());
    }
}

// The first package lives in an inner block and is gone before the second one opens the document.
// The second can therefore learn of the removal only from what save wrote.
TEST_F(AccountsPackageTest, RemovingThePasswordIsSaved)
{
    const QString path = makeDocument(QStringLiteral("pw"));
    {
        auto package = makeDocumentPackage();
        ASSERT_TRUE(package->readFromURL(path, QStringLiteral("pw"), nullptr));
        package->setPassword(std::nullopt);
        ASSERT_TRUE(package->save(nullptr));
    }
    auto package = makeDocumentPackage();
    EXPECT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
    EXPECT_FALSE(package->hasPassword());
}

TEST_F(AccountsPackageTest, OldSHA1DigestOpensAndIsReplacedOnce)
{
    // The document starts without a password, and the block below puts a SHA1 digest straight into
    // its settings. That gives a document with an old digest, made without going through
    // setPassword, which would make a digest of the current form.
    const QString path = makeDocument(std::nullopt);
    {
        auto package = makeDocumentPackage();
        ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
        package->setSettingsObject(qvtfSHAHash(QStringLiteral("päss")), QStringLiteral("passwordHash"));
        ASSERT_TRUE(package->save(nullptr));
    }
    {
        auto package = makeDocumentPackage();
        // Differs from the right password in one letter, a for ä. The refusal must leave the old
        // digest as it is and the settings clean, because only a correct password may lead to a
        // new digest.
        EXPECT_FALSE(package->readFromURL(path, QStringLiteral("pass"), nullptr));
        EXPECT_EQ(QVTPasswordDigest::formOf(package->passwordHash()), QVTPasswordDigest::Form::SHA1);
        EXPECT_FALSE(package->dirtySettings());

        // The first open with the password protects the document in full:
        // the new digest is written at once, with the store encrypted and
        // the settings sealed.
        ASSERT_TRUE(package->readFromURL(path, QStringLiteral("päss"), nullptr));
        EXPECT_EQ(QVTPasswordDigest::formOf(package->passwordHash()), QVTPasswordDigest::Form::PBKDF2V1);
        EXPECT_FALSE(package->dirtySettings());
        EXPECT_TRUE(StoreKey::isEncryptedStore(QDir(path).filePath(QStringLiteral("accountsData.mirvo"))));
        EXPECT_TRUE(SealedData::isSealed(readBytes(QDir(path).filePath(QStringLiteral("settings.data")))));
        // Opening has already written the new digest, so this save finds clean settings. It must
        // still succeed.
        ASSERT_TRUE(package->save(nullptr));
    }
    // Read again by a fresh package, which shows that the replacement reached the disk and that a
    // document in the new form is not changed a second time.
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, QStringLiteral("päss"), nullptr));
    const QByteArray stored = package->passwordHash();
    EXPECT_EQ(QVTPasswordDigest::formOf(stored), QVTPasswordDigest::Form::PBKDF2V1);
    EXPECT_EQ(stored.size(), QVTPasswordDigest::kLength);
    // Reads four bytes from the second byte of the digest on, as a big-endian number.
    // qFromBigEndian accepts an address that is not aligned, which matters here because of the
    // offset of one.
    EXPECT_GE(qFromBigEndian<quint32>(stored.constData() + 1), 200000u);
    EXPECT_FALSE(package->dirtySettings());
    // The replacement must not weaken the check: the password refused before it is refused after
    // it as well.
    EXPECT_FALSE(makeDocumentPackage()->readFromURL(path, QStringLiteral("pass"), nullptr));
}

TEST_F(AccountsPackageTest, SaveAnnouncesOnlyWhatItWrote)
{
    const QString path = makeDocument(std::nullopt);
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
    QStringList log;
    // Delegate, feature and observer all write to the one log, so a save gives either no entry or
    // three entries in a fixed order.
    RecordingDelegate delegate(&log);
    package->setDelegate(&delegate);
    auto feature = std::make_shared<LoggingFeature>();
    feature->log = &log;
    package->addFeaturePackage(feature);
    auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), package.get(),
        [&log](const Notification &) { log.append(QStringLiteral("notification")); });

    // Nothing has changed since the open. The save succeeds but writes nothing, so no listener may
    // be called and no settings file may appear.
    EXPECT_TRUE(package->save(nullptr));
    EXPECT_TRUE(log.isEmpty());
    const QString settingsPath = QDir(path).filePath(QStringLiteral("settings.data"));
    EXPECT_FALSE(QFileInfo::exists(settingsPath));

    package->setUseHiddenAccountsInCalculations(true);
    // This save has only a changed setting to write and the one further down only a new currency.
    // Either kind of change is enough for the full announcement.
    EXPECT_TRUE(package->save(nullptr));
    EXPECT_TRUE(QFileInfo::exists(settingsPath));
    EXPECT_EQ(log, (QStringList{QStringLiteral("delegate"), QStringLiteral("feature"), QStringLiteral("notification")}));

    log.clear();
    QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"),
                                   package->managedObjectContext(), nullptr);
    EXPECT_TRUE(package->save(nullptr));
    // The log was cleared before this save, so three entries mean that each listener was called
    // exactly once for it.
    EXPECT_EQ(log.size(), 3);
}

// Setting a value that is already in force must neither post nor make the settings dirty, and a
// setting that was never stored counts as false for this purpose.
TEST_F(AccountsPackageTest, BooleanSettingsPostOnlyOnARealChange)
{
    const QString path = makeDocument(std::nullopt);
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
    NotificationRecorder recorder(package.get());

    package->setUseHiddenAccountsInCalculations(false); // absent already reads NO
    package->setSmartAccountUseHiddenAccounts(false);
    EXPECT_TRUE(recorder.names.isEmpty());
    EXPECT_FALSE(package->dirtySettings());

    package->setUseHiddenAccountsInCalculations(true);
    package->setUseHiddenAccountsInCalculations(true);
    package->setSmartAccountUseHiddenAccounts(true);
    // Three calls but two names: the second call with true for the same setting changes nothing
    // and so posts nothing.
    EXPECT_EQ(recorder.names, (QStringList{QStringLiteral("QVTUseHiddenAccountsInCalculationsDidChangeNotification"),
                                           QStringLiteral("QVTSmartAccountsUseHiddenAccountsDidChangeNotification")}));
    EXPECT_TRUE(package->useHiddenAccountsInCalculations());
    EXPECT_TRUE(package->smartAccountUseHiddenAccounts());
    EXPECT_TRUE(package->dirtySettings());
}

// Checks the settings file with a reader that shares no code with the package. Python's plistlib
// loads the property list, and the script follows the archive's object references by itself. The
// machine that runs the test needs python3 in its path.
TEST_F(AccountsPackageTest, PythonReadsTheSettingsArchive)
{
    // The archive of an unprotected document: a protected one is sealed.
    const QString path = makeDocument(std::nullopt);
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
    package->setSettingsObject(QVTPasswordDigest::make(QStringLiteral("pw")), QStringLiteral("passwordHash"));
    package->setUseHiddenAccountsInCalculations(true);
    package->setSettingsObject(QStringLiteral("QVTNetWorthAuxillaryView"), QStringLiteral("QVTAuxillaryViewSelectionKey"));
    ASSERT_TRUE(package->save(nullptr));

    // Resolves the archive's root by hand, as any reader of the format would.
    const char *script = R"(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    a = plistlib.load(f)
objs = a['$objects']
root = objs[a['$top']['root'].data]
cls = objs[root['$class'].data]['$classname']
d = {objs[k.data]: objs[v.data] for k, v in zip(root['NS.keys'], root['NS.objects'])}
print(a['$archiver'], cls, len(d['passwordHash']), d['QVTUseHiddenAccountsInCalculations'], d['QVTAuxillaryViewSelectionKey'])
)";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script),
                                             QDir(path).filePath(QStringLiteral("settings.data"))});
    // Also false when python3 can't be started, so a machine without it fails the test here and
    // does not skip it.
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The script prints one line: archiver, root class, length of the digest in bytes, the Boolean
    // and the string. Python would print 1 for a number, so True also shows that the setting was
    // archived as a Boolean.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(),
              QByteArray("NSKeyedArchiver NSMutableDictionary 53 True QVTNetWorthAuxillaryView"));
}

TEST_F(AccountsPackageTest, DamagedSettingsFailTheOpenAndAreNeverOverwritten)
{
    const QString path = makeDocument(QStringLiteral("pw"));
    const QString settingsPath = QDir(path).filePath(QStringLiteral("settings.data"));
    // Kept to put the file back at the end. The same document then has to open again, which shows
    // that the damaged bytes alone caused the refusals.
    const QByteArray good = readBytes(settingsPath);
    // Without content here the truncated case would be no different from the empty one, and the
    // last check would restore nothing.
    ASSERT_FALSE(good.isEmpty());

    // The bytes differ in how far a reader gets with them: from no data at all, through a wrong or
    // cut-off beginning, to a well-formed archive that fails only on the type of its root.
    const QByteArray cases[] = {
        QByteArray(),                                     // empty file
        QByteArray("not an archive at all"),             // garbage
        good.left(good.size() / 2),                       // truncated
        QByteArray("bplist00") + QByteArray(64, '\xff'),  // hostile header
        // An archive whose root is an array, not a dictionary.
        KeyedArchiver::archivedDataWithRootObject(QVariantList{QStringLiteral("x")}),
    };
    for (const QByteArray &damaged : cases) {
        writeBytes(settingsPath, damaged);
        auto package = makeDocumentPackage();
        Error error;
        // The password is the right one, so the error must speak of unreadable settings and not of
        // a wrong password. A caller that got the password error would ask the user for it again
        // without end.
        EXPECT_FALSE(package->readFromURL(path, QStringLiteral("pw"), &error));
        EXPECT_EQ(error.domain(), QLatin1String(kQVTAccountsPackageErrorDomain));
        EXPECT_EQ(error.code(), int(QVTAccountsPackageSettingsUnreadable));
        EXPECT_FALSE(hasStore(*package));
        // Nothing this package does writes over the damaged file.
        package->setUseHiddenAccountsInCalculations(true);
        // The package has a changed setting and could be tempted to create a new file. It has to
        // refuse, since the damaged file may be all that is left of the user's settings.
        EXPECT_FALSE(package->save(nullptr));
        EXPECT_EQ(readBytes(settingsPath), damaged);
    }
    writeBytes(settingsPath, good);
    EXPECT_TRUE(makeDocumentPackage()->readFromURL(path, QStringLiteral("pw"), nullptr));
}

TEST_F(AccountsPackageTest, FailedSettingsWriteKeepsThemDirty)
{
    // Made without a password and with no setting changed, the document has no settings.data yet.
    // That leaves the name free for the folder created below.
    const QString path = makeDocument(std::nullopt);
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
    // A folder in the file's place makes the atomic replace fail.
    ASSERT_TRUE(QDir(path).mkdir(QStringLiteral("settings.data")));
    NotificationRecorder recorder(package.get());
    package->setUseHiddenAccountsInCalculations(true);
    // Drops the notification that the setter has just posted, so that anything found in the list
    // at the end comes from the failed save.
    recorder.names.clear();
    Error error;
    EXPECT_FALSE(package->save(&error));
    EXPECT_FALSE(error.isNull());
    // The change has not reached the disk. If the settings were marked clean now, a later save
    // would skip them and the change would be lost when the package goes away.
    EXPECT_TRUE(package->dirtySettings());
    EXPECT_TRUE(recorder.names.isEmpty());
}

// Each case fills a folder of its own and names the one file that must be found, or nothing. The
// order in which the files are created has no bearing on the expected result.
TEST_F(AccountsPackageTest, StoreFileIsFoundDeterministically)
{
    struct Case
    {
        QStringList files;
        QStringList folders;
        // Empty when no store must be found. In the cases above, a.mirvo wins over b.mirvo by
        // name, accountsData.mirvo wins over other names, the ending must match in case and stand
        // last, and folders don't count even under the preferred name.
        QString expected;
    } cases[] = {
        {{QStringLiteral("b.mirvo"), QStringLiteral("a.mirvo")}, {}, QStringLiteral("a.mirvo")},
        {{QStringLiteral("z.mirvo"), QStringLiteral("accountsData.mirvo")}, {}, QStringLiteral("accountsData.mirvo")},
        {{QStringLiteral("Upper.MIRVO"), QStringLiteral("x.mirvo.bak")}, {}, QString()},
        {{QStringLiteral("m.mirvo")}, {QStringLiteral("a.mirvo"), QStringLiteral("accountsData.mirvo")},
         QStringLiteral("m.mirvo")},
        {{}, {}, QString()},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString folder = m_dir.filePath(QStringLiteral("case%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &f : c.files)
            writeBytes(QDir(folder).filePath(f), "x");
        for (const QString &d : c.folders)
            QDir(folder).mkdir(d);
        const QString found = QVTAccountsPackage::accountsDataURLPathForPackageAtPath(folder);
        // An empty expectation is compared with an empty string directly. Joined to the folder it
        // would give the folder's own path, and the comparison would fail.
        EXPECT_EQ(found, c.expected.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).filePath(c.expected)));
    }
    // A null path and a folder that isn't there are answered like a folder without a store: with
    // an empty result.
    EXPECT_TRUE(QVTAccountsPackage::accountsDataURLPathForPackageAtPath(QString()).isEmpty());
    EXPECT_TRUE(QVTAccountsPackage::accountsDataURLPathForPackageAtPath(m_dir.filePath(QStringLiteral("missing"))).isEmpty());
}

// Three places that hold no document: an empty folder, a folder whose store file is plain text,
// and a path that does not exist. Each must give an error, attach no store and post nothing.
TEST_F(AccountsPackageTest, ForeignFoldersGiveClearErrors)
{
    const QString empty = m_dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString foreign = m_dir.filePath(QStringLiteral("foreign"));
    QDir().mkpath(foreign);
    writeBytes(QDir(foreign).filePath(QStringLiteral("accountsData.mirvo")), "this is not a database, just text\n");

    for (const QString &folder : {empty, foreign, m_dir.filePath(QStringLiteral("does-not-exist"))}) {
        auto package = makeDocumentPackage();
        NotificationRecorder recorder(package.get());
        Error error;
        EXPECT_FALSE(package->readFromURL(folder, std::nullopt, &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_FALSE(hasStore(*package));
        EXPECT_TRUE(recorder.names.isEmpty());
    }
    // The text file has the name of a store but isn't one. The failed open must leave its bytes
    // alone and not set up a new database in its place.
    EXPECT_EQ(readBytes(QDir(foreign).filePath(QStringLiteral("accountsData.mirvo"))),
              QByteArray("this is not a database, just text\n"));
}

// After writeToURL the package belongs to the copy: later saves go there and the document it came
// from stays as it was. Attachments and password have to come along.
TEST_F(AccountsPackageTest, SaveAsContinuesInTheCopy)
{
    const QString path = makeDocument(QStringLiteral("pw"));
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, QStringLiteral("pw"), nullptr));
    // The last argument asks for the group's folder to be made. That has to come first, because
    // QFile does not create missing folders when the attachment is written below.
    ASSERT_NE(package->packageURLForFileName(QStringLiteral("r.pdf"), QStringLiteral("TransactionAttachments"), true),
              QString());
    writeBytes(package->packageURLForFileName(QStringLiteral("r.pdf"), QStringLiteral("TransactionAttachments"), false),
               "pdf");

    const QString copy = documentPath(QStringLiteral("Copy.mirvodoc"));
    Error error;
    ASSERT_TRUE(package->writeToURL(copy, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(package->packageURL(), QDir::cleanPath(copy));
    // The package now answers for the copy, so this finds the attachment only if it was copied
    // together with the store.
    EXPECT_TRUE(package->fileNameExistsInGroup(QStringLiteral("r.pdf"), QStringLiteral("TransactionAttachments")));

    // Added after the change of place. EUR must therefore turn up in the copy and be missing from
    // the original, which the two fresh packages below check.
    QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"),
                                   package->managedObjectContext(), nullptr);
    ASSERT_TRUE(package->save(nullptr));

    auto original = makeDocumentPackage();
    ASSERT_TRUE(original->readFromURL(path, QStringLiteral("pw"), nullptr));
    EXPECT_EQ(QVTCurrency::currencyForCurrencyCode(QStringLiteral("EUR"), original->managedObjectContext()), nullptr);
    auto copied = makeDocumentPackage();
    EXPECT_FALSE(copied->readFromURL(copy, std::nullopt, nullptr)); // the password travelled with it
    ASSERT_TRUE(copied->readFromURL(copy, QStringLiteral("pw"), nullptr));
    EXPECT_NE(QVTCurrency::currencyForCurrencyCode(QStringLiteral("EUR"), copied->managedObjectContext()), nullptr);
    EXPECT_NE(QVTCurrency::currencyForCurrencyCode(QStringLiteral("CHF"), copied->managedObjectContext()), nullptr);

    // Writing to its own place only saves; an occupied place is refused.
    EXPECT_TRUE(package->writeToURL(copy, nullptr));
    // The original document is still at this path. The refusal must neither overwrite it nor move
    // the package, so its location is checked once more afterwards.
    EXPECT_FALSE(package->writeToURL(path, nullptr));
    EXPECT_EQ(package->packageURL(), QDir::cleanPath(copy));
}

TEST_F(AccountsPackageTest, GroupFilesStayInsideTheirFolder)
{
    const QString path = makeDocument(std::nullopt);
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
    QStringList log;
    RecordingDelegate delegate(&log);
    package->setDelegate(&delegate);

    // An empty file name stands for the group itself, so the result is the folder's path, and the
    // flag has it created.
    const QString group = package->packageURLForFileName(QString(), QStringLiteral("CategoryImages"), true);
    EXPECT_EQ(group, QDir::cleanPath(QDir(path).filePath(QStringLiteral("CategoryImages"))));
    EXPECT_TRUE(QFileInfo(group).isDir());
    // Making the folder changes the document on the disk, and the delegate hears of it once,
    // although save was not called.
    EXPECT_EQ(log.size(), 1);
    package->packageURLForFileName(QStringLiteral("a.png"), QStringLiteral("CategoryImages"), true);
    EXPECT_EQ(log.size(), 1); // an existing group is not made again

    // Names that climb out with dots, an absolute path, Windows separators and a null character
    // inside the text. Whatever the package turns them into, the resulting file has to lie
    // directly in the group's folder.
    for (const QString &hostile : {QStringLiteral("../../escape"), QStringLiteral(".."), QStringLiteral("/etc/passwd"),
                                   QStringLiteral("a\\..\\b"), QStringLiteral("x") + QChar(0) + QStringLiteral("y")}) {
        const QString file = package->packageURLForFileName(hostile, QStringLiteral("CategoryImages"), false);
        EXPECT_EQ(QFileInfo(file).absolutePath(), group) << file.toStdString();
    }
    const QString hostileGroup = package->packageURLForFileName(QStringLiteral("f"), QStringLiteral("../.."), true);
    // The slash at the end of the prefix matters. Without it the document folder itself would
    // pass, and so would a neighbour whose name merely begins with the same letters.
    EXPECT_TRUE(QDir::cleanPath(hostileGroup).startsWith(QDir::cleanPath(path) + QLatin1Char('/')));

    writeBytes(package->packageURLForFileName(QStringLiteral("a.png"), QStringLiteral("CategoryImages"), false), "png");
    EXPECT_TRUE(package->fileNameExistsInGroup(QStringLiteral("a.png"), QStringLiteral("CategoryImages")));
    // The path for an empty name is the group's folder, which does exist. It still must not count
    // as a file in the group.
    EXPECT_FALSE(package->fileNameExistsInGroup(QString(), QStringLiteral("CategoryImages")));
    EXPECT_TRUE(package->deleteFileNameFromGroup(QStringLiteral("a.png"), QStringLiteral("CategoryImages"), nullptr));
    EXPECT_FALSE(package->fileNameExistsInGroup(QStringLiteral("a.png"), QStringLiteral("CategoryImages")));
    // The file is already gone: deleting it again reports false, so true means that a file was in
    // fact removed.
    EXPECT_FALSE(package->deleteFileNameFromGroup(QStringLiteral("a.png"), QStringLiteral("CategoryImages"), nullptr));
}

TEST_F(AccountsPackageTest, PackageTableFindsPackagesByContext)
{
    // Keeps the address beyond the package's life. After the block it is only compared with the
    // entries of the table and must not be dereferenced.
    QVTAccountsPackage *raw = nullptr;
    ManagedObjectContext *context = nullptr;
    {
        auto package = makeDocumentPackage();
        raw = package.get();
        context = package->managedObjectContext();
        EXPECT_EQ(QVTAccountsPackage::accountPackageForManagedObjectContext(context), raw);
        EXPECT_TRUE(QVTAccountsPackage::allAccountPackages().contains(raw));
        auto pad = package->makeScratchPadAccountsPackage();
        EXPECT_EQ(QVTAccountsPackage::accountPackageForManagedObjectContext(pad->managedObjectContext()), pad.get());
    }
    QCoreApplication::processEvents(); // the pad's release of its main package
    EXPECT_FALSE(QVTAccountsPackage::allAccountPackages().contains(raw));
    EXPECT_EQ(QVTAccountsPackage::accountPackageForManagedObjectContext(nullptr), nullptr);
}

// First the registry of a package made without features, then the features that a document and its
// scratch pad get. A feature belongs to one package at a time, which the back link accountsPackage
// has to reflect.
TEST_F(AccountsPackageTest, FeatureRegistry)
{
    auto bare = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    EXPECT_EQ(bare->featurePackageWithFeatureIdentifier(QStringLiteral("budgets feature")), nullptr);
    bare->removeFeaturePackage(nullptr);

    auto first = std::make_shared<QVTBudgetFeaturePackage>();
    auto second = std::make_shared<QVTBudgetFeaturePackage>();
    bare->addFeaturePackage(first);
    bare->addFeaturePackage(second);
    // Both budget features have the same identifier, so the one added last takes the place of the
    // first and the count stays at one.
    EXPECT_EQ(bare->featurePackageWithFeatureIdentifier(QStringLiteral("budgets feature")), second);
    EXPECT_EQ(bare->allFeaturePackages().size(), 1u);
    EXPECT_EQ(second->accountsPackage(), bare.get());
    bare->removeFeaturePackage(second.get());
    // Removal has to clear the back link as well. The test still holds the feature, which would
    // otherwise point to a package that no longer knows it.
    EXPECT_EQ(second->accountsPackage(), nullptr);
    EXPECT_EQ(bare->budgetFeaturePackage(), nullptr);

    auto document = makeDocumentPackage();
    auto features = document->allFeaturePackages();
    EXPECT_EQ(features.size(), 11u);
    auto pad = document->makeScratchPadAccountsPackage();
    auto padFeatures = pad->allFeaturePackages();
    ASSERT_EQ(padFeatures.size(), 11u);
    // The pad has a full set of its own: for each feature the document has one with the same
    // identifier and the same dynamic type, but it is a different object and is linked to the
    // document.
    for (const auto &feature : padFeatures) {
        EXPECT_EQ(feature->accountsPackage(), pad.get());
        const auto original = document->featurePackageWithFeatureIdentifier(feature->featureIdentifier());
        ASSERT_NE(original, nullptr);
        EXPECT_NE(original, feature);
        EXPECT_EQ(typeid(*original), typeid(*feature));
    }
    pad.reset();
    // Lets deferred work from the pad's destruction run before the links are checked, so that a
    // late effect on the document's features would show.
    QCoreApplication::processEvents();
    // The document's features stay linked to the document.
    for (const auto &feature : features)
        EXPECT_EQ(feature->accountsPackage(), document.get());
}

// Scratch pads can be nested, and the main package is the one at the top: padOfPad was made from
// pad, yet it names main. Saved changes go down from main to a pad, while a pad's saves do not
// come up.
TEST_F(AccountsPackageTest, ScratchPadsFollowTheMainPackage)
{
    const QString path = makeDocument(std::nullopt);
    auto main = makeDocumentPackage();
    ASSERT_TRUE(main->readFromURL(path, std::nullopt, nullptr));
    auto pad = main->makeScratchPadAccountsPackage();
    auto padOfPad = pad->makeScratchPadAccountsPackage();
    EXPECT_EQ(main->mainAccountsPackage(), main.get());
    EXPECT_EQ(pad->mainAccountsPackage(), main.get());
    EXPECT_EQ(padOfPad->mainAccountsPackage(), main.get());
    EXPECT_EQ(pad->packageType(), 1);
    EXPECT_EQ(pad->packageURL(), main->packageURL());
    // The delegate is not inherited, so a pad does not call the document's delegate as if it were
    // the document.
    EXPECT_EQ(pad->delegate(), nullptr);

    QVTCurrency *padChf = QVTCurrency::currencyForCurrencyCode(QStringLiteral("CHF"), pad->managedObjectContext());
    ASSERT_NE(padChf, nullptr);
    EXPECT_EQ(padChf->symbol(), QStringLiteral("Fr."));

    QVTCurrency *chf = QVTCurrency::currencyForCurrencyCode(QStringLiteral("CHF"), main->managedObjectContext());
    chf->setSymbol(QStringLiteral("CHF"));
    ASSERT_TRUE(main->save(nullptr));
    // The pad's object was fetched before the change and is not fetched again. Its value must
    // follow the save of the main package by itself.
    EXPECT_EQ(padChf->symbol(), QStringLiteral("CHF"));

    // A pad's own save reaches neither the main package nor its siblings' makers.
    padChf->setName(QStringLiteral("Franc"));
    ASSERT_TRUE(pad->save(nullptr));
    EXPECT_EQ(chf->name(), QStringLiteral("Swiss Franc"));
}

TEST_F(AccountsPackageTest, ChildOfANewDocumentHasNoFolder)
{
    auto main = makeDocumentPackage();
    main->setUseHiddenAccountsInCalculations(true);
    auto pad = main->makeScratchPadAccountsPackage();
    EXPECT_TRUE(pad->packageURL().isEmpty());
    // The setting on the main package has not been written anywhere. The pad starts without it, so
    // a value that exists only in memory is not handed on to a child.
    EXPECT_TRUE(pad->settings().isEmpty());
}

TEST_F(AccountsPackageTest, NewDocumentKeepsPasswordUntilFirstWrite)
{
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->setPassword(QStringLiteral("early")));
    EXPECT_TRUE(package->save(nullptr)); // no folder yet: nothing to write
    // Success without a folder must not mark the settings clean. The password exists only in
    // memory until writeToURL, and clean settings could be left out of that first write.
    EXPECT_TRUE(package->dirtySettings());
    ASSERT_TRUE(package->writeToURL(documentPath(), nullptr));
    EXPECT_FALSE(package->dirtySettings());
    EXPECT_FALSE(makeDocumentPackage()->readFromURL(documentPath(), std::nullopt, nullptr));
    EXPECT_TRUE(makeDocumentPackage()->readFromURL(documentPath(), QStringLiteral("early"), nullptr));
}

// A child package saves on a worker thread while the test keeps the main event loop going. Two
// announcements are expected: the child's on the worker, then the main package's on the main
// thread, with the change already visible there.
TEST_F(AccountsPackageTest, BackgroundSaveIsAnnouncedOnTheWorkerThenOnMain)
{
    const QString path = makeDocument(std::nullopt);
    auto main = makeDocumentPackage();
    ASSERT_TRUE(main->readFromURL(path, std::nullopt, nullptr));
    QVTCurrency *chf = QVTCurrency::currencyForCurrencyCode(QStringLiteral("CHF"), main->managedObjectContext());
    ASSERT_NE(chf, nullptr);

    // One announcement as its listener met it. The observers may not judge it on the spot, as they
    // run on different threads; they store it here and the test compares at the end.
    struct Heard
    {
        const void *object;
        bool onMain;
        QString chfName; // what the main context saw when the main package's save was announced
    };
    // Guards heard, which is filled from the worker and from the main thread. The mutex is not
    // recursive, so no code may process events while it holds it.
    std::mutex lock;
    std::vector<Heard> heard;
    // Set by the worker and read only after the worker has been waited for, which orders the two
    // accesses. It serves as an address to compare and is not dereferenced.
    QVTAccountsPackage *background = nullptr;
    // Reads chf at the moment of the announcement and not later. Only this shows whether the merge
    // came first, because by the end of the test the name would be right in either order.
    auto mainToken = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), main.get(), [&](const Notification &n) {
            std::lock_guard g(lock);
            heard.push_back({n.object, QThread::currentThread() == qApp->thread(), chf->name()});
        });

    // Written on the worker and read on the main thread, hence atomic. saved stays false if the
    // currency isn't found, and the assertion after the wait then fails.
    std::atomic<bool> done = false;
    std::atomic<bool> saved = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        auto child = main->makeBackgroundAccountsPackage();
        background = child.get();
        auto token = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTAccountsPackageDidSave), child.get(), [&](const Notification &n) {
                std::lock_guard g(lock);
                heard.push_back({n.object, QThread::currentThread() == qApp->thread(), QString()});
            });
        QVTCurrency *c = QVTCurrency::currencyForCurrencyCode(QStringLiteral("CHF"), child->managedObjectContext());
        if (c) {
            c->setName(QStringLiteral("Franken"));
            saved = child->save(nullptr);
        }
        // The observer is dropped on the worker before the child is handed over, so the token does
        // not outlive the package it was registered for.
        token.reset();
        // The last reference must not end on the worker, so the child is handed to the main thread
        // for its release. done is set only after this, which tells the test that the worker has
        // nothing left to do with the child.
        qvtfReleaseOnMainThread(std::move(child));
        done = true;
    }));
    worker->start();
    // The main package's announcement needs the main event loop, so waiting for the thread at once
    // would hold it up. Both conditions are needed: the worker may be done before the second
    // announcement has arrived. The lock is released each time the lambda returns, before events
    // are processed again.
    spinUntil([&] {
        std::lock_guard g(lock);
        return done && heard.size() >= 2;
    });
    // Joins the thread before the test reads the results and before the locals that the lambda
    // refers to go out of scope.
    worker->wait();
    ASSERT_TRUE(saved);
    std::lock_guard g(lock);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].object, background);
    EXPECT_FALSE(heard[0].onMain);
    EXPECT_EQ(heard[1].object, main.get());
    EXPECT_TRUE(heard[1].onMain);
    EXPECT_EQ(heard[1].chfName, QStringLiteral("Franken")); // merged before announced
}

TEST_F(AccountsPackageTest, ChangesDropListsAndPostDidChange)
{
    const QString path = makeDocument(std::nullopt);
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
    // This first call is part of the test: it has the package build the list of currencies.
    // Without it there would be no old list to drop, and the size of two below would prove
    // nothing.
    EXPECT_EQ(package->orderedActiveCurrencies().size(), 1);
    NotificationRecorder recorder(package.get());
    QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"),
                                   package->managedObjectContext(), nullptr);
    package->managedObjectContext()->processPendingChanges();
    // One insertion must give exactly one notification once the pending changes are processed,
    // even without a save.
    EXPECT_EQ(recorder.names, QStringList{QStringLiteral("QVTAccountsPackageDidChange")});
    EXPECT_EQ(package->orderedActiveCurrencies().size(), 2);
}

// Sets up the types twice, counts them in the store and then watches the fetch counter to tell
// answers from the cache apart from real fetches.
TEST_F(AccountsPackageTest, TransactionTypesComeFromTheResourceAndAreCached)
{
    const QString path = makeDocument(std::nullopt);
    auto package = makeDocumentPackage();
    ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
    ASSERT_TRUE(package->setupDefaultTransactionTypes());
    ASSERT_TRUE(package->setupDefaultTransactionTypes()); // updates, never duplicates
    ASSERT_TRUE(package->save(nullptr));

    Error error;
    EXPECT_EQ(package->managedObjectContext()->countForFetchRequest(FetchRequest(QStringLiteral("TransactionType")), &error),
              21);
    for (const QString &identifier : QVTTransactionType::knownIdentifiers())
        EXPECT_NE(package->transactionTypeForIdentifier(identifier), nullptr) << identifier.toStdString();

    // The counter's steps below: Barter is unknown and asked for twice but fetched once (+1),
    // since the miss is remembered too. The null identifier is not remembered and costs a fetch
    // each time (+3). After the reset Barter has to be fetched again (+4).
    const int before = package->transactionTypeFetchCount();
    EXPECT_EQ(package->transactionTypeForIdentifier(QStringLiteral("Barter")), nullptr);
    EXPECT_EQ(package->transactionTypeForIdentifier(QStringLiteral("Barter")), nullptr);
    EXPECT_EQ(package->transactionTypeFetchCount(), before + 1);
    package->transactionTypeForIdentifier(QString());
    package->transactionTypeForIdentifier(QString());
    EXPECT_EQ(package->transactionTypeFetchCount(), before + 3);
    package->resetTransactionTypeCache();
    package->transactionTypeForIdentifier(QStringLiteral("Barter"));
    EXPECT_EQ(package->transactionTypeFetchCount(), before + 4);

    const QList<QVTTransactionType *> cash = package->orderedCashTransactionTypes();
    EXPECT_EQ(cash.size(), 8);
    // Starts at the second entry and compares each with the one before it, so equal values may
    // stand next to each other but none may fall.
    for (int i = 1; i < cash.size(); ++i)
        EXPECT_LE(cash[i - 1]->securityRelated(), cash[i]->securityRelated());
    for (QVTTransactionType *type : cash)
        EXPECT_FALSE(type->securityRequired()) << type->name().toStdString();
}

namespace {

// A document's answer to a change of its package while it is open to be read.
class AnsweringDelegate : public QVTAccountsPackageDelegate
{
public:
    explicit AnsweringDelegate(std::function<bool(Error *)> answer) : m_answer(std::move(answer)) { }
    void accountsPackageDidSave(QVTAccountsPackage *) override { }
    // Called when a change is about to be written to a package that is open to be read. True lets
    // the save go on, false stops it, and the error then has to be set by the answer.
    bool accountsPackageMayWriteChange(QVTAccountsPackage *, Error *error) override
    {
        ++asked;
        return m_answer(error);
    }
    // Counts the questions, so that a test can tell one question per save from none or from
    // several.
    int asked = 0;

private:
    std::function<bool(Error *)> m_answer;
};

// Joins the store file and the log beside it. SQLite can put a change into the -wal file first and
// leave the store file as it is, so comparing the store alone could miss a write. A missing log
// counts as empty.
QByteArray storeAndLog(const QString &package)
{
    const QString store = QVTAccountsPackage::accountsDataURLPathForPackageAtPath(package);
    return readBytes(store) + readBytes(store + QStringLiteral("-wal"));
}

// Opens the document with a new package, so it sees only what is on the disk. False can also mean
// that the open itself failed; true needs both the open and the currency.
bool holdsEuro(const QString &package)
{
    auto reader = makeDocumentPackage();
    return reader->readFromURL(package, std::nullopt, nullptr)
        && QVTCurrency::currencyForCurrencyCode(QStringLiteral("EUR"), reader->managedObjectContext()) != nullptr;
}

} // namespace

// A package open to be read (as an open that found it cannot be written
// makes it) writes a change only where its delegate lets it: without one, or
// when the person takes the change back, the save fails and writes nothing;
// once the delegate saved the document as a copy, the change is written
// there, a scratch pad's as well as the package's own.
TEST_F(AccountsPackageTest, AChangeOfAPackageOpenToBeReadIsWrittenOnlyWhereItsDelegateLetsIt)
{
    // What the delegate does when it is asked: there is none, it refuses as if the person had
    // taken the change back, or it saves the document as a copy and agrees.
    enum class Answer { NoDelegate, TakenBack, Copied };
    struct Case
    {
        const char *name;
        QVTReadOnlyCause cause;
        Answer answer;
        bool inScratchPad;
        // Null in the cases with a delegate, and read only in the branch for NoDelegate.
        const char *sentence; // the save's sentence without a delegate
    };
    const Case cases[] = {
        {"its folder", QVTReadOnlyCause::Folder, Answer::NoDelegate, false,
         "“Household” can't be changed, because you can't write to its folder."},
        {"its store file", QVTReadOnlyCause::StoreFile, Answer::NoDelegate, false,
         "“Household” can't be changed, because you can't write to it."},
        {"a full disk", QVTReadOnlyCause::DiskFull, Answer::NoDelegate, true,
         "“Household” can't be changed, because its disk is full."},
        {"taken back", QVTReadOnlyCause::Folder, Answer::TakenBack, false, nullptr},
        {"saved as a copy", QVTReadOnlyCause::Folder, Answer::Copied, false, nullptr},
        {"a scratch pad's change, saved as a copy", QVTReadOnlyCause::StoreFile, Answer::Copied, true, nullptr},
    };
    int n = 0;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Each case gets a folder of its own. The document can then be called Household every
        // time, as the sentences expect, and the place for the copy is still free.
        const QString folder = QStringLiteral("case%1").arg(++n);
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(folder));
        const QString path = makeDocument(std::nullopt, folder + QStringLiteral("/Household.mirvodoc"));
        const QString copy = documentPath(folder + QStringLiteral("/Copy.mirvodoc"));
        auto package = makeDocumentPackage();
        ASSERT_TRUE(package->readFromURL(path, std::nullopt, nullptr));
        // The open itself finds a document that can be written. The cause is then set by hand, so
        // the test needs no folder without write permission and no full disk.
        EXPECT_FALSE(package->isReadOnly());
        package->setReadOnly(each.cause);
        // The copy is made through the main package even when the change sits in a scratch pad.
        // The pad's own save continues only after this has returned true.
        AnsweringDelegate delegate([&](Error *error) {
            if (each.answer == Answer::Copied)
                return package->writeToURL(copy, error);
            setError(error, qvtMakeErrorChangeTakenBack());
            return false;
        });
        if (each.answer != Answer::NoDelegate)
            package->setDelegate(&delegate);
        // Made after the cause was set, as the pad is expected to start out with the same cause as
        // the package it comes from.
        const auto scratch = each.inScratchPad ? package->makeScratchPadAccountsPackage() : nullptr;
        QVTAccountsPackage &changed = scratch ? *scratch : *package;
        EXPECT_EQ(changed.readOnlyCause(), each.cause) << "a copy of the package answers as the package";
        ASSERT_TRUE(QVTCurrency::insertNewCurrency(QStringLiteral("EUR"), QStringLiteral("Euro"), QStringLiteral("€"),
                                                   changed.managedObjectContext(), nullptr));
        // Taken after the insertion and right before the save, so any difference found afterwards
        // was written by the save. This holds for the copied cases too, where only the copy may
        // change.
        const QByteArray before = storeAndLog(path);

        Error error;
        const bool saved = changed.save(&error);
        EXPECT_EQ(storeAndLog(path), before) << "the document's own files are not written";
        EXPECT_FALSE(holdsEuro(path));
        switch (each.answer) {
        case Answer::NoDelegate:
            EXPECT_FALSE(saved);
            EXPECT_EQ(error.code(), QVTAccountsPackageReadOnly);
            EXPECT_EQ(error.localizedDescription(), QString::fromUtf8(each.sentence));
            break;
        case Answer::TakenBack:
            EXPECT_FALSE(saved);
            EXPECT_EQ(delegate.asked, 1);
            // The error set by the delegate has to reach the caller of save unchanged in kind, so
            // that a change taken back can be told apart from a real failure.
            EXPECT_TRUE(qvtIsChangeTakenBack(error)) << error.localizedDescription().toStdString();
            break;
        case Answer::Copied:
            EXPECT_TRUE(saved) << error.localizedDescription().toStdString();
            // writeToURL runs inside the delegate's answer and writes as well. It must not lead to
            // a second question, or the two would call each other.
            EXPECT_EQ(delegate.asked, 1);
            EXPECT_FALSE(package->isReadOnly()) << "the copy may be written";
            EXPECT_EQ(package->packageURL(), QDir::cleanPath(copy));
            EXPECT_TRUE(holdsEuro(copy)) << "the change is in the copy";
            break;
        }
        package->setDelegate(nullptr);
    }
}
