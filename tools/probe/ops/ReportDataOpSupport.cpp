/*
 * Opens a document for a probe, gets a report from it, loads the report's data and replays clicks
 * on it. ProbeReportRequest::open either picks a stored report or runs the New Report assistant in
 * a temporary copy and saves there; a QVTReportViewSession then supplies the report to compute
 * from. probeLoadReportData turns the asynchronous load into a blocking call, and it has to finish
 * before a click is sent or a level is described. The "report.click" op joins these parts: it
 * looks up the kind and the level describer in two registries that other code fills by name, and
 * follows the clicks down through the coordinator's levels. Errors travel through an Error pointer
 * beside an empty or false result.
 */
#include "ReportDataOpSupport.h"

#include "QVTReportCoordinatorDataLoading.h"
#include "QVTExpenseReportData.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportPieChart.h"
#include "QVTReportTable.h"
#include "QVTNewReportAssistantSession.h"
#include "QVTReportViewSession.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportDateRule.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

using mirvo::Error;

namespace {

// Long enough for the largest document a probe is asked about.
constexpr int kLoadTimeoutMilliseconds = 300'000;

// Takes the coordinator's place as the receiver of the loading-finished notice: it counts the
// notices and ends the wait if one is running.
class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override
    {
        ++notices;
        // The loop is set only during a wait. A notice that comes from inside the load call
        // itself, or after the wait, is therefore just counted.
        if (loop)
            loop->quit();
    }
    int notices = 0;
    QEventLoop *loop = nullptr;
};

// Needs the package because probeReadDocumentDate reads the text in terms of the document. Both a
// missing key and an unreadable date come back empty with the error set.
std::optional<QDateTime> readDay(const QJsonObject &request, const char *key, QVTAccountsPackage *package,
                                 Error *error)
{
    const std::optional<QString> text = probeRequiredString(request, key, error);
    if (!text)
        return std::nullopt;
    const QDateTime date = probeReadDocumentDate(*text, package);
    if (!date.isValid()) {
        *error = probeMalformed(QStringLiteral("\"%1\" is not a date").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return date;
}

// A check box of the request under either of its names; the box as it
// starts when neither is given.
std::optional<bool> readBox(const QJsonObject &request, const char *key, const char *otherKey, bool start,
                            Error *error)
{
    // The first name that has a value wins, and the second is then not looked at. Null counts as
    // not given, so {"scheduled":null,"includeScheduled":true} gives true.
    for (const char *name : {key, otherKey}) {
        const QJsonValue value = request.value(QLatin1String(name));
        if (value.isUndefined() || value.isNull())
            continue;
        if (!value.isBool()) {
            *error = probeMalformed(QStringLiteral("\"%1\" must be a boolean").arg(QLatin1String(name)));
            return std::nullopt;
        }
        return value.toBool();
    }
    return start;
}

std::optional<QStringList> readNames(const QJsonObject &request, const char *key, Error *error)
{
    const QJsonValue value = request.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return QStringList();
    QStringList names;
    // Stops at the first entry that is not a string, which leaves the list short for the size
    // check below to catch: ["a",1,"b"] gives 1 name against 3 entries and is refused.
    for (const QJsonValue &name : value.toArray()) {
        if (!name.isString())
            break;
        names.append(name.toString());
    }
    if (!value.isArray() || names.size() != value.toArray().size()) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a list of names").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return names;
}

// The accounts step: the named accounts stay checked, the others not.
bool chooseSourceAccounts(QVTNewReportAssistantSession &assistant, const QJsonObject &request, Error *error)
{
    // Absent or null leaves the assistant's own checks alone. An empty list is different: it
    // passes the checks below and unchecks all the offered accounts.
    if (!request.contains(QLatin1String("accounts")) || request.value(QLatin1String("accounts")).isNull())
        return true;
    const std::optional<QStringList> names = readNames(request, "accounts", error);
    if (!names)
        return false;
    const QList<QVTPrimaryAccount *> offered = assistant.offeredSourceAccounts();
    // Goes through all the names before changing a check box, so an unknown name fails without a
    // half-made choice.
    for (const QString &name : *names) {
        const bool found = std::any_of(offered.cbegin(), offered.cend(),
                                       [&name](QVTPrimaryAccount *account) { return account->name() == name; });
        if (!found) {
            *error = probeMalformed(QStringLiteral("No source account \"%1\"").arg(name));
            return false;
        }
    }
    for (QVTPrimaryAccount *account : offered)
        assistant.setSourceAccountChecked(account, names->contains(account->name()));
    return true;
}

// The categories step: the named entries checked and included.
bool chooseCategories(QVTNewReportAssistantSession &assistant, const QJsonObject &request, Error *error)
{
    if (!request.contains(QLatin1String("categories")) || request.value(QLatin1String("categories")).isNull())
        return true;
    const std::optional<QStringList> names = readNames(request, "categories", error);
    if (!names)
        return false;
    // Comes after the null test, so for a report type without this step even an empty "categories"
    // list is an error, while null or no key passes.
    if (assistant.currentStep() != QVTNewReportAssistantSession::Step::Categories) {
        *error = probeMalformed(QStringLiteral("A %1 report has no choice of categories")
                                    .arg(QVTReport::displayNameForReportType(assistant.setupInfo().reportType)));
        return false;
    }
    QVTAccountsPackage *package = assistant.setupInfo().accountsPackage();
    assistant.setCategoryFilterOption(0);
    for (const QString &name : *names) {
        // Despite the message, the entry can also be a primary account: the lookup tries those by
        // name before it tries categories by full name.
        QVTAccount *entry = probeReportAccountNamed(package, name);
        if (!entry) {
            *error = probeMalformed(QStringLiteral("No category \"%1\"").arg(name));
            return false;
        }
        assistant.setCategoryChecked(entry, true);
    }
    return true;
}

// The date step: a date option, or the custom range of whole days (else
// months or years) up to the day before the end.
bool chooseDateRange(QVTNewReportAssistantSession &assistant, const QJsonObject &request, Error *error)
{
    QVTNewReportSetupInfo &info = assistant.setupInfo();
    QVTAccountsPackage *package = info.accountsPackage();
    const std::optional<int> option = probeOptionalInt(request, "dateOption", error);
    // An absent "dateOption" and a malformed one both give an empty option, so the error decides
    // whether to go on.
    if (!error->isNull())
        return false;
    // One of the two keys is enough to ask for a range. The other is then required, and readDay
    // reports it when it is missing.
    const bool hasRange = request.contains(QLatin1String("start")) || request.contains(QLatin1String("end"));
    if (option && (*option < 0 || *option > 17 || *option == QVTReportDateRule::kCustomOption || hasRange)) {
        *error = probeMalformed(QStringLiteral("\"dateOption\" is an option of the pop-up other than the custom "
                                               "range (0 to 17 but 13), without \"start\" and \"end\""));
        return false;
    }
    if (option)
        assistant.setDateOption(*option);
    if (!hasRange)
        return true;
    // "end" is read only after "start" succeeded, so the first error is the one reported and a
    // single test of the end covers both.
    const auto start = readDay(request, "start", package, error);
    const auto end = start ? readDay(request, "end", package, error) : std::nullopt;
    if (!end)
        return false;
    // The days are taken in the document's own time zone, since the same moment can fall on
    // different dates in two zones.
    const QTimeZone zone = package->packageCalendar().timeZone();
    const QDate first = start->toTimeZone(zone).date();
    const QDate after = end->toTimeZone(zone).date();
    // The end day is not part of the range, so equal days would make an empty one and are refused.
    if (after <= first) {
        *error = probeMalformed(QStringLiteral("\"end\" must come after \"start\""));
        return false;
    }
    // The count field of the custom range takes 1 to 9,999.
    constexpr qint64 kMostIntervals = 9999;
    // Because the end is left out, the difference is the number of days covered: 2012-01-01 to
    // 2012-02-01 gives 31.
    qint64 count = first.daysTo(after);
    qint32 unit = QVTFCalendarIntervalDay;
    // Only a range too long for the field in days is counted in larger units. 1980-01-01 to
    // 2012-01-01 is 11,688 days, so it becomes 384 months and then 32 years; up to 2012-06-01 it
    // is 389 months, which is no whole number of years and stays in months.
    if (count > kMostIntervals) {
        const qint64 months = qint64(after.year() - first.year()) * 12 + (after.month() - first.month());
        count = months % 12 == 0 ? months / 12 : months;
        unit = months % 12 == 0 ? QVTFCalendarIntervalYear : QVTFCalendarIntervalMonth;
    }
    if (count < 1 || count > kMostIntervals) {
        *error = probeMalformed(QStringLiteral("The New Report assistant cannot cover %1 to %2")
                                    .arg(first.toString(Qt::ISODate), after.toString(Qt::ISODate)));
        return false;
    }
    assistant.setDateOption(QVTReportDateRule::kCustomOption);
    assistant.untilDateChanged(1);
    // The report date is the last day covered and the interval reaches back from it: for
    // 2012-01-01 to 2012-02-01 it is 2012-01-31, with 31 days backwards.
    assistant.setReportDate(probeReadDocumentDate(after.addDays(-1).toString(Qt::ISODate), package).toUTC());
    // Written straight into the setup after the assistant's own date setters have run, so these
    // are the values that stand when the report is made.
    info.customDateIntervalCount = count;
    info.customIntervalType = unit;
    info.customDateGoesForward = false;
    return true;
}

// Without a "title" the name already in the setup stays. The currency must be settled in any case,
// since the report takes one from the assistant's list.
bool chooseNameAndCurrency(QVTNewReportAssistantSession &assistant, const QJsonObject &request, Error *error)
{
    QVTNewReportSetupInfo &info = assistant.setupInfo();
    const std::optional<QString> title = probeOptionalString(request, "title", error);
    const std::optional<QString> code = error->isNull() ? probeOptionalString(request, "currency", error) : std::nullopt;
    if (!error->isNull())
        return false;
    if (title)
        info.reportName = *title;
    const QString chosen = code.value_or(assistant.preselectedCurrencyCode());
    const QList<QVTCurrencyInfo> &offered = assistant.currencies();
    // The preselected code goes through the same search as a requested one, because it need not be
    // in the list. The message below then depends on who chose the code.
    const auto found = std::find_if(offered.cbegin(), offered.cend(),
                                    [&chosen](const QVTCurrencyInfo &currency) { return currency.code == chosen; });
    if (found == offered.cend()) {
        *error = probeMalformed(code ? QStringLiteral("No currency \"%1\"").arg(*code)
                                     : QStringLiteral("The document has no currency the report can take; give \"currency\""));
        return false;
    }
    info.currencyInfo = *found;
    return true;
}

// The report the New Report assistant makes for the request's choices.
QVTReport *reportMadeByTheAssistant(QVTAccountsPackage *package, qint32 reportType, const QJsonObject &request,
                                    Error *error)
{
    // Shared with the assistant: some choices go in through its methods and others directly
    // through this pointer, and the finished report is read back from it.
    auto setup = std::make_shared<QVTNewReportSetupInfo>(package->shared_from_this());
    QVTNewReportAssistantSession assistant(setup);
    // Has to come before the first next(), since the type decides which steps follow, such as
    // whether there is a categories step.
    assistant.setReportType(reportType);
    assistant.next(); // to the accounts
    if (!chooseSourceAccounts(assistant, request, error))
        return nullptr;
    assistant.next(); // to the categories, or the dates
    if (!chooseCategories(assistant, request, error))
        return nullptr;
    // Some types go from the accounts directly to the dates. Calling next() without this test
    // would then leave the date step before the dates are chosen.
    if (assistant.currentStep() == QVTNewReportAssistantSession::Step::Categories)
        assistant.next();
    if (!chooseDateRange(assistant, request, error))
        return nullptr;
    const auto uncategorized =
        readBox(request, "uncategorized", "includeUncategorized", setup->includeUncategorizedTransactions, error);
    // Read only if the first box was readable. An empty result here therefore stands for a failure
    // of either box, and one test is enough.
    const auto scheduled =
        uncategorized ? readBox(request, "scheduled", "includeScheduled", setup->includeScheduledTransactions, error)
                      : std::nullopt;
    if (!scheduled)
        return nullptr;
    setup->includeUncategorizedTransactions = *uncategorized;
    setup->includeScheduledTransactions = *scheduled;
    assistant.next(); // to the name
    if (!chooseNameAndCurrency(assistant, request, error))
        return nullptr;
    // Unlike the calls above, this one can fail and takes the error. The report is looked for in
    // the setup only after it succeeds.
    if (!assistant.next(error))
        return nullptr;
    return setup->createdReport;
}

} // namespace

ProbeReportRequest::ProbeReportRequest() = default;
ProbeReportRequest::~ProbeReportRequest() = default;

// Making a report changes and saves the document, so a document that is a folder is first copied
// to a temporary one and opened there, leaving the original as it was.
bool ProbeReportRequest::openCopy(const QJsonObject &request, Error *error)
{
    const std::optional<QString> path = probeRequiredString(request, "path", error);
    std::optional<QString> password;
    if (!path || !probeReadPassword(request, "password", &password, error))
        return false;
    const QFileInfo original(*path);
    if (!original.isDir())
        return m_document.read(*path, password, error); // its own error for what is no document
    // Kept as a member because QTemporaryDir deletes its folder when destroyed, and the opened
    // document needs its files for as long as the request lives.
    m_copyFolder = std::make_unique<QTemporaryDir>();
    const QString copy = QDir(m_copyFolder->path()).filePath(original.fileName());
    const QDir from(original.absoluteFilePath());
    // Hidden files are included so that the copy is complete. Only files are listed: their folders
    // are made by mkpath on the way, and an empty folder is not carried over.
    QDirIterator files(from.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = QDir(copy).filePath(from.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target)) {
            *error = probeMalformed(QStringLiteral("The document could not be copied to make the report in"));
            return false;
        }
    }
    return m_document.read(copy, password, error);
}

// With a stored report's key in the request the document itself is opened and nothing is saved
// here; otherwise the assistant makes a new report in a copy. False means that the error is set
// and the object must not be used further.
bool ProbeReportRequest::open(const QJsonObject &request, Error *error, qint32 reportType,
                              const char *storedReportKey)
{
    // A null key means that the caller does not offer stored reports, so a new one is made
    // whatever the request holds.
    const std::optional<QString> reportId =
        storedReportKey ? probeOptionalString(request, storedReportKey, error) : std::nullopt;
    const std::optional<QString> today = error->isNull() ? probeOptionalString(request, "today", error) : std::nullopt;
    if (!error->isNull())
        return false;
    if (!(reportId ? m_document.open(request, error) : openCopy(request, error)))
        return false;
    QVTAccountsPackage *package = m_document.package();
    m_calendar = package->packageCalendar();
    QDateTime now;
    if (today) {
        // Can be read only now, because it needs the opened package. Without "today" the date
        // stays invalid, which later leaves the session with its own clock.
        now = probeReadDocumentDate(*today, package);
        if (!now.isValid()) {
            *error = probeMalformed(QStringLiteral("\"today\" is not a date"));
            return false;
        }
    }
    if (reportId) {
        for (QVTReport *report : QVTAccountsPackageReports::reportsFeaturePackage(*package)->orderedReports())
            if (report->uniqueID() == *reportId)
                m_documentReport = report;
        if (!m_documentReport) {
            *error = probeMalformed(QStringLiteral("No report \"%1\"").arg(*reportId));
            return false;
        }
    } else {
        m_documentReport = reportMadeByTheAssistant(package, reportType, request, error);
        // The save is tried only after the assistant succeeded, and it comes before the view
        // session is built from the package.
        if (!m_documentReport || !package->save(error))
            return false;
    }
    // Computed as the report view computes it: from its scratch-pad copy
    // of the document, with the scheduled transactions the report
    // includes posted into it.
    m_session = std::make_unique<QVTReportViewSession>(package->shared_from_this());
    // Set before the report is handed over, so that whatever the session works out at that point
    // already goes by the given day.
    if (now.isValid())
        m_session->setClock([now] { return now; });
    m_session->setRepresentedObject(m_documentReport);
    // This is the session's report, made from its scratch copy, and not the one in
    // m_documentReport. Figures are to be computed from this one.
    m_report = m_session->report();
    if (!m_report) {
        *error = probeMalformed(QStringLiteral("The report's scratch-pad copy could not be made"));
        return false;
    }
    return true;
}

std::shared_ptr<QVTReportCoordinatorDataSource> ProbeReportRequest::sessionData() const
{
    return m_session ? m_session->sharedCurrentReport() : nullptr;
}

// Loads, waits if need be, then asks again. "first" tells whether the data was ready at once,
// "notices" how many finished notices came, and "again" whether a second request finds it ready.
// An empty result means that the wait timed out.
std::optional<QJsonObject> probeLoadReportData(QVTReportCoordinatorDataSource &data, Error *error)
{
    CountingLoader loader;
    const bool first = data.reportCoordinatorLoaderLoadDataForReport(loader, QString());
    // A source may send its notice from inside the load call. Waiting then would miss it, since
    // quitting a loop that has not started has no effect, and the wait would last until the
    // timeout.
    if (!first && loader.notices == 0) {
        QEventLoop loop;
        loader.loop = &loop;
        bool timedOut = false;
        // The loop is the timer's context, so the timer is dropped together with it and cannot
        // fire later into variables that are gone.
        QTimer::singleShot(kLoadTimeoutMilliseconds, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        loop.exec();
        // Must be cleared before the loop goes out of scope: the event turns below can still
        // deliver a notice, which would otherwise call quit on a destroyed loop.
        loader.loop = nullptr;
        if (timedOut) {
            *error = probeMalformed(QStringLiteral("The report data did not finish loading"));
            return std::nullopt;
        }
    }
    // A second notice of the same run would arrive on the turns that follow.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    const bool again = data.reportCoordinatorLoaderLoadDataForReport(loader, QString());
    // The count is read after the second request, so a notice sent from inside that request is
    // included.
    return QJsonObject{{QStringLiteral("first"), first},
                       {QStringLiteral("notices"), loader.notices},
                       {QStringLiteral("again"), again}};
}

// The day depends on the calendar's zone: 23:00 UTC on 2012-05-16 is "2012-05-17" in a zone two
// hours ahead. An invalid date gives null.
QJsonValue probeReportDayJson(const QDateTime &date, const mirvo::Calendar &calendar)
{
    if (!date.isValid())
        return QJsonValue();
    return date.toTimeZone(calendar.timeZone()).date().toString(Qt::ISODate);
}

// A primary account hides a category of the same name. Callers must test for null, which means
// that neither exists.
QVTAccount *probeReportAccountNamed(QVTAccountsPackage *package, const QString &name)
{
    if (QVTPrimaryAccount *account = package->primaryAccountForName(name))
        return account;
    return package->categoryForFullName(name);
}

// Keeps the time of day and the offset, where the day version drops them: 23:00 UTC on 2012-05-16
// gives "2012-05-17T01:00:00+02:00" two hours ahead.
QJsonValue probeReportDateJson(const QDateTime &date, const mirvo::Calendar &calendar)
{
    if (!date.isValid())
        return QJsonValue();
    return date.toTimeZone(calendar.timeZone()).toString(Qt::ISODate);
}

// Searches the expenses before the incomes and stops at the first match. Accounts are compared by
// pointer, so the category must come from the same package as the data. Slices count from 0.
std::optional<QJsonObject> probeExpenseSliceOf(QVTExpenseReportData &data, QVTAccount *category)
{
    const std::pair<const char *, QVTExpenseReportData::SummaryInfos> pies[] = {
        {"expense_pie_chart", data.expenses()}, {"income_pie_chart", data.incomes()}};
    for (const auto &[pie, slices] : pies)
        for (std::size_t slice = 0; slice < slices.size(); ++slice)
            if (slices[slice].account == category)
                return QJsonObject{{QStringLiteral("pie"), QLatin1String(pie)}, {QStringLiteral("slice"), qint64(slice)}};
    return std::nullopt;
}

// --- report.click -----------------------------------------------------------------

namespace {

// A static inside a function is built on first use, so registration code that runs during program
// start finds the table ready whatever the order of the files. The describers' table works the
// same way.
QHash<QString, ProbeReportClickKind> &clickKinds()
{
    static QHash<QString, ProbeReportClickKind> kinds;
    return kinds;
}

QHash<QString, ProbeReportLevelDescriber> &levelDescribers()
{
    static QHash<QString, ProbeReportLevelDescriber> describers;
    return describers;
}

// The objects of every leaf region of the layout shown, in file order.
void collectObjects(QVTReportCoordinator &coordinator, const QVTReportObjectRegion::Regions &regions,
                    std::vector<std::shared_ptr<QVTReportObject>> &objects)
{
    for (const auto &region : regions) {
        // Groups are walked depth first and add no object themselves. A leaf for which the
        // coordinator has no object is skipped, so the list never holds null.
        if (region->isGroupRegion()) {
            collectObjects(coordinator, region->subregions(), objects);
        } else if (auto object = coordinator.reportObjectForRegion(*region)) {
            objects.push_back(std::move(object));
        }
    }
}

// Takes the first object of the wanted class, and of the wanted id if one is given. A null id, the
// default, matches any. The pointer belongs to the list and is valid only while that list lives.
template <typename Object>
Object *firstObject(const std::vector<std::shared_ptr<QVTReportObject>> &objects, const QString &id = QString())
{
    for (const auto &object : objects)
        if (auto *typed = dynamic_cast<Object *>(object.get()); typed && (id.isNull() || object->objectId() == id))
            return typed;
    return nullptr;
}

std::optional<quint64> indexOf(const QJsonObject &click, const char *key, Error *error)
{
    const QJsonValue value = click.value(QLatin1String(key));
    const double number = value.toDouble(-1);
    // The conversion to an integer and back rejects fractions: 2.5 becomes 2 and no longer
    // matches. The default of -1 makes a missing value fail as well.
    if (!value.isDouble() || number < 0 || number != double(qint64(number))) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a whole number of 0 or more").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return quint64(number);
}

} // namespace

// Talks to the data source of the chart or table as a click on the drawn report would. False means
// a malformed click or no matching object; a click on something that does not react returns true
// and changes nothing.
bool probeSendReportClick(QVTReportCoordinator &coordinator, const QJsonObject &click, Error *error)
{
    std::vector<std::shared_ptr<QVTReportObject>> objects;
    if (coordinator.reportLayout())
        collectObjects(coordinator, coordinator.reportLayout()->regions(), objects);
    if (click.contains(QLatin1String("bar"))) {
        const auto group = indexOf(click, "bar", error);
        auto *chart = firstObject<QVTReportBarChart>(objects);
        if (!group || !chart || !chart->dataSource()) {
            // An error that indexOf has already set is kept; the message about a missing chart is
            // used only when the index was fine. The pie and the row follow the same pattern.
            if (error->isNull())
                *error = probeMalformed(QStringLiteral("The report shown has no bar chart"));
            return false;
        }
        QVTReportBarChartDataSource *source = chart->dataSource();
        // A source that gives no selection type counts as 0, which means that the group takes no
        // click, so nothing is sent.
        const int selection = source->respondsToSelectionTypeForItem()
                                  ? source->reportBarChartSelectionTypeForItem(*chart, 0, *group)
                                  : 0;
        if (selection != 0 && source->respondsToDidClickOnActiveGroup())
            source->reportBarChartDidClickOnActiveGroup(*chart, *group, 0, nullptr);
        return true;
    }
    if (click.contains(QLatin1String("pie"))) {
        // A "pie" that is not a string gives a null id, and firstObject then takes the first pie
        // of the layout.
        const QString id = click.value(QLatin1String("pie")).toString();
        const auto slice = indexOf(click, "slice", error);
        auto *pie = firstObject<QVTReportPieChart>(objects, id);
        if (!slice || !pie || !pie->dataSource()) {
            if (error->isNull())
                *error = probeMalformed(QStringLiteral("The report shown has no pie \"%1\"").arg(id));
            return false;
        }
        QVTReportPieChartDataSource *source = pie->dataSource();
        // A slice past the end is not an error: the click hits nothing and is dropped.
        if (*slice < source->reportPieChartSliceCount(*pie) && source->respondsToDidClickOnActiveSliceIndex())
            source->reportPieChartDidClickOnActiveSliceIndex(*pie, *slice, nullptr);
        return true;
    }
    if (click.contains(QLatin1String("row"))) {
        const auto row = indexOf(click, "row", error);
        auto *table = firstObject<QVTReportTable>(objects);
        if (!row || !table || !table->dataSource()) {
            if (error->isNull())
                *error = probeMalformed(QStringLiteral("The report shown has no table"));
            return false;
        }
        QVTReportTableDataSource *source = table->dataSource();
        // A row past the end, or a table that takes no clicks, ends here as a click without
        // effect.
        if (*row >= source->numberOfRowsInReportTable(*table) || !source->respondsToDidClickOnActiveColumn())
            return true;
        // Only an active cell takes a click.
        QVTReportTableCellRange active = QVTReportTableCellRangeMake(0, *row, 1, 1);
        // The proposal is the single cell in column 0 of the row. The source may answer with
        // another range, and the click is sent only if that still contains the cell; a source
        // without an opinion leaves the proposal, so the click goes through.
        if (source->respondsToActiveCellRangeForProposedRange())
            active = source->reportTableActiveCellRangeForProposedRange(*table, active);
        if (QVTReportTableCellRangeContainsColumnRow(0, *row, active))
            source->reportTableDidClickOnActiveColumn(*table, 0, *row, nullptr);
        return true;
    }
    *error = probeMalformed(QStringLiteral("A click is {\"bar\"}, {\"pie\",\"slice\"} or {\"row\"}"));
    return false;
}

namespace {

// Builds the root level, sends the clicks in order and describes the level they end on. The first
// failure ends the run with its error.
ProbeResult reportClick(const QJsonObject &json)
{
    Error error;
    const std::optional<QString> kindName = probeRequiredString(json, "report", &error);
    if (!kindName)
        return ProbeResult::fail(error);
    const auto kind = clickKinds().constFind(*kindName);
    if (kind == clickKinds().constEnd())
        return ProbeResult::fail(probeMalformed(QStringLiteral("No report kind \"%1\"").arg(*kindName)));
    const QJsonValue clicks = json.value(QLatin1String("clicks"));
    if (!clicks.isArray())
        return ProbeResult::fail(probeMalformed(QStringLiteral("\"clicks\" must be a list")));

    ProbeReportRequest request;
    // Passing no stored-report key makes this op work on a new report in a copy, whatever the
    // request names.
    if (!request.open(json, &error, kind->reportType, nullptr))
        return ProbeResult::fail(error);
    std::shared_ptr<QVTReportCoordinatorDataSource> root = kind->makeRoot(request, json, &error);
    if (!root)
        return ProbeResult::fail(error);
    auto layout = qvtShippedReportLayout(kind->rootLayoutName, &error);
    if (!layout)
        return ProbeResult::fail(error);

    QVTReportCoordinator coordinator;
    coordinator.setRootReportLayout(std::move(layout), root);
    // The root's data must be in place before the first click, because the clicks ask the source
    // for counts and rows.
    std::optional<QJsonObject> load = probeLoadReportData(*root, &error);
    if (!load)
        return ProbeResult::fail(error);
    bool pushed = false;
    for (const QJsonValue &click : clicks.toArray()) {
        const std::size_t levels = coordinator.reportData().size();
        if (!click.isObject() || !probeSendReportClick(coordinator, click.toObject(), &error))
            return ProbeResult::fail(error.isNull() ? probeMalformed(QStringLiteral("A click must be an object")) : error);
        // The number of records tells whether the click opened a level. If it is unchanged, no new
        // data was asked for, and loading again would distort the notices reported.
        if (coordinator.reportData().size() == levels)
            continue;
        pushed = true;
        // Replaces the result of the level before, so the "load" in the answer belongs to the last
        // level opened.
        load = probeLoadReportData(*coordinator.dataSource(), &error);
        if (!load)
            return ProbeResult::fail(error);
    }
    // No click opened anything, so the answer has a null layout and no "data" key, which sets it
    // apart from a level without a describer.
    if (!pushed)
        return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QJsonValue()}});

    const QString layoutId = coordinator.reportLayout()->reportLayoutId().value_or(QString());
    QJsonValue data;
    // Describers are found by layout id. A level that has none keeps null as its data, and its
    // load figures are then left out as well.
    if (const auto describer = levelDescribers().constFind(layoutId); describer != levelDescribers().constEnd())
        data = (*describer)(*coordinator.dataSource(), request);
    if (data.isObject()) {
        // toObject gives a copy, so the extended object has to be assigned back to take effect.
        QJsonObject withLoad = data.toObject();
        withLoad.insert(QStringLiteral("load"), *load);
        data = withLoad;
    }
    return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), layoutId.isEmpty() ? QJsonValue() : QJsonValue(layoutId)},
                                       {QStringLiteral("data"), data}});
}

} // namespace

// Registering a name again replaces the earlier entry, and so it is for levels. The name is what a
// request gives as "report".
void probeRegisterReportClickKind(const QString &kind, ProbeReportClickKind clickKind)
{
    clickKinds().insert(kind, std::move(clickKind));
}

// The name must equal the id that the layout itself reports, since reportClick looks the describer
// up by reportLayoutId.
void probeRegisterReportLevel(const QString &layoutName, ProbeReportLevelDescriber describer)
{
    levelDescribers().insert(layoutName, std::move(describer));
}

MIRVO_PROBE_OP("report.click", reportClick);
