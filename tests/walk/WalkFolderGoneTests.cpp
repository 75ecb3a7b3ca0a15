// A document whose folder goes away while it is open: moved or renamed, it
// goes on at its new place; deleted, unmounted or made unwritable, it keeps
// every edit in the window and Save asks where to put it. What is saved is
// read back from the saved document, and its store is checked whole.

#include "FilePermissions.h"
#include "WalkHarness.h"
#include "StoreIntegrity.h"

#include "CVLDocumentController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using namespace walk;

namespace walkgone {

QString documentsPath(const QString &name)
{
    return QDir(homePath()).filePath(QStringLiteral("Documents/") + name);
}

QString storeOf(const QString &package)
{
    return QDir(package).filePath(QStringLiteral("accountsData.mirvo"));
}

using testsupport::integrityOf;

QString mostRecentDocument()
{
    return CVLDocumentController::sharedDocumentController().recentDocumentURLs().value(0);
}

// Every message box that shows, each once, with its three texts. The
// warning before editing a cleared transaction is the editing's own step.
// `answer` names the button to click (empty: left to the case).
class Boxes
{
public:
    struct Shown
    {
        QString text;
        QString informative;
        QString details;
        QPointer<QMessageBox> box;
    };

    explicit Boxes(std::function<QString(QMessageBox *)> answer = {}) : m_answer(std::move(answer))
    {
        m_watch.setInterval(20);
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            for (QWidget *each : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(each);
                if (!box || !box->isVisible() || m_seen.contains(box) || box->objectName() == QLatin1String("beginEditingWarning"))
                    continue;
                m_seen.insert(box);
                shown.append({box->text(), box->informativeText(), box->detailedText(), box});
                const QString button = m_answer ? m_answer(box) : QString();
                if (!button.isEmpty())
                    QTimer::singleShot(50, box, [box, button] { answerMessageBox(box, button); });
            }
        });
        m_watch.start();
    }

    Shown *waitFor(qsizetype count, int timeoutMs = 10000)
    {
        walk::waitFor([&] { return shown.size() >= count; }, timeoutMs);
        return shown.size() >= count ? &shown[count - 1] : nullptr;
    }
    std::string all() const
    {
        QStringList texts;
        for (const Shown &each : shown)
            texts.append(each.text + QStringLiteral(" / ") + each.informative);
        return texts.join(QStringLiteral(" | ")).toStdString();
    }
    bool anySays(const QString &fragment) const
    {
        return std::any_of(shown.begin(), shown.end(), [&](const Shown &each) {
            return each.text.contains(fragment) || each.informative.contains(fragment);
        });
    }

    QList<Shown> shown;

private:
    std::function<QString(QMessageBox *)> m_answer;
    QSet<QMessageBox *> m_seen;
    QTimer m_watch;
};

// A withdrawal from row `fromRow` on given a new amount, typed as a person
// does and ended with Return; the row, or -1.
int typeNewAmount(QMainWindow *window, QTableView *table, int fromRow, const QString &amount)
{
    for (int row = fromRow; row < 40 && row < table->model()->rowCount(); ++row) {
        if (!clickRegisterRow(table, row))
            continue;
        QLineEdit *debit = waitForShownChild<QLineEdit>(window, QStringLiteral("debitField"));
        if (!debit || debit->text().isEmpty() || !typeIntoSavedField(window, QStringLiteral("debitField"), amount))
            continue;
        QTest::keyClick(waitForShownChild<QLineEdit>(window, QStringLiteral("debitField")), Qt::Key_Return);
        pause(300);
        return row;
    }
    return -1;
}

// The withdrawal the register shows in that row, once the row is chosen again.
QString amountShownIn(QMainWindow *window, QTableView *table, int row)
{
    if (!clickRegisterRow(table, row))
        return {};
    QLineEdit *debit = waitForShownChild<QLineEdit>(window, QStringLiteral("debitField"));
    return debit ? debit->text().remove(QRegularExpression(QStringLiteral("[^0-9.]"))) : QString();
}

int linesEndingIn(const QStringList &lines, const QString &amount)
{
    return int(lines.filter(QLatin1Char(' ') + amount).size());
}

// The save panel answered with `path` typed (empty: cancelled) when it shows.
std::unique_ptr<WindowWatch> answerSavePanel(const QString &path, bool *shown)
{
    return std::make_unique<WindowWatch>(QStringLiteral("Save"), [path, shown](QWidget *window) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        if (!dialog)
            return;
        *shown = true;
        if (path.isEmpty())
            closeAsCancelled(dialog);
        else
            typePathAndReturn(dialog, path);
    });
}

const QString kKeptInTheWindow = QStringLiteral("Your changes stay in the window. Choose Save to save the document in another place.");

} // namespace walkgone

using namespace walkgone;

// Moved three ways while open: the package renamed, the folder it is in
// renamed, and the package moved into another folder. After each, an edit
// and File > Save land at the new place, whole; the title and the recent
// documents follow, nothing is made at the old place, and no box shows.
TEST(WalkFolderGoneTest, ADocumentMovedOrRenamedWhileOpenGoesOnAtItsNewPlace)
{
    const QString first = documentsPath(QStringLiteral("Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), first));
    const QStringList before = savedCheckingLines(first);
    Boxes boxes;
    Walk walk(QStringLiteral("folder-moved"));
    walk.start({first});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    ASSERT_EQ(mostRecentDocument(), first);

    const QString home = homePath();
    ASSERT_TRUE(QDir().mkpath(QDir(home).filePath(QStringLiteral("Archive/2026"))));
    const struct
    {
        const char *what;
        QString from; // what is renamed
        QString to;
        QString package; // where the document is then
        const char *amount;
    } moves[] = {
        {"the package renamed", first, documentsPath(QStringLiteral("Moved.mirvo")), documentsPath(QStringLiteral("Moved.mirvo")), "4321"},
        {"the folder it is in renamed", QDir(home).filePath(QStringLiteral("Documents")), QDir(home).filePath(QStringLiteral("Papers")),
         QDir(home).filePath(QStringLiteral("Papers/Moved.mirvo")), "5432"},
        {"moved into another folder", QDir(home).filePath(QStringLiteral("Papers/Moved.mirvo")),
         QDir(home).filePath(QStringLiteral("Archive/2026/Kept Here.mirvo")), QDir(home).filePath(QStringLiteral("Archive/2026/Kept Here.mirvo")), "6543"},
    };
    QString previous = first;
    int fromRow = 2;
    QStringList amounts;
    for (const auto &move : moves) {
        SCOPED_TRACE(move.what);
        ASSERT_TRUE(QDir().rename(move.from, move.to)) << move.from.toStdString();
        // A rename of the package itself is told at once, before any step.
        if (move.from == first)
            EXPECT_TRUE(waitFor([&] { return window->windowTitle().contains(QStringLiteral("Moved")); }, 5000))
                << window->windowTitle().toStdString();
        pause(300);
        const int row = typeNewAmount(window, table, fromRow, QString::fromLatin1(move.amount));
        ASSERT_GE(row, 0) << "an amount was typed";
        fromRow = row + 3;
        amounts.append(QStringLiteral("-") + QString::fromLatin1(move.amount));
        ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
        pause(300);
        walk.shot(QStringLiteral("moved"), window);

        const QString name = QFileInfo(move.package).completeBaseName();
        EXPECT_TRUE(waitFor([&] { return window->windowTitle().contains(name); }, 5000)) << window->windowTitle().toStdString();
        EXPECT_EQ(mostRecentDocument(), move.package);
        EXPECT_FALSE(CVLDocumentController::sharedDocumentController().recentDocumentURLs().contains(previous));
        EXPECT_FALSE(QFileInfo::exists(previous)) << "nothing is made at the old place";
        const QStringList saved = savedCheckingLines(move.package);
        for (const QString &amount : std::as_const(amounts))
            EXPECT_EQ(linesEndingIn(saved, amount), 1) << amount.toStdString() << " is saved at the new place";
        EXPECT_EQ(saved.size(), before.size());
        EXPECT_EQ(integrityOf(storeOf(move.package)), QStringLiteral("ok"));
        previous = move.package;
    }
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.all();

    // Nothing is left unsaved: Quit asks nothing, and the store stays whole
    // once the application has let go of it.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000)) << boxes.all();
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.all();
    EXPECT_EQ(integrityOf(storeOf(previous)), QStringLiteral("ok"));
    const QStringList saved = savedCheckingLines(previous);
    for (const QString &amount : std::as_const(amounts))
        EXPECT_EQ(linesEndingIn(saved, amount), 1) << amount.toStdString();
}

namespace walkgone {

// How a folder goes away in the life below (MIRVO_WALK_LOSS), and what the
// box then says.
struct Loss
{
    const char *name;
    const char *sentence;
    enum Run { AsItIs, AsAPerson, InAMountNamespace } run;
};

const Loss kLosses[] = {
    {"deleted", "The folder of “Household” no longer exists.", Loss::AsItIs},
    {"unmounted", "The folder of “Household” no longer exists.", Loss::InAMountNamespace},
    {"unwritable", "“Household” could not be saved because you can no longer write to its folder.", Loss::AsAPerson},
};

QString keptPackage(const QString &loss)
{
    return documentsPath(QStringLiteral("Kept %1.mirvo").arg(loss));
}

QString unsavedDocumentsFolder()
{
    return QDir(homePath()).filePath(QStringLiteral(".local/share/Mirvo/Mirvo/Unsaved Documents"));
}

} // namespace walkgone

// One life of the table below: the document open, its folder goes away,
// two edits, Quit's Save cancelled in the panel, File > Save to a new place,
// Quit.
TEST(WalkFolderGoneTest, DISABLED_AFolderLostWhileOpenLife)
{
    const QString loss = qEnvironmentVariable("MIRVO_WALK_LOSS");
    const auto found = std::find_if(std::begin(kLosses), std::end(kLosses), [&](const Loss &each) { return loss == QLatin1String(each.name); });
    ASSERT_NE(found, std::end(kLosses)) << loss.toStdString();
    const QString sentence = QString::fromUtf8(found->sentence);

    QString package = documentsPath(QStringLiteral("Household.mirvo"));
    const QString stick = QDir(homePath()).filePath(QStringLiteral("Stick"));
    if (found->run == Loss::InAMountNamespace) {
        ASSERT_TRUE(QDir().mkpath(stick));
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(stick).constData(), "tmpfs", 0, "size=20m"), 0) << std::strerror(errno);
        package = QDir(stick).filePath(QStringLiteral("Household.mirvo"));
    }
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));

    // The lost-folder box is answered; the close's question is the case's.
    Boxes boxes([](QMessageBox *box) { return box->text().contains(QStringLiteral("save the changes")) ? QString() : QStringLiteral("OK"); });
    Walk walk(QStringLiteral("folder-") + loss);
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));

    if (loss == QLatin1String("deleted")) {
        ASSERT_TRUE(QDir(package).removeRecursively());
    } else if (loss == QLatin1String("unmounted")) {
        ASSERT_EQ(::umount2(QFile::encodeName(stick).constData(), MNT_DETACH), 0) << std::strerror(errno);
        ASSERT_FALSE(QFileInfo::exists(package));
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(package).constData(), 0555), 0);
        ASSERT_TRUE(testsupport::refusedToWriteIn(package)) << "this life is refused as its person is";
    }

    // Each edit stays in the register after the row is left.
    const int first = typeNewAmount(window, table, 2, QStringLiteral("4321"));
    ASSERT_GE(first, 0);
    Boxes::Shown *told = boxes.waitFor(1);
    ASSERT_TRUE(told) << "the lost folder is told";
    walk.shot(QStringLiteral("told"), told->box);
    EXPECT_EQ(told->text, sentence);
    EXPECT_EQ(told->informative, kKeptInTheWindow);
    EXPECT_FALSE(told->details.isEmpty()) << "the store's own words are in the details";
    EXPECT_FALSE(told->text.contains(QLatin1Char('/'))) << "no path nor store text in the sentence";
    const int second = typeNewAmount(window, table, first + 3, QStringLiteral("8765"));
    ASSERT_GE(second, 0);
    EXPECT_EQ(amountShownIn(window, table, first), QStringLiteral("4321.00"));
    EXPECT_EQ(amountShownIn(window, table, second), QStringLiteral("8765.00"));
    walk.shot(QStringLiteral("edits-stay"), window);
    EXPECT_EQ(boxes.shown.size(), 1) << "told once: " << boxes.all();

    // Quit asks; its Save opens the save panel, and cancelling it keeps the document open.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    Boxes::Shown *question = boxes.waitFor(2);
    ASSERT_TRUE(question && question->box) << boxes.all();
    EXPECT_TRUE(question->text.contains(QStringLiteral("“Household”"))) << question->text.toStdString();
    bool panelShown = false;
    auto cancel = answerSavePanel(QString(), &panelShown);
    ASSERT_TRUE(answerMessageBox(question->box, QStringLiteral("Save")));
    ASSERT_TRUE(waitFor([&] { return panelShown; })) << "Quit's Save asks where to save";
    pause(500);
    cancel.reset();
    EXPECT_FALSE(walk.hasQuit());
    EXPECT_TRUE(window->isVisible());

    // File > Save asks where, and writes everything there.
    const QString kept = keptPackage(loss);
    bool asked = false;
    auto answer = answerSavePanel(kept, &asked);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    ASSERT_TRUE(waitFor([&] { return asked; })) << "Save asks where to save";
    ASSERT_TRUE(waitFor([&] { return window->windowTitle().contains(QStringLiteral("Kept")); }, 10000))
        << window->windowTitle().toStdString();
    answer.reset();
    walk.shot(QStringLiteral("saved-elsewhere"), window);
    EXPECT_EQ(mostRecentDocument(), kept);
    const QStringList saved = savedCheckingLines(kept);
    EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-4321")), 1);
    EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-8765")), 1);
    EXPECT_EQ(integrityOf(storeOf(kept)), QStringLiteral("ok"));

    // All is written: Quit asks nothing, and nothing ever said "is saved" before.
    const qsizetype shown = boxes.shown.size();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000)) << boxes.all();
    EXPECT_EQ(boxes.shown.size(), shown) << boxes.all();
    EXPECT_FALSE(boxes.anySays(QStringLiteral("is saved"))) << boxes.all();
}

// A folder deleted, unmounted or made unwritable while its document is
// open: the edits stay in the window, the box names the cause, Quit's Save
// and File > Save ask for a new place, and there everything is written.
// The made-unwritable life runs without root's file-permission capabilities;
// the unmounted one in a mount namespace of its own.
TEST(WalkFolderGoneTest, AFolderDeletedUnmountedOrMadeUnwritableWhileOpenKeepsEveryEditAndSaveAsksWhere)
{
    for (const Loss &loss : kLosses) {
        SCOPED_TRACE(loss.name);
        QStringList wrapper;
        if (loss.run == Loss::AsAPerson) {
            wrapper = withoutFilePermissionOverride();
        } else if (loss.run == Loss::InAMountNamespace) {
            const std::optional<QStringList> own = inAMountNamespaceOfItsOwn();
            if (!own) {
                ADD_FAILURE() << "this machine makes no mount namespace to unmount a disk in";
                continue;
            }
            wrapper = *own;
        }
        QProcessEnvironment life;
        life.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
        life.insert(QStringLiteral("MIRVO_WALK_LOSS"), QString::fromLatin1(loss.name));
        EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkFolderGoneTest.DISABLED_AFolderLostWhileOpenLife"), wrapper, life));

        // What the life saved, read here again.
        const QStringList saved = savedCheckingLines(keptPackage(QString::fromLatin1(loss.name)));
        EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-4321")), 1);
        EXPECT_EQ(linesEndingIn(saved, QStringLiteral("-8765")), 1);
        const QString original = documentsPath(QStringLiteral("Household.mirvo"));
        if (loss.run == Loss::AsAPerson) {
            // The folder it could no longer write holds what was saved before, whole.
            const QStringList left = savedCheckingLines(original);
            EXPECT_FALSE(left.isEmpty());
            EXPECT_EQ(linesEndingIn(left, QStringLiteral("-4321")), 0);
            EXPECT_EQ(integrityOf(storeOf(original)), QStringLiteral("ok"));
            ::chmod(QFile::encodeName(original).constData(), 0755);
            QDir(original).removeRecursively();
        }
        EXPECT_TRUE(QDir(unsavedDocumentsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << "the private folder goes with the document";
    }
}
