// The investment reports in the paged report view offscreen, from the
// shipped layouts and a real document: each is laid out once its data has
// loaded and grabbed for a person to look at.
#include "InvestmentReportFixture.h"
#include "UiKitTestSupport.h"

#include "QVTCapitalGainsReportTableData.h"
#include "QVTInvestmentReportData.h"
#include "QVTProtfolioReport.h"
#include "QVTSecurityReportTableData.h"

#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportTableView.h"

#include <QSignalSpy>

using namespace investments;

namespace {

// Pairs a shipped layout with a data object, runs the paged view until it settles and keeps the
// number of table views found. Each call to shown() overwrites that number, so a test reads it
// before showing the next report.
class InvestmentReportViewTest : public InvestmentReportTest
{
protected:
    // Shows the data with its layout; the image of the laid-out pages.
    QImage shown(const char *layoutName, std::shared_ptr<QVTReportCoordinatorDataSource> data)
    {
        mirvo::Error error;
        auto layout = qvtShippedReportLayout(QString::fromLatin1(layoutName), &error);
        EXPECT_NE(layout, nullptr) << error.localizedDescription().toStdString();
        if (!layout)
            return {};
        // Declared before the view so that it is destroyed after it; the view is given a plain
        // pointer to the coordinator.
        QVTReportCoordinator coordinator;
        coordinator.setRootReportLayout(std::move(layout), std::move(data));
        QVTReportMultiPageView view;
        // Connected before the coordinator is set, so that even the first layout pass is counted.
        QSignalSpy passes(&view, &QVTReportMultiPageView::layoutDidFinish);
        view.setReportCoordinator(&coordinator);
        view.show();
        QElapsedTimer timer;
        timer.start();
        // Loading and layout both have to finish, since arriving data can call for another layout.
        // The 20 seconds only keep a stuck report from hanging the test; the expectations below
        // then report it.
        while ((coordinator.loadingData() || view.needsLayout()) && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(coordinator.loadingData());
        EXPECT_GE(passes.count(), 1);
        EXPECT_GE(view.numberOfPages(), 1);
        // Counted here because the table views are children of the local view and go away with it
        // on return.
        tables = view.findChildren<QVTReportTableView *>().size();
        return view.grab().toImage();
    }

    qsizetype tables = 0;
};

// Ink: pixels clearly darker than paper inside the page.
int inkIn(const QImage &image)
{
    // Samples every second pixel both ways in at most the top 792 rows, so a solid black block of
    // 40 by 40 pixels counts as 400. The thresholds in the test are numbers of samples, not of
    // pixels.
    int ink = 0;
    for (int y = 0; y < qMin(image.height(), 792); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

} // namespace

// Each report has to produce at least one table and a minimum of ink, so a page that is laid out
// but stays blank fails too.
TEST_F(InvestmentReportViewTest, SummaryHoldingsCapitalGainsAndOverviewArePaged)
{
    auto summary = std::make_shared<QVTInvestmentReportData>();
    summary->setDataSource(&parameters);
    const QImage investments = shown("investment_report_layout", summary);
    saveScreenshot(investments, QStringLiteral("report-investments"));
    EXPECT_GE(tables, 2); // the summary and the return table
    EXPECT_GT(inkIn(investments), 500);

    auto holdings = std::make_shared<QVTSecurityReportTableData>();
    holdings->setDataSource(&parameters);
    const QImage holdingsImage = shown("securities_layout", holdings);
    saveScreenshot(holdingsImage, QStringLiteral("report-holdings"));
    EXPECT_GE(tables, 1);
    EXPECT_GT(inkIn(holdingsImage), 300);

    auto gains = std::make_shared<QVTCapitalGainsReportTableData>();
    // The investment data object itself serves as the source of the capital gains. It is passed as
    // a plain pointer, and the local shared pointer declared earlier keeps it alive while the
    // gains are loaded and drawn.
    gains->setDataSource(summary.get());
    const QImage gainsImage = shown("capital_gains_layout", gains);
    saveScreenshot(gainsImage, QStringLiteral("report-capital-gains"));
    EXPECT_GE(tables, 1);
    EXPECT_GT(inkIn(gainsImage), 300);

    // The overview takes its time from this function, so a fixed noon keeps the pages independent
    // of the day the test runs.
    auto overview = std::make_shared<QVTProtfolioReport>(brokerage, [] { return noon(2026, 6, 15); });
    const QImage overviewImage = shown("account_overview_report_layout", overview);
    saveScreenshot(overviewImage, QStringLiteral("account-overview"));
    EXPECT_GE(tables, 1);
    EXPECT_GT(inkIn(overviewImage), 300);
}
