/*
 * Puts a report on screen in a scroller with a bar for history and zoom, and prints it. A session,
 * made once an accounts package is there, owns the coordinator that the page view and the Back and
 * Forward controls follow; a report set earlier waits in m_pendingReport. makeView builds the
 * widgets and then restores the stored zoom, since scaling needs the centering view and the page
 * area. Two scales are kept apart: the one on screen, read back from the centering view, and
 * m_chosenScale, which fitting to the width leaves alone so that it can be restored.
 */
#include "QVTReportViewController.h"

#include "QVTReportDataTypes.h"
#include "QVTReportMultiPageView.h"
#include "QVTReportPagesPrintOperation.h"
#include "QVTReportPagePlaceholderView.h"

#include "QVTPrintOperation.h"
#include "QVTReportCoordinator.h"
#include "QVTReportViewSession.h"
#include "QVTReportViewZoom.h"
#include "views/QVTMCenteringView.h"

#include "primary/QVTAccountModelErrors.h"
#include "reports/QVTReport.h"

#include "defaults/UserDefaults.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QSignalBlocker>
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
#include <iterator>
#include <tuple>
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
    // Gives the number of pages drawn: whatever the area's own printing reports, 1 for a view
    // drawn as a picture, and 0 when there is no view or it has no size.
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
        // The smaller ratio bounds both sides and keeps the proportions: a view of 800 by 1000 on
        // a page of 400 by 600 gets min(0.5, 0.6) = 0.5 and takes 400 by 500.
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

// The report's scroller: besides the arrows and Page Up and Down of every
// scroll area, Home and End go to the first and the last page, and Space
// pages down (with Shift up) as in a document reader.
class QVTReportScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QScrollBar *bar = verticalScrollBar();
        // Keys from the number pad carry KeypadModifier, so it has to be let through, and Shift is
        // needed for paging up with Space. With Ctrl, Alt or Meta held the key goes to the base
        // class.
        const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
        if (plain && event->key() == Qt::Key_Home) {
            bar->triggerAction(QAbstractSlider::SliderToMinimum);
        } else if (plain && event->key() == Qt::Key_End) {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        } else if (plain && event->key() == Qt::Key_Space) {
            bar->triggerAction(event->modifiers() & Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                                      : QAbstractSlider::SliderPageStepAdd);
        } else {
            // The early return leaves the event as the base class marked it, so a key it has no
            // use for can still travel on to the parent widget.
            QScrollArea::keyPressEvent(event);
            return;
        }
        event->accept();
    }
};

// Must stay in ascending order: zoomIn takes the first larger step, zoomOut searches from the end,
// and canZoomIn and canZoomOut read the last and the first entry as the limits.
constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

} // namespace

const QList<double> &QVTReportViewController::zoomSteps()
{
    static const QList<double> steps(std::begin(kZoomSteps), std::end(kZoomSteps));
    return steps;
}

QVTReportViewController::QVTReportViewController() : m_printInfo(qvtDefaultPrintInfo())
{
    // Registered here so that makeView finds a value for both keys even when the user has never
    // zoomed.
    UserDefaults::standardUserDefaults().registerDefaults(
        {{QString::fromLatin1(kQVTReportViewZoomLevelKey), 1.0f}, {QString::fromLatin1(kQVTReportViewZoomToFitKey), false}});
}

QVTReportViewController::~QVTReportViewController()
{
    // The page view was given a pointer to the session's coordinator, so the views are let go
    // before the session is destroyed.
    releaseViews();
    m_session.reset();
}

// Does nothing once a session exists or while there is no accounts package, so it can be called
// ahead of any use of the session.
void QVTReportViewController::ensureSession()
{
    if (m_session || !accountsPackage())
        return;
    m_session = std::make_unique<QVTReportViewSession>(accountsPackageShared());
    QVTReportCoordinator &coordinator = m_session->reportCoordinator();
    connect(&coordinator, &QVTReportCoordinator::canGoBackChanged, this, &QVTReportViewController::updateNavigationControls);
    // Every move in the history (a drill-down, Back, Forward) shows another
    // report: it opens at its top, not where the last one was scrolled to.
    connect(&coordinator, &QVTReportCoordinator::canGoBackChanged, this, [this] {
        if (!m_scrollArea)
            return;
        m_scrollArea->verticalScrollBar()->setValue(m_scrollArea->verticalScrollBar()->minimum());
        m_scrollArea->horizontalScrollBar()->setValue(m_scrollArea->horizontalScrollBar()->minimum());
    });
    connect(&coordinator, &QVTReportCoordinator::canGoForwardChanged, this,
            &QVTReportViewController::updateNavigationControls);
    connect(m_session.get(), &QVTReportViewSession::reportDataChanged, this, [this] {
        updateNavigationControls();
        if (m_pageArea.view)
            m_pageArea.view->update();
    });
    // Handed over only after the connections above, so that signals sent while the report is being
    // set already reach the controls. The exchange clears the pointer, so the report is passed on
    // once.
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

// Answers with the waiting report before there is a session, so makeView and the child window
// methods can already work with it.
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
    // m_pageArea is filled by makeView, so the view is asked for before the area is read.
    view();
    return m_pageArea.view;
}

QString QVTReportViewController::windowTitleDisplayName() const
{
    // The title comes from the session's own report(), not from the represented object, and is
    // empty until there is a session with a report.
    QVTReport *copy = m_session ? m_session->report() : nullptr;
    return copy ? copy->name() : QString();
}

QWidget *QVTReportViewController::initialKeyView() const
{
    return m_scrollArea;
}

QWidget *QVTReportViewController::makeView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("QVTReportView"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The scroll area sizes nothing: the centering view takes the larger of
    // the pages and the visible area, so every page can be scrolled to.
    m_scrollArea = new QVTReportScrollArea(view);
    m_scrollArea->setObjectName(QStringLiteral("reportScrollArea"));
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setFocusPolicy(Qt::StrongFocus);
    // White paper on a grey desk, so each page shows where it ends.
    m_scrollArea->viewport()->setBackgroundRole(QPalette::Mid);
    m_centeringView = new QVTMCenteringView;
    // The scroll area takes ownership of the centering view here, which is why that one is made
    // without a parent.
    m_scrollArea->setWidget(m_centeringView);
    // Made before the bar: Tab reaches the bar's controls after the pages
    // (where a Tab from the source list lands) and whatever they hold.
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
    const auto zoomButton = [bar](const char *name, const QString &text, const QString &tip) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setToolTip(tip);
        return button;
    };
    m_zoomOutButton = zoomButton("zoomOut", QStringLiteral("\u2212"), viewText("Zoom Out"));
    m_zoomInButton = zoomButton("zoomIn", QStringLiteral("+"), viewText("Zoom In"));
    m_actualSizeButton = zoomButton("actualSize", viewText("Actual Size"), viewText("Actual Size"));
    QObject::connect(m_zoomOutButton, &QToolButton::clicked, this, &QVTReportViewController::zoomOut);
    QObject::connect(m_zoomInButton, &QToolButton::clicked, this, &QVTReportViewController::zoomIn);
    QObject::connect(m_actualSizeButton, &QToolButton::clicked, this, &QVTReportViewController::zoomToActualSize);
    auto *fit = new QCheckBox(viewText("Zoom to Fit"), bar);
    fit->setObjectName(QStringLiteral("zoomToFit"));
    m_zoomToFitBox = fit;
    barLayout->addWidget(back);
    barLayout->addWidget(forward);
    barLayout->addStretch();
    barLayout->addWidget(m_exportControl);
    barLayout->addWidget(m_zoomOutButton);
    barLayout->addWidget(m_zoomInButton);
    barLayout->addWidget(m_actualSizeButton);
    barLayout->addWidget(fit);
    layout->addWidget(bar);
    layout->addWidget(m_scrollArea, 1);
    // The usual zoom keys anywhere in the report's window: the source list
    // or the search field may have the focus.
    for (const auto &[keys, slot, name] :
         std::initializer_list<std::tuple<QList<QKeySequence>, void (QVTReportViewController::*)(), const char *>>{
             {{QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &QVTReportViewController::zoomIn,
              "zoomInAction"},
             {{QKeySequence::ZoomOut}, &QVTReportViewController::zoomOut, "zoomOutAction"},
             {{QKeySequence(Qt::CTRL | Qt::Key_0)}, &QVTReportViewController::zoomToActualSize, "actualSizeAction"},
             // Back and Forward through the report's links, as a browser's keys.
             {QKeySequence::keyBindings(QKeySequence::Back), &QVTReportViewController::goBack, "backAction"},
             {QKeySequence::keyBindings(QKeySequence::Forward), &QVTReportViewController::goForward, "forwardAction"}}) {
        // The view is the parent, so the actions and their shortcuts go away with it.
        auto *action = new QAction(view);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, this, slot);
        // A shortcut works only through a widget its action was added to; with WindowShortcut it
        // then fires while that widget's window is the active one.
        view->addAction(action);
    }


    // A type without a data class has no pages: a sheet says so.
    QVTReport *shown = representedObject();
    // With no report yet the paged view is made as well, since it is tied to the coordinator and
    // not to one report. Only a report whose type has no entry gets the placeholder.
    if (shown && !QVTReportDataTypes::entryForType(shown->reportType())) {
        m_pageArea = QVTReportPageArea{new QVTReportPagePlaceholderView(m_centeringView), {}};
    } else {
        auto *pages = new QVTReportMultiPageView(m_centeringView);
        pages->setPrintInfo(m_printInfo);
        pages->setReportCoordinator(&reportCoordinator());
        m_pages = pages;
        // The area is copied, callable included, into print operations that may outlast the
        // widget. The guarded pointer turns to null with it, and printing then gives 0 pages.
        QPointer<QVTReportMultiPageView> printed(pages);
        m_pageArea = QVTReportPageArea{pages, [printed](QPainter &painter, QPagedPaintDevice &device) {
                                           return printed ? printed->printPages(painter, device) : 0;
                                       }};
    }
    m_centeringView->setViewToCenter(m_pageArea.view);
    // The fit follows the visible width, so it is the viewport that is watched.
    m_scrollArea->viewport()->installEventFilter(this);

    const UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // Goes before the fit so that m_chosenScale holds the stored zoom: with 1.5 stored and the fit
    // on, the pages open fitted, and clearing the box later brings back 1.5.
    setReportScale(QVTReportViewZoom::zoomFromStoredValue(defaults.objectForKey(QString::fromLatin1(kQVTReportViewZoomLevelKey))));
    const bool storedFit =
        QVTReportViewZoom::zoomToFitFromStoredValue(defaults.objectForKey(QString::fromLatin1(kQVTReportViewZoomToFitKey)));
    setSizeToFit(storedFit);
    QObject::connect(fit, &QCheckBox::toggled, this, &QVTReportViewController::setSizeToFit);
    updateNavigationControls();
    return view;
}

void QVTReportViewController::setPrintInfo(const QPageLayout &printInfo)
{
    // An invalid layout is dropped and the last good one stays. A valid one is also kept in
    // m_printInfo for pages made later.
    if (!printInfo.isValid())
        return;
    m_printInfo = printInfo;
    if (m_pages)
        m_pages->setPrintInfo(printInfo);
}

QPageLayout QVTReportViewController::pagePrintInfo() const
{
    // The pages' own layout counts once they exist; until then it is the one they will be given.
    return m_pages ? m_pages->printInfo() : m_printInfo;
}

QString QVTReportViewController::childWindowContentId() const
{
    const QVTReport *shown = representedObject();
    return shown ? QStringLiteral("Report ") + shown->uniqueID() : QString();
}

std::unique_ptr<QVTAccountsViewControllerBase> QVTReportViewController::viewControllerForChildWindow() const
{
    QVTReport *shown = representedObject();
    if (!shown)
        return nullptr;
    auto controller = std::make_unique<QVTReportViewController>();
    // The package has to come before the report: setRepresentedObject can only make a session when
    // there is one, and would otherwise just keep the report waiting.
    controller->setAccountsPackage(accountsPackageShared());
    controller->setPrintInfo(m_printInfo);
    controller->setRepresentedObject(shown);
    return controller;
}

void QVTReportViewController::releaseViews()
{
    if (m_scrollArea)
        m_scrollArea->viewport()->removeEventFilter(this);
    // With the area empty, scaleToFit and the handler for changed report data find no view and do
    // nothing.
    m_pageArea = {};
    QVTAccountsViewControllerBase::releaseViews();
}

// The centering view keeps the inverse of the zoom: its scale of 0.5 is a zoom of 2.0. Without a
// view, or with a scale that is zero, negative, infinite or not a number, the answer is 1.0.
double QVTReportViewController::reportScale() const
{
    const double centering = m_centeringView ? m_centeringView->scale().width() : 1.0;
    if (!(centering > 0) || !std::isfinite(centering))
        return 1.0;
    return 1.0 / centering;
}

// Shows a scale without remembering it, which is what fitting needs; setReportScale is the one
// that also records and stores it.
void QVTReportViewController::applyScale(double scale)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is caught along
    // with zero and negative values.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    if (m_centeringView)
        m_centeringView->setScale(QSizeF(1.0 / scale, 1.0 / scale));
    updateZoomControls();
}

void QVTReportViewController::setReportScale(double scale)
{
    // Checked here as well as in applyScale, because the value is also kept in m_chosenScale and
    // written to the defaults.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1.0;
    m_chosenScale = scale;
    applyScale(scale);
    UserDefaults::standardUserDefaults().setObject(float(scale), QString::fromLatin1(kQVTReportViewZoomLevelKey));
}

void QVTReportViewController::setSizeToFit(bool fit)
{
    const bool changed = fit != m_sizeToFit;
    // Set before any scaling, since applyScale refreshes the Actual Size button, which reads this
    // flag.
    m_sizeToFit = fit;
    if (m_zoomToFitBox && m_zoomToFitBox->isChecked() != fit) {
        // Without the blocker, setChecked would send toggled, which is connected to this very
        // method.
        const QSignalBlocker quiet(m_zoomToFitBox);
        m_zoomToFitBox->setChecked(fit);
    }
    if (fit)
        scaleToFit();
    else if (changed)
        applyScale(m_chosenScale); // back to the zoom the fit stood in for
    // Fitted pages follow the visible width, so sideways scrolling is turned off for as long as
    // the fit is on.
    if (m_scrollArea)
        m_scrollArea->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    UserDefaults::standardUserDefaults().setBool(fit, QString::fromLatin1(kQVTReportViewZoomToFitKey));
    // Needed even after applyScale, because a call that changes no scale would otherwise leave the
    // Actual Size button in its old state.
    updateZoomControls();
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
    // At a zoom of 2.0 the centering scale is 0.5, so a viewport 800 wide counts as 400 units
    // here.
    const std::optional<double> zoom = QVTReportViewZoom::zoomToFit(reportScale(), visible, m_pageArea.view->width());
    // No result leaves the zoom as it is. applyScale is used so that neither m_chosenScale nor the
    // stored zoom is replaced by the fitted one.
    if (zoom)
        applyScale(*zoom);
    m_fitting = false;
}

void QVTReportViewController::zoomIn()
{
    const double current = reportScale();
    for (double step : zoomSteps()) {
        // The margin of a thousandth absorbs the rounding from storing the zoom as an inverse,
        // which could otherwise pick the current step again. From 1.5 the limit is 1.5015 and 2.0
        // is taken; from a fitted 0.8 it is 1.0. At 4.0 no step qualifies, and a fit that is on
        // stays on.
        if (step > current * 1.001) {
            // Turning the fit off puts m_chosenScale back on screen, which is why the current
            // scale was read before the loop: the step counts from what the user was seeing.
            setSizeToFit(false);
            setReportScale(step);
            return;
        }
    }
}

void QVTReportViewController::zoomOut()
{
    const double current = reportScale();
    const QList<double> &steps = zoomSteps();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        // Mirrors zoomIn, from the largest step down: from 1.5 the limit is about 1.4985, so 1.5
        // itself is passed over and 1.25 is taken.
        if (*step < current / 1.001) {
            setSizeToFit(false);
            setReportScale(*step);
            return;
        }
    }
}

void QVTReportViewController::zoomToActualSize()
{
    setSizeToFit(false);
    setReportScale(1.0);
}

bool QVTReportViewController::canZoomIn() const
{
    // The same test zoomIn makes against its last step, so the button is enabled exactly when a
    // larger step can be found: at 4.0 the limit is about 3.996 and the answer is false.
    return reportScale() < zoomSteps().constLast() / 1.001;
}

bool QVTReportViewController::canZoomOut() const
{
    return reportScale() > zoomSteps().constFirst() * 1.001;
}

void QVTReportViewController::updateZoomControls()
{
    if (m_zoomInButton)
        m_zoomInButton->setEnabled(canZoomIn());
    if (m_zoomOutButton)
        m_zoomOutButton->setEnabled(canZoomOut());
    // Stays enabled during a fit even at a scale of exactly 1.0, because the button also ends the
    // fit. The small tolerance allows for rounding in the inverse.
    if (m_actualSizeButton)
        m_actualSizeButton->setEnabled(m_sizeToFit || std::abs(reportScale() - 1.0) > 1e-6);
}

bool QVTReportViewController::eventFilter(QObject *watched, QEvent *event)
{
    // By the time a resize event arrives the viewport already has its new width, so the fit can
    // measure it straight away.
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize && m_sizeToFit)
        scaleToFit();
    // Passing on the base class's answer lets the viewport go on to handle the resize itself.
    return QObject::eventFilter(watched, event);
}

void QVTReportViewController::goBack()
{
    // The keyboard action stays enabled when the button is not, so this can be called with nothing
    // to go back to.
    reportCoordinator().goBack();
}

void QVTReportViewController::goForward()
{
    reportCoordinator().goForward();
}

// Reads the button, not the coordinator, so it is false before the bar is made and only as fresh
// as the last updateNavigationControls.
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
    // Tests m_session directly, since going through reportCoordinator() would create a session
    // merely to refresh a button.
    if (m_backButton)
        m_backButton->setEnabled(m_session && m_session->reportCoordinator().canGoBack());
    if (m_forwardButton)
        m_forwardButton->setEnabled(m_session && m_session->reportCoordinator().canGoForward());
    if (m_exportControl) {
        // This runs on every change in the history, so the list is emptied first to keep a single
        // entry.
        m_exportControl->clear();
        m_exportControl->addItem(viewText("Export"));
        m_exportControl->setVisible(false);
    }
}

std::unique_ptr<QVTPrintOperation> QVTReportViewController::printOperationWithSettings(const QVariantMap &,
                                                                                         mirvo::Error *)
{
    // Printing can be asked for before the report was ever shown; the widgets are asked for first
    // because the pages come from makeView.
    view();
    // The pages print on the page setup they were laid out on, so the
    // printout has the screen's pages, landscape where the layout is.
    if (m_pages)
        m_pages->layoutIfNeeded();
    if (m_pages)
        return std::make_unique<QVTReportPagesPrintOperation>(QVTReportPagesPrintOperation::printInfoOfPages(*m_pages),
                                                              m_pages);
    // Reached when there is no paged view, as with the placeholder; its area has no printPages, so
    // the operation draws the widget scaled onto one page.
    return std::make_unique<QVTReportViewPrintOperation>(m_printInfo, m_pageArea);
}
