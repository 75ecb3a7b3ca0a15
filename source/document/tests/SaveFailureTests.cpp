// The one box of a failed save, over every cause a save meets: its main
// sentence names the cause in words, and what the store or the file system
// said is only in the details.

#include "QVTSaveFailure.h"

#include "archive/AtomicFile.h"
#include "primary/QVTAccountsPackage.h"
#include "store/SqliteConnection.h"
#include "store/StoreError.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>

using mirvo::Error;

namespace {

// The error of a save of the package at `package`, as the package hands it on.
Error savingAt(Error error, const QString &package)
{
    // The user info entry is how these fixtures tell the presentation which document was being
    // saved. An empty path gives the case of a save that names no document.
    error.setUserInfoValue(QString::fromLatin1(kQVTAccountsPackageSavedPathKey), package);
    return error;
}

// The statement and the database file inside the package go into the error beside SQLite's
// message, as for a real failed insert. The sentence checks therefore have statement text and a
// path that could leak, not just the message.
Error sqlite(int code, const char *message, const QString &package)
{
    return savingAt(mirvo::SqliteConnection::sqliteError(code, QString::fromLatin1(message), QStringLiteral("INSERT INTO Account"),
                                                         QDir(package).filePath(QStringLiteral("accountsData.mirvo"))),
                    package);
}

// `code` is an errno value here, not an SQLite code. The message carries the full path of the
// settings file, so the check for a slash in the sentence has something to catch.
Error fileWrite(int code, const QString &package)
{
    return savingAt(Error(QString::fromLatin1(kFileWriteErrorDomain), code,
                          QStringLiteral("Creating a temporary file beside \"%1/settings.data\" failed").arg(package)),
                    package);
}

} // namespace

TEST(SaveFailure, TheMainSentenceNamesEachCauseInWordsAndTheStoresTextIsOnlyInTheDetails)
{
    // The folder has to be real, because the expected sentence depends on what exists on disk as
    // well as on the code. QTemporaryDir removes it when the test ends.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString here = QDir(home.path()).filePath(QStringLiteral("Household.mirvo"));
    // Only `here` is created. `gone` lies below a folder "Gone" that is not made, so neither the
    // package nor the folder around it exists.
    ASSERT_TRUE(QDir().mkpath(here));
    const QString gone = QDir(home.path()).filePath(QStringLiteral("Gone/Household.mirvo"));

    // The text is kept in a variable because the conflict row uses it twice: as the error's own
    // description, and as the words that may appear only in the details.
    const QString conflictText = QStringLiteral("The row was changed by another save");
    Error conflict(QString::fromLatin1(mirvo::kStoreErrorDomain), mirvo::StoreSaveConflict, conflictText);
    // Some rows differ only in the folder. ENOENT at `gone` must say that the folder no longer
    // exists, while ENOENT at `here` gets the plain sentence without a cause. The
    // SQLITE_IOERR_FSYNC row at `gone` shows that a missing folder comes before the disk error in
    // the choice of sentence.
    const struct
    {
        const char *what;
        Error error;
        QString sentence;
        QString technical; // what only the details may hold
    } cases[] = {
        {"SQLite finds the disk full", sqlite(SQLITE_FULL, "database or disk is full", here),
         QStringLiteral("“Household” could not be saved because the disk is full."), QStringLiteral("database or disk is full")},
        {"the file system finds the disk full", fileWrite(ENOSPC, here),
         QStringLiteral("“Household” could not be saved because the disk is full."), QStringLiteral("temporary file")},
        {"a write the disk refused", sqlite(SQLITE_IOERR_WRITE, "disk I/O error", here),
         QStringLiteral("“Household” could not be saved because its disk could not be written."), QStringLiteral("disk I/O error")},
        {"a store that may not be changed", sqlite(SQLITE_READONLY, "attempt to write a readonly database", here),
         QStringLiteral("“Household” could not be saved because you don't have permission to change it."),
         QStringLiteral("readonly database")},
        {"a store that cannot be opened, its folder gone", sqlite(SQLITE_CANTOPEN, "unable to open database file", gone),
         QStringLiteral("The folder of “Household” no longer exists."), QStringLiteral("unable to open database file")},
        {"a settings file that cannot be made, its folder gone", fileWrite(ENOENT, gone),
         QStringLiteral("The folder of “Household” no longer exists."), QStringLiteral("temporary file")},
        {"a disk error, its folder gone", sqlite(SQLITE_IOERR_FSYNC, "disk I/O error", gone),
         QStringLiteral("The folder of “Household” no longer exists."), QStringLiteral("disk I/O error")},
        {"the package finds its folder gone", qvtMakeErrorPackageFolderLost(gone, true),
         QStringLiteral("The folder of “Household” no longer exists."), gone},
        {"the package finds its store no longer writable, in a folder that is", qvtMakeErrorPackageFolderLost(here, false),
         QStringLiteral("“Household” could not be saved because you don't have permission to change it."), here},
        {"another program saved first", savingAt(conflict, here),
         QStringLiteral("“Household” could not be saved because another window or program saved it first."), conflictText},
        {"a file missing in a folder that is there", fileWrite(ENOENT, here), QStringLiteral("“Household” could not be saved."),
         QStringLiteral("temporary file")},
        {"a damaged store", sqlite(SQLITE_CORRUPT, "database disk image is malformed", here),
         QStringLiteral("“Household” could not be saved."), QStringLiteral("malformed")},
        {"a save that names no document", sqlite(SQLITE_FULL, "database or disk is full", QString()),
         QStringLiteral("The document could not be saved because the disk is full."), QStringLiteral("database or disk is full")},
    };
    // A failed ASSERT ends the whole test, so the rows after it are not run. A failed EXPECT lets
    // the loop go on, and the trace names the row it belongs to.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        ASSERT_TRUE(QVTSaveFailure::isSaveFailure(each.error));
        const Error shown = QVTSaveFailure::forPresentation(each.error);
        EXPECT_EQ(shown.localizedDescription(), each.sentence);
        // A missing details entry turns into an empty string here. The next check then fails,
        // since no row has an empty `technical` text.
        const QString details = shown.userInfo().value(QString::fromLatin1(QVTSaveFailure::kDetailsKey)).toString();
        EXPECT_TRUE(details.contains(each.technical)) << details.toStdString();
        EXPECT_FALSE(shown.localizedDescription().contains(each.technical));
        // This is wider than the check above it: it catches a path in rows whose technical text is
        // only a piece of the store's message.
        EXPECT_FALSE(shown.localizedDescription().contains(QLatin1Char('/'))) << "no path in the sentence";
        // Domain and code stay the failure's own, for whoever tells causes apart.
        EXPECT_EQ(shown.domain(), each.error.domain());
        // A full disk gives the same sentence whether SQLite or the file system met it, so after
        // presentation the two can be told apart only by domain, code and details.
        EXPECT_EQ(shown.code(), each.error.code());
    }
}

// What is in words already passes as it is: a refusal of the model, and
// the sentence of a document that cannot be written, with its own advice.
TEST(SaveFailure, AFailureInWordsAlreadyKeepsItsWords)
{
    // Nothing has to exist at this path: the test only compares the words before and after
    // presentation.
    const Error readOnly = qvtMakeErrorCannotWritePackageAtURL(QStringLiteral("/nowhere/Household.mirvo"), QVTReadOnlyCause::Folder);
    EXPECT_EQ(QVTSaveFailure::forPresentation(readOnly).localizedDescription(), readOnly.localizedDescription());
    // The domain is the same as that of the save conflict in the test above, which is a save
    // failure. The domain alone therefore cannot decide; the code has to be looked at too.
    const Error refused(QString::fromLatin1(mirvo::kStoreErrorDomain), mirvo::StoreValidationValueInvalid,
                        QStringLiteral("The name can't be empty."));
    EXPECT_EQ(QVTSaveFailure::forPresentation(refused).localizedDescription(), refused.localizedDescription());
    EXPECT_FALSE(QVTSaveFailure::isSaveFailure(refused));
}

// A document that goes on elsewhere says what became of the changes; the
// box keeps that advice under the cause.
TEST(SaveFailure, TheAdviceOfWhoMetTheFailureStaysUnderTheSentence)
{
    // `true` stands for a folder that is gone, as in the table above, so the sentence to expect is
    // known. The advice is added before presentation, as whoever met the failure would do.
    Error lost = qvtMakeErrorPackageFolderLost(QStringLiteral("/nowhere/Household.mirvo"), true);
    lost.setUserInfoValue(QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey), QStringLiteral("Kept."));
    const Error shown = QVTSaveFailure::forPresentation(lost);
    EXPECT_EQ(shown.localizedDescription(), QStringLiteral("The folder of “Household” no longer exists."));
    EXPECT_EQ(shown.userInfo().value(QString::fromLatin1(mirvo::kLocalizedRecoverySuggestionErrorKey)).toString(),
              QStringLiteral("Kept."));
}
