#include "QVTReportViewController.h"

#include "QVTReportDataTypes.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportPagePlaceholderView.h"

#include "QVTPrintOperation.h"
#include "QVTReportCoordinator.h"
#include "QVTReportViewSession.h"
#include "QVTReportViewZoom.h"
#include "views/QVTMCenteringView.h"

#include "primary/QVTAccountModelErrors.h"
#include "reports/QVTReport.h"

#include "defaults/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using mirvo::UserDefaults;

namespace {

QString viewText(const char *english)
{
    return qvtLocalizedString(QString::fromUtf8(english));
}

// Prints the page area: by its own pages when it has them, else as drawn.
class QVTReportViewPrintOperation : public QVTPrintOperation
{
public:
    QVTReportViewPrintOperation(const QPageLayout &printInfo, QVTReportPageArea area)
        : QVTPrintOperation(printInfo), m_area(std::move(area))
    {
    }

protected:
    int printPages(QPainter &painter, QPagedPaintDevice &device) override
    {
        if (m_area.printPages)
            return m_area.printPages(painter, device);
        if (!m_area.view)
            return 0;
        const QRectF page = device.pageLayout().paintRectPoints();
        const QSizeF size = m_area.view->size();
        if (size.isEmpty())
            return 0;
        const double scale = std::min(page.width() / size.width(), page.height() / size.height());
        painter.save();
        painter.scale(scale, scale);
        m_area.view->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.restore();
        return 1;
    }

private:
    QVTReportPageArea m_area;
};

} // namespace

QVTReportViewController::QVTReportViewController() : m_printInfo(qvtDefaultPrintInfo())
{
    UserDefaults::standardUserDefaults().registerDefaults(
        {{QString::fromLatin1(kQVTReportViewZoomLevelKey), 1.0f}, {QString::fromLatin1(kQVTReportViewZoomToFitKey), false}});
}

QVTReportViewController::~QVTReportViewController()
{
    releaseViews();
    m_session.reset();
}

void QVTReportViewController::ensureSession()
{
    if (m_session || !accountsPackage())
        return;
    m_session = std::make_unique<QVTReportViewSession>(accountsPackageShared());
    QVTReportCoordinator &coordinator = m_session->reportCoordinator();
    connect(&coordinator, &QVTReportCoordinator::canGoBackChanged, this, &QVTReportViewController::updateNavigationControls);
    connect(&coordinator, &QVTReportCoordinator::canGoForwardChanged, this,
            &QVTReportViewController::updateNavigationControls);
    connect(m_session.get(), &QVTReportViewSession::reportDataChanged, this, [this] {
        updateNavigationControls();
        if (m_pageArea.view)
            m_pageArea.view->update();
    });
    if (QVTReport *pending = std::exchange(m_pendingReport, nullptr))
        m_session->setRepresentedObject(pending);
}

QVTReportViewSession &QVTReportViewController::session()
{
    ensureSession();
    if (!m_session) // no document yet: a session of nothing
        m_session = std::make_unique<QVTReportViewSession>(nullptr);
    return *m_session;
}

QVTReportCoordinator &QVTReportViewController::reportCoordinator()
{
    return session().reportCoordinator();
}

void QVTReportViewController::setRepresentedObject(QVTReport *report)
{
    ensureSession();
    if (!m_session) {
        // The window gives the document after making the content: the
        // report is shown as soon as it does.
        m_pendingReport = report;
        return;
    }
    m_session->setRepresentedObject(report);
    updateNavigationControls();
}

QVTReport *QVTReportViewController::representedObject() const
{
    return m_session ? m_session->representedObject() : m_pendingReport;
}

QVTReport *QVTReportViewController::report()
{
    return session().report();
}

QWidget *QVTReportViewController::reportView()
{
    view();
    return m_pageArea.view;
}

QString QVTReportViewController::windowTitleDisplayName() const
{
    QVTReport *copy = m_session ? m_session->report() : nullptr;
    return copy ? copy->name() : QString();
}

QWidget *QVTReportViewController::makeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTReportView"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(view);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 4, 6, 4);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("navigationBack"));
    back->setArrowType(Qt::LeftArrow);
    back->setToolTip(viewText("Back"));
    auto *forward = new QToolButton(bar);
    forward->setObjectName(QStringLiteral("navigationForward"));
    forward->setArrowType(Qt::RightArrow);
    forward->setToolTip(viewText("Forward"));
    m_backButton = back;
    m_forwardButton = forward;
    QObject::connect(back, &QToolButton::clicked, this, &QVTReportViewController::goBack);
    QObject::connect(forward, &QToolButton::clicked, this, &QVTReportViewController::goForward);
    // No export formats are offered, so the export pop-up stays hidden.
    m_exportControl = new QComboBox(bar);
    m_exportControl->setObjectName(QStringLiteral("exportControl"));
    auto *fit = new QCheckBox(viewText("Zoom to Fit"), bar);
    fit->setObjectName(QStringLiteral("zoomToFit"));
    barLayout->addWidget(back);
    barLayout->addWidget(forward);
    barLayout->addStretch();
    barLayout->addWidget(m_exportControl);
    barLayout->addWidget(fit);
    layout->addWidget(bar);

    m_scrollArea = new QScrollArea(view);
    m_scrollArea->setObjectName(QStringLiteral("reportScrollArea"));
    m_scrollArea->setWidgetResizable(true);
    m_centeringView = new QVTMCenteringView;
    m_scrollArea->setWidget(m_centeringView);
    layout->addWidget(m_scrollArea, 1);

    // A type without a data class has no pages: a sheet says so.
    QVTReport *shown = representedObject();
    if (shown && !QVTReportDataTypes::entryForType(shown->reportType())) {
        m_pageArea = QVTReportPageArea{new QVTReportPagePlaceholderView(m_centeringView), {}};
    } else {
        auto *pages = new QVTReportMultiPageView(m_centeringView);
        pages->setReportCoordinator(&reportCoordinator());
        QPointer<QVTReportMultiPageView> printed(pages);
        m_pageArea = QVTReportPageArea{pages, [printed](QPainter &painter, QPagedPaintDevice &device) {
                                           return printed ? printed->printPages(painter, device) : 0;
                                       }};
    }
    m_centeringView->setViewToCenter(m_pageArea.view);
    // The fit follows the visible width, so it is the viewport that is watched.
    m_scrollArea->viewport()->installEventFilter(this);

    const UserDefaults &defaults = UserDefaults::standardUserDefaults();
    setReportScale(QVTReportViewZoom::zoomFromStoredValue(defaults.objectForKey(QString::fromLatin1(kQVTReportViewZoomLevelKey))));
    const bool storedFit =
        QVTReportViewZoom::zoomToFitFromStoredValue(defaults.objectForKey(QString::fromLatin1(kQVTReportViewZoomToFitKey)));
    fit->setChecked(storedFit);
    setSizeToFit(storedFit);
    QObject::connect(fit, &QCheckBox::toggled, this, &QVTReportViewController::setSizeToFit);
    updateNavigationControls();
    return view;
}

void QVTReportViewController::releaseViews()
{
    if (m_scrollArea)
        m_scrollArea->viewport()->removeEventFilter(this);
    m_pageArea = {};
    QVTAccountsViewControllerBase::releaseViews();
}

double QVTReportViewController::reportScale() const
{
    const double centering = m_centeringView ? m_centeringView->scale().width() : 1.0;
    if (!(centering > 0) || !std::isfinite(centering))
        return 1.0;
    return 1.0 / centering;
}

void QVTReportViewController::setReportScale(double scale)
{
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    if (m_centeringView)
        m_centeringView->setScale(QSizeF(1.0 / scale, 1.0 / scale));
    UserDefaults::standardUserDefaults().setObject(float(scale), QString::fromLatin1(kQVTReportViewZoomLevelKey));
}

void QVTReportViewController::setSizeToFit(bool fit)
{
    m_sizeToFit = fit;
    if (fit)
        scaleToFit();
    if (m_scrollArea)
        m_scrollArea->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    UserDefaults::standardUserDefaults().setBool(fit, QString::fromLatin1(kQVTReportViewZoomToFitKey));
}

void QVTReportViewController::scaleToFit()
{
    if (!m_scrollArea || !m_pageArea.view || m_fitting)
        return;
    // A new zoom resizes the document view, which may show or hide the
    // vertical scroller and so change the visible width again: one fit per
    // change of the visible width.
    m_fitting = true;
    // The visible width in the centering view's own units, as the pages' is.
    const double visible = m_scrollArea->viewport()->width() * (m_centeringView ? m_centeringView->scale().width() : 1.0);
    const std::optional<double> zoom = QVTReportViewZoom::zoomToFit(reportScale(), visible, m_pageArea.view->width());
    if (zoom)
        setReportScale(*zoom);
    m_fitting = false;
}

bool QVTReportViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize && m_sizeToFit)
        scaleToFit();
    return QObject::eventFilter(watched, event);
}

void QVTReportViewController::goBack()
{
    reportCoordinator().goBack();
}

void QVTReportViewController::goForward()
{
    reportCoordinator().goForward();
}

bool QVTReportViewController::canNavigateBack() const
{
    return m_backButton && m_backButton->isEnabled();
}

bool QVTReportViewController::canNavigateForward() const
{
    return m_forwardButton && m_forwardButton->isEnabled();
}

void QVTReportViewController::updateNavigationControls()
{
    if (m_backButton)
        m_backButton->setEnabled(m_session && m_session->reportCoordinator().canGoBack());
    if (m_forwardButton)
        m_forwardButton->setEnabled(m_session && m_session->reportCoordinator().canGoForward());
    if (m_exportControl) {
        m_exportControl->clear();
        m_exportControl->addItem(viewText("Export"));
        m_exportControl->setVisible(false);
    }
}

std::unique_ptr<QVTPrintOperation> QVTReportViewController::printOperationWithSettings(const QVariantMap &,
                                                                                         mirvo::Error *)
{
    view();
    return std::make_unique<QVTReportViewPrintOperation>(m_printInfo, m_pageArea);
}
