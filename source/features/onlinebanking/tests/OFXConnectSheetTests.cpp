/*
 * Runs the download sheet and its controller against a canned bank server on this machine and
 * checks what the user would see. The tests build a sheet over a controller, open it with
 * beginSheet and only then ask for transactions, so the rows appear in a sheet already on screen.
 * How the bank answers decides the course: a reply finishes a download, a held answer keeps it
 * going until it is cancelled. Results are read back through the list view's model, the sheet's
 * visibility and the fixture's delegate.
 */
#include "CVLOFXConnectSheet.h"

#include "OFXDownloadTestSupport.h"

#include "transport/QVTOFXConnect.h"

#include <QDir>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace ofxdownloadtesting;
using mirvo::testing::TlsCannedServer;

namespace {

// Writes to the folder in MIRVO_SCREENSHOT_DIR or, when that is unset or empty, to the one
// compiled in. The short wait runs the event loop so that pending layout and painting are done
// before the grab. A failed save marks the test as failed but lets it go on.
void saveScreenshot(QWidget *widget, const QString &name)
{
    QString dir = qEnvironmentVariable("MIRVO_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(MIRVO_DEFAULT_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    QTest::qWait(50);
    EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

TEST_F(OFXDownloadTest, SheetListsEveryDownloadWithItsStateAndCancelCloses)
{
    const QList<StatementLine> lines = {{"DEBIT", "20261201", "-12.00", "Cafe"}};
    // The account number in the request picks the answer: 1 succeeds, 2 fails with the bank's own
    // message, and 3 to 6 are held open so that their rows stay unfinished while the sheet is
    // inspected.
    TlsCannedServer bank([&](const QByteArray &request) {
        const QString account = requestedAccount(request);
        if (account == QLatin1String("1"))
            return TlsCannedServer::reply(ofxResponse(statementAnswer(lines)));
        if (account == QLatin1String("2"))
            return TlsCannedServer::reply(
                ofxResponse(statementAnswer(lines, "15500", "ERROR", "Your password has expired.")));
        return TlsCannedServer::held(ofxResponse(statementAnswer(lines)));
    });
    QMainWindow window;
    window.resize(800, 560);
    window.setWindowTitle(QStringLiteral("Household"));
    window.show();

    auto controller = makeController();
    CVLOFXConnectSheet sheet(controller.get(), &window);
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet.objectName(), QStringLiteral("OFXConnect"));
    sheet.beginSheet();
    controller->getTransactionsForAccounts({
        setUpAccount(QStringLiteral("Everyday Checking"), bank.url(QStringLiteral("/")), QStringLiteral("1")),
        setUpAccount(QStringLiteral("Travel Card"), bank.url(QStringLiteral("/")), QStringLiteral("2")),
        setUpAccount(QStringLiteral("Savings"), bank.url(QStringLiteral("/")), QStringLiteral("3")),
        setUpAccount(QStringLiteral("Brokerage"), bank.url(QStringLiteral("/")), QStringLiteral("4")),
        setUpAccount(QStringLiteral("College Fund"), bank.url(QStringLiteral("/")), QStringLiteral("5")),
        setUpAccount(QStringLiteral("Mortgage"), bank.url(QStringLiteral("/")), QStringLiteral("6")),
    });
    // Three in flight: two answered at once, so the next two went out; one waits.
    ASSERT_TRUE(waitFor([&] { return bank.heldCount() == 3 && controller->connectionState(1).hadError; }));
    EXPECT_TRUE(sheet.isVisible());

    QAbstractItemModel *model = sheet.listView()->model();
    ASSERT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Everyday Checking"));
    EXPECT_EQ(model->index(1, 0).data(CVLOFXConnectionsModel::ErrorMessageRole).toString(),
              QStringLiteral("Your password has expired."));
    EXPECT_EQ(model->index(1, 0).data(CVLOFXConnectionsModel::ButtonImageRole).toString(),
              QStringLiteral("warning_badge"));
    EXPECT_EQ(model->index(0, 0).data(CVLOFXConnectionsModel::StateTextRole).toString(), QStringLiteral("Done"));
    EXPECT_EQ(model->index(5, 0).data(CVLOFXConnectionsModel::StateTextRole).toString(), QStringLiteral("Waiting"));
    saveScreenshot(&sheet, QStringLiteral("ofx-connect"));

    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    // Cancelling empties the model as well as hiding the sheet, including the rows that had
    // already finished or failed.
    EXPECT_EQ(model->rowCount(), 0);
}

// Escape ends the downloads as the Cancel button does, rather than hiding
// the sheet over downloads still going.
TEST_F(OFXDownloadTest, EscapeCancelsTheDownloadsAsCancelDoes)
{
    // The answer is held because a completed download closes the sheet by itself, which would look
    // the same as a cancel.
    TlsCannedServer bank([](const QByteArray &) {
        return TlsCannedServer::held(ofxResponse(statementAnswer({{"DEBIT", "20261201", "-1.00", "Cafe"}})));
    });
    // A new window, controller and sheet are made for both passes. The sheet is declared last and
    // so destroyed first, which takes it off its parent before the window goes and while the
    // controller it points to still exists.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Cancel");
        QWidget window;
        window.show();
        auto controller = makeController();
        CVLOFXConnectSheet sheet(controller.get(), &window);
        sheet.beginSheet();
        controller->getTransactionsForAccounts(
            {setUpAccount(QStringLiteral("One"), bank.url(QStringLiteral("/")), QStringLiteral("1"))});
        // The row has to be there before the cancel; otherwise the zero count below would prove
        // nothing.
        ASSERT_TRUE(waitFor([&] { return sheet.listView()->model()->rowCount() == 1; }));
        if (byEscape)
            QTest::keyClick(&sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.listView()->model()->rowCount(), 0) << "the downloads were cancelled";
    }
}

TEST_F(OFXDownloadTest, SheetClosesByItselfWhenEveryDownloadCompleted)
{
    TlsCannedServer bank([](const QByteArray &) {
        return TlsCannedServer::reply(ofxResponse(statementAnswer({{"CREDIT", "20261203", "5.00", "Refund"}})));
    });
    QWidget window;
    window.show();
    auto controller = makeController();
    CVLOFXConnectSheet sheet(controller.get(), &window);
    sheet.beginSheet();
    controller->getTransactionsForAccounts(
        {setUpAccount(QStringLiteral("One"), bank.url(QStringLiteral("/")), QStringLiteral("1"))});
    ASSERT_TRUE(waitFor([&] { return !sheet.isVisible(); }));
    // One account gives one delivery, so closing the sheet has not swallowed the result.
    EXPECT_EQ(delegate.deliveries.size(), 1);
}

TEST_F(OFXDownloadTest, PasswordAlertShowsTheAccountNameAsText)
{
    TlsCannedServer bank([](const QByteArray &) { return TlsCannedServer::dropped(); });
    QWidget window;
    window.show();
    auto controller = makeController();
    CVLOFXConnectSheet sheet(controller.get(), &window);
    sheet.beginSheet();
    QString title;
    QString informative;
    // Starts as AutoText so that a missing alert or label fails the PlainText check at the end.
    Qt::TextFormat format = Qt::AutoText;
    // The alert runs its own event loop inside getTransactionsForAccounts, so the timer has to be
    // set before that call. It fires within the loop, copies what the alert shows and accepts it,
    // which lets the call return. With no alert up, the strings stay empty and the checks below
    // fail.
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->text();
        // QMessageBox gives out the informative text but not the label that shows it, so the label
        // is found by Qt's internal object name in order to read its text format.
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        informative = label ? label->text() : QString();
        format = label ? label->textFormat() : Qt::AutoText;
        box->accept();
    });
    controller->getTransactionsForAccounts({setUpAccount(
        QStringLiteral("<b>Joint</b> & Co"), bank.url(QStringLiteral("/")), QStringLiteral("1"), std::nullopt)});
    EXPECT_EQ(title, QStringLiteral("Couldn't Get Password"));
    // The name must arrive with its tags and ampersand untouched. With AutoText, Qt could take the
    // tags as markup and show a bold "Joint" instead.
    EXPECT_TRUE(informative.contains(QStringLiteral("for <b>Joint</b> & Co.")));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(controller->connectionCount(), 0);
    EXPECT_TRUE(sheet.isVisible());
}

} // namespace
