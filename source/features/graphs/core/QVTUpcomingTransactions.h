#pragma once

#include <QList>
#include <QString>
#include <QTimeZone>

class QVTAccountsPackage;
class QVTScheduleMatchTemplate;

// The schedules the summary lists under the totals, and how each reads.
namespace QVTUpcomingTransactions {

// The first `count` schedules of the document by next date.
QList<QVTScheduleMatchTemplate *> upcomingTransactions(QVTAccountsPackage *package, qsizetype count = 3);

// "<next date, short style> <payee or "No payee"> <amount in the template's
// currency>", in the user's locale; dates shown in `timeZone`.
QString summaryOfScheduledTransaction(QVTScheduleMatchTemplate *schedule, const QTimeZone &timeZone);
// The same in the computer's time zone, as the summary pane shows it.
QString summaryOfScheduledTransaction(QVTScheduleMatchTemplate *schedule);

} // namespace QVTUpcomingTransactions
