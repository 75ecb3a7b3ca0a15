#include "QVTReportViewSession.h"

#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"

#include "primary/QVTAccountsPackage.h"
#include "reports/QVTReport.h"
#include "reports/QVTReportsFeaturePackage.h"
#include "transactiontemplates/QVTTransactionTemplateFeaturePackage.h"

#include "base/QVTFAssertionHandler.h"
#include "notifications/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

using mirvo::NotificationCenter;

QVTReportViewSession::QVTReportViewSession(std::shared_ptr<QVTAccountsPackage> accountsPackage, QObject *parent)
    : QObject(parent), m_accountsPackage(std::move(accountsPackage))
{
    m_preferencesObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kQVTReportPreferencesDidChangeNotificationName), nullptr, this,
        [this](const mirvo::Notification &) { reportPreferencesChanged(); });
}

QVTReportViewSession::~QVTReportViewSession()
{
    m_saveObserver.reset();
    m_preferencesObserver.reset();
    if (m_reportCoordinator) {
        m_reportCoordinator->invalidateLayout();
        // The records share the data object, which reads the scratch pad:
        // both go before the scratch pad does.
        m_reportCoordinator.reset();
    }
    m_currentReport.reset();
    releaseScratchPad();
}

QVTReportCoordinator &QVTReportViewSession::reportCoordinator()
{
    if (!m_reportCoordinator)
        m_reportCoordinator = std::make_unique<QVTReportCoordinator>();
    return *m_reportCoordinator;
}

void QVTReportViewSession::setRepresentedObject(QVTReport *report)
{
    reportCoordinator().invalidateLayout();
    // Nothing shown may still read the old scratch pad when it goes.
    reportCoordinator().setRootReportLayout(nullptr, nullptr);
    m_currentReport.reset();
    releaseScratchPad();
    m_representedReport = report;
    m_representedReportId = report ? report->uniqueID() : QString();

    m_saveObserver.reset();
    if (report && m_accountsPackage) {
        m_saveObserver = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(QVTAccountsPackageDidSave), m_accountsPackage.get(), this,
            [this](const mirvo::Notification &) { dataSaved(); });
    }
    if (!report) {
        reportCoordinator().invalidateReportsData();
        Q_EMIT reportDataChanged();
        return;
    }
    installReportData();
}

QVTReport *QVTReportViewSession::report()
{
    if (!m_representedReport || !m_accountsPackage)
        return nullptr;
    if (!m_scratchPadAccountsPackage) {
        m_scratchPadAccountsPackage = m_accountsPackage->makeScratchPadAccountsPackage();
        m_postedCount = 0;
    }
    if (!m_scratchPadReport && m_scratchPadAccountsPackage) {
        m_scratchPadReport = dynamic_cast<QVTReport *>(
            m_scratchPadAccountsPackage->objectForForeignObject(m_representedReport));
        if (m_scratchPadReport && m_clock)
            m_scratchPadReport->setClock(m_clock);
        if (m_scratchPadReport && m_scratchPadReport->includeScheduledTransactions()) {
            // The model's pass posts every occurrence up to and including the
            // end, and stops a schedule whose posting leaves its next date
            // where it was (it would post for ever otherwise).
            auto *templates =
                QVTAccountsPackageTransactionTemplate::transactionTemplateFeaturePackage(*m_scratchPadAccountsPackage);
            if (templates)
                m_postedCount = templates->postScheduledTransactionsThroughDate(m_scratchPadReport->endDate());
        }
    }
    return m_scratchPadReport;
}

void QVTReportViewSession::installReportData()
{
    QVTReport *scratch = report();
    const std::optional<QVTReportDataTypes::Entry> entry =
        scratch ? QVTReportDataTypes::entryForType(scratch->reportType()) : std::nullopt;
    std::shared_ptr<QVTReportCoordinatorDataSource> data = entry && entry->makeData ? entry->makeData(*scratch) : nullptr;
    std::unique_ptr<QVTReportLayout> layout = data ? qvtShippedReportLayout(entry->layoutName) : nullptr;
    if (!layout)
        data.reset(); // a type whose layout cannot be read shows no pages either
    reportCoordinator().setRootReportLayout(std::move(layout), data);
    m_currentReport = std::move(data);
    Q_EMIT reportDataChanged();
}

void QVTReportViewSession::dataSaved()
{
    if (QThread::currentThread() != qApp->thread()) {
        QVTFAssertionHandler::customHandler()->handleFailureInMethod(
            QStringLiteral("dataSaved"), this, QStringLiteral(__FILE__), __LINE__,
            QStringLiteral("We should only get called on the main thread"));
    }
    queueReload();
}

void QVTReportViewSession::reportPreferencesChanged()
{
    queueReload();
}

void QVTReportViewSession::queueReload()
{
    if (m_needsReload)
        return;
    m_needsReload = true;
    QTimer::singleShot(0, this, &QVTReportViewSession::reloadReportData);
}

void QVTReportViewSession::reloadReportData()
{
    m_needsReload = false;
    ++m_reloadCount;
    if (!m_representedReport)
        return;
    // The save may have deleted the report: it is found again by its id,
    // never read through a pointer the save may have freed.
    QVTReportsFeaturePackage *reports =
        m_accountsPackage ? QVTAccountsPackageReports::reportsFeaturePackage(*m_accountsPackage) : nullptr;
    m_representedReport = nullptr;
    for (QVTReport *candidate : reports ? reports->orderedReports() : QList<QVTReport *>())
        if (candidate->uniqueID() == m_representedReportId)
            m_representedReport = candidate;
    if (!m_representedReport) {
        setRepresentedObject(nullptr);
        return;
    }
    if (reloadKeepingHistory())
        return;
    reportCoordinator().invalidateReportsData();
    // Some data object of the history holds objects of the old scratch pad;
    // they go with it, and the report shows again from its root with a
    // fresh data object.
    reportCoordinator().setRootReportLayout(nullptr, nullptr);
    m_currentReport.reset();
    releaseScratchPad();
    installReportData();
}

bool QVTReportViewSession::reloadKeepingHistory()
{
    QVTReportCoordinator &coordinator = reportCoordinator();
    const std::vector<QVTReportCoordinatorLayoutRecord> &history = coordinator.reportData();
    if (!m_currentReport || !m_scratchPadReport || history.empty() || history.front().dataSource() != m_currentReport.get())
        return false;
    for (const QVTReportCoordinatorLayoutRecord &record : history)
        if (!record.dataSource() || !record.dataSource()->reportCoordinatorDataOutlivesItsDocumentCopy())
            return false;
    const std::optional<QVTReportDataTypes::Entry> entry = QVTReportDataTypes::entryForType(m_scratchPadReport->reportType());
    // A changed type shows from a fresh root.
    if (!entry || !entry->setReport || m_representedReport->reportType() != m_scratchPadReport->reportType())
        return false;
    // The page and its Back and Forward history stay; only their data is
    // dropped and computed again from a fresh copy of the document.
    coordinator.dropReportsData();
    entry->setReport(*m_currentReport, nullptr);
    releaseScratchPad();
    QVTReport *fresh = report();
    if (!fresh) {
        setRepresentedObject(nullptr);
        return true;
    }
    entry->setReport(*m_currentReport, fresh);
    // Dropped once more: a page drawn while the copy was being made kept
    // what it could compute without one.
    coordinator.invalidateReportsData();
    Q_EMIT reportDataChanged();
    return true;
}

void QVTReportViewSession::releaseScratchPad()
{
    m_scratchPadReport = nullptr;
    m_scratchPadAccountsPackage.reset();
    m_postedCount = 0;
}
