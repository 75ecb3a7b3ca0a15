// A document in a folder its person cannot write, and one whose folder
// turns read-only while it is open. Each life of the application runs as a
// process of its own without root's file-permission capabilities, as a
// person's account runs it, and first checks that it really is refused.

#include "FilePermissions.h"
#include "WalkHarness.h"
#include "WalkReportPages.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTFeaturePackages.h"
#include "primary/QVTPrimaryAccount.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace walk;
using testsupport::refusedToWriteIn;

namespace {

QString householdPackage()
{
    return QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
}

// Folder and files of the package made read-only or writable again, as a
// person does with chmod: the folder, and with `files` every file in it.
bool setWritable(const QString &package, bool writable, bool files)
{
    bool done = true;
    if (files)
        for (const QFileInfo &file : QDir(package).entryInfoList(QDir::Files | QDir::Hidden))
            done &= ::chmod(QFile::encodeName(file.filePath()).constData(), writable ? 0644 : 0444) == 0;
    return ::chmod(QFile::encodeName(package).constData(), writable ? 0755 : 0555) == 0 && done;
}

// The case run as a person's account runs it: root without the
// capabilities that write through any permission, in the same home.
bool runCaseAsAPerson(const QString &disabledCase)
{
    QProcessEnvironment sameHome;
    sameHome.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    return runCaseInAProcessOfItsOwn(disabledCase, withoutFilePermissionOverride(), sameHome);
}

// Every message box shown while it lives, each once, in the order shown;
// `answer` names the button to click in it (empty: left to the case), also
// in a box that runs its own event loop.
class BoxRecorder
{
public:
    explicit BoxRecorder(std::function<QString(QMessageBox *)> answer = {}) : m_answer(std::move(answer))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    QStringList texts;
    QList<QPointer<QMessageBox>> boxes;
    QStringList names;

    // The texts of the boxes shown from `from` on that are not the warning
    // before editing a cleared transaction.
    QStringList saidSince(qsizetype from) const
    {
        QStringList said;
        for (qsizetype i = from; i < texts.size(); ++i)
            if (names.at(i) != QStringLiteral("beginEditingWarning"))
                said.append(texts.at(i));
        return said;
    }

    // The texts shown from `from` on.
    QStringList textsSince(qsizetype from) const { return texts.mid(from); }
    QMessageBox *waitForBox(qsizetype count, int timeoutMs = 10000)
    {
        waitFor([&] { return boxes.size() >= count; }, timeoutMs);
        return boxes.size() >= count ? boxes.at(count - 1).data() : nullptr;
    }

private:
    void look()
    {
        for (QWidget *each : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(each);
            if (!box || !box->isVisible() || m_seen.contains(box))
                continue;
            m_seen.insert(box);
            boxes.append(box);
            names.append(box->objectName());
            texts.append(box->text() + QLatin1Char(' ') + box->informativeText());
            const QString button = m_answer ? m_answer(box) : QString();
            if (!button.isEmpty())
                QTimer::singleShot(50, box, [box, button] { answerMessageBox(box, button); });
        }
    }

    std::function<QString(QMessageBox *)> m_answer;
    QSet<QMessageBox *> m_seen;
    QTimer m_timer;
};

// A withdrawal of the register given a new amount, typed as a person does;
// the text of the amount field after it, or empty.
QString typeNewAmount(QMainWindow *window, QTableView *table, int fromRow, const QString &amount)
{
    for (int row = fromRow; row < 40 && row < table->model()->rowCount(); ++row) {
        if (!clickRegisterRow(table, row))
            continue;
        QLineEdit *debit = waitForShownChild<QLineEdit>(window, QStringLiteral("debitField"));
        if (!debit || debit->text().isEmpty() || !typeIntoSavedField(window, QStringLiteral("debitField"), amount))
            continue;
        debit = waitForShownChild<QLineEdit>(window, QStringLiteral("debitField"));
        QTest::keyClick(debit, Qt::Key_Return);
        pause(300);
        return debit->text();
    }
    return {};
}

int linesEndingIn(const QStringList &lines, const QString &amount)
{
    return int(lines.filter(QLatin1Char(' ') + amount).size());
}

bool isBoxAbout(const QString &text, const char *fragment)
{
    return text.contains(QString::fromUtf8(fragment));
}

constexpr auto kOpenedToRead = "changes you make cannot be saved there";
constexpr auto kCannotSave = "cannot be saved, because you cannot write to its folder";
constexpr auto kFolderTurnedReadOnly = "you can no longer write to its folder";

// The life of a person with a document in a folder they cannot write: it
// opens to be read with one sentence; an edit stays in it without a box, a
// Save says it cannot be saved, Quit asks about the edit; once the folder
// can be written, Save saves it. `files` says whether the files in the
// folder are read-only too (the person makes them writable with it).
// `shows` is an account the source list must show.
void readOnlyLife(const char *road, bool files, const QString &shows = QStringLiteral("Savings"))
{
    const QString package = householdPackage();
    ASSERT_TRUE(refusedToWriteIn(package)) << "this life is refused as its person is";
    const QStringList before = savedCheckingLines(package);
    ASSERT_FALSE(before.isEmpty()) << "the probe reads the document as its person can";

    BoxRecorder recorder;
    Walk walk(QString::fromLatin1(road));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window) << "the document opens";
    QMessageBox *told = recorder.waitForBox(1);
    ASSERT_TRUE(told) << "it says that it cannot be saved";
    walk.shot(QStringLiteral("opened"), told);
    EXPECT_TRUE(isBoxAbout(recorder.texts.value(0), kOpenedToRead)) << recorder.texts.value(0).toStdString();
    ASSERT_TRUE(answerMessageBox(told, QStringLiteral("OK")));
    pause(700); // past the due-schedule check
    EXPECT_EQ(recorder.texts.size(), 1) << recorder.texts.join(QStringLiteral(" | ")).toStdString();

    // Its accounts, registers and reports show.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Last Month to Date Expenses")));
    EXPECT_TRUE(laidOutPages(window)) << "the report lays out its pages";
    walk.shot(QStringLiteral("report"), window);
    EXPECT_TRUE(Walk::clickSourceListRow(window, shows)) << shows.toStdString();
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    EXPECT_GT(table->model()->rowCount(), 100) << "the register lists the transactions";
    walk.shot(QStringLiteral("register"), window);

    // Two edits, each left to the autosave: no box, and the edit stays.
    const qsizetype shown = recorder.boxes.size();
    QString typed = typeNewAmount(window, table, 2, QStringLiteral("4321"));
    ASSERT_TRUE(typed.contains(QStringLiteral("4,321")) || typed.contains(QStringLiteral("4321"))) << typed.toStdString();
    typed = typeNewAmount(window, table, 6, QStringLiteral("8765"));
    ASSERT_FALSE(typed.isEmpty());
    pause(500);
    walk.shot(QStringLiteral("edited"), window);
    const QStringList others = recorder.saidSince(shown);
    EXPECT_TRUE(others.isEmpty()) << "no box for the edits: " << others.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(linesEndingIn(savedCheckingLines(package), QStringLiteral("-4321")), 0) << "nothing was written";

    // The probe opens it the same way, and its save says the one sentence.
    const QJsonObject refused = askProbe(probeRequest("doc.addReport", {{QStringLiteral("path"), package},
                                                                        {QStringLiteral("name"), QStringLiteral("Kept")},
                                                                        {QStringLiteral("type"), 1},
                                                                        {QStringLiteral("currency"), QStringLiteral("USD")},
                                                                        {QStringLiteral("option"), 12}}));
    EXPECT_FALSE(refused.value(QStringLiteral("ok")).toBool()) << QJsonDocument(refused).toJson().toStdString();
    EXPECT_TRUE(isBoxAbout(refused.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(),
                           kCannotSave))
        << QJsonDocument(refused).toJson().toStdString();

    // Save says it cannot be saved, in one box.
    qsizetype count = recorder.boxes.size();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    QMessageBox *failed = recorder.waitForBox(count + 1);
    ASSERT_TRUE(failed) << "Save says why it did not save";
    walk.shot(QStringLiteral("save-refused"), failed);
    EXPECT_TRUE(isBoxAbout(recorder.texts.value(count), kCannotSave)) << recorder.texts.value(count).toStdString();
    ASSERT_TRUE(answerMessageBox(failed, QStringLiteral("OK")));
    pause(300);
    EXPECT_EQ(recorder.boxes.size(), count + 1) << recorder.textsSince(count).join(QStringLiteral(" | ")).toStdString();

    // Quit asks about the edit; Cancel keeps the document open.
    count = recorder.boxes.size();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    QMessageBox *question = recorder.waitForBox(count + 1);
    ASSERT_TRUE(question) << "Quit asks about the unsaved edit";
    EXPECT_TRUE(recorder.texts.value(count).contains(QStringLiteral("save the changes"))) << recorder.texts.value(count).toStdString();
    walk.shot(QStringLiteral("quit-asks"), question);
    ASSERT_TRUE(answerMessageBox(question, QStringLiteral("Cancel")));
    pause(300);
    ASSERT_FALSE(walk.hasQuit());
    ASSERT_TRUE(window->isVisible());

    // The folder can be written again: the first Save saves both edits.
    ASSERT_TRUE(setWritable(package, true, files));
    count = recorder.boxes.size();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    pause(300);
    EXPECT_EQ(recorder.boxes.size(), count) << recorder.textsSince(count).join(QStringLiteral(" | ")).toStdString();
    const QStringList saved = savedCheckingLines(package);
    EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-4321")), 1) << "the first edit is saved";
    EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-8765")), 1) << "so is the second";
    EXPECT_EQ(saved.size(), before.size());

    // Nothing is left to ask about.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000)) << recorder.textsSince(count).join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(recorder.boxes.size(), count);
}

} // namespace

TEST(WalkReadOnlyFolderTest, DISABLED_AFolderThatCannotBeWrittenLife)
{
    readOnlyLife("read-only-folder", false);
}

// (1) A document in a folder its person cannot write opens to be read, keeps
// the edits made in it, and saves them once the folder can be written.
TEST(WalkReadOnlyFolderTest, ADocumentInAFolderThatCannotBeWrittenOpensToBeReadAndKeepsItsEdits)
{
    const QString package = householdPackage();
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(setWritable(package, false, false));
    EXPECT_TRUE(runCaseAsAPerson(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_AFolderThatCannotBeWrittenLife")));
    setWritable(package, true, true);
}

TEST(WalkReadOnlyFolderTest, DISABLED_JournalFilesLeftBehindLife)
{
    // What the crash left in the log is read: the account renamed in it shows.
    readOnlyLife("read-only-journal", true, QStringLiteral("Rainy Day"));
}

// (1) The same document left with its journal files by a crash, folder and
// files read-only: what the crash's log holds shows, and nothing of it or
// of the edits is lost.
TEST(WalkReadOnlyFolderTest, ADocumentLeftWithItsJournalFilesInAReadOnlyFolderOpensToBeRead)
{
    const QString package = householdPackage();
    const QString source = QDir(homePath()).filePath(QStringLiteral("Source.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), source));
    ASSERT_TRUE(QDir().mkpath(package));
    {
        // A save that stays in the log, copied with the log while the store
        // is open: what a killed process leaves.
        auto open = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
        for (const auto &feature : qvtMakeDocumentFeaturePackages())
            open->addFeaturePackage(feature);
        mirvo::Error error;
        ASSERT_TRUE(open->readFromURL(source, std::nullopt, &error)) << error.localizedDescription().toStdString();
        QVTPrimaryAccount *savings = open->primaryAccountForName(QStringLiteral("Savings"));
        ASSERT_TRUE(savings);
        savings->setName(QStringLiteral("Rainy Day"));
        ASSERT_TRUE(open->save(&error)) << error.localizedDescription().toStdString();
        ASSERT_TRUE(QFileInfo(QDir(source).filePath(QStringLiteral("accountsData.mirvo-wal"))).size() > 0);
        for (const QFileInfo &file : QDir(source).entryInfoList(QDir::Files | QDir::Hidden))
            ASSERT_TRUE(QFile::copy(file.filePath(), QDir(package).filePath(file.fileName()))) << file.fileName().toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(QDir(package).filePath(QStringLiteral("accountsData.mirvo-shm"))));
    ASSERT_TRUE(setWritable(package, false, true));
    EXPECT_TRUE(runCaseAsAPerson(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_JournalFilesLeftBehindLife")));
    setWritable(package, true, true);
    const QJsonObject dump = askProbe(probeRequest("doc.dump", {{QStringLiteral("path"), package}}));
    EXPECT_TRUE(QJsonDocument(dump).toJson().contains("Rainy Day")) << "the renaming the log held is kept";
}

TEST(WalkReadOnlyFolderTest, DISABLED_AFolderTurnsReadOnlyLife)
{
    const QString package = householdPackage();
    ASSERT_FALSE(refusedToWriteIn(package)) << "the folder can be written as it opens";
    BoxRecorder recorder([](QMessageBox *box) {
        return isBoxAbout(box->text(), kFolderTurnedReadOnly) ? QStringLiteral("OK") : QString();
    });
    Walk walk(QStringLiteral("folder-turns-read-only"));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    ASSERT_FALSE(typeNewAmount(window, table, 2, QStringLiteral("4321")).isEmpty());

    // The folder turns read-only: one box says so, and the edit made then
    // stays in the window.
    ASSERT_TRUE(setWritable(package, false, false));
    ASSERT_TRUE(refusedToWriteIn(package)) << "this life is refused as its person is";
    ASSERT_FALSE(typeNewAmount(window, table, 6, QStringLiteral("8765")).isEmpty());
    pause(300);
    walk.shot(QStringLiteral("edited"), window);
    const QStringList told = recorder.saidSince(0);
    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(isBoxAbout(told.first(), kFolderTurnedReadOnly)) << told.first().toStdString();

    // Quitting asks about the edit that could not be written; Discard
    // quits, and nothing says the document is saved.
    const qsizetype before = recorder.boxes.size();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    QMessageBox *question = recorder.waitForBox(before + 1);
    ASSERT_TRUE(question);
    EXPECT_TRUE(recorder.texts.value(before).contains(QStringLiteral("save the changes"))) << recorder.texts.value(before).toStdString();
    ASSERT_TRUE(answerMessageBox(question, QStringLiteral("Discard")));
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000));
    const QStringList said = recorder.textsSince(before);
    ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();

    // What was saved before is in the store, read as its person reads it,
    // the folder still read-only; the later edit is not.
    const QStringList saved = savedCheckingLines(package);
    EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-4321")), 1);
    EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-8765")), 0);
}

// (2) A folder that turns read-only while the document is open says so in
// one box; Quit asks about what could not be written, and what was saved
// before is kept whole in the store file.
TEST(WalkReadOnlyFolderTest, QuittingFromAFolderThatTurnedReadOnlySaysSo)
{
    const QString package = householdPackage();
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    EXPECT_TRUE(runCaseAsAPerson(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_AFolderTurnsReadOnlyLife")));
    const QFileInfo log(QDir(package).filePath(QStringLiteral("accountsData.mirvo-wal")));
    EXPECT_TRUE(!log.exists() || log.size() == 0) << "the store file holds every save: " << log.size();
    setWritable(package, true, false);
    const QStringList saved = savedCheckingLines(package);
    EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-4321")), 1);
    EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-8765")), 0);
}
