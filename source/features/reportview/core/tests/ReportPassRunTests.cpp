// The loading pattern of report data classes, on a real event loop: one
// account per turn, loaders told once at the end of a run, invalidation
// in the middle of one.
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportObject.h"
#include "QVTReportPassRun.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>

namespace {

// Counts how often it is told that loading is done; which data source called is not checked.
class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// A data class that sums the positions of the accounts it is handed; the
// accounts are addresses of places it never reads through.
class SummingData : public QVTReportCoordinatorDataSource
{
public:
    explicit SummingData(std::size_t accountCount)
        : run(*this, QVTReportPassRun::Steps{
                         [this, accountCount] {
                             // The list is built anew each time the run asks for it, from element
                             // addresses of places, so accountCount may not exceed the eight
                             // elements there.
                             std::vector<QVTAccount *> accounts;
                             for (std::size_t i = 0; i < accountCount; ++i)
                                 accounts.push_back(reinterpret_cast<QVTAccount *>(&places[i]));
                             return accounts;
                         },
                         [this](QVTAccount *account) {
                             // Undoes the cast made for the list: subtracting the start of places
                             // from the address gives the account's position, so &places[2] comes
                             // back as 2.
                             const auto index = reinterpret_cast<int *>(account) - places.data();
                             handled.push_back(int(index));
                             // The first account handled gives sum its value, even when its
                             // position is 0. With no accounts the sum stays empty.
                             sum = sum.value_or(0) + int(index);
                         },
                         [this] { ++endsOfRun; },
                         [this] { return sum.has_value() && endsOfRun > 0; },
                         {}})
    {
    }

    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override
    {
        // The run is cancelled along with its results. Clearing sum and endsOfRun makes the
        // results check false again, so the next request starts a run instead of answering at
        // once.
        run.invalidate();
        sum.reset();
        handled.clear();
        endsOfRun = 0;
    }
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader, const QString &) override
    {
        return run.loadDataForLoader(loader);
    }
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &,
                                                                           const QString &) override
    {
        return nullptr;
    }

    std::array<int, 8> places{};
    std::optional<int> sum;
    std::vector<int> handled;
    // Part of the results check as well as a count: sum has a value from the first account on, so
    // without this a request in the middle of a run would be answered with a partial sum.
    int endsOfRun = 0;
    // Declared last, so it is destroyed first, while the fields its steps reach through this still
    // exist.
    QVTReportPassRun run;
};

// Turns the event loop until nothing is waiting to run.
void drainEvents()
{
    // A fixed number of turns, not a check for an empty queue. At one account per turn and at most
    // eight accounts, 100 is ample.
    for (int turn = 0; turn < 100; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

TEST(ReportPassRun, AccountsAreHandledOnePerTurnFromTheLastAndEachLoaderIsToldOnce)
{
    SummingData data(3);
    CountingLoader first;
    CountingLoader second;
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(second, QString()));
    // The first loader asks twice but is still expected to hear once, so a repeated request must
    // not enter it a second time.
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    EXPECT_TRUE(data.handled.empty()) << "nothing runs before the event loop turns";

    QCoreApplication::processEvents();
    // At most one, not exactly one: a first turn that handles no account yet is accepted too.
    EXPECT_LE(data.handled.size(), 1u) << "one account per turn";

    drainEvents();
    EXPECT_EQ(data.handled, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    // Positions 0 + 1 + 2. An empty sum would compare unequal to 3, so this also shows that the
    // sum was set.
    EXPECT_EQ(data.sum, 3);

    // With results, a request answers at once and schedules nothing.
    CountingLoader late;
    EXPECT_TRUE(data.reportCoordinatorLoaderLoadDataForReport(late, QString()));
    drainEvents();
    EXPECT_EQ(late.notices, 0);
    // Still the one end from before, so the late request started no second run.
    EXPECT_EQ(data.endsOfRun, 1);
}

TEST(ReportPassRun, AnEmptyListEndsOnItsFirstPass)
{
    SummingData data(0);
    data.sum = 0; // a class with nothing to add up still sets its marker
    CountingLoader loader;
    // False although sum is already set, because no run has ended yet.
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    QCoreApplication::processEvents();
    EXPECT_EQ(loader.notices, 1);
    EXPECT_EQ(data.endsOfRun, 1);
}

TEST(ReportPassRun, InvalidationMidRunDropsThePartialSumsAndTheLoaderHearsAfterTheNextRun)
{
    SummingData data(4);
    CountingLoader loader;
    data.reportCoordinatorLoaderLoadDataForReport(loader, QString());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_FALSE(data.handled.empty());
    // Two turns must leave the run part way, with at least one account handled and at least one
    // left; otherwise the invalidation below would not hit a running pass.
    ASSERT_LT(data.handled.size(), 4u);

    data.reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    drainEvents();
    EXPECT_EQ(loader.notices, 0) << "the cancelled run never ends";
    EXPECT_TRUE(data.handled.empty());

    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    drainEvents();
    EXPECT_EQ(loader.notices, 1);
    EXPECT_EQ(data.handled, (std::vector<int>{3, 2, 1, 0})) << "nothing of the first run is counted twice";
    // 3 + 2 + 1 + 0. Had position 3 survived from the cancelled run, the sum would be 9 or more.
    EXPECT_EQ(data.sum, 6);
}

TEST(ReportPassRun, ARequestDuringARunGoesOnWithTheAccountsLeft)
{
    SummingData data(4);
    CountingLoader loader;
    data.reportCoordinatorLoaderLoadDataForReport(loader, QString());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(data.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    drainEvents();
    // Starting over from the full list would put 3 in here twice.
    EXPECT_EQ(data.handled, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(loader.notices, 1);
}

TEST(ReportPassRun, ALoaderGoneBeforeTheEndIsNotTold)
{
    SummingData data(2);
    auto loader = std::make_unique<CountingLoader>();
    data.reportCoordinatorLoaderLoadDataForReport(*loader, QString());
    loader.reset();
    drainEvents(); // would crash on a dangling loader
    // The run still ends, and counts its end, with no loader left to tell.
    EXPECT_EQ(data.endsOfRun, 1);
}
