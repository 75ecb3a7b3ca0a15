/*
 * Hosts a graph in a widget: it hands size, painting, clicks and keys to m_graph and reveals new
 * data with a timed sweep. reloadData hides the graph and starts the animation, whose values from
 * 0 to 1 set the revealed fraction and repaint. CoverFlowXYGraph changes the input side, sending
 * clicks and keys to a cover flow controller instead of the graph's own selection.
 */
#include "QVTXYGraphContainerView.h"

#include "QVTCoverFlowController.h"

#include "defaults/UserDefaults.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

QVTXYGraphContainerView::QVTXYGraphContainerView(QWidget *parent)
    : QWidget(parent)
    , m_swipe(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background with this set, so the graph's painting has to cover the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_swipe->setStartValue(0.0);
    m_swipe->setEndValue(1.0);
    connect(m_swipe, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_graph.setRevealFraction(value.toDouble());
        update();
    });
}

QVTXYGraphContainerView::~QVTXYGraphContainerView() = default;

bool QVTXYGraphContainerView::isAnimating() const
{
    return m_swipe->state() == QAbstractAnimation::Running;
}

void QVTXYGraphContainerView::reloadData()
{
    // The graph gets the current size before it loads its data.
    m_graph.setSize(size());
    m_graph.reloadData();
    m_graph.setRevealFraction(0);
    m_swipe->stop();
    // The duration is turned from seconds into milliseconds: 0.5 becomes 500.
    m_swipe->setDuration(int(QVTXYGraph::layoutDuration(mirvo::UserDefaults::standardUserDefaults()) * 1000));
    // The sweep starts 100 ms later, and isAnimating is false until then. With the animation as
    // context, the call is dropped if the animation is destroyed first.
    QTimer::singleShot(100, m_swipe, [this] { m_swipe->start(); });
    update();
}

void QVTXYGraphContainerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_graph.setSize(size());
    m_graph.paint(painter);
}

void QVTXYGraphContainerView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_graph.mouseDown(yUp(event->position()));
    update();
}

void QVTXYGraphContainerView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left: m_graph.moveLeft(); break;
    case Qt::Key_Right: m_graph.moveRight(); break;
    case Qt::Key_Up: m_graph.moveUp(); break;
    case Qt::Key_Down: m_graph.moveDown(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: m_graph.select(); break;
    // Other keys go to the base class, so a parent widget can still handle them, and nothing is
    // repainted.
    default: QWidget::keyPressEvent(event); return;
    }
    update();
}

CoverFlowXYGraph::CoverFlowXYGraph(QWidget *parent)
    : QVTXYGraphContainerView(parent)
{
    m_graph.drawsHeader = false;
    m_graph.dataSetsDrawNodes = false;
    m_graph.mainLayerHelper().drawEnclosingFrame = true;
    m_graph.mainLayerHelper().numberOfXTickmarks = 6;
    m_graph.setUseFillColors(true);
}

void CoverFlowXYGraph::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    // While the graph has no data sets, a click loads them and selects nothing.
    if (m_graph.dataSetCount() == 0) {
        reloadData();
        return;
    }
    const std::optional<qsizetype> card = m_graph.pointIndexAtClick(yUp(event->position()));
    if (card && m_coverFlowController)
        m_coverFlowController->setSelectionIndexPaths(qint64(*card));
    for (const auto &dataSet : m_graph.mainLayerHelper().dataSets)
        dataSet->isSelected = false; // the graph never keeps a selection
    update();
}

void CoverFlowXYGraph::keyPressEvent(QKeyEvent *event)
{
    // -1 marks a key that is not forwarded. Such a key, or one the controller does not take, goes
    // on to QWidget; Shift sets the slow flag.
    int code = -1;
    if (event->key() == Qt::Key_Left)
        code = 123;
    else if (event->key() == Qt::Key_Right)
        code = 124;
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        code = 36;
    QVTCoverFlowEvent forwarded;
    forwarded.slow = event->modifiers().testFlag(Qt::ShiftModifier);
    forwarded.keyCode = code;
    if (!m_coverFlowController || code < 0 || !m_coverFlowController->keyDown(forwarded))
        QWidget::keyPressEvent(event);
}
