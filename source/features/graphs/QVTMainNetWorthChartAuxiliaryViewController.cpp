/*
 * Runs net worth calculations on a queue and turns each complete result into a fresh bar chart,
 * with a note below it when rates were missing. Building the view, a new package, a new currency
 * and every save of the package all lead to recalcValues. The finish handler puts the new chart in
 * place, closes the run with m_runs and starts another if one is due. The chart reads its figures
 * from m_chart through a plain pointer, so they have to be separated before either goes.
 */
#include "QVTMainNetWorthChartAuxiliaryViewController.h"

#include "QVTNetWorthCalculationOperation.h"
#include "QVTReportBarChart.h"
#include "QVTReportBarChartView.h"
#include "QVTReportStyle.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

#include <QLabel>
#include <QVBoxLayout>

QVTMainNetWorthChartAuxiliaryViewController::QVTMainNetWorthChartAuxiliaryViewController() = default;

QVTMainNetWorthChartAuxiliaryViewController::~QVTMainNetWorthChartAuxiliaryViewController()
{
    // The view lets go of the chart first and the chart of its data source next, so neither is
    // left pointing at something already destroyed.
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
    // The chart takes the room the note leaves.
    layout->addWidget(m_barChartView, 1);
    m_missingRatesNote = new QLabel(m_view);
    m_missingRatesNote->setObjectName(QStringLiteral("missingRatesNote"));
    m_missingRatesNote->setWordWrap(true);
    m_missingRatesNote->setForegroundRole(QPalette::PlaceholderText);
    m_missingRatesNote->hide();
    layout->addWidget(m_missingRatesNote);
    // A run that finished before the view existed had no chart view to give its chart to, so a new
    // run is asked for now.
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
    // Without a package nothing is recalculated, and the last chart stays as it is.
    if (!package)
        return;
    // The calendar must be set before recalcValues, which works out the start date with it.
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
    // A request that can't start now isn't lost: the finish handler calls this method again when
    // didFinish asks for it.
    if (!m_runs.mayStart() || !m_accountsPackage)
        return;
    const QDateTime today = m_today.isValid() ? m_today : QDateTime::currentDateTime();
    const QDateTime start =
        QVTNetWorthCalculationOperation::startDateForToday(today, m_chart.intervalLength, m_chart.calendar);
    auto operation = std::make_shared<QVTNetWorthCalculationOperation>(
        m_accountsPackage, start, m_chart.baseCurrency ? m_chart.baseCurrency->uniqueID() : QString(),
        m_chart.intervalLength);
    m_runs.start<QVTNetWorthCalculationOperation>(
        QVTNetWorthCalculationOperation::netWorthQueue(), operation,
        [this](const std::shared_ptr<QVTNetWorthCalculationOperation> &finished) { netWorthCalculationDidFinish(finished); });
}

void QVTMainNetWorthChartAuxiliaryViewController::netWorthCalculationDidFinish(
    const std::shared_ptr<QVTNetWorthCalculationOperation> &operation)
{
    // Only a complete run is shown; a failed or cancelled one keeps the chart.
    if (operation->isComplete()) {
        const QVTNetWorthCalculationOperation::Series series = operation->series();
        // The results go into m_chart before the new chart takes it as its data source.
        m_chart.showRun(*operation);
        auto chart = std::make_unique<QVTReportBarChart>(QStringLiteral("miniNetWorthBarChart"));
        chart->setReportStyle(std::make_shared<QVTReportStyle>());
        chart->setHasLegend(false);
        chart->setDataSource(&m_chart);
        if (m_barChartView) {
            // The view is switched to the new chart while m_barChart still owns the old one. Only
            // the move further down destroys the old chart, when the view no longer uses it.
            m_barChartView->setBarChart(chart.get());
            m_barChartView->update();
        }
        if (m_missingRatesNote) {
            const QString note = series.missingRates.note();
            m_missingRatesNote->setText(note);
            // An empty note hides the label and clears the tooltip, so a warning from an earlier
            // run doesn't linger.
            m_missingRatesNote->setVisible(!note.isEmpty());
            m_barChartView->setToolTip(note);
        }
        m_barChart = std::move(chart);
    }
    // Failed and cancelled runs are closed here too. The signal goes out before the next run
    // starts, so listeners find the finished run's chart in place.
    const bool again = m_runs.didFinish(operation.get());
    Q_EMIT calculationDidFinish();
    if (again)
        recalcValues();
}
