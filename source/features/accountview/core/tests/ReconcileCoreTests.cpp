// The new statement's proposal and population, and the line items the
// reconcile view offers, on real documents.
#include "LedgerTestSupport.h"

#include "QVTNewStatementAttributes.h"
#include "QVTReconcileLineItems.h"
#include "QVTStatementReconcile.h"

#include "base/QVTFNumberFormatter.h"
#include "primary/QVTStatement.h"
#include "store/FetchRequest.h"
#include "store/ManagedObjectContext.h"

#include <QTimeZone>

#include <optional>

namespace {

// The strings need an offset such as the trailing Z: Qt::ISODate reads text without one as local
// time, and the expected instants would then depend on the machine.
QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

// Comparing as sets keeps the population tests independent of the order in which a statement
// returns its line items.
QSet<QVTLineItem *> asSet(const QList<QVTLineItem *> &lineItems)
{
    return QSet<QVTLineItem *>(lineItems.cbegin(), lineItems.cend());
}

} // namespace

// Shared ground for the tests below: one account, plus helpers that add statements to it and mark
// line items as cleared.
class ReconcileCoreTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
    }

    // Inserts a statement for the checking account. When ending is left out or null, this helper
    // sets no ending balance, which is how the proposal case without one is made.
    QVTStatement *statement(const QDateTime &start, const QDateTime &end, const char *ending = nullptr)
    {
        QVTStatement *s = package->insertNewStatementForAccount(checking, start, end);
        if (ending)
            s->setEndingBalance(D(ending));
        return s;
    }

    // Hands back the same line item, so that a call to book can be wrapped in place.
    QVTLineItem *cleared(QVTLineItem *lineItem)
    {
        lineItem->setCleared(true);
        return lineItem;
    }

    QVTPrimaryAccount *checking = nullptr;
};

// ---- the proposal ------------------------------------------------------------------------------

struct ProposalCase
{
    const char *name;
    // Time zone ID for the calendar. It decides on which local day, and so in which month, now
    // falls.
    const char *zone;
    const char *now;
    // Null means the account gets no statement at all, and the month of now is expected instead.
    const char *lastEnd;      // end date of the account's last statement, or none
    const char *lastEnding;   // its ending balance
    // Expected start and end, written in UTC though they are midnights in the case's zone: 1 April
    // 00:00 in Tokyo is 2024-03-31T15:00:00Z.
    const char *start;
    const char *end;
    // No value means the proposal must have no opening balance, which is different from an
    // expected "0".
    std::optional<const char *> startBalance;
};

class StatementProposalTest : public ReconcileCoreTest, public ::testing::WithParamInterface<ProposalCase>
{
};

// Builds the proposal from the account's statements and a fixed now, then checks period and
// opening balance. In the cases with a last statement now lies in 2030, so a period wrongly taken
// from now would show at once.
TEST_P(StatementProposalTest, ProposesTheNextPeriod)
{
    const ProposalCase &c = GetParam();
    const mirvo::Calendar calendar{QTimeZone(QByteArray(c.zone))};
    if (c.lastEnd) {
        // An older statement too: only the last by start date counts.
        statement(utc("2020-01-01T00:00:00Z"), utc("2020-01-31T00:00:00Z"), "1");
        // Starting 20 days before its end keeps this statement later than the one from 2020 in
        // every case: an end on 2023-12-31 gives a start on 2023-12-11. Were the older one picked,
        // its balance of 1 and its January end would show in the proposal.
        statement(utc(c.lastEnd).addDays(-20), utc(c.lastEnd), c.lastEnding);
    }
    const QVTNewStatementAttributes attributes(checking, calendar, utc(c.now));
    // QDateTime compares instants, so it does not matter in which zone the proposal holds its
    // dates.
    EXPECT_EQ(attributes.startDate(), utc(c.start));
    EXPECT_EQ(attributes.endDate(), utc(c.end));
    if (c.startBalance)
        EXPECT_EQ(attributes.startBalance(), std::optional<mirvo::Decimal>(D(*c.startBalance)));
    else
        EXPECT_FALSE(attributes.startBalance().has_value());
}

// The end is the midnight that begins the last day, one day short of a month after the start: 16
// January leads to 15 February, 1 February 2024 to the 29th. In the New York case, 02:00Z on 1
// April is still 22:00 on 31 March; the period starts at 05:00Z in winter time and ends at 04:00Z
// in summer time. The names become part of the test names, so they must be unique and without
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementProposalTest,
    ::testing::Values(
        // Without a statement of its own period: the month of now.
        ProposalCase{"CurrentMonth", "UTC", "2024-03-15T10:00:00Z", nullptr, nullptr, "2024-03-01T00:00:00Z",
                     "2024-03-31T00:00:00Z", std::nullopt},
        ProposalCase{"FebruaryOfALeapYear", "UTC", "2024-02-29T23:59:59Z", nullptr, nullptr, "2024-02-01T00:00:00Z",
                     "2024-02-29T00:00:00Z", std::nullopt},
        ProposalCase{"AfterMonthEnd", "UTC", "2030-01-01T00:00:00Z", "2024-01-31T00:00:00Z", "250.10",
                     "2024-02-01T00:00:00Z", "2024-02-29T00:00:00Z", "250.10"},
        ProposalCase{"AfterDecember", "UTC", "2030-01-01T00:00:00Z", "2023-12-31T00:00:00Z", "-4",
                     "2024-01-01T00:00:00Z", "2024-01-31T00:00:00Z", "-4"},
        ProposalCase{"AfterTheFifteenth", "UTC", "2030-01-01T00:00:00Z", "2024-01-15T00:00:00Z", "80",
                     "2024-01-16T00:00:00Z", "2024-02-15T00:00:00Z", "80"},
        // An end date with a time of day still starts the next period at midnight.
        ProposalCase{"EndDateWithATime", "UTC", "2030-01-01T00:00:00Z", "2024-01-15T18:30:00Z", "0",
                     "2024-01-16T00:00:00Z", "2024-02-15T00:00:00Z", "0"},
        // A last statement without an ending balance opens with none.
        ProposalCase{"LastWithoutEndingBalance", "UTC", "2030-01-01T00:00:00Z", "2024-05-31T00:00:00Z", nullptr,
                     "2024-06-01T00:00:00Z", "2024-06-30T00:00:00Z", std::nullopt},
        // Now lies in the next day, month and year in Tokyo ...
        ProposalCase{"TokyoIsAlreadyInApril", "Asia/Tokyo", "2024-03-31T23:30:00Z", nullptr, nullptr,
                     "2024-03-31T15:00:00Z", "2024-04-29T15:00:00Z", std::nullopt},
        // ... and still in the previous one in New York, across the change to summer time.
        ProposalCase{"NewYorkIsStillInMarch", "America/New_York", "2024-04-01T02:00:00Z", nullptr, nullptr,
                     "2024-03-01T05:00:00Z", "2024-03-31T04:00:00Z", std::nullopt},
        ProposalCase{"NewYorkAfterAStatement", "America/New_York", "2030-01-01T00:00:00Z", "2024-03-15T04:00:00Z",
                     "12", "2024-03-16T04:00:00Z", "2024-04-15T04:00:00Z", "12"}),
    [](const ::testing::TestParamInfo<ProposalCase> &info) { return std::string(info.param.name); });

// The balance covers everything earlier than the midnight that begins the end date, including what
// precedes the period: 100 + 10 + 1 = 111. The 1000 booked at 8:00 on 31 March stays out, although
// populating a statement does take line items from its last day.
TEST_F(ReconcileCoreTest, ClosingBalanceIsTheBalanceBeforeTheEndDate)
{
    book(checking, dayAt(2024, 2, 29), "100");
    book(checking, dayAt(2024, 3, 1, 0), "10");
    book(checking, dayAt(2024, 3, 30, 23), "1");
    book(checking, dayAt(2024, 3, 31, 8), "1000");
    const QVTNewStatementAttributes attributes(checking, mirvo::Calendar(QTimeZone::utc()), utc("2024-03-15T00:00:00Z"));
    EXPECT_EQ(attributes.endDate(), dayAt(2024, 3, 31, 0));
    EXPECT_EQ(attributes.endBalance(), std::optional<mirvo::Decimal>(D("111")));

    // An account without line items closes at zero.
    QVTPrimaryAccount *empty = account(QStringLiteral("Empty"));
    const QVTNewStatementAttributes none(empty, mirvo::Calendar(QTimeZone::utc()), utc("2024-03-15T00:00:00Z"));
    // The balance is a real zero, not a missing value.
    EXPECT_EQ(none.endBalance(), std::optional<mirvo::Decimal>(D("0")));
}

// ---- making the statement -------------------------------------------------------------------------

class StatementPopulationTest : public ReconcileCoreTest
{
protected:
    // The base SetUp must run first because it creates the account booked to here. The amounts are
    // distinct powers of two, so a sum tells which line items went into it: -18 can only be
    // firstMorning and onEndDate.
    void SetUp() override
    {
        ReconcileCoreTest::SetUp();
        // Sits in the last hour before March, as after sits on the first midnight behind it. Both
        // are cleared, so only their dates keep them out.
        before = cleared(book(checking, dayAt(2024, 2, 29, 23), "-1"));
        firstMorning = cleared(book(checking, dayAt(2024, 3, 1, 8), "-2"));
        uncleared = book(checking, dayAt(2024, 3, 10), "-4");
        elsewhere = cleared(book(checking, dayAt(2024, 3, 12), "-8"));
        onEndDate = cleared(book(checking, dayAt(2024, 3, 31, 23), "-16"));
        after = cleared(book(checking, dayAt(2024, 4, 1, 0), "-32"));
        // This statement covers January while elsewhere is dated 12 March: belonging to another
        // statement is what must keep the line item out, whatever its date.
        other = statement(dayAt(2024, 1, 1, 0), dayAt(2024, 1, 31, 0));
        elsewhere->setStatement(other);
    }

    // Makes a March statement with the given option and start. Failure is reported with
    // EXPECT_TRUE, since the ASSERT macros cannot be used in a function that returns a value;
    // callers therefore check for null themselves.
    QVTStatement *create(qint64 option, const QDateTime &start = dayAt(2024, 3, 1, 0))
    {
        QVTNewStatementAttributes attributes(checking, mirvo::Calendar(QTimeZone::utc()), utc("2024-03-15T00:00:00Z"));
        // The setters replace the proposal, which would otherwise follow the January statement and
        // cover February.
        attributes.setStartDate(start);
        attributes.setEndDate(dayAt(2024, 3, 31, 0));
        attributes.setStartBalance(std::nullopt);
        attributes.setEndBalance(D("-20"));
        mirvo::Error error;
        QVTStatement *made = attributes.createStatement(option, &error);
        EXPECT_TRUE(made) << error.localizedDescription().toStdString();
        return made;
    }

    QVTLineItem *before = nullptr, *firstMorning = nullptr, *uncleared = nullptr, *elsewhere = nullptr,
                *onEndDate = nullptr, *after = nullptr;
    QVTStatement *other = nullptr;
};

// Runs each option over the same line items. Values outside the named options, here 7 and -1, act
// like PopulateCleared.
TEST_F(StatementPopulationTest, OptionsChooseTheLineItemsOfThePeriod)
{
    struct Case
    {
        qint64 option;
        QSet<QVTLineItem *> expected;
    };
    const Case cases[] = {
        {QVTNewStatementAttributes::PopulateNothing, {}},
        {QVTNewStatementAttributes::PopulateCleared, {firstMorning, onEndDate}},
        {QVTNewStatementAttributes::PopulateAll, {firstMorning, uncleared, onEndDate}},
        {7, {firstMorning, onEndDate}},
        {-1, {firstMorning, onEndDate}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        // Each round relies on the previous statement being deleted: line items still attached to
        // it would not be free to be picked again.
        QVTStatement *made = create(c.option);
        ASSERT_TRUE(made);
        EXPECT_EQ(asSet(made->lineItems()), c.expected);
        // A line item that already has a statement keeps it under every option.
        EXPECT_EQ(elsewhere->statement(), other);
        // Put back for the next option.
        ASSERT_TRUE(package->deleteStatement(made));
    }
}

// With a start at 12:00 on 1 March, the cleared line item from 8:00 that day tells the two options
// apart: PopulateCleared counts from midnight and takes it, PopulateAll counts from 12:00 and
// leaves it.
TEST_F(StatementPopulationTest, ClearedOnesCountFromTheFirstMidnightAllFromTheStartAsStored)
{
    const std::pair<qint64, bool> cases[] = {{QVTNewStatementAttributes::PopulateCleared, true},
                                             {QVTNewStatementAttributes::PopulateAll, false}};
    for (const auto &[option, takesTheMorning] : cases) {
        SCOPED_TRACE(option);
        QVTStatement *made = create(option, dayAt(2024, 3, 1, 12));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->lineItems().contains(firstMorning), takesTheMorning);
        EXPECT_TRUE(made->lineItems().contains(onEndDate));
        EXPECT_EQ(made->startDate(), dayAt(2024, 3, 1, 12)); // stored as entered
        ASSERT_TRUE(package->deleteStatement(made));
    }
}

// Checks the values on the new statement first, then saves and reads the document into a second
// package, so that the later checks see what was stored and not the objects in memory.
TEST_F(StatementPopulationTest, StatementIsStoredWithItsValues)
{
    QVTStatement *made = create(QVTNewStatementAttributes::PopulateCleared);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->uniqueID().isEmpty());
    EXPECT_EQ(made->account(), checking);
    // A missing opening balance is stored as zero.
    EXPECT_EQ(made->beginningBalance(), std::optional<mirvo::Decimal>(D("0")));
    EXPECT_EQ(made->endingBalance(), std::optional<mirvo::Decimal>(D("-20")));
    // -20 - 0 - (-2 - 16)
    EXPECT_EQ(made->difference(), D("-2"));
    EXPECT_FALSE(made->balanced());

    mirvo::Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    // The ID is the link between the packages, as the reopened one has its own objects and
    // pointers cannot be compared.
    const QString id = made->uniqueID();
    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    const QList<mirvo::ManagedObject *> found = reopened->managedObjectContext()->executeFetchRequest(
        mirvo::FetchRequest(QStringLiteral("Statement"), mirvo::Predicate::parse(QStringLiteral("uniqueID == %@"), {id})),
        nullptr);
    // Must stop the test on a mismatch, because first() may not be called on an empty list.
    ASSERT_EQ(found.size(), 1);
    auto *stored = dynamic_cast<QVTStatement *>(found.first());
    ASSERT_TRUE(stored);
    // The two are firstMorning and onEndDate, the cleared ones of the period.
    EXPECT_EQ(stored->lineItems().size(), 2);
    EXPECT_EQ(stored->endingBalance(), std::optional<mirvo::Decimal>(D("-20")));
}

// The attributes can be built without an account; only creating fails. It returns null, fills the
// error and leaves no statement behind in the context.
TEST_F(ReconcileCoreTest, CreatingWithoutAnAccountFails)
{
    QVTNewStatementAttributes attributes(nullptr, mirvo::Calendar(QTimeZone::utc()), utc("2024-03-15T00:00:00Z"));
    mirvo::Error error;
    EXPECT_EQ(attributes.createStatement(QVTNewStatementAttributes::PopulateAll, &error), nullptr);
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("Statement")), nullptr), 0);
}

// ---- what the view offers ------------------------------------------------------------------------

TEST_F(ReconcileCoreTest, OfferFollowsTheLockAndSortsByDateAndCreationTime)
{
    // Same day: the later-created line item is moved first in the register.
    QVTLineItem *early = book(checking, dayAt(2024, 3, 5, 0), "-1");
    QVTLineItem *late = book(checking, dayAt(2024, 3, 5, 0), "-2");
    // Both line items share a date, so the creation time of their transactions has to settle the
    // order.
    early->transaction()->setDateValue(QStringLiteral("creationTime"), dayAt(2024, 3, 6, 9));
    late->transaction()->setDateValue(QStringLiteral("creationTime"), dayAt(2024, 3, 6, 10));
    checking->moveLineItem(late, early, true);
    // Makes sure the register order really is the reverse of the creation order; otherwise the
    // sorting check below would prove nothing.
    ASSERT_EQ(checking->orderedLineItems().first(), late);
    QVTLineItem *reconciled = book(checking, dayAt(2024, 3, 1), "5");
    QVTLineItem *elsewhere = book(checking, dayAt(2024, 3, 2), "7");
    QVTStatement *march = statement(dayAt(2024, 3, 1, 0), dayAt(2024, 3, 31, 0), "10");
    march->setBeginningBalance(D("0"));
    QVTStatement *other = statement(dayAt(2024, 2, 1, 0), dayAt(2024, 2, 29, 0));
    reconciled->setStatement(march);
    elsewhere->setStatement(other);

    // Unlocked, the offer joins the statement's own line items with those that have no statement.
    // The one held by the February statement is in neither group, and the count covers only the
    // free ones.
    const auto unlocked = QVTReconcileLineItems::offeredLineItems(checking, march, false);
    EXPECT_EQ(unlocked.lineItems, (QList<QVTLineItem *>{reconciled, early, late}));
    EXPECT_EQ(unlocked.unreconciledCount, 2);

    // Locked, only the statement's own line items remain, and the unreconciled count drops to 0
    // with them.
    const auto locked = QVTReconcileLineItems::offeredLineItems(checking, march, true);
    EXPECT_EQ(locked.lineItems, (QList<QVTLineItem *>{reconciled}));
    EXPECT_EQ(locked.unreconciledCount, 0);

    // Without a statement there are no own line items: unlocked offers just the free ones, locked
    // offers nothing.
    const auto none = QVTReconcileLineItems::offeredLineItems(checking, nullptr, false);
    EXPECT_EQ(none.lineItems, (QList<QVTLineItem *>{early, late}));
    EXPECT_TRUE(QVTReconcileLineItems::offeredLineItems(checking, nullptr, true).lineItems.isEmpty());
    EXPECT_EQ(QVTReconcileLineItems::unreconciledLineItemCount(*checking), 2);
}

TEST_F(ReconcileCoreTest, FiguresFollowTheStatement)
{
    QVTStatement *march = statement(dayAt(2024, 3, 1, 0), dayAt(2024, 3, 31, 0), "112.50");
    march->setBeginningBalance(D("100"));
    // Expected texts come from the currency's own formatter, so the test does not hard-code
    // symbols or separators.
    const QVTFNumberFormatter &money = usd->currencyFormatter();
    EXPECT_EQ(QVTReconcileLineItems::totalReconciledDescription(march), QStringLiteral("0 reconciled"));
    EXPECT_EQ(QVTReconcileLineItems::totalReconciledDescription(nullptr), QStringLiteral("0 reconciled"));
    // Ending less beginning less reconciled line items: 112.50 - 100 - 0 = 12.50. Adding 10 and
    // 2.5 below brings it to 0, which makes the statement balanced.
    EXPECT_EQ(QVTStatementReconcile::differenceDescription(*march), money.stringFromNumber(D("12.50")));

    book(checking, dayAt(2024, 3, 3), "10")->setStatement(march);
    book(checking, dayAt(2024, 3, 4), "2.5")->setStatement(march);
    EXPECT_EQ(QVTReconcileLineItems::totalReconciledDescription(march), QStringLiteral("2 reconciled"));
    EXPECT_EQ(QVTStatementReconcile::differenceDescription(*march), money.stringFromNumber(D("0")));
    EXPECT_TRUE(march->balanced());
    EXPECT_EQ(QVTReconcileLineItems::unreconciledDescription(3), QStringLiteral("3 unreconciled"));
    EXPECT_EQ(QVTStatementReconcile::beginningBalanceDescription(*march), money.stringFromNumber(D("100")));
    // A missing ending balance gives an empty text, not a formatted zero.
    march->setEndingBalance(std::nullopt);
    EXPECT_TRUE(QVTStatementReconcile::endingBalanceDescription(*march).isEmpty());
}
