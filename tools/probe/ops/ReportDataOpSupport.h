#pragma once
// What the report data ops share: the request's document and parameters,
// answered to a data class as a report definition answers them, and a load
// of the data class through a real event loop.
//
// A request gives "path" and "password", then either "report" (the unique
// id of a stored report, whose own parameters hold; "today" moves its
// period) or the parameters themselves: "start" and "end" (yyyy-MM-dd, the
// start of that day in the document's calendar; the end is exclusive),
// "currency" (a code; absent: the display currency) and "accounts" (source
// account names; absent: the active source accounts).

#include "DocumentOpSupport.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportDataSources.h"

#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>


class QVTReportCoordinatorDataSource;
class QVTReportViewSession;

// Fixed answers to every parameter protocol. Ops that take more of the
// request (categories, a root category, a title) set the fields.
class ProbeReportParameters : public QVTNetWorthReportDataSource,
                              public QVTExpenseReportDataSource,
                              public QVTInvestmentReportDataSource,
                              public QVTLiabilityReportDataSource,
                              public QVTSecurityReportTableDataSource,
                              public QVTPayeeReportTableDataSource,
                              public QVTUSTaxReportDataSource,
                              public QVTExpenseTableReportDataDataSource,
                              public QVTCategoryDetailReportDataDataSource,
                              public QVTForecastReportDataDataSource
{
public:
    explicit ProbeReportParameters(mirvo::Calendar calendar) : calendar(std::move(calendar)) {}

    QList<QVTPrimaryAccount *> sourceAccounts;
    QList<QVTAccount *> destinationAccounts;
    QVTCurrency *currency = nullptr;
    mirvo::Calendar calendar;
    QDateTime start;
    QDateTime end;
    bool includeUncategorized = true;
    QVTCategory *rootCategory = nullptr;
    QString title;
    QVTFCalendarIntervalType durationInterval = QVTFCalendarIntervalMonth;
    quint64 durationIntervalCount = 1;
    quint64 maxDataColumns = ~quint64(0);

    // The debts among the source accounts: liabilities, and any account
    // owing money at the end of the period.
    QList<QVTPrimaryAccount *> liabilityAccounts() const;

    QList<QVTPrimaryAccount *> sourceAccountsForNetWorthReport(QVTReportAsker) override { return sourceAccounts; }
    mirvo::Calendar calendarForNetWorthReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForNetWorthReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForNetWorthReport(QVTReportAsker) override { return end; }
    QDateTime startDateForNetWorthReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseReport(QVTReportAsker) override { return sourceAccounts; }
    QList<QVTAccount *> destinationAccountsForExpenseReport(QVTReportAsker) override { return destinationAccounts; }
    bool includeUncategorizedLineItemsExpenseReport(QVTReportAsker) override { return includeUncategorized; }
    QVTCurrency *currencyForExpenseReport(QVTReportAsker) override { return currency; }
    mirvo::Calendar calendarForExpenseReport(QVTReportAsker) override { return calendar; }
    QVTCategory *rootCategoryForExpenseReport(QVTReportAsker) override { return rootCategory; }
    QDateTime startDateForExpenseReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseReport(QVTReportAsker) override { return end; }
    QString titleForExpenseReport(QVTReportAsker) override { return title; }
    QVTFCalendarIntervalType durationIntervalForExpenseReport(QVTReportAsker) override { return durationInterval; }
    quint64 durationIntervalCountForExpenseReport(QVTReportAsker) override { return durationIntervalCount; }

    QList<QVTPrimaryAccount *> sourceAccountsForInvestmentReport(QVTReportAsker) override { return sourceAccounts; }
    mirvo::Calendar calendarForInvestmentReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForInvestmentReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForInvestmentReport(QVTReportAsker) override { return end; }
    QDateTime startDateForInvestmentReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> sourceAccountsForLiabilityReport(QVTReportAsker) override { return liabilityAccounts(); }
    mirvo::Calendar calendarForLiabilityReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForLiabilityReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForLiabilityReport(QVTReportAsker) override { return end; }
    QDateTime startDateForLiabilityReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> sourceAccountsForSecurityTable(QVTReportAsker) override { return sourceAccounts; }
    QDateTime startDateForSecurityTable(QVTReportAsker) override { return start; }
    QDateTime endDateForSecurityTable(QVTReportAsker) override { return end; }
    QVTCurrency *currencyForSecurityTable(QVTReportAsker) override { return currency; }
    mirvo::Calendar calendarForSecurityTable(QVTReportAsker) override { return calendar; }

    QList<QVTPrimaryAccount *> sourceAccountsForPayeeReport(QVTReportAsker) override { return sourceAccounts; }
    mirvo::Calendar calendarForPayeeReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForPayeeReport(QVTReportAsker) override { return currency; }
    QDateTime endDateForPayeeReport(QVTReportAsker) override { return end; }
    QDateTime startDateForPayeeReport(QVTReportAsker) override { return start; }

    QList<QVTPrimaryAccount *> sourceAccountsForUSTaxReport(QVTReportAsker) override { return sourceAccounts; }
    QList<QVTAccount *> destinationAccountsForUSTaxReport(QVTReportAsker) override { return destinationAccounts; }
    mirvo::Calendar calendarForUSTaxReport(QVTReportAsker) override { return calendar; }
    QVTCurrency *currencyForUSTaxReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForUSTaxReport(QVTReportAsker) override { return start; }
    QDateTime endDateForUSTaxReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForUSTaxReport(QVTReportAsker) override { return includeUncategorized; }

    QList<QVTPrimaryAccount *> sourceAccountsForExpenseTableReport(QVTReportAsker) override { return sourceAccounts; }
    QList<QVTAccount *> destinationAccountsForExpenseTableReport(QVTReportAsker) override { return destinationAccounts; }
    QVTCurrency *currencyForExpenseTableReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForExpenseTableReport(QVTReportAsker) override { return start; }
    QDateTime endDateForExpenseTableReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForExpenseTableReport(QVTReportAsker) override { return includeUncategorized; }
    quint64 maxNumberOfDataColumnsForExpenseTableReport(QVTReportAsker) override { return maxDataColumns; }

    QList<QVTPrimaryAccount *> sourceAccountsForCategoryDetailReport(QVTReportAsker) override { return sourceAccounts; }
    QList<QVTAccount *> destinationAccountsForCategoryDetailReport(QVTReportAsker) override
    {
        return destinationAccounts;
    }
    QVTCurrency *currencyForCategoryDetailReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForCategoryDetailReport(QVTReportAsker) override { return start; }
    QDateTime endDateForCategoryDetailReport(QVTReportAsker) override { return end; }

    QList<QVTPrimaryAccount *> sourceAccountsForForecastReport(QVTReportAsker) override { return sourceAccounts; }
    QVTCurrency *currencyForForecastReport(QVTReportAsker) override { return currency; }
    QDateTime startDateForForecastReport(QVTReportAsker) override { return start; }
    QDateTime endDateForForecastReport(QVTReportAsker) override { return end; }
    bool includeUncategorizedLineItemsForForecastReport(QVTReportAsker) override { return includeUncategorized; }
};

// The document and parameters of one report request.
class ProbeReportRequest
{
public:
    ProbeReportRequest();
    ~ProbeReportRequest();

    // `storedReportKey` is the key that names a stored report ("report"),
    // or null for an op that gives "report" a meaning of its own.
    bool open(const QJsonObject &request, mirvo::Error *error, const char *storedReportKey = "report");

    ProbeDocument &document() { return m_document; }
    QVTAccountsPackage *package() const { return m_document.package(); }
    // The stored report the request names, as the report view's session
    // copies it into its scratch pad; null when the request gives
    // parameters.
    QVTReport *report() const { return m_report; }
    // The request's own parameters; null when it names a report.
    ProbeReportParameters *requestParameters() const { return m_parameters.get(); }

    // Whoever answers a parameter protocol: the stored report, else the
    // request's own parameters.
    template <typename Protocol>
    Protocol &parameters() const
    {
        if (m_report)
            return *m_report;
        return *m_parameters;
    }

    // The calendar dates are read and written in.
    const mirvo::Calendar &calendar() const { return *m_calendar; }

private:
    ProbeDocument m_document;
    std::unique_ptr<QVTReportViewSession> m_session;
    QVTReport *m_report = nullptr;
    std::unique_ptr<ProbeReportParameters> m_parameters;
    std::optional<mirvo::Calendar> m_calendar;
};

// Asks the data class for its data and turns the event loop until it says
// loading has ended, then asks once more: {"first","notices","again"}, the
// first answer, the notices its loader heard, and the second answer.
std::optional<QJsonObject> probeLoadReportData(QVTReportCoordinatorDataSource &data, mirvo::Error *error);

// A date as "yyyy-MM-dd" in the calendar, null when invalid.
QJsonValue probeReportDayJson(const QDateTime &date, const mirvo::Calendar &calendar);
// A primary account by name, else a category by full name; null for none.
QVTAccount *probeReportAccountNamed(QVTAccountsPackage *package, const QString &name);

// A date and time as ISO 8601 with the offset of the calendar's zone; null
// when invalid.
QJsonValue probeReportDateJson(const QDateTime &date, const mirvo::Calendar &calendar);

// --- report.click -----------------------------------------------------------------
//
// {"op":"report.click", <a report request>, "report":"<kind>",
//  "clicks":[{"bar":g}|{"pie":"<region id>","slice":i}|{"row":r}]}
//   → {"layout":"<layout id>","data":…} or {"layout":null} when no click
//     pushed a detail. Each click goes to the level shown at that moment:
//     "bar" to its first bar chart, "pie" to the pie of that region, "row"
//     to its first table (column 0). A pushed level is loaded through the
//     event loop before the next click; "data" is described by the
//     describer of the last layout shown, with its "load".
//
// Each kind of report registers how its root data object is made and which
// shipped layout shows it; each detail layout registers how its data is
// described.
struct ProbeReportClickKind
{
    QString rootLayoutName;
    // The root data object, its parameters answered by the request.
    std::function<std::shared_ptr<QVTReportCoordinatorDataSource>(ProbeReportRequest &request,
                                                                  const QJsonObject &json, mirvo::Error *error)>
        makeRoot;
};
using ProbeReportLevelDescriber =
    std::function<QJsonValue(QVTReportCoordinatorDataSource &data, ProbeReportRequest &request)>;

void probeRegisterReportClickKind(const QString &kind, ProbeReportClickKind clickKind);
void probeRegisterReportLevel(const QString &layoutName, ProbeReportLevelDescriber describer);

struct ProbeReportClickRegistration
{
    ProbeReportClickRegistration(const char *kind, ProbeReportClickKind clickKind)
    {
        probeRegisterReportClickKind(QString::fromLatin1(kind), std::move(clickKind));
    }
    ProbeReportClickRegistration(const char *layoutName, ProbeReportLevelDescriber describer)
    {
        probeRegisterReportLevel(QString::fromLatin1(layoutName), std::move(describer));
    }
};
