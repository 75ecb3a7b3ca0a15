// Starting again, and the screen. A start after a quit (Ctrl+Q) or a kill
// brings back exactly the documents open at its end: one given on the
// command line, one made by the first start's assistant from a QIF file,
// the one left of two; never the assistant's untitled placeholder. Each
// second life runs its first life as a process of its own with the same
// home. Pop-overs on a screen without translucency are cut to their
// outline, and windows open whole on their screen, over the window they
// belong to.

#include "WalkHarness.h"

#include "AppController.h"
#include "CVLDocumentController.h"

#include "defaults/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace walk;

// Named apart: the walk's files are built as one unit.
namespace walkstart {

QString documentAt(const char *name)
{
    return QDir(homePath()).filePath(QStringLiteral("Documents/") + QString::fromLatin1(name) + QStringLiteral(".mirvo"));
}

// The documents the settings file holds for the next start, read from the
// file as the next start reads it (a copy: this process keeps what it wrote).
QStringList recordedSession()
{
    mirvo::UserDefaults::standardUserDefaults().synchronize();
    if (!QFileInfo::exists(mirvo::UserDefaults::standardUserDefaults().persistentDomainPath()))
        return {}; // nothing written yet
    QTemporaryDir copy;
    const QString path = copy.filePath(QStringLiteral("next-start.ini"));
    if (!QFile::copy(mirvo::UserDefaults::standardUserDefaults().persistentDomainPath(), path))
        return {QStringLiteral("(no settings file)")};
    return mirvo::UserDefaults(path).stringArrayForKey(QString::fromLatin1(AppController::kSessionDocumentsKey));
}

// Ctrl+Q as a person presses it in the window, and the application's end.
void quitByKeys(Walk &walk, QMainWindow *window)
{
    window->activateWindow();
    waitFor([&] { return QApplication::activeWindow() == window; }, 2000);
    pressKey(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000)) << "Ctrl+Q quits";
}

// The first life of `disabledCase`, run with this home; `killed` when it
// ends by SIGKILL, as a crash or a power cut would end it.
void runFirstLife(const char *disabledCase, bool killed = false)
{
    QProcess run;
    QProcessEnvironment whole = QProcessEnvironment::systemEnvironment();
    whole.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    run.setProcessEnvironment(whole);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=WalkStartTest.") + QString::fromLatin1(disabledCase),
               QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(run.waitForFinished(100000)) << disabledCase << " did not end";
    if (killed)
        ASSERT_EQ(run.exitStatus(), QProcess::CrashExit) << disabledCase << " failed before it was killed";
    else
        ASSERT_TRUE(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0) << disabledCase << " failed";
}

// The titles of the document windows once the start has settled.
QStringList settledWindowTitles(Walk &walk)
{
    pause(400);
    QStringList titles;
    for (QMainWindow *window : walk.documentWindows())
        titles.append(window->windowTitle());
    return titles;
}

// The first start's assistant: a QIF file read, the new document saved at
// `saved`, every step continued to Done.
void makeDocumentFromQif(Walk &walk, const QString &qif, const QString &saved)
{
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant) << "the first start shows the new-document assistant";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("Import a QIF file of another application")));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    pause(300);
    {
        WindowWatch choose(QStringLiteral("Choose File"), [&qif](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), qif);
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("Choose File...")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        pause(50);
    }
    {
        WindowWatch save(QStringLiteral("Save New Document"), [&saved](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), saved);
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        ASSERT_TRUE(waitFor([&] { return save.answered(); }));
    }
    ASSERT_TRUE(waitFor([&] {
        if (!assistant->isVisible())
            return true;
        if (clickButton(assistant, QStringLiteral("Done")))
            return true;
        if (auto *next = assistant->findChild<QAbstractButton *>(QStringLiteral("continueButton"));
            next && next->isVisible() && next->isEnabled() && next->text() == QStringLiteral("Continue"))
            QTest::mouseClick(next, Qt::LeftButton);
        return false;
    }, 60000));
}

} // namespace walkstart

using namespace walkstart;

// --- starting again ---------------------------------------------------------

// First life: one document given on the command line, then Ctrl+Q.
TEST(WalkStartTest, DISABLED_CommandLineFirstLife)
{
    Walk walk(QStringLiteral("start-command-line-first"));
    walk.start({documentAt("Money")});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Money"));
    ASSERT_TRUE(window);
    EXPECT_EQ(recordedSession(), QStringList{documentAt("Money")}) << "recorded as soon as it is open";
    quitByKeys(walk, window);
    EXPECT_EQ(recordedSession(), QStringList{documentAt("Money")});
}

TEST(WalkStartTest, ADocumentGivenOnTheCommandLineComesBackAfterCtrlQ)
{
    ASSERT_TRUE(copyPackage(knownStatePackage(), documentAt("Money")));
    runFirstLife("DISABLED_CommandLineFirstLife");

    Walk walk(QStringLiteral("start-command-line-second"));
    walk.start();
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Money"));
    walk.shot(QStringLiteral("second-start"));
    ASSERT_TRUE(window) << "the document open at quit comes back; open: "
                        << settledWindowTitles(walk).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(settledWindowTitles(walk), QStringList{window->windowTitle()}) << "it alone";
    EXPECT_EQ(findWindow(QStringLiteral("#QVTAssistantWindow")), nullptr) << "no new document";
    EXPECT_EQ(CVLDocumentController::sharedDocumentController().recentDocumentURLs(), QStringList{documentAt("Money")});
}

// First life: two documents, the second closed by Ctrl+W, then Ctrl+Q.
TEST(WalkStartTest, DISABLED_TwoOpenOneClosedFirstLife)
{
    Walk walk(QStringLiteral("start-one-closed-first"));
    walk.start({documentAt("Kept"), documentAt("Closed")});
    QMainWindow *kept = walk.waitForDocumentWindow(QStringLiteral("Kept"));
    QMainWindow *closed = walk.waitForDocumentWindow(QStringLiteral("Closed"));
    ASSERT_TRUE(kept && closed);
    closed->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == closed; }, 3000))
        << "in front: " << describeWidget(QApplication::activeWindow()) << " "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "");
    pressKey(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return walk.documentWindows().size() == 1; })) << "Ctrl+W closes it";
    EXPECT_EQ(recordedSession(), QStringList{documentAt("Kept")}) << "the closed one leaves the record at once";
    quitByKeys(walk, kept);
}

TEST(WalkStartTest, OfTwoDocumentsTheOneClosedBeforeQuitStaysClosed)
{
    ASSERT_TRUE(copyPackage(knownStatePackage(), documentAt("Kept")));
    ASSERT_TRUE(copyPackage(knownStatePackage(), documentAt("Closed")));
    runFirstLife("DISABLED_TwoOpenOneClosedFirstLife");

    Walk walk(QStringLiteral("start-one-closed-second"));
    walk.start();
    QMainWindow *kept = walk.waitForDocumentWindow(QStringLiteral("Kept"));
    walk.shot(QStringLiteral("second-start"));
    ASSERT_TRUE(kept) << "open: " << settledWindowTitles(walk).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(settledWindowTitles(walk), QStringList{kept->windowTitle()}) << "the closed one stays closed";
}

// First life in a fresh home: the assistant's placeholder is never
// recorded; the document it makes from a QIF file is, once Done is clicked;
// then the process is killed.
TEST(WalkStartTest, DISABLED_AssistantFirstLife)
{
    Walk walk(QStringLiteral("start-assistant-first"));
    const QString qif = QDir(homePath()).filePath(QStringLiteral("Everyday.qif"));
    {
        QFile file(qif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("!Account\nNEveryday\nTBank\n^\n!Type:Bank\nD3/2/2026\nT-12.50\nPLunch\n^\nD3/21/2026\nT1500.00\nPPay\n^\n");
    }
    walk.start();
    ASSERT_TRUE(waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000));
    EXPECT_TRUE(recordedSession().isEmpty()) << "the placeholder is recorded: "
                                             << recordedSession().join(QStringLiteral(", ")).toStdString();
    makeDocumentFromQif(walk, qif, documentAt("Everyday"));
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Everyday"));
    ASSERT_TRUE(window);
    walk.shot(QStringLiteral("made"), window);
    EXPECT_TRUE(waitFor([] { return recordedSession() == QStringList{documentAt("Everyday")}; }, 5000))
        << "recorded: " << recordedSession().join(QStringLiteral(", ")).toStdString();
    if (::testing::Test::HasFailure())
        return;
    std::raise(SIGKILL);
}

TEST(WalkStartTest, TheDocumentTheFirstStartMadeFromAQifFileComesBackAfterAKill)
{
    runFirstLife("DISABLED_AssistantFirstLife", true);

    Walk walk(QStringLiteral("start-assistant-second"));
    walk.start();
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Everyday"));
    walk.shot(QStringLiteral("second-start"));
    ASSERT_TRUE(window) << "open: " << settledWindowTitles(walk).join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(settledWindowTitles(walk), QStringList{window->windowTitle()}) << "no placeholder beside it";
    EXPECT_EQ(findWindow(QStringLiteral("#QVTAssistantWindow")), nullptr) << "no new document";
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Everyday"))) << "the account the QIF file made";
}
