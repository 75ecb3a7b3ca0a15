// The loading of a data class that embeds another, on a real event loop:
// its loaders hear once, after its own run and the embedded run, and a
// request between the two ends neither answers early nor counts twice.
#include "QVTReportContainerLoad.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportObject.h"
#include "QVTReportPassRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <array>

namespace {

// Counts instead of keeping a flag, so that a second notice for the same load shows up.
class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override { ++notices; }
    int notices = 0;
};

// A data class that counts the accounts it is handed; the accounts are
// addresses it never reads through.
class CountingData : public QVTReportCoordinatorDataSource
{
public:
    explicit CountingData(std::size_t accounts)
        : run(*this, QVTReportPassRun::Steps{[this, accounts] {
                                                 std::vector<QVTAccount *> list;
                                                 for (std::size_t i = 0; i < accounts; ++i)
                                                     list.push_back(reinterpret_cast<QVTAccount *>(&places[i]));
                                                 return list;
                                             },
                                             [this](QVTAccount *) { ++handled; },
                                             [this] { ++endsOfRun; },
                                             [this] { return endsOfRun > 0; },
                                             {}})
    {
    }
    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &) override
    {
        // The run is dropped before the counters go back to zero. The results step reads
        // endsOfRun, so a count left at 1 would keep passing for finished results.
        run.invalidate();
        handled = 0;
        endsOfRun = 0;
    }
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader, const QString &) override
    {
        // True means the results are there already and no notice follows; false means the loader
        // is told when the run ends.
        return run.loadDataForLoader(loader);
    }
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &, const QString &) override
    {
        return nullptr;
    }

    // Supplies a distinct address per account and so limits a test to 16 of them.
    std::array<int, 16> places{};
    int handled = 0;
    int endsOfRun = 0;
    // Declared last, so the fields its steps use are set up before it and destroyed after it.
    QVTReportPassRun run;
};

// Embeds one CountingData; its own run counts its own accounts.
class Container : public QVTReportCoordinatorDataSource, public QVTReportCoordinatorDataLoading
{
public:
    // The container hands itself to load in both of its roles, as a data source with loaders of
    // its own and as the loader of the embedded data. The embedded list is built on request and
    // holds a plain pointer, which the container keeps valid by owning the object.
    Container(std::size_t ownAccounts, std::size_t embeddedAccounts)
        : embedded(embeddedAccounts),
          load(*this, *this,
               QVTReportPassRun::Steps{[this, ownAccounts] {
                                           std::vector<QVTAccount *> list;
                                           for (std::size_t i = 0; i < ownAccounts; ++i)
                                               list.push_back(reinterpret_cast<QVTAccount *>(&places[i]));
                                           return list;
                                       },
                                       [this](QVTAccount *) { ++handled; },
                                       [this] { ++endsOfRun; },
                                       [this] { return endsOfRun > 0; },
                                       {}},
               QVTReportContainerLoad::Embedded{
                   [this] { return std::vector<QVTReportCoordinatorDataSource *>{&embedded}; }})
    {
    }

    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &id) override
    {
        handled = 0;
        endsOfRun = 0;
        // Passing the id on also reaches the embedded data, so one call clears both sets of
        // results.
        load.invalidate(id);
    }
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader, const QString &id) override
    {
        return load.loadDataForLoader(loader, id);
    }
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &, const QString &) override
    {
        return nullptr;
    }
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &data) override
    {
        // The embedded data reports its end to the container, so the notice has to be handed on to
        // load; otherwise the waiting loaders would miss the end of the embedded run.
        load.embeddedLoadDidEnd(data);
    }

    std::array<int, 16> places{};
    // Stands before load, which refers to it, so it is built first and destroyed last.
    CountingData embedded;
    int handled = 0;
    int endsOfRun = 0;
    QVTReportContainerLoad load;
};

// Turns the event loop until the condition holds or about a second has passed. It gives up
// silently, so a caller has to check the condition again afterwards. The condition is tested
// between turns, which lets a test stop at a state that lies between two runs.
template <typename Done>
void turnUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TEST(ReportContainerLoadTest, LoadersHearOnceAfterBothRunsAndARequestBetweenThemWaits)
{
    Container container(1, 12);
    CountingLoader first;
    CountingLoader second;
    EXPECT_FALSE(container.reportCoordinatorLoaderLoadDataForReport(first, QString()));
    // One for the container's own run and one for the embedded run.
    EXPECT_EQ(container.load.outstandingDataLoads(), 2);

    // The own run of one account ends long before the embedded run of twelve.
    turnUntil([&] { return container.endsOfRun == 1; });
    // These two must hold before going on: if the embedded run had ended as well, the request
    // below would no longer fall between the two ends.
    ASSERT_EQ(container.endsOfRun, 1);
    ASSERT_EQ(container.embedded.endsOfRun, 0);
    EXPECT_EQ(first.notices, 0);
    EXPECT_FALSE(container.reportCoordinatorLoaderLoadDataForReport(second, QString()));

    turnUntil([&] { return first.notices > 0 && second.notices > 0; });
    // Further turns after both notices, so that a surplus one still on its way would arrive before
    // the counts are compared.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(first.notices, 1);
    EXPECT_EQ(second.notices, 1);
    EXPECT_EQ(container.handled, 1); // the request in between started no second run
    EXPECT_EQ(container.endsOfRun, 1);
    EXPECT_EQ(container.embedded.handled, 12);
    // With both runs ended the answer is an immediate yes.
    EXPECT_TRUE(container.reportCoordinatorLoaderLoadDataForReport(first, QString()));
}

TEST(ReportContainerLoadTest, AnEmbeddedObjectWithResultsCountsAsEndedAndInvalidationReachesIt)
{
    Container container(1, 3);
    CountingLoader early;
    // Loads the embedded data alone, through a loader of its own, so that it has results before
    // the container is asked.
    EXPECT_FALSE(container.embedded.reportCoordinatorLoaderLoadDataForReport(early, QString()));
    turnUntil([&] { return early.notices == 1; });
    ASSERT_TRUE(container.embedded.run.hasResults());

    CountingLoader loader;
    EXPECT_FALSE(container.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    // Only the container's own run is outstanding; the embedded results count as ended at once,
    // which makes this 1 and not 2.
    EXPECT_EQ(container.load.outstandingDataLoads(), 1);
    turnUntil([&] { return loader.notices == 1; });
    EXPECT_EQ(loader.notices, 1);

    container.reportCoordinatorLoaderInvalidateDataForReport(loader, QString());
    EXPECT_FALSE(container.embedded.run.hasResults());
    // After the invalidation both runs have to go again, and the same loader gets a second notice.
    EXPECT_FALSE(container.reportCoordinatorLoaderLoadDataForReport(loader, QString()));
    turnUntil([&] { return loader.notices == 2; });
    EXPECT_EQ(loader.notices, 2);
    // 3 and not 6, because the invalidation set the count back to zero before the second run.
    EXPECT_EQ(container.embedded.handled, 3);
}

} // namespace
