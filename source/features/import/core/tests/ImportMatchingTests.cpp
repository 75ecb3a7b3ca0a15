// Matching pending items with an account's existing line items, in a real
// document: the window, signs and check numbers, the index against the
// match template on every pair, and one counterpart per existing item.
#include "LedgerTestSupport.h"

#include "QVTImportMatching.h"

#include "calendar/Calendar.h"

#include <QRandomGenerator>

using mirvo::Decimal;

namespace {

// Keeps the clock reading and attaches the zone instead of converting an instant.
// "2025-03-06T00:00:00" with New York is midnight there, whatever zone the machine runs in.
QDateTime at(const char *text, const QTimeZone &zone = QTimeZone::utc())
{
    const QDateTime local = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    return QDateTime(local.date(), local.time(), zone);
}

class ImportMatchingTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        checking = account(QStringLiteral("Checking"));
    }

    // Books a line in the checking account. Without a check number the transaction has none
    // stored, which is not the same as a stored -1.
    QVTLineItem *existing(const QDateTime &date, const char *amount, std::optional<qint64> checkNumber = std::nullopt)
    {
        QVTLineItem *line = book(checking, date, amount);
        line->transaction()->setCheckNumber(checkNumber);
        // The date is cleared explicitly after booking, so the line is undated whatever the
        // booking helper made of an invalid date.
        if (!date.isValid())
            line->transaction()->setDateValue(QStringLiteral("date"), QDateTime());
        return line;
    }

    // What the index, the direct test and the template say for the keys.
    void expectAllAgree(const QVTImportMatchIndex &index, const QVTImportMatchKeys &keys)
    {
        // The binary search below needs these positions in ascending order, so an unsorted answer
        // from the index would show up as a disagreement too.
        const std::vector<qsizetype> positions = index.matchingPositions(keys);
        // Goes over every candidate and not just the hits, so a match the index missed is found as
        // well as one it gave wrongly.
        for (qsizetype i = 0; i < index.candidates().size(); ++i) {
            QVTLineItem *candidate = index.candidates()[i];
            const bool byTemplate = QVTImportMatching::lineItemMatches(*candidate, keys);
            const bool byIndex = std::binary_search(positions.begin(), positions.end(), i);
            ASSERT_EQ(byTemplate, byIndex) << "candidate " << i << " date "
                                           << candidate->transaction()->date().toString(Qt::ISODate).toStdString();
            ASSERT_EQ(byTemplate, qvtLineItemMatchesKeys(*candidate, keys)) << "candidate " << i;
        }
    }

    QVTPrimaryAccount *checking = nullptr;
};

TEST_F(ImportMatchingTest, WindowReachesFourDaysAndTwelveHoursEachWayEndsIncluded)
{
    const mirvo::Calendar utc(QTimeZone::utc());
    const mirvo::Calendar newYork(QTimeZone("America/New_York"));
    const QTimeZone ny("America/New_York");
    // From noon on 10 March, 4 days and 12 hours back is midnight on 6 March, and forward it is
    // midnight on 15 March. In 2025 a plain 108 hours back from New York noon on 10 March would
    // reach 23:00 on 5 March and let 23:30 in; forward from noon on 7 March it would reach 01:00
    // on 12 March and let 00:30 in. Both must be refused.
    struct Case {
        const char *pending;
        const char *existing;
        bool newYorkZone;
        bool matches;
    } cases[] = {
        {"2024-03-10T12:00:00", "2024-03-06T00:00:00", false, true},  // the window's first instant
        {"2024-03-10T12:00:00", "2024-03-05T23:59:00", false, false},
        {"2024-03-10T12:00:00", "2024-03-15T00:00:00", false, true},  // its last
        {"2024-03-10T12:00:00", "2024-03-15T00:01:00", false, false},
        // Daylight-saving time starts on 9 March 2025 in New York: the window
        // is counted in calendar days and hours there, not in 108 hours.
        {"2025-03-10T12:00:00", "2025-03-06T00:00:00", true, true},
        {"2025-03-10T12:00:00", "2025-03-05T23:30:00", true, false},
        {"2025-03-07T12:00:00", "2025-03-12T00:00:00", true, true},
        {"2025-03-07T12:00:00", "2025-03-12T00:30:00", true, false},
    };
    for (const Case &c : cases) {
        const QTimeZone zone = c.newYorkZone ? ny : QTimeZone::utc();
        QVTLineItem *line = existing(at(c.existing, zone), "-25.00");
        // The index holds this case's line alone, so lines booked for earlier cases cannot add
        // matches although they stay in the account.
        const QVTImportMatchIndex index({line});
        // The dates and the calendar have to use the same zone, as the window is counted in the
        // calendar's days. The -1 stands for a pending item without a check number.
        const QVTImportMatchKeys keys =
            QVTImportMatchKeys::forValues(at(c.pending, zone), D("-25"), -1, c.newYorkZone ? newYork : utc);
        EXPECT_EQ(QVTImportMatching::lineItemMatches(*line, keys), c.matches) << c.pending << " / " << c.existing;
        EXPECT_EQ(index.matchingLineItems(keys).size(), c.matches ? 1 : 0) << c.pending << " / " << c.existing;
    }
}

TEST_F(ImportMatchingTest, AmountsMatchExactlyWithTheirSignAndCheckNumbersWhateverDateAndAmount)
{
    const mirvo::Calendar calendar(QTimeZone::utc());
    QVTLineItem *deposit = existing(dayAt(2024, 5, 2), "25.00");
    QVTLineItem *withdrawal = existing(dayAt(2024, 5, 2), "-25.0");
    // More than a year away and with an amount no case asks for, so only its number can bring it
    // in.
    QVTLineItem *check = existing(dayAt(2023, 1, 1), "-999", 101);
    QVTLineItem *markedMinusOne = existing(dayAt(2022, 1, 1), "-1", -1);
    // Has the amount of the first case but no date. It is missing from that case's expected list,
    // since the amount alone is not enough.
    QVTLineItem *undated = existing(QDateTime(), "-25.00");
    const QVTImportMatchIndex index({deposit, withdrawal, check, markedMinusOne, undated});
    struct Case {
        const char *amount;
        qint64 checkNumber;
        QList<QVTLineItem *> expected;
    } cases[] = {
        {"-25.00", -1, {withdrawal, markedMinusOne}}, // -25.0 is -25.00; -1 only matches a stored -1
        {"25", 7, {deposit}},
        {"-40", 101, {check}},
        {"-40", 7, {}},
    };
    // Expected lists are in index order. In the second case number 7 is stored nowhere, yet the
    // deposit matches by date and amount; in the third the check matches by number alone, against
    // both date and amount.
    for (const Case &c : cases) {
        const QVTImportMatchKeys keys = QVTImportMatchKeys::forValues(dayAt(2024, 5, 1), D(c.amount), c.checkNumber, calendar);
        EXPECT_EQ(index.matchingLineItems(keys), c.expected) << c.amount << " #" << c.checkNumber;
        expectAllAgree(index, keys);
    }
    // An undated transaction is in no window: it no longer stands for every item.
    EXPECT_FALSE(QVTImportMatching::lineItemMatches(
        *undated, QVTImportMatchKeys::forValues(dayAt(2024, 5, 1), D("-25"), -1, calendar)));
}

TEST_F(ImportMatchingTest, IndexAnswersAsTheTemplateOnRandomPairs)
{
    // The fixed seed gives the same pairs on every run, so a failure can be repeated.
    QRandomGenerator random(20240517);
    const mirvo::Calendar calendar(QTimeZone("America/New_York"));
    const char *amounts[] = {"-25.00", "25.00", "-3.10", "0", "-1000.01", "12.5"};
    // Dates fall on 480 half-hour steps, ten days from 1 March 2025, and so cross the New York
    // clock change on 9 March. Two dates 216 steps apart on one side of it lie exactly 4 days and
    // 12 hours apart, on the window's edge.
    const QDateTime base = dayAt(2025, 3, 1);
    QList<QVTLineItem *> candidates;
    for (int i = 0; i < 150; ++i) {
        const bool dated = random.bounded(12) != 0;
        const QDateTime date = base.addSecs(qint64(random.bounded(20 * 24)) * 1800);
        std::optional<qint64> number;
        // About one line in four gets a number, from -1 to 3. The keys below draw from the same
        // range, so equal numbers and the stored -1 both come up.
        if (random.bounded(4) == 0)
            number = qint64(random.bounded(5)) - 1;
        candidates.append(existing(dated ? date : QDateTime(), amounts[random.bounded(6)], number));
    }
    const QVTImportMatchIndex index(candidates);
    for (int i = 0; i < 120; ++i) {
        const QDateTime date = base.addSecs(qint64(random.bounded(20 * 24)) * 1800);
        const qint64 number = qint64(random.bounded(5)) - 1;
        const QVTImportMatchKeys keys = QVTImportMatchKeys::forValues(date, D(amounts[random.bounded(6)]), number, calendar);
        expectAllAgree(index, keys);
        // The assertions in the helper return only from the helper. Without this check the loop
        // would go on through the remaining rounds after a failure.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ImportMatchingTest, EachExistingItemCountersAtMostOnePendingItem)
{
    const mirvo::Calendar calendar(QTimeZone::utc());
    // Register order: the earlier coffee first.
    QVTLineItem *earlier = existing(dayAt(2024, 6, 1), "-3.50");
    QVTLineItem *later = existing(dayAt(2024, 6, 2), "-3.50");
    const QVTImportMatchIndex index({earlier, later});

    // The pending items go into a separate account for each count, named "Card 2" or "Card 3", and
    // are never part of the index.
    auto pendingItems = [&](int count) {
        QList<QVTLineItem *> items;
        QVTPrimaryAccount *card = account(QStringLiteral("Card %1").arg(count));
        for (int i = 0; i < count; ++i)
            items.append(book(card, dayAt(2024, 6, 2), "-3.50"));
        return items;
    };
    const QDateTime now = dayAt(2024, 6, 10);
    const QList<QVTLineItem *> two = pendingItems(2);
    // Counterparts stand at the positions of their pending items. The first takes the line of its
    // own day although that comes second in the index; the second gets the one still free.
    EXPECT_EQ(qvtMatchPendingLineItems(two, index, calendar, now).counterparts, (QList<QVTLineItem *>{later, earlier}));
    const QList<QVTLineItem *> three = pendingItems(3);
    EXPECT_EQ(qvtMatchPendingLineItems(three, index, calendar, now).counterparts,
              (QList<QVTLineItem *>{later, earlier, nullptr}));
    // With a single candidate the second pending item gets null rather than sharing it.
    const QVTImportMatchIndex one({later});
    EXPECT_EQ(qvtMatchPendingLineItems(two, one, calendar, now).counterparts, (QList<QVTLineItem *>{later, nullptr}));
}

TEST_F(ImportMatchingTest, PendingItemWithoutDateIsMatchedAsOfNow)
{
    const mirvo::Calendar calendar(QTimeZone::utc());
    QVTLineItem *recent = existing(dayAt(2024, 6, 9), "-8");
    // Booked on 1 January and then stripped of its date. January is far outside the window around
    // 9 June, so the match below can only come from the date passed in as now.
    QVTLineItem *pending = book(account(QStringLiteral("Card")), dayAt(2024, 1, 1), "-8");
    pending->transaction()->setDateValue(QStringLiteral("date"), QDateTime());
    const QVTImportMatchKeys keys = QVTImportMatchKeys::forPendingLineItem(*pending, calendar, dayAt(2024, 6, 10));
    EXPECT_EQ(keys.date, dayAt(2024, 6, 10));
    EXPECT_EQ(keys.checkNumber, -1);
    EXPECT_TRUE(qvtLineItemMatchesKeys(*recent, keys));
}

} // namespace
