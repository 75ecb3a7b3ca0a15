// What the window shows and does, compared with the conformance probe's
// answer for the same document: the downloads of the Online menu (both
// take the document's own command, so both refuse alike) and the summary
// pane's figures (both take the pane's own run, sums and calendar).

#include "WalkHarness.h"

#include "QVTMainAccountsWindowController.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>

#include <gtest/gtest.h>

#include <time.h>

using namespace walk;

// Named: the walk's files are built as one unit.
namespace reportswalk {

// The known state opened in the window from a copy, and a second copy for
// the probe: both roads start from the same document.
QMainWindow *openKnownStateBesideAProbeCopy(Walk &walk, QString *probeCopy)
{
    const QDir documents(QDir(homePath()).filePath(QStringLiteral("Documents")));
    const QString path = documents.filePath(QStringLiteral("Household.mirvo"));
    *probeCopy = documents.filePath(QStringLiteral("Probe.mirvo"));
    if (!copyPackage(knownStatePackage(), path) || !copyPackage(knownStatePackage(), *probeCopy))
        return nullptr;
    walk.start({path});
    return walk.waitForDocumentWindow(QStringLiteral("Household"));
}

} // namespace reportswalk

using namespace reportswalk;

// Without a quote address in Preferences, Download Security Prices says in
// one sentence where to set it and asks nothing; quotes.update on the same
// document answers that sentence too.
TEST(WalkDownloadsTest, DownloadSecurityPricesWithoutAnAddressRefusesAsTheProbeDoes)
{
    Walk walk(QStringLiteral("prices-no-address"));
    QString probeCopy;
    QMainWindow *window = openKnownStateBesideAProbeCopy(walk, &probeCopy);
    ASSERT_TRUE(window);
    ASSERT_TRUE(Walk::chooseMenuItem(window, QStringLiteral("Online/Download Security Prices")));
    QWidget *alert = waitForWindow(QStringLiteral("#serviceAddressAlert"));
    ASSERT_TRUE(alert) << "the command showed no alert";
    walk.shot(QStringLiteral("alert"), alert);
    auto *box = qobject_cast<QMessageBox *>(alert);
    ASSERT_TRUE(box);
    const QString shown = box->text();
    ASSERT_TRUE(clickButtonWhenReady(alert, QStringLiteral("OK")));

    const QJsonObject answer =
        walk::askProbe({{QStringLiteral("op"), QStringLiteral("quotes.update")}, {QStringLiteral("path"), probeCopy},
                  {QStringLiteral("password"), QJsonValue()}, {QStringLiteral("quoteURL"), QJsonValue()},
                  {QStringLiteral("historyURL"), QJsonValue()}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    EXPECT_EQ(result.value(QStringLiteral("refused")).toString().toStdString(), shown.toStdString());
    EXPECT_EQ(result.value(QStringLiteral("toProcess")).toInt(-1), 0) << "the probe asked for quotes";
    EXPECT_TRUE(result.value(QStringLiteral("alert")).isNull());
}

// On a computer west of Greenwich the summary pane shows the rent due on
// the 1st of a month on the last day of the month before (the known state
// was made in UTC); doc.summary on that computer shows the same.
TEST(WalkDownloadsTest, TheSummaryPaneAndDocSummaryShowTheSameFiguresInTheComputersZone)
{
    qputenv("TZ", "Pacific/Honolulu");
    tzset();
    Walk walk(QStringLiteral("summary-zone"));
    QString probeCopy;
    QMainWindow *window = openKnownStateBesideAProbeCopy(walk, &probeCopy);
    ASSERT_TRUE(window);
    QLabel *line = nullptr;
    QLabel *sum = nullptr;
    ASSERT_TRUE(waitFor([&] {
        line = window->findChild<QLabel *>(QStringLiteral("scheduledTranTextField1"));
        sum = window->findChild<QLabel *>(QStringLiteral("sumTotalField"));
        // The pane's run has ended: the known state's rent schedule shows.
        return line && sum && line->text().contains(QStringLiteral("Rent"));
    }));
    walk.shot(QStringLiteral("summary"), window);

    // The probe runs on the same computer: the zone is its environment's.
    const QJsonObject answer = walk::askProbe({{QStringLiteral("op"), QStringLiteral("doc.summary")},
                                              {QStringLiteral("path"), probeCopy},
                                              {QStringLiteral("password"), QJsonValue()}});
    ASSERT_TRUE(answer.value(QStringLiteral("ok")).toBool()) << QJsonDocument(answer).toJson().toStdString();
    const QJsonObject result = answer.value(QStringLiteral("result")).toObject();
    const QJsonArray lines = result.value(QStringLiteral("lines")).toArray();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first().toString().toStdString(), line->text().toStdString());
    QString shownSum = sum->text();
    const bool negative = shownSum.contains(QLatin1Char('-'));
    shownSum.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
    EXPECT_EQ(result.value(QStringLiteral("sumTotal")).toString().toStdString(),
              ((negative ? QStringLiteral("-") : QString()) + shownSum).toStdString());
}
