/*
 * Keeps the left margin, the ruler inside it and the widget's height in step with the viewport.
 * Changed settings and resizes all lead to updateRulerGeometry(). Setting the margins resizes the
 * viewport, which calls back in here through viewportEvent(), so margins and widget height are
 * written only when they differ.
 */
#include "QVTHiLoCloseGraphScrollArea.h"

#include <QEvent>
#include <QResizeEvent>

QVTHiLoCloseGraphScrollArea::QVTHiLoCloseGraphScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void QVTHiLoCloseGraphScrollArea::setVerticalRulerView(QWidget *ruler)
{
    if (m_ruler == ruler)
        return;
    // A replaced ruler is hidden, not deleted, and stays a child of the area.
    if (m_ruler)
        m_ruler->hide();
    m_ruler = ruler;
    // setParent() also hides a widget, so the update below has to show it again.
    if (m_ruler)
        m_ruler->setParent(this);
    updateRulerGeometry();
}

void QVTHiLoCloseGraphScrollArea::setHasVerticalRuler(bool has)
{
    m_hasVerticalRuler = has;
    updateRulerGeometry();
}

void QVTHiLoCloseGraphScrollArea::setRulersVisible(bool visible)
{
    m_rulersVisible = visible;
    updateRulerGeometry();
}

void QVTHiLoCloseGraphScrollArea::setRuleThickness(int thickness)
{
    m_ruleThickness = std::max(0, thickness);
    updateRulerGeometry();
}

void QVTHiLoCloseGraphScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateRulerGeometry();
}

bool QVTHiLoCloseGraphScrollArea::viewportEvent(QEvent *event)
{
    // Fitting first lets the base class handle the resize with a widget already as high as the new
    // viewport.
    if (event->type() == QEvent::Resize) {
        fitWidgetHeight();
        updateRulerGeometry();
    }
    return QScrollArea::viewportEvent(event);
}

void QVTHiLoCloseGraphScrollArea::updateRulerGeometry()
{
    const bool shown = m_ruler && m_hasVerticalRuler && m_rulersVisible;
    // Only a change lays the area out again, which resizes the viewport.
    const QMargins margins(shown ? m_ruleThickness : 0, 0, 0, 0);
    if (viewportMargins() != margins)
        setViewportMargins(margins);
    if (!m_ruler)
        return;
    m_ruler->setVisible(shown);
    if (shown) {
        const QRect area = viewport()->geometry();
        // The ruler fills the space the margin freed: with thickness 40 and a viewport starting at
        // x 41, it covers x 1 to 40.
        m_ruler->setGeometry(area.x() - m_ruleThickness, area.y(), m_ruleThickness, area.height());
    }
    fitWidgetHeight();
}

void QVTHiLoCloseGraphScrollArea::fitWidgetHeight()
{
    // The graph spans the viewport's height and scrolls only sideways.
    if (QWidget *graph = widget(); graph && graph->height() != viewport()->height())
        graph->resize(graph->width(), viewport()->height());
}
