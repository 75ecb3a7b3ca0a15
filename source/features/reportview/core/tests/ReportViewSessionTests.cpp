// The report view without its window: the scratch pad a report is computed
// from, the schedules posted into it, the data object of the type, reloads
// folded into one per turn of the event loop, and the stored zoom.
#include "ReportViewTestSupport.h"

#include "QVTReportViewSession.h"
#include "QVTReportViewZoom.h"

#include "notifications/NotificationCenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <limits>

using namespace mirvo;

namespace {

// The zero timer quits the loop after one turn, and processEvents() then delivers what that turn
// left queued. The session defers its reload to the event loop, so a test has to call this between
// causing a change and reading reloadCount().
void spinEventLoop()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
}

// Runs a session on the saved test document with report type 3 bound to the recording data class
// and today fixed at 15 March 2025. Tests that need the recorded report go through recording()
// after setRepresentedObject().
class ReportViewSessionTest : public ReportDocumentTest
{
protected:
    void SetUp() override
    {
        ReportDocumentTest::SetUp();
        // Has to precede setRepresentedObject() for a type 3 report, because recording() relies on
        // the data object made then being a RecordingReportData.
        registerRecordingReportType(3);
        session = std::make_unique<QVTReportViewSession>(package);
        const QDateTime now = local(2025, 3, 15);
        // The lambda holds its own copy of the date, so the clock stays valid after SetUp()
        // returns.
        session->setClock([now] { return now; });
    }
    void TearDown() override
    {
        // The session works on the package, so it goes before the base class tears the document
        // down.
        session.reset();
        ReportDocumentTest::TearDown();
    }
    // Midnight in the time zone of the package's calendar rather than the machine's, so day
    // boundaries agree with the document.
    QDateTime local(int y, int m, int d) const
    {
        return QDateTime(QDate(y, m, d), QTime(0, 0), package->packageCalendar().timeZone());
    }
    // Null both when there is no current data object and when it is of another class, so tests
    // assert on it before reading its report.
    RecordingReportData *recording() const { return dynamic_cast<RecordingReportData *>(session->currentReport()); }

    std::unique_ptr<QVTReportViewSession> session;
};

TEST_F(ReportViewSessionTest, TheDataObjectReadsTheScratchCopyOfTheReport)
{
    QVTReport *report = addReport(3);
    session->setRepresentedObject(report);
    ASSERT_NE(recording(), nullptr);
    // The pointers differ while the unique IDs agree: the data object gets a second object for the
    // same report, living in the scratch pad's context.
    EXPECT_NE(recording()->report, report);
    EXPECT_EQ(recording()->report, session->report());
    EXPECT_EQ(recording()->report->uniqueID(), report->uniqueID());
    EXPECT_EQ(session->report()->managedObjectContext(), session->scratchPadAccountsPackage()->managedObjectContext());
    ASSERT_NE(session->reportCoordinator().reportLayout(), nullptr);
    EXPECT_EQ(session->reportCoordinator().reportLayout()->reportLayoutId(), QStringLiteral("test"));
}

TEST_F(ReportViewSessionTest, TypesWithoutADataClassShowNothingAndCannotNavigate)
{
    // One session takes all five types in turn, so each pass also checks that nothing is left over
    // from the previous report.
    for (qint32 type : {2, 4, 7, 10, 11}) {
        SCOPED_TRACE(type);
        session->setRepresentedObject(addReport(type));
        EXPECT_FALSE(session->hasReportData());
        EXPECT_EQ(session->reportCoordinator().reportLayout(), nullptr);
        EXPECT_FALSE(session->reportCoordinator().canGoBack());
        EXPECT_FALSE(session->reportCoordinator().canGoForward());
    }
}

TEST_F(ReportViewSessionTest, TenSavesAndAPreferenceChangeInOneTurnReloadOnce)
{
    QVTReport *report = addReport(3);
    session->setRepresentedObject(report);
    // Kept only to compare addresses after the reload; it must not be dereferenced then, since the
    // session has replaced its copy.
    QVTReport *firstCopy = session->report();
    // Each pass writes a different name, so every save carries a real change. With the
    // notification below that makes eleven causes for a reload within one turn.
    for (int i = 0; i < 10; ++i) {
        checking->setStringValue(QStringLiteral("name"), QStringLiteral("Checking %1").arg(i));
        Error error;
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    }
    NotificationCenter::defaultCenter().postNotificationName(
        QString::fromLatin1(kQVTReportPreferencesDidChangeNotificationName));
    EXPECT_TRUE(session->needsReload());
    // Still zero: the first load by setRepresentedObject() is not counted as a reload, and the
    // pending one waits for the event loop.
    EXPECT_EQ(session->reloadCount(), 0);
    spinEventLoop();
    EXPECT_EQ(session->reloadCount(), 1);
    EXPECT_FALSE(session->needsReload());
    // A fresh copy that sees the saved change.
    EXPECT_NE(session->report(), firstCopy);
    EXPECT_EQ(recording()->report, session->report());
}

TEST_F(ReportViewSessionTest, AReportDeletedBySaveShowsNothingAfterTheReload)
{
    QVTReport *report = addReport(3);
    session->setRepresentedObject(report);
    ASSERT_TRUE(session->hasReportData());
    ASSERT_TRUE(QVTAccountsPackageReports::reportsFeaturePackage(*package)->deleteReport(report));
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    spinEventLoop();
    EXPECT_EQ(session->reloadCount(), 1);
    // The session has to let go of the deleted report, not just of its data, or it would keep a
    // pointer to an object that no longer belongs to the document.
    EXPECT_EQ(session->representedObject(), nullptr);
    EXPECT_FALSE(session->hasReportData());
    EXPECT_EQ(session->reportCoordinator().reportLayout(), nullptr);
}

TEST_F(ReportViewSessionTest, NoReportStopsListeningToSaves)
{
    session->setRepresentedObject(addReport(3));
    // A report is set first so that there is something to stop listening for; clearing it must
    // also end the reaction to later saves.
    session->setRepresentedObject(nullptr);
    EXPECT_FALSE(session->hasReportData());
    Error error;
    checking->setStringValue(QStringLiteral("name"), QStringLiteral("Renamed"));
    ASSERT_TRUE(package->save(&error));
    EXPECT_FALSE(session->needsReload());
    spinEventLoop();
    EXPECT_EQ(session->reloadCount(), 0);
}

TEST_F(ReportViewSessionTest, SchedulesArePostedUpToTheEndDayInclusiveInTheScratchPadOnly)
{
    // A schedule due on the report's (exclusive) end is posted, one due a
    // second later is not, a weekly one due three times before the end is
    // posted three times.
    QVTReport *report = addReport(3, 4);
    // The report has a clock of its own besides the session's. Both are set to the same day, so
    // the end date worked out here matches the one the session uses.
    report->setClock([this] { return local(2025, 3, 15); });
    report->setIncludeScheduledTransactions(true);
    const QDateTime end = report->endDate();
    ASSERT_TRUE(end.isValid());
    schedule(QStringLiteral("On the end"), "-10", end);
    schedule(QStringLiteral("After"), "-10", end.addSecs(1));
    // Weekly steps from 20 days before the end fall 13 and 6 days before it; the next would come
    // one day after the end and is left out.
    QVTScheduleMatchTemplate *weekly = schedule(QStringLiteral("Weekly"), "-3", end.addDays(-20));
    weekly->setRepeatInterval(QVTFCalendarIntervalWeek);
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    // Read after the schedules are saved and before the session sees the report, so any later
    // difference comes from posting.
    const qsizetype transactionsBefore = checking->orderedLineItems().size();

    session->setRepresentedObject(report);
    ASSERT_NE(session->report(), nullptr);
    // 20, 13 and 6 days before the end, and the one on the end.
    EXPECT_EQ(session->postedScheduledTransactionCount(), 4);
    // Looks up the scratch pad's counterpart of the document's account, since the posted
    // transactions have to be counted there.
    auto *scratchChecking =
        dynamic_cast<QVTPrimaryAccount *>(session->scratchPadAccountsPackage()->objectForForeignObject(checking));
    ASSERT_NE(scratchChecking, nullptr);
    // Each of the four posted transactions adds one line item to the scratch account. The
    // document's own account keeps its count, and its context has nothing left to save.
    EXPECT_EQ(scratchChecking->orderedLineItems().size(), transactionsBefore + 4);
    EXPECT_EQ(checking->orderedLineItems().size(), transactionsBefore);
    EXPECT_FALSE(package->managedObjectContext()->hasChanges());
}

TEST_F(ReportViewSessionTest, WithoutScheduledTransactionsNothingIsPosted)
{
    // The document holds a schedule, but setIncludeScheduledTransactions(true) is not called on
    // this report, so the expected count is zero.
    QVTReport *report = addReport(3, 4);
    schedule(QStringLiteral("Due"), "-10", local(2025, 3, 20));
    Error error;
    ASSERT_TRUE(package->save(&error));
    session->setRepresentedObject(report);
    ASSERT_NE(session->report(), nullptr);
    EXPECT_EQ(session->postedScheduledTransactionCount(), 0);
}

TEST(ReportViewZoom, AStoredZoomThatIsNoFactorShowsNaturalSize)
{
    // A missing, zero, negative, non-finite or non-numeric value gives 1.0. The float 1.5 is exact
    // in binary, so it survives the conversion to double unchanged.
    const struct {
        QVariant stored;
        double zoom;
    } cases[] = {
        {QVariant(), 1.0},
        {QVariant(0.0), 1.0},
        {QVariant(-2.0), 1.0},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), 1.0},
        {QVariant(std::numeric_limits<double>::infinity()), 1.0},
        {QVariant(QStringLiteral("garbage")), 1.0},
        {QVariant(1.5f), 1.5},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(QVTReportViewZoom::zoomFromStoredValue(c.stored), c.zoom) << c.stored.toString().toStdString();
    // The stored number is read as a switch: 1.7 counts as on and 0.7 as off, as if the fraction
    // were dropped, and a missing value is off.
    EXPECT_TRUE(QVTReportViewZoom::zoomToFitFromStoredValue(QVariant(1.7)));
    EXPECT_FALSE(QVTReportViewZoom::zoomToFitFromStoredValue(QVariant(0.7)));
    EXPECT_FALSE(QVTReportViewZoom::zoomToFitFromStoredValue(QVariant()));
}

// The result is the new zoom, or no value when the current one should stay. In the first case
// 611.5 rounds up to 612 and 612.9 down to 612, so the ratio is 1 and nothing changes.
TEST(ReportViewZoom, FitChangesTheZoomOnlyBeyondATenthOfAPercent)
{
    // The visible width rounds up, the pages' width down.
    EXPECT_FALSE(QVTReportViewZoom::zoomToFit(1.0, 611.5, 612.9).has_value());
    ASSERT_TRUE(QVTReportViewZoom::zoomToFit(1.0, 1224, 612).has_value());
    EXPECT_DOUBLE_EQ(*QVTReportViewZoom::zoomToFit(1.0, 1224, 612), 2.0);
    // The ratio scales the current zoom instead of replacing it: 2.0 * 306 / 612 gives 1.0.
    EXPECT_DOUBLE_EQ(*QVTReportViewZoom::zoomToFit(2.0, 306, 612), 1.0);
    // 1000.2 rounds up to 1001, and 1001 / 1000 is a change of one tenth of a percent, which is
    // not beyond the limit.
    EXPECT_FALSE(QVTReportViewZoom::zoomToFit(1.0, 1000.2, 1000).has_value());
    // Nothing to measure: nothing changes, and nothing divides by zero.
    EXPECT_FALSE(QVTReportViewZoom::zoomToFit(1.0, 500, 0).has_value());
    EXPECT_FALSE(QVTReportViewZoom::zoomToFit(1.0, 0, 612).has_value());
    // A current zoom that is not a number yields no new zoom either, so it cannot spread into the
    // result.
    EXPECT_FALSE(QVTReportViewZoom::zoomToFit(std::nan(""), 500, 612).has_value());
}

} // namespace
