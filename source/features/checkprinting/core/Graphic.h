#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

class QPainter;

// One field of a check: a rectangle in the coordinates of the (flipped)
// view that holds it, which draws its content, shows eight resize knobs
// while selected and its position while it is dragged, and describes
// itself as the attribute dictionary a stored layout keeps. Views share
// graphics, so a change shows in every view listing it.
class Graphic
{
public:
    enum class Kind { Plain, Text, Fill, Fixed, Image };
    enum ResizeConstraint : unsigned { ResizeWidth = 1, ResizeHeight = 2 };
    static constexpr int kPartCount = 8;

    Graphic() = default;
    virtual ~Graphic() = default;
    Graphic(const Graphic &) = delete;
    Graphic &operator=(const Graphic &) = delete;

    virtual Kind kind() const { return Kind::Plain; }
    virtual bool usesText() const { return false; }

    const QRectF &bounds() const { return m_bounds; }
    virtual void setBounds(const QRectF &bounds) { m_bounds = bounds; }
    void moveBy(QSizeF delta) { setBounds(m_bounds.translated(delta.width(), delta.height())); }
    QString boundsFromString() const;
    // Text that is no rectangle leaves the bounds as they are.
    void setBoundsFromString(const QString &text);

    unsigned resizeConstraints() const { return m_resizeConstraints; }
    void setResizeConstraints(unsigned constraints) { m_resizeConstraints = constraints; }
    unsigned frameType() const { return m_frameType; }
    void setFrameType(unsigned type) { m_frameType = type; }
    QSizeF minSize() const { return m_minSize; }
    void setMinSize(QSizeF size) { m_minSize = size; }
    QSizeF maxSize() const { return m_maxSize; }
    void setMaxSize(QSizeF size) { m_maxSize = size; }
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    bool isBeingDragged() const { return m_beingDragged; }
    void setIsBeingDragged(bool dragged) { m_beingDragged = dragged; }

    // The knob's 5 x 5 square, or the empty rectangle for a knob not shown.
    QRectF rectForPart(int part) const;
    // The first knob (1-8) whose square holds the point; 0 for none.
    int partHitByPoint(QPointF point) const;
    // Minimum edges inclusive, maximum edges exclusive.
    bool containsPoint(QPointF point) const;
    // Resizes by dragging the knob, clamped to the minimum and maximum size.
    void movePart(int part, QSizeF delta);

    // The attribute dictionary: identifier, boundsFromString and frameType
    // when there is an identifier, and what the kind adds.
    virtual QVariantMap attributes() const;
    // Sets one key of a stored dictionary through its property; keys the
    // graphic has no property for and values of the wrong type are ignored.
    virtual void setAttribute(const QString &key, const QVariant &value);
    void setAttributes(const QVariantMap &attributes);

    // Content, frame edges, knobs when selected, the read-out while dragged.
    void draw(QPainter &painter, bool selected) const;
    virtual void drawContent(QPainter &painter) const;
    void drawFrame(QPainter &painter) const;
    void drawSelectionIndicators(QPainter &painter) const;
    void drawBoundsIndicators(QPainter &painter) const;
    // "x, y" in the user's unit (inches or centimetres), two decimals.
    QString boundsIndicatorText() const;

private:
    unsigned m_resizeConstraints = ResizeWidth | ResizeHeight;
    unsigned m_frameType = 0;
    QRectF m_bounds;
    QSizeF m_minSize{4, 4};
    QSizeF m_maxSize{4000, 4000};
    QString m_identifier;
    bool m_beingDragged = false;
};
