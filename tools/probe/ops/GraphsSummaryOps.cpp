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
// clock. Decimals as text. A run that fails is an error.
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

namespace {

struct SummaryRequest
{
    ProbeDocument document;
    QVTCurrency *currency = nullptr;
    QDateTime now;
    QTimeZone timeZone = QTimeZone::utc();
    std::optional<QString> locale;
};

bool readSummaryRequest(const QJsonObject &json, SummaryRequest *request, Error *error)
{
    const std::optional<QString> code = probeOptionalString(json, "currency", error);
    const std::optional<QString> now = probeOptionalString(json, "now", error);
    const std::optional<QString> zone = probeOptionalString(json, "timeZone", error);
    request->locale = probeOptionalString(json, "locale", error);
    if (!error->isNull())
        return false;
    if (request->locale && !isProbeLocaleIdentifier(*request->locale)) {
        *error = probeMalformed(QStringLiteral("\"locale\" is not a locale identifier"));
        return false;
    }
    if (zone) {
        request->timeZone = QTimeZone(zone->toUtf8());
        if (!request->timeZone.isValid()) {
            *error = probeMalformed(QStringLiteral("Unknown time zone \"%1\"").arg(*zone));
            return false;
        }
    }
    if (!request->document.open(json, error))
        return false;
    if (now) {
        request->now = probeReadDocumentDate(*now, request->document.package());
        if (!request->now.isValid()) {
            *error = probeMalformed(QStringLiteral("\"now\" is not a date"));
            return false;
        }
    }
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
    return std::shared_ptr<QVTAccountsPackage>(std::shared_ptr<void>(), package);
}

// Queues the operation and runs the event loop until its finish notification.
bool runUntilNotified(mirvo::OperationQueue &queue, const std::shared_ptr<mirvo::Operation> &operation,
                      const char *notification, Error *error)
{
    bool notified = false;
    const mirvo::ObserverToken token = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(notification), operation.get(), [&notified](const mirvo::Notification &) { notified = true; });
    queue.addOperation(operation);
    QDeadlineTimer deadline(120000);
    while (!notified && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    operation->waitUntilFinished();
    if (!notified)
        *error = Error(QString::fromLatin1(kProbeErrorDomain), ProbeMalformedRequest,
                       QStringLiteral("the calculation did not finish"));
    return notified;
}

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
    ProbeLocaleScope locale(request.locale);
    auto operation = std::make_shared<QVTSummaryCalculationOperation>(lent(request.document.package()),
                                                                      request.currency->uniqueID(), request.now);
    if (!runUntilNotified(QVTSummaryCalculationOperation::summaryQueue(), operation,
                          QVTSummaryCalcuationOperationDidFinishNotification, &error))
        return ProbeResult::fail(error);
    if (!operation->isComplete())
        return ProbeResult::fail(calculationError(operation->failure()));
    const Decimal assets = operation->totalAssets();
    const Decimal liabilities = operation->totalLiabilities();
    QJsonArray lines;
    for (QVTScheduleMatchTemplate *schedule : QVTUpcomingTransactions::upcomingTransactions(request.document.package()))
        lines.append(QVTUpcomingTransactions::summaryOfScheduledTransaction(schedule, request.timeZone));
    return ProbeResult::ok(QJsonObject{
        {QStringLiteral("totalAssets"), assets.toString()},
        {QStringLiteral("totalLiabilities"), liabilities.toString()},
        {QStringLiteral("sumTotal"), (assets + liabilities).toString()},
        {QStringLiteral("lines"), lines},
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
    mirvo::Calendar calendar = request.document->packageCalendar();
    calendar.setTimeZone(request.timeZone);
    const quint64 intervalLength = 6;
    const QDateTime today = request.now.isValid() ? request.now : QDateTime::currentDateTime();
    const QDateTime start = QVTNetWorthCalculationOperation::startDateForToday(today, intervalLength, calendar);
    auto operation = std::make_shared<QVTNetWorthCalculationOperation>(lent(request.document.package()), start,
                                                                       request.currency->uniqueID(), intervalLength);
    operation->setCalendar(calendar);
    if (!runUntilNotified(QVTNetWorthCalculationOperation::netWorthQueue(), operation,
                          QVTNetWorthCalcuationOperationDidFinishNotification, &error))
        return ProbeResult::fail(error);
    if (!operation->isComplete())
        return ProbeResult::fail(calculationError(operation->failure()));

    QVTNetWorthChartDataSource chart;
    const QVTNetWorthCalculationOperation::Series series = operation->series();
    chart.cashAssets = series.cashAssets;
    chart.cashLiabilities = series.cashLiabilities;
    chart.securityAssets = series.securityAssets;
    chart.securityLiabilities = series.securityLiabilities;
    chart.intervalLength = intervalLength;
    chart.startDate = start;
    chart.calendar = calendar;
    chart.baseCurrency = request.currency;
    chart.hasPackage = true;

    QJsonArray groups;
    for (quint64 group = 0; group < intervalLength; ++group) {
        const QDateTime periodDate = dateByAddingInterval(calendar, QVTFCalendarIntervalMonth, qint64(group), start);
        groups.append(QJsonObject{
            {QStringLiteral("label"), chart.labelForGroup(group)},
            {QStringLiteral("periodDate"), periodDate.toTimeZone(request.timeZone).date().toString(Qt::ISODate)},
            {QStringLiteral("cashAssets"), chart.value(0, group).toString()},
            {QStringLiteral("cashLiabilities"), chart.value(1, group).toString()},
            {QStringLiteral("securityAssets"), chart.value(2, group).toString()},
            {QStringLiteral("securityLiabilities"), chart.value(3, group).toString()},
        });
    }
    const QVTReportAxis axis = chart.axis();
    QJsonArray labels;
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
