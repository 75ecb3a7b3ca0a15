// The assistants as a person leaves them: the new-account assistant's first
// investment account and its portfolio report, the document's client id
// that New Account… looks up, every step of the new-document assistant left
// by Cancel, Escape or the close box, and the failures they meet said in a
// sentence. Figures are read back from the saved document by the probe.

#include "WalkCutTexts.h"
#include "WalkGermanReader.h"
#include "WalkHarness.h"

#include "CVLDocumentController.h"
#include "NewAccountTestSupport.h"
#include "ProbeClient.h"
#include "TlsCannedServer.h"

#include "defaults/UserDefaults.h"
#include "windows/QVTWindowTitleRoom.h"
#include "directory/QVTOFXAvailableServers.h"

#include "primary/QVTAccountsModel.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTAccountsPackageMigration.h"
#include "primary/QVTFeaturePackages.h"
#include "store/ManagedObjectContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace walk;

namespace {

std::string shown(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject answerOf(const QJsonObject &request)
{
    return askProbe(request).value(QStringLiteral("result")).toObject();
}

// The ids of the saved document's attributes records.
QStringList savedClientIds(const QString &package)
{
    QStringList ids;
    const QJsonObject answer = answerOf(probeRequest("doc.attributes", {{QStringLiteral("path"), package}}));
    for (const QJsonValue &record : answer.value(QStringLiteral("records")).toArray())
        ids.append(record[QStringLiteral("uniqueID")].toString());
    return ids;
}

// The saved document's report of that name as the probe dumps it (its
// type, currency, period rule), or empty.
QJsonObject savedReport(const QString &package, const QString &name)
{
    const QList<QJsonObject> answers =
        testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {probeRequest("doc.dump", {{QStringLiteral("path"), package}})});
    if (answers.isEmpty())
        return {};
    for (const QJsonValue &report : answers[0][QStringLiteral("result")][QStringLiteral("reports")].toArray())
        if (report[QStringLiteral("name")].toString() == name)
            return report.toObject();
    return {};
}

// The document at `package` as an earlier build left it: without its
// attributes record.
::testing::AssertionResult removeDocumentAttributes(const QString &package)
{
    auto earlier = QVTAccountsPackage::initWithModel(qvtAccountsObjectModel());
    for (const auto &feature : qvtMakeDocumentFeaturePackages())
        earlier->addFeaturePackage(feature);
    mirvo::Error error;
    if (!earlier->readFromURL(package, std::nullopt, &error))
        return ::testing::AssertionFailure() << error.localizedDescription().toStdString();
    for (mirvo::ManagedObject *record : qvtAllDocumentAttributes(earlier.get()))
        earlier->managedObjectContext()->deleteObject(record);
    if (!earlier->save(&error))
        return ::testing::AssertionFailure() << error.localizedDescription().toStdString();
    return ::testing::AssertionSuccess();
}

// The Edit menu's item that begins with `verb`, opened from the menu bar:
// its title while it is enabled, else empty.
QString editItem(QMainWindow *window, const QString &verb)
{
    window->activateWindow();
    pause(50);
    return editMenuItem(window, verb);
}

// Checking's third row deleted with the register's "−", the warning answered.
bool deleteACheckingRow(QMainWindow *window)
{
    if (!Walk::clickSourceListRow(window, QStringLiteral("Checking")))
        return false;
    QTableView *table = nullptr;
    if (!waitFor([&] { return (table = shownRegister(window)) && table->model()->rowCount() > 3; }, 5000))
        return false;
    const int before = table->model()->rowCount();
    const QRect rect = table->visualRect(table->model()->index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(table->viewport()->width() / 2, rect.center().y()));
    pause(100);
    WindowWatch confirm(QStringLiteral("#deleteTransactionWarning"), [](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            answerMessageBox(message, QStringLiteral("Delete"));
    });
    if (!clickButtonWhenReady(window, QString(QChar(0x2212)), 5000))
        return false;
    const bool gone = waitFor([&] { return table->model()->rowCount() == before - 1; }, 5000);
    window->activateWindow();
    pause(100);
    return gone;
}

// Accounts > New Account… up to its last page: the name typed, the type
// chosen from its pop-up, "Not at a Financial Institution", then Continue
// on every page. The assistant on its last page, or null.
QWidget *newAccountUpToItsLastPage(Walk &walk, QMainWindow *window, const QString &name, qint32 type)
{
    if (!Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")))
        return nullptr;
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    if (!assistant)
        return nullptr;
    auto *field = waitForShownChild<QLineEdit>(assistant, QStringLiteral("accountName"));
    auto *types = waitForShownChild<QComboBox>(assistant, QStringLiteral("accountTypePopup"));
    if (!field || !types)
        return nullptr;
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, name);
    // The type chosen as a person does, by keys on the pop-up.
    types->setFocus(Qt::TabFocusReason);
    const int wanted = types->findData(type);
    if (wanted < 0)
        return nullptr;
    while (types->currentIndex() < wanted)
        QTest::keyClick(types, Qt::Key_Down);
    while (types->currentIndex() > wanted)
        QTest::keyClick(types, Qt::Key_Up);
    walk.shot(QStringLiteral("new-account-named"), assistant);
    bool last = false;
    waitFor([&] {
        if (!assistant || !assistant->isVisible())
            return true;
        if (auto *done = shownChild(assistant, QStringLiteral("continueButton"));
            done && qobject_cast<QPushButton *>(done)->text() == QStringLiteral("Done")) {
            last = true;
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
    }, 30000);
    return last ? assistant.data() : nullptr;
}

// The first start's assistant: a way to start chosen, a QIF file (when
// given) chosen in its panel, the save panel answered with `saved`, then
// Continue on every step until `stopAt` (a step's view name) shows, or the
// finished step's Done. The assistant, or null when it did not get there.
QWidget *newDocumentUpTo(Walk &walk, const QString &option, const QString &qif, const QString &saved,
                         const QString &stopAt)
{
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    if (!assistant || !QTest::qWaitForWindowExposed(assistant))
        return nullptr;
    if (!clickButtonWhenReady(assistant, option) || !clickButtonWhenReady(assistant, QStringLiteral("#continueButton")))
        return nullptr;
    pause(300);
    if (!qif.isEmpty()) {
        WindowWatch choose(QStringLiteral("Choose File"), [&qif](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), qif);
        });
        if (!clickButtonWhenReady(assistant, QStringLiteral("Choose File...")) || !waitFor([&] { return choose.answered(); }))
            return nullptr;
        if (!clickButtonWhenReady(assistant, QStringLiteral("#continueButton")))
            return nullptr;
        pause(50);
    }
    {
        WindowWatch save(QStringLiteral("Save New Document"), [&saved](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), saved);
        });
        if (!clickButtonWhenReady(assistant, QStringLiteral("#continueButton")) || !waitFor([&] { return save.answered(); }))
            return nullptr;
    }
    bool reached = false;
    waitFor([&] {
        if (!assistant || !assistant->isVisible())
            return true;
        if (!stopAt.isEmpty() && shownChild(assistant, stopAt)) {
            reached = true;
            return true;
        }
        auto *next = qobject_cast<QPushButton *>(shownChild(assistant, QStringLiteral("continueButton")));
        if (next && next->isVisible() && next->isEnabled()) {
            if (next->text() == QStringLiteral("Done")) {
                reached = stopAt.isEmpty();
                if (reached)
                    QTest::mouseClick(next, Qt::LeftButton);
                return true;
            }
            walk.shot(QStringLiteral("step"), assistant);
            QTest::mouseClick(next, Qt::LeftButton);
            pause(100);
        }
        return false;
    }, 60000);
    return reached ? assistant.data() : nullptr;
}

QString writeFile(const QString &name, const QByteArray &text)
{
    const QString path = QDir(homePath()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// A QIF file of two accounts, one of them a brokerage one holding a security.
QString brokerQif()
{
    return writeFile(QStringLiteral("Broker.qif"),
                     "!Type:Security\nNAcme Corp\nSACME\nTStock\n^\n"
                     "!Account\nNEveryday\nTBank\n^\n!Type:Bank\nD3/2/2026\nT-12.50\nPLunch\n^\n"
                     "!Account\nNBroker\nTInvst\n^\n!Type:Invst\nD3/21/2026\nNBuy\nYAcme Corp\nI10.00\nQ5\nT50.00\n^\n");
}

bool sourceListShowsRow(QMainWindow *window, const QString &text)
{
    QTreeView *list = Walk::sourceList(window);
    if (!list)
        return false;
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchRecursive | Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    for (QModelIndex parent = found.first().parent(); parent.isValid(); parent = parent.parent())
        if (!list->isExpanded(parent))
            return false;
    return true;
}

QString chosenSourceListRow(QMainWindow *window)
{
    QTreeView *list = Walk::sourceList(window);
    const QModelIndexList chosen = list ? list->selectionModel()->selectedIndexes() : QModelIndexList();
    return chosen.isEmpty() ? QString() : chosen.first().data(Qt::DisplayRole).toString();
}

} // namespace

// A first investment account made by New Account… gets the "Portfolio"
// report a new document made from a brokerage file gets: the same report,
// over the last 12 months. The reports show, and the new account stays
// chosen; a second investment account adds no second report.
TEST(WalkAssistantsTest, AFirstInvestmentAccountGetsThePortfolioReportANewDocumentGets)
{
    Walk walk(QStringLiteral("assistants-portfolio"));
    walk.start();
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Fresh.mirvo"));
    ASSERT_TRUE(newDocumentUpTo(walk, QStringLiteral("Start with an empty document"), QString(), saved, QString()));
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Fresh"));
    ASSERT_TRUE(window);
    pause(300);
    ASSERT_FALSE(sourceListShowsRow(window, QStringLiteral("Portfolio")));

    QWidget *assistant = newAccountUpToItsLastPage(walk, window, QStringLiteral("Brokerage"), 4);
    ASSERT_TRUE(assistant) << "the new-account assistant's last page";
    walk.shot(QStringLiteral("last-page"), assistant);
    ASSERT_TRUE(clickButton(assistant, QStringLiteral("Done")));
    ASSERT_TRUE(waitFor([&] { return !assistant->isVisible(); }, 5000));
    pause(300);
    walk.shot(QStringLiteral("made"), window);
    EXPECT_TRUE(waitFor([&] { return sourceListShowsRow(window, QStringLiteral("Portfolio")); }, 3000))
        << "the reports show the new report";
    EXPECT_EQ(chosenSourceListRow(window).toStdString(), "Brokerage") << "the new account stays chosen";

    // The new-document road's report, from a file of the same kind of account.
    const QString byRun = QDir(homePath()).filePath(QStringLiteral("ByRun.mirvo"));
    const QJsonObject run = askProbe(probeRequest("newdoc.run", {{QStringLiteral("option"), 5},
                                                            {QStringLiteral("sources"), QJsonArray{brokerQif()}},
                                                            {QStringLiteral("savePath"), byRun},
                                                            {QStringLiteral("currency"), QStringLiteral("USD")},
                                                            {QStringLiteral("accountTypes"), QJsonObject()}}));
    ASSERT_TRUE(run.value(QStringLiteral("ok")).toBool()) << shown(run);
    const QJsonObject expected = savedReport(byRun, QStringLiteral("Portfolio"));
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(expected.value(QStringLiteral("type")).toInt(), 12);

    const QJsonObject made = savedReport(saved, QStringLiteral("Portfolio"));
    EXPECT_EQ(made, expected) << "New Account…: " << shown(made) << "\nthe new document: " << shown(expected);
    const QJsonObject reports = answerOf(probeRequest("doc.reports", {{QStringLiteral("path"), saved}}));
    QString portfolio;
    for (const QJsonValue &each : reports.value(QStringLiteral("reports")).toArray())
        if (each[QStringLiteral("name")].toString() == QStringLiteral("Portfolio"))
            portfolio = each[QStringLiteral("uniqueID")].toString();
    ASSERT_FALSE(portfolio.isEmpty()) << shown(reports);
    const QJsonObject described =
        answerOf(probeRequest("doc.report", {{QStringLiteral("path"), saved}, {QStringLiteral("report"), portfolio}}));
    EXPECT_EQ(described.value(QStringLiteral("semanticDateOption")).toInt(), 10) << "the last 12 months";

    // A 401K account after it: still one portfolio report.
    assistant = newAccountUpToItsLastPage(walk, window, QStringLiteral("Retirement"), 13);
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(clickButton(assistant, QStringLiteral("Done")));
    ASSERT_TRUE(waitFor([&] { return !assistant->isVisible(); }, 5000));
    pause(300);
    const QList<QJsonObject> dump =
        testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {probeRequest("doc.dump", {{QStringLiteral("path"), saved}})});
    ASSERT_EQ(dump.size(), 1);
    int portfolios = 0;
    for (const QJsonValue &report : dump[0][QStringLiteral("result")][QStringLiteral("reports")].toArray())
        portfolios += report[QStringLiteral("type")].toInt() == 12 ? 1 : 0;
    EXPECT_EQ(portfolios, 1);
}

// The client id of a document an earlier build made without one: made at
// the first look-up (New Account… asks for it) and on disk at once, with no
// Undo step, so a Redo offered before stays; Undo and Redo after a new
// account keep it, and the id stays the one the document sends.
TEST(WalkAssistantsTest, TheClientIdIsMadeOnceOnDiskAndIsNoStepOfUndo)
{
    Walk walk(QStringLiteral("assistants-client-id"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // As an earlier build left it: no attributes record.
    ASSERT_TRUE(removeDocumentAttributes(package));
    ASSERT_TRUE(savedClientIds(package).isEmpty());

    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(deleteACheckingRow(window));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Edit/Undo Delete")));
    pause(200);
    const QString undoBefore = editItem(window, QStringLiteral("Undo"));
    ASSERT_EQ(editItem(window, QStringLiteral("Redo")).toStdString(), "Redo Delete");

    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")));
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    walk.shot(QStringLiteral("new-account"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#cancelButton")));
    ASSERT_TRUE(waitFor([&] { return !assistant || !assistant->isVisible(); }, 5000));
    pause(200);
    walk.shot(QStringLiteral("cancelled"), window);
    EXPECT_EQ(editItem(window, QStringLiteral("Undo")).toStdString(), undoBefore.toStdString())
        << "Cancel leaves no step to undo";
    EXPECT_EQ(editItem(window, QStringLiteral("Redo")).toStdString(), "Redo Delete") << "and the Redo stays";
    const QStringList made = savedClientIds(package);
    ASSERT_EQ(made.size(), 1) << "made and saved at the look-up, before any File > Save";
    const QString id = made.first();
    EXPECT_FALSE(id.isEmpty());

    // A new account, then every Undo the menu offers, and Redo again.
    QWidget *last = newAccountUpToItsLastPage(walk, window, QStringLiteral("Rainy Day"), 1);
    ASSERT_TRUE(last);
    ASSERT_TRUE(clickButton(last, QStringLiteral("Done")));
    ASSERT_TRUE(waitFor([&] { return !last->isVisible(); }, 5000));
    pause(200);
    int undone = 0;
    for (; undone < 10 && !editItem(window, QStringLiteral("Undo")).isEmpty(); ++undone)
        ASSERT_TRUE(Walk::chooseMenuItem(window, editItem(window, QStringLiteral("Undo")).prepend(QStringLiteral("Edit/"))));
    for (int i = 0; i < undone; ++i)
        ASSERT_TRUE(Walk::chooseMenuItem(window, editItem(window, QStringLiteral("Redo")).prepend(QStringLiteral("Edit/"))));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    pause(200);
    EXPECT_EQ(savedClientIds(package), QStringList{id}) << "Undo and Redo keep the one id";

    // The id the online-banking commands send, looked up in the saved file.
    const QJsonObject sent = answerOf(probeRequest("doc.clientID", {{QStringLiteral("path"), package}}));
    EXPECT_EQ(sent.value(QStringLiteral("clientID")).toString().toStdString(), id.toStdString());
}

// The sign-on of New Account…'s online road, to a bank on 127.0.0.1 whose
// profile asks for a client id: the request carries the id the document
// made and saved at its first look-up, an Undo after it notwithstanding.
TEST(WalkAssistantsTest, TheSignOnSendsTheClientIdTheSavedDocumentHolds)
{
    using mirvo::testing::TlsCannedServer;
    using namespace newaccounttesting;
    ASSERT_TRUE(mirvo::testing::TlsTestCertificates::shared().isValid()) << "openssl made no test certificates";
    const auto trust = mirvo::testing::TlsTestCertificates::shared().trust();
    TlsCannedServer bank([](const QByteArray &request) {
        const int type = requestTypeOf(TlsCannedServer::body(request));
        return TlsCannedServer::reply(ofxHttp(type == 5 ? profileAnswer("Y")
                                                        : accountsAnswer({{"11-22", "121000248", "CHECKING", "ACTIVE"}})));
    });
    TlsCannedServer directory([&bank](const QByteArray &request) {
        const QByteArray path = TlsCannedServer::path(request);
        QByteArray body;
        if (path.endsWith("/fis/bank.xml"))
            body = listFile({prov("Acme Bank", "acme", "1")});
        else if (path.endsWith("/fis/fi/acme.xml"))
            body = "<fi><Name>Acme Bank</Name><ProviderURL>" + bank.url(QStringLiteral("/ofx")).toEncoded()
                + "</ProviderURL><Org>ACME</Org><FID>1234</FID></fi>";
        else
            return TlsCannedServer::reply(TlsCannedServer::response(404, "Not Found", "<html>gone</html>"));
        return TlsCannedServer::reply(TlsCannedServer::response(200, "OK", body, {{"Content-Type", "text/xml"}}));
    });
    ASSERT_TRUE(bank.isListening() && directory.isListening());

    Walk walk(QStringLiteral("assistants-sign-on"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    ASSERT_TRUE(removeDocumentAttributes(package));
    walk.start({package});
    // The institution directory, as Preferences set it.
    mirvo::UserDefaults::standardUserDefaults().setObject(directory.url(QStringLiteral("/")).toString(),
                                                          QString::fromLatin1(kQVTOFXDirectoryBaseURLKey));
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);

    // New Account… looks the id up; cancelled, and whatever Edit > Undo
    // offers then undone, the id stays the one on disk.
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")));
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#cancelButton")));
    ASSERT_TRUE(waitFor([&] { return !assistant || !assistant->isVisible(); }, 5000));
    pause(200);
    for (int i = 0; i < 10 && !editItem(window, QStringLiteral("Undo")).isEmpty(); ++i)
        ASSERT_TRUE(Walk::chooseMenuItem(window, editItem(window, QStringLiteral("Undo")).prepend(QStringLiteral("Edit/"))));
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    const QStringList kept = savedClientIds(package);
    ASSERT_EQ(kept.size(), 1);

    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/New Account…")));
    assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"));
    ASSERT_TRUE(assistant);
    auto *name = waitForShownChild<QLineEdit>(assistant, QStringLiteral("accountName"));
    ASSERT_TRUE(name);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Acme Checking"));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    auto *institutions = waitForShownChild<QTableView>(assistant, QStringLiteral("institutionsTable"));
    ASSERT_TRUE(institutions);
    ASSERT_TRUE(waitFor([&] {
        for (int row = 0; row < institutions->model()->rowCount(); ++row)
            if (institutions->model()->index(row, 0).data().toString() == QStringLiteral("Acme Bank"))
                return true;
        return false;
    }, 15000)) << "the directory's institution is listed";
    QTest::mouseClick(institutions->viewport(), Qt::LeftButton, {},
                      institutions->visualRect(institutions->model()->index(0, 0)).center());
    walk.shot(QStringLiteral("institution"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    auto *user = waitForShownChild<QLineEdit>(assistant, QStringLiteral("usernameField"), 15000);
    auto *password = waitForShownChild<QLineEdit>(assistant, QStringLiteral("passwordField"));
    ASSERT_TRUE(user && password) << "the sign-on step";
    QTest::mouseClick(user, Qt::LeftButton);
    QTest::keyClicks(user, QStringLiteral("jane"));
    QTest::mouseClick(password, Qt::LeftButton);
    QTest::keyClicks(password, QStringLiteral("1234"));
    walk.shot(QStringLiteral("sign-on"), assistant);
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    const auto accountRequest = [&]() -> QByteArray {
        for (const QByteArray &request : bank.requests())
            if (requestTypeOf(TlsCannedServer::body(request)) == 6)
                return TlsCannedServer::body(request);
        return {};
    };
    ASSERT_TRUE(waitFor([&] { return !accountRequest().isEmpty(); }, 20000))
        << bank.requests().size() << " requests, none for the accounts";
    walk.shot(QStringLiteral("signed-on"), assistant);
    const QRegularExpressionMatch sent =
        QRegularExpression(QStringLiteral("<CLIENTUID>([^<\\r\\n]*)")).match(QString::fromUtf8(accountRequest()));
    ASSERT_TRUE(sent.hasMatch()) << accountRequest().toStdString();
    if (assistant) {
        ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#cancelButton")));
    }
    pause(300);

    EXPECT_EQ(sent.captured(1).toStdString(), kept.first().toStdString()) << "the id the bank knows";
    EXPECT_EQ(savedClientIds(package), kept);
}

namespace {

enum class Leave { CancelButton, Escape, CloseBox };

// The question Escape and the close box ask before the first start's
// assistant would end the program, once it shows; null when it never does.
QMessageBox *quitQuestion(QWidget *shown)
{
    const QPointer<QWidget> assistant(shown);
    QMessageBox *box = nullptr;
    waitFor([&] {
        box = assistant ? qobject_cast<QMessageBox *>(shownChild(assistant, QStringLiteral("quitFromAssistantAlert"))) : nullptr;
        return box != nullptr || !assistant;
    }, 5000);
    return box;
}

void leave(QWidget *assistant, Leave how)
{
    switch (how) {
    case Leave::CancelButton:
        EXPECT_TRUE(clickButton(assistant, QStringLiteral("#cancelButton")));
        break;
    case Leave::Escape: {
        assistant->activateWindow();
        QWidget *keys = assistant->focusWidget() ? assistant->focusWidget() : assistant;
        QTest::keyClick(keys, Qt::Key_Escape);
        break;
    }
    case Leave::CloseBox:
        assistant->close(); // what the window manager's close box asks
        break;
    }
}

// The same at the first start, where leaving by Escape or the close box
// would end the program: it asks first, and Quit answers.
void leaveTheFirstStart(QWidget *assistant, Leave how)
{
    leave(assistant, how);
    if (how == Leave::CancelButton)
        return;
    QMessageBox *asked = quitQuestion(assistant);
    ASSERT_TRUE(asked) << "leaving the first start's assistant asks first";
    EXPECT_TRUE(answerMessageBox(asked, QStringLiteral("Quit")));
}

// The first start's assistant, made from a QIF file up to `step`, then left:
// nothing of the new document stays open or on disk.
void leaveTheNewDocumentAssistantAt(const char *road, const QString &step, Leave how)
{
    Walk walk(QString::fromLatin1(road));
    walk.start();
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Left.mirvo"));
    QPointer<QWidget> assistant =
        newDocumentUpTo(walk, QStringLiteral("Import a QIF file of another application"), brokerQif(), saved, step);
    ASSERT_TRUE(assistant) << "the step " << step.toStdString();
    walk.shot(QStringLiteral("step"), assistant);
    leaveTheFirstStart(assistant, how);
    EXPECT_TRUE(waitFor([&] { return !assistant || !assistant->isVisible(); }, 5000)) << "the assistant goes";
    EXPECT_TRUE(waitFor([&] { return walk.documentWindows().isEmpty(); }, 10000)) << "so does the new document";
    pause(300);
    EXPECT_FALSE(QFileInfo::exists(saved)) << "nothing half-made stays on disk";
    EXPECT_FALSE(CVLDocumentController::sharedDocumentController().recentDocumentURLs().contains(saved))
        << "nor among the recent documents";
    // Nor the untitled placeholder the assistant began with.
    QDirIterator packages(homePath(), QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList found;
    while (packages.hasNext())
        if (const QString each = packages.next(); each.endsWith(QLatin1String(".mirvo")))
            found.append(each);
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral(", ")).toStdString();
}

const QString kAccountTypes = QStringLiteral("QVTNewDocumentAccountTypeSelectionView");
const QString kCurrency = QStringLiteral("QVTNewDocumentCurrencyChoiceView");

} // namespace

TEST(WalkAssistantsTest, TheAccountTypesStepIsLeftByCancel)
{
    leaveTheNewDocumentAssistantAt("assistants-types-cancel", kAccountTypes, Leave::CancelButton);
}

TEST(WalkAssistantsTest, TheAccountTypesStepIsLeftByEscape)
{
    leaveTheNewDocumentAssistantAt("assistants-types-escape", kAccountTypes, Leave::Escape);
}

TEST(WalkAssistantsTest, TheAccountTypesStepIsLeftByTheCloseBox)
{
    leaveTheNewDocumentAssistantAt("assistants-types-close", kAccountTypes, Leave::CloseBox);
}

TEST(WalkAssistantsTest, TheCurrencyStepIsLeftByEscapeAsEveryOtherStep)
{
    leaveTheNewDocumentAssistantAt("assistants-currency-escape", kCurrency, Leave::Escape);
}

// The new-account assistant's last page closes with Escape as with Done:
// the account is kept, chosen and saved.
TEST(WalkAssistantsTest, TheNewAccountAssistantsLastPageClosesWithEscape)
{
    Walk walk(QStringLiteral("assistants-last-page-escape"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    QPointer<QWidget> assistant = newAccountUpToItsLastPage(walk, window, QStringLiteral("Escaped Savings"), 1);
    ASSERT_TRUE(assistant);
    leave(assistant, Leave::Escape);
    EXPECT_TRUE(waitFor([&] { return !assistant || !assistant->isVisible(); }, 5000)) << "Escape closes the last page";
    pause(300);
    EXPECT_EQ(chosenSourceListRow(window).toStdString(), "Escaped Savings");
    const QJsonObject accounts = askProbe(probeRequest("doc.accounts", {{QStringLiteral("path"), package}}));
    QStringList names;
    for (const QJsonValue &account : accounts.value(QStringLiteral("result")).toArray())
        names.append(account[QStringLiteral("name")].toString());
    EXPECT_TRUE(names.contains(QStringLiteral("Escaped Savings"))) << "saved as by Done: "
                                                                    << names.join(QStringLiteral(", ")).toStdString();
}

// The last save of the new-document assistant, failing, is said over the
// sheet in the store's own words; the document stays open.
TEST(WalkAssistantsTest, TheNewDocumentAssistantsLastSaveFailureIsSaid)
{
    Walk walk(QStringLiteral("assistants-last-save"));
    walk.start();
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Failing.mirvo"));
    QPointer<QWidget> assistant =
        newDocumentUpTo(walk, QStringLiteral("Start with an empty document"), QString(), saved,
                        QStringLiteral("QVTNewDocumentFinishedView"));
    ASSERT_TRUE(assistant);
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Failing"));
    ASSERT_TRUE(window);
    // Something left to save (the window's settings), and a package whose
    // settings can no longer be written: a folder stands where their file
    // goes. (A folder taken away under the document is followed instead.)
    QVTAccountsPackage *package = nullptr;
    for (QVTAccountsPackage *each : QVTAccountsPackage::allAccountPackages())
        if (each->packageType() == QVTAccountsPackage::Main && QFileInfo(each->packageURL()) == QFileInfo(saved))
            package = each;
    ASSERT_TRUE(package);
    package->setSettingsObject(QStringLiteral("kept"), QStringLiteral("walkLastSave"));
    const QString settings = QDir(saved).filePath(QStringLiteral("settings.data"));
    QFile::remove(settings);
    ASSERT_TRUE(QDir().mkpath(QDir(settings).filePath(QStringLiteral("blocker")))) << "a folder where the settings go";
    QString said;
    WindowWatch alert(QStringLiteral("#newDocumentAlert"), [&said](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box)) {
            said = message->text();
            message->accept();
        }
    });
    ASSERT_TRUE(clickButton(assistant, QStringLiteral("Done")));
    EXPECT_TRUE(waitFor([&] { return alert.answered(); }, 5000)) << "the failed save is said";
    EXPECT_FALSE(said.trimmed().isEmpty());
    EXPECT_TRUE(waitFor([&] { return !assistant || !assistant->isVisible(); }, 5000));
    EXPECT_FALSE(walk.documentWindows().isEmpty()) << "the document stays open";
    QDir(settings).removeRecursively();
}

// A currency whose code the document already holds (written in another
// case by an import) is refused in one sentence that names it, and the
// document keeps its currencies as they were.
TEST(WalkAssistantsTest, ANewCurrencyWhoseCodeTheDocumentHoldsIsRefusedInOneSentence)
{
    Walk walk(QStringLiteral("assistants-currency-held"));
    const QString package = QDir(homePath()).filePath(QStringLiteral("Documents/Household.mirvo"));
    ASSERT_TRUE(copyPackage(knownStatePackage(), package));
    // A security priced in "eur", as an import may write the code.
    const QJsonObject security = askProbe(probeRequest("doc.addSecurity", {{QStringLiteral("path"), package},
                                                                      {QStringLiteral("name"), QStringLiteral("Euro Fund")},
                                                                      {QStringLiteral("currency"), QStringLiteral("eur")}}));
    ASSERT_TRUE(security.value(QStringLiteral("ok")).toBool()) << shown(security);
    const auto codes = [&package] {
        QStringList held;
        const QList<QJsonObject> dump = testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY),
                                                              {probeRequest("doc.dump", {{QStringLiteral("path"), package}})});
        for (const QJsonValue &currency : dump.value(0)[QStringLiteral("result")][QStringLiteral("currencies")].toArray())
            held.append(currency[QStringLiteral("code")].toString());
        held.sort();
        return held;
    };
    const QStringList before = codes();
    ASSERT_TRUE(before.contains(QStringLiteral("eur"))) << before.join(QLatin1Char(' ')).toStdString();

    walk.start({package});
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Household"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QString::fromUtf8("Accounts/Currencies…")));
    QPointer<QWidget> currencies = waitForWindow(QStringLiteral("#QVTCurrencies"), 5000);
    if (!currencies)
        currencies = waitForWindow(QStringLiteral("Currencies"), 5000);
    ASSERT_TRUE(currencies);
    ASSERT_TRUE(clickButtonWhenReady(currencies, QStringLiteral("#addButton")));
    QPointer<QWidget> sheet = waitForWindow(QStringLiteral("#QVTNewCurrency"), 5000);
    ASSERT_TRUE(sheet);
    auto *table = waitForShownChild<QTableView>(sheet, QStringLiteral("currenciesTable"));
    ASSERT_TRUE(table);
    int euro = -1;
    for (int row = 0; row < table->model()->rowCount() && euro < 0; ++row)
        for (int column = 0; column < table->model()->columnCount(); ++column)
            if (table->model()->index(row, column).data().toString() == QStringLiteral("EUR"))
                euro = row;
    ASSERT_GE(euro, 0) << "the sheet offers EUR";
    table->scrollTo(table->model()->index(euro, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(euro, 0)).center());
    walk.shot(QStringLiteral("euro-chosen"), sheet);
    QString said;
    WindowWatch refusal(QStringLiteral("Mirvo"), [&said](QWidget *box) {
        if (auto *message = qobject_cast<QMessageBox *>(box)) {
            said = message->text() + message->informativeText();
            message->accept();
        }
    });
    ASSERT_TRUE(clickButtonWhenReady(sheet, QStringLiteral("#okButton")));
    EXPECT_TRUE(waitFor([&] { return refusal.answered(); }, 5000)) << "the refusal is said";
    EXPECT_TRUE(said.contains(QStringLiteral("“eur”"))) << said.toStdString();
    EXPECT_EQ(said.count(QLatin1Char('.')), 1) << "one sentence: " << said.toStdString();
    pause(200);
    if (currencies && currencies->isVisible())
        closeAsCancelled(currencies);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));
    EXPECT_EQ(codes(), before) << "nothing added";
}

// The first start by keys: Escape on the assistant asks before it quits the
// program, Cancel the default; Escape on the question keeps the assistant
// and the program. After a QIF file is chosen, Continue is the default
// button: Return goes on to the next step, not back to the file dialog.
// In English and in German.
namespace {

void escapeAndContinueOnTheFirstStart(const Catalogue *german)
{
    const auto text = [german](const char *english) {
        const QStringList translated = german ? german->germanOf(QString::fromUtf8(english)) : QStringList();
        return translated.isEmpty() ? QString::fromUtf8(english) : translated.first();
    };
    Walk walk(QString::fromLatin1(german ? "assistants-first-start-keys-de" : "assistants-first-start-keys"));
    walk.start();
    QPointer<QWidget> assistant = waitForWindow(QStringLiteral("#QVTAssistantWindow"), 20000);
    ASSERT_TRUE(assistant);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant));
    assistant->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == assistant; }, 2000));

    pressKey(Qt::Key_Escape);
    QMessageBox *asked = quitQuestion(assistant);
    ASSERT_TRUE(asked) << "Escape asks before the program quits";
    walk.shot(QStringLiteral("quit-question"), asked);
    EXPECT_EQ(asked->text(), text("Do you want to quit Mirvo?"));
    ASSERT_TRUE(asked->defaultButton());
    EXPECT_EQ(asked->defaultButton()->text(), text("Cancel")) << "staying is the default";
    QStringList buttons;
    for (QAbstractButton *button : asked->buttons())
        buttons.append(button->text());
    buttons.sort();
    QStringList expected{text("Cancel"), text("Quit")};
    expected.sort();
    EXPECT_EQ(buttons, expected);
    if (german) {
        GermanReader reader(*german, ownWords());
        reader.readWindow(QStringLiteral("quit question"), asked);
        EXPECT_TRUE(reader.found().isEmpty()) << reader.foundLines().join(QLatin1Char('\n')).toStdString();
    }
    for (const CutText &cut : cutTexts(asked))
        ADD_FAILURE() << "cut: " << cut.described().toStdString();
    EXPECT_GE(asked->width(), QVTWindowTitleRoom::neededWidth(asked))
        << "the frame cuts \"" << QVTWindowTitleRoom::shownTitle(asked).toStdString() << "\"";
    QTest::keyClick(asked->focusWidget() ? asked->focusWidget() : asked, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shownChild(assistant, QStringLiteral("quitFromAssistantAlert")); }, 3000));
    pause(300);
    EXPECT_FALSE(walk.hasQuit()) << "the program keeps running";
    ASSERT_TRUE(assistant && assistant->isVisible()) << "with its assistant";
    EXPECT_FALSE(walk.documentWindows().isEmpty()) << "and the window with its menus";

    // A QIF file chosen: Continue becomes the default, and Return takes it.
    ASSERT_TRUE(clickButtonWhenReady(assistant, text("Import a QIF file of another application")));
    ASSERT_TRUE(clickButtonWhenReady(assistant, QStringLiteral("#continueButton")));
    pause(300);
    const QString qif = writeFile(QStringLiteral("Everyday.qif"), "!Type:Bank\nD3/2/2026\nT-12.50\nPLunch\n^\n");
    {
        WindowWatch choose(QStringLiteral("#QFileDialog"), [&qif](QWidget *dialog) {
            typePathAndReturn(qobject_cast<QFileDialog *>(dialog), qif);
        });
        ASSERT_TRUE(clickButtonWhenReady(assistant, text("Choose File...")));
        ASSERT_TRUE(waitFor([&] { return choose.answered(); }));
    }
    auto *forward = qobject_cast<QPushButton *>(shownChild(assistant, QStringLiteral("continueButton")));
    ASSERT_TRUE(waitFor([&] { return forward && forward->isEnabled(); }, 3000));
    assistant->activateWindow();
    pause(300);
    walk.shot(QStringLiteral("file-chosen"), assistant);
    EXPECT_TRUE(forward->isDefault()) << "Continue is the default once a file is chosen";
    for (QPushButton *button : assistant->findChildren<QPushButton *>())
        if (button != forward && button->isVisible())
            EXPECT_FALSE(button->isDefault() && button->hasFocus()) << button->text().toStdString() << " takes Return";
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return shownChild(assistant, QStringLiteral("QVTNewDocumentSaveLocationView")) != nullptr; }, 5000))
        << "Return goes on to where the document is saved";
    EXPECT_FALSE(findWindow(QStringLiteral("#QFileDialog"))) << "no file dialog again";
}

} // namespace

TEST(WalkAssistantsTest, TheFirstStartAsksBeforeEscapeQuitsAndGoesOnByReturnOnceAFileIsChosen)
{
    escapeAndContinueOnTheFirstStart(nullptr);
}

TEST(WalkAssistantsTest, DISABLED_TheFirstStartByKeysInGerman)
{
    const Catalogue catalogue;
    ASSERT_TRUE(catalogue.read());
    escapeAndContinueOnTheFirstStart(&catalogue);
}

TEST(WalkAssistantsTest, TheFirstStartByKeysInAGermanSession)
{
    EXPECT_TRUE(runCaseInAProcessOfItsOwn(QStringLiteral("WalkAssistantsTest.DISABLED_TheFirstStartByKeysInGerman"),
                                          germanSession()))
        << "the German first start failed (above)";
}
