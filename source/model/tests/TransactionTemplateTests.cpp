// Transaction templates: what a saved document keeps of them, the payee
// look-up, and the schedules made from transactions in transport form.
#include "LedgerTestSupport.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchHydrationError.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTDehydratedTransaction.h"
#include "primary/QVTTransactionType.h"

#include <functional>

using namespace mirvo;

namespace {

QStringList titlesOf(const QList<QVTTransactionTemplate *> &templates)
{
    QStringList titles;
    for (const QVTTransactionTemplate *t : templates)
        titles.append(t->title().isNull() ? QStringLiteral("<none>") : t->title());
    return titles;
}

class TransactionTemplateTest : public LedgerTest
{
protected:
    // Asks the current package on each call and keeps nothing, so it must not be called after
    // package.reset(). The save test asks the reopened package directly for that reason.
    QVTTransactionTemplateFeaturePackage &templates()
    {
        return *QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    }

    // With a null title setTitle is not called at all, which leaves the template in the untitled
    // state that several tests need. An empty but non-null title would still be set.
    QVTTransactionTemplate *memorize(const QString &title)
    {
        QVTTransactionTemplate *t = templates().insertNewTemplateForMatch(nullptr);
        if (!title.isNull())
            t->setTitle(title);
        return t;
    }
};

// Pins the starting state that the other tests build on: the withdrawal type, one blank line and
// no schedule.
TEST_F(TransactionTemplateTest, ANewTemplateIsAWithdrawalWithOneEmptyLine)
{
    QVTTransactionTemplate *t = memorize(QString());
    ASSERT_NE(t, nullptr);
    // The id exists right after the insert, before any save.
    EXPECT_FALSE(t->uniqueID().isEmpty());
    EXPECT_EQ(t->transactionTypeID(), QStringLiteral("Withdrawal"));
    ASSERT_NE(t->transactionType(), nullptr);
    EXPECT_EQ(t->transactionType()->identifier(), QStringLiteral("Withdrawal"));
    // The size is asserted rather than expected, because first() on an empty list below is not
    // allowed.
    ASSERT_EQ(t->orderedLineItems().size(), 1);
    EXPECT_EQ(t->orderedLineItems().first()->account(), nullptr);
    // A line that was never filled in has no amount at all, which is not the same as an amount of
    // zero.
    EXPECT_FALSE(t->orderedLineItems().first()->transactionAmount().has_value());
    EXPECT_TRUE(t->orderedScheduleMatchTemplates().isEmpty());
}

// Compares pointers, not contents, because the blank lines here could not be told apart by their
// values.
TEST_F(TransactionTemplateTest, LinesInsertedInOneGoKeepTheirOrder)
{
    QVTTransactionTemplate *t = memorize(QStringLiteral("Rent"));
    // Starts with the line that the template already has, so the expected list ends up with 21
    // entries.
    QList<QVTLineItemTemplate *> inserted = t->orderedLineItems();
    // The inserts follow each other with hardly any time between them, so an order resting on
    // coarse creation times alone could mix them up.
    for (int i = 0; i < 20; ++i)
        inserted.append(t->insertNewLineItem());
    EXPECT_EQ(t->orderedLineItems(), inserted);

    // Takes a line out of the middle. The other 20 must close the gap without changing places.
    ASSERT_TRUE(t->deleteLineItemTemplate(inserted[3]));
    inserted.removeAt(3);
    EXPECT_EQ(t->orderedLineItems(), inserted);
}

// Writes the creation times by hand, so the order is checked apart from the order in which the
// lines were inserted.
TEST_F(TransactionTemplateTest, LinesWithoutACreationTimeComeFirstInTheirOwnOrder)
{
    QVTTransactionTemplate *t = memorize(QStringLiteral("Rent"));
    QList<QVTLineItemTemplate *> lines = t->orderedLineItems();
    while (lines.size() < 5)
        lines.append(t->insertNewLineItem());
    const QDateTime base = dayAt(2025, 1, 1);
    const std::optional<int> minutes[] = {3, std::nullopt, 1, std::nullopt, 2};
    // The time is set through its attribute name. An invalid QDateTime stands for a missing time.
    for (int i = 0; i < 5; ++i)
        lines[i]->setDateValue(QStringLiteral("creationTime"), minutes[i] ? base.addSecs(60 * *minutes[i]) : QDateTime());
    EXPECT_EQ(t->orderedLineItems(), (QList<QVTLineItemTemplate *>{lines[1], lines[3], lines[2], lines[4], lines[0]}));
}

// Runs a table of schedule dates through nextDateMatch, covering ties and missing dates.
TEST_F(TransactionTemplateTest, TheNextDateMatchIsTheFirstOfTheEarliestDatedSchedules)
{
    // Days after 2025-01-01 per schedule, in the order they join (none: a
    // schedule without a date, never earlier than a dated one), and which
    // of them the template posts next.
    struct Case
    {
        std::vector<std::optional<int>> days;
        // Index into days, and so also into the schedules made from them in the same order.
        size_t next;
    };
    // For {7, 2, 2, none} the earliest day is 2, held by entries 1 and 2; the one that joined
    // first wins, so the answer is 1. With no dates at all the first schedule is still returned,
    // not null.
    const Case cases[] = {
        {{std::nullopt}, 0},
        {{5}, 0},
        {{5, 3, 9}, 1},
        {{std::nullopt, 4}, 1},
        {{4, std::nullopt}, 0},
        {{std::nullopt, std::nullopt}, 0},
        {{7, 2, 2, std::nullopt}, 1},
        {{std::nullopt, 6, 6}, 1},
    };
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    for (const Case &c : cases) {
        // Adds the days of the case to a failure message, as each case runs the same checks.
        SCOPED_TRACE(testing::PrintToString(c.days));
        // Each case gets a template of its own, because the schedules of earlier cases stay in the
        // package.
        QVTTransactionTemplate *t = memorize(QStringLiteral("Case"));
        std::vector<QVTScheduleMatchTemplate *> schedules;
        for (const std::optional<int> &day : c.days) {
            QVTScheduleMatchTemplate *schedule = templates().insertNewScheduleMatchTemplate(checking);
            // Joining the template here, inside the loop, makes the order of joining the same as
            // the order in days.
            schedule->setTransactionTemplate(t);
            // A day of 5 becomes 2025-01-06; a missing day becomes an invalid date.
            schedule->setNextDate(day ? dayAt(2025, 1, 1).addDays(*day) : QDateTime());
            schedules.push_back(schedule);
        }
        EXPECT_EQ(t->nextDateMatch(), schedules[c.next]);
        // The template's date is that of the chosen schedule, so when no schedule has a date both
        // sides are invalid and still compare equal.
        EXPECT_EQ(t->nextDate(), schedules[c.next]->nextDate());
        EXPECT_EQ(t->defaultAccount(), checking);
    }
}

// Fills a template with two lines and a schedule, saves, drops the package and reads everything
// back through a second one, so nothing can be answered from objects still in memory.
TEST_F(TransactionTemplateTest, ASavedDocumentKeepsTemplatesLinesAndSchedules)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTCategory *food = category(QStringLiteral("Food"));
    QVTTransactionTemplate *t = memorize(QStringLiteral("Grocer"));
    t->setNote(QStringLiteral("weekly"));
    t->setAmount(D("-42.10"));
    // The type is taken from the package by identifier and differs from the Withdrawal that a new
    // template starts with, so the check after reading cannot pass on the default.
    t->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Check")));
    QVTLineItemTemplate *first = t->orderedLineItems().first();
    first->setAccount(food);
    first->setTransactionAmount(D("30.10"));
    first->setMemo(QStringLiteral("fruit"));
    // Set on the first line only. The check of the second line after reading then shows that the
    // flag belongs to one line.
    first->setVariableAmount(true);
    QVTLineItemTemplate *second = t->insertNewLineItem();
    // A template line may name a primary account as well as a category.
    second->setAccount(checking);
    second->setTransactionAmount(D("12"));

    // The schedule belongs to an account and joins the template in a separate step; both links are
    // checked after reading.
    QVTScheduleMatchTemplate *schedule = templates().insertNewScheduleMatchTemplate(checking);
    schedule->setTransactionTemplate(t);
    schedule->setNextDate(dayAt(2025, 3, 1));
    schedule->setRepeatInterval(QVTFCalendarIntervalQuarter);
    schedule->setRepeatMultiplier(2);
    schedule->setUnlimitedRepeat(false);
    schedule->setNumberOfPosts(5);
    schedule->setHasReminderNotification(true);
    schedule->setExternalCalendarEventID(QStringLiteral("event-1"));
    schedule->setExternalCalendarNextDate(dayAt(2025, 3, 2));
    // Copied out now, because the objects must not be touched once their package is gone.
    const QString templateID = t->uniqueID(), scheduleID = schedule->uniqueID();
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    package.reset();

    // A fresh package pointed at the same path, so what it knows comes from the saved document.
    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error)) << error.localizedDescription().toStdString();
    // The templates() helper reads from the package that was just dropped, so the feature package
    // is fetched from the reopened one.
    auto *features = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*reopened);
    const QList<QVTTransactionTemplate *> all = features->orderedTransactionTemplates();
    ASSERT_EQ(all.size(), 1);
    QVTTransactionTemplate *read = all.first();
    // Ids survive the save, so a template can be recognised again after reopening.
    EXPECT_EQ(read->uniqueID(), templateID);
    EXPECT_EQ(read->title(), QStringLiteral("Grocer"));
    EXPECT_EQ(read->note(), QStringLiteral("weekly"));
    EXPECT_EQ(read->amount(), D("-42.10"));
    ASSERT_NE(read->transactionType(), nullptr);
    EXPECT_EQ(read->transactionType()->identifier(), QStringLiteral("Check"));
    const QList<QVTLineItemTemplate *> lines = read->orderedLineItems();
    ASSERT_EQ(lines.size(), 2);
    ASSERT_NE(lines[0]->account(), nullptr);
    // Compared by name, because the food pointer belongs to the package that was closed.
    EXPECT_EQ(lines[0]->account()->fullName(), QStringLiteral("Food"));
    EXPECT_EQ(lines[0]->transactionAmount(), D("30.10"));
    EXPECT_EQ(lines[0]->memo(), QStringLiteral("fruit"));
    EXPECT_TRUE(lines[0]->variableAmount());
    ASSERT_NE(lines[1]->account(), nullptr);
    EXPECT_EQ(lines[1]->account()->fullName(), QStringLiteral("Checking"));
    EXPECT_FALSE(lines[1]->variableAmount());
    // The link back from line to template must lead to the very object that was read, not to a
    // second copy of it.
    EXPECT_EQ(lines[1]->transactionTemplate(), read);

    const QList<QVTScheduleMatchTemplate *> schedules = read->orderedScheduleMatchTemplates();
    ASSERT_EQ(schedules.size(), 1);
    const QVTScheduleMatchTemplate *s = schedules.first();
    EXPECT_EQ(s->uniqueID(), scheduleID);
    ASSERT_NE(s->account(), nullptr);
    EXPECT_EQ(s->account()->name(), QStringLiteral("Checking"));
    EXPECT_EQ(s->nextDate(), dayAt(2025, 3, 1));
    EXPECT_EQ(s->repeatInterval(), QVTFCalendarIntervalQuarter);
    EXPECT_EQ(s->repeatMultiplier(), 2u);
    EXPECT_FALSE(s->unlimitedRepeat());
    EXPECT_EQ(s->numberOfPosts(), 5u);
    EXPECT_TRUE(s->hasReminderNotification());
    EXPECT_EQ(s->externalCalendarEventID(), QStringLiteral("event-1"));
    EXPECT_EQ(s->externalCalendarNextDate(), dayAt(2025, 3, 2));
    // The schedule's link back is checked in the same way as that of the line.
    EXPECT_EQ(s->transactionTemplate(), read);
}

// The template has a schedule in each of two accounts, so deleting one account shows what goes
// with it and what stays.
TEST_F(TransactionTemplateTest, DeletingAnAccountDeletesItsSchedulesOnly)
{
    QVTPrimaryAccount *checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"));
    QVTTransactionTemplate *t = memorize(QStringLiteral("Rent"));
    QVTScheduleMatchTemplate *inChecking = templates().insertNewScheduleMatchTemplate(checking);
    QVTScheduleMatchTemplate *inSavings = templates().insertNewScheduleMatchTemplate(savings);
    inChecking->setTransactionTemplate(t);
    inSavings->setTransactionTemplate(t);

    // The schedule in Checking goes along with its account; the one in Savings and the template
    // itself are left alone.
    ASSERT_TRUE(package->deletePrimaryAccount(checking));
    EXPECT_TRUE(inChecking->isDeleted());
    EXPECT_FALSE(inSavings->isDeleted());
    // The deleted schedule must also leave the template's list, not just be marked as deleted.
    EXPECT_EQ(t->orderedScheduleMatchTemplates(), QList<QVTScheduleMatchTemplate *>{inSavings});
    EXPECT_EQ(templates().orderedTransactionTemplates().size(), 1);
}

// Ordering minds case while the look-up ignores it, so the same titles are used to show both.
TEST_F(TransactionTemplateTest, TemplatesAreOrderedByTitleAndLookedUpByPayeeIgnoringCase)
{
    for (const char *title : {"Amazon", "acme", "Acme Store", "Émile", "ACME"})
        memorize(QString::fromUtf8(title));
    // The template without a title sorts before the titled ones.
    memorize(QString()); // no title
    // Capitals sort before small letters: ACME precedes Acme Store because C comes before c, and
    // acme follows Amazon. The accented É comes after the plain letters.
    EXPECT_EQ(titlesOf(templates().orderedTransactionTemplates()),
              (QStringList{QStringLiteral("<none>"), QStringLiteral("ACME"), QStringLiteral("Acme Store"),
                           QStringLiteral("Amazon"), QStringLiteral("acme"), QString::fromUtf8("Émile")}));

    struct Case {
        const char *payee;
        // True asks for the entire title to match, false for a title that begins with the payee.
        bool whole;
        QStringList expected;
    };
    // An empty prefix fits each template, even the untitled one, yet an empty whole payee finds
    // none. A payee longer than the title, as in the last case, is not a prefix of it and finds
    // nothing.
    const Case cases[] = {
        {"AC", false, {"ACME", "Acme Store", "acme"}},
        {"ACME", true, {"ACME", "acme"}},
        {"acme store", true, {"Acme Store"}},
        {"acme st", true, {}},
        {"", false, {"<none>", "ACME", "Acme Store", "Amazon", "acme", QString::fromUtf8("Émile")}},
        {"", true, {}},
        // Only case is ignored: no diacritic folding.
        {"emile", true, {}},
        {"ÉMILE", true, {QString::fromUtf8("Émile")}},
        {"Acme Store and more", false, {}},
    };
    for (const Case &c : cases) {
        const QString payee = QString::fromUtf8(c.payee);
        EXPECT_EQ(titlesOf(templates().transactionTemplatesForPayee(payee, c.whole)), c.expected)
            << c.payee << (c.whole ? " whole" : " prefix");
    }
}

// Mixes reads with changes, so that a list kept from an earlier read would be caught out if it
// went stale.
TEST_F(TransactionTemplateTest, TheLookUpsSeeEveryChangeAtOnce)
{
    QVTTransactionTemplate *amazon = memorize(QStringLiteral("Amazon"));
    QVTTransactionTemplate *bakery = memorize(QStringLiteral("Bakery"));
    // This first read matters: the changes below then meet a list that has already been asked for.
    EXPECT_EQ(titlesOf(templates().orderedTransactionTemplates()), (QStringList{QStringLiteral("Amazon"), QStringLiteral("Bakery")}));
    // No save and no processing of pending changes comes between the new title and the next read.
    amazon->setTitle(QStringLiteral("Zoo"));
    EXPECT_EQ(titlesOf(templates().orderedTransactionTemplates()), (QStringList{QStringLiteral("Bakery"), QStringLiteral("Zoo")}));
    // Two changes before a single read: Bakery goes and Cinema comes.
    context->deleteObject(bakery);
    memorize(QStringLiteral("Cinema"));
    // A null payee as a prefix acts like an empty one and returns the full ordered list.
    EXPECT_EQ(titlesOf(templates().transactionTemplatesForPayee(QString(), false)),
              (QStringList{QStringLiteral("Cinema"), QStringLiteral("Zoo")}));

    // A scratch pad sees the saved templates; its own changes stay its own.
    ASSERT_TRUE(package->save(nullptr));
    // Made after the save, so the pad can start from the stored templates.
    auto pad = package->makeScratchPadAccountsPackage();
    auto *padTemplates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*pad);
    ASSERT_NE(padTemplates, nullptr);
    padTemplates->insertNewTemplateForMatch(nullptr)->setTitle(QStringLiteral("Pad only"));
    // The pad's own insert is sorted in among the saved templates.
    EXPECT_EQ(titlesOf(padTemplates->orderedTransactionTemplates()),
              (QStringList{QStringLiteral("Cinema"), QStringLiteral("Pad only"), QStringLiteral("Zoo")}));
    // The document's list must not show the template inserted in the pad.
    EXPECT_EQ(titlesOf(templates().orderedTransactionTemplates()), (QStringList{QStringLiteral("Cinema"), QStringLiteral("Zoo")}));

    // A change that touches no template keeps the list read before; the next
    // change of a template is still seen.
    account(QStringLiteral("Savings"));
    // Lets the context handle the new account now, so the read below comes after a processed
    // change that concerned no template.
    context->processPendingChanges();
    EXPECT_EQ(titlesOf(templates().orderedTransactionTemplates()), (QStringList{QStringLiteral("Cinema"), QStringLiteral("Zoo")}));
    // Amazon became Zoo earlier, so this moves the same template from the end of the list to the
    // front.
    amazon->setTitle(QStringLiteral("Art"));
    EXPECT_EQ(titlesOf(templates().orderedTransactionTemplates()), (QStringList{QStringLiteral("Art"), QStringLiteral("Cinema")}));
}

// The kept list follows each change in place; it must stay what a fresh
// read of the store answers.
TEST_F(TransactionTemplateTest, TheKeptListStaysEqualToAFreshFetchThroughChangesAndUndo)
{
    // Fetches through the context and goes round the feature package, which gives an independent
    // answer to compare with.
    const auto fresh = [this] { return QVTTransactionTemplate::orderedTransactionTemplatesInContext(context); };
    // Holds the templates by insertion order, so at(0) is Market, at(1) Bakery, at(2) Zoo, at(3)
    // Cinema and at(4) Garage whatever their titles become later.
    QList<QVTTransactionTemplate *> made;
    for (const char *title : {"Market", "Bakery", "Zoo", "Cinema", "Garage"})
        made.append(memorize(QString::fromLatin1(title)));
    ASSERT_TRUE(package->save(nullptr));
    // Reads the list once before the steps start, so that they act on a list already in place.
    ASSERT_EQ(templates().orderedTransactionTemplates(), fresh());

    struct Step
    {
        // Shown in the trace of a failing step.
        const char *name;
        std::function<void()> change;
    };
    // The steps build on each other and their order counts: a template deleted in one step must
    // not be changed in a later one.
    const Step steps[] = {
        {"an insert in the middle", [&] { memorize(QStringLiteral("Dentist")); }},
        {"an insert without a title, first", [&] { memorize(QString()); }},
        {"a title moving to the end", [&] { made.at(1)->setTitle(QStringLiteral("Zz Bakery")); }},
        {"a title moving to the front", [&] { made.at(2)->setTitle(QStringLiteral("Aquarium")); }},
        {"a title taken away", [&] { made.at(3)->setTitle(QString()); }},
        {"a change that keeps the place", [&] { made.at(4)->setNote(QStringLiteral("tyres")); }},
        {"a delete", [&] { context->deleteObject(made.at(0)); }},
        {"a delete and an insert at once",
         [&] {
             // Both changes reach the list between two reads, so neither can rely on a read in
             // between.
             context->deleteObject(made.at(4));
             memorize(QStringLiteral("Florist"));
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Titles are compared first because they make a failure readable. The pointer comparison
        // below is stricter, since two templates could share a title.
        EXPECT_EQ(titlesOf(templates().orderedTransactionTemplates()), titlesOf(fresh()));
        EXPECT_EQ(templates().orderedTransactionTemplates(), fresh());
    }

    // Undo brings back deleted templates and old titles through the store.
    context->processPendingChanges();
    // With the stack emptied, the undo below can reach only the changes made from here on, not the
    // steps above.
    context->undoManager()->removeAllActions();
    made.at(2)->setTitle(QStringLiteral("Bee Keeper"));
    memorize(QStringLiteral("Hardware"));
    // This is the template once titled Bakery, now Zz Bakery, whose return is checked at the end.
    context->deleteObject(made.at(1));
    EXPECT_EQ(templates().orderedTransactionTemplates(), fresh());
    // A single undo is expected to take back the deletion; the list must follow although no setter
    // or insert was called.
    context->undoManager()->undo();
    EXPECT_EQ(titlesOf(templates().orderedTransactionTemplates()), titlesOf(fresh()));
    EXPECT_EQ(templates().orderedTransactionTemplates(), fresh());
    // The comparisons above would also hold if the undo had done nothing, so this checks that the
    // deleted template really came back.
    EXPECT_TRUE(titlesOf(templates().orderedTransactionTemplates()).contains(QStringLiteral("Zz Bakery")));
}

// Adds an account and a category to the template tests, so that transactions can be booked and
// then turned into transport form.
class ScheduleHydrationTest : public TransactionTemplateTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, because account() and category() need the package it sets up.
        TransactionTemplateTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        food = category(QStringLiteral("Food"));
    }

    // The transport forms of booked transactions, as a drag carries them.
    QList<QVTDehydratedTransaction> transported(const QList<QVTLineItem *> &lines)
    {
        // Takes one line per transaction, as book() returns it.
        return package->dehyratedTransactionsFromLineItems(lines);
    }

    // Set anew for each test, as the test framework builds a new fixture object every time. The
    // package holds the objects.
    QVTPrimaryAccount *checking = nullptr;
    QVTCategory *food = nullptr;
};

// Sends two booked transactions through pasteboard bytes and checks the schedules and templates
// that come out.
TEST_F(ScheduleHydrationTest, EachTransactionBecomesAScheduleAMonthLater)
{
    // A day that February lacks, so adding a month has to shorten the date. The time of 09:30
    // makes a lost time of day show.
    QVTLineItem *rent = book(checking, QDateTime(QDate(2025, 1, 31), QTime(9, 30), QTimeZone::utc()), "-800", food);
    rent->transaction()->setTitle(QStringLiteral("Rent"));
    rent->transaction()->setNote(QStringLiteral("flat"));
    rent->transaction()->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Check")));
    // Also the 31st of January, but in a leap year, and booked without a category.
    QVTLineItem *pay = book(checking, dayAt(2024, 1, 31), "1200");
    pay->transaction()->setTitle(QStringLiteral("Salary"));

    Error error;
    const QByteArray data = QVTDehydratedTransaction::pasteboardData(transported({rent, pay}), &error);
    ASSERT_FALSE(error) << error.localizedDescription().toStdString();
    // Results come in the order of the transported transactions: rent at 0, salary at 1.
    const QList<QVTScheduleMatchTemplate *> schedules =
        templates().hydratedScheduledMatchTemplatesFromDehyratedTransactionPasteboardData(data, &error);
    ASSERT_FALSE(error) << error.localizedDescription().toStdString();
    ASSERT_EQ(schedules.size(), 2);

    // The month is added keeping the day inside it and the time of day.
    const QTime rentTime = QDateTime(QDate(2025, 1, 31), QTime(9, 30), QTimeZone::utc())
                               .toTimeZone(package->packageCalendar().timeZone()).time();
    // 31 January plus one month gives 28 February in 2025. The date is read in the time zone of
    // the package calendar, since another zone could show a neighbouring day.
    EXPECT_EQ(schedules[0]->nextDate().toTimeZone(package->packageCalendar().timeZone()).date(), QDate(2025, 2, 28));
    EXPECT_EQ(schedules[0]->nextDate().toTimeZone(package->packageCalendar().timeZone()).time(), rentTime);
    // In 2024 the same step ends on 29 February.
    EXPECT_EQ(schedules[1]->nextDate().toTimeZone(package->packageCalendar().timeZone()).date(), QDate(2024, 2, 29));
    // The account that the money left is kept by the schedule, not by a line of the template.
    EXPECT_EQ(schedules[0]->account(), checking);

    QVTTransactionTemplate *t = schedules[0]->transactionTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->title(), QStringLiteral("Rent"));
    EXPECT_EQ(t->note(), QStringLiteral("flat"));
    // The template carries the amount of the account side, -800, while its line carries the
    // opposite 800.
    EXPECT_EQ(t->amount(), D("-800"));
    EXPECT_EQ(t->transactionTypeID(), QStringLiteral("Check"));
    // The booked transaction had two lines. The one in the account is covered by the schedule, so
    // only the other becomes a template line.
    ASSERT_EQ(t->orderedLineItems().size(), 1);
    EXPECT_EQ(t->orderedLineItems().first()->account(), food);
    EXPECT_EQ(t->orderedLineItems().first()->transactionAmount(), D("800"));
    EXPECT_EQ(t->orderedScheduleMatchTemplates(), QList<QVTScheduleMatchTemplate *>{schedules[0]});

    // An uncategorised other side leaves the line without an account.
    QVTTransactionTemplate *salary = schedules[1]->transactionTemplate();
    ASSERT_EQ(salary->orderedLineItems().size(), 1);
    EXPECT_EQ(salary->orderedLineItems().first()->account(), nullptr);
    EXPECT_EQ(salary->orderedLineItems().first()->transactionAmount(), D("-1200"));
}

// Three transactions, of which the middle one names an unknown account, show where the work stops
// and what is left behind.
TEST_F(ScheduleHydrationTest, AMissingAccountStopsTheWalkWithItsError)
{
    const QList<QVTDehydratedTransaction> forms =
        transported({book(checking, dayAt(2025, 1, 5), "-1"), book(checking, dayAt(2025, 1, 6), "-2"),
                     book(checking, dayAt(2025, 1, 7), "-3")});
    QList<QVTDehydratedTransaction> elsewhere = forms;
    // The id and the full name are both replaced, because the name alone would be enough to find
    // the account, as the end of this test shows.
    elsewhere[1].setAccountID(QStringLiteral("no-such-id"));
    elsewhere[1].setAccountFullName(QStringLiteral("Brokerage"));

    Error error;
    const QList<QVTScheduleMatchTemplate *> schedules =
        templates().hydratedScheduledMatchTemplatesFromDehyratedTransactionPasteboardData(
            QVTDehydratedTransaction::pasteboardData(elsewhere), &error);
    // The first form succeeds, the second fails and the third is not tried although its account
    // exists, so one schedule is returned.
    ASSERT_EQ(schedules.size(), 1);
    EXPECT_EQ(schedules.first()->transactionTemplate()->amount(), D("-1"));
    // Domain, code and both texts are checked, the suggestion because it has to name the account
    // that was not found.
    EXPECT_EQ(error.domain(), QString::fromLatin1(kQVTScheduleMatchHydrationErrorDomain));
    EXPECT_EQ(error.code(), 137);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Account Not Found."));
    EXPECT_EQ(error.localizedRecoverySuggestion(),
              QStringLiteral("Try inserting the transactions into an account named Brokerage."));
    // The schedule made before the missing account stays in the package.
    EXPECT_EQ(templates().orderedTransactionTemplates().size(), 1);

    // Found by name when the id is unknown; no error place asked for.
    elsewhere[1].setAccountFullName(QStringLiteral("Checking"));
    // All three forms now succeed. The count is that of the returned list, so the schedule left
    // from the first attempt does not add to it.
    EXPECT_EQ(templates()
                  .hydratedScheduledMatchTemplatesFromDehyratedTransactionPasteboardData(
                      QVTDehydratedTransaction::pasteboardData(elsewhere), nullptr)
                  .size(),
              3);
}

// Separates unreadable data, which is an error, from a readable but empty list, which is not.
TEST_F(ScheduleHydrationTest, DamagedDataMakesNothing)
{
    // Both drops: as schedules and as memorized payees.
    const std::function<qsizetype(const QByteArray &, Error *)> drops[] = {
        [this](const QByteArray &data, Error *error) {
            // The two functions return lists of different types, so each is reduced to its count
            // to share one set of checks.
            return templates().hydratedScheduledMatchTemplatesFromDehyratedTransactionPasteboardData(data, error).size();
        },
        [this](const QByteArray &data, Error *error) {
            return templates().hydratedTransactionTemplatesFromDehyratedTransactionPasteboardData(data, error).size();
        },
    };
    for (const auto &drop : drops) {
        Error error;
        EXPECT_EQ(drop(QByteArray("not an archive"), &error), 0);
        EXPECT_TRUE(error);
        // Nothing may be left in the package either, not just in the returned list.
        EXPECT_TRUE(templates().orderedTransactionTemplates().isEmpty());
        // Cleared, because the error from the first call would otherwise make the last check fail.
        error = Error();
        // An archive of no transactions reads well and yields nothing, without an error.
        EXPECT_EQ(drop(QVTDehydratedTransaction::pasteboardData({}), &error), 0);
        EXPECT_FALSE(error);
    }
}

// The other drop makes templates alone, from the same transport form.
TEST_F(ScheduleHydrationTest, TransactionsBecomeTemplatesWithoutSchedules)
{
    QVTLineItem *rent = book(checking, dayAt(2025, 1, 31), "-800", food);
    rent->transaction()->setTitle(QStringLiteral("Rent"));
    QList<QVTDehydratedTransaction> forms = transported({rent});
    // Templates name no account, so an account the document lacks is no error.
    forms[0].setAccountID(QStringLiteral("no-such-id"));
    // The same two replacements stop the schedules with an error in the missing account test.
    forms[0].setAccountFullName(QStringLiteral("Brokerage"));
    Error error;
    const QList<QVTTransactionTemplate *> made =
        templates().hydratedTransactionTemplatesFromDehyratedTransactionPasteboardData(
            QVTDehydratedTransaction::pasteboardData(forms), &error);
    EXPECT_FALSE(error);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0]->title(), QStringLiteral("Rent"));
    EXPECT_EQ(made[0]->amount(), D("-800"));
    EXPECT_TRUE(made[0]->orderedScheduleMatchTemplates().isEmpty());
    ASSERT_EQ(made[0]->orderedLineItems().size(), 1);
    // The category of the other side is still found; only the transaction's own account was made
    // unknown.
    EXPECT_EQ(made[0]->orderedLineItems().first()->account(), food);
}

} // namespace
