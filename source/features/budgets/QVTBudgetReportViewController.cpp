/*
 * Shows a budget's report pages in a scrolling view that can be zoomed. setRepresentedObject makes
 * a fresh data object with this controller as its source and gives it to the coordinator, which
 * the page view works from. Reload requests are gathered by a timer before the coordinator's data
 * is invalidated. The zoom is kept as the centering view's scale, and both zoom settings are
 * written to the user defaults when set.
 */
#include "QVTBudgetReportViewController.h"

#include "QVTBudgetReportData.h"

#include "views/QVTMCenteringView.h"
#include "QVTReportCoordinator.h"
#include "QVTReportDataTypes.h"
#include "QVTReportLayout.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportViewZoom.h"

#include "defaults/UserDefaults.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using mirvo::UserDefaults;

QVTBudgetReportViewController::QVTBudgetReportViewController(QWidget *parent)
    : QWidget(parent)
    , m_coordinator(std::make_unique<QVTReportCoordinator>())
{
    setObjectName(QStringLiteral("QVTBudgetReportView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_centeringView = new QVTMCenteringView;
    m_scrollArea->setWidget(m_centeringView);
    m_pages = new QVTReportMultiPageView(m_centeringView);
    m_pages->setReportCoordinator(m_coordinator.get());
    m_centeringView->setViewToCenter(m_pages);
    m_scrollArea->viewport()->installEventFilter(this);
    layout->addWidget(m_scrollArea);

    m_reload.setSingleShot(true);
    // Zero delay means the reload runs once control is back in the event loop.
    m_reload.setInterval(0);
    connect(&m_reload, &QTimer::timeout, this, &QVTBudgetReportViewController::reload);

    const UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // The stored scale goes first because fitting starts from the current scale and may replace
    // it.
    setReportScale(QVTReportViewZoom::zoomFromStoredValue(defaults.objectForKey(QString::fromLatin1(kQVTReportViewZoomLevelKey))));
    setSizeToFit(QVTReportViewZoom::zoomToFitFromStoredValue(defaults.objectForKey(QString::fromLatin1(kQVTReportViewZoomToFitKey))));
}

// The viewport is a child widget and outlives this class's own members, so the filter comes off
// while they still exist.
QVTBudgetReportViewController::~QVTBudgetReportViewController()
{
    m_scrollArea->viewport()->removeEventFilter(this);
}

// The controller is set before the coordinator gets the data, since that data has this object as
// its source.
void QVTBudgetReportViewController::setRepresentedObject(QVTBudgetController *controller)
{
    m_controller = controller;
    m_data = std::make_shared<QVTBudgetReportData>();
    m_data->setDataSource(this);
    m_coordinator->setRootReportLayout(qvtShippedReportLayout(QString::fromLatin1(QVTBudgetReportData::kLayoutName)), m_data);
}

// Starting a running timer restarts it, so three calls in a row lead to one reload.
void QVTBudgetReportViewController::reloadReportData()
{
    m_reload.start();
}

void QVTBudgetReportViewController::reload()
{
    ++m_reloads;
    m_coordinator->invalidateReportsData();
}

// The centering view holds the reciprocal: a zoom of 2 is stored as 0.5 and read back as 2. A
// scale that is zero, negative or not finite reads as 1.
double QVTBudgetReportViewController::reportScale() const
{
    const double centering = m_centeringView->scale().width();
    return centering > 0 && std::isfinite(centering) ? 1.0 / centering : 1.0;
}

void QVTBudgetReportViewController::setReportScale(double scale)
{
    // Written as a negated comparison so that NaN is caught too; any unusable scale becomes 1
    // before it is divided by or stored.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    m_centeringView->setScale(QSizeF(1.0 / scale, 1.0 / scale));
    UserDefaults::standardUserDefaults().setObject(float(scale), QString::fromLatin1(kQVTReportViewZoomLevelKey));
    emit reportScaleChanged(scale);
}

void QVTBudgetReportViewController::setSizeToFit(bool fit)
{
    m_sizeToFit = fit;
    if (fit)
        scaleToFit();
    m_scrollArea->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    UserDefaults::standardUserDefaults().setBool(fit, QString::fromLatin1(kQVTReportViewZoomToFitKey));
}

void QVTBudgetReportViewController::scaleToFit()
{
    if (m_fitting)
        return;
    // A new zoom may show or hide the vertical scroller: one fit per change.
    m_fitting = true;
    // The viewport's width in unzoomed page units: 600 pixels at zoom 2 show 300. If zoomToFit
    // gives no value, the zoom stays as it is.
    const double visible = m_scrollArea->viewport()->width() * m_centeringView->scale().width();
    if (const std::optional<double> zoom = QVTReportViewZoom::zoomToFit(reportScale(), visible, m_pages->width()))
        setReportScale(*zoom);
    m_fitting = false;
}

// Refits on a viewport resize while fitting is on, then passes the event along so the resize is
// still handled.
bool QVTBudgetReportViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Resize && m_sizeToFit)
        scaleToFit();
    return QWidget::eventFilter(watched, event);
}

void QVTBudgetReportViewController::goBack()
{
    m_coordinator->goBack();
}

void QVTBudgetReportViewController::goForward()
{
    m_coordinator->goForward();
}
