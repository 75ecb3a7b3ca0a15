// The confirmation sheet's rows on a real document: what is proposed, what
// posting, skipping and editing a row do to the document, and printing.
#include "TemplateCoreTestSupport.h"

#include "QVTScheduledTransactionsConfirmation.h"

#include "base/QVTFCalendarInterval.h"
#include "defaults/UserDefaults.h"
#include "primary/QVTUniqueBankID.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Confirmation = QVTScheduledTransactionsConfirmation;

// Gives each test two accounts, a category and its own defaults file in a temporary directory, so
// a filter stored by one test is not seen by the next. Tests add schedules with monthly and open
// the sheet with sheet, which saves the document first.
class ScheduleConfirmation : public TemplateCoreTest
{
protected:
    void SetUp() override
    {
        // The base sets up the document, so it must run before accounts and categories are made.
        TemplateCoreTest::SetUp();
        defaults = std::make_unique<mirvo::UserDefaults>(m_defaultsDir.filePath(QStringLiteral("defaults.ini")));
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        rent = category(QStringLiteral("Rent"));
    }

    // A monthly schedule with a reminder; `posts` 0 repeats without end.
    QVTScheduleMatchTemplate *monthly(const QString &title, const char *amount, QVTPrimaryAccount *a, const QDateTime &next,
                                      quint64 posts = 0)
    {
        QVTTransactionTemplate *t = memorize(title, amount);
        // One line for the rent category without an amount of its own; the template's amount is
        // what a row proposes.
        giveLines(t, {{rent, nullptr}});
        QVTScheduleMatchTemplate *s = schedule(t, a, next);
        s->setRepeatInterval(QVTFCalendarIntervalMonth);
        s->setRepeatMultiplier(1);
        // A counted schedule loses one for each occurrence it moves past, posted or skipped, so a
        // count of 1 ends with its next step.
        s->setUnlimitedRepeat(posts == 0);
        s->setNumberOfPosts(posts);
        s->setHasReminderNotification(true);
        return s;
    }

    // The sheet proposes from the stored document, as a document opened from its file.
    std::unique_ptr<Confirmation> sheet(const QDateTime &now)
    {
        mirvo::Error error;
        EXPECT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        auto made = std::make_unique<Confirmation>(package, *defaults);
        // The current time is handed in, so which rows are due does not depend on the clock.
        made->setupLineItems(now);
        return made;
    }

    // Keeps the sheet's order, so comparing with this also checks how the rows are sorted. Dates
    // are read in UTC, so the machine's time zone can't shift the day.
    static QList<QDate> rowDates(const Confirmation &c)
    {
        QList<QDate> dates;
        for (const QVTLineItem *row : c.visibleLineItems())
            dates.append(row->transaction()->date().toUTC().date());
        return dates;
    }

    // Sorted by date, unlike rowDates, so tests can list postings by date even when a later row
    // was posted first. A date posted twice would appear twice.
    static QList<QDate> postedDates(QVTPrimaryAccount *a)
    {
        QList<QDate> dates;
        for (const QVTLineItem *line : a->orderedLineItems())
            dates.append(line->transaction()->date().toUTC().date());
        std::sort(dates.begin(), dates.end());
        return dates;
    }

    static QDate day(int month, int d) { return QDate(2025, month, d); }

    std::unique_ptr<mirvo::UserDefaults> defaults;
    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *rent = nullptr;

private:
    QTemporaryDir m_defaultsDir;
};

TEST_F(ScheduleConfirmation, DueRowsAreEveryOccurrenceUpToNowAndTheFilterShowsTheNextOne)
{
    // Due on 10 February, 10 March and 10 April, all before the sheet's 15 April, so this one
    // schedule gives three rows. The gym's 1 May is still to come and is left out at first.
    QVTScheduleMatchTemplate *due = monthly(QStringLiteral("Landlord"), "-900", checking, dayAt(2025, 2, 10, 0));
    monthly(QStringLiteral("Gym"), "-30", savings, dayAt(2025, 5, 1, 0));
    auto c = sheet(dayAt(2025, 4, 15));
    EXPECT_TRUE(c->onlyShowOverdue());
    EXPECT_EQ(rowDates(*c), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10)}));
    for (const QVTLineItem *row : c->visibleLineItems()) {
        EXPECT_EQ(c->scheduleForLineItem(row), due);
        EXPECT_EQ(row->transactionAmount(), D("-900"));
        EXPECT_EQ(row->transaction()->title(), QStringLiteral("Landlord"));
    }
    // Proposals change nothing in the document.
    EXPECT_TRUE(postedDates(checking).isEmpty());
    EXPECT_EQ(due->nextDate(), dayAt(2025, 2, 10, 0));

    // With the filter off the gym adds its one coming row, 1 May. The landlord gets no 10 May row,
    // because it already has rows for what is due.
    c->setOnlyShowOverdue(false);
    c->setupLineItems(dayAt(2025, 4, 15));
    EXPECT_EQ(rowDates(*c), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10), day(5, 1)}))
        << "every schedule shows its next occurrence, due or not";
}

TEST_F(ScheduleConfirmation, TheFilterDefault)
{
    // Of the stored numbers only 1 turns the filter on; 2 shows everything, like 0. A missing
    // entry behaves as 1.
    const struct {
        QVariant stored;
        bool onlyOverdue;
    } cases[] = {{QVariant(), true}, {QVariant(1), true}, {QVariant(0), false}, {QVariant(2), false}};
    for (const auto &c : cases) {
        defaults->setObject(c.stored, QString::fromLatin1(kScheduledTransactionsConfirmFilterKey));
        const Confirmation made(package, *defaults);
        EXPECT_EQ(made.onlyShowOverdue(), c.onlyOverdue) << c.stored.toString().toStdString();
        // Missing, it is written as 1; present, it is left as it was.
        EXPECT_EQ(defaults->integerForKey(QString::fromLatin1(kScheduledTransactionsConfirmFilterKey)),
                  c.stored.isValid() ? c.stored.toInt() : 1);
    }
    // The last case left 2 in the defaults, so a write by setOnlyShowOverdue would show up as a
    // changed number.
    Confirmation later(package, *defaults);
    later.setOnlyShowOverdue(true);
    EXPECT_EQ(defaults->integerForKey(QString::fromLatin1(kScheduledTransactionsConfirmFilterKey)), 2)
        << "the filter control never writes the default";
}

TEST_F(ScheduleConfirmation, PostingALaterRowStepsOverTheEarlierOnesSoNoDateIsPostedTwice)
{
    QVTScheduleMatchTemplate *s = monthly(QStringLiteral("Landlord"), "-900", checking, dayAt(2025, 2, 10, 0), 5);
    auto c = sheet(dayAt(2025, 4, 15));
    ASSERT_EQ(c->visibleLineItems().size(), 3);
    QVTLineItem *february = c->visibleLineItems().at(0);
    QVTLineItem *march = c->visibleLineItems().at(1);

    // The March row is posted while February is still open. The schedule steps over both, so its
    // count falls from 5 to 3 and its next date becomes 10 April. The February row stays in the
    // list and can still be posted.
    Confirmation::Outcome outcome = c->postLineItems({march});
    EXPECT_FALSE(outcome.saveError) << outcome.saveError.localizedDescription().toStdString();
    ASSERT_EQ(outcome.posted.size(), 1);
    EXPECT_EQ(postedDates(checking), QList<QDate>{day(3, 10)});
    EXPECT_EQ(s->nextDate(), dayAt(2025, 4, 10, 0)) << "past 10 March, not onto it";
    EXPECT_EQ(s->numberOfPosts(), 3u) << "10 February and 10 March each count";
    EXPECT_EQ(rowDates(*c), (QList<QDate>{day(2, 10), day(4, 10)}));

    // The 10 February row is behind the schedule now: it posts, the schedule stays.
    c->postLineItems({february});
    EXPECT_EQ(s->nextDate(), dayAt(2025, 4, 10, 0));
    EXPECT_EQ(s->numberOfPosts(), 3u);

    // Proposing afresh starts from the schedule's next date, so the February and March rows can't
    // come back.
    c->setupLineItems(dayAt(2025, 4, 15));
    EXPECT_EQ(rowDates(*c), QList<QDate>{day(4, 10)});
    // 10 April is the schedule's own next date, so this posting moves it on: the count goes from 3
    // to 2 and the next date to 10 May. Three posted and two left make up the original five.
    c->postLineItems(c->visibleLineItems());
    c->setupLineItems(dayAt(2025, 4, 15));
    EXPECT_TRUE(c->visibleLineItems().isEmpty());
    EXPECT_EQ(postedDates(checking), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10)}));
    EXPECT_EQ(s->nextDate(), dayAt(2025, 5, 10, 0));
    EXPECT_EQ(s->numberOfPosts(), 2u);

    // And the saved document says so.
    std::shared_ptr<QVTAccountsPackage> reopened = makeDocumentPackage();
    mirvo::Error error;
    ASSERT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    auto *saved = dynamic_cast<QVTScheduleMatchTemplate *>(
        qvtManagedObjectWithID(reopened->managedObjectContext(), s->uniqueID(), QStringLiteral("ScheduleMatchTemplate")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nextDate(), dayAt(2025, 5, 10, 0));
}

TEST_F(ScheduleConfirmation, SkippingMovesOnWithoutPostingAndTheLastCountedStepDeletes)
{
    QVTScheduleMatchTemplate *unlimited = monthly(QStringLiteral("Landlord"), "-900", checking, dayAt(2025, 2, 10, 0));
    monthly(QStringLiteral("Tax"), "-50", savings, dayAt(2025, 4, 1, 0), 1);
    auto c = sheet(dayAt(2025, 4, 15));
    // Rows are grouped by schedule, the schedule with the earliest next date first, so the tax row
    // of 1 April comes after the landlord's 10 April.
    ASSERT_EQ(rowDates(*c), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10), day(4, 1)}));
    // Read before the skip, because skipping deletes the schedule this ID belongs to.
    const QString taxID = c->scheduleForLineItem(c->visibleLineItems().at(3))->uniqueID();

    // Skips 10 March and the tax row. The landlord steps past February as well, to 10 April, yet
    // its February row stays listed because it was not among the skipped ones.
    c->skipLineItems({c->visibleLineItems().at(1), c->visibleLineItems().at(3)});
    EXPECT_EQ(unlimited->nextDate(), dayAt(2025, 4, 10, 0));
    EXPECT_EQ(qvtManagedObjectWithID(context, taxID, QStringLiteral("ScheduleMatchTemplate")), nullptr)
        << "skipping the last counted occurrence deletes the schedule";
    EXPECT_TRUE(postedDates(checking).isEmpty());
    EXPECT_TRUE(postedDates(savings).isEmpty());
    EXPECT_EQ(rowDates(*c), (QList<QDate>{day(2, 10), day(4, 10)}));
    // A skipped-over row, posted later, leaves the schedule where it is.
    c->postLineItems({c->visibleLineItems().at(0)});
    EXPECT_EQ(unlimited->nextDate(), dayAt(2025, 4, 10, 0));
    EXPECT_EQ(postedDates(checking), QList<QDate>{day(2, 10)});
}

// Listing every schedule, a schedule skipped past its last row is listed
// again at its next date, in the order of next dates; listing only what is
// due, it leaves; a schedule that ends with the skip is gone.
TEST_F(ScheduleConfirmation, ASkippedScheduleStaysListedAtItsNextDateWhileAllAreShown)
{
    QVTScheduleMatchTemplate *landlord = monthly(QStringLiteral("Landlord"), "-900", checking, dayAt(2025, 2, 10, 0));
    QVTScheduleMatchTemplate *gym = monthly(QStringLiteral("Gym"), "-30", savings, dayAt(2025, 5, 1, 0));
    monthly(QStringLiteral("Tax"), "-50", savings, dayAt(2025, 5, 20, 0), 1);
    auto c = sheet(dayAt(2025, 4, 15));
    c->setOnlyShowOverdue(false);
    c->setupLineItems(dayAt(2025, 4, 15));
    ASSERT_EQ(rowDates(*c), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10), day(5, 1), day(5, 20)}));

    // Row 3 is the gym's 1 May. Its next date, 1 June, falls after the tax row of 20 May, so the
    // row returns at the end and not in its old place.
    c->skipLineItems({c->visibleLineItems().at(3)});
    EXPECT_EQ(gym->nextDate(), dayAt(2025, 6, 1, 0));
    EXPECT_EQ(rowDates(*c), (QList<QDate>{day(2, 10), day(3, 10), day(4, 10), day(5, 20), day(6, 1)}));
    EXPECT_EQ(c->scheduleForLineItem(c->visibleLineItems().at(4)), gym);
    EXPECT_EQ(c->visibleLineItems().at(4)->transaction()->title(), QStringLiteral("Gym"));

    // One of three rows skipped: the other two still stand for it.
    c->skipLineItems({c->visibleLineItems().at(0)});
    EXPECT_EQ(rowDates(*c), (QList<QDate>{day(3, 10), day(4, 10), day(5, 20), day(6, 1)}));
    // The rest skipped: it comes back at May 10, before the later schedules.
    c->skipLineItems({c->visibleLineItems().at(0), c->visibleLineItems().at(1)});
    EXPECT_EQ(landlord->nextDate(), dayAt(2025, 5, 10, 0));
    EXPECT_EQ(rowDates(*c), (QList<QDate>{day(5, 10), day(5, 20), day(6, 1)}));
    EXPECT_EQ(c->scheduleForLineItem(c->visibleLineItems().at(0)), landlord);
    // The last counted occurrence skipped: the schedule is gone and so is its row.
    c->skipLineItems({c->visibleLineItems().at(1)});
    EXPECT_EQ(rowDates(*c), (QList<QDate>{day(5, 10), day(6, 1)}));
    EXPECT_TRUE(postedDates(checking).isEmpty());
    EXPECT_TRUE(postedDates(savings).isEmpty());
    // The row proposed again posts at its date and moves its schedule on.
    c->postLineItems({c->visibleLineItems().at(0)});
    EXPECT_EQ(postedDates(checking), QList<QDate>{day(5, 10)});
    EXPECT_EQ(landlord->nextDate(), dayAt(2025, 6, 10, 0));

    // Only what is due: a schedule skipped to a date to come leaves the list.
    auto due = sheet(dayAt(2025, 6, 15));
    ASSERT_TRUE(due->onlyShowOverdue());
    ASSERT_EQ(rowDates(*due), (QList<QDate>{day(6, 1), day(6, 10)}));
    // Skipping the gym's 1 June takes it to 1 July, past the sheet's 15 June, so no row replaces
    // the skipped one.
    due->skipLineItems({due->visibleLineItems().at(0)});
    EXPECT_EQ(rowDates(*due), QList<QDate>{day(6, 10)});
}

TEST_F(ScheduleConfirmation, AFutureRowPostsAtItsDateAndAScheduleFromBefore1970ShowsOneRow)
{
    QVTScheduleMatchTemplate *weekly = monthly(QStringLiteral("Paper"), "-4", savings, dayAt(2025, 4, 22, 0));
    weekly->setRepeatInterval(QVTFCalendarIntervalWeek);
    // The next step from 1 December 1969 is 1 January 1970, where proposing stops. Without that
    // limit, monthly steps up to April 2025 would give 665 rows.
    monthly(QStringLiteral("Ancient"), "-1", checking, QDateTime(QDate(1969, 12, 1), QTime(), QTimeZone::utc()));
    // Stored before the sheet is made, because the sheet takes its filter from the defaults when
    // it is constructed. With 0 the paper's coming row is listed too.
    defaults->setInteger(0, QString::fromLatin1(kScheduledTransactionsConfirmFilterKey));
    auto c = sheet(dayAt(2025, 4, 15));
    ASSERT_EQ(rowDates(*c), (QList<QDate>{QDate(1969, 12, 1), day(4, 22)}))
        << "a schedule that reaches the start of 1970 gets no more rows";

    // Posted a week early, the row keeps its own date, 22 April, and the schedule moves one week
    // on to 29 April.
    c->postLineItems({c->visibleLineItems().at(1)});
    EXPECT_EQ(postedDates(savings), QList<QDate>{day(4, 22)});
    EXPECT_EQ(weekly->nextDate(), dayAt(2025, 4, 29, 0));
}

TEST_F(ScheduleConfirmation, AnEditedAmountPostsAndTheTemplateStays)
{
    QVTScheduleMatchTemplate *s = monthly(QStringLiteral("Landlord"), "-900", checking, dayAt(2025, 4, 10, 0));
    auto c = sheet(dayAt(2025, 4, 15));
    ASSERT_EQ(c->visibleLineItems().size(), 1);
    QVTLineItem *row = c->visibleLineItems().first();
    mirvo::Error error;
    ASSERT_TRUE(c->setAmountOfLineItem(row, D("-99"), &error));
    // The refused value must not disturb the amount already set: -99 is what gets posted below.
    EXPECT_FALSE(c->setAmountOfLineItem(row, mirvo::Decimal::notANumber(), &error));
    EXPECT_TRUE(error);

    const Confirmation::Outcome outcome = c->postLineItems({row});
    ASSERT_EQ(outcome.posted.size(), 1);
    QVTTransaction *posted = outcome.posted.first()->transaction();
    // The posted transaction belongs to the document's own context, not to the one the sheet's
    // rows live in.
    EXPECT_EQ(posted->managedObjectContext(), context);
    EXPECT_EQ(outcome.posted.first()->transactionAmount(), D("-99"));
    QList<std::pair<QString, mirvo::Decimal>> lines;
    for (const QVTLineItem *line : posted->orderedLineItems())
        lines.append({line->account() ? line->account()->fullName() : QString(), line->transactionAmount()});
    // The rent line follows the edited amount with the opposite sign, so the two lines still add
    // up to zero.
    EXPECT_EQ(lines, (QList<std::pair<QString, mirvo::Decimal>>{{QStringLiteral("Checking"), D("-99")},
                                                                 {QStringLiteral("Rent"), D("99")}}));
    // The edit concerns this one occurrence; the template keeps -900 for those to come.
    EXPECT_EQ(s->transactionTemplate()->amount(), D("-900"));
    EXPECT_EQ(s->transactionTemplate()->orderedLineItems().first()->account(), rent);
}

TEST_F(ScheduleConfirmation, ACopyErrorTakesTheHalfCopyBackAndKeepsScheduleAndRow)
{
    QVTScheduleMatchTemplate *failing = monthly(QStringLiteral("Landlord"), "-900", checking, dayAt(2025, 4, 10, 0));
    QVTScheduleMatchTemplate *fine = monthly(QStringLiteral("Gym"), "-30", savings, dayAt(2025, 4, 12, 0));
    auto c = sheet(dayAt(2025, 4, 15));
    ASSERT_EQ(c->visibleLineItems().size(), 2);
    // Copies the lines, then fails: what a failed deletion of a surplus line leaves.
    c->setCopyTransaction([](QVTLineItem *source, QVTLineItem *destination, bool deep, mirvo::Error *error) {
        const bool copied = QVTAccountsPackage::copyTransactionForLineItem(source, destination, deep, error);
        if (source->transaction()->title() != QLatin1String("Landlord"))
            return copied;
        *error = mirvo::Error(QStringLiteral("Test"), 7, QStringLiteral("surplus line"));
        return false;
    });
    // Counts transactions across the whole document, so a leftover that belongs to no account
    // would be noticed as well.
    const qsizetype transactionsBefore = context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("Transaction")), nullptr);

    const Confirmation::Outcome outcome = c->postLineItems(c->visibleLineItems());
    ASSERT_EQ(outcome.rowErrors.size(), 1);
    EXPECT_EQ(outcome.rowErrors.first().code(), 7);
    EXPECT_EQ(outcome.posted.size(), 1) << "the other rows are posted";
    EXPECT_TRUE(postedDates(checking).isEmpty()) << "no half-copied transaction is left";
    // The one added transaction is the gym's. A half copy left behind for the landlord would make
    // it two.
    EXPECT_EQ(context->countForFetchRequest(mirvo::FetchRequest(QStringLiteral("Transaction")), nullptr), transactionsBefore + 1);
    // The failed row's schedule does not move and its row stays listed, so it can be posted again.
    // The gym goes on to 12 May as usual.
    EXPECT_EQ(failing->nextDate(), dayAt(2025, 4, 10, 0));
    EXPECT_EQ(fine->nextDate(), dayAt(2025, 5, 12, 0));
    ASSERT_EQ(c->visibleLineItems().size(), 1);
    EXPECT_EQ(c->scheduleForLineItem(c->visibleLineItems().first()), failing);
}

TEST_F(ScheduleConfirmation, PrintingRowsOfTwoAccountsIsRefusedAndOneAccountPrintsItsRows)
{
    monthly(QStringLiteral("Landlord"), "-900", checking, dayAt(2025, 3, 10, 0));
    monthly(QStringLiteral("Gym"), "-30", savings, dayAt(2025, 4, 1, 0));
    auto c = sheet(dayAt(2025, 4, 15));
    const QList<QVTLineItem *> rows = c->visibleLineItems();
    // The landlord is due on 10 March and 10 April and the gym on 1 April. Rows 0 and 1 are the
    // landlord's, both in checking, which the single-account check below relies on.
    ASSERT_EQ(rows.size(), 3);

    const Confirmation::CheckPrinting mixed = Confirmation::checkPrintingForLineItems(rows);
    EXPECT_EQ(mixed.kind, Confirmation::CheckPrinting::Kind::MultipleAccounts);
    EXPECT_EQ(mixed.messageText, QStringLiteral("Multiple Accounts Selected"));
    EXPECT_EQ(mixed.informativeText, QStringLiteral("Please select transaction that belong to the same account for printing checks."));
    EXPECT_TRUE(mixed.lineItems.isEmpty());
    EXPECT_EQ(Confirmation::checkPrintingForLineItems({}).kind, Confirmation::CheckPrinting::Kind::Nothing);

    const Confirmation::CheckPrinting one = Confirmation::checkPrintingForLineItems({rows[0], rows[1]});
    ASSERT_EQ(one.kind, Confirmation::CheckPrinting::Kind::Print);
    ASSERT_NE(one.account, nullptr);
    EXPECT_EQ(one.account->uniqueID(), checking->uniqueID()); // its scratch-pad twin
    EXPECT_EQ(one.lineItems, (QList<QVTLineItem *>{rows[0], rows[1]}));
}

} // namespace

// A save made elsewhere while the sheet is up (or before it shows): rows
// proposed from a template or schedule changed since are proposed again
// as saved, and a row the person changed stays theirs. Each case's rows
// are checked against the saved template, and the first row is posted.
TEST_F(ScheduleConfirmation, RowsFollowTheSavedTemplateUnlessThePersonChangedThem)
{
    using Follow = Confirmation::Follow;
    // One save made behind the sheet's back: what changes, what the person was doing with the row
    // meanwhile, and the answer expected from followSavedDocument.
    struct Case {
        const char *name;
        std::function<void(QVTScheduleMatchTemplate *)> change;
        bool personChangesTheRow;
        bool rowBeingEdited;
        Follow expected;
    };
    // The cases capture this by reference; they run inside this test, so it outlives them.
    QVTCategory *food = category(QStringLiteral("Food"));
    // One document for all: each case's schedule is due on its own, and
    // posting moves it past the cases after it.
    const QList<Case> cases{
        {"another account renamed", [&](QVTScheduleMatchTemplate *) { savings->setName(QStringLiteral("Reserve")); }, false, false,
         Follow::Unchanged},
        {"title", [](QVTScheduleMatchTemplate *s) { s->transactionTemplate()->setTitle(QStringLiteral("Harbour")); }, false, false,
         Follow::ProposeAll},
        {"amount", [](QVTScheduleMatchTemplate *s) { s->transactionTemplate()->setAmount(D("-45.50")); }, false, false,
         Follow::ProposeAll},
        {"memo", [](QVTScheduleMatchTemplate *s) { s->transactionTemplate()->setNote(QStringLiteral("March")); }, false, false,
         Follow::ProposeAll},
        {"category", [&](QVTScheduleMatchTemplate *s) { s->transactionTemplate()->orderedLineItems().first()->setAccount(food); },
         false, false, Follow::ProposeAll},
        {"account", [&](QVTScheduleMatchTemplate *s) { s->setAccount(savings); }, false, false, Follow::ProposeAll},
        {"title while a row is edited", [](QVTScheduleMatchTemplate *s) { s->transactionTemplate()->setTitle(QStringLiteral("Harbour")); },
         false, true, Follow::RowsChanged},
        {"title of a row the person changed",
         [](QVTScheduleMatchTemplate *s) { s->transactionTemplate()->setTitle(QStringLiteral("Harbour")); }, true, false,
         Follow::RowsChanged},
        {"deleted", [&](QVTScheduleMatchTemplate *s) { templates().deleteTransactionTemplate(s->transactionTemplate()); }, false,
         false, Follow::ProposeAll},
        {"deleted while a row is edited",
         [&](QVTScheduleMatchTemplate *s) { templates().deleteTransactionTemplate(s->transactionTemplate()); }, false, true,
         Follow::RowsChanged},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // The case's name is the schedule's title. Posting at the end of a round moves the
        // schedule to 10 May and deletion removes it, so the next round's sheet of 15 April again
        // finds exactly one row.
        QVTScheduleMatchTemplate *s = monthly(QString::fromLatin1(each.name), "-20", checking, dayAt(2025, 4, 10, 0));
        // The rows are proposed before the change is made, so they hold the old values until
        // followSavedDocument is called.
        auto c = sheet(dayAt(2025, 4, 15));
        ASSERT_EQ(c->visibleLineItems().size(), 1);
        QVTLineItem *first = c->visibleLineItems().first();
        mirvo::Error error;
        if (each.personChangesTheRow)
            ASSERT_TRUE(c->setAmountOfLineItem(first, D("-7"), &error));
        each.change(s);
        ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
        // A deleted schedule may still be flagged as deleted or may already have left its context
        // after the save, so either counts as gone.
        const bool gone = s->isDeleted() || !s->managedObjectContext();

        const Follow follow = c->followSavedDocument(each.rowBeingEdited);
        EXPECT_EQ(follow, each.expected);
        // ProposeAll leaves the rebuilding to the caller. For RowsChanged the sheet has already
        // brought its rows up to date, so the checks below run without proposing again.
        if (follow == Follow::ProposeAll)
            c->setupLineItems(dayAt(2025, 4, 15));
        if (gone) {
            EXPECT_TRUE(c->visibleLineItems().isEmpty()) << "a deleted schedule leaves no row";
            continue;
        }
        ASSERT_EQ(c->visibleLineItems().size(), 1);
        QVTLineItem *row = c->visibleLineItems().first();
        // Read after the check for deleted schedules, since a deleted one has no template left to
        // compare with.
        const QVTTransactionTemplate *saved = s->transactionTemplate();
        if (each.personChangesTheRow) {
            // The same object, not merely an equal one: a row the person changed must not be
            // replaced by a fresh proposal, and the amount of -7 has to survive the save.
            EXPECT_EQ(row, first) << "the person's row stays";
            EXPECT_EQ(row->transactionAmount(), D("-7"));
        } else {
            EXPECT_EQ(row->transaction()->title(), saved->title());
            EXPECT_EQ(row->transaction()->note(), saved->note());
            EXPECT_EQ(row->transactionAmount(), *saved->amount());
            EXPECT_EQ(row->account()->uniqueID(), s->accountID());
            QStringList others;
            // Collects the lines on the other side of the row. Exactly one is expected, in the
            // template's category, so a changed category must replace the old line and not join
            // it.
            for (const QVTLineItem *line : row->orderedSiblingLineItems())
                others.append(line->account() ? line->account()->uniqueID() : QString());
            EXPECT_EQ(others, QStringList{saved->orderedLineItems().first()->accountID()});
        }
        // Posting checks that the row still works after the save was followed, and that what
        // reaches the document is what the row showed.
        const Confirmation::Outcome outcome = c->postLineItems({row});
        ASSERT_EQ(outcome.posted.size(), 1);
        EXPECT_EQ(outcome.posted.first()->transaction()->title(), row->transaction()->title());
        EXPECT_EQ(outcome.posted.first()->transactionAmount(), each.personChangesTheRow ? D("-7") : *saved->amount());
    }
}

// A row whose schedule went without a save reaching the sheet is not
// posted: no template says what it pays.
TEST_F(ScheduleConfirmation, ARowOfADeletedScheduleIsNotPosted)
{
    QVTScheduleMatchTemplate *s = monthly(QStringLiteral("Water"), "-20", checking, dayAt(2025, 4, 10, 0));
    auto c = sheet(dayAt(2025, 4, 15));
    ASSERT_EQ(c->visibleLineItems().size(), 1);
    const qsizetype before = checking->orderedLineItems().size();
    // Deleted without a save and without followSavedDocument, so the sheet still lists the row
    // when it is posted.
    ASSERT_TRUE(templates().deleteTransactionTemplate(s->transactionTemplate()));
    const Confirmation::Outcome outcome = c->postLineItems({c->visibleLineItems().first()});
    EXPECT_TRUE(outcome.posted.isEmpty());
    ASSERT_EQ(outcome.rowErrors.size(), 1);
    // The error carries the row's title, so the person can tell which payment was not made.
    EXPECT_TRUE(outcome.rowErrors.first().localizedDescription().contains(QStringLiteral("Water")));
    EXPECT_EQ(checking->orderedLineItems().size(), before);
}
