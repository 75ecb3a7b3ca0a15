// A document in a folder its person cannot write, and one whose folder
// turns read-only while it is open. Each life of the application runs as a
// process of its own without root's file-permission capabilities, as a
// person's account runs it, and first checks that it really is refused.

#include "CVLDocumentController.h"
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
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeView>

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
// the text of the amount field after it, or empty. `row` gets the row.
QString typeNewAmount(QMainWindow *window, QTableView *table, int fromRow, const QString &amount, int *row = nullptr)
{
    for (int at = fromRow; at < 40 && at < table->model()->rowCount(); ++at) {
        if (!clickRegisterRow(table, at))
            continue;
        QLineEdit *debit = waitForShownChild<QLineEdit>(window, QStringLiteral("debitField"));
        if (!debit || debit->text().isEmpty() || !typeIntoSavedField(window, QStringLiteral("debitField"), amount))
            continue;
        debit = waitForShownChild<QLineEdit>(window, QStringLiteral("debitField"));
        QTest::keyClick(debit, Qt::Key_Return);
        pause(300);
        if (row)
            *row = at;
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

// The texts of every cell the register shows.
QStringList shownRegisterTexts(QTableView *table)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        for (int column = 0; column < table->model()->columnCount(); ++column)
            texts.append(table->model()->index(row, column).data().toString());
    return texts;
}

// Every file of a package, by its place in it, with its bytes' digest: what
// "as it was" compares, a file added or gone included.
QMap<QString, QByteArray> digestsOfFiles(const QString &package)
{
    QMap<QString, QByteArray> digests;
    QDirIterator it(package, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        digests.insert(QDir(package).relativeFilePath(path),
                       file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                      : QByteArray("unreadable"));
    }
    return digests;
}

// The summary's totals as the window shows them against those of the saved
// document at `package`, as the probe reads it: they agree.
void expectTheSummaryShowsWhatIsSaved(QMainWindow *window, const QString &package)
{
    const QJsonObject summary = askProbe(probeRequest("doc.summary", {{QStringLiteral("path"), package}}));
    ASSERT_TRUE(summary.value(QStringLiteral("ok")).toBool()) << QJsonDocument(summary).toJson().toStdString();
    const auto digits = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("[^0-9-]"))); };
    for (const char *key : {"totalAssets", "sumTotal"}) {
        const QString saved = digits(QString::number(
            summary.value(QStringLiteral("result")).toObject().value(QLatin1String(key)).toString().toDouble(), 'f', 2));
        auto *shown = window->findChild<QLabel *>(QLatin1String(key) + QStringLiteral("Field"));
        ASSERT_TRUE(shown) << key;
        EXPECT_TRUE(waitFor([&] { return digits(shown->text()) == saved; }, 10000))
            << key << " shows " << shown->text().toStdString() << ", the document holds " << saved.toStdString();
    }
}

QString copyPath()
{
    return QDir(homePath()).filePath(QStringLiteral("Copies/Household Copy.mirvo"));
}

constexpr auto kOpenedToRead = "changes you make cannot be saved there";
constexpr auto kCannotChange = "“Household” can't be changed, because you can't write to its folder.";
constexpr auto kFolderTurnedReadOnly = "you can no longer write to its folder";

// The sheet of a change answered with `button`; the save dialog, when it
// opens, with the copy's place.
std::function<QString(QMessageBox *)> answerTheSheetWith(const QString &button)
{
    return [button](QMessageBox *box) { return box->objectName() == QStringLiteral("saveACopySheet") ? button : QString(); };
}

// The life of a person with a document in a folder they cannot write: it
// opens to be read with one sentence. Its first change, a new entry at +,
// asks at once; Save a Copy… writes the whole document, the entry with it,
// where they choose, and the window goes on with the copy: the entry stays
// open for typing, the title and the recent documents follow, a second edit
// is saved into it, and Quit asks nothing. `shows` is an account the source
// list must show.
void readOnlyLife(const char *road, const QString &shows = QStringLiteral("Savings"))
{
    const QString package = householdPackage();
    const QString copy = copyPath();
    ASSERT_TRUE(refusedToWriteIn(package)) << "this life is refused as its person is";
    const QStringList before = savedCheckingLines(package);
    ASSERT_FALSE(before.isEmpty()) << "the probe reads the document as its person can";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));

    BoxRecorder recorder(answerTheSheetWith(QString::fromUtf8("Save a Copy…")));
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

    // The probe opens it the same way, and a change there answers the window's sentence.
    const QJsonObject refused = askProbe(probeRequest("doc.addReport", {{QStringLiteral("path"), package},
                                                                        {QStringLiteral("name"), QStringLiteral("Kept")},
                                                                        {QStringLiteral("type"), 1},
                                                                        {QStringLiteral("currency"), QStringLiteral("USD")},
                                                                        {QStringLiteral("option"), 12}}));
    EXPECT_FALSE(refused.value(QStringLiteral("ok")).toBool()) << QJsonDocument(refused).toJson().toStdString();
    EXPECT_EQ(refused.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString(),
              QString::fromUtf8(kCannotChange))
        << QJsonDocument(refused).toJson().toStdString();

    // A new entry at + asks at once; Save a Copy… opens the save dialog.
    WindowWatch saveDialog(QStringLiteral("Save a Copy"), [&copy](QWidget *dialog) {
        typePathAndReturn(qobject_cast<QFileDialog *>(dialog), copy);
    });
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    ASSERT_TRUE(waitFor([&] { return saveDialog.answered(); }, 15000)) << "the sheet's Save a Copy… opens the save dialog";
    ASSERT_TRUE(waitFor([&] { return window->windowTitle().contains(QStringLiteral("Household Copy")); }, 10000))
        << "the window goes on with the copy: " << window->windowTitle().toStdString();
    pause(300);
    walk.shot(QStringLiteral("copied"), window);
    EXPECT_EQ(recorder.saidSince(1), QStringList{QString::fromUtf8(kCannotChange) + QLatin1Char(' ')})
        << "one question, at once, naming the document and the cause";
    EXPECT_EQ(CVLDocumentController::sharedDocumentController().recentDocumentURLs().value(0), copy)
        << "the recent documents follow the copy";

    // The new entry stays open for typing, and is saved into the copy.
    QWidget *typing = focused();
    EXPECT_TRUE(typing && window->isAncestorOf(typing) && qobject_cast<QLineEdit *>(typing)) << describeWidget(typing);
    QLineEdit *payee = waitForShownChild<QLineEdit>(window, QStringLiteral("payeeField"));
    ASSERT_TRUE(payee) << "the new entry is still open";
    QTest::mouseClick(payee, Qt::LeftButton);
    QTest::keyClicks(payee, QStringLiteral("Zyx Copy Shop"));
    QLineEdit *debit = waitForShownChild<QLineEdit>(window, QStringLiteral("debitField"));
    ASSERT_TRUE(debit);
    QTest::mouseClick(debit, Qt::LeftButton);
    QTest::keyClicks(debit, QStringLiteral("12.34"));
    QTest::keyClick(debit, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return linesEndingIn(savedCheckingLines(copy), QStringLiteral("-12.34")) == 1; }, 10000))
        << "the entry typed after the question is in the copy";

    // The copy is writable: a second edit is saved into it, unasked.
    const qsizetype asked = recorder.boxes.size();
    ASSERT_FALSE(typeNewAmount(window, table, 2, QStringLiteral("4321")).isEmpty());
    EXPECT_TRUE(waitFor([&] { return linesEndingIn(savedCheckingLines(copy), QStringLiteral("-4321")) == 1; }, 10000));
    EXPECT_TRUE(recorder.saidSince(asked).isEmpty()) << recorder.saidSince(asked).join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(savedCheckingLines(copy).size(), before.size() + 1) << "the copy holds the whole document and the entry";
    expectTheSummaryShowsWhatIsSaved(window, copy);
    walk.shot(QStringLiteral("edited-in-the-copy"), window);

    // Nothing is left to ask about.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000)) << recorder.textsSince(asked).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(recorder.saidSince(asked).isEmpty()) << recorder.saidSince(asked).join(QStringLiteral(" | ")).toStdString();
}

} // namespace

TEST(WalkReadOnlyFolderTest, DISABLED_AFolderThatCannotBeWrittenLife)
{
    readOnlyLife("read-only-folder");
}

// A document in a folder its person cannot write opens to be read; its first
// change asks, and Save a Copy… goes on in a copy that holds it, leaving
// every file of the original as it was.
TEST(WalkReadOnlyFolderTest, ADocumentInAFolderThatCannotBeWrittenOpensToBeReadAndGoesOnInACopy)
{
    const QString package = householdPackage();
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(setWritable(package, false, false));
    QDir(copyPath()).removeRecursively();
    const QMap<QString, QByteArray> original = digestsOfFiles(package);
    EXPECT_TRUE(runCaseAsAPerson(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_AFolderThatCannotBeWrittenLife")));
    EXPECT_EQ(digestsOfFiles(package), original) << "the original's files stay byte for byte as they were";
    setWritable(package, true, true);
    EXPECT_EQ(linesEndingIn(savedCheckingLines(copyPath()), QStringLiteral("-4321")), 1);
    EXPECT_EQ(linesEndingIn(savedCheckingLines(package), QStringLiteral("-4321")), 0);
}

namespace {

// The life of a person who changes a document they cannot write and takes
// the change back: what only shows the document another way (the chosen
// account, a sort, a column's width, the window's place) asks nothing; an
// edit asks at once, Cancel takes it back with no Undo step left, and every
// view shows what is stored: the register, the summary and a report. Quit
// then asks nothing.
void cancelLife()
{
    const QString package = householdPackage();
    ASSERT_TRUE(refusedToWriteIn(package)) << "this life is refused as its person is";
    const QStringList before = savedCheckingLines(package);
    BoxRecorder recorder(answerTheSheetWith(QStringLiteral("Cancel")));
    Walk walk(QStringLiteral("read-only-cancel"));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    QMessageBox *told = recorder.waitForBox(1);
    ASSERT_TRUE(told);
    ASSERT_TRUE(answerMessageBox(told, QStringLiteral("OK")));
    pause(700);

    // The report as it shows what is stored.
    Walk::sourceList(window)->scrollToBottom();
    pause(100);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("My Worth")));
    ASSERT_TRUE(laidOutPages(window));
    const QStringList reportBefore = exportedLines(window, QDir(homePath()).filePath(QStringLiteral("worth-before.pdf")));
    ASSERT_FALSE(reportBefore.isEmpty()) << "the report is exported";

    // Only showing it another way.
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Savings")));
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    table->setFocus();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("View/Sort By/Payee")));
    pause(300);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("View/Sort By/Date")));
    pause(300);
    QHeaderView *header = table->horizontalHeader();
    const int widest = header->logicalIndexAt(header->width() / 2);
    header->resizeSection(widest, header->sectionSize(widest) + 40);
    window->move(window->pos() + QPoint(40, 30));
    pause(700);
    walk.shot(QStringLiteral("shown-another-way"), window);
    EXPECT_EQ(recorder.boxes.size(), 1) << "nothing that only shows the document asks: "
                                        << recorder.textsSince(1).join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(editMenuItem(window, QStringLiteral("Undo")), QString()) << "nothing to take back";

    // An edit asks at once; Cancel takes it back.
    ASSERT_FALSE(typeNewAmount(window, table, 2, QStringLiteral("4321")).isEmpty());
    ASSERT_TRUE(waitFor([&] { return !recorder.saidSince(1).isEmpty(); }, 5000)) << "the edit asks";
    pause(500);
    walk.shot(QStringLiteral("taken-back"), window);
    EXPECT_EQ(recorder.saidSince(1), QStringList{QString::fromUtf8(kCannotChange) + QLatin1Char(' ')})
        << "one question and no other box";
    EXPECT_EQ(savedCheckingLines(package), before) << "nothing was written";
    EXPECT_TRUE(waitFor([&] { return !shownRegisterTexts(table).join(QLatin1Char('|')).contains(QStringLiteral("4,321")); }, 5000))
        << "the register shows the stored amount again";
    EXPECT_EQ(editMenuItem(window, QStringLiteral("Undo")), QString()) << "no Undo step is left";

    // Every view shows what is stored.
    expectTheSummaryShowsWhatIsSaved(window, package);
    // The reports at the foot of the source list, scrolled to as a person does.
    Walk::sourceList(window)->scrollToBottom();
    pause(100);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("My Worth")));
    ASSERT_TRUE(laidOutPages(window));
    walk.shot(QStringLiteral("report-after"), window);
    EXPECT_EQ(recorder.saidSince(1).size(), 1) << recorder.saidSince(1).join(QStringLiteral(" | ")).toStdString();
    const QStringList reportAfter = exportedLines(window, QDir(homePath()).filePath(QStringLiteral("worth-after.pdf")));
    EXPECT_EQ(reportAfter.join(QLatin1Char('\n')).toStdString(), reportBefore.join(QLatin1Char('\n')).toStdString())
        << "the report shows what is stored";

    // Nothing is marked changed: Quit asks nothing.
    const qsizetype shown = recorder.boxes.size();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Quit")));
    ASSERT_TRUE(waitFor([&] { return walk.hasQuit(); }, 20000)) << recorder.textsSince(shown).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(recorder.saidSince(shown).isEmpty()) << recorder.saidSince(shown).join(QStringLiteral(" | ")).toStdString();
}

// The question in a German session: a new entry at + asks in German, with
// the German buttons, Save a Copy… the default; Abbrechen takes the entry
// back.
void germanQuestionLife()
{
    const QString package = householdPackage();
    ASSERT_TRUE(refusedToWriteIn(package));
    QStringList buttons;
    QString defaultButton;
    BoxRecorder recorder([&](QMessageBox *box) {
        if (box->objectName() != QStringLiteral("saveACopySheet"))
            return QString();
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        return QStringLiteral("Abbrechen");
    });
    Walk walk(QStringLiteral("read-only-german"));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    QMessageBox *told = recorder.waitForBox(1);
    ASSERT_TRUE(told);
    EXPECT_EQ(recorder.texts.value(0).trimmed(), QString::fromUtf8("Sie dürfen nicht in den Ordner von „Household“ schreiben, "
                                                                   "daher können Ihre Änderungen dort nicht gesichert werden."));
    ASSERT_TRUE(answerMessageBox(told, QStringLiteral("OK")));
    pause(700);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    const int rows = table->model()->rowCount();
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    ASSERT_TRUE(waitFor([&] { return recorder.boxes.size() >= 2; }, 10000)) << "the new entry asks at once";
    pause(500);
    walk.shot(QStringLiteral("taken-back"), window);
    EXPECT_EQ(recorder.texts.value(1).trimmed(),
              QString::fromUtf8("„Household“ kann nicht geändert werden, weil Sie nicht in seinen Ordner schreiben dürfen."));
    EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("Kopie sichern …"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(defaultButton, QString::fromUtf8("Kopie sichern …"));
    EXPECT_TRUE(waitFor([&] { return table->model()->rowCount() == rows; }, 5000))
        << "the new entry is taken back: " << table->model()->rowCount() << " rows of " << rows;
    EXPECT_EQ(recorder.boxes.size(), 2) << recorder.texts.join(QStringLiteral(" | ")).toStdString();
}

// Two roads through editors that save on their own ask the same: a report's
// Save (Cancel: the editor stays with the person's settings, nothing stored)
// and New Account… (Save a Copy…: the assistant finishes, its account in the
// copy).
void editorsAskLife()
{
    const QString package = householdPackage();
    const QString copy = copyPath();
    ASSERT_TRUE(refusedToWriteIn(package));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    QString answer = QStringLiteral("Cancel");
    BoxRecorder recorder([&answer](QMessageBox *box) {
        return box->objectName() == QStringLiteral("saveACopySheet") ? answer : QString();
    });
    Walk walk(QStringLiteral("read-only-editors"));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    QMessageBox *told = recorder.waitForBox(1);
    ASSERT_TRUE(told);
    ASSERT_TRUE(answerMessageBox(told, QStringLiteral("OK")));
    pause(700);

    // The report editor's Save asks; Cancel leaves the stored report.
    QPointer<QWidget> editor;
    ASSERT_TRUE(Walk::withSourceListContextMenu(window, QStringLiteral("My Worth"), [&](QMenu *menu) {
        Walk::clickMenuItem(menu, QString::fromUtf8("Edit…"));
    }));
    ASSERT_TRUE(waitFor([&] {
        for (QWidget *each : shownWindows())
            if (shownChild(each, QStringLiteral("nameField")) && shownChild(each, QStringLiteral("saveButton")))
                editor = each;
        return editor != nullptr;
    })) << "the report editor opens";
    auto *name = qobject_cast<QLineEdit *>(shownChild(editor, QStringLiteral("nameField")));
    ASSERT_TRUE(name);
    // The editor's own Save, beside its name field.
    QPointer<QWidget> around = name;
    while (around && !shownChild(around, QStringLiteral("saveButton")))
        around = around->parentWidget();
    ASSERT_TRUE(around);
    auto *save = qobject_cast<QAbstractButton *>(shownChild(around, QStringLiteral("saveButton")));
    ASSERT_TRUE(save);
    typeOver(name, QStringLiteral("My Riches"));
    walk.shot(QStringLiteral("report-renamed"), name->window());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return recorder.boxes.size() >= 2; }, 5000)) << "the report's Save asks";
    pause(500);
    walk.shot(QStringLiteral("report-asked"), window);
    EXPECT_EQ(recorder.saidSince(1), QStringList{QString::fromUtf8(kCannotChange) + QLatin1Char(' ')});
    const QByteArray stored = QJsonDocument(askProbe(probeRequest("doc.dump", {{QStringLiteral("path"), package}}))).toJson();
    EXPECT_FALSE(stored.contains("My Riches"));
    // The editor, where it still shows, is left by its Cancel.
    if (auto *cancel = around ? qobject_cast<QAbstractButton *>(shownChild(around, QStringLiteral("cancelButton"))) : nullptr)
        QTest::mouseClick(cancel, Qt::LeftButton);
    pause(300);
    EXPECT_EQ(editMenuItem(window, QStringLiteral("Undo")), QString()) << "no Undo step is left";

    // New Account… asks the same; Save a Copy… lets it finish in the copy.
    answer = QString::fromUtf8("Save a Copy…");
    WindowWatch saveDialog(QStringLiteral("Save a Copy"), [&copy](QWidget *dialog) {
        typePathAndReturn(qobject_cast<QFileDialog *>(dialog), copy);
    });
    const qsizetype asked = recorder.boxes.size();
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")));
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    auto *field = waitForShownChild<QLineEdit>(assistant, QStringLiteral("accountName"));
    ASSERT_TRUE(field);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("Piggy Bank"));
    bool done = false;
    waitFor([&] {
        if (!assistant || !assistant->isVisible())
            return true;
        if (auto *next = qobject_cast<QPushButton *>(shownChild(assistant, QStringLiteral("continueButton")));
            next && next->text() == QStringLiteral("Done")) {
            QTest::mouseClick(next, Qt::LeftButton);
            done = true;
            return true;
        }
        if (clickButton(assistant, QStringLiteral("#notAtFIButton")))
            return false;
        if (auto *next = qobject_cast<QPushButton *>(shownChild(assistant, QStringLiteral("continueButton")));
            next && next->isEnabled()) {
            QTest::mouseClick(next, Qt::LeftButton);
            pause(200);
        }
        return false;
    }, 40000);
    EXPECT_TRUE(done) << "the assistant finishes";
    EXPECT_TRUE(saveDialog.answered()) << "New Account… asked, and Save a Copy… opened the save dialog";
    ASSERT_TRUE(waitFor([&] { return window->windowTitle().contains(QStringLiteral("Household Copy")); }, 10000));
    pause(500);
    walk.shot(QStringLiteral("account-in-the-copy"), window);
    EXPECT_EQ(recorder.saidSince(asked), QStringList{QString::fromUtf8(kCannotChange) + QLatin1Char(' ')});
    const QByteArray copied = QJsonDocument(askProbe(probeRequest("doc.dump", {{QStringLiteral("path"), copy}}))).toJson();
    EXPECT_TRUE(copied.contains("Piggy Bank")) << "the copy holds the new account";
    const QByteArray original = QJsonDocument(askProbe(probeRequest("doc.dump", {{QStringLiteral("path"), package}}))).toJson();
    EXPECT_FALSE(original.contains("Piggy Bank"));
}

// A document an earlier build wrote, in a folder its person cannot write:
// it opens to be read, upgraded in a copy of the program's own; its
// register shows and a change asks as in any document that cannot be written.
void olderDocumentLife()
{
    const QString package = householdPackage();
    ASSERT_TRUE(refusedToWriteIn(package));
    BoxRecorder recorder(answerTheSheetWith(QStringLiteral("Cancel")));
    Walk walk(QStringLiteral("read-only-older"));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window) << "the older document opens";
    QMessageBox *told = recorder.waitForBox(1);
    ASSERT_TRUE(told);
    EXPECT_TRUE(isBoxAbout(recorder.texts.value(0), kOpenedToRead)) << recorder.texts.value(0).toStdString();
    walk.shot(QStringLiteral("opened"), told);
    ASSERT_TRUE(answerMessageBox(told, QStringLiteral("OK")));
    pause(700);
    ASSERT_TRUE(Walk::clickSourceListRow(window, QStringLiteral("Checking")));
    QTableView *table = nullptr;
    ASSERT_TRUE(waitFor([&] { return (table = shownRegister(window)) != nullptr; }));
    EXPECT_GT(table->model()->rowCount(), 10) << "the register lists its transactions";
    walk.shot(QStringLiteral("register"), window);
    const int rows = table->model()->rowCount();
    ASSERT_TRUE(clickButtonWhenReady(window, QStringLiteral("+"), 5000));
    ASSERT_TRUE(waitFor([&] { return recorder.boxes.size() >= 2; }, 10000)) << "a change asks";
    EXPECT_EQ(recorder.saidSince(1), QStringList{QString::fromUtf8(kCannotChange) + QLatin1Char(' ')});
    EXPECT_TRUE(waitFor([&] { return table->model()->rowCount() == rows; }, 5000));

    // The probe opens it the same way.
    const QJsonObject opened = askProbe(probeRequest("doc.open", {{QStringLiteral("path"), package}}));
    EXPECT_TRUE(opened.value(QStringLiteral("ok")).toBool()) << QJsonDocument(opened).toJson().toStdString();
    EXPECT_EQ(opened.value(QStringLiteral("result")).toObject().value(QStringLiteral("readOnly")).toString(), QStringLiteral("folder"));
    EXPECT_FALSE(opened.value(QStringLiteral("result")).toObject().value(QStringLiteral("upgradedFrom")).toString().isEmpty())
        << "upgraded, in its copy";
}

} // namespace

TEST(WalkReadOnlyFolderTest, DISABLED_ACancelledChangeLife)
{
    cancelLife();
}

// A change taken back leaves nothing: no Undo step, nothing marked changed,
// every view showing what is stored; showing it another way asks nothing.
TEST(WalkReadOnlyFolderTest, CancelTakesTheChangeBackAndShowingItAnotherWayAsksNothing)
{
    const QString package = householdPackage();
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(setWritable(package, false, false));
    const QMap<QString, QByteArray> original = digestsOfFiles(package);
    EXPECT_TRUE(runCaseAsAPerson(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_ACancelledChangeLife")));
    EXPECT_EQ(digestsOfFiles(package), original);
    setWritable(package, true, true);
}

TEST(WalkReadOnlyFolderTest, DISABLED_TheQuestionInGermanLife)
{
    germanQuestionLife();
}

TEST(WalkReadOnlyFolderTest, TheQuestionInAGermanSession)
{
    const QString package = householdPackage();
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(setWritable(package, false, false));
    QProcessEnvironment environment = germanSession();
    environment.insert(QStringLiteral("MIRVO_WALK_HOME"), homePath());
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_TheQuestionInGermanLife"),
                                          withoutFilePermissionOverride(), environment));
    setWritable(package, true, true);
}

TEST(WalkReadOnlyFolderTest, DISABLED_EditorsThatSaveAskTheSameLife)
{
    editorsAskLife();
}

// The report editor and New Account… meet the same question as the register.
TEST(WalkReadOnlyFolderTest, AReportSaveAndNewAccountAskTheSame)
{
    const QString package = householdPackage();
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(setWritable(package, false, false));
    QDir(copyPath()).removeRecursively();
    const QMap<QString, QByteArray> original = digestsOfFiles(package);
    EXPECT_TRUE(runCaseAsAPerson(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_EditorsThatSaveAskTheSameLife")));
    EXPECT_EQ(digestsOfFiles(package), original);
    setWritable(package, true, true);
}

TEST(WalkReadOnlyFolderTest, DISABLED_AnOlderDocumentLife)
{
    olderDocumentLife();
}

// A document of the first stored model in a folder that cannot be written
// opens to be read; nothing is written beside it.
TEST(WalkReadOnlyFolderTest, AnOlderDocumentInAFolderThatCannotBeWrittenOpensToBeRead)
{
    const QString package = householdPackage();
    ASSERT_TRUE(copyPackage(QStringLiteral(MIRVO_SOURCE_DIR "/testdata/store-versions/MirvoAccounts-73495956512b4321/document.mirvo"),
                            package));
    ASSERT_TRUE(setWritable(package, false, true));
    const QMap<QString, QByteArray> original = digestsOfFiles(package);
    EXPECT_TRUE(runCaseAsAPerson(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_AnOlderDocumentLife")));
    EXPECT_EQ(digestsOfFiles(package), original) << "nothing is written beside it";
    setWritable(package, true, true);
}

TEST(WalkReadOnlyFolderTest, DISABLED_JournalFilesLeftBehindLife)
{
    // What the crash left in the log is read: the account renamed in it shows.
    readOnlyLife("read-only-journal", QStringLiteral("Rainy Day"));
}

// The same document left with its journal files by a crash, folder and
// files read-only: what the crash's log holds shows and goes into the copy,
// and nothing of it is lost.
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
    QDir(copyPath()).removeRecursively();
    const QMap<QString, QByteArray> original = digestsOfFiles(package);
    EXPECT_TRUE(runCaseAsAPerson(QStringLiteral("WalkReadOnlyFolderTest.DISABLED_JournalFilesLeftBehindLife")));
    EXPECT_EQ(digestsOfFiles(package), original) << "the original's files, its log's too, stay as they were";
    const QJsonObject copied = askProbe(probeRequest("doc.dump", {{QStringLiteral("path"), copyPath()}}));
    EXPECT_TRUE(QJsonDocument(copied).toJson().contains("Rainy Day")) << "the copy holds what the log held";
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
