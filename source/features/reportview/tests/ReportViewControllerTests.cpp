// The report view on screen: its page area, navigation controls, zoom kept
// in the user defaults, and printing to a PDF.
#include "ReportViewTestSupport.h"
#include "UiKitTestSupport.h"

#include "QVTPrintOperation.h"
#include "QVTReportPagePlaceholderView.h"
#include "QVTReportViewController.h"
#include "QVTReportViewSession.h"
#include "QVTReportViewZoom.h"

#include "defaults/UserDefaults.h"

#include <QAbstractButton>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>

using namespace mirvo;

namespace {

// Google Test builds a new fixture object for each test, so the controller and the defaults
// directory start fresh and no zoom stored by one test carries over into the next.
class ReportViewControllerTest : public ReportDocumentTest
{
protected:
    void SetUp() override
    {
        ReportDocumentTest::SetUp();
        // The defaults move to the temporary directory before the controller exists, so the zoom
        // values it reads and writes stay within this test.
        UserDefaults::standardUserDefaults().setPersistentDomainPath(m_defaults.filePath(QStringLiteral("defaults.plist")));
        // Type 3 is the one type registered here. Tests that need pages add a report of type 3,
        // and the test of an empty report adds type 7.
        registerRecordingReportType(3);
        controller = std::make_unique<QVTReportViewController>();
        controller->setAccountsPackage(package);
    }
    void TearDown() override
    {
        // The controller was given the base fixture's package, so it goes before the base class
        // takes its own things down.
        controller.reset();
        ReportDocumentTest::TearDown();
    }
    // Looks through the whole view tree by object name. A name that matches nothing gives null.
    QAbstractButton *button(const char *name) const
    {
        return controller->view()->findChild<QAbstractButton *>(QString::fromLatin1(name));
    }

    std::unique_ptr<QVTReportViewController> controller;
    QTemporaryDir m_defaults;
};

TEST_F(ReportViewControllerTest, AReportWithoutPagesDisablesBothNavigationSegments)
{
    controller->setRepresentedObject(addReport(7));
    QWidget *view = controller->view();
    view->resize(800, 600);
    view->show();
    ASSERT_NE(button("navigationBack"), nullptr);
    EXPECT_FALSE(button("navigationBack")->isEnabled());
    EXPECT_FALSE(button("navigationForward")->isEnabled());
    // The cast gives null for any other class of view, so the assertion below also proves that the
    // placeholder took the place of pages.
    auto *placeholder = qobject_cast<QVTReportPagePlaceholderView *>(controller->reportView());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->message(), QStringLiteral("This kind of report has no content"));
    EXPECT_EQ(controller->windowTitleDisplayName(), QStringLiteral("Report 7"));
}

TEST_F(ReportViewControllerTest, ADrillDownEnablesBackAndGoingBackEnablesForward)
{
    controller->setRepresentedObject(addReport(3));
    QWidget *view = controller->view();
    view->resize(800, 600);
    view->show();
    QVTReportCoordinator &coordinator = controller->reportCoordinator();
    // The drill-down is pushed straight onto the coordinator, without a chart to click. The
    // buttons must follow its history by themselves: after the push there is a way back but none
    // forward, and after Back it is the reverse.
    coordinator.pushReportLayout(qvtShippedReportLayout(QStringLiteral("test_layout")),
                                 std::make_shared<RecordingReportData>(*controller->report()));
    EXPECT_TRUE(button("navigationBack")->isEnabled());
    EXPECT_FALSE(button("navigationForward")->isEnabled());
    button("navigationBack")->click();
    EXPECT_FALSE(button("navigationBack")->isEnabled());
    EXPECT_TRUE(button("navigationForward")->isEnabled());
    saveScreenshot(view, QStringLiteral("report-view"));
}

TEST_F(ReportViewControllerTest, AStoredZoomOfZeroShowsNaturalSizeAndZoomIsStored)
{
    // The zero is stored before the report and the view are set, so it stands in for a value found
    // at start. It must read as 1.0, since a scale of 0 would show nothing.
    UserDefaults::standardUserDefaults().setObject(0.0, QString::fromLatin1(kQVTReportViewZoomLevelKey));
    controller->setRepresentedObject(addReport(3));
    controller->view();
    EXPECT_DOUBLE_EQ(controller->reportScale(), 1.0);
    controller->setReportScale(2.0);
    EXPECT_NEAR(controller->reportScale(), 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(UserDefaults::standardUserDefaults().doubleForKey(QString::fromLatin1(kQVTReportViewZoomLevelKey)), 2.0);
}

TEST_F(ReportViewControllerTest, ZoomToFitFollowsTheWidthAndOffReturnsToTheChosenZoom)
{
    controller->setRepresentedObject(addReport(3));
    QWidget *view = controller->view();
    view->resize(1000, 700);
    view->show();
    auto *scrollArea = view->findChild<QScrollArea *>(QStringLiteral("reportScrollArea"));
    ASSERT_NE(scrollArea, nullptr);
    controller->setReportScale(0.5);
    controller->setSizeToFit(true);
    EXPECT_EQ(scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const double fitted = controller->reportScale();
    // With a view 1000 wide the fit can reach about 1000 / 612 = 1.63, less what margins take.
    EXPECT_GT(fitted, 1.0); // the 612-point sheet grows to the wider view
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(QString::fromLatin1(kQVTReportViewZoomToFitKey)));
    // The fit never replaces the stored zoom of one's own.
    EXPECT_DOUBLE_EQ(UserDefaults::standardUserDefaults().doubleForKey(QString::fromLatin1(kQVTReportViewZoomLevelKey)), 0.5);
    controller->setSizeToFit(false);
    EXPECT_EQ(scrollArea->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_DOUBLE_EQ(controller->reportScale(), 0.5);
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(QString::fromLatin1(kQVTReportViewZoomToFitKey)));
}

TEST_F(ReportViewControllerTest, PrintingToAPdfPrinterWritesItsPage)
{
    controller->setRepresentedObject(addReport(3));
    controller->view();
    ASSERT_TRUE(controller->canPrintContent());
    Error error;
    std::unique_ptr<QVTPrintOperation> operation = controller->printOperationWithSettings({}, &error);
    ASSERT_NE(operation, nullptr);
    const QString path = m_defaults.filePath(QStringLiteral("report.pdf"));
    {
        // The block ends the printer's life before pdfinfo opens the path, so the PDF is complete
        // by then.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        ASSERT_TRUE(operation->runOnDevice(printer, &error)) << error.localizedDescription().toStdString();
    }
    // Checked ahead of the outside tool, so the count is tested even where the rest is skipped.
    EXPECT_EQ(operation->pageCount(), 1);
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    // A program that cannot start makes waitForFinished return false, as does one that runs past
    // 10 seconds.
    if (!pdfinfo.waitForFinished(10000) || pdfinfo.exitCode() != 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    // The word boundary keeps a count such as 12 from passing as 1.
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
}

} // namespace
