#pragma once

#include "QVTMainAuxiliaryViewControllerProtocol.h"
#include "QVTPaneCalculationRuns.h"
#include "QVTSpendingCalculationOperation.h"

#include "calendar/Calendar.h"
#include "notifications/ObserverToken.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QVTMiniPieChartView;

// The Spending view of the pane, the mini graph: a small pie of what the
// top-level expense categories cost in the time frame the preferences
// choose, with as many slices as they choose and, when they say so, the
// categories' pictures. Computed in the background after every save and
// every change of time frame; a change of slice count or pictures only
// redraws. Requests made while a run is under way merge into one more.
class QVTMainSpendingChartAuxiliaryViewController : public QObject, public QVTMainAuxiliaryViewControllerProtocol
{
    Q_OBJECT

public:
    QVTMainSpendingChartAuxiliaryViewController();
    ~QVTMainSpendingChartAuxiliaryViewController() override;

    QString topBarButtonTitleForMainAuxiliaryViewController() const override;
    QWidget *view() override;
    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) override;
    void setBaseCurrency(QVTCurrency *currency) override;

    void recalcValues();
    // The period of the last complete run, and what it found.
    QDateTime startDate() const { return m_startDate; }
    QDateTime endDate() const { return m_endDate; }
    const std::vector<QVTSpendingSummary> &summaries() const { return m_summaries; }
    QVTMiniPieChartView *pieChartView() const { return m_pieChartView; }
    QLabel *timeFrameLabel() const { return m_timeFrameLabel; }
    int calculationsStarted() const { return m_runs.started(); }
    quint64 oustandingCalcluations() const { return m_runs.outstanding(); }
    // The day the time frame is counted from; invalid: today.
    void setToday(const QDateTime &today) { m_today = today; }

Q_SIGNALS:
    void calculationDidFinish();

private:
    void calculationDidFinish(const std::shared_ptr<QVTSpendingCalculationOperation> &operation);
    // Slices and pictures from the preferences, onto the pie.
    void refreshPie();

    QPointer<QWidget> m_view;
    QVTMiniPieChartView *m_pieChartView = nullptr;
    QLabel *m_timeFrameLabel = nullptr;
    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    QString m_baseCurrencyID;
    mirvo::Calendar m_calendar;
    std::vector<QVTSpendingSummary> m_summaries;
    QDateTime m_startDate;
    QDateTime m_endDate;
    QDateTime m_today;
    mirvo::ObserverToken m_didSave;
    std::vector<mirvo::ObserverToken> m_preferences;
    QVTPaneCalculationRuns m_runs;
};
