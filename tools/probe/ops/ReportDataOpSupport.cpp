#include "ReportDataOpSupport.h"

#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportBarChart.h"
#include "QVTReportCoordinator.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportObjectRegion.h"
#include "QVTReportPieChart.h"
#include "QVTReportTable.h"
#include "QVTReportViewSession.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QTimer>

using mirvo::Error;

namespace {

// Long enough for the largest document a probe is asked about.
constexpr int kLoadTimeoutMilliseconds = 300'000;

class CountingLoader : public QVTReportCoordinatorDataLoading
{
public:
    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &) override
    {
        ++notices;
        if (loop)
            loop->quit();
    }
    int notices = 0;
    QEventLoop *loop = nullptr;
};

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

std::optional<QList<QVTPrimaryAccount *>> readAccounts(const QJsonObject &request, QVTAccountsPackage *package,
                                                       Error *error)
{
    const QJsonValue value = request.value(QLatin1String("accounts"));
    if (value.isUndefined() || value.isNull())
        return package->orderedActiveSourceAccounts();
    if (!value.isArray()) {
        *error = probeMalformed(QStringLiteral("\"accounts\" must be a list of account names"));
        return std::nullopt;
    }
    QList<QVTPrimaryAccount *> accounts;
    for (const QJsonValue &name : value.toArray()) {
        QVTPrimaryAccount *account = name.isString() ? package->primaryAccountForName(name.toString()) : nullptr;
        if (!account) {
            *error = probeMalformed(QStringLiteral("No source account \"%1\"").arg(name.toString()));
            return std::nullopt;
        }
        accounts.append(account);
    }
    return accounts;
}

QVTCurrency *readCurrency(const QJsonObject &request, QVTAccountsPackage *package, Error *error)
{
    const std::optional<QString> code = probeOptionalString(request, "currency", error);
    if (!error->isNull())
        return nullptr;
    if (!code) {
        QVTCurrency *display = package->displayCurrency();
        if (!display)
            *error = probeMalformed(QStringLiteral("The document has no display currency; give \"currency\""));
        return display;
    }
    QVTCurrency *currency = package->currencyForCurrencyCode(*code);
    if (!currency)
        *error = probeMalformed(QStringLiteral("No currency \"%1\"").arg(*code));
    return currency;
}

} // namespace

QList<QVTPrimaryAccount *> ProbeReportParameters::liabilityAccounts() const
{
    QList<QVTPrimaryAccount *> debts;
    for (QVTPrimaryAccount *account : sourceAccounts)
        if (account->debit() || account->balanceByDate(end).isNegative())
            debts.append(account);
    return debts;
}

ProbeReportRequest::ProbeReportRequest() = default;
ProbeReportRequest::~ProbeReportRequest() = default;

bool ProbeReportRequest::open(const QJsonObject &request, Error *error, const char *storedReportKey)
{
    if (!m_document.open(request, error))
        return false;
    QVTAccountsPackage *package = m_document.package();
    m_calendar = package->packageCalendar();

    const std::optional<QString> reportId =
        storedReportKey ? probeOptionalString(request, storedReportKey, error) : std::nullopt;
    if (!error->isNull())
        return false;
    if (reportId) {
        for (QVTReport *report : QVTAccountsPackageReports::reportsFeaturePackage(*package)->orderedReports())
            if (report->uniqueID() == *reportId)
                m_report = report;
        if (!m_report) {
            *error = probeMalformed(QStringLiteral("No report \"%1\"").arg(*reportId));
            return false;
        }
        const std::optional<QString> today = probeOptionalString(request, "today", error);
        if (!error->isNull())
            return false;
        // Computed as the report view computes it: from its scratch-pad copy
        // of the document, with the scheduled transactions the report
        // includes posted into it.
        m_session = std::make_unique<QVTReportViewSession>(package->shared_from_this());
        if (today) {
            const QDateTime now = probeReadDocumentDate(*today, package);
            if (!now.isValid()) {
                *error = probeMalformed(QStringLiteral("\"today\" is not a date"));
                return false;
            }
            m_session->setClock([now] { return now; });
        }
        m_session->setRepresentedObject(m_report);
        m_report = m_session->report();
        if (!m_report) {
            *error = probeMalformed(QStringLiteral("The report's scratch-pad copy could not be made"));
            return false;
        }
        return true;
    }

    m_parameters = std::make_unique<ProbeReportParameters>(*m_calendar);
    const auto start = readDay(request, "start", package, error);
    const auto end = start ? readDay(request, "end", package, error) : std::nullopt;
    if (!end)
        return false;
    const auto accounts = readAccounts(request, package, error);
    if (!accounts)
        return false;
    QVTCurrency *currency = readCurrency(request, package, error);
    if (!currency)
        return false;
    m_parameters->start = *start;
    m_parameters->end = *end;
    m_parameters->sourceAccounts = *accounts;
    m_parameters->currency = currency;
    m_parameters->destinationAccounts = package->orderedActiveDestinationAccounts();
    return true;
}

std::optional<QJsonObject> probeLoadReportData(QVTReportCoordinatorDataSource &data, Error *error)
{
    CountingLoader loader;
    const bool first = data.reportCoordinatorLoaderLoadDataForReport(loader, QString());
    if (!first && loader.notices == 0) {
        QEventLoop loop;
        loader.loop = &loop;
        bool timedOut = false;
        QTimer::singleShot(kLoadTimeoutMilliseconds, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        loop.exec();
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
    return QJsonObject{{QStringLiteral("first"), first},
                       {QStringLiteral("notices"), loader.notices},
                       {QStringLiteral("again"), again}};
}

QJsonValue probeReportDayJson(const QDateTime &date, const mirvo::Calendar &calendar)
{
    if (!date.isValid())
        return QJsonValue();
    return date.toTimeZone(calendar.timeZone()).date().toString(Qt::ISODate);
}

QVTAccount *probeReportAccountNamed(QVTAccountsPackage *package, const QString &name)
{
    if (QVTPrimaryAccount *account = package->primaryAccountForName(name))
        return account;
    return package->categoryForFullName(name);
}

QJsonValue probeReportDateJson(const QDateTime &date, const mirvo::Calendar &calendar)
{
    if (!date.isValid())
        return QJsonValue();
    return date.toTimeZone(calendar.timeZone()).toString(Qt::ISODate);
}

// --- report.click -----------------------------------------------------------------

namespace {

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
        if (region->isGroupRegion()) {
            collectObjects(coordinator, region->subregions(), objects);
        } else if (auto object = coordinator.reportObjectForRegion(*region)) {
            objects.push_back(std::move(object));
        }
    }
}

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
    if (!value.isDouble() || number < 0 || number != double(qint64(number))) {
        *error = probeMalformed(QStringLiteral("\"%1\" must be a whole number of 0 or more").arg(QLatin1String(key)));
        return std::nullopt;
    }
    return quint64(number);
}

// Sends one click to the level shown; false with the error for a click the
// level has nothing for.
bool sendClick(QVTReportCoordinator &coordinator, const QJsonObject &click, Error *error)
{
    std::vector<std::shared_ptr<QVTReportObject>> objects;
    if (coordinator.reportLayout())
        collectObjects(coordinator, coordinator.reportLayout()->regions(), objects);
    if (click.contains(QLatin1String("bar"))) {
        const auto group = indexOf(click, "bar", error);
        auto *chart = firstObject<QVTReportBarChart>(objects);
        if (!group || !chart || !chart->dataSource()) {
            if (error->isNull())
                *error = probeMalformed(QStringLiteral("The report shown has no bar chart"));
            return false;
        }
        QVTReportBarChartDataSource *source = chart->dataSource();
        const int selection = source->respondsToSelectionTypeForItem()
                                  ? source->reportBarChartSelectionTypeForItem(*chart, 0, *group)
                                  : 0;
        if (selection != 0 && source->respondsToDidClickOnActiveGroup())
            source->reportBarChartDidClickOnActiveGroup(*chart, *group, 0, nullptr);
        return true;
    }
    if (click.contains(QLatin1String("pie"))) {
        const QString id = click.value(QLatin1String("pie")).toString();
        const auto slice = indexOf(click, "slice", error);
        auto *pie = firstObject<QVTReportPieChart>(objects, id);
        if (!slice || !pie || !pie->dataSource()) {
            if (error->isNull())
                *error = probeMalformed(QStringLiteral("The report shown has no pie \"%1\"").arg(id));
            return false;
        }
        QVTReportPieChartDataSource *source = pie->dataSource();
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
        if (*row >= source->numberOfRowsInReportTable(*table) || !source->respondsToDidClickOnActiveColumn())
            return true;
        // Only an active cell takes a click.
        QVTReportTableCellRange active = QVTReportTableCellRangeMake(0, *row, 1, 1);
        if (source->respondsToActiveCellRangeForProposedRange())
            active = source->reportTableActiveCellRangeForProposedRange(*table, active);
        if (QVTReportTableCellRangeContainsColumnRow(0, *row, active))
            source->reportTableDidClickOnActiveColumn(*table, 0, *row, nullptr);
        return true;
    }
    *error = probeMalformed(QStringLiteral("A click is {\"bar\"}, {\"pie\",\"slice\"} or {\"row\"}"));
    return false;
}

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
    if (!request.open(json, &error, nullptr))
        return ProbeResult::fail(error);
    std::shared_ptr<QVTReportCoordinatorDataSource> root = kind->makeRoot(request, json, &error);
    if (!root)
        return ProbeResult::fail(error);
    auto layout = qvtShippedReportLayout(kind->rootLayoutName, &error);
    if (!layout)
        return ProbeResult::fail(error);

    QVTReportCoordinator coordinator;
    coordinator.setRootReportLayout(std::move(layout), root);
    std::optional<QJsonObject> load = probeLoadReportData(*root, &error);
    if (!load)
        return ProbeResult::fail(error);
    bool pushed = false;
    for (const QJsonValue &click : clicks.toArray()) {
        const std::size_t levels = coordinator.reportData().size();
        if (!click.isObject() || !sendClick(coordinator, click.toObject(), &error))
            return ProbeResult::fail(error.isNull() ? probeMalformed(QStringLiteral("A click must be an object")) : error);
        if (coordinator.reportData().size() == levels)
            continue;
        pushed = true;
        load = probeLoadReportData(*coordinator.dataSource(), &error);
        if (!load)
            return ProbeResult::fail(error);
    }
    if (!pushed)
        return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), QJsonValue()}});

    const QString layoutId = coordinator.reportLayout()->reportLayoutId().value_or(QString());
    QJsonValue data;
    if (const auto describer = levelDescribers().constFind(layoutId); describer != levelDescribers().constEnd())
        data = (*describer)(*coordinator.dataSource(), request);
    if (data.isObject()) {
        QJsonObject withLoad = data.toObject();
        withLoad.insert(QStringLiteral("load"), *load);
        data = withLoad;
    }
    return ProbeResult::ok(QJsonObject{{QStringLiteral("layout"), layoutId.isEmpty() ? QJsonValue() : QJsonValue(layoutId)},
                                       {QStringLiteral("data"), data}});
}

} // namespace

void probeRegisterReportClickKind(const QString &kind, ProbeReportClickKind clickKind)
{
    clickKinds().insert(kind, std::move(clickKind));
}

void probeRegisterReportLevel(const QString &layoutName, ProbeReportLevelDescriber describer)
{
    levelDescribers().insert(layoutName, std::move(describer));
}

MIRVO_PROBE_OP("report.click", reportClick);
