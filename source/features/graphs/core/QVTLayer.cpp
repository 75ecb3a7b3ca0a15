/*
 * Keeps a tree of layers in which a superlayer owns its sublayers and each sublayer points back at
 * its owner. Inserting, removing and replacing sublayers change both sides together, and
 * frameInAncestor relies on the back pointers to walk upwards. The animation duration is one value
 * for the whole process and stays until it is set again.
 */
#include "QVTLayer.h"

#include <algorithm>

namespace {
double s_animationDuration = 0.25;
}

double QVTLayerTransaction::animationDuration()
{
    return s_animationDuration;
}

void QVTLayerTransaction::setAnimationDuration(double seconds)
{
    s_animationDuration = seconds;
}

void QVTLayer::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

QVTLayer *QVTLayer::sublayerNamed(const QString &name) const
{
    for (const auto &layer : m_sublayers)
        if (layer->name() == name)
            return layer.get();
    return nullptr;
}

qsizetype QVTLayer::indexOfSublayer(const QVTLayer *layer) const
{
    const auto found = std::find_if(m_sublayers.cbegin(), m_sublayers.cend(),
                                    [layer](const std::unique_ptr<QVTLayer> &own) { return own.get() == layer; });
    return found == m_sublayers.cend() ? -1 : qsizetype(found - m_sublayers.cbegin());
}

QVTLayer *QVTLayer::addSublayer(std::unique_ptr<QVTLayer> layer)
{
    return insertSublayer(std::move(layer), sublayerCount());
}

QVTLayer *QVTLayer::insertSublayer(std::unique_ptr<QVTLayer> layer, qsizetype index)
{
    layer->m_superlayer = this;
    QVTLayer *inserted = layer.get();
    // Positions out of range are clamped: with 3 sublayers, 10 appends and -1 puts the layer
    // first.
    m_sublayers.insert(m_sublayers.begin() + std::clamp<qsizetype>(index, 0, sublayerCount()), std::move(layer));
    return inserted;
}

std::unique_ptr<QVTLayer> QVTLayer::removeSublayer(QVTLayer *layer)
{
    const qsizetype index = indexOfSublayer(layer);
    if (index < 0)
        return nullptr;
    std::unique_ptr<QVTLayer> removed = std::move(m_sublayers[std::size_t(index)]);
    m_sublayers.erase(m_sublayers.begin() + index);
    removed->m_superlayer = nullptr;
    return removed;
}

void QVTLayer::setSublayers(std::vector<std::unique_ptr<QVTLayer>> layers)
{
    // The former sublayers are destroyed here, so plain pointers to them end with this assignment.
    m_sublayers = std::move(layers);
    for (const auto &layer : m_sublayers)
        layer->m_superlayer = this;
}

void QVTLayer::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    // Cleared before the manager runs, so a setNeedsLayout made during the layout stays due for
    // the next call.
    m_needsLayout = false;
    if (m_layoutManager)
        m_layoutManager->layoutSublayersOfLayer(*this);
}

QRectF QVTLayer::frameInAncestor(const QVTLayer *ancestor) const
{
    QRectF rect = m_frame;
    // A frame at (10, 5) in a superlayer at (100, 50) scrolled by (20, 0) comes out at (90, 55).
    // The ancestor's own offset and scroll are left out.
    for (const QVTLayer *up = m_superlayer; up && up != ancestor; up = up->m_superlayer)
        rect.translate(up->m_frame.topLeft() - up->m_scrollPosition);
    return rect;
}
