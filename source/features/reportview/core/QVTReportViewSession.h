#pragma once

#include "notifications/ObserverToken.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QPointer>

#include <functional>
#include <memory>

class QVTAccountsPackage;
class QVTReport;
class QVTReportCoordinator;
class QVTReportCoordinatorDataSource;

// Posted by the preferences controller when one of the report options
// changes; every shown report reloads.
inline constexpr auto kQVTReportPreferencesDidChangeNotificationName = "QVTReportPreferencesDidChangeNotification";

// What a report view decides without a widget: the scratch-pad copy of the
// document a report is computed from (with its due schedules posted), the
// data object of the report's type and its shipped layout, handed to the
// coordinator, and the reloads after saves and preference changes, folded
// into one per turn of the event loop. Main thread only.
class QVTReportViewSession : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit QVTReportViewSession(std::shared_ptr<QVTAccountsPackage> accountsPackage, QObject *parent = nullptr);
    ~QVTReportViewSession() override;

    QVTAccountsPackage *accountsPackage() const { return m_accountsPackage.get(); }

    // A report of the document's own package, or null: shows it (or
    // nothing) and listens to that package's saves only.
    void setRepresentedObject(QVTReport *report);
    QVTReport *representedObject() const { return m_representedReport; }

    // The represented report as the scratch pad sees it; the scratch pad is
    // made, and the due schedules posted into it, on first use.
    QVTReport *report();
    QVTAccountsPackage *scratchPadAccountsPackage() const { return m_scratchPadAccountsPackage.get(); }
    // The occurrences posted into the current scratch pad.
    qsizetype postedScheduledTransactionCount() const { return m_postedCount; }

    QVTReportCoordinator &reportCoordinator();
    // The data object of the shown report; null for a type without one.
    QVTReportCoordinatorDataSource *currentReport() const { return m_currentReport.get(); }
    const std::shared_ptr<QVTReportCoordinatorDataSource> &sharedCurrentReport() const { return m_currentReport; }
    bool hasReportData() const { return m_currentReport != nullptr; }

    // "Today" of every scratch report's period; the system clock unless set.
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Queue one reload on a later turn of the event loop; further calls
    // before it runs add nothing.
    void dataSaved();
    void reportPreferencesChanged();
    bool needsReload() const { return m_needsReload; }
    // A fresh scratch pad and a fresh copy of the report. The data objects
    // compute again on the page shown, with its Back and Forward history,
    // when all of them find what they show by its ids; otherwise a fresh
    // data object shows the report from its root.
    void reloadReportData();
    int reloadCount() const { return m_reloadCount; }

Q_SIGNALS:
    // After the coordinator got a new root: a new report, or a reload.
    void reportDataChanged();

private:
    void queueReload();
    void releaseScratchPad();
    // The data object and layout of the current type for the coordinator.
    void installReportData();
    // A reload that keeps the drill-down history, when every data object
    // of it finds its objects anew in a new scratch pad; false otherwise.
    bool reloadKeepingHistory();

    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    QVTReport *m_representedReport = nullptr;
    QString m_representedReportId;
    std::shared_ptr<QVTAccountsPackage> m_scratchPadAccountsPackage;
    QVTReport *m_scratchPadReport = nullptr;
    std::shared_ptr<QVTReportCoordinatorDataSource> m_currentReport;
    std::unique_ptr<QVTReportCoordinator> m_reportCoordinator;
    mirvo::ObserverToken m_saveObserver;
    mirvo::ObserverToken m_preferencesObserver;
    Clock m_clock;
    qsizetype m_postedCount = 0;
    int m_reloadCount = 0;
    bool m_needsReload = false;
};
