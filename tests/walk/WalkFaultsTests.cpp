// Faults and bad input as a careful new user meets them in the window: File
// > Open of files that are no whole document, or that the person may not
// read, and saves that fail (a full disk, another program that saved first).
// Each gets one box, in one sentence that names the file and the cause; the
// files are left as they were, and what is saved is read back.

#include "WalkHarness.h"

#include "AccountsDocument.h"
#include "CVLDocumentController.h"
#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTTransaction.h"
#include "store/SqliteConnection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace walk;

namespace walkfaults {

// Every message box that shows, as it shows, with its texts; each one is
// answered (OK) a moment later, so that a second box, were there one, shows too.
class Boxes
{
public:
    struct Shown
    {
        QString text;
        QString informative;
        QString details;
    };

    Boxes()
    {
        m_watch.setInterval(20);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            for (QWidget *each : QApplication::allWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(each);
                // (The confirmation of a deletion is the person's step, not a failure's box.)
                if (!box || !box->isVisible() || m_seen.contains(box) || box->objectName() == QLatin1String("deleteTransactionWarning"))
                    continue;
                m_seen.insert(box);
                shown.append({box->text(), box->informativeText(), box->detailedText()});
                const QPointer<QMessageBox> alive(box);
                QTimer::singleShot(300, box, [alive] {
                    if (alive && alive->isVisible())
                        alive->accept();
                });
            }
        });
        m_watch.start();
    }

    // The boxes shown once `act` has run and a second has passed.
    QList<Shown> after(const std::function<void()> &act)
    {
        shown.clear();
        act();
        waitFor([this] { return !shown.isEmpty(); }, 10000);
        pause(1000);
        return shown;
    }

    QList<Shown> shown;

private:
    QTimer m_watch;
    QSet<QMessageBox *> m_seen;
};

std::string texts(const QList<Boxes::Shown> &boxes)
{
    QStringList all;
    for (const Boxes::Shown &box : boxes)
        all.append(box.text + QStringLiteral(" / ") + box.informative);
    return all.join(QStringLiteral(" | ")).toStdString();
}

// What a folder (or a file) holds: every file's path and bytes' digest.
QMap<QString, QByteArray> contents(const QString &path)
{
    QMap<QString, QByteArray> out;
    const auto add = [&](const QString &file, const QString &as) {
        QFile f(file);
        out.insert(as, f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()
                                                   : QByteArrayLiteral("(unreadable)"));
    };
    if (!QFileInfo(path).isDir()) {
        add(path, QFileInfo(path).fileName());
        return out;
    }
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        add(file, QDir(path).relativeFilePath(file));
    }
    return out;
}

QString documentsPath(const QString &name)
{
    return QDir(homePath()).filePath(QStringLiteral("Documents/") + name);
}

QString storeOf(const QString &package)
{
    return QDir(package).filePath(QStringLiteral("accountsData.mirvo"));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that look like nothing: a fixed sequence, so a failure is repeatable.
QByteArray garbage(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 0x2545F491;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state);
    }
    return bytes;
}

// A copy of the known state protected by "secret" (an encrypted store).
QString protectedCopy(const QString &path)
{
    if (!copyPackage(knownStatePackage(), path))
        return {};
    const QJsonObject answer = askProbe(probeRequest("doc.setPassword", {{QStringLiteral("path"), path},
                                                                         {QStringLiteral("new"), QStringLiteral("secret")}}));
    return answer.value(QStringLiteral("ok")).toBool() ? path : QString();
}

// The known state's copy in Documents opened at start; its window, or null.
QMainWindow *startWithHousehold(Walk &walk)
{
    const QString household = documentsPath(QStringLiteral("Household.mirvo"));
    if (!copyPackage(knownStatePackage(), household))
        return nullptr;
    walk.start({household});
    return walk.waitForDocumentWindow(QStringLiteral("Household"));
}

// File > Open… of the window, the path typed into the panel.
void chooseInTheOpenPanel(QMainWindow *window, const QString &path)
{
    WindowWatch panel(QStringLiteral("Open"), [path](QWidget *dialog) {
        typePathAndReturn(qobject_cast<QFileDialog *>(dialog), path);
    });
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Open…")));
    ASSERT_TRUE(waitFor([&] { return panel.answered(); })) << "the open panel showed";
}

// A file chosen with File > Open that does not open: one box, its sentence,
// no other window, every file as it was.
void expectRefusedWithOneSentence(Walk &walk, Boxes &boxes, QMainWindow *window, const QString &path,
                                  const QString &sentence, const QString &shot)
{
    const QMap<QString, QByteArray> before = contents(path);
    const int windows = walk.documentWindows().size();
    const QList<Boxes::Shown> shown = boxes.after([&] { chooseInTheOpenPanel(window, path); });
    walk.shot(shot, window);
    ASSERT_EQ(shown.size(), 1) << texts(shown);
    EXPECT_EQ(shown.first().text, sentence);
    EXPECT_TRUE(shown.first().informative.isEmpty()) << "one sentence: " << shown.first().informative.toStdString();
    EXPECT_EQ(walk.documentWindows().size(), windows) << "no window opens for it";
    EXPECT_EQ(contents(path), before) << "the file is left as it was";
}

} // namespace walkfaults

using namespace walkfaults;

// File > Open of a file that is not a document, and of documents damaged in
// each of the ways a disk, a copy or a program breaks them: one sentence
// that names the file and says which it is, and not a byte changed.
TEST(WalkFaultsTest, AFileThatIsNoWholeDocumentGetsOneSentenceNamingItAndItsCause)
{
    Walk walk(QStringLiteral("faults-open"));
    QMainWindow *window = startWithHousehold(walk);
    ASSERT_TRUE(window);
    Boxes boxes;

    const QByteArray store = readFile(storeOf(knownStatePackage()));
    ASSERT_GT(store.size(), 64 * 1024) << "a store of many pages";
    const auto damagedCopy = [&](const QString &name, const std::function<bool(const QString &)> &damage) {
        const QString path = documentsPath(name);
        return copyPackage(knownStatePackage(), path) && damage(path) ? path : QString();
    };
    const QString notDocument = QStringLiteral("“%1” is not a Mirvo document.");
    const QString damaged = QStringLiteral("“%1” is damaged and can't be opened.");
    const struct
    {
        const char *what;
        std::function<QString()> make; // the path to choose
        QString shownName;
        QString sentence;
    } cases[] = {
        {"a text file",
         [] { return writeFile(documentsPath(QStringLiteral("notes.txt")), "Rent 1200\nPower 80\n") ? documentsPath(QStringLiteral("notes.txt")) : QString(); },
         QStringLiteral("notes.txt"), notDocument},
        {"a picture",
         [] { return writeFile(documentsPath(QStringLiteral("beach.jpg")), garbage(5000)) ? documentsPath(QStringLiteral("beach.jpg")) : QString(); },
         QStringLiteral("beach.jpg"), notDocument},
        {"a document whose store was cut short",
         [&] { return damagedCopy(QStringLiteral("Cut Short.mirvo"), [&](const QString &p) { return writeFile(storeOf(p), store.left(store.size() / 2)); }); },
         QStringLiteral("Cut Short.mirvo"), damaged},
        {"a document whose store is garbage",
         [&] { return damagedCopy(QStringLiteral("Garbage.mirvo"), [&](const QString &p) { return writeFile(storeOf(p), garbage(store.size())); }); },
         QStringLiteral("Garbage.mirvo"), damaged},
        {"a document whose store is empty",
         [&] { return damagedCopy(QStringLiteral("Empty.mirvo"), [&](const QString &p) { return writeFile(storeOf(p), {}); }); },
         QStringLiteral("Empty.mirvo"), damaged},
        {"a document folder that lost its store",
         [&] { return damagedCopy(QStringLiteral("Hollow.mirvo"), [&](const QString &p) { return QFile::remove(storeOf(p)); }); },
         QStringLiteral("Hollow.mirvo"), damaged},
        {"the data file of a damaged document, chosen inside it",
         [&] {
             const QString path = damagedCopy(QStringLiteral("Chosen Inside.mirvo"),
                                              [&](const QString &p) { return writeFile(storeOf(p), store.left(store.size() / 3)); });
             return path.isEmpty() ? QString() : storeOf(path);
         },
         QStringLiteral("Chosen Inside.mirvo"), damaged},
    };
    int n = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        const QString path = each.make();
        ASSERT_FALSE(path.isEmpty());
        expectRefusedWithOneSentence(walk, boxes, window, path, each.sentence.arg(each.shownName),
                                     QStringLiteral("refused-%1").arg(++n));
    }
    // None of them counts as a recent document.
    EXPECT_EQ(CVLDocumentController::sharedDocumentController().recentDocumentURLs(),
              QStringList{documentsPath(QStringLiteral("Household.mirvo"))});

    // The harness's open answers the same sentences, error for error.
    const QJsonObject probed = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), documentsPath(QStringLiteral("Garbage.mirvo"))}}));
    EXPECT_EQ(probed.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(),
              damaged.arg(QStringLiteral("Garbage.mirvo")))
        << QJsonDocument(probed).toJson().toStdString();
    EXPECT_EQ(probed.value(QStringLiteral("error")).toObject().value(QStringLiteral("domain")).toString(), QStringLiteral("QVTAppErrorDomain"));
    const QJsonObject text = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), documentsPath(QStringLiteral("notes.txt"))}}));
    EXPECT_EQ(text.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(),
              notDocument.arg(QStringLiteral("notes.txt")))
        << QJsonDocument(text).toJson().toStdString();
}

// A protected document damaged past reading: it asks for its password as
// any protected document does; a wrong password is still told it is wrong,
// and the right one is told the document is damaged, not that the password
// is wrong. Its files stay as they were.
TEST(WalkFaultsTest, ADamagedProtectedDocumentTellsAWrongPasswordFromItsDamage)
{
    Walk walk(QStringLiteral("faults-protected"));
    QMainWindow *window = startWithHousehold(walk);
    ASSERT_TRUE(window);
    Boxes boxes;

    const struct
    {
        const char *name;
        std::function<QByteArray(const QByteArray &)> damage;
    } cases[] = {
        {"Cut Locked", [](const QByteArray &store) { return store.left(store.size() / 2); }},
        {"Scratched Locked",
         [](const QByteArray &store) {
             // Its first page, past the bytes the cipher leaves plain, scratched.
             QByteArray scratched = store;
             scratched.replace(24, 4000, garbage(4000));
             return scratched;
         }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        const QString name = QString::fromLatin1(each.name) + QStringLiteral(".mirvo");
        const QString path = protectedCopy(documentsPath(name));
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(writeFile(storeOf(path), each.damage(readFile(storeOf(path)))));
        const QMap<QString, QByteArray> before = contents(path);

        chooseInTheOpenPanel(window, path);
        const QPointer<QWidget> sheet = waitForWindow(QStringLiteral("#QVTEnterPasswordWindow"), 20000);
        ASSERT_TRUE(sheet) << "it asks for its password";
        auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("passwordField"));
        ASSERT_TRUE(field);
        const QString wrongText = QStringLiteral("Incorrect password, please try again.");
        const auto warningShown = [&] {
            if (!sheet)
                return false;
            for (QLabel *label : sheet->findChildren<QLabel *>())
                if (label->isVisible() && label->text() == wrongText)
                    return true;
            return false;
        };
        typeOver(field, QStringLiteral("not it"));
        ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("OK")));
        EXPECT_TRUE(waitFor(warningShown, 3000)) << "a wrong password is still wrong";
        walk.shot(QStringLiteral("wrong-password"), sheet);
        EXPECT_TRUE(sheet->isVisible()) << "and the sheet stays for another try";

        typeOver(field, QStringLiteral("secret"));
        const QList<Boxes::Shown> shown = boxes.after([&] { ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("OK"))); });
        walk.shot(QStringLiteral("damaged"));
        ASSERT_EQ(shown.size(), 1) << texts(shown);
        EXPECT_EQ(shown.first().text, QStringLiteral("“%1” is damaged and can't be opened.").arg(name));
        EXPECT_TRUE(shown.first().informative.isEmpty()) << shown.first().informative.toStdString();
        EXPECT_FALSE(warningShown()) << "the right password is not called wrong";
        EXPECT_TRUE(!sheet || !sheet->isVisible()) << "and the sheet has gone";
        EXPECT_EQ(contents(path), before) << "the damaged document is left as it was";

        // The harness's open of it says the same, and a wrong password there stays a wrong password.
        const QJsonObject right = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), path}, {QStringLiteral("password"), QStringLiteral("secret")}}));
        EXPECT_EQ(right.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(), shown.first().text)
            << QJsonDocument(right).toJson().toStdString();
        const QJsonObject wrong = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), path}, {QStringLiteral("password"), QStringLiteral("not it")}}));
        EXPECT_EQ(wrong.value(QStringLiteral("error")).toObject().value(QStringLiteral("domain")).toString(), QStringLiteral("QVTAccountModelErrorsDomain"));
        EXPECT_EQ(wrong.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt(), 4);

        // Its empty window closes as any other.
        QMainWindow *empty = walk.waitForDocumentWindow(QString::fromLatin1(each.name), 3000);
        if (empty) {
            ASSERT_TRUE(Walk::chooseMenuItem(empty, QStringLiteral("File/Close")));
            ASSERT_TRUE(waitFor([&] { return walk.documentWindows().size() == 1; }, 5000));
        }
        EXPECT_EQ(contents(path), before) << "closing it writes nothing";
    }
}

namespace walkfaults {

// A folder this user may read: the proof that the case runs as a person
// does, where a folder without permissions is refused.
bool deniedAsAPersonIs(const QString &folder)
{
    DIR *listing = ::opendir(QFile::encodeName(folder).constData());
    if (listing) {
        ::closedir(listing);
        return false;
    }
    return errno == EACCES;
}

const char *kUnreadableFolder = "Private.mirvo";
const char *kUnreadableStore = "Sealed Store.mirvo";

} // namespace walkfaults

// The window's part of the case below, run without root's file-permission
// capabilities.
TEST(WalkFaultsTest, DISABLED_ADocumentThePersonMayNotReadSaysSoInTheWindow)
{
    const QString folder = documentsPath(QString::fromLatin1(kUnreadableFolder));
    const QString store = documentsPath(QString::fromLatin1(kUnreadableStore));
    ASSERT_TRUE(deniedAsAPersonIs(folder)) << "the case runs as a person, to whom the folder is closed";
    ASSERT_FALSE(QFile(storeOf(store)).open(QIODevice::ReadOnly)) << "and the store closed";
    Walk walk(QStringLiteral("faults-permission"));
    walk.start({documentsPath(QStringLiteral("Household.mirvo"))});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    Boxes boxes;
    const QString sentence = QStringLiteral("“%1” can't be opened because you don't have permission to read it.");
    int n = 0;
    for (const QString &path : {folder, store}) {
        const QList<Boxes::Shown> shown = boxes.after([&] { chooseInTheOpenPanel(window, path); });
        walk.shot(QStringLiteral("refused-%1").arg(++n), window);
        ASSERT_EQ(shown.size(), 1) << texts(shown);
        EXPECT_EQ(shown.first().text, sentence.arg(QFileInfo(path).fileName()));
        EXPECT_TRUE(shown.first().informative.isEmpty()) << shown.first().informative.toStdString();
        EXPECT_EQ(walk.documentWindows().size(), 1);
        // The harness's open, in the same account, says the same.
        const QJsonObject probed = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), path}}));
        EXPECT_EQ(probed.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(), shown.first().text)
            << QJsonDocument(probed).toJson().toStdString();
    }
}

// File > Open of a document whose folder, or whose store, the person may
// not read: they are told so, not that it is no document; nothing changes.
TEST(WalkFaultsTest, ADocumentThePersonMayNotReadSaysSo)
{
    const QString folder = documentsPath(QString::fromLatin1(kUnreadableFolder));
    const QString store = documentsPath(QString::fromLatin1(kUnreadableStore));
    ASSERT_TRUE(copyPackage(knownStatePackage(), documentsPath(QStringLiteral("Household.mirvo"))));
    ASSERT_TRUE(copyPackage(knownStatePackage(), folder));
    ASSERT_TRUE(copyPackage(knownStatePackage(), store));
    const QMap<QString, QByteArray> folderBefore = contents(folder);
    const QMap<QString, QByteArray> storeBefore = contents(store);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(storeOf(store)).constData(), 0), 0);
    const auto reopen = qScopeGuard([&] {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(storeOf(store)).constData(), 0644);
    });
    QProcessEnvironment same;
    same.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFaultsTest.DISABLED_ADocumentThePersonMayNotReadSaysSoInTheWindow"),
                                          withoutFilePermissionOverride(), same));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(storeOf(store)).constData(), 0644);
    EXPECT_EQ(contents(folder), folderBefore) << "the folder is left as it was";
    EXPECT_EQ(contents(store), storeBefore) << "and the document with the closed store";
}

namespace walkfaults {

// The register's row of a transaction deleted with its minus button and the
// sheet's Delete, as a person deletes it; the payee it had.
QString deleteRegisterRow(QMainWindow *window, QTableView *table, int row)
{
    if (!clickRegisterRow(table, row))
        return {};
    QLineEdit *payee = waitForShownChild<QLineEdit>(window, QStringLiteral("payeeField"));
    const QString title = payee ? payee->text() : QString();
    WindowWatch confirm(QStringLiteral("#deleteTransactionWarning"), [](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            answerMessageBox(message, QStringLiteral("Delete"));
    });
    if (!clickButtonWhenReady(window, QString(QChar(0x2212)), 5000) || !waitFor([&] { return confirm.answered(); }, 5000))
        return {};
    window->activateWindow();
    return title;
}

// What the store said never shows in the sentence of a box.
void expectInWords(const Boxes::Shown &box)
{
    for (const char *technical : {"insert", "delete", "update", "COMMIT", "SQL", "sqlite", "database", "disk I/O"}) {
        EXPECT_FALSE(box.text.contains(QLatin1String(technical), Qt::CaseInsensitive)) << box.text.toStdString();
        EXPECT_FALSE(box.informative.contains(QLatin1String(technical), Qt::CaseInsensitive)) << box.informative.toStdString();
    }
    EXPECT_FALSE(box.details.isEmpty()) << "the store's own words are kept in the details";
}

QStringList withoutLineOf(QStringList lines, const QString &title)
{
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(QLatin1Char(' ') + title + QLatin1Char(' '))) {
            lines.removeAt(i);
            break;
        }
    return lines;
}

} // namespace walkfaults

// The window's part of the case below, in a mount namespace of its own
// where a small file system stands for a full disk.
TEST(WalkFaultsTest, DISABLED_AFullDiskSaysSoOnceInTheWindow)
{
    const QString small = QDir(homePath()).filePath(QStringLiteral("Small"));
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=6m"), 0) << std::strerror(errno);
    const QString package = QDir(small).filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QStringList before = savedCheckingLines(package);
    ASSERT_FALSE(before.isEmpty());

    Walk walk(QStringLiteral("faults-full-disk"));
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    // The disk fills up while the document is open.
    const QString filler = QDir(small).filePath(QStringLiteral("filler"));
    {
        QFile fill(filler);
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'x');
        while (fill.write(chunk) == chunk.size() && fill.flush()) {
        }
    }
    Boxes boxes;
    QString deleted;
    const QList<Boxes::Shown> shown = boxes.after([&] { deleted = deleteRegisterRow(window, table, 2); });
    walk.shot(QStringLiteral("disk-full"), window);
    ASSERT_FALSE(deleted.isEmpty()) << "a transaction was deleted";
    ASSERT_EQ(shown.size(), 1) << "one failure, one box: " << texts(shown);
    EXPECT_EQ(shown.first().text, QStringLiteral("“Household” could not be saved because the disk is full."));
    EXPECT_TRUE(shown.first().informative.isEmpty()) << "one sentence: " << shown.first().informative.toStdString();
    expectInWords(shown.first());
    EXPECT_EQ(savedCheckingLines(package), before) << "the document on the disk is whole, as it was";
    // The harness's save of the same document says the same sentence.
    const QJsonObject probed = askProbe(probeRequest("doc.addReport", {{QStringLiteral("path"), package},
                                                                       {QStringLiteral("name"), QStringLiteral("Full")},
                                                                       {QStringLiteral("type"), 1},
                                                                       {QStringLiteral("currency"), QStringLiteral("USD")},
                                                                       {QStringLiteral("option"), 12}}));
    EXPECT_EQ(probed.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(), shown.first().text)
        << QJsonDocument(probed).toJson().toStdString();

    // Room again: File > Save saves what the window kept.
    ASSERT_TRUE(QFile::remove(filler));
    const QList<Boxes::Shown> again = boxes.after([&] { ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save"))); });
    EXPECT_TRUE(again.isEmpty()) << texts(again);
    EXPECT_EQ(savedCheckingLines(package), withoutLineOf(before, deleted)) << "the deletion is saved";
}

// A save that fails for a full disk: one box that says so in words, the
// store's text only in its details, and the document on the disk whole.
TEST(WalkFaultsTest, AFullDiskSaysSoOnce)
{
    const std::optional<QStringList> wrapper = inAMountNamespaceOfItsOwn();
    if (!wrapper)
        GTEST_SKIP() << "this machine makes no mount namespace for a small disk";
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFaultsTest.DISABLED_AFullDiskSaysSoOnceInTheWindow"), *wrapper, {}));
}

// Another program saves a change to a transaction while the window has the
// document open; the window's deletion of it is refused. One box says why,
// in words; the window then shows what the document holds, its totals and
// its accounts alike.
TEST(WalkFaultsTest, ASaveRefusedBecauseAnotherProgramSavedFirstSaysSoOnceAndTheTotalsAgree)
{
    Walk walk(QStringLiteral("faults-saved-elsewhere"));
    const QString package = documentsPath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    ASSERT_TRUE(clickRegisterRow(table, 2));
    QLineEdit *payee = waitForShownChild<QLineEdit>(window, QStringLiteral("payeeField"));
    ASSERT_TRUE(payee);
    const QString title = payee->text();
    // The other program: its change to that transaction's first line.
    const QList<QVTLineItem *> selected = CVLDocumentController::sharedDocumentController().documents().value(0)->selectedLineItems();
    ASSERT_EQ(selected.size(), 1);
    const QString uniqueID = selected.first()->transaction()->uniqueID();
    ASSERT_FALSE(uniqueID.isEmpty()) << title.toStdString();
    const QJsonObject edited = askProbe(probeRequest("doc.editLine", {{QStringLiteral("path"), package},
                                                                      {QStringLiteral("transaction"), uniqueID},
                                                                      {QStringLiteral("line"), 0},
                                                                      {QStringLiteral("amount"), QStringLiteral("-777.77")}}));
    ASSERT_TRUE(edited.value(QStringLiteral("ok")).toBool()) << QJsonDocument(edited).toJson().toStdString();
    const QStringList savedByTheOther = savedCheckingLines(package);

    const int rows = table->model()->rowCount();
    Boxes boxes;
    const QList<Boxes::Shown> shown = boxes.after([&] { ASSERT_EQ(deleteRegisterRow(window, table, 2), title); });
    walk.shot(QStringLiteral("saved-elsewhere"), window);
    ASSERT_EQ(shown.size(), 1) << "one failure, one box: " << texts(shown);
    EXPECT_EQ(shown.first().text, QStringLiteral("“Household” could not be saved because another window or program saved it first."));
    EXPECT_EQ(shown.first().informative, QStringLiteral("The window now shows the document as it was saved; make your change again."));
    expectInWords(shown.first());
    EXPECT_EQ(savedCheckingLines(package), savedByTheOther) << "the other program's save stands";

    // The window shows what the document holds: the summary's totals and the accounts alike.
    const QJsonObject summary = askProbe(probeRequest("doc.summary", {{QStringLiteral("path"), package}}));
    ASSERT_TRUE(summary.value(QStringLiteral("ok")).toBool()) << QJsonDocument(summary).toJson().toStdString();
    const auto digits = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("[^0-9-]"))); };
    const auto savedFigure = [&](const char *key) {
        return digits(QString::number(summary.value(QStringLiteral("result")).toObject().value(QLatin1String(key)).toString().toDouble(), 'f', 2));
    };
    for (const auto &[field, key] : {std::pair{"totalAssetsField", "totalAssets"}, std::pair{"sumTotalField", "sumTotal"}}) {
        auto *shownField = window->findChild<QLabel *>(QString::fromLatin1(field));
        ASSERT_TRUE(shownField) << field;
        EXPECT_TRUE(waitFor([&] { return digits(shownField->text()) == savedFigure(key); }, 10000))
            << field << " shows " << shownField->text().toStdString() << ", the document holds " << savedFigure(key).toStdString();
    }
    EXPECT_TRUE(waitFor([&] { return table->model()->rowCount() == rows; }, 5000))
        << "the refused deletion is not shown as made: " << table->model()->rowCount() << " rows of " << rows;
    // The row shows the other program's amount.
    ASSERT_TRUE(clickRegisterRow(table, 2));
    QLineEdit *payeeAfter = waitForShownChild<QLineEdit>(window, QStringLiteral("payeeField"));
    ASSERT_TRUE(payeeAfter);
    EXPECT_EQ(payeeAfter->text(), title);
    QLineEdit *debit = waitForShownChild<QLineEdit>(window, QStringLiteral("debitField"));
    ASSERT_TRUE(debit);
    EXPECT_EQ(debit->text().remove(QRegularExpression(QStringLiteral("[^0-9.]"))), QStringLiteral("777.77"));
}

namespace walkfaults {

// The known state's totals as the probe reads them from a copy of it; the
// digits of the summary's fields, for the window's to be compared with.
QString digitsOf(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("[^0-9-]")));
}

QString savedTotal(const QString &package, const char *key)
{
    const QJsonObject summary = askProbe(probeRequest("doc.summary", {{QStringLiteral("path"), package}}));
    return digitsOf(QString::number(summary.value(QStringLiteral("result")).toObject().value(QLatin1String(key)).toString().toDouble(), 'f', 2));
}

// SQLite's verdict on the store file alone.
QString integrityOf(const QString &store)
{
    mirvo::SqliteConnection c;
    mirvo::Error error;
    if (!c.open(store, mirvo::SqliteConnection::Mode::ReadOnlyUnchanged, &error))
        return error.localizedFailureReason();
    sqlite3_stmt *s = c.prepare(QStringLiteral("PRAGMA integrity_check"), &error);
    QString verdict = s && sqlite3_step(s) == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)))
                                                        : QStringLiteral("(no answer)");
    if (s)
        sqlite3_reset(s);
    return verdict;
}

// The journal of a document with a save in it (a new one, or a copy of the
// known state): that document is held open here while the probe adds an
// account to it, so its journal keeps the frames, as a process killed with
// it open leaves them.
void anotherDocumentsJournalOf(const QString &other, bool knownState, QByteArray *journal)
{
    if (knownState) {
        ASSERT_TRUE(copyPackage(knownStatePackage(), other));
    } else {
        const QJsonObject made = askProbe(probeRequest("doc.create", {{QStringLiteral("path"), other}}));
        ASSERT_TRUE(made.value(QStringLiteral("ok")).toBool()) << QJsonDocument(made).toJson().toStdString();
    }
    auto held = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        held->addFeaturePackage(feature);
    mirvo::Error error;
    ASSERT_TRUE(held->readFromURL(other, std::nullopt, &error)) << error.localizedDescription().toStdString();
    held->primaryAccountForName(QStringLiteral("Checking")); // a read: its connection stays open
    const QJsonObject added = askProbe(probeRequest("doc.addAccount", {{QStringLiteral("path"), other},
                                                                      {QStringLiteral("name"), QStringLiteral("Their Checking")},
                                                                      {QStringLiteral("type"), 0},
                                                                      {QStringLiteral("currency"), QStringLiteral("USD")}}));
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    *journal = readFile(storeOf(other) + QStringLiteral("-wal"));
}

} // namespace walkfaults

// A German session opens a document with another document's journal from
// the command line: the sentence is German.
TEST(WalkFaultsTest, DISABLED_AJournalOfAnotherDocumentInAGermanSession)
{
    Boxes boxes;
    Walk walk(QStringLiteral("faults-foreign-journal-german"));
    const QString package = documentsPath(QStringLiteral("Auf Deutsch.mirvo"));
    const QList<Boxes::Shown> shown = boxes.after([&] { walk.start({package}); });
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Auf Deutsch"));
    ASSERT_TRUE(window) << texts(shown);
    walk.shot(QStringLiteral("opened"), window);
    ASSERT_EQ(shown.size(), 1) << texts(shown);
    EXPECT_EQ(shown.first().text, QStringLiteral("Das Journal neben „Auf Deutsch“ gehörte nicht dazu, daher wurde es nicht angewendet, "
                                                 "sondern als „accountsData.mirvo-wal.set-aside“ beiseitegelegt."));
}

// Another document's journal copied into a document's folder: File > Open
// opens the document from its store alone, says in one sentence that the
// journal was set aside, and keeps it beside the store under another name.
// The store is byte for byte as it was and checks whole; the summary shows
// the document's totals. The harness's open answers the same sentence.
TEST(WalkFaultsTest, AJournalOfAnotherDocumentIsSetAsideAndTheDocumentOpensFromItsStore)
{
    Walk walk(QStringLiteral("faults-foreign-journal"));
    QMainWindow *window = startWithHousehold(walk);
    ASSERT_TRUE(window);
    Boxes boxes;
    QByteArray journal;
    anotherDocumentsJournalOf(documentsPath(QStringLiteral("Other.mirvo")), false, &journal);
    ASSERT_GT(journal.size(), 32) << "a journal with frames";

    const QString sentence = QStringLiteral("The journal beside “%1” did not belong to it, so it was not applied and was set aside as “accountsData.mirvo-wal.set-aside”.");
    for (const char *name : {"Mixed Up", "Probed", "Auf Deutsch"}) {
        const QString package = documentsPath(QString::fromLatin1(name) + QStringLiteral(".mirvo"));
        ASSERT_TRUE(copyPackage(knownStatePackage(), package));
        ASSERT_TRUE(writeFile(storeOf(package) + QStringLiteral("-wal"), journal));
    }
    const QString package = documentsPath(QStringLiteral("Mixed Up.mirvo"));
    const QByteArray storeBefore = readFile(storeOf(package));
    const QList<Boxes::Shown> shown = boxes.after([&] { chooseInTheOpenPanel(window, package); });
    QMainWindow *opened = walk.waitForDocumentWindow(QStringLiteral("Mixed Up"));
    ASSERT_TRUE(opened) << "the document opens: " << texts(shown);
    walk.shot(QStringLiteral("journal-set-aside"), opened);
    ASSERT_EQ(shown.size(), 1) << texts(shown);
    EXPECT_EQ(shown.first().text, sentence.arg(QStringLiteral("Mixed Up")));
    EXPECT_TRUE(shown.first().informative.isEmpty()) << shown.first().informative.toStdString();

    // The summary shows what the store holds: the known state's totals.
    const QString pristine = documentsPath(QStringLiteral("Pristine.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), pristine));
    for (const auto &[field, key] : {std::pair{"totalAssetsField", "totalAssets"}, std::pair{"sumTotalField", "sumTotal"}}) {
        auto *shownField = opened->findChild<QLabel *>(QString::fromLatin1(field));
        ASSERT_TRUE(shownField) << field;
        const QString expected = savedTotal(pristine, key);
        ASSERT_NE(expected.toLongLong(), 0) << key;
        EXPECT_TRUE(waitFor([&] { return digitsOf(shownField->text()) == expected; }, 10000))
            << field << " shows " << shownField->text().toStdString() << ", the store holds " << expected.toStdString();
    }
    ASSERT_TRUE(Walk::clickSourceListRow(opened, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(opened)) != nullptr; }));
    EXPECT_GT(table->model()->rowCount(), 100) << "the register lists the transactions";

    // The journal is kept whole beside the store; the store is as it was.
    EXPECT_TRUE(readFile(storeOf(package) + QStringLiteral("-wal.set-aside")) == journal);
    EXPECT_TRUE(readFile(storeOf(package)) == storeBefore) << "the store file byte for byte";
    EXPECT_EQ(integrityOf(storeOf(package)), QStringLiteral("ok"));
    EXPECT_EQ(savedCheckingLines(package), savedCheckingLines(pristine)) << "the saved register is the store's own";

    // The harness's open: the same sentence, and the document opens to be written.
    const QJsonObject probed = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), documentsPath(QStringLiteral("Probed.mirvo"))}}));
    ASSERT_TRUE(probed.value(QStringLiteral("ok")).toBool()) << QJsonDocument(probed).toJson().toStdString();
    const QJsonObject result = probed.value(QStringLiteral("result")).toObject();
    EXPECT_EQ(result.value(QStringLiteral("notices")).toArray().toVariantList(),
              QVariantList{sentence.arg(QStringLiteral("Probed"))})
        << QJsonDocument(probed).toJson().toStdString();
    EXPECT_TRUE(result.value(QStringLiteral("readOnly")).isNull()) << "it may be written";

    QProcessEnvironment german = germanSession();
    german.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFaultsTest.DISABLED_AJournalOfAnotherDocumentInAGermanSession"), german));
    EXPECT_TRUE(QFileInfo::exists(storeOf(documentsPath(QStringLiteral("Auf Deutsch.mirvo"))) + QStringLiteral("-wal.set-aside")));
}

namespace walkfaults {

const QString kFullDisk = QStringLiteral("The disk holding “%1” is full, so changes you make cannot be saved there.");
const QString kFullDiskGerman = QStringLiteral("Der Datenträger mit „%1“ ist voll, daher können Ihre Änderungen dort nicht gesichert werden.");

// The sentence in the session's language (a German session names LANGUAGE=de).
QString fullDiskSentence()
{
    return qgetenv("LANGUAGE") == "de" ? kFullDiskGerman : kFullDisk;
}

// A document on the small disk of the case's mount namespace.
QString onTheSmallDisk(const char *name)
{
    return QDir(homePath()).filePath(QStringLiteral("Small/") + QString::fromLatin1(name) + QStringLiteral(".mirvo"));
}

// What of the journal's files lies beside the store: none after a failed
// open, and none for a read on a full disk.
QStringList journalFilesOf(const QString &package)
{
    return QDir(package).entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm")}, QDir::Files | QDir::Hidden);
}

// The window of `name` opened on the full disk: the one sentence, the
// register shown, no journal files made, the store as it was.
void expectOpenedToBeRead(Walk &walk, const QList<Boxes::Shown> &shown, const char *name, const QByteArray &storeBefore,
                          const QString &shot)
{
    QMainWindow *window = walk.waitForDocumentWindow(QString::fromLatin1(name));
    ASSERT_TRUE(window) << "the document opens: " << texts(shown);
    walk.shot(shot, window);
    ASSERT_EQ(shown.size(), 1) << texts(shown);
    EXPECT_EQ(shown.first().text, fullDiskSentence().arg(QString::fromLatin1(name)));
    EXPECT_TRUE(shown.first().informative.isEmpty()) << shown.first().informative.toStdString();
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    EXPECT_GT(table->model()->rowCount(), 100) << "the register lists the transactions";
    EXPECT_EQ(journalFilesOf(onTheSmallDisk(name)), QStringList()) << "nothing made beside the store";
    EXPECT_TRUE(readFile(storeOf(onTheSmallDisk(name))) == storeBefore) << "the store as it was";
}

QProcessEnvironment sameHome()
{
    QProcessEnvironment same;
    same.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    return same;
}

} // namespace walkfaults

// A life started with the document on the full disk given on the command
// line; it quits with the document open, so the next start reopens it.
TEST(WalkFaultsTest, DISABLED_AFullDiskAtOpenByTheCommandLine)
{
    const QByteArray before = readFile(storeOf(onTheSmallDisk("Household")));
    Boxes boxes;
    Walk walk(QStringLiteral("faults-full-disk-command-line"));
    const QList<Boxes::Shown> shown = boxes.after([&] { walk.start({onTheSmallDisk("Household")}); });
    expectOpenedToBeRead(walk, shown, "Household", before, QStringLiteral("opened"));
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000)) << "nothing to ask about";
}

// The next life, in German: the document is reopened at start, to be read.
TEST(WalkFaultsTest, DISABLED_AFullDiskAtOpenReopenedAtStart)
{
    const QByteArray before = readFile(storeOf(onTheSmallDisk("Household")));
    Boxes boxes;
    Walk walk(QStringLiteral("faults-full-disk-reopened"));
    const QList<Boxes::Shown> shown = boxes.after([&] { walk.start(); });
    expectOpenedToBeRead(walk, shown, "Household", before, QStringLiteral("reopened"));
}

// The roads into a document on a full disk, in a mount namespace of its own.
TEST(WalkFaultsTest, DISABLED_AFullDiskAtOpenOnEveryRoad)
{
    const QString small = QDir(homePath()).filePath(QStringLiteral("Small"));
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=9m"), 0) << std::strerror(errno);
    for (const char *name : {"Household", "Cash Box", "Probed", "Crashed"})
        ASSERT_TRUE(copyPackage(knownStatePackage(), onTheSmallDisk(name)));
    // "Crashed": what a process killed with it open leaves, its last save in
    // its journal alone (made on a copy elsewhere), without the journal's index.
    QByteArray journal;
    anotherDocumentsJournalOf(documentsPath(QStringLiteral("Crashed Source.mirvo")), true, &journal);
    ASSERT_GT(journal.size(), 32);
    ASSERT_TRUE(writeFile(storeOf(onTheSmallDisk("Crashed")) + QStringLiteral("-wal"), journal));
    {
        QFile fill(QDir(small).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(4096, 'x');
        while (fill.write(chunk) == chunk.size()) {
        }
    }
    ASSERT_FALSE(QFile(QDir(small).filePath(QStringLiteral("one more"))).open(QIODevice::WriteOnly) &&
                 QFile(QDir(small).filePath(QStringLiteral("one more"))).write(QByteArray(4096, 'x')) == 4096)
        << "the disk is full";

    // The harness's open: read only, with the window's sentence.
    const QByteArray probedBefore = readFile(storeOf(onTheSmallDisk("Probed")));
    const QJsonObject probed = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), onTheSmallDisk("Probed")}}));
    ASSERT_TRUE(probed.value(QStringLiteral("ok")).toBool()) << QJsonDocument(probed).toJson().toStdString();
    EXPECT_EQ(probed.value(QStringLiteral("result")).toObject().value(QStringLiteral("readOnly")).toString(),
              QStringLiteral("diskFull"));
    EXPECT_EQ(probed.value(QStringLiteral("result")).toObject().value(QStringLiteral("notices")).toArray().toVariantList(),
              QVariantList{kFullDisk.arg(QStringLiteral("Probed"))})
        << QJsonDocument(probed).toJson().toStdString();
    EXPECT_EQ(journalFilesOf(onTheSmallDisk("Probed")), QStringList());
    EXPECT_TRUE(readFile(storeOf(onTheSmallDisk("Probed"))) == probedBefore);

    // The command line, then the reopen at start in a German session: two
    // lives in this namespace.
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFaultsTest.DISABLED_AFullDiskAtOpenByTheCommandLine"), sameHome()));
    QProcessEnvironment german = germanSession();
    german.insert(sameHome());
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFaultsTest.DISABLED_AFullDiskAtOpenReopenedAtStart"), german));

    // File > Open from a document on a disk with room.
    const QString desk = documentsPath(QStringLiteral("Desk.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), desk));
    Boxes boxes;
    Walk walk(QStringLiteral("faults-full-disk-open"));
    walk.start({desk});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Desk"));
    ASSERT_TRUE(window);
    const QByteArray before = readFile(storeOf(onTheSmallDisk("Cash Box")));
    const QList<Boxes::Shown> shown = boxes.after([&] { chooseInTheOpenPanel(window, onTheSmallDisk("Cash Box")); });
    expectOpenedToBeRead(walk, shown, "Cash Box", before, QStringLiteral("file-open"));

    // A journal that must be read needs its index made beside it: on the
    // full disk the document cannot open, and says why; the failed open
    // leaves the journal as it was and makes nothing.
    const QString cannotOpen = QStringLiteral("“Crashed.mirvo” can't be opened because the disk holding it is full.");
    const QJsonObject refused = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), onTheSmallDisk("Crashed")}}));
    EXPECT_EQ(refused.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(), cannotOpen)
        << QJsonDocument(refused).toJson().toStdString();
    expectRefusedWithOneSentence(walk, boxes, window, onTheSmallDisk("Crashed"), cannotOpen, QStringLiteral("crashed"));
    EXPECT_EQ(journalFilesOf(onTheSmallDisk("Crashed")), QStringList{QStringLiteral("accountsData.mirvo-wal")});
    EXPECT_TRUE(readFile(storeOf(onTheSmallDisk("Crashed")) + QStringLiteral("-wal")) == journal);
}

// A document on a full disk opens to be read by every road (File > Open,
// the reopen at start, the command line, the harness's open), with one
// sentence that names the full disk, and leaves no journal files behind.
TEST(WalkFaultsTest, ADocumentOnAFullDiskOpensToBeReadByEveryRoad)
{
    const std::optional<QStringList> wrapper = inAMountNamespaceOfItsOwn();
    if (!wrapper)
        GTEST_SKIP() << "this machine makes no mount namespace for a small disk";
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFaultsTest.DISABLED_AFullDiskAtOpenOnEveryRoad"), *wrapper, {}, 300000));
}

// The window's part of the case below: the report editor's Save on a disk
// that filled up while the editor was open.
TEST(WalkFaultsTest, DISABLED_TheReportEditorsSaveOnAFullDiskSaysSoOnceInTheWindow)
{
    const QString small = QDir(homePath()).filePath(QStringLiteral("Small"));
    ASSERT_TRUE(QDir().mkpath(small));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=6m"), 0) << std::strerror(errno);
    const QString package = QDir(small).filePath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QJsonObject added = askProbe(probeRequest("doc.addReport", {{QStringLiteral("path"), package},
                                                                      {QStringLiteral("name"), QStringLiteral("Spending")},
                                                                      {QStringLiteral("type"), 1},
                                                                      {QStringLiteral("currency"), QStringLiteral("USD")},
                                                                      {QStringLiteral("option"), 12}}));
    ASSERT_TRUE(added.value(QStringLiteral("ok")).toBool()) << QJsonDocument(added).toJson().toStdString();
    const auto savedNames = [&] {
        QStringList names;
        const QJsonObject answer = askProbe(probeRequest("doc.reports", {{QStringLiteral("path"), package}}));
        for (const QJsonValue &report : answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("reports")).toArray())
            names.append(report.toObject().value(QStringLiteral("name")).toString());
        return names;
    };
    const QStringList before = savedNames();
    ASSERT_TRUE(before.contains(QStringLiteral("Spending"))) << before.join(QStringLiteral(", ")).toStdString();
    QStringList renamed = before;
    renamed.replace(renamed.indexOf(QStringLiteral("Spending")), QStringLiteral("Spending 2019"));
    renamed.sort();

    Walk walk(QStringLiteral("faults-report-editor-full-disk"));
    QMainWindow *window = openOnSmallScreen(walk, package);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Spending")));
    ASSERT_TRUE(Walk::withSourceListContextMenu(window, QStringLiteral("Spending"),
                                                [](QMenu *menu) { Walk::clickMenuItem(menu, QString::fromUtf8("Edit…")); }));
    QLineEdit *name = nullptr;
    ASSERT_TRUE(waitFor([&] {
        name = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->findChild<QWidget *>(QStringLiteral("QVTExpenseReportEditorWindow")))
                name = top->findChild<QLineEdit *>(QStringLiteral("nameField"));
        return name && name->isVisible();
    })) << "the report's editor shows";
    QWidget *editor = name->window();
    ASSERT_TRUE(editor->isVisible());
    // Typed as a person types into the field that has the keys.
    name->setFocus(Qt::TabFocusReason);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Spending 2019"));
    walk.shot(QStringLiteral("editor"), editor);
    ASSERT_TRUE(editor->isVisible()) << "the editor stays open while it is typed in";
    // The disk fills up while the editor is open.
    const QString filler = QDir(small).filePath(QStringLiteral("filler"));
    {
        QFile fill(filler);
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'x');
        while (fill.write(chunk) == chunk.size() && fill.flush()) {
        }
    }
    Boxes boxes;
    auto *save = editor->findChild<QAbstractButton *>(QStringLiteral("saveButton"));
    ASSERT_TRUE(save);
    const QList<Boxes::Shown> shown = boxes.after([&] { ASSERT_TRUE(clickButton(editor, QStringLiteral("#saveButton"))); });
    walk.shot(QStringLiteral("disk-full"), window);
    // One box, the document's one for a failed save; the autosave the same
    // change armed shows none.
    ASSERT_EQ(shown.size(), 1) << "one failure, one box: " << texts(shown);
    EXPECT_EQ(shown.first().text, QStringLiteral("“Household” could not be saved because the disk is full."));
    EXPECT_TRUE(shown.first().informative.isEmpty()) << "one sentence: " << shown.first().informative.toStdString();
    expectInWords(shown.first());
    EXPECT_EQ(savedNames(), before) << "the document on the disk is as it was";

    // Room again: File > Save saves the new name the window kept.
    ASSERT_TRUE(QFile::remove(filler));
    window->activateWindow();
    const QList<Boxes::Shown> again = boxes.after([&] { ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save"))); });
    EXPECT_TRUE(again.isEmpty()) << texts(again);
    QStringList after = savedNames();
    after.sort();
    EXPECT_EQ(after, renamed) << "the change is saved once there is room";
}

// The report editor's Save that fails for a full disk: one box in words, the
// store's text only in its details.
TEST(WalkFaultsTest, TheReportEditorsSaveOnAFullDiskSaysSoOnce)
{
    const std::optional<QStringList> wrapper = inAMountNamespaceOfItsOwn();
    if (!wrapper)
        GTEST_SKIP() << "this machine makes no mount namespace for a small disk";
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFaultsTest.DISABLED_TheReportEditorsSaveOnAFullDiskSaysSoOnceInTheWindow"),
                                          *wrapper, {}));
}
