/*
 * Shows the spending pie of the pane and keeps it current. A save of the package, a new time
 * frame, a new package or a new base currency leads to recalcValues, which queues a background
 * run; its end comes back to the private calculationDidFinish, which stores the summaries and has
 * refreshPie draw them. A new slice count or picture setting skips the run and redraws from the
 * stored summaries. The widgets are made by the first call of view, so code that can run earlier
 * checks them for null.
 */
#include "QVTMainSpendingChartAuxiliaryViewController.h"

#include "QVTMiniGraphOptions.h"
#include "QVTMiniPieChartView.h"
#include "QVTNetWorthCalculationOperation.h"
#include "QVTSpendingPieSlices.h"

#include "notifications/NotificationCenter.h"
#include "primary/QVTAccountModelErrors.h"
#include "primary/QVTAccountsPackage.h"
#include "primary/QVTCurrency.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Options = QVTMiniGraphOptions;

QVTMainSpendingChartAuxiliaryViewController::QVTMainSpendingChartAuxiliaryViewController()
{
    auto &center = mirvo::NotificationCenter::defaultCenter();
    // The new period is named at once; its figures follow from the background.
    m_preferences.push_back(center.addObserver(QString::fromLatin1(Options::kTimeFrameDidChangeNotification), nullptr,
                                               this, [this](const mirvo::Notification &) {
                                                   if (m_timeFrameLabel)
                                                       m_timeFrameLabel->setText(Options::titleForTimeFrame(Options::timeFrame()));
                                                   recalcValues();
                                               }));
    m_preferences.push_back(center.addObserver(QString::fromLatin1(Options::kNumberOfSlicesDidChangeNotification),
                                               nullptr, this, [this](const mirvo::Notification &) { refreshPie(); }));
    m_preferences.push_back(center.addObserver(QString::fromLatin1(Options::kUsesImagesDidChangeNotification), nullptr,
                                               this, [this](const mirvo::Notification &) { refreshPie(); }));
}

QVTMainSpendingChartAuxiliaryViewController::~QVTMainSpendingChartAuxiliaryViewController()
{
    // The preference observers go first, so that none of them can reach the label or the pie while
    // these are being destroyed. The view may already be gone with a parent widget; the QPointer
    // is then null and the delete does nothing.
    m_preferences.clear();
    delete m_view;
}

QString QVTMainSpendingChartAuxiliaryViewController::topBarButtonTitleForMainAuxiliaryViewController() const
{
    return qvtLocalizedString(QStringLiteral("Spending"));
}

QWidget *QVTMainSpendingChartAuxiliaryViewController::view()
{
    if (m_view)
        return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("QVTMainSpendingChartAuxiliaryView"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->setSpacing(2);
    m_timeFrameLabel = new QLabel(m_view);
    m_timeFrameLabel->setObjectName(QStringLiteral("miniGraphTimeFrameLabel"));
    QFont small = m_timeFrameLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_timeFrameLabel->setFont(small);
    layout->addWidget(m_timeFrameLabel);
    m_pieChartView = new QVTMiniPieChartView(m_view);
    m_pieChartView->setNoDataText(qvtLocalizedString(QStringLiteral("No spending in this period")));
    layout->addWidget(m_pieChartView, 1);
    // A run may have ended before the view was first asked for: what it stored is drawn at once,
    // and a fresh run follows.
    refreshPie();
    recalcValues();
    return m_view;
}

void QVTMainSpendingChartAuxiliaryViewController::setAccountsPackage(const std::shared_ptr<QVTAccountsPackage> &package)
{
    if (package == m_accountsPackage)
        return;
    // Dropping the token ends the observation of the old package, also when no new one takes its
    // place.
    m_didSave = {};
    m_accountsPackage = package;
    if (!package)
        return;
    m_calendar = package->packageCalendar();
    // Naming the package as the sender keeps the saves of other packages from starting a run here.
    m_didSave = mirvo::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVTAccountsPackageDidSave), package.get(), this,
        [this](const mirvo::Notification &) { recalcValues(); });
    recalcValues();
}

void QVTMainSpendingChartAuxiliaryViewController::setBaseCurrency(QVTCurrency *currency)
{
    m_baseCurrencyID = currency ? currency->uniqueID() : QString();
    recalcValues();
}

void QVTMainSpendingChartAuxiliaryViewController::refreshPie()
{
    if (m_timeFrameLabel)
        m_timeFrameLabel->setText(Options::titleForTimeFrame(Options::timeFrame()));
    if (!m_pieChartView)
        return;
    m_pieChartView->setUsesImages(Options::usesImages());
    // The full summaries are stored and cut to the slice count at each refresh, so a larger count
    // needs no new run.
    m_pieChartView->setSlices(qvtSpendingPieSlices(m_summaries, Options::numberOfSlices()));
}

void QVTMainSpendingChartAuxiliaryViewController::recalcValues()
{
    // mayStart is asked first because it also notes the request while a run is under way: three
    // saves during one run lead to one more run, not three.
    if (!m_runs.mayStart() || !m_accountsPackage)
        return;
    // The current time is read for each run, so the period moves on with the day unless setToday
    // has fixed it.
    const QDateTime today = m_today.isValid() ? m_today : QDateTime::currentDateTime();
    const Options::Period period = Options::periodForTimeFrame(Options::timeFrame(), today, m_calendar);
    // The run gets its period and currency ID here; a change made while it works shows in the
    // merged run after it.
    auto operation = std::make_shared<QVTSpendingCalculationOperation>(m_accountsPackage, period.start, period.end,
                                                                       m_baseCurrencyID);
    // The pane's graphs share one queue.
    m_runs.start<QVTSpendingCalculationOperation>(
        QVTNetWorthCalculationOperation::netWorthQueue(), operation,
        [this](const std::shared_ptr<QVTSpendingCalculationOperation> &finished) { calculationDidFinish(finished); });
}

void QVTMainSpendingChartAuxiliaryViewController::calculationDidFinish(
    const std::shared_ptr<QVTSpendingCalculationOperation> &operation)
{
    // Only a complete run is shown; a failed or cancelled one keeps the pie.
    if (operation->isComplete()) {
        m_summaries = operation->summaries();
        m_startDate = operation->startDate();
        m_endDate = operation->endDate();
        refreshPie();
    }
    // The run is counted out before the signal, so listeners see it as ended. A merged request
    // starts after they have been told.
    const bool again = m_runs.didFinish(operation.get());
    Q_EMIT calculationDidFinish();
    if (again)
        recalcValues();
}
