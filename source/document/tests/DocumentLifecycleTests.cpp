/*
 * Takes documents through opening, autosaving, undo, closing, the wording of errors and the
 * download commands. Real packages in a temporary home are opened through the shared document
 * controller, and scripted answers replace the dialogs. Much of the work follows an edit only when
 * the event loop runs, so the tests let it turn before they look at save counts, undo steps or the
 * package's lists. Where the saved contents matter, a separate package reads the file back, and
 * where a document should go away, a QPointer shows that it was deleted.
 */
#include "DocumentTestSupport.h"

#include "QVTAccountsViewControllerBase.h"
#include "CannedHttpServer.h"
#include "QVTProgressDisplay.h"
#include "QVTMainAccountsWindowController.h"
#include "QVTValidationErrors.h"
#include "QVTWindowController.h"

#include "archive/PropertyList.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTSecurity.h"
#include "securities/QVTCurrencyExchangeRate.h"
#include "securities/QVTCurrencyExchangeRateUpdater.h"
#include "securities/QVTSecurityQuoteUpdater.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/StoreError.h"
#include "store/UndoManager.h"

#include <QAction>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace mirvo;

namespace {

int countOf(ManagedObjectContext *context, const char *entity)
{
    Error error;
    return int(context->executeFetchRequest(FetchRequest(QString::fromLatin1(entity)), &error).size());
}

// The insertion goes into the document's context and is not saved here; that is left to the
// autosave or to a save by the test. A failing ASSERT_TRUE leaves this helper only, and the
// calling test continues.
void insertCurrency(AccountsDocument *document, const QString &code)
{
    Error error;
    ASSERT_TRUE(QVTCurrency::insertNewCurrency(code, code + QStringLiteral(" name"), code, document->managedObjectContext(),
                                               &error))
        << error.localizedDescription().toStdString();
}

// A window of the document other than the main one, answering the commit
// request as told and noting the order in which it was asked.
class RecordingWindowController : public QVTWindowController
{
public:
    RecordingWindowController(QString name, bool commits, QStringList *log)
        : m_name(std::move(name)), m_commits(commits), m_log(log)
    {
    }
    bool commitEditing() override
    {
        // The name is logged before the answer is given, so a refusal is recorded as well and the
        // log shows how far the round of questions went.
        m_log->append(m_name);
        return m_commits;
    }

protected:
    QWidget *loadWindow() override { return new QWidget; }

private:
    QString m_name;
    bool m_commits;
    QStringList *m_log;
};

// The main window's content, answering the commit request as told.
class RecordingContent : public QVTAccountsViewControllerBase
{
public:
    RecordingContent(bool commits, QStringList *log) : m_commits(commits), m_log(log) { }
    bool commitEditing() override
    {
        m_log->append(QStringLiteral("main"));
        return m_commits;
    }

protected:
    QWidget *makeView() override { return new QWidget; }

private:
    bool m_commits;
    QStringList *m_log;
};

// ASSERT_ macros need a function that returns void, so a failure is noted with EXPECT_NE and the
// null pointer is handed back for the caller to check.
AccountsDocument *openDocument(const QString &path, bool display = true)
{
    Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(path, display, &error);
    EXPECT_NE(document, nullptr) << error.localizedDescription().toStdString();
    return document;
}

// Rewrites the model version recorded in a store's metadata.
void setStoreModelVersion(const QString &storePath, const QString &version)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT plist FROM _metadata WHERE id = 1", -1, &read, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    // The blob's memory belongs to the statement and is gone after sqlite3_finalize(), so the
    // bytes are copied first.
    const QByteArray blob(static_cast<const char *>(sqlite3_column_blob(read, 0)), sqlite3_column_bytes(read, 0));
    sqlite3_finalize(read);
    Error error;
    QVariantMap metadata = PropertyList::read(blob, &error).toMap();
    ASSERT_FALSE(metadata.isEmpty());
    // The version stands in two places, under its own metadata key and inside the model
    // description. Both are rewritten so that the store does not contradict itself.
    metadata.insert(QString::fromLatin1(kStoreModelVersionIdentifierKey), version);
    QVariantMap description = metadata.value(QString::fromLatin1(kStoreModelDescriptionKey)).toMap();
    ASSERT_FALSE(description.isEmpty());
    description.insert(QStringLiteral("versionIdentifier"), version);
    metadata.insert(QString::fromLatin1(kStoreModelDescriptionKey), description);
    const QByteArray written = PropertyList::write(metadata, PropertyList::Format::Binary, &error);
    sqlite3_stmt *update = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE _metadata SET plist = ? WHERE id = 1", -1, &update, nullptr), SQLITE_OK);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does not depend
    // on how long the array lives.
    sqlite3_bind_blob(update, 1, written.constData(), int(written.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
    // A connection with an unfinished statement cannot be closed by sqlite3_close(), so the
    // statement goes first.
    sqlite3_finalize(update);
    sqlite3_close(db);
}

} // namespace

// Two insertions with no turn of the event loop between them belong to one pass and must lead to
// one save. The count is compared with the one read after opening has settled, so saves made while
// opening do not matter.
TEST(DocumentAutosaveTest, EditsOfOnePassSaveOnceAndNotDuringTheClosingSync)
{
    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = openDocument(makeDocumentPackage(home.path(QStringLiteral("Home.mirvo"))));
    ASSERT_TRUE(document);
    QTest::qWait(20);
    const int before = document->saveCount();
    EXPECT_FALSE(document->isDocumentEdited());

    insertCurrency(document, QStringLiteral("EUR"));
    insertCurrency(document, QStringLiteral("CHF"));
    ASSERT_TRUE(waitFor([&] { return document->saveCount() > before; }));
    // The wait above ends at the first save. These further 50 ms give a second save time to
    // happen; without them the exact count below could pass too early.
    QTest::qWait(50);
    EXPECT_EQ(document->saveCount(), before + 1);
    EXPECT_FALSE(document->isDocumentEdited());

    // The saved store holds both: read it with a package of its own.
    auto reader = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    Error error;
    ASSERT_TRUE(reader->readFromURL(document->fileURL(), std::nullopt, &error));
    EXPECT_TRUE(QVTCurrency::currencyForCurrencyCode(QStringLiteral("EUR"), reader->managedObjectContext(), nullptr));
    EXPECT_TRUE(QVTCurrency::currencyForCurrencyCode(QStringLiteral("CHF"), reader->managedObjectContext(), nullptr));

    // While the closing sync runs, changes count for nothing.
    document->setCloseAfterSyncing(true);
    // The flag alone puts the document in the state of its closing sync; no sync is started here.
    // JPY is then in the context, yet it must neither raise the save count nor mark the document
    // as edited.
    insertCurrency(document, QStringLiteral("JPY"));
    QTest::qWait(50);
    EXPECT_EQ(document->saveCount(), before + 1);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(interaction.errors.empty());
}

// One named step is done, undone and redone. After each move the test looks at the live context or
// the menu commands and then waits until the file on disk agrees.
TEST(DocumentUndoTest, UndoAndRedoTakeTheNamedStepBackAndTheAutosaveKeepsIt)
{
    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = openDocument(makeDocumentPackage(home.path(QStringLiteral("Undo.mirvo"))));
    ASSERT_TRUE(document);
    QTest::qWait(20);
    // Each call reads the file with a new package, so it sees what was saved and not what the open
    // document holds. That makes it fit for polling in waitFor().
    const auto saved = [&](const QString &code) {
        auto reader = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        Error error;
        EXPECT_TRUE(reader->readFromURL(document->fileURL(), std::nullopt, &error));
        return QVTCurrency::currencyForCurrencyCode(code, reader->managedObjectContext(), nullptr) != nullptr;
    };
    QAction item;
    EXPECT_FALSE(document->validateAction(QStringLiteral("undo:"), false)); // nothing done yet

    insertCurrency(document, QStringLiteral("EUR"));
    // The name has to be set before the pass ends, because the step closes with the pass. It then
    // appears in both menu titles, "Undo Paste" and "Redo Paste".
    document->managedObjectContext()->undoManager()->setActionName(QStringLiteral("Paste"));
    QTest::qWait(0); // the pass ends, and with it the step
    ASSERT_TRUE(document->validateAction(QStringLiteral("undo:"), false));
    EXPECT_FALSE(document->validateAction(QStringLiteral("redo:"), false));
    document->updateItemForAction(QStringLiteral("undo:"), &item);
    EXPECT_EQ(item.text(), QStringLiteral("Undo Paste"));
    ASSERT_TRUE(waitFor([&] { return saved(QStringLiteral("EUR")); }));

    document->performAction(QStringLiteral("undo:"), &item);
    EXPECT_FALSE(QVTCurrency::currencyForCurrencyCode(QStringLiteral("EUR"), document->managedObjectContext(), nullptr));
    ASSERT_TRUE(document->validateAction(QStringLiteral("redo:"), false));
    document->updateItemForAction(QStringLiteral("redo:"), &item);
    EXPECT_EQ(item.text(), QStringLiteral("Redo Paste"));
    // Undo is a change like any other for the autosave: EUR leaves the file again although nobody
    // asked for a save.
    EXPECT_TRUE(waitFor([&] { return !saved(QStringLiteral("EUR")); }));

    document->performAction(QStringLiteral("redo:"), &item);
    EXPECT_TRUE(QVTCurrency::currencyForCurrencyCode(QStringLiteral("EUR"), document->managedObjectContext(), nullptr));
    EXPECT_TRUE(waitFor([&] { return saved(QStringLiteral("EUR")); }));
    EXPECT_TRUE(interaction.errors.empty());
}

// Runs 400 rounds of insert and save on the test's thread against 400 background packages made on
// another. It passes when each save succeeds and neither side blocks the other for good.
TEST(DocumentAutosaveTest, SavesRunWhileAnotherThreadMakesBackgroundPackages)
{
    TempHome home;
    ScriptedInteraction interaction;
    AccountsDocument *document = openDocument(makeDocumentPackage(home.path(QStringLiteral("Home.mirvo"))));
    ASSERT_TRUE(document);
    QVTAccountsPackage *package = document->accountsPackage();

    // A deadlock cannot fail an assertion: the watchdog ends the run instead.
    std::atomic<bool> finished = false;
    std::thread watchdog([&] {
        // 600 sleeps of 100 ms allow the work about a minute. Short sleeps instead of one long one
        // let the thread notice the end soon, so the final join() does not wait out the full
        // minute.
        for (int waited = 0; waited < 600 && !finished; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!finished) {
            std::fputs("saving and making background packages deadlocked\n", stderr);
            // A deadlocked thread can never be joined, so the whole process is ended.
            std::abort();
        }
    });
    std::thread calculations([&] {
        for (int i = 0; i < 400; ++i)
            EXPECT_TRUE(package->makeBackgroundAccountsPackage());
    });
    int saves = 0;
    for (int i = 0; i < 400; ++i) {
        Error error;
        // Two digits in base 36 give 1296 different codes, more than the 400 needed: 0 becomes
        // X00, 35 becomes X0Z, 36 becomes X10 and 399 becomes XB3. No code repeats, so each round
        // inserts a new currency.
        insertCurrency(document, QStringLiteral("X%1").arg(i, 2, 36, QLatin1Char('0')).toUpper());
        saves += document->saveDocument(&error) ? 1 : 0;
    }
    calculations.join();
    // Set only after the other thread has been joined, so the watchdog covers the saving loop and
    // that join too.
    finished = true;
    watchdog.join();
    EXPECT_EQ(saves, 400);
    EXPECT_FALSE(document->isDocumentEdited());
}

// A close request passes three points in order: the child window's commit, the main window's
// commit and the save question. Each refusing row stops at one of them, and `asked` and
// `questions` state how far the request may have come. A child that refuses, for example, leaves
// "child" alone in the log and no save question.
TEST(DocumentCloseTest, ANoAtAnyStepKeepsTheDocumentOpenAndTheMainWindowIsAskedLast)
{
    const struct
    {
        const char *name;
        bool childCommits;
        bool mainCommits;
        bool edited;
        QVTUserInteraction::SaveChangesAnswer answer;
        bool closes;
        QStringList asked;
        int questions;
    } cases[] = {
        {"a child window refuses", false, true, false, QVTUserInteraction::SaveChangesAnswer::Save, false, {"child"}, 0},
        {"the main window refuses", true, false, false, QVTUserInteraction::SaveChangesAnswer::Save, false,
         {"child", "main"}, 0},
        {"the save question is cancelled", true, true, true, QVTUserInteraction::SaveChangesAnswer::Cancel, false,
         {"child", "main"}, 1},
        {"everything agrees", true, true, false, QVTUserInteraction::SaveChangesAnswer::Cancel, true,
         {"child", "main"}, 0},
        {"edited and saved", true, true, true, QVTUserInteraction::SaveChangesAnswer::Save, true, {"child", "main"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ScriptedInteraction interaction;
        // The fourth row scripts Cancel and still expects the document to close. It has no edits,
        // so the question must not come up and the scripted answer is never used.
        interaction.saveAnswer = c.answer;
        AccountsDocument *document = openDocument(makeDocumentPackage(home.path(QStringLiteral("Close.mirvo"))));
        ASSERT_TRUE(document);
        QStringList asked;
        auto *main = document->mainAccountsWindowController();
        ASSERT_TRUE(main);
        // The real main window controller stays in place and only its content is replaced, so
        // "main" reaches the log through the window's own handling of the commit request.
        main->setCurrentViewController(std::make_unique<RecordingContent>(c.mainCommits, &asked));
        document->addWindowController(new RecordingWindowController(QStringLiteral("child"), c.childCommits, &asked));
        if (c.edited)
            insertCurrency(document, QStringLiteral("NOK")); // not yet autosaved: same pass
        QPointer<AccountsDocument> watched(document);
        std::optional<bool> answer;
        document->canCloseDocument([&](AccountsDocument *d, bool shouldClose) {
            answer = shouldClose;
            if (shouldClose)
                d->close();
        });
        // No event loop runs between the request and this check, so without a sync to wait for the
        // answer must come before canCloseDocument() returns.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.closes);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(interaction.saveQuestions, c.questions);
        // Carries out deletions posted with deleteLater() at once, so the watched pointer can be
        // checked without waiting for a pass of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(watched.isNull(), c.closes);
        // The watched pointer is null once the document is deleted, and the list must not contain
        // null; a document that stayed open must still be listed.
        EXPECT_EQ(CVLDocumentController::sharedDocumentController().documents().contains(watched.data()), !c.closes);
        if (!c.closes) {
            EXPECT_TRUE(main->window()->isVisible());
        }
    }
}

// With autoSync on, a close request starts a sync and is answered when that ends. The first part
// makes one request, the second makes two while the same sync runs.
TEST(DocumentCloseTest, WithAutoSyncTheAnswerWaitsForTheSyncAndASecondRequestStartsNoSecondSync)
{
    TempHome home;
    ScriptedInteraction interaction;
    UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("autoSync"));
    AccountsDocument *document = openDocument(makeDocumentPackage(home.path(QStringLiteral("Sync.mirvo"))));
    ASSERT_TRUE(document);
    int syncs = 0;
    QObject::connect(document, &AccountsDocument::deviceSyncStarted, [&] { ++syncs; });
    ASSERT_TRUE(waitFor([&] { return !document->isSyncing(); })); // the opening sync
    // Reset after the opening sync is over, so the count of 1 below belongs to the closing sync
    // alone.
    syncs = 0;

    QPointer<AccountsDocument> watched(document);
    std::vector<bool> answers;
    auto requester = [&](AccountsDocument *d, bool shouldClose) {
        answers.push_back(shouldClose);
        if (shouldClose)
            d->close();
    };
    document->canCloseDocument(requester);
    EXPECT_TRUE(answers.empty()) << "answered before the sync ended";
    EXPECT_EQ(syncs, 1);
    EXPECT_TRUE(document->closeAfterSyncing());
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(syncs, 1);

    // Two requests while one sync runs: one sync, and the document closes.
    AccountsDocument *again = openDocument(home.path(QStringLiteral("Sync.mirvo")));
    ASSERT_TRUE(again);
    ASSERT_TRUE(waitFor([&] { return !again->isSyncing(); }));
    // The earlier connection went away with the first document, so the reopened one needs its own.
    QObject::connect(again, &AccountsDocument::deviceSyncStarted, [&] { ++syncs; });
    syncs = 0;
    answers.clear();
    watched = again;
    again->canCloseDocument(requester);
    again->canCloseDocument(requester);
    ASSERT_TRUE(waitFor([&] { return watched.isNull(); }));
    EXPECT_EQ(syncs, 1);
    // The requester closes the document when told yes, so two such answers would close it twice.
    // Only the yes answers are counted; what the other requester hears is left open.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 1);
}

TEST(DocumentErrorsTest, SeveralValidationErrorsAreCountedAndTheFirstThreeListed)
{
    // Builds an error holding "Problem 1" to "Problem n", with one unrelated user info entry that
    // has to survive the rewording.
    auto multiple = [](int n) {
        QVariantList detailed;
        for (int i = 1; i <= n; ++i)
            detailed.append(QVariant::fromValue(
                Error(QString::fromLatin1(kStoreErrorDomain), StoreValidationMissingMandatoryProperty,
                      QStringLiteral("Problem %1").arg(i))));
        QVariantMap info;
        info.insert(QString::fromLatin1(kStoreDetailedErrorsKey), detailed);
        info.insert(QString::fromLatin1(kLocalizedDescriptionKey), QStringLiteral("Multiple validation errors"));
        info.insert(QStringLiteral("extra"), 7);
        return Error(QString::fromLatin1(kStoreErrorDomain), StoreValidationMultipleErrors, info);
    };
    // Five is above the limit: the count still says 5, the extra line about the first 3 appears,
    // and the list stops at Problem 3. Two and three are listed in full without that line, three
    // being the last number for which this holds.
    const Error five = qvtErrorForPresentation(multiple(5));
    EXPECT_EQ(five.localizedDescription(), QStringLiteral("5 validation errors have occurred.\nThe first 3 are:\n"
                                                          "Problem 1\nProblem 2\nProblem 3\n"));
    EXPECT_EQ(five.code(), StoreValidationMultipleErrors);
    EXPECT_EQ(five.userInfo().value(QStringLiteral("extra")).toInt(), 7);
    EXPECT_EQ(qvtErrorForPresentation(multiple(2)).localizedDescription(),
              QStringLiteral("2 validation errors have occurred:\nProblem 1\nProblem 2\n"));
    EXPECT_EQ(qvtErrorForPresentation(multiple(3)).localizedDescription(),
              QStringLiteral("3 validation errors have occurred:\nProblem 1\nProblem 2\nProblem 3\n"));

    // The code is the one that gets reworded but the domain is foreign. Codes have a meaning only
    // within their domain, so this error must pass unchanged.
    const Error other(QStringLiteral("SomeDomain"), StoreValidationMultipleErrors, QStringLiteral("as it was"));
    EXPECT_EQ(qvtErrorForPresentation(other), other);
    const Error single(QString::fromLatin1(kStoreErrorDomain), StoreValidationMissingMandatoryProperty,
                       QStringLiteral("one"));
    EXPECT_EQ(qvtErrorForPresentation(single), single);
}

// All the bad inputs are prepared first in one home and then opened in turn. Each snapshot covers
// the whole home, so damage to a neighbouring file would show as well as damage to the file being
// opened.
TEST(DocumentOpenTest, RefusedDocumentsAndBadInputChangeNothingOnDisk)
{
    TempHome home;
    ScriptedInteraction interaction;
    const QString newer = makeDocumentPackage(home.path(QStringLiteral("Newer.mirvo")));
    // The package is an ordinary one apart from the version written here, so its refusal can be
    // put down to the version.
    setStoreModelVersion(QDir(newer).filePath(QStringLiteral("accountsData.mirvo")), QStringLiteral("MirvoAccounts-99"));
    const QString corrupt = home.path(QStringLiteral("Corrupt.mirvo"));
    QDir().mkpath(corrupt);
    {
        QFile f(QDir(corrupt).filePath(QStringLiteral("accountsData.mirvo")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file has the name of a data file but lacks the header with which an SQLite database
        // begins.
        f.write(QByteArray(4096, '\x5a'));
    }
    const QString notADocument = home.path(QStringLiteral("Photos"));
    QDir().mkpath(notADocument);
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(notADocument + QStringLiteral("/a.txt")).open(QIODevice::WriteOnly);
    const QString foreign = home.path(QStringLiteral("Picture.mirvo"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, '\0'));
    }

    const struct
    {
        const char *name;
        QString path;
        int code;
    } cases[] = {
        {"newer version", newer, QVTAppErrorNewerDocumentVersion},
        {"corrupt store", corrupt, QVTAppErrorDamagedDocument},
        {"folder that is no document", notADocument, QVTAppErrorNotADocument},
        // (Named as a document, it is taken for a damaged one.)
        {"file of another program", foreign, QVTAppErrorDamagedDocument},
        {"missing file", home.path(QStringLiteral("Gone.mirvo")), QVTAppErrorNotADocument},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = snapshotFolder(home.path(QString()));
        Error error;
        EXPECT_EQ(CVLDocumentController::sharedDocumentController().openDocumentWithContentsOfURL(c.path, true, &error),
                  nullptr);
        EXPECT_EQ(error.domain(), QString::fromLatin1(QVTAppErrorDomain));
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        // Gives work posted by the failed opening a chance to run, so that a delayed write would
        // show in the second snapshot.
        QTest::qWait(10);
        // Only the defaults file may change (it is not written for a refusal either).
        EXPECT_EQ(snapshotFolder(home.path(QString())), before);
    }
    // A refused document must not stay behind in the list of open documents or be offered among
    // the recent ones.
    EXPECT_TRUE(CVLDocumentController::sharedDocumentController().documents().isEmpty());
    EXPECT_TRUE(CVLDocumentController::sharedDocumentController().recentDocumentURLs().isEmpty());
}

// The same document is opened once by its package and once by the data file inside. Both paths
// must lead to one object, filed under the package's path, because two documents over one store
// would save over each other.
TEST(DocumentOpenTest, APackageOrItsDataFileOpensOneDocumentAndTheNewestDataFileWins)
{
    TempHome home;
    ScriptedInteraction interaction;
    const QString package = makeDocumentPackage(home.path(QStringLiteral("Shared.mirvo")));
    AccountsDocument *first = openDocument(package);
    AccountsDocument *second = openDocument(QDir(package).filePath(QStringLiteral("accountsData.mirvo")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(CVLDocumentController::sharedDocumentController().documents().size(), 1);
    EXPECT_EQ(first->fileURL(), QDir::cleanPath(package));

    const QString twoFiles = home.path(QStringLiteral("Two.mirvo"));
    QDir().mkpath(twoFiles);
    // The upper-case extension checks that case does not matter. The text file is written last, so
    // it would win on its date if its extension were not looked at.
    for (const char *name : {"old.mirvo", "new.MIRVO", "notes.txt"}) {
        QFile f(QDir(twoFiles).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
    }
    const QDateTime now = QDateTime::currentDateTime();
    QFile oldFile(QDir(twoFiles).filePath(QStringLiteral("old.mirvo")));
    ASSERT_TRUE(oldFile.open(QIODevice::ReadWrite));
    // The files are written within moments of each other. Setting one back by an hour makes the
    // order certain, however coarse the file system's times are.
    oldFile.setFileTime(now.addSecs(-3600), QFileDevice::FileModificationTime);
    oldFile.close();
    EXPECT_EQ(QFileInfo(CVLDocumentController::dataFilePathForPackageAtPath(twoFiles)).fileName(), QStringLiteral("new.MIRVO"));
    // With no data file to be found, the path that was passed in comes back unchanged.
    EXPECT_EQ(CVLDocumentController::dataFilePathForPackageAtPath(home.path(QStringLiteral("Empty"))),
              home.path(QStringLiteral("Empty")));
    EXPECT_TRUE(CVLDocumentController::fileAtPathInPackage(QDir(twoFiles).filePath(QStringLiteral("old.mirvo"))));
    EXPECT_FALSE(CVLDocumentController::fileAtPathInPackage(twoFiles));
}

TEST(DocumentOpenTest, ADocumentOfAnEarlierModelOpensUpgradedWithItsOriginalKept)
{
    TempHome home;
    ScriptedInteraction interaction;
    const QString fixture = QStringLiteral(MIRVO_TESTDATA_DIR "/store-versions/MirvoAccounts-aec631a0e006b709/document.mirvo");
    const QString package = home.path(QStringLiteral("Before Budgets.mirvo"));
    QDir().mkpath(package);
    // The test works on a copy because opening upgrades the store in place; the fixture has to
    // keep its earlier model for the next run.
    for (const QString &name : QDir(fixture).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(fixture).filePath(name), QDir(package).filePath(name)));
    const QString store = QDir(package).filePath(QStringLiteral("accountsData.mirvo"));
    EXPECT_EQ(CVLDocumentController::storeVersionOfFileAtURL(store, nullptr), CVLDocumentController::StoreVersion::Older);

    AccountsDocument *document = openDocument(package);
    ASSERT_TRUE(document);
    // The accounts are counted to show that the contents came through the upgrade, not just that
    // the version changed.
    EXPECT_EQ(document->accountsPackage()->orderedAllSourceAccounts().size(), 7);
    EXPECT_EQ(CVLDocumentController::storeVersionOfFileAtURL(store, nullptr), CVLDocumentController::StoreVersion::Current);
    // The backup lies beside the store, named after it with the identifier of the earlier model
    // added.
    EXPECT_TRUE(QFileInfo::exists(store + QStringLiteral(".MirvoAccounts-aec631a0e006b709.backup")));
}

TEST(DocumentOpenTest, ANewDocumentHasItsStarterContentsAFileAndNothingToSaveOrUndo)
{
    TempHome home;
    ScriptedInteraction interaction;
    Error error;
    AccountsDocument *document =
        CVLDocumentController::sharedDocumentController().openUntitledDocumentAndDisplay(true, &error);
    ASSERT_TRUE(document) << error.localizedDescription().toStdString();
    EXPECT_TRUE(QFileInfo(document->fileURL()).isDir());
    EXPECT_TRUE(document->fileURL().startsWith(home.path(QStringLiteral("Documents"))));
    ManagedObjectContext *context = document->managedObjectContext();
    EXPECT_GT(countOf(context, "Category"), 10);
    EXPECT_GT(countOf(context, "TransactionType"), 0);
    EXPECT_EQ(countOf(context, "Currency"), 1);
    // The starter reports of a document with no securities.
    EXPECT_EQ(countOf(context, "Report"), 3);
    // The starter contents must count neither as an edit nor as a step to undo; otherwise Undo in
    // a new document could take them away.
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(context->undoManager()->canUndo());
    EXPECT_EQ(CVLDocumentController::sharedDocumentController().recentDocumentURLs().value(0), document->fileURL());

    // A second one gets a name of its own.
    AccountsDocument *another = CVLDocumentController::sharedDocumentController().openUntitledDocumentAndDisplay(false, &error);
    ASSERT_TRUE(another);
    EXPECT_NE(another->fileURL(), document->fileURL());
}

TEST(DocumentOpenTest, RecentDocumentsAreNewestFirstWithoutDuplicatesAndBounded)
{
    TempHome home;
    CVLDocumentController &controller = CVLDocumentController::sharedDocumentController();
    // Notes Doc0 to Doc11 and then Doc5 again. Doc5 has to move to the front without leaving its
    // old entry, which puts Doc11 second, and Doc0 as the oldest falls off the end.
    for (int i = 0; i < 12; ++i)
        controller.noteNewRecentDocumentURL(home.path(QStringLiteral("Doc%1.mirvo").arg(i)));
    controller.noteNewRecentDocumentURL(home.path(QStringLiteral("Doc5.mirvo")));
    const QStringList recent = controller.recentDocumentURLs();
    ASSERT_EQ(recent.size(), CVLDocumentController::kMaximumRecentDocumentCount);
    EXPECT_EQ(recent.first(), home.path(QStringLiteral("Doc5.mirvo")));
    EXPECT_EQ(recent.count(home.path(QStringLiteral("Doc5.mirvo"))), 1);
    EXPECT_EQ(recent.at(1), home.path(QStringLiteral("Doc11.mirvo")));
    EXPECT_FALSE(recent.contains(home.path(QStringLiteral("Doc0.mirvo"))));
}

TEST(DocumentCommandsTest, ExchangeRatesAreAskedForEveryOrderedPairOfCurrencies)
{
    TempHome home;
    ScriptedInteraction interaction;
    using mirvo::testing::CannedHttpServer;
    CannedHttpServer server([](const QByteArray &request) {
        // The value names a pair, such as "EURCHF=X+". Pairs that start with USD are refused, so
        // one batch holds successes and failures together.
        const QString pair = CannedHttpServer::queryValues(request, QStringLiteral("s")).value(0);
        if (pair.startsWith(QLatin1String("USD")))
            return CannedHttpServer::status(503, "Service Unavailable");
        return CannedHttpServer::csv(pair.toLatin1() + ",0.5,\"5/14/2012\",\"4:00pm\",0.49,0.51\r\n");
    });
    AccountsDocument *document = openDocument(makeDocumentPackage(home.path(QStringLiteral("Rates.mirvo"))));
    ASSERT_TRUE(document);
    QVTCurrencyExchangeRateUpdater *updater = document->currencyExchangeRateUpdater();
    // Set before the first update, so the requests go to the local server.
    updater->setServiceAddresses(QVTQuoteServiceAddresses{server.url(QString()).toString(), QString()});
    insertCurrency(document, QStringLiteral("EUR"));
    QTest::qWait(10);
    document->updateCurrencyExchangeRates();
    EXPECT_EQ(updater->downloadsInFlight(), 0) << "one currency: nothing to ask";
    EXPECT_TRUE(server.requests().isEmpty());

    insertCurrency(document, QStringLiteral("CHF"));
    insertCurrency(document, QStringLiteral("USD"));
    QTest::qWait(10); // the package's lists follow the context on its next pass
    QStringList codes;
    for (ManagedObject *object : document->accountsPackage()->orderedActiveCurrencies())
        codes.append(dynamic_cast<QVTCurrency *>(object)->code());
    ASSERT_EQ(codes.size(), 3);
    int notifications = 0;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTCurrencyExchangeRateUpdaterDidDownloadExchangeRateNotification), updater,
        [&](const Notification &) { ++notifications; });
    document->updateCurrencyExchangeRates();
    // Three currencies give 3 x 2 = 6 ordered pairs. Both directions are listed, EUR to CHF and
    // CHF to EUR, because each is asked for separately.
    QStringList expected;
    for (const QString &from : codes)
        for (const QString &to : codes)
            if (from != to)
                expected.append(from + to + QStringLiteral("=X+"));
    auto item = updater->progressItem();
    EXPECT_TRUE(document->mainAccountsWindowController()->progressDisplay()->isDisplayingProgressItem(item));
    EXPECT_EQ(item->maxValue(), 6) << "one step per pair, not per currency";
    ASSERT_TRUE(waitFor([&] { return updater->downloadsInFlight() == 0; }));
    QStringList asked;
    for (const QByteArray &request : server.requests())
        asked.append(CannedHttpServer::queryValues(request, QStringLiteral("s")).value(0));
    // The transfers run side by side: they reach the server in any order.
    asked.sort();
    expected.sort();
    EXPECT_EQ(asked, expected);
    // A failed transfer moves the progress on as well: it reaches 6 although only four rates
    // arrive, and the display can then let go of the item.
    EXPECT_EQ(item->currentValue(), 6);
    EXPECT_FALSE(document->mainAccountsWindowController()->progressDisplay()->isDisplayingProgressItem(item));
    // Two pairs start with USD and meet a 503: one alert each, nothing stored.
    ASSERT_EQ(interaction.errors.size(), 2u);
    EXPECT_TRUE(interaction.errors.front().localizedDescription().contains(QLatin1String("503")));
    // Six pairs less the two refused leave four downloads, with one notification each.
    EXPECT_EQ(notifications, 4);
    auto *rates = dynamic_cast<QVTCurrencyFeaturePackage *>(document->accountsPackage()->currencyFeaturePackage());
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->currencyExchangeRateFrom(QStringLiteral("EUR"), QStringLiteral("CHF"))->exchangeRate(),
              Decimal::fromString(u"0.5"));
    EXPECT_EQ(rates->currencyExchangeRateFrom(QStringLiteral("USD"), QStringLiteral("EUR")), nullptr);
}

TEST(DocumentCommandsTest, DownloadSecuritiesShowsTheProgressAndPresentsFailuresOnceTheBatchEnds)
{
    TempHome home;
    ScriptedInteraction interaction;
    using mirvo::testing::CannedHttpServer;
    // The server drops each connection without a reply, so the download for IBM is bound to fail.
    CannedHttpServer server([](const QByteArray &) { return CannedHttpServer::closeWithoutReply(); });
    AccountsDocument *document = openDocument(makeDocumentPackage(home.path(QStringLiteral("Quotes.mirvo"))));
    ASSERT_TRUE(document);
    QVTSecurityQuoteUpdater *updater = document->historicalStockQuoteUpdater();
    updater->setServiceAddresses(QVTQuoteServiceAddresses{server.url(QString()).toString(), server.url(QString()).toString()});
    QVTCurrency *currency = document->accountsPackage()->currencyForCurrencyCode(QStringLiteral("USD"));
    // The package may already hold USD, and it is inserted only when it does not.
    if (!currency) {
        insertCurrency(document, QStringLiteral("USD"));
        currency = document->accountsPackage()->currencyForCurrencyCode(QStringLiteral("USD"));
    }
    ASSERT_TRUE(currency);
    Error error;
    QVTSecurity *ibm = document->accountsPackage()->insertNewSecurity(QStringLiteral("IBM"), QStringLiteral("IBM"), currency, &error);
    ASSERT_TRUE(ibm) << error.localizedDescription().toStdString();
    ibm->setSecurityType(1);
    int ended = 0;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTSecurityQuoteUpdaterDidDownloadQuotesNotification), updater,
        [&](const Notification &) { ++ended; });
    // The null entry counts towards the two securities to process, but it must neither stop the
    // batch nor raise an alert of its own; the single alert expected below names IBM.
    document->downloadSecurities({ibm, nullptr});
    auto item = updater->progressItem();
    EXPECT_EQ(updater->numberOfSecuritiesToProcess(), 2u);
    // The notification marks the end of the batch. The alerts are counted only after it, because
    // failures are collected and presented at that point.
    ASSERT_TRUE(waitFor([&] { return ended == 1; }));
    EXPECT_FALSE(document->mainAccountsWindowController()->progressDisplay()->isDisplayingProgressItem(item));
    ASSERT_EQ(interaction.errors.size(), 1u) << "one alert for the batch";
    EXPECT_TRUE(interaction.errors.front().localizedDescription().contains(QLatin1String("IBM")));
}
