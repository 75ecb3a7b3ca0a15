#pragma once

#include "QVTAttributedString.h"
#include "QVTReportCoordinatorDataLoading.h"
#include "QVTReportCoordinatorDataSource.h"
#include "QVTReportCoordinatorLayoutRecord.h"

#include "locale/DateFormatter.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QVTReportLayout;
class QVTReportObject;
class QVTReportObjectRegion;
class QVTReportStyle;

// Drives one displayed or printed report: the drill-down history of layouts
// with the data sources that fill them, the loading state of the current
// one, the report objects of its regions, page headers and footers, and the
// style every object shares.
//
// Each change of what is shown, and the end of a load, is announced as
// "ReportChanged" on the default notification center with the coordinator
// as the object. Main thread only.
class QVTReportCoordinator : public QObject, public QVTReportCoordinatorDataLoading
{
    Q_OBJECT
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)

public:
    static constexpr auto kReportChangedNotification = "ReportChanged";
    // The index of no record.
    static constexpr quint64 kNotFound = quint64(std::numeric_limits<qint64>::max());

    using Clock = std::function<QDateTime()>;

    explicit QVTReportCoordinator(QObject *parent = nullptr);
    ~QVTReportCoordinator() override;

    // A new history with this layout as its only record.
    void setRootReportLayout(std::unique_ptr<QVTReportLayout> layout,
                             std::shared_ptr<QVTReportCoordinatorDataSource> dataSource);
    // Drill-down: the layout becomes current and the forward history goes.
    void pushReportLayout(std::unique_ptr<QVTReportLayout> layout,
                          std::shared_ptr<QVTReportCoordinatorDataSource> dataSource);

    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    quint64 currentReportIndex() const { return m_currentReport; }
    // An index past the end means the last record.
    void setCurrentReportIndex(quint64 index);

    const std::vector<QVTReportCoordinatorLayoutRecord> &reportData() const { return m_reportData; }
    const QVTReportCoordinatorLayoutRecord *currentLayoutRecord() const;
    QVTReportCoordinatorDataSource *dataSource() const;
    QVTReportLayout *reportLayout() const;
    // 1 for a landscape layout, 0 otherwise.
    int orientation() const;
    const QVTReportObjectRegion::Regions &reportRegions() const;

    // The object that fills a region: the one made for its id since the
    // last invalidateLayout, else a new one from the current data source.
    std::shared_ptr<QVTReportObject> reportObjectForRegion(const QVTReportObjectRegion &region);

    std::optional<QVTAttributedString> reportHeaderForPageNumber(qsizetype pageNumber, qsizetype lastPageNumber);
    std::optional<QVTAttributedString> reportFooterForPageNumber(qsizetype pageNumber, qsizetype lastPageNumber);

    const std::shared_ptr<QVTReportStyle> &reportStyle();

    // Every cached object forgets its pieces and the cache is emptied.
    void invalidateLayout();
    // Every data source of the history drops its data; the current one is
    // asked to load again.
    void invalidateReportsData();
    // The same without the load: nothing is computed until reportChanged.
    void dropReportsData();
    // Asks the current data source to load and announces the change.
    void reportChanged();

    bool loadingData() const { return m_loadingData; }

    void doneLoadingReportDataForDataSource(QVTReportCoordinatorDataSource &dataSource) override;

    // Where the default footer's date comes from; the system clock unless set.
    void setClock(Clock clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    // Around every change of the current index, pushes included: the
    // about-to-change signals forward first, the changed signals back first.
    void canGoForwardAboutToChange();
    void canGoBackAboutToChange();
    void canGoBackChanged(bool canGoBack);
    void canGoForwardChanged(bool canGoForward);

private:
    QVTAttributedString defaultFooter(qsizetype pageNumber, qsizetype lastPageNumber);
    void postReportChanged() const;

    std::map<QString, std::shared_ptr<QVTReportObject>> m_reportObjects;
    std::shared_ptr<QVTReportStyle> m_reportStyle;
    std::vector<QVTReportCoordinatorLayoutRecord> m_reportData;
    quint64 m_currentReport = kNotFound;
    bool m_loadingData = false;
    // A source may say it is done while it is still answering the request.
    bool m_requestingLoad = false;
    bool m_doneWhileRequesting = false;
    Clock m_clock;
    std::optional<mirvo::DateFormatter> m_footerDates;
};
