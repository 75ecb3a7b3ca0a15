#pragma once
// What the template and schedule operations share: a schedule and a date
// as the answers show them.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>

class QVTScheduleMatchTemplate;
class QVTTransactionTemplate;

// Local time as "yyyy-MM-ddTHH:mm:ss"; null for no date.
QJsonValue probeLocalDateText(const QDateTime &date);
// {"uniqueID","account","nextDate","interval","multiplier","unlimited",
//  "posts","reminder","calendar","eventID","eventNextDate"}
QJsonObject probeDescribeSchedule(const QVTScheduleMatchTemplate &schedule);
// {"uniqueID","title","note","type","amount","nextDate","defaultAccount",
//  "mainLine","lines","schedules"}, as doc.templates lists it.
QJsonObject probeDescribeTemplate(const QVTTransactionTemplate &transactionTemplate);
