#pragma once

#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QVTLayer;

// Draws a layer's own content, in the layer's coordinates (origin at the
// bottom left of its bounds, y up). Not owned by the layer.
class QVTLayerDelegate
{
public:
    virtual ~QVTLayerDelegate() = default;
    virtual void drawLayer(QVTLayer &layer, QPainter &painter) = 0;
};

// Places a layer's sublayers when the layer is laid out. Not owned.
class QVTLayoutManager
{
public:
    virtual ~QVTLayoutManager() = default;
    virtual void layoutSublayersOfLayer(QVTLayer &layer) = 0;
};

// The animation time of the changes made now, as the views read it when they
// animate from what was shown to what the layers say. Main thread only.
class QVTLayerTransaction
{
public:
    static double animationDuration();
    static void setAnimationDuration(double seconds);
};

// One node of a layer tree: a rectangle in its superlayer's coordinates (y up),
// a depth, a 3-D transform about its centre, and optional content (a picture,
// a text or a delegate's drawing) over a background colour. Views paint the
// tree; layers themselves are plain values and do no drawing on their own.
// Layers are owned by their superlayer; the root by whoever made it.
class QVTLayer
{
public:
    QVTLayer() = default;
    explicit QVTLayer(QString name) : m_name(std::move(name)) {}
    QVTLayer(const QVTLayer &) = delete;
    QVTLayer &operator=(const QVTLayer &) = delete;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    // The layer's own coordinates: its size (the frame's unless set apart)
    // at its scroll origin.
    QRectF bounds() const { return QRectF(m_scrollPosition, m_boundsSize.value_or(m_frame.size())); }
    void setBoundsSize(const QSizeF &size) { m_boundsSize = size; }
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z) { m_zPosition = z; }
    const QMatrix4x4 &transform() const { return m_transform; }
    void setTransform(const QMatrix4x4 &transform) { m_transform = transform; }
    const QMatrix4x4 &sublayerTransform() const { return m_sublayerTransform; }
    void setSublayerTransform(const QMatrix4x4 &transform) { m_sublayerTransform = transform; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    const QImage &contents() const { return m_contents; }
    void setContents(const QImage &contents) { m_contents = contents; }
    // A text layer's text and size, drawn centred in white.
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double size) { m_fontSize = size; }

    QVTLayerDelegate *delegate() const { return m_delegate; }
    void setDelegate(QVTLayerDelegate *delegate) { m_delegate = delegate; }
    QVTLayoutManager *layoutManager() const { return m_layoutManager; }
    void setLayoutManager(QVTLayoutManager *manager) { m_layoutManager = manager; }

    // Values stored on the layer by key.
    QVariant value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value);
    void removeValue(const QString &key) { m_values.remove(key); }
    bool hasValue(const QString &key) const { return m_values.contains(key); }

    // A scroll layer shows its sublayers moved by minus this point.
    QPointF scrollPosition() const { return m_scrollPosition; }
    void scrollToPoint(const QPointF &point) { m_scrollPosition = point; }

    QVTLayer *superlayer() const { return m_superlayer; }
    qsizetype sublayerCount() const { return qsizetype(m_sublayers.size()); }
    QVTLayer *sublayerAt(qsizetype index) const { return m_sublayers[std::size_t(index)].get(); }
    QVTLayer *firstSublayer() const { return m_sublayers.empty() ? nullptr : m_sublayers.front().get(); }
    QVTLayer *sublayerNamed(const QString &name) const;
    qsizetype indexOfSublayer(const QVTLayer *layer) const;
    QVTLayer *addSublayer(std::unique_ptr<QVTLayer> layer);
    QVTLayer *insertSublayer(std::unique_ptr<QVTLayer> layer, qsizetype index);
    // Takes the layer out of this one; null when it is not a sublayer.
    std::unique_ptr<QVTLayer> removeSublayer(QVTLayer *layer);
    void removeAllSublayers() { m_sublayers.clear(); }
    void setSublayers(std::vector<std::unique_ptr<QVTLayer>> layers);

    // Layout runs the layout manager once when it is due.
    bool needsLayout() const { return m_needsLayout; }
    void setNeedsLayout() { m_needsLayout = true; }
    void layoutIfNeeded();
    // A change of content the views repaint.
    void setNeedsDisplay() { ++m_displayGeneration; }
    quint64 displayGeneration() const { return m_displayGeneration; }

    // The layer's frame in the coordinates of `ancestor` (ignoring 3-D
    // transforms); the ancestor null: the root's.
    QRectF frameInAncestor(const QVTLayer *ancestor) const;

private:
    QString m_name;
    QRectF m_frame;
    std::optional<QSizeF> m_boundsSize;
    double m_zPosition = 0;
    QMatrix4x4 m_transform;
    QMatrix4x4 m_sublayerTransform;
    bool m_hidden = false;
    double m_opacity = 1;
    QColor m_backgroundColor;
    QImage m_contents;
    QString m_text;
    double m_fontSize = 12;
    QVTLayerDelegate *m_delegate = nullptr;
    QVTLayoutManager *m_layoutManager = nullptr;
    QVariantMap m_values;
    QPointF m_scrollPosition;
    QVTLayer *m_superlayer = nullptr;
    std::vector<std::unique_ptr<QVTLayer>> m_sublayers;
    bool m_needsLayout = false;
    quint64 m_displayGeneration = 0;
};
