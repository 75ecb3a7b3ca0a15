#pragma once

#include "transactiontemplates/QVTMatchTemplate.h"

#include "base/QVTFCalendarInterval.h"

#include <QDateTime>

class QVTPrimaryAccount;

// A schedule: posts its template into one source account at repeating dates.
class QVTScheduleMatchTemplate : public QVTMatchTemplate
{
public:
    QString accountID() const { return stringValue(QStringLiteral("accountID")); }
    void setAccountID(const QString &accountID) { setStringValue(QStringLiteral("accountID"), accountID); }
    // Looked up on each request; null when the account is gone.
    QVTPrimaryAccount *account() const;
    void setAccount(const QVTPrimaryAccount *account);

    QDateTime nextDate() const { return dateValue(QStringLiteral("nextDate")); }
    void setNextDate(const QDateTime &date) { setDateValue(QStringLiteral("nextDate"), date); }
    QVTFCalendarIntervalType repeatInterval() const;
    void setRepeatInterval(QVTFCalendarIntervalType interval);
    // Stored as 32-bit numbers; larger values are clamped.
    quint64 repeatMultiplier() const;
    void setRepeatMultiplier(quint64 multiplier);
    quint64 numberOfPosts() const;
    void setNumberOfPosts(quint64 posts);
    bool unlimitedRepeat() const { return boolValue(QStringLiteral("unlimitedRepeat")).value_or(false); }
    void setUnlimitedRepeat(bool unlimited) { setBoolValue(QStringLiteral("unlimitedRepeat"), unlimited); }
    bool hasReminderNotification() const { return boolValue(QStringLiteral("hasReminderNotification")).value_or(false); }
    void setHasReminderNotification(bool reminder) { setBoolValue(QStringLiteral("hasReminderNotification"), reminder); }
    QString externalCalendarEventID() const { return stringValue(QStringLiteral("externalCalendarEventID")); }
    void setExternalCalendarEventID(const QString &id) { setStringValue(QStringLiteral("externalCalendarEventID"), id); }
    QDateTime externalCalendarNextDate() const { return dateValue(QStringLiteral("externalCalendarNextDate")); }
    void setExternalCalendarNextDate(const QDateTime &date) { setDateValue(QStringLiteral("externalCalendarNextDate"), date); }
};
