// The coordinator against data sources that record what they are asked:
// drill-down history, loading and its announcements, report objects, and
// page headers and footers.
#include "QVTReportCoordinator.h"
#include "QVTReportLayout.h"
#include "QVTReportObject.h"
#include "QVTReportStyle.h"

#include "locale/Locale.h"
#include "notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Counts the invalidations and still passes each one to the base class, so the object goes on
// behaving like an ordinary one.
class CountingObject : public QVTReportObject
{
public:
    using QVTReportObject::QVTReportObject;
    void invalidateLayout() override
    {
        ++invalidations;
        QVTReportObject::invalidateLayout();
    }
    int invalidations = 0;
};

using PageTexts = std::map<qsizetype, std::optional<QString>>;

// A data source that writes each call into a shared journal, answers
// "ready" to loads and makes objects for the ids it knows.
class RecordingSource : public QVTReportCoordinatorDataSource
{
public:
    // The journal is held by reference: several sources write into one list, which shows the order
    // of calls across them. It has to outlive every call that writes to it.
    RecordingSource(QString name, QStringList &journal) : m_name(std::move(name)), m_journal(journal) {}

    void reportCoordinatorLoaderInvalidateDataForReport(QVTReportCoordinatorDataLoading &, const QString &id) override
    {
        m_journal << QStringLiteral("invalidate %1 %2").arg(m_name, id);
    }
    bool reportCoordinatorLoaderLoadDataForReport(QVTReportCoordinatorDataLoading &loader, const QString &id) override
    {
        m_journal << QStringLiteral("load %1 %2").arg(m_name, id);
        // Three courses: announce the end before answering, keep the loader for finish(), or
        // simply answer yes. Only a weak reference is kept, so a waiting source does not keep its
        // loader alive. In the first course the answer is still the value of ready, so a loader
        // can hear "done" and then get false.
        if (finishesWhileAsked)
            loader.doneLoadingReportDataForDataSource(*this);
        else if (!ready)
            m_waiting.push_back(loader.weakReference());
        return ready;
    }
    std::shared_ptr<QVTReportObject> reportCoordinatorNewReportObjectForId(QVTReportCoordinator &,
                                                                           const QString &id) override
    {
        // Written before the id is looked up, so that requests for unknown ids appear in the
        // journal too.
        m_journal << QStringLiteral("new %1 %2").arg(m_name, id);
        if (!ids.contains(id))
            return nullptr;
        auto object = std::make_shared<CountingObject>(id);
        // ownStyle is null unless a test sets it, which leaves the choice of style to the
        // coordinator.
        object->setReportStyle(ownStyle);
        // Shares ownership, so a test can still read the counter of an object the coordinator has
        // let go.
        made.push_back(object);
        return object;
    }
    // A map without entries still counts as responding; only an unset one switches the call off.
    // The header method dereferences the optional and so relies on this answer.
    bool respondsToHeaderForPageNumber() const override { return headers.has_value(); }
    std::optional<QVTAttributedString> reportCoordinatorHeaderForPageNumber(QVTReportCoordinator &, qsizetype page,
                                                                             qsizetype) override
    {
        return textFor(*headers, page);
    }
    bool respondsToFooterForPageNumber() const override { return footers.has_value(); }
    std::optional<QVTAttributedString> reportCoordinatorFooterForPageNumber(QVTReportCoordinator &, qsizetype page,
                                                                             qsizetype) override
    {
        return textFor(*footers, page);
    }

    // Ends the run: every loader that waited and is still there is told.
    void finish()
    {
        // The list is emptied before anyone is told. A loader that asks again while it hears the
        // notice joins a new list and does not disturb this loop, and a second finish() tells
        // nobody twice.
        for (const auto &loader : std::exchange(m_waiting, {}))
            qvtTellLoaderDone(loader, *this);
    }

    bool ready = true;
    bool finishesWhileAsked = false;
    QStringList ids;
    std::shared_ptr<QVTReportStyle> ownStyle;
    std::optional<PageTexts> headers;
    std::optional<PageTexts> footers;
    std::vector<std::shared_ptr<CountingObject>> made;

private:
    // A page that is missing from the map and a page entered with no text both give none.
    static std::optional<QVTAttributedString> textFor(const PageTexts &texts, qsizetype page)
    {
        const auto text = texts.find(page);
        if (text == texts.end() || !text->second)
            return std::nullopt;
        return QVTAttributedString{*text->second, {}, {}};
    }

    QString m_name;
    QStringList &m_journal;
    std::vector<QVTReportCoordinatorDataLoading::WeakReference> m_waiting;
};

// Makes a small layout with a single region, told apart by its id alone. A parse failure is
// recorded here, but the null layout is still returned.
std::unique_ptr<QVTReportLayout> layoutWithId(const char *id)
{
    auto layout = QVTReportLayout::reportLayoutWithData(
        QByteArray("<report_layout layout_id=\"") + id + "\"><region object_id=\"t\"/></report_layout>");
    EXPECT_TRUE(layout);
    return layout;
}

class ReportCoordinatorTests : public ::testing::Test
{
protected:
    // Listens only to posts from this fixture's coordinator, so another coordinator made inside a
    // test does not add to the count.
    ReportCoordinatorTests()
        : m_posts(mirvo::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(QVTReportCoordinator::kReportChangedNotification), &coordinator,
              [this](const mirvo::Notification &) { ++posted; }))
    {
    }

    // Each call makes a new source, and all of them write to the fixture's journal.
    std::shared_ptr<RecordingSource> source(const char *name)
    {
        return std::make_shared<RecordingSource>(QString::fromLatin1(name), journal);
    }

    // The data sources of the history, by the layout id of each record.
    QStringList history() const
    {
        QStringList ids;
        for (const QVTReportCoordinatorLayoutRecord &record : coordinator.reportData())
            ids << record.reportLayoutId();
        return ids;
    }

    // Resets both records, so that the next checks see only what happens after this point.
    void clear()
    {
        journal.clear();
        posted = 0;
    }

    QVTReportCoordinator coordinator;
    QStringList journal;
    int posted = 0;

private:
    // Declared last: coordinator and posted exist before observing begins, and the token is
    // destroyed before them.
    mirvo::ObserverToken m_posts;
};

TEST_F(ReportCoordinatorTests, DrillDownHistoryGoesBackAndForwardAndAPushDropsWhatLayAhead)
{
    coordinator.setRootReportLayout(layoutWithId("A"), source("a"));
    coordinator.pushReportLayout(layoutWithId("B"), source("b"));
    coordinator.pushReportLayout(layoutWithId("C"), source("c"));
    EXPECT_EQ(coordinator.currentReportIndex(), 2u);
    coordinator.goBack();
    coordinator.goBack();
    EXPECT_EQ(coordinator.currentReportIndex(), 0u);
    EXPECT_FALSE(coordinator.canGoBack());
    EXPECT_TRUE(coordinator.canGoForward());
    coordinator.goForward();
    // At index 1 of three records there is still one ahead.
    EXPECT_TRUE(coordinator.canGoForward());
    coordinator.goForward();
    EXPECT_FALSE(coordinator.canGoForward());
    EXPECT_EQ(history(), QStringList({"A", "B", "C"}));

    // From index 2 back to 0, which leaves B and C ahead. The push then replaces both with D at
    // index 1.
    coordinator.goBack();
    coordinator.goBack();
    clear();
    coordinator.pushReportLayout(layoutWithId("D"), source("d"));
    EXPECT_EQ(history(), QStringList({"A", "D"}));
    EXPECT_EQ(coordinator.currentReportIndex(), 1u);
    EXPECT_TRUE(coordinator.canGoBack());
    EXPECT_FALSE(coordinator.canGoForward());
    // Only the pushed record is loaded; A stays in the history without being asked again.
    EXPECT_EQ(journal, QStringList({"load d D"}));
    EXPECT_EQ(posted, 1);

    // A new root forgets the whole history.
    coordinator.setRootReportLayout(layoutWithId("E"), source("e"));
    EXPECT_EQ(history(), QStringList({"E"}));
    EXPECT_FALSE(coordinator.canGoBack());
    EXPECT_FALSE(coordinator.canGoForward());
}

TEST_F(ReportCoordinatorTests, GoingPastEitherEndChangesNothingAndLoadsNothing)
{
    coordinator.setRootReportLayout(layoutWithId("A"), source("a"));
    coordinator.pushReportLayout(layoutWithId("B"), source("b"));
    clear();
    coordinator.goForward();
    coordinator.setCurrentReportIndex(7); // past the end: the last, already current
    EXPECT_EQ(coordinator.currentReportIndex(), 1u);
    coordinator.goBack();
    // Cleared again after the real step from 1 to 0, so that the journal and the count below cover
    // only the step past the start.
    clear();
    coordinator.goBack();
    EXPECT_EQ(coordinator.currentReportIndex(), 0u);
    EXPECT_TRUE(journal.isEmpty()) << journal.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(posted, 0);
}

TEST_F(ReportCoordinatorTests, NavigationObserversHearEveryIndexChangeInOrder)
{
    QStringList heard;
    // Connected before the root is set, because setting the root already counts as an index
    // change.
    QObject::connect(&coordinator, &QVTReportCoordinator::canGoForwardAboutToChange, [&] { heard << "will forward"; });
    QObject::connect(&coordinator, &QVTReportCoordinator::canGoBackAboutToChange, [&] { heard << "will back"; });
    QObject::connect(&coordinator, &QVTReportCoordinator::canGoBackChanged,
                     [&](bool value) { heard << QStringLiteral("back %1").arg(value); });
    QObject::connect(&coordinator, &QVTReportCoordinator::canGoForwardChanged,
                     [&](bool value) { heard << QStringLiteral("forward %1").arg(value); });
    coordinator.setRootReportLayout(layoutWithId("A"), source("a"));
    coordinator.pushReportLayout(layoutWithId("B"), source("b"));
    coordinator.goBack();
    // Each of the three changes sends four signals, both warnings first and then both values. A
    // value is sent even when it stays the same: forward is 0 after the root and 0 again after the
    // push.
    EXPECT_EQ(heard, QStringList({"will forward", "will back", "back 0", "forward 0",   // root
                                  "will forward", "will back", "back 1", "forward 0",   // push
                                  "will forward", "will back", "back 0", "forward 1"})) // back
        << heard.join(QLatin1Char(',')).toStdString();
}

TEST_F(ReportCoordinatorTests, ReloadTellsEveryRecordAndLoadsOnlyTheCurrent)
{
    coordinator.setRootReportLayout(layoutWithId("A"), source("a"));
    coordinator.pushReportLayout(layoutWithId("B"), source("b"));
    coordinator.pushReportLayout(layoutWithId("C"), source("c"));
    coordinator.goBack();
    clear();
    coordinator.invalidateReportsData();
    // The step back made B current. Every record is invalidated in history order before B is
    // loaded; loading first would have the new load thrown away by the invalidation that follows.
    EXPECT_EQ(journal, QStringList({"invalidate a A", "invalidate b B", "invalidate c C", "load b B"}));
    EXPECT_EQ(posted, 1);
}

TEST_F(ReportCoordinatorTests, LoadingEndsOnlyWithTheCurrentSourcesNotice)
{
    const auto a = source("a");
    const auto b = source("b");
    // Neither source is ready, so both keep the coordinator as a waiting loader and can report
    // their ends in either order.
    a->ready = false;
    b->ready = false;
    coordinator.setRootReportLayout(layoutWithId("A"), a);
    EXPECT_TRUE(coordinator.loadingData());
    coordinator.pushReportLayout(layoutWithId("B"), b);
    EXPECT_TRUE(coordinator.loadingData());
    clear();
    // The coordinator still hears this notice, but it comes from a source that is not the current
    // one, so it must neither end the loading state nor post.
    a->finish(); // no longer current
    EXPECT_TRUE(coordinator.loadingData());
    EXPECT_EQ(posted, 0);
    b->finish();
    EXPECT_FALSE(coordinator.loadingData());
    EXPECT_EQ(posted, 1);

    // With a source that answers yes at once, a reload leaves no loading state behind.
    b->ready = true;
    coordinator.invalidateReportsData();
    EXPECT_FALSE(coordinator.loadingData());
}

TEST_F(ReportCoordinatorTests, ASourceDoneBeforeItAnswersIsNotShownAsLoading)
{
    const auto a = source("a");
    // The notice arrives inside the load call, and the call then returns false. The coordinator
    // must not take that late false for the start of a wait, since no further notice would come to
    // end it.
    a->ready = false;
    a->finishesWhileAsked = true;
    coordinator.setRootReportLayout(layoutWithId("A"), a);
    EXPECT_FALSE(coordinator.loadingData());
    // The early notice and the answer together make one post, not two.
    EXPECT_EQ(posted, 1);
}

TEST_F(ReportCoordinatorTests, ALoaderGoneBeforeTheRunEndsIsNotTold)
{
    const auto a = source("a");
    a->ready = false;
    {
        // Destroyed at the end of this block while the source, held by the test, lives on with its
        // weak reference.
        QVTReportCoordinator shortLived;
        shortLived.setRootReportLayout(layoutWithId("A"), a);
        EXPECT_TRUE(shortLived.loadingData());
    }
    a->finish(); // would reach a destroyed coordinator
    EXPECT_EQ(journal, QStringList({"load a A"}));
}

TEST_F(ReportCoordinatorTests, AnEmptyCoordinatorOffersNoBackAndDoesNotLoadForEver)
{
    EXPECT_EQ(coordinator.currentReportIndex(), QVTReportCoordinator::kNotFound);
    EXPECT_FALSE(coordinator.canGoBack());
    EXPECT_FALSE(coordinator.canGoForward());
    coordinator.goBack();
    // There is no record to load, so no notice could ever end a loading state. The change is still
    // posted once.
    coordinator.invalidateReportsData();
    EXPECT_FALSE(coordinator.loadingData());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(coordinator.currentLayoutRecord(), nullptr);
    EXPECT_EQ(coordinator.orientation(), 0);
    EXPECT_TRUE(coordinator.reportRegions().empty());
    EXPECT_FALSE(coordinator.reportHeaderForPageNumber(1, 1).has_value());
}

TEST_F(ReportCoordinatorTests, ObjectsAreMadeOncePerIdUntilTheLayoutIsInvalidated)
{
    const auto a = source("a");
    // Only "t" is known, so a request for the third region's object gets none.
    a->ids = {QStringLiteral("t")};
    // The first two regions share an id but only the first has parameters. Asking for the first
    // region before the second is what puts them on the shared object.
    auto layout = QVTReportLayout::reportLayoutWithData(
        "<report_layout landscape=\"yes\"><region object_id=\"t\"><param name=\"expanse\" number=\"120\"/>"
        "<param name=\"layoutHorizontal\" bool=\"yes\"/></region><region object_id=\"t\"/>"
        "<region object_id=\"unknown\"/></report_layout>");
    ASSERT_TRUE(layout);
    coordinator.setRootReportLayout(std::move(layout), a);
    EXPECT_EQ(coordinator.orientation(), 1);
    const auto &regions = coordinator.reportRegions();
    ASSERT_EQ(regions.size(), 3u);
    clear();

    // Held across the invalidation below, so a new object cannot reuse its address and pass for
    // the old one.
    const std::shared_ptr<QVTReportObject> first = coordinator.reportObjectForRegion(*regions[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(coordinator.reportObjectForRegion(*regions[1]), first); // same id, same object
    EXPECT_EQ(first->reportCoordinator(), &coordinator);
    EXPECT_EQ(first->reportStyle(), coordinator.reportStyle());
    EXPECT_DOUBLE_EQ(first->expanse(), 120);
    EXPECT_TRUE(first->layoutHorizontal());
    // None is not kept: the source is asked again.
    EXPECT_FALSE(coordinator.reportObjectForRegion(*regions[2]));
    EXPECT_FALSE(coordinator.reportObjectForRegion(*regions[2]));
    // Two requests for "t" reached the source once, while two for "unknown" reached it twice.
    EXPECT_EQ(journal, QStringList({"new a t", "new a unknown", "new a unknown"}));

    coordinator.invalidateLayout();
    // The object is told of the invalidation before the coordinator makes another in its place.
    EXPECT_EQ(a->made.at(0)->invalidations, 1);
    const std::shared_ptr<QVTReportObject> second = coordinator.reportObjectForRegion(*regions[1]);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(coordinator.reportObjectForRegion(*regions[0]), second);

    // An object made with a style of its own keeps it.
    a->ownStyle = std::make_shared<QVTReportStyle>();
    // Without this the coordinator would go on returning the object it already has, which was made
    // before ownStyle was set.
    coordinator.invalidateLayout();
    EXPECT_EQ(coordinator.reportObjectForRegion(*regions[0])->reportStyle(), a->ownStyle);
}

TEST_F(ReportCoordinatorTests, TheDefaultFooterNamesTodayAndThePage)
{
    // The locale is shared by the whole process. It is put back before the first ASSERT, because a
    // failing ASSERT leaves the test at once and would pass en_US on to later tests.
    const mirvo::Locale saved = mirvo::Locale::current();
    mirvo::Locale::setCurrent(mirvo::Locale(QStringLiteral("en_US")));
    // A fixed clock makes the date in the footer predictable.
    coordinator.setClock([] { return QDateTime(QDate(2012, 5, 16), QTime(12, 0)); });
    const auto a = source("a");
    coordinator.setRootReportLayout(layoutWithId("A"), a);
    const std::optional<QVTAttributedString> footer = coordinator.reportFooterForPageNumber(2, 5);
    mirvo::Locale::setCurrent(saved);
    ASSERT_TRUE(footer);
    // The tab separates the date part from the page part within a single text.
    EXPECT_EQ(footer->text, QStringLiteral("Prepared with Mirvo on 5/16/12\tPage 2 of 5"));
    EXPECT_FALSE(coordinator.reportHeaderForPageNumber(2, 5).has_value()); // no header without the call
}

TEST_F(ReportCoordinatorTests, ASourcesOwnHeaderAndFooterMayBeNone)
{
    const auto a = source("a");
    // Page 1 is entered with no text, whereas the footers below leave page 2 out altogether; both
    // ways must end in none.
    a->headers = PageTexts{{1, std::nullopt}, {2, QStringLiteral("Continued")}};
    a->footers = PageTexts{{1, QStringLiteral("Page one")}};
    coordinator.setRootReportLayout(layoutWithId("A"), a);
    EXPECT_FALSE(coordinator.reportHeaderForPageNumber(1, 2).has_value());
    ASSERT_TRUE(coordinator.reportHeaderForPageNumber(2, 2).has_value());
    EXPECT_EQ(coordinator.reportHeaderForPageNumber(2, 2)->text, QStringLiteral("Continued"));
    EXPECT_EQ(coordinator.reportFooterForPageNumber(1, 2)->text, QStringLiteral("Page one"));
    // Implementing the footer replaces the default even where it gives none.
    EXPECT_FALSE(coordinator.reportFooterForPageNumber(2, 2).has_value());
}

} // namespace
