#pragma once

#include "QVTBudgetReportDataSource.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QScrollArea;
class QVTBudgetController;
class QVTBudgetReportData;
class QVTMCenteringView;
class QVTReportCoordinator;
class QVTReportMultiPageView;

// The budget view's report tab: the budget report of the visible period on
// its own coordinator, paged, zoomed (the report views' shared zoom
// preferences) and with a drill-down history.
class QVTBudgetReportViewController : public QWidget, public QVTBudgetReportDataSource
{
    Q_OBJECT

public:
    explicit QVTBudgetReportViewController(QWidget *parent = nullptr);
    ~QVTBudgetReportViewController() override;

    QVTBudgetController *representedObject() const { return m_controller; }
    // Shows the report of the controller's visible period (not owned).
    void setRepresentedObject(QVTBudgetController *controller);
    QVTBudgetController *budgetControllerForBudgetReport(QVTBudgetReportData &) override { return m_controller; }

    QVTReportCoordinator &reportCoordinator() { return *m_coordinator; }
    QVTReportMultiPageView *pageView() const { return m_pages; }
    QScrollArea *scrollArea() const { return m_scrollArea; }

    double reportScale() const;
    void setReportScale(double scale);
    bool sizeToFit() const { return m_sizeToFit; }
    void setSizeToFit(bool fit);

    // Saves in one turn of the event loop reload once.
    void reloadReportData();
    int reloadCount() const { return m_reloads; }
    bool reloadPending() const { return m_reload.isActive(); }

    void goBack();
    void goForward();

Q_SIGNALS:
    // The zoom changed, chosen or fitted to the width.
    void reportScaleChanged(double scale);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scaleToFit();
    void reload();

    QVTBudgetController *m_controller = nullptr;
    std::unique_ptr<QVTReportCoordinator> m_coordinator;
    std::shared_ptr<QVTBudgetReportData> m_data;
    QScrollArea *m_scrollArea = nullptr;
    QVTMCenteringView *m_centeringView = nullptr;
    QVTReportMultiPageView *m_pages = nullptr;
    QTimer m_reload;
    int m_reloads = 0;
    bool m_sizeToFit = false;
    bool m_fitting = false;
};
