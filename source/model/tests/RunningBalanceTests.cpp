// Register order and running balances of source accounts.
#include "LedgerTestSupport.h"

#include "primary/QVTAccountLineItemOrder.h"
#include "primary/QVTTransactionType.h"

#include "store/ManagedObjectContext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <algorithm>
#include <random>

using namespace mirvo;

namespace {

using Balances = QList<std::optional<Decimal>>;

class RunningBalanceTest : public LedgerTest
{
protected:
    // A small register: 10, -3 and 5 on 1, 5 and 9 May.
    void bookExample()
    {
        checking = account(QStringLiteral("Checking"));
        may1 = book(checking, dayAt(2024, 5, 1), "10");
        may5 = book(checking, dayAt(2024, 5, 5), "-3");
        may9 = book(checking, dayAt(2024, 5, 9), "5");
    }

    // The register order as the store sorts it, for comparison with the kept one.
    QList<QVTLineItem *> freshlySorted(QVTAccount *a)
    {
        FetchRequest request(QStringLiteral("LineItem"),
                             Predicate::parse(QStringLiteral("account == %@"), {QVariant::fromValue(ObjectReference(a))}),
                             QVTAccount::orderedLineItemSortDescriptors());
        QList<QVTLineItem *> result;
        for (ManagedObject *o : context->executeFetchRequest(request, nullptr))
            result.append(dynamic_cast<QVTLineItem *>(o));
        return result;
    }

    QVTPrimaryAccount *checking = nullptr;
    QVTLineItem *may1 = nullptr, *may5 = nullptr, *may9 = nullptr;
};

TEST_F(RunningBalanceTest, BalancesFollowRegisterOrderAndEditsRecalculateFromTheChangedDate)
{
    bookExample();
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("10"), D("7"), D("12")}));
    EXPECT_EQ(checking->totalBalance(), D("12"));

    // An edit recomputes from its date only: a stale balance before it stays.
    may1->setRunningBalance(D("10"));
    may5->setTransactionAmount(D("-4"));
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("10"), D("6"), D("11")}));
    EXPECT_EQ(checking->totalBalance(), D("11"));

    EXPECT_EQ(checking->balanceByDate(dayAt(2024, 5, 5, 0)), D("10"));
    EXPECT_EQ(checking->balanceByDate(dayAt(2024, 5, 5, 12)), D("10")); // the date's own line items are left out
    EXPECT_EQ(checking->balanceByDate(QDateTime()), D("11"));
    EXPECT_EQ(checking->balanceByDate(dayAt(2024, 4, 1)), D("0"));

    // Saved and read back, the balances are what was computed.
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    const QString path = documentPath();
    package.reset();
    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(path, std::nullopt, &error));
    auto *read = dynamic_cast<QVTPrimaryAccount *>(
        reopened->managedObjectContext()->executeFetchRequest(FetchRequest(QStringLiteral("PrimaryAccount")), nullptr).first());
    EXPECT_EQ(runningBalances(read->orderedLineItems()), (Balances{D("10"), D("6"), D("11")}));
    EXPECT_EQ(read->totalBalance(), D("11"));
}

TEST_F(RunningBalanceTest, RequestsInsideAnEditingBracketCollapseIntoOneFromTheEarliestDate)
{
    bookExample();
    // A marker balance on 1 May shows where the recalculation started.
    may1->setRunningBalance(D("100"));
    int lastChanges = 0;
    const ObserverToken token = may9->addObserver(QStringLiteral("runBalance"), [&](ManagedObject *, const QString &) { ++lastChanges; });

    checking->beginEditingLineItems();
    EXPECT_TRUE(checking->isEditingLineItems());
    checking->setNeedsBalanceRecalcForDate(dayAt(2024, 5, 9, 0));
    checking->setNeedsBalanceRecalcForDate(dayAt(2024, 5, 3, 0));
    checking->setNeedsBalanceRecalcForDate(dayAt(2024, 5, 7, 0));
    EXPECT_EQ(lastChanges, 0);
    checking->endEditingLineItems();
    EXPECT_FALSE(checking->isEditingLineItems());
    EXPECT_EQ(lastChanges, 1);
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("100"), D("97"), D("102")}));

    // A request from the beginning wins over every dated one.
    checking->beginEditingLineItems();
    checking->setNeedsBalanceRecalcForDate(dayAt(2024, 5, 9, 0));
    checking->setNeedsBalanceRecalcForDate(QDateTime());
    checking->setNeedsBalanceRecalcForDate(dayAt(2024, 5, 3, 0));
    checking->endEditingLineItems();
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("10"), D("7"), D("12")}));

    // Nested brackets recalculate when the outermost closes; an extra end does nothing.
    checking->beginEditingLineItems();
    checking->beginEditingLineItems();
    may1->setRunningBalance(D("0"));
    checking->setNeedsBalanceRecalcForDate(QDateTime());
    checking->endEditingLineItems();
    EXPECT_EQ(may1->runningBalance(), D("0"));
    checking->endEditingLineItems();
    EXPECT_EQ(may1->runningBalance(), D("10"));
    checking->endEditingLineItems();
    EXPECT_FALSE(checking->isEditingLineItems());
}

TEST_F(RunningBalanceTest, TheFirstLineItemOnOrAfterADateIsFoundFromEitherEnd)
{
    // Runs of equal dates of every length near both ends and in the middle,
    // asked for each day from before the first to after the last.
    checking = account(QStringLiteral("Checking"));
    const int runs[] = {1, 3, 1, 1, 7, 2, 1, 12, 1, 5};
    for (int day = 0; day < int(std::size(runs)); ++day)
        for (int k = 0; k < runs[day]; ++k)
            book(checking, dayAt(2024, 3, 2 + 2 * day), "1");
    const QList<QVTLineItem *> items = checking->orderedLineItems();
    for (int day = 1; day <= 2 + 2 * int(std::size(runs)) + 1; ++day) {
        const QDateTime date = dayAt(2024, 3, day);
        const qsizetype expected = std::count_if(items.begin(), items.end(), [&](const QVTLineItem *item) {
            return item->transaction()->date() < date;
        });
        EXPECT_EQ(qvtFirstLineItemOnOrAfter(items, date), expected) << day;
    }
    EXPECT_EQ(qvtFirstLineItemOnOrAfter({}, dayAt(2024, 3, 1)), 0);
    EXPECT_EQ(qvtFirstLineItemOnOrAfter(items, QDateTime()), 0);
}

TEST_F(RunningBalanceTest, ABalanceBracketHoldsRecalculationsButKeepsTheOrderLive)
{
    bookExample();
    int lastChanges = 0;
    const ObserverToken token = may9->addObserver(QStringLiteral("runBalance"), [&](ManagedObject *, const QString &) { ++lastChanges; });

    checking->beginBalanceChanges();
    EXPECT_FALSE(checking->isEditingLineItems());
    QVTLineItem *may7 = book(checking, dayAt(2024, 5, 7), "2");
    EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{may1, may5, may7, may9}));
    // An editing bracket inside freezes the order and, closing first, leaves
    // the recalculation to the outer bracket.
    checking->beginEditingLineItems();
    EXPECT_TRUE(checking->isEditingLineItems());
    may5->setTransactionAmount(D("-4"));
    checking->endEditingLineItems();
    EXPECT_FALSE(checking->isEditingLineItems());
    EXPECT_EQ(lastChanges, 0);
    checking->endBalanceChanges();
    EXPECT_EQ(lastChanges, 1);
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("10"), D("6"), D("8"), D("13")}));
    // Ends without a beginning change nothing.
    checking->endBalanceChanges();
    checking->endEditingLineItems();
    may1->setTransactionAmount(D("11"));
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("11"), D("7"), D("9"), D("14")}));
}

TEST_F(RunningBalanceTest, OrderIsFrozenWhileEditingAndKeptEqualToTheStoreSort)
{
    bookExample();
    checking->beginEditingLineItems();
    may1->transaction()->setDate(dayAt(2024, 5, 20));
    EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{may1, may5, may9}));
    checking->endEditingLineItems();
    EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{may5, may9, may1}));
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("-3"), D("2"), D("12")}));

    // Same day: intraDaySortIndex, then creation time; nil before a value.
    QVTLineItem *late = book(checking, dayAt(2024, 5, 5), "1");
    QVTLineItem *early = book(checking, dayAt(2024, 5, 5), "2");
    late->setIntraDaySortIndex(1);
    early->setIntraDaySortIndex(0);
    EXPECT_EQ(checking->orderedLineItems(), freshlySorted(checking));
    EXPECT_EQ(checking->orderedLineItems().mid(0, 3), (QList<QVTLineItem *>{may5, early, late}));

    // Undo reverts the store without the setters; the order follows all the same.
    context->processPendingChanges();
    context->undoManager()->removeAllActions();
    may9->transaction()->setDate(dayAt(2024, 4, 1));
    EXPECT_EQ(checking->orderedLineItems().first(), may9);
    EXPECT_EQ(context->undoManager()->undoActionName(), QStringLiteral("Date Change"));
    context->undoManager()->undo();
    EXPECT_EQ(may9->transaction()->date(), dayAt(2024, 5, 9));
    EXPECT_EQ(checking->orderedLineItems(), freshlySorted(checking));

    // Moving a line item to another account moves it between the kept orders.
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    may5->setAccount(savings);
    EXPECT_FALSE(checking->orderedLineItems().contains(may5));
    EXPECT_EQ(savings->orderedLineItems(), QList<QVTLineItem *>{may5});
    EXPECT_EQ(savings->totalBalance(), D("-3"));
    EXPECT_EQ(checking->orderedLineItems(), freshlySorted(checking));
}

// The kept orders find their entries by sort key; many equal keys (same
// day, same index, same millisecond of creation) and line items of one
// transaction moving together must not lose, double or misplace one.
TEST_F(RunningBalanceTest, KeptOrdersStaySortedAndCompleteThroughManyEdits)
{
    checking = account(QStringLiteral("Checking"));
    QVTPrimaryAccount *savings = account(QStringLiteral("Savings"), 1);
    QVTCategory *food = category(QStringLiteral("Food"));
    std::mt19937 random(20240501);
    auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    auto someDay = [&] { return dayAt(2024, 5, 1 + pick(6)); };
    QList<QVTTransaction *> transactions;
    auto bookOne = [&] {
        QVTLineItem *line = book(checking, someDay(), "1", food);
        if (pick(2))
            line->setIntraDaySortIndex(qint32(pick(3)));
        transactions.append(line->transaction());
    };
    for (int i = 0; i < 80; ++i)
        bookOne();
    // Build the kept orders, so that the edits below maintain them.
    checking->orderedLineItems();
    savings->orderedLineItems();
    food->orderedLineItems();

    auto check = [&](QVTAccount *a, int step) {
        const QList<QVTLineItem *> kept = a->orderedLineItems();
        const QList<QVTLineItem *> fresh = freshlySorted(a);
        EXPECT_EQ(kept.size(), fresh.size()) << a->name().toStdString() << " step " << step;
        EXPECT_EQ(QSet<QVTLineItem *>(kept.begin(), kept.end()), QSet<QVTLineItem *>(fresh.begin(), fresh.end()))
            << a->name().toStdString() << " step " << step;
        for (qsizetype i = 1; i < kept.size(); ++i)
            ASSERT_FALSE(QVTRegisterKey::of(kept[i]) < QVTRegisterKey::of(kept[i - 1]))
                << a->name().toStdString() << " step " << step << " position " << i;
    };
    for (int step = 0; step < 300; ++step) {
        QVTTransaction *t = transactions.at(pick(int(transactions.size())));
        QVTLineItem *line = t->orderedLineItems().first();
        switch (pick(5)) {
        case 0:
            t->setDate(someDay());
            break;
        case 1:
            line->setIntraDaySortIndex(qint32(pick(3)));
            break;
        case 2:
            line->setAccount(line->account() == checking ? static_cast<QVTAccount *>(savings) : checking);
            break;
        case 3:
            package->deleteTransaction(t);
            transactions.removeOne(t);
            bookOne();
            break;
        default:
            bookOne();
            break;
        }
        check(checking, step);
        check(savings, step);
        check(food, step);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST_F(RunningBalanceTest, KeptOrderFollowsMergedSavesAndRollback)
{
    bookExample();
    Error error;
    ASSERT_TRUE(package->save(&error));
    ASSERT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{may1, may5, may9}));

    // A background copy moves 1 May to the end and saves; the main package merges.
    auto pad = package->makeBackgroundAccountsPackage();
    auto *padLine = dynamic_cast<QVTLineItem *>(pad->managedObjectContext()->objectWithID(may1->objectID()));
    ASSERT_TRUE(padLine);
    padLine->transaction()->setDate(dayAt(2024, 5, 30));
    ASSERT_TRUE(pad->save(&error)) << error.localizedDescription().toStdString();
    QDeadlineTimer deadline(10000);
    while (checking->orderedLineItems().first() == may1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{may5, may9, may1}));
    EXPECT_EQ(checking->orderedLineItems(), freshlySorted(checking));
    pad.reset();
    QCoreApplication::processEvents();

    // Rolled back, the order is the saved one again.
    may9->transaction()->setDate(dayAt(2024, 4, 1));
    EXPECT_EQ(checking->orderedLineItems().first(), may9);
    context->rollback();
    EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{may5, may9, may1}));
}

// A reopened long register holds its line items as faults: a new line at
// the end reads the rows around its place, an edit of the first line reads
// them all, and either way every balance is the sum so far.
TEST_F(RunningBalanceTest, AReopenedLongRegisterReadsOnlyTheRowsItsBalancesNeed)
{
    checking = account(QStringLiteral("Checking"));
    constexpr int kLines = 1500;
    for (int i = 0; i < kLines; ++i)
        book(checking, dayAt(2020, 1, 1).addDays(i / 3), QByteArray::number(i % 7 - 2).constData());
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    package.reset();

    auto reopen = [&]() -> std::pair<std::shared_ptr<QVTAccountsPackage>, QVTPrimaryAccount *> {
        auto reopened = makeDocumentPackage();
        Error readError;
        EXPECT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &readError));
        auto *read = dynamic_cast<QVTPrimaryAccount *>(
            reopened->managedObjectContext()->executeFetchRequest(FetchRequest(QStringLiteral("PrimaryAccount")), nullptr).value(0));
        return {reopened, read};
    };
    auto loadedCount = [](const QList<QVTLineItem *> &lines) {
        return std::count_if(lines.begin(), lines.end(), [](const QVTLineItem *l) { return !l->isFault(); });
    };
    auto sumsSoFar = [](const QList<QVTLineItem *> &lines) {
        Balances sums;
        Decimal sum(0);
        for (const QVTLineItem *l : lines) {
            sum = sum + l->accountAmount();
            sums.append(sum);
        }
        return sums;
    };

    {
        auto [reopened, read] = reopen();
        ASSERT_TRUE(read);
        const QList<QVTLineItem *> lines = read->orderedLineItems();
        ASSERT_EQ(lines.size(), kLines);
        EXPECT_EQ(loadedCount(lines), 0);
        QVTLineItem *added = read->insertNewTransaction(dayAt(2030, 1, 1));
        added->setTransactionAmount(D("1"));
        // The batches around the order's search for the new line's place,
        // and the last balance before it: not the register.
        EXPECT_LT(loadedCount(lines), kLines / 2);
        EXPECT_TRUE(lines.first()->isFault());
        const QList<QVTLineItem *> now = read->orderedLineItems();
        ASSERT_EQ(now.size(), kLines + 1);
        EXPECT_EQ(now.last(), added);
        EXPECT_EQ(added->runningBalance(), sumsSoFar(now).last());
    }
    {
        auto [reopened, read] = reopen();
        ASSERT_TRUE(read);
        const QList<QVTLineItem *> lines = read->orderedLineItems();
        lines.first()->setTransactionAmount(D("100"));
        EXPECT_EQ(loadedCount(lines), kLines);
        EXPECT_EQ(runningBalances(lines), sumsSoFar(lines));
        EXPECT_EQ(read->totalBalance(), sumsSoFar(lines).last());
    }
}

TEST_F(RunningBalanceTest, UnsavedAndDeletedLineItemsInTheSums)
{
    bookExample();
    Error error;
    ASSERT_TRUE(package->save(&error));
    // Inserted and unsaved, as a scratch pad's forecast holds them.
    QVTLineItem *forecast = book(checking, dayAt(2024, 5, 7), "100");
    EXPECT_TRUE(forecast->isInserted());
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("10"), D("7"), D("107"), D("112")}));

    // Deleted and unsaved: left out of the sums.
    ASSERT_TRUE(package->deleteTransaction(may5->transaction(), &error));
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("10"), D("110"), D("115")}));
    EXPECT_EQ(checking->totalBalance(), D("115"));
    ASSERT_TRUE(package->save(&error));
    EXPECT_EQ(checking->orderedLineItems().size(), 3);
}

TEST_F(RunningBalanceTest, SameDayReorderRenumbersAndMovesTheDayToItsStart)
{
    checking = account(QStringLiteral("Checking"));
    QVTLineItem *a = book(checking, dayAt(2024, 6, 3, 9), "1");
    QVTLineItem *b = book(checking, dayAt(2024, 6, 3, 10), "2");
    QVTLineItem *c = book(checking, dayAt(2024, 6, 3, 11), "3");
    QVTLineItem *other = book(checking, dayAt(2024, 6, 4), "4");
    checking->moveLineItem(a, c, false);
    EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{b, c, a, other}));
    const QDateTime start = package->packageCalendar().startOfDay(dayAt(2024, 6, 3, 9));
    for (QVTLineItem *l : {b, c, a})
        EXPECT_EQ(l->transaction()->date(), start);
    EXPECT_EQ((QList<qint32>{b->intraDaySortIndex(), c->intraDaySortIndex(), a->intraDaySortIndex()}), (QList<qint32>{0, 1, 2}));
    EXPECT_EQ(runningBalances(checking->orderedLineItems()), (Balances{D("2"), D("5"), D("6"), D("10")}));

    // Before: in front of the target.
    checking->moveLineItem(a, b, true);
    EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{a, b, c, other}));
    // A target on another day moves nothing.
    checking->moveLineItem(a, other, true);
    EXPECT_EQ(checking->orderedLineItems(), (QList<QVTLineItem *>{a, b, c, other}));
}

TEST_F(RunningBalanceTest, SuggestedCheckNumbers)
{
    checking = account(QStringLiteral("Checking"));
    EXPECT_EQ(checking->bestTransactionNumber(), 1);
    EXPECT_EQ(checking->nextTransactionNumber(), 1);
    QVTTransactionType *check = package->transactionTypeForIdentifier(QStringLiteral("Check"));
    ASSERT_TRUE(check);
    auto writeCheck = [&](const QDateTime &date, qint64 number) {
        QVTLineItem *l = book(checking, date, "-20");
        l->transaction()->setTransactionType(check);
        l->transaction()->setCheckNumber(number);
    };
    writeCheck(dayAt(2024, 1, 10), 101);
    writeCheck(dayAt(2024, 1, 11), 102);
    writeCheck(dayAt(2024, 1, 12), 103);
    EXPECT_EQ(checking->bestTransactionNumber(), 104);

    // The last entered is 102 while 103 was entered before it, within six months.
    QVTPrimaryAccount *other = account(QStringLiteral("Other"));
    checking = other;
    writeCheck(dayAt(2024, 1, 10), 101);
    writeCheck(dayAt(2024, 1, 11), 103);
    writeCheck(dayAt(2024, 1, 12), 102);
    EXPECT_EQ(checking->bestTransactionNumber(), 104);
    // Numbers on transactions of a type without numbers do not count.
    QVTLineItem *pos = book(checking, dayAt(2024, 1, 13), "-5");
    pos->transaction()->setCheckNumber(500);
    EXPECT_EQ(checking->nextTransactionNumber(), 104);
}

} // namespace

// One day of a register as a person fills it: entries at the day's start
// (a typed date), the opening balance of a new account, a reorder by drag,
// a line item whose date is changed onto the day. The day keeps the order
// of entry, the opening balance first, a reorder where it was put; the
// order and its balances are checked against a list kept alongside and its
// sums, against the store's own sort, and after reopening.
TEST_F(RunningBalanceTest, ADayKeepsTheOrderItsEntriesCameInWithTheOpeningBalanceFirst)
{
    enum Kind { Enter, EnterAtNoon, Opening, OpeningAtNoon, MoveBefore, DateOntoTheDay };
    struct Step
    {
        Kind kind;
        const char *amount = nullptr; // or the positions of a reorder:
        int from = 0, to = 0;         // the day's line item `from` before the one at `to`
    };
    const struct
    {
        const char *name;
        QList<Step> steps;
    } cases[] = {
        {"entries at the start of the day", {{Enter, "-250"}, {Enter, "120"}, {Enter, "-5"}}},
        {"an opening balance made after a buy and a sell", {{Enter, "-250"}, {Enter, "120"}, {Opening, "500"}}},
        {"an opening balance at noon, then a buy and a sell typed for its day",
         {{OpeningAtNoon, "500"}, {Enter, "-250"}, {Enter, "120"}}},
        {"an opening balance at noon made after entries at noon", {{EnterAtNoon, "-250"}, {EnterAtNoon, "120"}, {OpeningAtNoon, "500"}}},
        {"an entry after a reorder", {{Enter, "1"}, {Enter, "2"}, {Enter, "3"}, {MoveBefore, nullptr, 2, 0}, {Enter, "4"}}},
        {"entries after the opening balance went first", {{Enter, "-250"}, {Opening, "500"}, {Enter, "120"}, {Enter, "-30"}}},
        {"a line item dated onto a reordered day", {{Enter, "1"}, {Enter, "2"}, {MoveBefore, nullptr, 1, 0}, {DateOntoTheDay, "-3"}}},
        {"a reorder of the opening balance itself stays", {{Opening, "500"}, {Enter, "-250"}, {MoveBefore, nullptr, 1, 0}, {Enter, "120"}}},
    };
    struct Kept
    {
        QString account;
        QStringList ids;
        Balances sums;
    };
    QList<Kept> kept;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // An account of its own for each case, in one document.
        checking = account(QString::fromLatin1(each.name), 4);
        QVTLineItem *dayBefore = book(checking, dayAt(2026, 3, 1), "7");
        QVTLineItem *dayAfter = book(checking, dayAt(2026, 3, 3, 0), "-1");
        const QDateTime start = dayAt(2026, 3, 2, 0), noon = dayAt(2026, 3, 2, 12);
        QList<QVTLineItem *> day; // the order the day should have
        for (const Step &step : each.steps) {
            switch (step.kind) {
            case Enter:
            case EnterAtNoon:
                day.append(book(checking, step.kind == Enter ? start : noon, step.amount));
                break;
            case Opening:
            case OpeningAtNoon: {
                QVTLineItem *opening = book(checking, step.kind == Opening ? start : noon, step.amount);
                checking->placeLineItemFirstInItsDay(opening);
                day.prepend(opening);
                break;
            }
            case MoveBefore: {
                QVTLineItem *moved = day.at(step.from);
                QVTLineItem *target = day.at(step.to);
                checking->moveLineItem(moved, target, true);
                day.removeOne(moved);
                day.insert(day.indexOf(target), moved);
                break;
            }
            case DateOntoTheDay: {
                QVTLineItem *later = book(checking, dayAt(2026, 3, 9, 0), step.amount);
                later->transaction()->setDate(start);
                day.append(later);
                break;
            }
            }
        }
        const QList<QVTLineItem *> expected = QList<QVTLineItem *>{dayBefore} + day + QList<QVTLineItem *>{dayAfter};
        Balances sums;
        Decimal sum(0);
        for (const QVTLineItem *l : expected) {
            sum = sum + l->accountAmount();
            sums.append(sum);
        }
        EXPECT_EQ(checking->orderedLineItems(), expected);
        EXPECT_EQ(freshlySorted(checking), expected) << "the store sorts as the kept order";
        EXPECT_EQ(runningBalances(checking->orderedLineItems()), sums);
        EXPECT_EQ(checking->totalBalance(), sum);

        QStringList ids;
        for (const QVTLineItem *l : expected)
            ids.append(l->uniqueID());
        kept.append({checking->name(), ids, sums});
    }

    // Read anew from the saved document, and added up from the start there.
    Error error;
    ASSERT_TRUE(package->save(&error)) << error.localizedDescription().toStdString();
    package.reset();
    auto reopened = makeDocumentPackage();
    ASSERT_TRUE(reopened->readFromURL(documentPath(), std::nullopt, &error));
    for (const Kept &each : kept) {
        SCOPED_TRACE(each.account.toStdString());
        QVTPrimaryAccount *read = nullptr;
        for (ManagedObject *o : reopened->managedObjectContext()->executeFetchRequest(FetchRequest(QStringLiteral("PrimaryAccount")), nullptr))
            if (auto *a = dynamic_cast<QVTPrimaryAccount *>(o); a && a->name() == each.account)
                read = a;
        ASSERT_TRUE(read);
        QStringList readIds;
        for (const QVTLineItem *l : read->orderedLineItems())
            readIds.append(l->uniqueID());
        EXPECT_EQ(readIds, each.ids);
        EXPECT_EQ(runningBalances(read->orderedLineItems()), each.sums);
        read->setNeedsBalanceRecalcForDate(QDateTime());
        EXPECT_EQ(runningBalances(read->orderedLineItems()), each.sums) << "a full recalculation agrees";
    }
}
