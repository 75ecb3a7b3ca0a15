/*
 * Keeps a name-ordered list of an accounts package's reports and inserts or deletes reports in
 * that package's managed object context. The list is fetched on first request and kept until a
 * change notification from the context, or a load of the package, drops it and posts to the list
 * observers. Both reading the list and registering an observer first make sure the current context
 * is being watched. The starter and portfolio inserts consult the same list to decide what a
 * document still lacks.
 */
#include "reports/QVTReportsFeaturePackage.h"

#include "reports/QVTReport.h"

#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTPrimaryAccount.h"

#include "base/QVTFLogging.h"
#include "store/ManagedObjectContext.h"

#include <algorithm>

using namespace mirvo;

namespace {

// A failed fetch is logged and whatever came back is still used, so callers can't tell an error
// from a document without reports. The comparison is case-sensitive, so "Zoo" sorts before
// "apple"; reports with equal names keep their fetch order.
QList<QVTReport *> fetchReportsByName(ManagedObjectContext *context)
{
    Error error;
    const QList<ManagedObject *> objects = context->executeFetchRequest(FetchRequest(QStringLiteral("Report")), &error);
    if (error)
        qCWarning(qvtfLogCategory) << "report fetch error" << error.localizedDescription();
    QList<QVTReport *> reports;
    reports.reserve(objects.size());
    for (ManagedObject *object : objects)
        if (auto *report = dynamic_cast<QVTReport *>(object))
            reports.append(report);
    std::stable_sort(reports.begin(), reports.end(),
                     [](const QVTReport *a, const QVTReport *b) { return QString::compare(a->name(), b->name()) < 0; });
    return reports;
}

} // namespace

QVTReportsFeaturePackage::QVTReportsFeaturePackage()
    : QVTFeaturePackageOf(QString::fromLatin1(QVTReportsFeatureIdentifer))
    , m_listObservers(std::make_shared<detail::ObserverList<EveryDrop, bool>>())
{
}

ManagedObjectContext *QVTReportsFeaturePackage::context() const
{
    return accountsPackage() ? accountsPackage()->managedObjectContext() : nullptr;
}

void QVTReportsFeaturePackage::observeContext() const
{
    ManagedObjectContext *objects = context();
    // Contexts are compared by address, so repeated calls register nothing new while the package
    // keeps its context.
    if (!objects || objects == m_observedContext)
        return;
    m_orderedReports.reset();
    m_observedContext = objects;
    // The handler captures this, so the token is held as a member and the registration is tied to
    // the package.
    m_contextChanges = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ManagedObjectContextObjectsDidChangeNotification), objects,
        [this](const Notification &) { invaidateCachedData(); });
}

QList<QVTReport *> QVTReportsFeaturePackage::orderedReports() const
{
    ManagedObjectContext *objects = context();
    if (!objects)
        return {};
    // Watching must start before the pending changes are processed, or their notification would
    // find no handler and a stale list would survive.
    observeContext();
    // Changes not yet announced are announced now, so they drop the list first.
    objects->processPendingChanges();
    // An empty list also counts as fetched, so a document without reports isn't queried again on
    // each call.
    if (!m_orderedReports)
        m_orderedReports = fetchReportsByName(objects);
    return *m_orderedReports;
}

ObserverToken QVTReportsFeaturePackage::addOrderedReportsObserver(std::function<void()> handler) const
{
    // A view may register before it ever asks for the list, so the context has to be watched from
    // here too.
    observeContext();
    return m_listObservers->addWithToken(EveryDrop(), nullptr, [handler = std::move(handler)](const bool &) { handler(); });
}

void QVTReportsFeaturePackage::invaidateCachedData() const
{
    // Reset before posting, so a handler that calls orderedReports() fetches afresh instead of
    // getting the old list.
    m_orderedReports.reset();
    m_listObservers->post(true);
}

QVTReport *QVTReportsFeaturePackage::insertNewReportName(const QString &name, qint32 type, QVTCurrency *currency)
{
    return QVTReport::insertNewReport(name, type, currency, context());
}

namespace {

constexpr qint32 kPortfolioReportType = 12;
constexpr qint32 kLastTwelveMonths = 10;

bool holdsPortfolioReport(const QList<QVTReport *> &reports)
{
    return std::any_of(reports.begin(), reports.end(),
                       [](const QVTReport *report) { return report->reportType() == kPortfolioReportType; });
}

} // namespace

// Null covers several cases: no package, no context, a report of type 12 already present, or an
// insert that gave nothing.
QVTReport *QVTReportsFeaturePackage::insertPortfolioReportIfMissing()
{
    QVTAccountsPackage *package = accountsPackage();
    if (!package || !context() || holdsPortfolioReport(orderedReports()))
        return nullptr;
    QVTReport *report = insertNewReportName(qvtLocalizedString(QStringLiteral("Portfolio")), kPortfolioReportType,
                                            package->defaultCurrencyCreate(false));
    if (report)
        report->setSemanticDateOption(kLastTwelveMonths);
    return report;
}

QList<QVTReport *> QVTReportsFeaturePackage::insertStarterReports()
{
    QVTAccountsPackage *package = accountsPackage();
    mirvo::ManagedObjectContext *objects = context();
    if (!package || !objects)
        return {};
    // Read before the portfolio insert below, which would itself make the list non-empty and
    // suppress the other starters.
    const bool hadNone = orderedReports().isEmpty();
    const QList<QVTPrimaryAccount *> active = QVTPrimaryAccount::orderedSourceAccountsLimitToActive(true, objects);
    const bool holdsSecurities = std::any_of(active.begin(), active.end(),
                                             [](const QVTPrimaryAccount *account) { return account->supportsSecurityLineItems(); });
    QList<QVTReport *> made;
    if (holdsSecurities)
        if (QVTReport *portfolio = insertPortfolioReportIfMissing())
            made.append(portfolio);
    // A document holding one report of type 1 and an active account with securities leaves here
    // with just the portfolio added.
    if (!hadNone)
        return made;
    // Never made here: a document without the locale's currency gets none.
    QVTCurrency *currency = package->defaultCurrencyCreate(false);
    struct Starter
    {
        const char *name;
        qint32 type;
        qint32 dateOption;
    };
    const Starter starters[] = {{"This Year's Expenses", 1, 12}, {"Last Month to Date Expenses", 1, 3}, {"My Worth", 3, 10}};
    for (const Starter &starter : starters) {
        QVTReport *report = insertNewReportName(qvtLocalizedString(QString::fromUtf8(starter.name)), starter.type, currency);
        // One failed insert leaves out that report alone; the remaining starters are still tried.
        if (!report)
            continue;
        report->setSemanticDateOption(starter.dateOption);
        made.append(report);
    }
    return made;
}

// A null report, one without a context and one already deleted are all left alone and still answer
// true. The error argument is never filled in.
bool QVTReportsFeaturePackage::deleteReport(QVTReport *report, Error *)
{
    if (report && report->managedObjectContext() && !report->isDeleted())
        report->managedObjectContext()->deleteObject(report);
    return true;
}

// A package that read its store again may have a new context at the old address.
void QVTReportsFeaturePackage::accountsPackageDidLoad(const Notification &)
{
    // The address and token are cleared before observers are told, so a handler that asks for the
    // list registers with the current context, even at an unchanged address.
    m_observedContext = nullptr;
    m_contextChanges = ObserverToken();
    invaidateCachedData();
    m_savedRowsCache->clear();
}

QVTReportsFeaturePackage *QVTAccountsPackageReports::reportsFeaturePackage(const QVTAccountsPackage &package)
{
    return dynamic_cast<QVTReportsFeaturePackage *>(package.reportsFeaturePackage());
}
