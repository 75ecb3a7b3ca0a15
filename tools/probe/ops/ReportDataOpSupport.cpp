#include "ReportDataOpSupport.h"

#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"

#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"

#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCategory.h"
#include "primary/QVTCurrency.h"
#include "primary/QVTPrimaryAccount.h"

#include <QCoreApplication>
#include <QEventLoop>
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
        if (today) {
            const QDateTime now = probeReadDocumentDate(*today, package);
            if (!now.isValid()) {
                *error = probeMalformed(QStringLiteral("\"today\" is not a date"));
                return false;
            }
            m_report->setClock([now] { return now; });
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
