// A password protects what a document holds, not only its window: with one,
// no file of the package says a payee, a memo, an amount or an account name,
// in any encoding; setting, changing and removing it write the package anew,
// and a process killed at any moment of that leaves the old document or the
// new one, whole. A wrong password changes no byte.
#include "LedgerTestSupport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTTransactionFileAttachment.h"

#include "store/FetchRequest.h"
#include "store/SealedData.h"
#include "store/StoreKey.h"

#include "KilledChild.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>


#include <chrono>
#include <map>
#include <random>

using namespace mirvo;

namespace {

// Fills a document with a few recognisable texts, then treats the package as a folder of bytes and
// searches, compares or copies its files around password changes. Three helpers carry the tests:
// snapshot reads the files, secretsIn looks for the known texts, and bookDigest reduces the line
// items to one hash that must stay the same through any change of password. Files are mostly
// examined after the package object has been released, so that what is on disk is final. The last
// test runs the change in a child process, kills it after a random delay and opens what is left.
const QString kAccountName = QStringLiteral("Marguerite Savings");
const QString kPayee = QStringLiteral("Zanzibar Bakery");
const QString kMemo = QStringLiteral("birthday cake for Ottoline");
// Written without a sign, so the search finds it inside "-4817.29" as booked by the fixture too.
const QString kAmount = QStringLiteral("4817.29");
// Contains the payee and the amount, so an attachment left in plain form is caught by the same
// search as the store.
const QByteArray kAttachmentText = QByteArrayLiteral("Receipt: Zanzibar Bakery, one cake, 4817.29");

using Snapshot = std::map<QString, QByteArray>;

// Keyed by path relative to the folder, so snapshots of different folders can be compared and
// copied. Hidden files are included, since a leftover under a hidden name would matter just as
// much.
Snapshot snapshot(const QString &folder)
{
    Snapshot files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files[QDir(folder).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
}

// The secrets of the fixture found in `bytes`, in UTF-8, UTF-16 (both byte
// orders) and Latin-1, and the amount also in the store's decimal encoding's
// digits.
QStringList secretsIn(const QByteArray &bytes)
{
    QStringList found;
    for (const QString &secret : {kAccountName, kPayee, kMemo, kAmount}) {
        // utf16() gives the host's byte order. The loop below swaps each pair of bytes for the
        // other order, so both are searched whatever the host is.
        QByteArray utf16le(reinterpret_cast<const char *>(secret.utf16()), secret.size() * 2);
        QByteArray utf16be = utf16le;
        for (qsizetype i = 0; i + 1 < utf16be.size(); i += 2)
            std::swap(utf16be[i], utf16be[i + 1]);
        if (bytes.contains(secret.toUtf8()) || bytes.contains(utf16le) || bytes.contains(utf16be)
            || bytes.contains(secret.toLatin1()))
            found.append(secret);
    }
    if (bytes.contains(QByteArrayLiteral("481729")))
        found.append(QStringLiteral("481729"));
    return found;
}

// Each finding is prefixed with the file's name, so a failed comparison shows where the text was
// found.
QStringList secretsInPackage(const QString &folder)
{
    QStringList found;
    for (const auto &[name, bytes] : snapshot(folder)) {
        for (const QString &secret : secretsIn(bytes))
            found.append(name + QStringLiteral(": ") + secret);
    }
    return found;
}

// Every line item with its account and payee, as text, sorted, hashed.
QByteArray bookDigest(QVTAccountsPackage &package, qint64 *count)
{
    FetchRequest request(QStringLiteral("LineItem"));
    Error error;
    QStringList rows;
    for (ManagedObject *object : package.managedObjectContext()->executeFetchRequest(request, &error)) {
        auto *line = static_cast<QVTLineItem *>(object);
        // A line item without an account or transaction yields empty fields, so uncategorised
        // sides are part of the digest too.
        rows.append(QStringLiteral("%1|%2|%3|%4")
                        .arg(line->account() ? line->account()->name() : QString(),
                             line->transaction() ? line->transaction()->title() : QString(),
                             line->transactionAmount().toString(), line->memo()));
    }
    // The fetch asks for no order, so the rows are sorted; otherwise equal books could give
    // different hashes.
    rows.sort();
    *count = rows.size();
    return QCryptographicHash::hash(rows.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256);
}

// Gives 0 when the document opens, the code itself for an error of the account model, and the
// negated code for other domains, so that a foreign error 4 cannot pass for the expected one. A
// password of nullopt means none at all, which is not the same as an empty string.
int readCode(const QString &path, const std::optional<QString> &password)
{
    auto package = makeDocumentPackage();
    Error error;
    if (package->readFromURL(path, password, &error))
        return 0;
    return error.domain() == QLatin1String(QVTAccountModelErrorsDomain) ? error.code() : -error.code();
}

class DocumentProtectionTest : public LedgerTest
{
protected:
    // The fixture's book: an account, a payee, a memo and an amount to look
    // for, an attached receipt that names them, and enough transactions that
    // writing the store anew takes a while.
    void fillBook(int transactions)
    {
        QVTPrimaryAccount *savings = account(kAccountName);
        QVTCategory *food = category(QStringLiteral("Cakes"));
        QVTLineItem *cake = book(savings, dayAt(2025, 3, 14), "-4817.29", food);
        cake->transaction()->setTitle(kPayee);
        cake->setMemo(kMemo);
        const QString group = QString::fromLatin1(kQVTTransactionAttachmentsGroup);
        // The package supplies the path and does the writing, so the receipt is stored in the form
        // the document has at that moment, plain or sealed.
        const QString receipt = package->packageURLForFileName(QStringLiteral("receipt.txt"), group, true);
        ASSERT_TRUE(package->writePackageFile(receipt, kAttachmentText, nullptr));
        // The file id is what ties the stored file to the transaction.
        cake->transaction()->transactionFileAttachmentCreate(true)->setFileID(QStringLiteral("receipt.txt"));
        QVTPrimaryAccount *checking = account(QStringLiteral("Everyday"));
        // Spreads the bookings over 2020 to 2024 with days up to 28, which exist in every month.
        // For n = 29 that is June 2, 2024 with an amount of -30. Amounts run from -1 to -300, so
        // none of them can be mistaken for the one searched for.
        for (int n = 0; n < transactions; ++n)
            book(checking, dayAt(2020 + n % 5, 1 + n % 12, 1 + n % 28), QByteArray::number(-1 - n % 300).constData(), food);
        Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }

    // A missing or unreadable attachment comes back as empty bytes, so the comparison with the
    // expected text fails in an ordinary way.
    QByteArray attachmentBytes(QVTAccountsPackage &p)
    {
        const QString path = p.packageURLForFileName(QStringLiteral("receipt.txt"),
                                                     QString::fromLatin1(kQVTTransactionAttachmentsGroup), false);
        return p.contentsOfPackageFile(path).value_or(QByteArray());
    }
};

} // namespace

TEST_F(DocumentProtectionTest, AProtectedPackageSaysNothingOfTheBooksInAnyFile)
{
    fillBook(50);
    // Control for the searches below: finding nothing later means something only if the same
    // search finds the texts now.
    ASSERT_FALSE(secretsInPackage(documentPath()).isEmpty()) << "the fixture's secrets are readable before";
    Error error;
    ASSERT_TRUE(package->setPassword(QStringLiteral("Tr0ub4dor&3"), &error)) << error.localizedDescription().toStdString();
    // More work after the password: new saves, a new attachment, new settings.
    QVTLineItem *more = book(account(QStringLiteral("Second ") + kAccountName), dayAt(2025, 4, 1), "-4817.29");
    more->setMemo(kMemo);
    package->setSettingsObject(kPayee, QStringLiteral("lastPayeeShown"));
    const QString picture = package->packageURLForFileName(QStringLiteral("more.txt"),
                                                           QString::fromLatin1(kQVTTransactionAttachmentsGroup), true);
    ASSERT_TRUE(package->writePackageFile(picture, kAttachmentText, nullptr));
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    // Searched once with the package open and once after it is released, so files that exist only
    // during use are covered too.
    EXPECT_EQ(secretsInPackage(documentPath()), QStringList()) << "while open";
    qint64 count = 0;
    // Taken after the extra booking, so the reopened document has to contain the later work as
    // well.
    const QByteArray digest = bookDigest(*package, &count);
    package.reset();
    EXPECT_EQ(secretsInPackage(documentPath()), QStringList()) << "after closing";

    // Readers of a file name get a copy opened outside the package.
    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(documentPath(), QStringLiteral("Tr0ub4dor&3"), &error));
    qint64 reread = 0;
    // Protection must not cost anything: line items, attachment and setting all have to come back
    // unchanged with the right password.
    EXPECT_EQ(bookDigest(*reopened, &reread), digest);
    EXPECT_EQ(attachmentBytes(*reopened), kAttachmentText);
    EXPECT_EQ(reopened->settingsObjectForKey(QStringLiteral("lastPayeeShown")).toString(), kPayee);
    const QString readable = reopened->readablePathForPackageFile(picture);
    ASSERT_FALSE(readable.isEmpty());
    // A readable copy inside the package folder would put the plain text back among the very files
    // searched above.
    EXPECT_FALSE(readable.startsWith(documentPath()));
    QFile copy(readable);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), kAttachmentText);
    // Releasing the package is what removes the copy, so its contents have to be read before this
    // line.
    reopened.reset();
    EXPECT_FALSE(QFileInfo::exists(readable)) << "the opened copy goes with the package";
}

TEST_F(DocumentProtectionTest, AWrongOrMissingPasswordIsRefusedAndChangesNoByte)
{
    fillBook(10);
    ASSERT_TRUE(package->setPassword(QStringLiteral("right"), nullptr));
    package.reset();
    // Taken once the package is closed, so its own writing cannot be confused with changes made by
    // the attempts.
    const Snapshot before = snapshot(documentPath());
    // No password, an empty one, one that differs in case and one with a trailing space: passwords
    // are compared exactly, without trimming or folding case.
    for (const std::optional<QString> &attempt :
         {std::optional<QString>(), std::optional<QString>(QString()), std::optional<QString>(QStringLiteral("Right")),
          std::optional<QString>(QStringLiteral("right "))}) {
        SCOPED_TRACE(attempt ? attempt->toStdString() : "no password");
        EXPECT_EQ(readCode(documentPath(), attempt), 4) << "the invalid-password error";
        // A fresh object, separate from the fixture's, which was released above. It is only given
        // the location, so validPassword is tested without a read before it.
        auto package = makeDocumentPackage();
        package->setPackageURL(documentPath());
        EXPECT_FALSE(package->validPassword(attempt));
        // Compared after both the failed read and the failed check, so neither may touch a file,
        // not even to note the attempt.
        EXPECT_TRUE(snapshot(documentPath()) == before);
    }
    // The failed attempts must not have locked out the right password.
    EXPECT_EQ(readCode(documentPath(), QStringLiteral("right")), 0);
}

// Set, change, remove: each leaves the books whole and in the form it asks.
TEST_F(DocumentProtectionTest, SettingChangingAndRemovingThePasswordWriteThePackageAnew)
{
    fillBook(30);
    qint64 count = 0;
    const QByteArray digest = bookDigest(*package, &count);
    package.reset();
    // nullopt stands for no password on either side of the step.
    struct Step
    {
        std::optional<QString> from, to;
    };
    // The steps form a chain on the same document: each starts from the password the one before it
    // left, so they cannot be reordered one by one.
    const Step steps[] = {
        {std::nullopt, QStringLiteral("first")},
        {QStringLiteral("first"), QStringLiteral("second")},
        {QStringLiteral("second"), std::nullopt},
        {std::nullopt, QString()}, // the empty password protects too
        {QString(), std::nullopt},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE((step.from ? step.from->toStdString() : "none") + " -> " + (step.to ? step.to->toStdString() : "none"));
        {
            // The block releases this package before the files are examined.
            auto p = makeDocumentPackage();
            Error error;
            ASSERT_TRUE(p->readFromURL(documentPath(), step.from, &error)) << error.localizedDescription().toStdString();
            ASSERT_TRUE(p->setPassword(step.to, &error)) << error.localizedDescription().toStdString();
            ASSERT_TRUE(p->save(&error));
        }
        const QString store = QDir(documentPath()).filePath(QStringLiteral("accountsData.mirvo"));
        // Converting the optional to bool asks whether there is a password, not whether it has
        // characters, so the step to the empty password expects an encrypted store too.
        EXPECT_EQ(StoreKey::isEncryptedStore(store), bool(step.to));
        EXPECT_EQ(secretsInPackage(documentPath()).isEmpty(), bool(step.to));
        for (const auto &[name, bytes] : snapshot(documentPath())) {
            EXPECT_FALSE(name.contains(QStringLiteral(".backup"))) << "no copy of an older form stays: " << name.toStdString();
            // Attachments and the settings file are sealed one by one; the store has its own check
            // above.
            if (name.startsWith(QLatin1String(kQVTTransactionAttachmentsGroup)) || name == QLatin1String("settings.data"))
                EXPECT_EQ(SealedData::isSealed(bytes), bool(step.to)) << name.toStdString();
        }
        // Applies only when one password replaces another. After removal the document opens
        // without one, and before the first there was none to refuse.
        if (step.from && step.to)
            EXPECT_EQ(readCode(documentPath(), step.from), 4) << "the old password opens nothing";
        auto p = makeDocumentPackage();
        ASSERT_TRUE(p->readFromURL(documentPath(), step.to, nullptr));
        EXPECT_EQ(p->hasPassword(), bool(step.to));
        qint64 reread = 0;
        // Compared with the digest from before the first step, so a loss in any step would show in
        // the ones after it as well.
        EXPECT_EQ(bookDigest(*p, &reread), digest);
        EXPECT_EQ(attachmentBytes(*p), kAttachmentText);
    }
}

// A process killed at any moment of setting, changing or removing the
// password leaves a package that opens, with the old password or the new
// one, with every line item and the attachment.
TEST_F(DocumentProtectionTest, KilledAtAnyMomentOfAPasswordChangeThePackageOpensWhole)
{
    // A large book makes the change take long enough for kills to land inside it.
    fillBook(3000);
    qint64 count = 0;
    const QByteArray digest = bookDigest(*package, &count);
    package.reset();
    // Three folders are used: `lane` is worked on and damaged, `base` keeps the unprotected
    // original, and `pristine` holds the state from which the current change starts.
    const QString lane = documentPath();
    const QString base = lane + QStringLiteral(".base");
    const QString pristine = lane + QStringLiteral(".pristine");
    // Returns nothing because ASSERT_TRUE needs a void function, and a failure there leaves only
    // the lambda.
    auto copyFolder = [](const QString &from, const QString &to) {
        // Emptied first, so files left behind by a killed run cannot mix with the fresh copy.
        QDir(to).removeRecursively();
        for (const auto &[name, bytes] : snapshot(from)) {
            // A snapshot lists files and not folders, so the folders have to be made on the way.
            QDir().mkpath(QFileInfo(QDir(to).filePath(name)).path());
            QFile out(QDir(to).filePath(name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
    };
    struct Change
    {
        const char *name;
        std::optional<QString> before, after;
    };
    const Change changes[] = {
        {"set", std::nullopt, QStringLiteral("new")},
        {"change", QStringLiteral("old"), QStringLiteral("new")},
        {"remove", QStringLiteral("old"), std::nullopt},
    };
    copyFolder(lane, base);
    // The fixed seed makes the generator's sequence repeatable, though the delays still depend on
    // the time measured below.
    std::mt19937 random(20261224);
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        // The package as it is before the change.
        copyFolder(base, pristine);
        // `base` has no password, so for "change" and "remove" the old one has to be set on the
        // copy first.
        if (change.before) {
            auto p = makeDocumentPackage();
            ASSERT_TRUE(p->readFromURL(pristine, std::nullopt, nullptr));
            ASSERT_TRUE(p->setPassword(change.before, nullptr));
        }
        auto changeTime = std::chrono::microseconds::max();
        // Opening and changing are timed together, as the child does both, and the faster of two
        // runs is kept so that one slow start does not stretch the delays.
        for (int run = 0; run < 2; ++run) {
            copyFolder(pristine, lane);
            const auto began = std::chrono::steady_clock::now();
            auto p = makeDocumentPackage();
            ASSERT_TRUE(p->readFromURL(lane, change.before, nullptr));
            ASSERT_TRUE(p->setPassword(change.after, nullptr));
            changeTime = std::min(changeTime, std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::steady_clock::now() - began));
        }
        // Delays run from 0 to a quarter beyond the measured time plus 1000 microseconds. A change
        // of 40 ms gives up to 40000 × 5 / 4 + 1000 = 51000, so kills fall before, during and just
        // after the change.
        std::uniform_int_distribution<long> delay(0, long(changeTime.count() * 5 / 4) + 1000);
        int killedMidway = 0;
        constexpr int kKills = 30;
        for (int kill = 0; kill < kKills; ++kill) {
            SCOPED_TRACE("kill " + std::to_string(kill));
            // Every kill starts from the same untouched state, so damage cannot add up from one
            // run to the next.
            copyFolder(pristine, lane);
            const testsupport::ChildEnd end = testsupport::runKilledAfter(
                [&] {
                    auto p = makeDocumentPackage();
                    return p->readFromURL(lane, change.before, nullptr) && p->setPassword(change.after, nullptr);
                },
                std::chrono::microseconds(delay(random)));
            ASSERT_NE(end, testsupport::ChildEnd::NotStarted);
            // A child that reports failure was not killed, so it would point to a fault of the
            // change itself and must not count as an interruption.
            ASSERT_NE(end, testsupport::ChildEnd::Failed) << "the change failed on its own";
            // Adds one only if the child was really killed; one that finished before its delay ran
            // out is still checked below.
            killedMidway += end == testsupport::ChildEnd::Killed;

            auto p = makeDocumentPackage();
            Error error;
            // The new password is tried first. If it does not open the document, the old one must,
            // this time in a fresh package object that carries nothing over from the failed read.
            const bool withNew = p->readFromURL(lane, change.after, &error);
            if (!withNew) {
                p = makeDocumentPackage();
                ASSERT_TRUE(p->readFromURL(lane, change.before, &error)) << error.localizedDescription().toStdString();
            }
            qint64 reread = 0;
            // The digest is the same for either outcome, because a password change alters no line
            // item; a mixture of old and new files would fail here or on the attachment.
            ASSERT_EQ(bookDigest(*p, &reread), digest);
            ASSERT_EQ(attachmentBytes(*p), kAttachmentText);
        }
        // 30 / 4 is 7 in whole numbers, so at least 8 of the 30 children must have been killed for
        // each change. Otherwise the loop would mostly have checked finished changes.
        EXPECT_GT(killedMidway, kKills / 4) << "the kills should fall within the changes";
    }
}
