#include "QVTMainNetWorthChartAuxiliaryViewController.h"

#include "QVTNetWorthCalculationOperation.h"
#include "QVTReportBarChart.h"
#include "QVTReportBarChartView.h"
#include "QVTReportStyle.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"
#include "runloop/Operation.h"
#include "runloop/OperationQueue.h"
#include "runloop/ThreadCalls.h"

#include <QVBoxLayout>

QVTMainNetWorthChartAuxiliaryViewController::QVTMainNetWorthChartAuxiliaryViewController() = default;

QVTMainNetWorthChartAuxiliaryViewController::~QVTMainNetWorthChartAuxiliaryViewController()
{
    m_alive.reset(); // a run's end that arrives later finds no one
    m_running.clear();
    if (m_barChartView)
        m_barChartView->setBarChart(nullptr);
    if (m_barChart)
        m_barChart->setDataSource(nullptr);
    delete m_view;
}

QString QVTMainNetWorthChartAuxiliaryViewController::topBarButtonTitleForMainAuxiliaryViewController() const
{
    return qvtLocalizedString(QStringLiteral("Net Worth"));
}

QWidget *QVTMainNetWorthChartAuxiliaryViewController::view()
{
    if (m_view)
        return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("QVTMainNetWorthChartAuxiliaryView"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(4, 4, 4, 4);
    m_barChartView = new QVTReportBarChartView(nullptr, m_view);
    m_barChartView->setObjectName(QStringLiteral("barChartView"));
    layout->addWidget(m_barChartView);
    recalcValues();
    return m_view;
}

void QVTMainNetWorthChartAuxiliaryViewController::setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package)
{
    if (package == m_accountsPackage)
        return;
    m_didSave = {};
    m_accountsPackage = package;
    m_chart.hasPackage = bool(package);
    if (!package)
        return;
    m_chart.calendar = package->packageCalendar();
    m_didSave = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), package.get(), this,
        [this](const mirvo::Notification &) { recalcValues(); });
    recalcValues();
}

void QVTMainNetWorthChartAuxiliaryViewController::setBaseCurrency(QVTCurrency *currency)
{
    m_chart.baseCurrency = currency;
    recalcValues();
}

void QVTMainNetWorthChartAuxiliaryViewController::recalcValues()
{
    if (m_oustandingCalcluations != 0) {
        m_needsToRunCalculations = true;
        return;
    }
    if (!m_accountsPackage)
        return;
    const QDateTime today = m_today.isValid() ? m_today : QDateTime::currentDateTime();
    const QDateTime start =
        QVTNetWorthCalculationOperation::startDateForToday(today, m_chart.intervalLength, m_chart.calendar);
    auto operation = std::make_shared<QVTNetWorthCalculationOperation>(
        m_accountsPackage, start, m_chart.baseCurrency ? m_chart.baseCurrency->uniqueID() : QString(),
        m_chart.intervalLength);
    // Its end, also a run cancelled before it started, which announces
    // nothing. The run ends on a worker, and a call queued on this object
    // from there could meet it half destroyed: the call goes through the
    // application instead, holding nothing but weak references, and finds
    // out there whether this controller is still alive.
    const std::weak_ptr<QVTNetWorthCalculationOperation> weakOperation = operation;
    m_running[operation.get()] = operation->addObserver(
        mirvo::OperationEvent::Finished, nullptr,
        [this, alive = std::weak_ptr<const bool>(m_alive), weakOperation,
         operation](const std::shared_ptr<mirvo::Operation> &) {
            mirvo::performOnMainThread(
                [this, alive, weakOperation] {
                    const auto finished = weakOperation.lock();
                    if (!alive.expired() && finished)
                        netWorthCalculationDidFinish(finished);
                },
                false);
        });
    ++m_oustandingCalcluations;
    ++m_calculationsStarted;
    m_needsToRunCalculations = false;
    QVTNetWorthCalculationOperation::netWorthQueue().addOperation(operation);
}

void QVTMainNetWorthChartAuxiliaryViewController::netWorthCalculationDidFinish(
    const std::shared_ptr<QVTNetWorthCalculationOperation> &operation)
{
    // Only a complete run is shown; a failed or cancelled one keeps the chart.
    if (operation->isComplete()) {
        const QVTNetWorthCalculationOperation::Series series = operation->series();
        m_chart.cashAssets = series.cashAssets;
        m_chart.cashLiabilities = series.cashLiabilities;
        m_chart.securityAssets = series.securityAssets;
        m_chart.securityLiabilities = series.securityLiabilities;
        m_chart.startDate = operation->startDate();
        auto chart = std::make_unique<QVTReportBarChart>(QStringLiteral("miniNetWorthBarChart"));
        chart->setReportStyle(std::make_shared<QVTReportStyle>());
        chart->setHasLegend(false);
        chart->setDataSource(&m_chart);
        if (m_barChartView) {
            m_barChartView->setBarChart(chart.get());
            m_barChartView->update();
        }
        m_barChart = std::move(chart);
    }
    if (m_oustandingCalcluations > 0)
        --m_oustandingCalcluations;
    QMetaObject::invokeMethod(this, [this, key = static_cast<const void *>(operation.get())] { m_running.erase(key); },
                              Qt::QueuedConnection);
    Q_EMIT calculationDidFinish();
    if (m_oustandingCalcluations == 0 && m_needsToRunCalculations)
        recalcValues();
}
