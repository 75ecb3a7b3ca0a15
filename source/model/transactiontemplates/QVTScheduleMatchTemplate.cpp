/*
 * Reads and writes a schedule's posting fields and fetches the schedules of a context in date
 * order. The accessors work through property descriptions kept per entity, and give a usable
 * default where a stored number is missing or, for counts, negative. Both fetches run through one
 * helper, which logs a failure instead of passing it on. The account is kept only as an id, so it
 * is resolved through the accounts package at each request.
 */
#include "transactiontemplates/QVTScheduleMatchTemplate.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFLogging.h"
#include "store/EntityKeys.h"
#include "store/ManagedObjectContext.h"

#include <algorithm>
#include <limits>

namespace {

// The keys a pass reads at every posting, looked up once per entity.
struct ScheduleKeys
{
    explicit ScheduleKeys(const mirvo::EntityDescription *e = nullptr)
        : nextDate(mirvo::keyNamed(e, QStringLiteral("nextDate")))
        , repeatInterval(mirvo::keyNamed(e, QStringLiteral("repeatInterval")))
        , repeatMultiplier(mirvo::keyNamed(e, QStringLiteral("repeatMultiplier")))
        , numberOfPosts(mirvo::keyNamed(e, QStringLiteral("numberOfPosts")))
        , unlimitedRepeat(mirvo::keyNamed(e, QStringLiteral("unlimitedRepeat")))
    {
    }

    const mirvo::PropertyDescription *nextDate, *repeatInterval, *repeatMultiplier, *numberOfPosts, *unlimitedRepeat;
};

const ScheduleKeys &keysOf(const QVTScheduleMatchTemplate *schedule)
{
    return mirvo::entityKeys<ScheduleKeys>(schedule->entity());
}

// The stored column is 32 bits wide.
qint64 clampedToStored(quint64 value)
{
    // The limit is applied while the value is still unsigned, so a huge count cannot turn negative
    // in the cast: 3000000000 is stored as 2147483647, and 12 stays 12.
    return qint64(std::min<quint64>(value, quint64(std::numeric_limits<qint32>::max())));
}

quint64 storedUnsigned(const std::optional<qint64> &value)
{
    // A missing, zero or negative number reads as 0. Without the sign test a stored -1 would
    // become 18446744073709551615.
    return value && *value > 0 ? quint64(*value) : 0;
}

QList<QVTScheduleMatchTemplate *> fetchSchedules(mirvo::ManagedObjectContext *context, const mirvo::Predicate &predicate)
{
    QList<QVTScheduleMatchTemplate *> schedules;
    if (!context)
        return schedules;
    mirvo::Error error;
    const mirvo::FetchRequest request(QStringLiteral("ScheduleMatchTemplate"), predicate,
                                      {mirvo::SortDescriptor{QStringLiteral("nextDate")}});
    const QList<mirvo::ManagedObject *> found = context->executeFetchRequest(request, &error);
    // A failure is only logged and the code goes on with whatever was returned, so a caller cannot
    // tell a failed fetch from a context without schedules.
    if (error)
        qCWarning(qvtfLogCategory) << "schedule fetch error" << error.localizedDescription();
    schedules.reserve(found.size());
    // Appending in fetch order keeps the sort by date; objects of another class are dropped.
    for (mirvo::ManagedObject *object : found)
        if (auto *schedule = dynamic_cast<QVTScheduleMatchTemplate *>(object))
            schedules.append(schedule);
    return schedules;
}

} // namespace

QList<QVTScheduleMatchTemplate *> QVTScheduleMatchTemplate::orderedScheduleMatchTemplatesInContext(mirvo::ManagedObjectContext *context)
{
    return fetchSchedules(context, mirvo::Predicate());
}

QList<QVTScheduleMatchTemplate *>
QVTScheduleMatchTemplate::orderedOverdueScheduleMatchTemplatesInContext(mirvo::ManagedObjectContext *context, const QDateTime &now)
{
    return fetchSchedules(context, mirvo::Predicate::parse(QStringLiteral("nextDate <= %@"), {now}));
}

QDateTime QVTScheduleMatchTemplate::nextDate() const
{
    return dateValue(keysOf(this).nextDate);
}

std::optional<qint64> QVTScheduleMatchTemplate::nextDateMilliseconds() const
{
    return dateMilliseconds(keysOf(this).nextDate);
}

void QVTScheduleMatchTemplate::setNextDate(const QDateTime &date)
{
    setDateValue(keysOf(this).nextDate, date);
}

void QVTScheduleMatchTemplate::setNextDateMilliseconds(qint64 milliseconds)
{
    setDateMilliseconds(keysOf(this).nextDate, milliseconds);
}

bool QVTScheduleMatchTemplate::unlimitedRepeat() const
{
    return boolValue(keysOf(this).unlimitedRepeat).value_or(false);
}

QVTPrimaryAccount *QVTScheduleMatchTemplate::account() const
{
    QVTAccountsPackage *package = accountsPackage();
    const QString id = accountID();
    // An empty id stands for no account and never reaches the lookup.
    return package && !id.isEmpty() ? package->primaryAccountForId(id) : nullptr;
}

void QVTScheduleMatchTemplate::setAccount(const QVTPrimaryAccount *account)
{
    // Null is stored as an empty id, which account() reads back as null.
    setAccountID(account ? account->uniqueID() : QString());
}

QVTFCalendarIntervalType QVTScheduleMatchTemplate::repeatInterval() const
{
    // Only a missing number becomes the month. Any other is taken as the enum value directly, so
    // the enum's numbers are part of the stored data and must not be renumbered.
    return QVTFCalendarIntervalType(integerValue(keysOf(this).repeatInterval).value_or(QVTFCalendarIntervalMonth));
}

void QVTScheduleMatchTemplate::setRepeatInterval(QVTFCalendarIntervalType interval)
{
    setIntegerValue(keysOf(this).repeatInterval, qint64(interval));
}

quint64 QVTScheduleMatchTemplate::repeatMultiplier() const
{
    return storedUnsigned(integerValue(keysOf(this).repeatMultiplier));
}

void QVTScheduleMatchTemplate::setRepeatMultiplier(quint64 multiplier)
{
    setIntegerValue(keysOf(this).repeatMultiplier, clampedToStored(multiplier));
}

quint64 QVTScheduleMatchTemplate::numberOfPosts() const
{
    return storedUnsigned(integerValue(keysOf(this).numberOfPosts));
}

void QVTScheduleMatchTemplate::setNumberOfPosts(quint64 posts)
{
    setIntegerValue(keysOf(this).numberOfPosts, clampedToStored(posts));
}
