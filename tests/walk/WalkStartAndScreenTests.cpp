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
#include "QVTBudgetItemEditorWindowController.h"
#include "QVTBudgetViewController.h"

#include "defaults/UserDefaults.h"
#include "popup/QVTMPopupWindow.h"
#include "popup/QVTMWindowTranslucency.h"
#include "windows/QVTScreenFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
#include <cstdlib>
#include <tuple>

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

// An off-screen display of that size for a life run as a process of its own.
QProcessEnvironment screenOf(int width, int height)
{
    const QString config = QDir(homePath()).filePath(QStringLiteral("screen-%1x%2.json").arg(width).arg(height));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly)) {
        const QJsonObject screen{{QStringLiteral("name"), QStringLiteral("walk")}, {QStringLiteral("x"), 0},
                                 {QStringLiteral("y"), 0}, {QStringLiteral("width"), width},
                                 {QStringLiteral("height"), height}, {QStringLiteral("logicalDpi"), 96},
                                 {QStringLiteral("logicalBaseDpi"), 96}, {QStringLiteral("dpr"), 1.0}};
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("screens"), QJsonArray{screen}}}).toJson());
    }
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    return environment;
}

// The life `disabledCase` (of the suite `suite`), run with this home (and
// `environment`); `killed` when it ends by SIGKILL, as a crash or a power
// cut would end it.
void runFirstLife(const char *disabledCase, bool killed = false, const QProcessEnvironment &environment = {},
                  const char *suite = "WalkStartTest")
{
    QProcess run;
    QProcessEnvironment whole = QProcessEnvironment::systemEnvironment();
    whole.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    whole.insert(environment);
    run.setProcessEnvironment(whole);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=") + QString::fromLatin1(suite) + QLatin1Char('.') + QString::fromLatin1(disabledCase),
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
    makeDocumentInTheAssistant(walk, QStringLiteral("Import a QIF file of another application"), qif, documentAt("Everyday"));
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

// --- the screen ---------------------------------------------------------------

// The envelope editor's pop-over of the budget view, on a screen that shows
// no translucency (a plain X11 window manager without compositing): the
// window is cut to its outline and arrow, so nothing outside them is part
// of it (what would show black), and what is part of it is drawn opaque.
TEST(WalkScreenTest, APopOverOnAScreenWithoutTranslucencyIsCutToItsOutlineAndArrow)
{
    QVTMWindowTranslucency::setAvailableOverride(false);
    Walk walk(QStringLiteral("popover-shaped"));
    const QString package = documentAt("Budget");
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    const QJsonObject made = makeMonthlyBudget(package, QStringLiteral("Plan"), {{"Groceries", true, "400"}, {"Salary", false, "3000"}});
    ASSERT_TRUE(made.value(QStringLiteral("ok")).toBool());
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Budget"));
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Plan")));
    QVTBudgetViewController *view = nullptr;
    ASSERT_TRUE(waitFor([&] { return (view = qobject_cast<QVTBudgetViewController *>(shownChild(window, QStringLiteral("QVTBudgetView")))) != nullptr; }, 60000));
    QTableWidget *table = view->tableView(QVTBudgetViewSession::Grid::Expense);
    QTableWidgetItem *groceries = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (int row = 0; row < table->rowCount() && !groceries; ++row)
            if (table->item(row, 0) && table->item(row, 0)->text() == QStringLiteral("Groceries"))
                groceries = table->item(row, 0);
        return groceries != nullptr;
    }));
    const QPoint at = table->visualItemRect(groceries).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitFor([&] { return view->openEditor() && view->openEditor()->window() && view->openEditor()->window()->isVisible(); }, 5000))
        << "the double click opens the envelope's editor";
    QVTMPopupWindow *popup = view->openEditor()->window();
    ASSERT_TRUE(waitFor([&] { return !popup->isAnimating(); }, 5000));
    pause(100);
    walk.shot(QStringLiteral("editor"), popup);

    ASSERT_TRUE(popup->isShaped());
    EXPECT_FALSE(popup->testAttribute(Qt::WA_TranslucentBackground)) << "no see-through pixels to show black";
    const QRegion mask = popup->mask();
    ASSERT_FALSE(mask.isEmpty()) << "the window is cut to a shape";
    const QPainterPath outline = popup->backgroundPath();
    const QImage drawn = popup->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect content = popup->viewFrame().toAlignedRect();
    const auto inside = [&](int x, int y) { return outline.contains(QPointF(x + 0.5, y + 0.5)); };
    int outsideShown = 0, insideCut = 0, blackShown = 0;
    for (int y = 0; y < popup->height(); ++y) {
        for (int x = 0; x < popup->width(); ++x) {
            const bool in = inside(x, y);
            // The outline's own pixels go either way.
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = inside(x + dx, y + dy) != in;
            const bool shown = mask.contains(QPoint(x, y));
            if (!edge && shown && !in)
                ++outsideShown;
            if (!edge && !shown && in)
                ++insideCut;
            // Between the content and the outline, and in the arrow: the fill and border, never black.
            if (shown && !content.contains(x, y) && x < drawn.width() && y < drawn.height()
                && (drawn.pixel(x, y) & 0xffffff) == 0)
                ++blackShown;
        }
    }
    EXPECT_EQ(outsideShown, 0) << "pixels outside the outline (its corners, beside its arrow) are part of the window";
    EXPECT_EQ(insideCut, 0) << "pixels of the outline are cut away";
    EXPECT_EQ(blackShown, 0) << "black pixels in the outline's margin or arrow";
    for (const QPoint corner : {QPoint(0, 0), QPoint(popup->width() - 1, 0), QPoint(0, popup->height() - 1),
                                QPoint(popup->width() - 1, popup->height() - 1)})
        EXPECT_FALSE(mask.contains(corner)) << "a rounded corner's outside at " << corner.x() << "," << corner.y();
    EXPECT_TRUE(mask.contains(content.center())) << "the content is shown";
    QVTMWindowTranslucency::setAvailableOverride(std::nullopt);
}

// The frame a person gave the window on a large screen.
const QRect kLargeScreenFrame(300, 250, 1200, 700);

// The window's frame and the screen's free area, as a failure names them.
std::string frameOnScreen(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect area = window->screen()->availableGeometry();
    return QStringLiteral("%1 frame %2,%3 %4x%5 on %6x%7")
        .arg(window->windowTitle())
        .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
        .arg(area.width()).arg(area.height())
        .toStdString();
}

// Whole on its screen, with room for the title bar and border the window
// manager puts around it.
bool wholeOnScreen(const QWidget *window)
{
    const QRect area = window->screen()->availableGeometry();
    return area.contains(window->frameGeometry()) && area.contains(window->geometry().marginsAdded(QVTScreenFit::frameMargins(window)));
}

// First life, on a 1600×1000 screen: the window made large and low, then Ctrl+Q.
TEST(WalkScreenTest, DISABLED_LargeScreenFirstLife)
{
    Walk walk(QStringLiteral("screen-large-first"));
    walk.start({documentAt("Travel")});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Travel"));
    ASSERT_TRUE(window);
    window->setGeometry(kLargeScreenFrame);
    pause(100);
    ASSERT_EQ(window->geometry(), kLargeScreenFrame);

    // The windows a command sets up open over the window they belong to
    // (not in the middle of the screen), whole on the screen.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    for (const auto &[command, title, centredAcross] :
         {std::tuple{"Accounts/Tax Codes", "Tax Codes", true},
          std::tuple{"Accounts/Set Up Check Printing…", "Check Printing Setup", false}}) {
        window->activateWindow();
        ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8(command))) << command;
        QWidget *opened = waitForWindow(QString::fromLatin1(title));
        ASSERT_TRUE(opened) << command;
        pause(300);
        walk.shot(QStringLiteral("over-window"), opened);
        const QPoint owner = window->frameGeometry().center();
        const QPoint centre = opened->frameGeometry().center();
        EXPECT_TRUE(wholeOnScreen(opened)) << frameOnScreen(opened);
        EXPECT_LE(std::abs(centre.x() - owner.x()), 1) << title << " over its window: " << frameOnScreen(opened) << ", "
                                                      << frameOnScreen(window);
        // A window as tall as the screen stays on it rather than centred.
        if (centredAcross) {
            EXPECT_LE(std::abs(centre.y() - owner.y()), 1) << title << ": " << frameOnScreen(opened);
        }
        closeAsCancelled(opened);
        pause(200);
    }
    quitByKeys(walk, window);
}

// Second life, on a 1280×800 screen: the document's window opens whole on
// it, so does a content opened in a window of its own over it, and the
// new-account assistant opens over the window.
TEST(WalkScreenTest, DISABLED_SmallScreenSecondLife)
{
    Walk walk(QStringLiteral("screen-small-second"));
    walk.start();
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Travel"));
    ASSERT_TRUE(window);
    pause(400);
    walk.shot(QStringLiteral("restored"), window);
    EXPECT_TRUE(wholeOnScreen(window)) << frameOnScreen(window);
    EXPECT_EQ(window->size(), kLargeScreenFrame.size()) << "it fits, so it keeps its size";

    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Accounts/Open in New Window")));
    QWidget *child = waitForWindow(QStringLiteral("#QVTChildAccountWindow"));
    ASSERT_TRUE(child);
    pause(400);
    walk.shot(QStringLiteral("child"), child);
    EXPECT_TRUE(wholeOnScreen(child)) << frameOnScreen(child);
    EXPECT_TRUE(window->frameGeometry().contains(child->geometry().center())) << "over the window it came from";
    closeAsCancelled(child);

    window->activateWindow();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")));
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    pause(400);
    walk.shot(QStringLiteral("assistant"), assistant);
    EXPECT_TRUE(wholeOnScreen(assistant)) << frameOnScreen(assistant);
    EXPECT_TRUE(window->frameGeometry().contains(assistant->frameGeometry().center()))
        << "over the window it belongs to: " << frameOnScreen(assistant) << ", " << frameOnScreen(window);
    ASSERT_TRUE(clickButton(assistant, QStringLiteral("#cancelButton")));
}

TEST(WalkScreenTest, AWindowFromALargerScreenAndTheWindowsOverItOpenWholeOnA1280x800Screen)
{
    ASSERT_TRUE(copyPackage(knownStatePackage(), documentAt("Travel")));
    runFirstLife("DISABLED_LargeScreenFirstLife", false, screenOf(1600, 1000), "WalkScreenTest");
    runFirstLife("DISABLED_SmallScreenSecondLife", false, screenOf(kSmallScreenWidth, kSmallScreenHeight), "WalkScreenTest");
}

namespace walkstart {

// The widgets Tab reaches in `window`, in the order Tab goes, one round
// from the one with the keys.
QList<QWidget *> tabRound(QWidget *window)
{
    QList<QWidget *> round;
    for (int tab = 0; tab < 40; ++tab) {
        QWidget *at = window->focusWidget();
        if (!at || round.contains(at))
            break;
        round.append(at);
        QTest::keyClick(at, Qt::Key_Tab);
        pause(20);
    }
    return round;
}

// The same widgets as they stand on the screen: row by row from the top,
// left to right in a row.
QList<QWidget *> inScreenOrder(QList<QWidget *> widgets)
{
    const auto centre = [](const QWidget *w) { return w->mapToGlobal(w->rect().center()); };
    std::stable_sort(widgets.begin(), widgets.end(), [&](const QWidget *a, const QWidget *b) {
        const QRect ra(a->mapToGlobal(QPoint()), a->size());
        const QRect rb(b->mapToGlobal(QPoint()), b->size());
        const bool sameRow = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
        return sameRow ? centre(a).x() < centre(b).x() : centre(a).y() < centre(b).y();
    });
    return widgets;
}

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList named;
    for (const QWidget *each : widgets) {
        const auto *button = qobject_cast<const QAbstractButton *>(each);
        named.append(button ? button->text() : each->objectName().isEmpty() ? QString::fromLatin1(each->metaObject()->className()) : each->objectName());
    }
    return named;
}

// The round rotated to begin where the screen's order begins.
QList<QWidget *> fromFirst(QList<QWidget *> round, QWidget *first)
{
    const qsizetype at = round.indexOf(first);
    if (at > 0)
        round = round.mid(at) + round.mid(0, at);
    return round;
}

} // namespace walkstart

// The new-account assistant's institutions step: Tab goes through its
// fields and buttons in the order they stand on the screen, the button bar
// left to right.
TEST(WalkScreenTest, TabFollowsTheScreenOnTheInstitutionsStep)
{
    Walk walk(QStringLiteral("institutions-tab"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), documentAt("Tabs")));
    walk.start({documentAt("Tabs")});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Tabs"));
    ASSERT_TRUE(window);
    window->activateWindow();
    waitFor([&] { return QApplication::activeWindow() == window; }, 2000);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")));
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    waitFor([&] { return QApplication::activeWindow() == assistant; }, 2000);
    QWidget *name = nullptr;
    ASSERT_TRUE(waitFor([&] { return (name = shownChild(assistant, QStringLiteral("accountName"))) != nullptr; }));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Tab Savings"));
    pressKey(Qt::Key_Return, Qt::NoModifier, 300);
    QWidget *notAtFI = nullptr;
    const bool reached = waitFor([&] { return (notAtFI = shownChild(assistant, QStringLiteral("notAtFIButton"))) != nullptr; });
    walk.shot(QStringLiteral("after-name"), assistant);
    ASSERT_TRUE(reached) << "Return in the name field goes on to the institutions";
    pause(200);
    walk.shot(QStringLiteral("institutions"), assistant);

    QList<QWidget *> reachable;
    for (QWidget *each : assistant->findChildren<QWidget *>())
        if (each->isVisible() && each->isEnabled() && (each->focusPolicy() & Qt::TabFocus) && !each->focusProxy()
            && each->window() == assistant)
            reachable.append(each);
    const QList<QWidget *> screen = inScreenOrder(reachable);
    ASSERT_GE(screen.size(), 4) << names(screen).join(QStringLiteral(", ")).toStdString();
    screen.first()->setFocus(Qt::TabFocusReason);
    const QList<QWidget *> round = fromFirst(tabRound(assistant), screen.first());
    EXPECT_EQ(names(round).join(QStringLiteral(", ")).toStdString(), names(screen).join(QStringLiteral(", ")).toStdString())
        << "Tab goes as the first, the screen's order is the second";
    ASSERT_TRUE(clickButton(assistant, QStringLiteral("#cancelButton")));
}

namespace walkstart {

// A document of an earlier version, with a savings account without a
// currency, which the upgrade gives one and says so.
bool writeOlderDocument(const QString &path)
{
    const QJsonArray objects{
        legacyObject("Currency", {{"code", "USD"}, {"name", "US Dollar"}}, {}, "usd"),
        legacyObject("PrimaryAccount", {{"name", "Checking"}, {"fullName", "Checking"}, {"type", 0}}, {{"currency", "usd"}}, "chk"),
        legacyObject("PrimaryAccount", {{"name", "Savings"}, {"fullName", "Savings"}, {"type", 1}})};
    const QJsonObject written = askProbe(QJsonObject{{QStringLiteral("op"), QStringLiteral("legacy.writeStore")},
                                                     {QStringLiteral("path"), path}, {QStringLiteral("objects"), objects}});
    return written.value(QStringLiteral("ok")).toBool();
}

// Tabs from the focus until `button` has it; false when the round never reaches it.
bool tabToButton(QWidget *window, QAbstractButton *button)
{
    for (int tab = 0; tab < 20; ++tab) {
        if (window->focusWidget() == button)
            return true;
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Tab);
        pause(20);
    }
    return window->focusWidget() == button;
}

} // namespace walkstart

// The upgrade's changes window: Tab reaches each of its buttons, and Space
// presses the one with the keys (Explain shows the explanation, Save… the
// save panel, OK closes the window).
TEST(WalkScreenTest, TheUpgradesChangesWindowIsWorkedByTabAndSpace)
{
    const QString older = QDir(homePath()).filePath(QStringLiteral("Documents/Older.mirvo"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(older).path()));
    ASSERT_TRUE(writeOlderDocument(older));
    Walk walk(QStringLiteral("upgrade-keys"));
    walk.start({older});
    QWidget *assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant) << "an older document starts the new-document assistant";
    {
        const QString converted = documentAt("Upgraded");
        WindowWatch save(QStringLiteral("Save New Document"),
                         [&converted](QWidget *dialog) { typePathAndReturn(qobject_cast<QFileDialog *>(dialog), converted); });
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
        ASSERT_TRUE(waitFor([&] { return save.answered(); }));
    }
    ASSERT_TRUE(waitFor([&assistant] {
        for (QWidget *shown : visibleWindows())
            if (QWidget *step = shownChild(shown, QStringLiteral("QVTNewDocumentFinishedView"))) {
                assistant = step->window();
                return true;
            }
        return false;
    }, 60000)) << "the conversion ends at the finished step";
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#viewChangesButton")));
    QWidget *warnings = waitForWindow(QStringLiteral("#QVTMigrationWarningsWindow"), 5000);
    ASSERT_TRUE(warnings) << "View Changes shows the upgrade's window";
    warnings->activateWindow();
    waitFor([&] { return QApplication::activeWindow() == warnings; }, 2000);
    pause(200);
    walk.shot(QStringLiteral("changes"), warnings);
    auto *explain = warnings->findChild<QAbstractButton *>(QStringLiteral("help"));
    auto *saveButton = warnings->findChild<QAbstractButton *>(QStringLiteral("save"));
    auto *ok = warnings->findChild<QAbstractButton *>(QStringLiteral("ok"));
    ASSERT_TRUE(explain && saveButton && ok);
    ASSERT_TRUE(warnings->focusWidget()) << "something in the window has the keys";
    ASSERT_TRUE(tabToButton(warnings, explain)) << "Tab reaches Explain; the keys are at "
                                                << describeWidget(warnings->focusWidget()) << ", round: "
                                                << names(tabRound(warnings)).join(QStringLiteral(", ")).toStdString();
    {
        bool shown = false;
        WindowWatch explanation(QStringLiteral("#explanation"), [&](QWidget *box) {
            shown = true;
            closeAsCancelled(box);
        });
        QTest::keyClick(explain, Qt::Key_Space);
        EXPECT_TRUE(waitFor([&] { return shown; }, 3000)) << "Space on Explain shows the explanation";
    }
    pause(200);
    ASSERT_TRUE(tabToButton(warnings, saveButton)) << "Tab reaches Save…";
    {
        bool shown = false;
        WindowWatch panel(QStringLiteral("#QFileDialog"), [&](QWidget *dialog) {
            shown = true;
            closeAsCancelled(dialog);
        });
        QTest::keyClick(saveButton, Qt::Key_Space);
        EXPECT_TRUE(waitFor([&] { return shown; }, 3000)) << "Space on Save… opens the save panel";
    }
    pause(200);
    ASSERT_TRUE(tabToButton(warnings, ok)) << "Tab reaches OK";
    QTest::keyClick(ok, Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return !warnings->isVisible(); }, 3000)) << "Space on OK closes the window";
}
