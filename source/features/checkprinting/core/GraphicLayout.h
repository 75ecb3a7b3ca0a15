#pragma once

#include "Graphic.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QVariantList>

#include <functional>
#include <memory>

class QPainter;

// What a graphic layout view decides, without a widget: its ordered list of
// graphics (later ones drawn over earlier ones), the selection, clicks,
// drags of the selection and of knobs, keyboard moves, font and colour
// changes, dropped pictures, and the layout as attribute dictionaries.
// The widget feeds it events in its own coordinates and repaints when told.
class GraphicLayout
{
public:
    using GraphicPtr = std::shared_ptr<Graphic>;

    GraphicLayout();
    virtual ~GraphicLayout();
    GraphicLayout(const GraphicLayout &) = delete;
    GraphicLayout &operator=(const GraphicLayout &) = delete;

    // The view's frame in its superview (the page view).
    const QRectF &frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }
    virtual bool isFlipped() const { return false; }

    const QList<GraphicPtr> &graphics() const { return m_graphics; }
    // The graphics are shared, not copied.
    void setGraphics(const QList<GraphicPtr> &graphics);
    Graphic *graphicWithIdentifier(const QString &identifier) const;

    bool isGraphicSelected(const Graphic *graphic) const;
    const QList<GraphicPtr> &selected() const { return m_selected; }
    void selectGraphic(Graphic *graphic);
    void deselectGraphic(Graphic *graphic);
    void deselectAllGraphics();
    QList<Graphic *> selectedTextGraphics() const;
    // The first graphic in list order that is selected with a knob under
    // the point or whose bounds hold it.
    Graphic *graphicUnderPoint(QPointF point) const;
    virtual void tryDeleteOfSelectedGraphics();

    // A press starts a move of the selection or a knob drag; each drag step
    // moves (clamped 4 points inside the view) or resizes and tells the
    // listener; the release ends it.
    void mouseDown(QPointF point, bool shift);
    void mouseDragged(QPointF point);
    void mouseUp();
    bool isTracking() const { return m_tracking != Tracking::None; }

    // One programmatic move; answers whether a read-out is now shown, which
    // the caller hides 0.6 seconds after the last move.
    bool moveGraphic(Graphic *graphic, QSizeF delta);
    void moveUp() { moveSelected(QSizeF(0, isFlipped() ? -1 : 1)); }
    void moveDown() { moveSelected(QSizeF(0, isFlipped() ? 1 : -1)); }
    void moveLeft() { moveSelected(QSizeF(-1, 0)); }
    void moveRight() { moveSelected(QSizeF(1, 0)); }
    virtual void hideAllInfoShownForMovingGraphics();

    // The font panel's font for every selected text field (a fixed-font
    // field keeps its font); each takes the size its text has in it.
    void changeFont(const QFont &font);
    // The colour as every selected text field's foreground colour.
    void changeColor(const QColor &color);
    // The first selected text field's font, for the font panel.
    std::optional<QFont> selectedFont() const;

    // Pictures dropped at the point; refused (false) when not selectable.
    bool dropImages(const QList<QImage> &images, QPointF point);
    void changeSizeBy(QSizeF delta);

    QVariantList graphicsAttributes() const;
    // Moves the fields a stored list names and makes the ones it misses;
    // entries that match nothing and make nothing are ignored.
    void layoutGraphicsWithAttributes(const QVariantList &attributes);
    virtual GraphicPtr newGraphicWithAttributes(const QVariantMap &attributes);

    // Border, background and grid on screen only; the graphics always.
    virtual void paint(QPainter &painter, const QRectF &rect, bool onScreen) const;
    void drawGridInRect(QPainter &painter, const QRectF &rect) const;
    void drawBackgroundGradientInRect(QPainter &painter, const QRectF &rect) const;

    bool selectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool drawsGrid() const { return m_drawsGrid; }
    void setDrawsGrid(bool draws);
    double gridSpacing() const { return m_gridSpacing; }
    void setGridSpacing(double spacing) { m_gridSpacing = spacing; }
    bool drawsBorder() const { return m_drawsBorder; }
    void setDrawsBorder(bool draws);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }

    // Told after every move, resize, keyboard move and font or colour change.
    std::function<void(GraphicLayout *, Graphic *)> didMoveGraphic;
    // Told whenever the view must be redrawn.
    std::function<void()> needsDisplay;

protected:
    void setNeedsDisplay() const;
    void appendGraphic(GraphicPtr graphic) { m_graphics.append(std::move(graphic)); }
    void removeGraphics(const QList<Graphic *> &graphics);

private:
    enum class Tracking { None, Move, Resize };
    void moveSelected(QSizeF delta);
    GraphicPtr shared(Graphic *graphic) const;

    QRectF m_frame;
    QList<GraphicPtr> m_graphics;
    QList<GraphicPtr> m_selected;
    bool m_selectable = true;
    bool m_drawsGrid = true;
    double m_gridSpacing = 16;
    QColor m_gridColor = QColor::fromRgbF(0.74f, 0.83f, 0.75f);
    bool m_drawsBorder = true;
    QColor m_borderColor = QColor(128, 128, 128);
    bool m_drawsBackground = true;
    QColor m_gradientEnd = QColor::fromRgbF(0.81f, 0.88f, 0.83f);
    QColor m_gradientStart = QColor::fromRgbF(0.84f, 0.92f, 0.87f);

    // Border, background and grid drawn once per size: a drag repaints
    // three checks at every step.
    mutable QImage m_backdrop;
    mutable QString m_backdropKey;

    Tracking m_tracking = Tracking::None;
    Graphic *m_trackedGraphic = nullptr;
    int m_trackedPart = 0;
    QPointF m_lastPoint;
};
