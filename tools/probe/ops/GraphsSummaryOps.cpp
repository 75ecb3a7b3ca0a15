// The summary pane's figures and the net-worth mini chart, each computed by
// its operation on its shared queue and taken from the finish notification.
//
//   {"op":"doc.summary","path","password","currency":"USD","now":"2025-06-15T12:00:00Z",
//    "locale":"en_US","timeZone":"UTC"}
//     → {"totalAssets","totalLiabilities","sumTotal","lines":[…],"currencyPopUpVisible"}
//   {"op":"doc.netWorth", the same, "yValues":[25300]}
//     → {"groups":[{"label","periodDate","cashAssets","cashLiabilities","securityAssets",
//        "securityLiabilities"}],"axis":{"min","max","step"},"yLabels":[…]}
// "currency" absent is the document's display currency; "now" absent is the
// clock; "timeZone" is the computer's zone (absent: the process's own), in
// which the panes count their months and show their dates. The figures are
// the panes' own: their runs, their sums, their calendar. Decimals as text.
// A run that fails is an error. doc.summary's "missingRates" is the note of
// pairs counted at a rate of 1, else null.
#include "DocumentOpSupport.h"
#include "ProbeLocale.h"

#include "QVTNetWorthCalculationOperation.h"
#include "QVTNetWorthChartDataSource.h"
#include "QVTSummaryCalculationOperation.h"
#include "QVTUpcomingTransactions.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "base/QVTFCalendarInterval.h"
#include "runloop/OperationQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QTimeZone>

using mirvo::Decimal;
using mirvo::Error;

namespace MIRVO_PROBE_FILE_ID {

// Turns a JSON request into a finished calculation on an opened document and hands the figures
// back as JSON. Both operations start with readSummaryRequest, which fills this struct, then queue
// a calculation that borrows the document and wait for it in runUntilNotified. Only after that do
// they read results: a run that ended without completing becomes an error through
// calculationError. The struct has to outlive the run, because it keeps the document open and the
// time zone in force. The locale is applied separately by each operation, once the request has
// been read.
struct SummaryRequest
{
    // Declared before the document so that it is destroyed after it: the document closes while the
    // requested zone still applies. Null when the request names no zone.
    std::unique_ptr<ProbeTimeZoneScope> zone;
    ProbeDocument document;
    // Obtained from the document, so use it only while the document is open. Not null once
    // readSummaryRequest has returned true.
    QVTCurrency *currency = nullptr;
    // Left invalid when the request has no "now". netWorth then reads the clock itself, while
    // summary passes the invalid date on to its operation.
    QDateTime now;
    std::optional<QString> locale;
};

// Returns false with the error set at the first problem. The request may then be partly filled,
// and its destructor undoes what was set up. Locale and zone are checked before the document is
// opened, so a malformed one costs no document read.
bool readSummaryRequest(const QJsonObject &json, SummaryRequest *request, Error *error)
{
    const std::optional<QString> code = probeOptionalString(json, "currency", error);
    const std::optional<QString> now = probeOptionalString(json, "now", error);
    const std::optional<QString> zone = probeOptionalString(json, "timeZone", error);
    request->locale = probeOptionalString(json, "locale", error);
    // The four optional reads share one error object, so a single check after the last covers them
    // all.
    if (!error->isNull())
        return false;
    if (request->locale && !isProbeLocaleIdentifier(*request->locale)) {
        *error = probeMalformed(QStringLiteral("\"locale\" is not a locale identifier"));
        return false;
    }
    if (zone) {
        const QTimeZone timeZone(zone->toUtf8());
        if (!timeZone.isValid()) {
            *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*zone));
            return false;
        }
        // Before the document is read: its calendar is the computer's.
        request->zone = std::make_unique<ProbeTimeZoneScope>(timeZone);
    }
    if (!request->document.open(json, error))
        return false;
    if (now) {
        // Has to follow the opening of the document, since the package is needed to read the date.
        request->now = probeReadDocumentDate(*now, request->document.package());
        if (!request->now.isValid()) {
            *error = probeMalformed(QStringLiteral("\"now\" is not a date"));
            return false;
        }
    }
    // An absent code falls back to the display currency. The null check below covers both routes,
    // so callers need no check of their own.
    request->currency = code ? request->document->currencyForCurrencyCode(*code) : request->document->displayCurrency();
    if (!request->currency) {
        *error = probeMalformed(QStringLiteral("the document has no currency %1").arg(code.value_or(QString())));
        return false;
    }
    return true;
}

// The probe's document, lent to an operation that ends before it closes.
std::shared_ptr<QVTAccountsPackage> lent(QVTAccountsPackage *package)
{
    // The aliasing constructor with an empty owner gives a pointer that owns nothing: its use
    // count is 0 and dropping the last copy deletes nothing. The document must therefore outlive
    // every copy, and a weak_ptr made from it counts as expired at once.
    return std::shared_ptr<QVTAccountsPackage>(std::shared_ptr<void>(), package);
}

// Queues the operation and runs the event loop until its finish notification.
bool runUntilNotified(mirvo::OperationQueue &queue, const std::shared_ptr<mirvo::Operation> &operation,
                      const char *notification, Error *error)
{
    bool notified = false;
    // Registered before the operation is queued; otherwise a short run could finish before anyone
    // listens.
    const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(notification), operation.get(), [&notified](const mirvo::Notification &) { notified = true; });
    queue.addOperation(operation);
    QDeadlineTimer deadline(120000);
    // Events are processed here rather than the thread being blocked, so a notification that
    // arrives through this thread's event loop can be delivered. The loop ends at the notification
    // or after 120000 ms, two minutes.
    while (!notified && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Reached after a timeout too. The operation works on a borrowed document, so it must have
    // ended before the caller returns and closes that document.
    operation->waitUntilFinished();
    if (!notified)
        *error = Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest,
                       QStringLiteral("the calculation did not finish"));
    return notified;
}

// An empty failure text is taken to mean that the run was cancelled.
Error calculationError(const QString &failure)
{
    return Error(QStringLiteral("QVTGraphsErrorDomain"), 1,
                 failure.isEmpty() ? QStringLiteral("the calculation was cancelled") : failure);
}

ProbeResult summary(const QJsonObject &json)
{
    Error error;
    SummaryRequest request;
    if (!readSummaryRequest(json, &request, &error))
        return ProbeResult::fail(error);
    // Lives to the end of the function, so the run, the schedule lines and the missing-rates note
    // are all made under the requested locale.
    ProbeLocaleScope locale(request.locale);
    auto operation = std::make_shared<QVTSummaryCalculationOperation>(lent(request.document.package()),
                                                                      request.currency->uniqueID(), request.now);
    if (!runUntilNotified(QVTSummaryCalculationOperation::summaryQueue(), operation,
                          QVTSummaryCalcuationOperationDidFinishNotification, &error))
        return ProbeResult::fail(error);
    // The notification says only that the run ended, so success is checked separately before any
    // figure is read.
    if (!operation->isComplete())
        return ProbeResult::fail(calculationError(operation->failure()));
    const std::optional<Decimal> sum = operation->sumTotal();
    if (!sum)
        return ProbeResult::fail(calculationError(QStringLiteral("the net worth is out of range")));
    QJsonArray lines;
    // These lines come straight from the document, not from the operation's results.
    for (QVTScheduleMatchTemplate *schedule : QVTUpcomingTransactions::upcomingTransactions(request.document.package()))
        lines.append(QVTUpcomingTransactions::summaryOfScheduledTransaction(schedule));
    const QString note = operation->missingExchangeRates().note();
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("totalAssets"), operation->totalAssets().toString()},
        {QStringLiteral("totalLiabilities"), operation->totalLiabilities().toString()},
        {QStringLiteral("sumTotal"), sum->toString()},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("missingRates"), note.isEmpty() ? QJsonValue() : QJsonValue(note)},
        {QStringLiteral("currencyPopUpVisible"), request.document->orderedActiveCurrencies().size() > 1},
    });
}

ProbeResult netWorth(const QJsonObject &json)
{
    Error error;
    SummaryRequest request;
    if (!readSummaryRequest(json, &request, &error))
        return ProbeResult::fail(error);
    QList<double> yValues;
    // Without the key the list stays empty and so does "yLabels". A key that is present must hold
    // an array, so an explicit null is refused, and one element that is not a number refuses the
    // whole list before the calculation is queued.
    if (json.contains(QStringLiteral("yValues"))) {
        if (!json.value(QStringLiteral("yValues")).isArray())
            return ProbeResult::fail(probeMalformed(QStringLiteral("\"yValues\" must be a list of numbers")));
        for (const QJsonValue &value : json.value(QStringLiteral("yValues")).toArray()) {
            if (!value.isDouble())
                return ProbeResult::fail(probeMalformed(QStringLiteral("\"yValues\" must be a list of numbers")));
            yValues.append(value.toDouble());
        }
    }
    ProbeLocaleScope locale(request.locale);
    const mirvo::Calendar calendar = request.document->packageCalendar();
    // Taken from a default-made data source. The same length sets the start date, the operation's
    // span and the number of groups below, so the three must not drift apart.
    const quint64 intervalLength = QVTNetWorthChartDataSource().intervalLength;
    const QDateTime today = request.now.isValid() ? request.now : QDateTime::currentDateTime();
    // The operation's first period and the base for every "periodDate" below, which keeps dates
    // and figures in step.
    const QDateTime start = QVTNetWorthCalculationOperation::startDateForToday(today, intervalLength, calendar);
    auto operation = std::make_shared<QVTNetWorthCalculationOperation>(lent(request.document.package()), start,
                                                                       request.currency->uniqueID(), intervalLength);
    if (!runUntilNotified(QVTNetWorthCalculationOperation::netWorthQueue(), operation,
                          QVTNetWorthCalcuationOperationDidFinishNotification, &error))
        return ProbeResult::fail(error);
    if (!operation->isComplete())
        return ProbeResult::fail(calculationError(operation->failure()));

    QVTNetWorthChartDataSource chart;
    chart.showRun(*operation);
    chart.calendar = calendar;
    chart.baseCurrency = request.currency;
    chart.hasPackage = true;

    QJsonArray groups;
    for (quint64 group = 0; group < intervalLength; ++group) {
        // Counted in months from the start, not from the previous group: with a start in January,
        // group 0 is January and group 2 is March. The date is converted to the calendar's zone
        // before its time is dropped, because midnight on 1 June at UTC+2 is still 31 May in UTC.
        const QDateTime periodDate = dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, qint64(group), start);
        groups.append(QJsonObject{
            {QStringLiteral("label"), chart.labelForGroup(group)},
            {QStringLiteral("periodDate"), periodDate.toTimeZone(calendar.timeZone()).date().toString(Qt::ISODate)},
            {QStringLiteral("cashAssets"), chart.value(0, group).toString()},
            {QStringLiteral("cashLiabilities"), chart.value(1, group).toString()},
            {QStringLiteral("securityAssets"), chart.value(2, group).toString()},
            {QStringLiteral("securityLiabilities"), chart.value(3, group).toString()},
        });
    }
    const QVTReportAxis axis = chart.axis();
    QJsonArray labels;
    // One label for each requested value, in request order, so a caller can match them by
    // position.
    for (double value : yValues)
        labels.append(chart.labelForYAxisValue(value));
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("groups"), groups},
        {QStringLiteral("axis"), QJsonObject{{QStringLiteral("min"), axis.axisMin()},
                                             {QStringLiteral("max"), axis.axisMax()},
                                             {QStringLiteral("step"), axis.stepSize()}}},
        {QStringLiteral("yLabels"), labels},
    });
}

} // namespace

MIRVO_PROBE_OP("doc.summary", summary);
MIRVO_PROBE_OP("doc.netWorth", netWorth);
