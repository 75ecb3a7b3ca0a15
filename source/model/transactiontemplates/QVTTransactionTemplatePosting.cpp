// Posting one occurrence of a schedule, moving schedules on, and the two
// passes that post due schedules: when a document opens and in a report's
// scratch pad.
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "transactiontemplates/QVTLineItemTemplate.h"
#include "transactiontemplates/QVTScheduleMatchTemplate.h"
#include "transactiontemplates/QVTTransactionTemplate.h"

#include "primary/QVTAccountTraits.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTLineItem.h"
#include "primary/QVTPrimaryAccount.h"
#include "primary/QVTTransaction.h"
#include "primary/QVTTransactionType.h"

#include "base/QVTFCalendarInterval.h"
#include "base/QVTFLogging.h"
#include "calendar/Calendar.h"
#include "calendar/ZoneDays.h"
#include "calendarstore/CalendarWriteBatch.h"
#include "store/ManagedObjectContext.h"
#include "store/ObjectModel.h"
#include "store/PersistentStoreCoordinator.h"
#include "store/UndoManager.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace mirvo;

namespace {

bool scheduleIsGone(const QVTScheduleMatchTemplate *schedule)
{
    return schedule->isDeleted() || !schedule->managedObjectContext();
}

// The first day of the month `months` after (year, month), then `day - 1`
// days on, so a day past the month's end rolls into the next month.
QDate rolledMonthDate(int year, int month, int day, qint64 months)
{
    const qint64 index = qint64(year) * 12 + (month - 1) + months;
    const qint64 newYear = index >= 0 ? index / 12 : (index - 11) / 12;
    const int newMonth = int(index - newYear * 12) + 1;
    if (newYear < std::numeric_limits<int>::min() || newYear > std::numeric_limits<int>::max())
        return QDate();
    return QDate(int(newYear), newMonth, 1).addDays(day - 1);
}

} // namespace

// What a posting reads of its template, and the legs of its plain posting.
struct QVTTransactionTemplateFeaturePackage::TemplateReading
{
    quint64 changes = 0; // of templates and their lines in the context, when read
    bool read = false;
    QString title;
    QString note;
    std::optional<Decimal> rootAmount; // none for a template without an amount or of 0
    QVTTransactionType *type = nullptr;
    bool numbersChecks = false;
    QList<QVTLineItemTemplate *> lines;
    QList<QVTTransaction::PlainLeg> legs;
};

// One pass over due schedules: the accounts met, by id (none is deleted
// while a pass runs), and the other features, told when the outermost pass
// begins and ends so they may keep what they read at each posting.
struct QVTTransactionTemplateFeaturePackage::Pass
{
    explicit Pass(QVTTransactionTemplateFeaturePackage *owner) : owner(owner), outer(owner->m_pass)
    {
        if (outer)
            return;
        features = owner->listOtherFeatures();
        if (const ManagedObjectContext *context = owner->context())
            lineEntity = context->persistentStoreCoordinator()->model()->entityNamed(QStringLiteral("LineItemTemplate"));
        owner->m_pass = this;
        for (const auto &feature : features)
            feature->schedulePassWillBegin();
    }
    ~Pass()
    {
        if (outer)
            return;
        owner->m_pass = nullptr;
        releaseBalances();
        for (const auto &feature : features)
            feature->schedulePassDidEnd();
    }
    Pass(const Pass &) = delete;
    Pass &operator=(const Pass &) = delete;

    // A pass posts many occurrences into each account: its running balances
    // are recalculated once, from the earliest date posted, when the pass
    // ends, instead of after every posting. A feature that reads them
    // meanwhile settles them first (QVTPrimaryAccount::settleBalances).
    void holdBalances(QVTPrimaryAccount *account)
    {
        if (std::find(heldBalances.begin(), heldBalances.end(), account) != heldBalances.end())
            return;
        account->beginBalanceChanges();
        // The account's kept order is made now, from its saved line items:
        // the postings then join it in place. Made only at the end, it
        // would have to judge every posting of the pass as a fetch does.
        account->orderedLineItems();
        heldBalances.push_back(account);
    }
    // Called by a pass before it lets undo record again: the recalculation
    // is part of the postings, not an edit of the user's.
    void releaseBalances()
    {
        for (QVTPrimaryAccount *account : std::exchange(heldBalances, {}))
            account->endBalanceChanges();
    }

    // The accounts met, by id, and in front of them the account each
    // schedule or line named when it was last asked: a hit there compares
    // the id it names now instead of hashing it.
    template<typename Account, typename Namer>
    struct Accounts
    {
        struct Named
        {
            QString id;
            Account *account = nullptr;
        };

        template<typename Find>
        Account *namedBy(const Namer &namer, Find find)
        {
            const QString id = namer.accountID();
            Named &named = byNamer[&namer];
            if (named.id.isNull() || named.id != id) {
                auto found = byID.constFind(id);
                if (found == byID.constEnd())
                    found = byID.insert(id, find(namer));
                named = {id, *found};
            }
            return named.account;
        }

        QHash<QString, Account *> byID;
        QHash<const Namer *, Named> byNamer;
    };

    QVTTransactionTemplateFeaturePackage *owner;
    Pass *outer;
    Features features;
    Accounts<QVTPrimaryAccount, QVTScheduleMatchTemplate> sourceAccounts;
    Accounts<QVTAccount, QVTLineItemTemplate> lineAccounts;
    std::vector<QVTPrimaryAccount *> heldBalances; // a few: the schedules' accounts
    // Node-based: a reading stays where it is while others are added.
    std::unordered_map<const QVTTransactionTemplate *, TemplateReading> templates;
    const EntityDescription *lineEntity = nullptr;
};

const QVTTransactionTemplateFeaturePackage::Features &QVTTransactionTemplateFeaturePackage::otherFeatures(Features &storage) const
{
    if (m_pass)
        return m_pass->features;
    storage = listOtherFeatures();
    return storage;
}

QVTPrimaryAccount *QVTTransactionTemplateFeaturePackage::postingAccount(const QVTTransactionTemplate &transactionTemplate) const
{
    const QVTScheduleMatchTemplate *earliest = transactionTemplate.nextDateMatch();
    if (!earliest)
        return nullptr;
    return scheduleAccount(*earliest);
}

QVTPrimaryAccount *QVTTransactionTemplateFeaturePackage::scheduleAccount(const QVTScheduleMatchTemplate &schedule) const
{
    if (!m_pass)
        return schedule.account();
    return m_pass->sourceAccounts.namedBy(schedule, [](const QVTScheduleMatchTemplate &s) { return s.account(); });
}

QVTAccount *QVTTransactionTemplateFeaturePackage::lineAccount(const QVTLineItemTemplate &line) const
{
    if (!m_pass)
        return line.account();
    return m_pass->lineAccounts.namedBy(line, [](const QVTLineItemTemplate &l) { return l.account(); });
}

QDateTime QVTTransactionTemplateFeaturePackage::nextDateAfterStep(const Calendar &calendar, const QDateTime &date,
                                                                  qint32 repeatInterval, quint64 repeatMultiplier)
{
    if (!date.isValid())
        return QDateTime();
    const std::optional<qint64> next =
        nextMillisecondsAfterStep(calendar, date.toMSecsSinceEpoch(), repeatInterval, repeatMultiplier);
    return next ? QDateTime::fromMSecsSinceEpoch(*next, Qt::UTC) : QDateTime();
}

std::optional<qint64> QVTTransactionTemplateFeaturePackage::nextMillisecondsAfterStep(const Calendar &calendar, qint64 date,
                                                                                      qint32 repeatInterval,
                                                                                      quint64 repeatMultiplier)
{
    const QTimeZone zone = calendar.timeZone();
    const QDate day = ZoneDays::date(zone, date);
    // A multiplier of 0 or an unknown interval would leave the date where
    // it is and post the same day for ever.
    const qint64 m = qint64(std::clamp<quint64>(repeatMultiplier, 1, quint64(std::numeric_limits<qint32>::max())));
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth); // one calendar conversion for the three
    QDate next;
    switch (repeatInterval) {
    case QVTFCalendarIntervalWeek:
        next = day.addDays(7 * m);
        break;
    case QVTFCalendarIntervalTwoWeeks:
        next = day.addDays(14 * m);
        break;
    case QVTFCalendarIntervalQuarter:
        next = rolledMonthDate(year, month, dayOfMonth, 3 * m);
        break;
    case QVTFCalendarIntervalYear:
        next = rolledMonthDate(year, month, dayOfMonth, 12 * m);
        break;
    case QVTFCalendarIntervalDay:
        next = day.addDays(m);
        break;
    case QVTFCalendarIntervalMonth:
    default:
        next = rolledMonthDate(year, month, dayOfMonth, m);
        break;
    }
    return ZoneDays::startOfDay(zone, next);
}

const QVTTransactionTemplateFeaturePackage::TemplateReading &
QVTTransactionTemplateFeaturePackage::readTemplate(const QVTTransactionTemplate &transactionTemplate) const
{
    // Called inside a pass only (every posting makes one). Postings change
    // schedules, never templates; a feature that re-splits a payment or
    // points a line elsewhere changes a template or a line, which any
    // change count of the two entities shows.
    const ManagedObjectContext *context = transactionTemplate.managedObjectContext();
    const quint64 changes = context ? context->changeCountOfObjectsOf(transactionTemplate.entity())
                                          + context->changeCountOfObjectsOf(m_pass->lineEntity)
                                    : 0;
    TemplateReading &reading = m_pass->templates[&transactionTemplate];
    if (reading.read && reading.changes == changes)
        return reading;
    reading = TemplateReading();
    reading.title = transactionTemplate.title();
    reading.note = transactionTemplate.note();
    const std::optional<Decimal> amount = transactionTemplate.amount();
    if (amount && !amount->isNaN() && !amount->isZero())
        reading.rootAmount = amount;
    reading.type = transactionTemplate.transactionType();
    reading.numbersChecks = reading.type && reading.type->identifier() == QLatin1String("Check");
    reading.lines = transactionTemplate.orderedLineItems();
    reading.legs.reserve(reading.lines.size());
    for (const QVTLineItemTemplate *line : std::as_const(reading.lines))
        reading.legs.append({lineAccount(*line), line->transactionAmount().value_or(Decimal(0)),
                             reading.lines.size() > 1 ? std::optional<QString>(line->memo()) : std::nullopt});
    reading.changes = changes;
    reading.read = true;
    return reading;
}

QVTLineItem *QVTTransactionTemplateFeaturePackage::insertPlainPosting(QVTPrimaryAccount *account, const QDateTime &date,
                                                                      const TemplateReading &reading) const
{
    if (reading.legs.isEmpty())
        return nullptr;
    // Where the editing bracket of a posting puts a difference: a single
    // line into a category (or none) takes it when the template fixes the
    // amount; otherwise the account's line balances the template's lines.
    const qsizetype absorbing =
        reading.legs.size() == 1 && reading.rootAmount && qvtAccountRoleOf(reading.legs.first().account) != 1 ? 0 : -1;
    return account->insertNewPlainTransaction(date, reading.rootAmount.value_or(Decimal(0)), reading.legs, absorbing,
                                              reading.type);
}

QVTLineItem *QVTTransactionTemplateFeaturePackage::insertLineItemFromTemplate(QVTScheduleMatchTemplate *schedule)
{
    if (!schedule || scheduleIsGone(schedule))
        return nullptr;
    // A posting alone looks its accounts up once too (the event of the next
    // date names the schedule's account again).
    const Pass pass(this);
    QVTTransactionTemplate *transactionTemplate = schedule->transactionTemplate();
    QVTPrimaryAccount *account = transactionTemplate ? postingAccount(*transactionTemplate) : nullptr;
    if (!account) {
        // Moving on without a transaction would lose the occurrence: the
        // schedule waits until it has an account again.
        qCWarning(qvtfLogCategory) << "we don't have an account for template, the template should be deleted";
        return nullptr;
    }
    if (!transactionTemplateWillInstantiateInAccount(transactionTemplate, account))
        return nullptr;

    m_pass->holdBalances(account);
    // Read after the features were asked: the loans feature re-splits the
    // payment there.
    const TemplateReading &reading = readTemplate(*transactionTemplate);
    const QDateTime date = schedule->nextDate();
    const std::optional<Decimal> rootAmount = reading.rootAmount;
    const QList<QVTLineItemTemplate *> lines = reading.lines;
    QVTTransactionType *type = reading.type;
    QVTLineItem *lineItem = insertPlainPosting(account, date, reading);
    const bool plain = lineItem != nullptr;
    if (!lineItem)
        lineItem = account->insertNewTransaction(date);
    QVTTransaction *transaction = lineItem ? lineItem->transaction() : nullptr;
    if (!transaction)
        return nullptr;
    transaction->setTitleAndNote(reading.title, reading.note);
    if (!plain || !date.isValid()) // a plain transaction is made on its date
        transaction->setDate(date);
    if (type) {
        if (!plain)
            transaction->setTransactionType(type);
        if (reading.numbersChecks)
            transaction->setCheckNumber(account->nextTransactionNumber());
    }
    if (!plain) {
        transaction->beginEditing();
        if (rootAmount)
            lineItem->setTransactionAmount(rootAmount);
        const QList<QVTLineItem *> siblings = lineItem->orderedSiblingLineItems();
        if (lines.size() == 1 && !siblings.isEmpty()) {
            QVTLineItem *other = siblings.last();
            other->setAccount(lineAccount(*lines.first()));
            other->setTransactionAmount(lines.first()->transactionAmount());
        } else if (lines.size() > 1 && !siblings.isEmpty()) {
            transaction->clearEditingHistory();
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QVTLineItem *target = i == 0 ? siblings.last() : transaction->insertNewLineItem();
                if (!target)
                    continue;
                target->setAccountAmount(lines[i]->transactionAmount());
                target->setAccount(lineAccount(*lines[i]));
                target->setMemo(lines[i]->memo());
            }
        }
        transaction->endEditingWithFixupLineItem(lineItem);
    }

    scheduleMatchTemplateDidCreateLineItem(schedule, lineItem);
    return lineItem;
}

void QVTTransactionTemplateFeaturePackage::scheduleMatchTemplateDidCreateLineItem(QVTScheduleMatchTemplate *schedule,
                                                                                  QVTLineItem *lineItem)
{
    if (!schedule || scheduleIsGone(schedule))
        return;
    const bool unlimited = schedule->unlimitedRepeat();
    const quint64 posts = schedule->numberOfPosts();
    if (unlimited || posts > 0) {
        QVTAccountsPackage *package = accountsPackage();
        if (const std::optional<qint64> date = schedule->nextDateMilliseconds()) {
            const std::optional<qint64> next =
                nextMillisecondsAfterStep(package ? package->packageCalendar() : Calendar::current(), *date,
                                          schedule->repeatInterval(), schedule->repeatMultiplier());
            if (next)
                schedule->setNextDateMilliseconds(*next);
        }
    }
    if (unlimited) {
        fixupExternalCalendarEventForPostedLineItem(lineItem, schedule);
        return;
    }
    if (posts > 1) {
        schedule->setNumberOfPosts(posts - 1);
        fixupExternalCalendarEventForPostedLineItem(lineItem, schedule);
        return;
    }
    // The last counted posting: its event stays behind as the record of
    // the posting, and nothing is left showing a date that never comes.
    schedule->setNumberOfPosts(0);
    fixupExternalCalendarEventForPostedLineItem(lineItem, schedule, true);
    deleteMatchTemplate(schedule);
}

namespace {

// The schedules of a pass, earliest next date first (the walk's order among
// equal dates). Posting in date order across schedules appends each posting
// at the end of its account, so running balances are extended rather than
// recomputed, and check numbers and loan balances follow the dates.
class ScheduleQueue
{
public:
    void push(QVTScheduleMatchTemplate *schedule, qsizetype order)
    {
        m_heap.push_back({schedule->nextDateMilliseconds().value_or(std::numeric_limits<qint64>::min()), order, schedule});
        std::push_heap(m_heap.begin(), m_heap.end(), later);
    }
    bool isEmpty() const { return m_heap.empty(); }
    QVTScheduleMatchTemplate *pop(qsizetype *order)
    {
        std::pop_heap(m_heap.begin(), m_heap.end(), later);
        const Entry entry = m_heap.back();
        m_heap.pop_back();
        *order = entry.order;
        return entry.schedule;
    }

private:
    struct Entry {
        qint64 date; // kept milliseconds: compared at every step of the heap
        qsizetype order;
        QVTScheduleMatchTemplate *schedule;
    };
    static bool later(const Entry &a, const Entry &b)
    {
        return a.date != b.date ? a.date > b.date : a.order > b.order;
    }
    std::vector<Entry> m_heap;
};

// Postings a pass makes are not the user's edits: undoing them would only
// bring them back at the next pass.
class PassUndoPause
{
public:
    explicit PassUndoPause(ManagedObjectContext *context) : m_pause(pausedUndoManager(context)) {}

private:
    // Changes made before the pass are processed first, so they stay an
    // undo step of their own.
    static UndoManager *pausedUndoManager(ManagedObjectContext *context)
    {
        UndoManager *undo = context ? context->undoManager() : nullptr;
        if (undo)
            context->processPendingChanges();
        return undo;
    }

    UndoRegistrationPause m_pause;
};

} // namespace

QVTTransactionTemplateFeaturePackage::DuePostings QVTTransactionTemplateFeaturePackage::postOverdueScheduledTransactions(const QDateTime &now)
{
    DuePostings result;
    Pass pass(this);
    // The pass reads each event file once, and its calendar events are
    // made durable together when it ends.
    std::optional<CalendarWriteBatch> events;
    if (ownsCalendarEvents()) {
        events.emplace(QVTScheduleMatchTemplate::calendarStore().rootPath());
        syncScheduleMatchTemplatesWithExternalCalendar();
    }
    ScheduleQueue queue;
    qsizetype order = 0;
    for (QVTScheduleMatchTemplate *schedule : orderedOverdueScheduledMatchTemplates(now)) {
        if (scheduleIsGone(schedule))
            continue;
        if (schedule->hasReminderNotification())
            result.forConfirmation.append(schedule);
        else
            queue.push(schedule, order++);
    }
    const PassUndoPause pause(context());
    const qint64 nowMilliseconds = now.toMSecsSinceEpoch();
    while (!queue.isEmpty()) {
        qsizetype place = 0;
        QVTScheduleMatchTemplate *schedule = queue.pop(&place);
        const std::optional<qint64> before = schedule->nextDateMilliseconds();
        QVTLineItem *lineItem = insertLineItemFromTemplate(schedule);
        if (!lineItem)
            continue;
        result.posted.append(lineItem);
        if (scheduleIsGone(schedule))
            continue;
        const std::optional<qint64> next = schedule->nextDateMilliseconds();
        if (!next || *next <= 0) {
            qCWarning(qvtfLogCategory).noquote() << QStringLiteral("the schedule of \"%1\" is dated %2; it is posted no further")
                                                        .arg(lineItem->transaction()->title(),
                                                             schedule->nextDate().toString(Qt::ISODate));
            continue;
        }
        // Again while due; a posting that did not move the date would post
        // the same day for ever. (One that has lost its template or account
        // since is dropped when its turn comes, as at the start.)
        if (*next <= nowMilliseconds && (!before || *next > *before))
            queue.push(schedule, place);
    }
    pass.releaseBalances();
    return result;
}

qsizetype QVTTransactionTemplateFeaturePackage::postScheduledTransactionsThroughDate(const QDateTime &end)
{
    qsizetype posted = 0;
    Pass pass(this);
    ScheduleQueue queue;
    qsizetype order = 0;
    for (QVTScheduleMatchTemplate *schedule : orderedScheduledMatchTemplates())
        if (!scheduleIsGone(schedule) && schedule->nextDate().isValid() && schedule->nextDate() <= end)
            queue.push(schedule, order++);
    const PassUndoPause pause(context());
    const qint64 endMilliseconds = end.toMSecsSinceEpoch();
    while (!queue.isEmpty()) {
        qsizetype place = 0;
        QVTScheduleMatchTemplate *schedule = queue.pop(&place);
        const std::optional<qint64> before = schedule->nextDateMilliseconds();
        if (!insertLineItemFromTemplate(schedule))
            continue;
        ++posted;
        if (scheduleIsGone(schedule))
            continue;
        const std::optional<qint64> next = schedule->nextDateMilliseconds();
        if (next && (!before || *next > *before) && *next <= endMilliseconds)
            queue.push(schedule, place);
    }
    pass.releaseBalances();
    return posted;
}
