#pragma once

#include "QVTMainAuxiliaryViewControllerProtocol.h"
#include "QVTPaneCalculationRuns.h"
#include "QVTNetWorthChartDataSource.h"

#include "notifications/ObserverToken.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <memory>

class QVTNetWorthCalculationOperation;
class QVTReportBarChart;
class QLabel;
class QVTReportBarChartView;

// The Net Worth view of the pane: a small bar chart of the last six month-end
// positions (cash and security assets and liabilities of the accounts that
// count in totals) in the base currency, drawn by the report engine's bar
// chart. Computed in the background after every save; requests made while one
// runs merge into one more.
class QVTMainNetWorthChartAuxiliaryViewController : public QObject, public QVTMainAuxiliaryViewControllerProtocol
{
    Q_OBJECT

public:
    QVTMainNetWorthChartAuxiliaryViewController();
    ~QVTMainNetWorthChartAuxiliaryViewController() override;

    QString topBarButtonTitleForMainAuxiliaryViewController() const override;
    QWidget *view() override;
    void setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package) override;
    void setBaseCurrency(QVTCurrency *currency) override;

    void recalcValues();
    const QVTNetWorthChartDataSource &chartData() const { return m_chart; }
    quint64 intervalLength() const { return m_chart.intervalLength; }
    quint64 oustandingCalcluations() const { return m_runs.outstanding(); }
    int calculationsStarted() const { return m_runs.started(); }
    QVTReportBarChartView *barChartView() const { return m_barChartView; }
    // The sentence under the chart when a bar rests on a missing rate.
    QLabel *missingRatesNoteField() const { return m_missingRatesNote; }
    QVTReportBarChart *barChart() const { return m_barChart.get(); }
    // The day the chart ends on; invalid: today.
    void setToday(const QDateTime &today) { m_today = today; }

Q_SIGNALS:
    void calculationDidFinish();

private:
    void netWorthCalculationDidFinish(const std::shared_ptr<QVTNetWorthCalculationOperation> &operation);

    QPointer<QWidget> m_view;
    QVTReportBarChartView *m_barChartView = nullptr;
    QLabel *m_missingRatesNote = nullptr;
    std::unique_ptr<QVTReportBarChart> m_barChart;
    std::shared_ptr<QVTAccountsPackage> m_accountsPackage;
    QVTNetWorthChartDataSource m_chart;
    QDateTime m_today;
    mirvo::ObserverToken m_didSave;
    QVTPaneCalculationRuns m_runs;
};
