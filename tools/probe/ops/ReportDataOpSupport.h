#pragma once
// What the report data ops share: the request's report, as the report view
// computes it, and a load of its data class through a real event loop.
//
// A request gives "path" and "password", then either "report" (the unique
// id of a stored report, whose own parameters hold; "today" moves its
// period) or the choices a person makes in the New Report assistant, which
// then makes the report the op stands for (inserted, never saved):
//   "accounts"       source account names left checked on the accounts step
//                    (absent: every offered account, as the step starts);
//   "categories"     full names checked with "include checked" on the
//                    categories step of the types that have one (absent: the
//                    step as it starts, nothing excluded, a tax report's
//                    taxable rule);
//   "start", "end"   yyyy-MM-dd, the end exclusive: the custom range of that
//                    many days up to the day before "end" (else months or
//                    years when more than the 9,999 the count field takes);
//   "dateOption"     a date option of the pop-up instead (0 to 17);
//                    neither: the option the date step starts with;
//   "uncategorized"  (or "includeUncategorized") and "scheduled" (or
//                    "includeScheduled"): the date step's check boxes;
//   "title"          the name typed on the name step (absent: "Untitled");
//   "currency"       a code the currency pop-up offers (absent: the one it
//                    shows chosen).
// Either way the report is computed as the report view computes it, from its
// session's scratch-pad copy with the due schedules posted, by the data
// object the session shows it with (shownData) when the op reads that type.

#include "DocumentOpSupport.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportDataSources.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>


class QVTAccount;
class QVTExpenseReportData;
class QVTReportCoordinator;
class QVTReportCoordinatorDataSource;
class QVTReportViewSession;

// The document and parameters of one report request.
class ProbeReportRequest
{
public:
    ProbeReportRequest();
    ~ProbeReportRequest();

    // `reportType` is the type of the report the assistant makes when the
    // request names no stored report; `storedReportKey` is the key that
    // names a stored report ("report"), or null for an op that gives
    // "report" a meaning of its own.
    bool open(const QJsonObject &request, mirvo::Error *error, qint32 reportType,
              const char *storedReportKey = "report");

    ProbeDocument &document() { return m_document; }
    QVTAccountsPackage *package() const { return m_document.package(); }
    // The report, stored or made by the assistant, as the report view's
    // session copies it into its scratch pad.
    QVTReport *report() const { return m_report; }
    // The report the request names or the assistant made, in the document.
    QVTReport *documentReport() const { return m_documentReport; }

    // The report answers every parameter protocol.
    template <typename Protocol>
    Protocol &parameters() const
    {
        return *m_report;
    }

    // The data object the session shows the report with, when it is a
    // `Data`: its coordinator asked it for its data as the view's does, so
    // an op that describes it reads the rows once, as the window does.
    template <typename Data>
    std::shared_ptr<Data> shownData() const
    {
        return std::dynamic_pointer_cast<Data>(sessionData());
    }

    // The calendar dates are read and written in.
    const mirvo::Calendar &calendar() const { return *m_calendar; }

private:
    // Opens a copy of the document at "path": the assistant's report is
    // saved into it, as the window's autosave saves it before the report
    // view can show it, and the document itself is left as it was.
    bool openCopy(const QJsonObject &request, mirvo::Error *error);
    std::shared_ptr<QVTReportCoordinatorDataSource> sessionData() const;

    std::unique_ptr<QTemporaryDir> m_copyFolder;
    ProbeDocument m_document;
    std::unique_ptr<QVTReportViewSession> m_session;
    QVTReport *m_report = nullptr;
    QVTReport *m_documentReport = nullptr;
    std::optional<mirvo::Calendar> m_calendar;
};

// The data object the session shows the report with when it is a `Data`,
// else a fresh one whose parameters the report answers through `Protocol`.
template <typename Data, typename Protocol>
std::shared_ptr<Data> probeShownReportData(ProbeReportRequest &request)
{
    if (std::shared_ptr<Data> shown = request.shownData<Data>())
        return shown;
    auto data = std::make_shared<Data>();
    data->setDataSource(&request.parameters<Protocol>());
    return data;
}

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

// Sends one click ({"bar":g}, {"pie":"<region id>","slice":i} or {"row":r})
// to the level the coordinator shows, as the person's click reaches it;
// false with the error for a click the level has nothing for.
bool probeSendReportClick(QVTReportCoordinator &coordinator, const QJsonObject &click, mirvo::Error *error);

// The click on a category's slice of an Income & Expense report's pies,
// as a person opens what the slice holds; none when it has no slice.
std::optional<QJsonObject> probeExpenseSliceOf(QVTExpenseReportData &data, QVTAccount *category);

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
    // The type the assistant makes for the kind.
    qint32 reportType = 0;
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
