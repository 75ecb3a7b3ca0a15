// What a template derives from its schedules and lines, how schedules move
// on and post, and the passes that post due schedules when a document opens
// and in a report's scratch pad.
#include "LedgerTestSupport.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "primary/QVTTransactionType.h"

#include "calendar/Calendar.h"

#include <functional>

using namespace mirvo;

namespace {

// A feature that refuses every posting while `refuse` is set, and counts
// what it was asked.
class RefusingFeature : public QVTFeaturePackageOf<RefusingFeature>
{
public:
    RefusingFeature() : QVTFeaturePackageOf(QStringLiteral("refusing test feature")) {}
    bool transactionTemplateWillInstantiateInAccount(ManagedObject *, ManagedObject *) override
    {
        // The count goes up before the answer is given, so a refused posting is counted too.
        ++asked;
        return !refuse;
    }
    bool refuse = true;
    int asked = 0;
};

// A feature that runs `onAsked` with the count of postings it was asked
// about, before each of them, and lets every one through.
class AskedFeature : public QVTFeaturePackageOf<AskedFeature>
{
public:
    AskedFeature() : QVTFeaturePackageOf(QStringLiteral("asked test feature")) {}
    bool transactionTemplateWillInstantiateInAccount(ManagedObject *, ManagedObject *) override
    {
        // The count only moves when a callback is set, because the increment sits inside the call.
        // The first posting passes 1, and the callback runs before the posting is allowed through.
        if (onAsked)
            onAsked(++asked);
        return true;
    }
    std::function<void(int)> onAsked;
    int asked = 0;
};

// Shared ground for the tests below: two accounts and two categories in the package, plus helpers
// that build templates and schedules with few settings. Whatever a helper does not set keeps the
// model's own default, and several tests rely on that.
class TemplatePostingTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        rent = category(QStringLiteral("Rent"));
        power = category(QStringLiteral("Power"));
    }

    // Looks the feature up on the fixture's own package. Tests that work in a scratch pad must
    // look up the scratch pad's feature instead, or they would act on the stored templates.
    QVTTransactionTemplateFeaturePackage &templates()
    {
        return *QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*package);
    }

    // Dates are built in the package calendar's zone. QDateTime compares moments in time, so a
    // midnight taken from another zone would not equal the midnight a schedule moves on to.
    QTimeZone zone() { return package->packageCalendar().timeZone(); }
    QDateTime local(int y, int m, int d, int hour = 0, int minute = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(hour, minute), zone());
    }

    // A template made this way already has one line, which tests either fill in or delete first.
    // Without an amount the template's amount stays unset, which is a different input from "0";
    // both are tried below.
    QVTTransactionTemplate *makeTemplate(const QString &title, const char *amount = nullptr)
    {
        QVTTransactionTemplate *t = templates().insertNewTemplateForMatch(nullptr);
        t->setTitle(title);
        if (amount)
            t->setAmount(D(amount));
        return t;
    }

    // Leaves interval, multiplier and repeat limit at their defaults. The tests show what these
    // amount to: one month per step and no limit, so a schedule for 1 March moves on to 1 April
    // and is kept.
    QVTScheduleMatchTemplate *schedule(QVTTransactionTemplate *t, QVTPrimaryAccount *a, const QDateTime &next)
    {
        QVTScheduleMatchTemplate *s = templates().insertNewScheduleMatchTemplate(a);
        s->setTransactionTemplate(t);
        s->setNextDate(next);
        return s;
    }

    // A utility paid monthly from checking into rent from 5 January, and a
    // feature asked before each of its postings, for changes made mid-pass.
    struct Utility
    {
        QVTTransactionTemplate *t = nullptr;
        QVTLineItemTemplate *line = nullptr;
        QVTScheduleMatchTemplate *s = nullptr;
        // Shared with the package, so a callback set here after the feature was added is the one
        // the pass runs.
        std::shared_ptr<AskedFeature> asked;
    };
    // The callback is still unset on return; until a test sets one, postings go through uncounted.
    Utility utilityAskedAtEachPosting()
    {
        Utility utility;
        utility.t = makeTemplate(QStringLiteral("Utility"), "-40");
        utility.line = utility.t->orderedLineItems().first();
        utility.line->setAccount(rent);
        utility.s = schedule(utility.t, checking, local(2025, 1, 5));
        utility.asked = std::make_shared<AskedFeature>();
        package->addFeaturePackage(utility.asked);
        return utility;
    }
    // The account of the posting's other line.
    static QString otherSide(const QVTLineItem *posted)
    {
        QString other;
        for (QVTLineItem *leg : posted->transaction()->orderedLineItems())
            if (leg != posted)
                other = leg->account() ? leg->account()->name() : QStringLiteral("<none>");
        return other;
    }

    // Gives one entry per line in the account, so a transaction with two lines there would appear
    // twice.
    QList<QVTTransaction *> transactionsOf(QVTPrimaryAccount *a)
    {
        QList<QVTTransaction *> found;
        for (QVTLineItem *line : a->orderedLineItems())
            found.append(line->transaction());
        return found;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTPrimaryAccount *savings = nullptr;
    QVTCategory *rent = nullptr;
    QVTCategory *power = nullptr;
};

TEST_F(TemplatePostingTest, TheEarliestScheduleGivesNextDateAndDefaultAccountInEitherOrder)
{
    // The later schedule is made first in one round and second in the other, so a result that
    // merely took the first or the last schedule added would fail one of them.
    for (const bool februaryFirst : {true, false}) {
        QVTTransactionTemplate *t = makeTemplate(QStringLiteral("Rent"));
        QVTScheduleMatchTemplate *february = nullptr;
        if (februaryFirst)
            february = schedule(t, savings, local(2025, 2, 1));
        schedule(t, checking, local(2025, 3, 1));
        if (!februaryFirst)
            february = schedule(t, savings, local(2025, 2, 1));
        EXPECT_EQ(t->nextDateMatch(), february) << februaryFirst;
        EXPECT_EQ(t->nextDate(), local(2025, 2, 1)) << februaryFirst;
        EXPECT_EQ(t->defaultAccount(), savings) << februaryFirst;
    }
    // A template with no schedule is a plain payee: it has no next date, an invalid QDateTime
    // rather than some default day, and no default account.
    QVTTransactionTemplate *payee = makeTemplate(QStringLiteral("Bakery"));
    EXPECT_EQ(payee->nextDateMatch(), nullptr);
    EXPECT_FALSE(payee->nextDate().isValid());
    EXPECT_EQ(payee->defaultAccount(), nullptr);
}

TEST_F(TemplatePostingTest, TheMainLineIsTheMostNegativeLineWithoutAccount)
{
    QVTTransactionTemplate *t = makeTemplate(QStringLiteral("Split"));
    // The line the template came with is removed, so that only the four lines below compete.
    t->deleteLineItemTemplate(t->orderedLineItems().first());
    QList<QVTLineItemTemplate *> lines;
    // With -9 ruled out by its account, the choice is among 5, -3 and -7, and -7 is the lowest.
    // The winner is neither first nor last in the list, so position alone cannot give the right
    // answer.
    for (const char *amount : {"5", "-3", "-7", "-9"}) {
        QVTLineItemTemplate *line = t->insertNewLineItem();
        line->setTransactionAmount(D(amount));
        lines.append(line);
    }
    lines[3]->setAccount(rent); // the most negative, but it has an account
    EXPECT_EQ(t->mainLineItem(), lines[2]);

    // Must exist before the call that is expected to fail its assertion, since it collects the
    // messages checked below.
    AssertionRecorder assertions;
    // Once every line has an account no candidate is left: the look-up reports one assertion and
    // returns null, so callers have to cope with null.
    for (QVTLineItemTemplate *line : lines)
        line->setAccount(power);
    EXPECT_EQ(t->mainLineItem(), nullptr);
    EXPECT_EQ(assertions.failures, QStringList{QStringLiteral("We should always have a mainLineItem")});
}

TEST_F(TemplatePostingTest, TitleAndIdentifierLookUps)
{
    QVTTransactionTemplate *acme = makeTemplate(QStringLiteral("Acme"));
    // The title must match in case as well; "acme" does not find "Acme".
    EXPECT_EQ(QVTTransactionTemplate::transactionTemplateWithTitle(QStringLiteral("acme"), context), nullptr);
    EXPECT_EQ(QVTTransactionTemplate::transactionTemplateWithTitle(QStringLiteral("Acme"), context), acme);
    EXPECT_EQ(templates().transactionTemplateForIdentifier(acme->uniqueID()), acme);
    EXPECT_EQ(templates().transactionTemplateForIdentifier(QStringLiteral("nothing")), nullptr);
}

TEST_F(TemplatePostingTest, ACounterpartInAnotherPackageIsFoundOrMadeOnRequest)
{
    QVTTransactionTemplate *stored = makeTemplate(QStringLiteral("Landlord"), "-900");
    stored->orderedLineItems().first()->setAccount(rent);
    Error error;
    // The template is saved before the scratch pad is made, so that the scratch pad, which works
    // in a context of its own, can find it there.
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    std::shared_ptr<QVTAccountsPackage> scratch = package->makeScratchPadAccountsPackage();

    // The flag is false, so this look-up may only find a counterpart, not make one.
    QVTTransactionTemplate *copy = stored->equivalentObjectInForeignPackage(scratch.get(), false, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->managedObjectContext(), scratch->managedObjectContext());
    // The relation holds in both directions, and asking a template for its counterpart in its own
    // package gives the template itself.
    EXPECT_EQ(copy->equivalentObjectInForeignPackage(package.get(), false, nullptr), stored);
    EXPECT_EQ(stored->equivalentObjectInForeignPackage(package.get(), false, nullptr), stored);

    // New in the scratch pad and unknown here: none, unless asked to make it.
    auto *scratchTemplates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*scratch);
    QVTTransactionTemplate *fresh = scratchTemplates->insertNewTemplateForMatch(nullptr);
    fresh->setTitle(QStringLiteral("Plumber"));
    fresh->setAmount(D("-120"));
    // The line needs the scratch pad's own counterpart of the category, as objects of two contexts
    // must not be linked to each other.
    fresh->orderedLineItems().first()->setAccount(dynamic_cast<QVTAccount *>(scratch->objectForForeignObject(rent)));
    // Counted before the look-up that must not create, to show that it leaves no template behind
    // as well as returning null.
    const qsizetype before = templates().orderedTransactionTemplates().size();
    EXPECT_EQ(fresh->equivalentObjectInForeignPackage(package.get(), false, nullptr), nullptr);
    EXPECT_EQ(templates().orderedTransactionTemplates().size(), before);
    QVTTransactionTemplate *made = fresh->equivalentObjectInForeignPackage(package.get(), true, &error);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->managedObjectContext(), context);
    // The new template keeps the identifier, which is what lets the two be matched across
    // packages. Its line points at the package's own category, not at the scratch pad's copy.
    EXPECT_EQ(made->uniqueID(), fresh->uniqueID());
    EXPECT_EQ(made->amount(), D("-120"));
    ASSERT_EQ(made->orderedLineItems().size(), 1);
    EXPECT_EQ(made->orderedLineItems().first()->account(), rent);
}

TEST_F(TemplatePostingTest, MovingOnWorksOnTheDayFieldsAndAlwaysAdvances)
{
    // The interval is a bare integer here, so that values such as 9 and -1 can be passed as well.
    struct Case {
        QDateTime from;
        qint32 interval;
        quint64 multiplier;
        QDateTime expected;
    };
    // A day the target month lacks runs over into the next month. One month after 31 January 2023
    // is 31 February, three days past the 28th, hence 3 March; in the leap year 2024 it is 2
    // March. The overrun sticks: the next step starts from 3 March and gives 3 April. The time of
    // day is dropped, so 14:30 becomes midnight. An unknown interval still honours its multiplier:
    // -1 times 2 moves two months, from 10 May to 10 July.
    const Case cases[] = {
        {local(2023, 1, 31), 2, 1, local(2023, 3, 3)},
        {local(2023, 3, 3), 2, 1, local(2023, 4, 3)},
        {local(2024, 1, 31), 2, 1, local(2024, 3, 2)},
        {local(2025, 3, 1), 0, 2, local(2025, 3, 15)},
        {local(2025, 3, 1), 1, 1, local(2025, 3, 15)},
        {local(2024, 11, 15), 3, 1, local(2025, 2, 15)},
        {local(2024, 2, 29), 4, 1, local(2025, 3, 1)},
        {local(2025, 12, 30), 5, 3, local(2026, 1, 2)},
        {local(2025, 5, 10, 14, 30), 2, 1, local(2025, 6, 10)},
        // Steps that would stand still move as one step, or as a month.
        {local(2025, 5, 10, 14, 30), 2, 0, local(2025, 6, 10)},
        {local(2025, 5, 10), 9, 1, local(2025, 6, 10)},
        {local(2025, 5, 10), -1, 2, local(2025, 7, 10)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVTTransactionTemplateFeaturePackage::nextDateAfterStep(package->packageCalendar(), c.from, c.interval,
                                                                         c.multiplier),
                  c.expected)
            << c.from.toString(Qt::ISODate).toStdString() << " interval " << c.interval << " x" << c.multiplier;
}

TEST_F(TemplatePostingTest, APostingCopiesTheTemplateAndMovesTheScheduleOn)
{
    QVTTransactionTemplate *t = makeTemplate(QStringLiteral("Landlord"), "-900");
    t->setNote(QStringLiteral("flat"));
    t->setTransactionType(package->transactionTypeForIdentifier(QStringLiteral("Check")));
    QVTLineItemTemplate *first = t->orderedLineItems().first();
    first->setAccount(rent);
    // 850 and 50 add up to the template's 900, so the posting balances as it stands and no line
    // has to be adjusted.
    first->setTransactionAmount(D("850"));
    first->setMemo(QStringLiteral("base"));
    QVTLineItemTemplate *second = t->insertNewLineItem();
    second->setAccount(power);
    second->setTransactionAmount(D("50"));
    second->setMemo(QStringLiteral("power"));
    QVTScheduleMatchTemplate *s = schedule(t, checking, local(2025, 3, 1, 9));

    QVTLineItem *posted = templates().insertLineItemFromTemplate(s);
    ASSERT_NE(posted, nullptr);
    QVTTransaction *transaction = posted->transaction();
    EXPECT_EQ(posted->account(), checking);
    // The posting keeps the schedule's nine o'clock, while the schedule itself moves on to
    // midnight of 1 April, as checked at the end.
    EXPECT_EQ(transaction->date(), local(2025, 3, 1, 9));
    EXPECT_EQ(transaction->title(), QStringLiteral("Landlord"));
    EXPECT_EQ(transaction->note(), QStringLiteral("flat"));
    EXPECT_EQ(transaction->transactionType()->identifier(), QStringLiteral("Check"));
    // No check written yet: the first number is 1.
    EXPECT_EQ(transaction->checkNumber(), 1);
    EXPECT_EQ(posted->transactionAmount(), D("-900"));
    // The other lines must come in the template's order, since the checks below go by position.
    const QList<QVTLineItem *> others = posted->orderedSiblingLineItems();
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0]->account(), rent);
    EXPECT_EQ(others[0]->transactionAmount(), D("850"));
    EXPECT_EQ(others[0]->memo(), QStringLiteral("base"));
    EXPECT_EQ(others[1]->account(), power);
    EXPECT_EQ(others[1]->transactionAmount(), D("50"));
    EXPECT_EQ(others[1]->memo(), QStringLiteral("power"));
    EXPECT_EQ(s->nextDate(), local(2025, 4, 1));
    // A schedule without a limit outlives its postings.
    EXPECT_FALSE(s->isDeleted());
}

TEST_F(TemplatePostingTest, AnAmountlessTemplateLetsTheAccountLineBalanceItsOneLine)
{
    // A zero amount counts as no amount. The account's line is then worked out from the template's
    // one line: -25.00 there gives 25.00 in checking.
    QVTTransactionTemplate *t = makeTemplate(QStringLiteral("Grocer"), "0");
    t->orderedLineItems().first()->setAccount(rent);
    t->orderedLineItems().first()->setTransactionAmount(D("-25.00"));
    QVTLineItem *posted = templates().insertLineItemFromTemplate(schedule(t, checking, local(2025, 3, 1)));
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->transactionAmount(), D("25.00"));
    ASSERT_EQ(posted->orderedSiblingLineItems().size(), 1);
    EXPECT_EQ(posted->orderedSiblingLineItems().first()->account(), rent);
    EXPECT_EQ(posted->orderedSiblingLineItems().first()->transactionAmount(), D("-25.00"));
}

// Postings whose lines all book plainly are made whole at once, without the
// editing brackets; each must be what the brackets make of the same
// template, down to the stored amounts' digits.
TEST_F(TemplatePostingTest, APlainPostingIsWhatTheEditingBracketsMake)
{
    // A null memo leaves the template line's memo unset, while an empty string sets it to empty;
    // the cases use both.
    struct Line {
        QVTAccount *account;
        const char *amount;
        const char *memo;
    };
    struct Case {
        const char *name;
        const char *amount; // the template's, or none
        QList<Line> lines;
        const char *type = nullptr;
    };
    // Together the cases cover one line and several, lines that add up and lines that do not, and
    // other sides that are a category, an account or nothing. In "lines that do not add up" the
    // template has -1000 against 850 - 50 + 0.015 = 800.015, so 199.985 is left for the balancing
    // to settle. Amounts such as "850.00" and "50.00" are there for their trailing zeros, which
    // must come out alike both ways.
    const Case cases[] = {
        {"balanced category", "-900", {{rent, "900", nullptr}}},
        {"the category takes the difference", "-900", {{rent, "850.00", "unread"}}},
        {"a transfer fixes the account's line", "-100", {{savings, "80", nullptr}}},
        {"no amount", nullptr, {{rent, "-25.00", nullptr}}},
        {"a zero amount and a zero line", "0", {{rent, "0", nullptr}}},
        {"rounded amounts", "-10.005", {{rent, "10.004", nullptr}}},
        {"lines with memos", "-900", {{rent, "850", "base"}, {power, "50.00", ""}}, "Check"},
        {"lines that do not add up", "-1000", {{rent, "850", "base"}, {savings, "-50", nullptr}, {power, "0.015", "x"}}},
        {"a transfer into the account itself", "-5", {{checking, "5", nullptr}}},
        {"an uncategorised line takes the difference", "-900", {{nullptr, "850", nullptr}}},
        {"an uncategorised line fixes the account's line", nullptr, {{nullptr, "40", nullptr}}},
        {"uncategorised lines among others", "-60", {{nullptr, "50", "a"}, {rent, "20", nullptr}, {nullptr, "-5", nullptr}}},
    };

    // Turns a posting into strings that can be compared. The balances of both accounts are added,
    // so that a posting with the right lines but a wrong effect on the accounts still shows up as
    // a difference.
    auto describe = [&](QVTLineItem *posted) {
        QVTTransaction *t = posted->transaction();
        EXPECT_EQ(t->orderedLineItems().first(), posted);
        EXPECT_TRUE(t->isTransactionBalanced());
        std::vector<std::string> made = describeTransaction(*t);
        made.push_back((checking->balanceByDate(QDateTime()).toString() + QLatin1Char('|')
                        + savings->balanceByDate(QDateTime()).toString())
                           .toStdString());
        return made;
    };
    // The way of the brackets, as a posting took it before the plain way.
    auto bracketed = [&](QVTTransactionTemplate *t, const QDateTime &date) {
        QVTLineItem *lineItem = checking->insertNewTransaction(date);
        QVTTransaction *transaction = lineItem->transaction();
        transaction->setTitle(t->title());
        transaction->setNote(t->note());
        if (QVTTransactionType *type = t->transactionType()) {
            // Only the type "Check" takes a number, and it is the next one for the account.
            transaction->setTransactionType(type);
            if (type->identifier() == QLatin1String("Check"))
                transaction->setCheckNumber(checking->nextTransactionNumber());
        }
        transaction->beginEditing();
        // A zero amount is passed over just like a missing one, which leaves the account's line to
        // be set by the others.
        if (const std::optional<Decimal> amount = t->amount(); amount && !amount->isZero())
            lineItem->setTransactionAmount(amount);
        const QList<QVTLineItemTemplate *> lines = t->orderedLineItems();
        QList<QVTLineItem *> siblings = lineItem->orderedSiblingLineItems();
        // A single line copies account and amount but no memo, which is why one case names its
        // memo "unread".
        if (lines.size() == 1) {
            siblings.last()->setAccount(lines.first()->account());
            siblings.last()->setTransactionAmount(lines.first()->transactionAmount());
        } else {
            transaction->clearEditingHistory();
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // The transaction already has one other line, so the first template line fills
                // that one and only the rest are inserted. Inserting for each would leave an empty
                // line over.
                QVTLineItem *target = i == 0 ? siblings.last() : transaction->insertNewLineItem();
                target->setAccountAmount(lines[i]->transactionAmount());
                target->setAccount(lines[i]->account());
                target->setMemo(lines[i]->memo());
            }
        }
        // Closing the bracket names the account's line as the one to use for the fix-up, so this
        // has to come after all the lines are in place.
        transaction->endEditingWithFixupLineItem(lineItem);
        return lineItem;
    };

    // Opening amounts give both accounts a balance other than zero, dated before the postings
    // under test.
    book(checking, local(2025, 1, 2), "1000");
    book(savings, local(2025, 1, 2), "500");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVTTransactionTemplate *t = makeTemplate(QString::fromLatin1(c.name), c.amount);
        t->setNote(QStringLiteral("note"));
        if (c.type)
            t->setTransactionType(package->transactionTypeForIdentifier(QString::fromLatin1(c.type)));
        // The case lists all its lines, so the one the template came with has to go, or a
        // single-line case would have two.
        t->deleteLineItemTemplate(t->orderedLineItems().first());
        for (const Line &l : c.lines) {
            QVTLineItemTemplate *line = t->insertNewLineItem();
            line->setAccount(l.account);
            line->setTransactionAmount(D(l.amount));
            if (l.memo)
                line->setMemo(QString::fromLatin1(l.memo));
        }
        const QDateTime date = local(2025, 3, 1, 9);

        QVTLineItem *posted = templates().insertLineItemFromTemplate(schedule(t, checking, date));
        ASSERT_NE(posted, nullptr);
        const std::vector<std::string> plain = describe(posted);
        Error error;
        // The first posting must be gone before the second is made. Both go to checking, so the
        // balances compared would otherwise include the two at once, and the check number would be
        // one higher. The second posting stays, which does no harm: each case starts both ways
        // from the same state.
        ASSERT_TRUE(package->deleteTransaction(posted->transaction(), &error));
        EXPECT_EQ(plain, describe(bracketed(t, date)));
    }
}

TEST_F(TemplatePostingTest, CountedPostingsAndSkipsEndTheSchedule)
{
    struct Case {
        quint64 posts;
        bool skip;
        bool deleted;
        QDateTime next;
    };
    // A count of 1 is used up by one posting or one skip, and the schedule is deleted after moving
    // on to 1 April. A count of 0 still posts once, but the schedule is then deleted without
    // moving, so its date stays 1 March. A count of 3 goes down to 2 either way and the schedule
    // lives on.
    const Case cases[] = {
        {1, false, true, local(2025, 4, 1)},
        {0, false, true, local(2025, 3, 1)},
        {3, false, false, local(2025, 4, 1)},
        {3, true, false, local(2025, 4, 1)},
        {1, true, true, local(2025, 4, 1)},
    };
    for (const Case &c : cases) {
        QVTTransactionTemplate *t = makeTemplate(QStringLiteral("Gym"), "-30");
        QVTScheduleMatchTemplate *s = schedule(t, savings, local(2025, 3, 1));
        // The count is only used once unlimited repeating is off; the last part of the test shows
        // it ignored otherwise.
        s->setUnlimitedRepeat(false);
        s->setNumberOfPosts(c.posts);
        // Savings gathers the postings of earlier cases, so each case compares with its own
        // starting number.
        const qsizetype before = transactionsOf(savings).size();
        // Reporting a posting with no line is how an occurrence is skipped: date and count move as
        // usual but no transaction is made.
        if (c.skip)
            templates().scheduleMatchTemplateDidCreateLineItem(s, nullptr);
        else
            ASSERT_NE(templates().insertLineItemFromTemplate(s), nullptr);
        EXPECT_EQ(transactionsOf(savings).size(), before + (c.skip ? 0 : 1)) << c.posts << c.skip;
        EXPECT_EQ(s->isDeleted(), c.deleted) << c.posts << c.skip;
        EXPECT_EQ(s->nextDate(), c.next) << c.posts << c.skip;
        // A deleted schedule's count is not looked at. This also keeps the unsigned 0 - 1 of the
        // second case from being worked out.
        if (!c.deleted) {
            EXPECT_EQ(s->numberOfPosts(), c.posts - 1);
        }
        // The template stays as a memorized payee.
        EXPECT_FALSE(t->isDeleted());
    }

    QVTScheduleMatchTemplate *unlimited = schedule(makeTemplate(QStringLiteral("Club"), "-5"), savings, local(2025, 3, 1));
    unlimited->setNumberOfPosts(4);
    templates().insertLineItemFromTemplate(unlimited);
    // The schedule has moved on, yet its count of 4 is untouched.
    EXPECT_EQ(unlimited->numberOfPosts(), 4u);
}

TEST_F(TemplatePostingTest, ARefusedPostingOrAMissingAccountChangesNothing)
{
    auto refusing = std::make_shared<RefusingFeature>();
    package->addFeaturePackage(refusing);
    QVTTransactionTemplate *t = makeTemplate(QStringLiteral("Loan"), "-600");
    QVTScheduleMatchTemplate *s = schedule(t, checking, local(2025, 3, 1));
    s->setUnlimitedRepeat(false);
    s->setNumberOfPosts(2);

    // A refusal has to come before anything is changed: no transaction is made, and date and count
    // stay, so the same occurrence can be tried again later.
    EXPECT_EQ(templates().insertLineItemFromTemplate(s), nullptr);
    EXPECT_EQ(refusing->asked, 1);
    EXPECT_EQ(s->nextDate(), local(2025, 3, 1));
    EXPECT_EQ(s->numberOfPosts(), 2u);
    EXPECT_TRUE(transactionsOf(checking).isEmpty());

    // A schedule whose account is gone keeps its occurrence instead of skipping it.
    refusing->refuse = false;
    s->setAccountID(QStringLiteral("gone"));
    EXPECT_EQ(templates().insertLineItemFromTemplate(s), nullptr);
    EXPECT_EQ(s->nextDate(), local(2025, 3, 1));
    EXPECT_EQ(s->numberOfPosts(), 2u);
    EXPECT_FALSE(s->isDeleted());
}

TEST_F(TemplatePostingTest, AnotherAccountNamedMidPassIsFollowedAtTheNextPosting)
{
    // The pass remembers the account each schedule and line named; when a
    // feature points them elsewhere mid-pass, the next posting follows.
    Utility utility = utilityAskedAtEachPosting();
    // The callback refers to the local utility, so the pass has to run while this test is still in
    // scope.
    utility.asked->onAsked = [&](int posting) {
        if (posting == 2) {
            utility.line->setAccount(power);
            utility.s->setAccount(savings);
        }
    };

    // By 20 March three occurrences are due: 5 January, 5 February and 5 March.
    const auto due = templates().postOverdueScheduledTransactions(local(2025, 3, 20));
    QStringList postings;
    for (QVTLineItem *posted : due.posted)
        postings.append(posted->account()->name() + QLatin1Char('>') + otherSide(posted));
    // The schedule's account is asked before the feature is, the line's after.
    EXPECT_EQ(postings.join(QLatin1Char(' ')).toStdString(), "Checking>Rent Checking>Power Savings>Power");
}

TEST_F(TemplatePostingTest, ATemplateChangedMidPassIsReadAgainForItsNextPosting)
{
    // A pass reads each template once; a feature's change of the template
    // (its title, note, amount) or of one of its lines is read again.
    Utility utility = utilityAskedAtEachPosting();
    utility.asked->onAsked = [&](int posting) {
        // Changes made while the second posting is being asked about already show in that posting,
        // because title, note and amount are read after the features have agreed.
        if (posting == 2) {
            utility.t->setTitle(QStringLiteral("Water"));
            utility.t->setNote(QStringLiteral("meter 7"));
            utility.t->setAmount(D("-55"));
        } else if (posting == 3) {
            utility.line->setMemo(QStringLiteral("unread: one line posts no memo"));
            utility.line->setAccount(power);
        }
    };

    const auto due = templates().postOverdueScheduledTransactions(local(2025, 3, 20));
    ASSERT_EQ(due.posted.size(), 3);
    QStringList postings;
    for (QVTLineItem *posted : due.posted) {
        const QVTTransaction *transaction = posted->transaction();
        postings.append(QStringLiteral("%1/%2/%3/%4")
                            .arg(transaction->title(), transaction->note(), posted->transactionAmount().toString(),
                                 otherSide(posted)));
    }
    EXPECT_EQ(postings.join(QLatin1Char(' ')).toStdString(),
              "Utility//-40/Rent Water/meter 7/-55/Rent Water/meter 7/-55/Power");
    // The schedule moved three times, from 5 January to 5 April, so reading the template again
    // does not disturb its dates.
    EXPECT_EQ(utility.s->nextDate(), local(2025, 4, 5));
}

TEST_F(TemplatePostingTest, TheOpenTimePassPostsDueSchedulesAndLeavesRemindersForConfirmation)
{
    // Three occurrences are due by 15 April. Only the first keeps 14:30, as each move goes to
    // midnight: 10 March and 10 April.
    QVTScheduleMatchTemplate *monthly = schedule(makeTemplate(QStringLiteral("Rent"), "-900"), checking, local(2025, 2, 10, 14, 30));
    QVTScheduleMatchTemplate *reminded = schedule(makeTemplate(QStringLiteral("Tax"), "-50"), checking, local(2025, 3, 1));
    reminded->setHasReminderNotification(true);
    QVTScheduleMatchTemplate *later = schedule(makeTemplate(QStringLiteral("Later"), "-1"), checking, local(2025, 6, 1));
    // A schedule that would never move on cannot make the pass endless.
    QVTScheduleMatchTemplate *still = schedule(makeTemplate(QStringLiteral("Still"), "-2"), savings, local(2025, 4, 14));
    still->setRepeatMultiplier(0);
    // Neither setting is usable, so the step falls back to one month: 14 April is posted and the
    // next date, 14 May, lies past the pass's limit.
    still->setRepeatInterval(QVTFCalendarIntervalType(42));

    const auto due = templates().postOverdueScheduledTransactions(local(2025, 4, 15, 12));
    // A due schedule with a reminder is handed back instead of posted, and its date stays at 1
    // March until someone confirms it.
    EXPECT_EQ(due.forConfirmation, QList<QVTScheduleMatchTemplate *>{reminded});
    QList<QDateTime> postedDates;
    for (QVTLineItem *line : due.posted)
        postedDates.append(line->transaction()->date());
    // The four postings come back in date order, with the one in savings last because its date is
    // latest.
    EXPECT_EQ(postedDates, (QList<QDateTime>{local(2025, 2, 10, 14, 30), local(2025, 3, 10), local(2025, 4, 10),
                                             local(2025, 4, 14)}));
    EXPECT_EQ(monthly->nextDate(), local(2025, 5, 10));
    EXPECT_EQ(still->nextDate(), local(2025, 5, 14));
    EXPECT_EQ(reminded->nextDate(), local(2025, 3, 1));
    EXPECT_EQ(later->nextDate(), local(2025, 6, 1));
    // All three belong to the monthly schedule; the reminded and the later one have added nothing
    // to checking.
    EXPECT_EQ(transactionsOf(checking).size(), 3);
}

TEST_F(TemplatePostingTest, ThePassPostsInDateOrderAcrossSchedulesAndKeepsBalancesRight)
{
    schedule(makeTemplate(QStringLiteral("First"), "-100"), checking, local(2025, 1, 1));
    schedule(makeTemplate(QStringLiteral("Fifteenth"), "-10"), checking, local(2025, 1, 15));
    // Pending changes are processed first, so that the set-up's own undo steps are registered and
    // then cleared. Otherwise they could turn up later and look like steps of the pass.
    context->processPendingChanges();
    context->undoManager()->removeAllActions();

    // Posting one schedule to its end before the other would give 1 January, 1 February, 1 March
    // and only then the 15ths. The dates must alternate instead.
    const auto due = templates().postOverdueScheduledTransactions(local(2025, 3, 20));
    QList<QDateTime> dates;
    for (QVTLineItem *line : due.posted)
        dates.append(line->transaction()->date());
    EXPECT_EQ(dates, (QList<QDateTime>{local(2025, 1, 1), local(2025, 1, 15), local(2025, 2, 1), local(2025, 2, 15),
                                       local(2025, 3, 1), local(2025, 3, 15)}));
    QList<std::optional<Decimal>> expected;
    // Each first of the month takes 100 and each fifteenth takes 10: -100, -110, -210, and so on
    // down to -330. A balance worked out in posting order but not date order would break this row.
    for (const char *balance : {"-100", "-110", "-210", "-220", "-320", "-330"})
        expected.append(D(balance));
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), expected);
    // The pass is not an edit of the user's to undo.
    context->processPendingChanges();
    EXPECT_FALSE(context->undoManager()->canUndo());
    // The postings are still unsaved changes, although there is nothing to undo.
    EXPECT_TRUE(context->hasChanges());
}

TEST_F(TemplatePostingTest, AScheduleStillBeforeUnixTimeZeroAfterAPostingPostsNoFurther)
{
    // The first posting moves the schedule from 1 January to 1 February 1960, still before 1970,
    // and there the pass leaves it. Going on month by month to 2025 would make some 780 postings.
    QVTScheduleMatchTemplate *ancient = schedule(makeTemplate(QStringLiteral("Ancient"), "-1"), checking, local(1960, 1, 1));
    const auto due = templates().postOverdueScheduledTransactions(local(2025, 1, 1));
    EXPECT_EQ(due.posted.size(), 1);
    EXPECT_EQ(ancient->nextDate(), local(1960, 2, 1));
}

TEST_F(TemplatePostingTest, TheReportPassPostsIntoItsScratchPadOnly)
{
    QVTScheduleMatchTemplate *weekly = schedule(makeTemplate(QStringLiteral("Lunch"), "-12"), checking, local(2025, 3, 3));
    weekly->setRepeatInterval(QVTFCalendarIntervalWeek);
    QVTScheduleMatchTemplate *twice = schedule(makeTemplate(QStringLiteral("Club"), "-5"), savings, local(2025, 3, 1));
    twice->setUnlimitedRepeat(false);
    // The count of 2 is used up by 1 March and 1 April, and the second of these falls on the last
    // day of the pass, which is included.
    twice->setNumberOfPosts(2);
    Error error;
    // Saving first makes the schedules available to the scratch pad and also leaves the context
    // without changes, which the last check depends on.
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();

    std::shared_ptr<QVTAccountsPackage> scratch = package->makeScratchPadAccountsPackage();
    // The pass must be run on the scratch pad's own feature; run on the fixture's, it would post
    // into the real accounts.
    auto *scratchTemplates = QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*scratch);
    ASSERT_NE(scratchTemplates, nullptr);
    // 3, 10, 17, 24 and 31 March; 1 March and 1 April of the counted one.
    EXPECT_EQ(scratchTemplates->postScheduledTransactionsThroughDate(local(2025, 4, 1)), 7);
    // Only the scratch pad's copies moved on. The stored schedule keeps its date, its account has
    // no postings, and the package has nothing new to save.
    EXPECT_EQ(weekly->nextDate(), local(2025, 3, 3));
    EXPECT_TRUE(transactionsOf(checking).isEmpty());
    EXPECT_FALSE(context->hasChanges());
}

} // namespace
