// New documents made through the new-document assistant, as a person makes
// them at the first start, compared with what the conformance probe's
// document ops leave: an op that makes a document must make the one the
// window makes (its currency, the currency it shows, its starter reports,
// its accounts and securities), or the cases it answers say nothing of the
// application.

#include "WalkHarness.h"

#include "ProbeClient.h"

#include "decimal/Decimal.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace walk;

namespace {

// What a new document is made of, from the probe's dump of it: its
// currencies, the one it shows, its reports, its source accounts with their
// types and balances, and its securities.
QJsonObject makeUp(const QJsonObject &dumpAnswer)
{
    const QJsonObject dump = dumpAnswer.value(QStringLiteral("result")).toObject();
    return {{QStringLiteral("baseCurrency"), dump.value(QStringLiteral("baseCurrency"))},
            {QStringLiteral("currencies"), dump.value(QStringLiteral("currencies"))},
            {QStringLiteral("reports"), dump.value(QStringLiteral("reports"))},
            {QStringLiteral("accounts"), testsupport::dumpedSourceAccounts(dumpAnswer)},
            {QStringLiteral("securities"), dump.value(QStringLiteral("securities"))}};
}

std::string shown(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString();
}

} // namespace

TEST(WalkNewDocumentTest, AnEmptyDocumentIsTheOneTheProbeCreates)
{
    Walk walk(QStringLiteral("new-empty-document"));
    walk.start();
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Fresh.mirvo"));
    makeDocumentInTheAssistant(walk, QStringLiteral("Start with an empty document"), QString(), saved);
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Fresh"));
    ASSERT_TRUE(window);
    walk.shot(QStringLiteral("made"), window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));

    const QString probed = QDir(homePath()).filePath(QStringLiteral("Probed.mirvo"));
    const QList<QJsonObject> answers = testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {
        probeRequest("doc.create", {{QStringLiteral("path"), probed}, {QStringLiteral("password"), QJsonValue()}}),
        probeRequest("doc.dump", {{QStringLiteral("path"), probed}}),
        probeRequest("doc.dump", {{QStringLiteral("path"), saved}}),
    });
    ASSERT_EQ(answers.size(), 3);
    ASSERT_TRUE(answers[0].value(QStringLiteral("ok")).toBool()) << shown(answers[0]);
    const QJsonObject byWindow = makeUp(answers[2]);
    EXPECT_EQ(byWindow.value(QStringLiteral("baseCurrency")).toString(), QStringLiteral("USD"));
    EXPECT_EQ(byWindow.value(QStringLiteral("reports")).toArray().size(), 3) << "the starter reports";
    EXPECT_EQ(makeUp(answers[1]), byWindow) << "doc.create:\n" << shown(makeUp(answers[1])) << "the window:\n"
                                             << shown(byWindow);
}

TEST(WalkNewDocumentTest, ADocumentFromAQifFileIsTheOneTheProbeMakesFromIt)
{
    Walk walk(QStringLiteral("new-qif-document"));
    walk.start();
    const QString qif = QDir(homePath()).filePath(QStringLiteral("Broker.qif"));
    {
        QFile file(qif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("!Type:Security\nNAcme Corp\nSACME\nTStock\n^\n"
                   "!Account\nNEveryday\nTBank\n^\n!Type:Bank\nD3/2/2026\nT-12.50\nPLunch\n^\nD3/21/2026\nT1500.00\nPPay\n^\n"
                   "!Account\nNBroker\nTInvst\n^\n!Type:Invst\nD3/21/2026\nNBuy\nYAcme Corp\nI10.00\nQ5\nT50.00\n^\n");
    }
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Broker.mirvo"));
    // Its securities' prices are fetched at the end, unasked: without a
    // quote address nothing pops up; the menu command, asked for, still
    // says where the address is set.
    WindowWatch noAddress(QStringLiteral("#serviceAddressAlert"), [](QWidget *alert) {
        if (auto *box = qobject_cast<QMessageBox *>(alert))
            box->reject();
    });
    makeDocumentInTheAssistant(walk, QStringLiteral("Import a QIF file of another application"), qif, saved);
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Broker"));
    ASSERT_TRUE(window);
    QTest::qWait(1000);
    EXPECT_FALSE(noAddress.answered()) << "an alert about the quote service nobody asked for";
    walk.shot(QStringLiteral("made"), window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Online/Download Security Prices")));
    EXPECT_TRUE(waitFor([&] { return noAddress.answered(); }, 10000)) << "the command's refusal";
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));

    const QString fromQIF = QDir(homePath()).filePath(QStringLiteral("FromQIF.mirvo"));
    const QString byRun = QDir(homePath()).filePath(QStringLiteral("ByRun.mirvo"));
    const QList<QJsonObject> answers = testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {
        probeRequest("doc.newFromQIF", {{QStringLiteral("path"), fromQIF}, {QStringLiteral("qif"), qif},
                                   {QStringLiteral("currency"), QStringLiteral("USD")}}),
        probeRequest("newdoc.run", {{QStringLiteral("option"), 5}, {QStringLiteral("sources"), QJsonArray{qif}},
                               {QStringLiteral("savePath"), byRun}, {QStringLiteral("currency"), QStringLiteral("USD")},
                               {QStringLiteral("accountTypes"), QJsonObject()}}),
        probeRequest("doc.dump", {{QStringLiteral("path"), fromQIF}}),
        probeRequest("doc.dump", {{QStringLiteral("path"), byRun}}),
        probeRequest("doc.dump", {{QStringLiteral("path"), saved}}),
    });
    ASSERT_EQ(answers.size(), 5);
    ASSERT_TRUE(answers[0].value(QStringLiteral("ok")).toBool()) << shown(answers[0]);
    ASSERT_TRUE(answers[1].value(QStringLiteral("ok")).toBool()) << shown(answers[1]);
    const QJsonObject byWindow = makeUp(answers[4]);
    ASSERT_EQ(byWindow.value(QStringLiteral("accounts")).toArray().size(), 2) << shown(byWindow);
    EXPECT_FALSE(byWindow.value(QStringLiteral("reports")).toArray().isEmpty());
    EXPECT_EQ(makeUp(answers[2]), byWindow) << "doc.newFromQIF:\n" << shown(makeUp(answers[2])) << "the window:\n"
                                             << shown(byWindow);
    EXPECT_EQ(makeUp(answers[3]), byWindow) << "newdoc.run:\n" << shown(makeUp(answers[3])) << "the window:\n"
                                             << shown(byWindow);
}

// A register exported on its own, without any header and newest first,
// as the new document's file: its opening balance names its account, which
// the document gets under that name, holding the file's total; the transfer
// to an account the file does not hold makes that account.
TEST(WalkNewDocumentTest, ARegisterExportedOnItsOwnBecomesOneAccountWithItsOpeningBalance)
{
    Walk walk(QStringLiteral("new-register-document"));
    walk.start();
    const QString qif = QDir(homePath()).filePath(QStringLiteral("Register.qif"));
    {
        QFile file(qif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("D03/28/2026\nT1,500.00\nPPay\nLSalary\n^\n"
                   "D03/20/2026\nT-200.00\nPTo the trip fund\nL[Trip Fund]\n^\n"
                   "D03/14/2026\nT-45.20\nPGrocer\nLGroceries\n^\n"
                   "D03/01/2026\nT2,250.00\nCX\nPOpening Balance\nL[Household Checking]\n^\n");
    }
    const QString saved = QDir(homePath()).filePath(QStringLiteral("Documents/Register.mirvo"));
    makeDocumentInTheAssistant(walk, QStringLiteral("Import a QIF file of another application"), qif, saved);
    QMainWindow *window = walk.waitForDocumentWindow(QStringLiteral("Register"));
    ASSERT_TRUE(window);
    walk.shot(QStringLiteral("made"), window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("File/Save")));

    const QList<QJsonObject> answers =
        testsupport::askProbe(QStringLiteral(MIRVO_PROBE_BINARY), {probeRequest("doc.dump", {{QStringLiteral("path"), saved}})});
    ASSERT_EQ(answers.size(), 1);
    QMap<QString, QString> balances;
    for (const QJsonValue &value : testsupport::dumpedSourceAccounts(answers[0]))
        balances.insert(value[QStringLiteral("fullName")].toString(), value[QStringLiteral("totalBalance")].toString());
    const QMap<QString, QString> expected{{QStringLiteral("Household Checking"), QStringLiteral("3504.8")},
                                          {QStringLiteral("Trip Fund"), QStringLiteral("200")}};
    ASSERT_EQ(balances.keys(), expected.keys()) << shown(answers[0]);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(mirvo::Decimal::fromStringExactly(balances.value(it.key())),
                  mirvo::Decimal::fromStringExactly(it.value()))
            << it.key().toStdString() << ": " << balances.value(it.key()).toStdString();
}
