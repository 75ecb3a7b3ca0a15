// The expense timeline, category detail and forecast in the report view, as
// a person opens them: the view makes the data of the report's type on its
// scratch pad, loads it and lays its pages out.
#include "ReportViewTestSupport.h"
#include "UiKitTestSupport.h"

#include "QVTCashFlowReportTypes.h"
#include "QVTCategoryDetailReportData.h"
#include "QVTExpenseTableReportData.h"
#include "QVTForecastReportData.h"
#include "QVTReportLineChartView.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportPieceView.h"
#include "QVTReportTableView.h"
#include "QVTReportViewController.h"
#include "QVTReportViewSession.h"

#include "defaults/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace TimelineViewTests {

class TimelineReportViewTest : public ReportDocumentTest
{
protected:
    void SetUp() override
    {
        ReportDocumentTest::SetUp();
        mirvo::UserDefaults::standardUserDefaults().setPersistentDomainPath(
            m_defaults.filePath(QStringLiteral("defaults.plist")));
        qvtRegisterCashFlowReportTypes();
        const QDate today = QDate::currentDate();
        // Spread over the last three months, so that last year's reports and
        // the recent forecast all have figures.
        for (int day = 5; day < 90; day += 7) {
            const QDate date = today.addDays(-day);
            book(checking, dayAt(date.year(), date.month(), date.day()), day % 2 ? "-42.10" : "-18", food);
            const QDate before = date.addYears(-1);
            book(checking, dayAt(before.year(), before.month(), before.day()), day % 2 ? "-42.10" : "-18", food);
            book(checking, dayAt(before.year(), before.month(), before.day()), "-900", rent);
        }
        book(checking, dayAt(today.year() - 1, 1, 15), "5200", nullptr);
        mirvo::Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        controller = std::make_unique<QVTReportViewController>();
        controller->setAccountsPackage(package);
    }

    void TearDown() override
    {
        controller.reset();
        ReportDocumentTest::TearDown();
    }

    // Shows the report and waits for its pages.
    QVTReportMultiPageView *shown(qint32 type, qint32 option)
    {
        controller->setRepresentedObject(addReport(type, option));
        QWidget *view = controller->view();
        view->resize(900, 1000);
        view->show();
        QDeadlineTimer deadline(60000);
        QVTReportMultiPageView *pages = nullptr;
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            pages = qobject_cast<QVTReportMultiPageView *>(controller->reportView());
            // Laid out once the data is in: its pieces are on the pages.
            if (pages && !controller->reportCoordinator().loadingData() && pages->numberOfPages() > 0
                && !pages->findChildren<QVTReportPieceView *>().isEmpty())
                break;
        }
        return pages;
    }

    std::unique_ptr<QVTReportViewController> controller;

private:
    QTemporaryDir m_defaults;
};

TEST_F(TimelineReportViewTest, TheTimelineShowsItsMonthsInTables)
{
    QVTReportMultiPageView *pages = shown(13, 10); // the last 12 months up to today
    ASSERT_TRUE(pages);
    auto *data = dynamic_cast<QVTExpenseTableReportData *>(controller->reportCoordinator().dataSource());
    ASSERT_TRUE(data);
    EXPECT_GE(data->intervalCount(), 12u);
    EXPECT_FALSE(data->categoryInfos().back().convertedValuesSum().isZero());
    // Every row of every table is on some page, the tables going on over page breaks.
    quint64 laidOut = 0;
    for (const QVTReportTableView *table : pages->findChildren<QVTReportTableView *>())
        laidOut += table->numRows();
    EXPECT_EQ(laidOut, data->numberOfTables() * quint64(data->categoryInfos().size()));
    saveScreenshot(controller->view(), QStringLiteral("report-timeline"));
}

TEST_F(TimelineReportViewTest, TheCategoryDetailListsLastYearsTransactions)
{
    QVTReportMultiPageView *pages = shown(14, 11); // last year
    ASSERT_TRUE(pages);
    auto *data = dynamic_cast<QVTCategoryDetailReportData *>(controller->reportCoordinator().dataSource());
    ASSERT_TRUE(data);
    const auto &rows = data->categoryInfos();
    EXPECT_GT(std::count_if(rows.begin(), rows.end(), [](const auto &row) { return row.rowType == 2; }), 10);
    quint64 laidOut = 0;
    for (const QVTReportTableView *table : pages->findChildren<QVTReportTableView *>())
        laidOut += table->numRows();
    EXPECT_EQ(laidOut, quint64(rows.size()));
    EXPECT_GT(pages->numberOfPages(), 1);
    saveScreenshot(controller->view(), QStringLiteral("report-category"));
}

TEST_F(TimelineReportViewTest, TheForecastDrawsADailyLineAndItsSummary)
{
    QVTReportMultiPageView *pages = shown(15, 7); // the last 3 months up to today
    ASSERT_TRUE(pages);
    auto *data = dynamic_cast<QVTForecastReportData *>(controller->reportCoordinator().dataSource());
    ASSERT_TRUE(data);
    EXPECT_GT(data->allDates().size(), 80);
    EXPECT_FALSE(data->forecastedAccountInfos().isEmpty());
    EXPECT_FALSE(pages->findChildren<QVTReportLineChartView *>().isEmpty());
    saveScreenshot(controller->view(), QStringLiteral("report-forecast"));
}

} // namespace TimelineViewTests
